#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "tests/support/testutil.h"

namespace {

class GTexFile : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir dir_;
};

const std::vector<std::string> kSample = {"#Alpha",       "a0",          "a1",        "",       "a3",
                                          "#Beta",        "b0",          "#",         "b2",     "#Alpha",
                                          "second alpha", "#End_Of_Ovl", "after end", "#Gamma", "g0"};

}  // namespace

TEST(cmcGTex, LinesRunOnPastTheKeysEnd) {
    cmcGTex t;
    ASSERT_EQ(t.UseLines(kSample), 1);
    EXPECT_EQ(t.Lookup("Alpha", 0), "a0");
    EXPECT_EQ(t.Lookup("Alpha", 2), "");  // an empty line counts
    EXPECT_EQ(t.Lookup("Alpha", 4), "#Beta");
    EXPECT_EQ(t.Lookup("Alpha", 5), "b0");
    EXPECT_EQ(t.Lookup("Beta", 1), "#");  // "#" alone is text, not a key
    EXPECT_EQ(t.Lookup("Beta", 2), "b2");
    // Line n past "#End_Of_Ovl" reads on, but nothing after it is indexed.
    EXPECT_EQ(t.Lookup("End_Of_Ovl", 0), "after end");
    EXPECT_FALSE(t.TryLookup("Gamma", 0));
    EXPECT_FALSE(t.TryLookup("alpha", 0));  // case-sensitive
}

TEST(cmcGTex, FirstOfTwoEqualKeysWinsAndKeysAreCounted) {
    cmcGTex t;
    t.UseLines(kSample);
    EXPECT_EQ(t.Lookup("End_Of_Ovl", 0), "after end");
    EXPECT_EQ(t.Lookup("Alpha", 0), "a0");
    EXPECT_EQ(t.KeyCount(), 4);  // Alpha, Beta, Alpha again, End_Of_Ovl
}

TEST(cmcGTex, UseLinesOnlyOnATableWithoutSource) {
    cmcGTex t;
    EXPECT_EQ(t.UseLines({"#A", "x", "#End_Of_Ovl"}), 1);
    EXPECT_EQ(t.UseLines({"#B", "y", "#End_Of_Ovl"}), 0);
    EXPECT_EQ(t.Lookup("A", 0), "x");
    cmcGTex f;
    f.OpenFile("/nonexistent/file");
    EXPECT_EQ(f.UseLines({"#A", "x"}), 0);
}

TEST(cmcGTex, ReadingPastTheLastLineFailsWithTheGtexMessage) {
    cmcGTex t;
    t.UseLines({"#Last", "l0", "#End_Of_Ovl"});
    EXPECT_EQ(t.Lookup("Last", 1), "#End_Of_Ovl");
    EXPECT_EQ(FatalMessageOf([&] { t.Lookup("Last", 2); }), "GTEX Error !\nThe index 'Last' was not found.");
    EXPECT_EQ(FatalMessageOf([&] { t.Lookup("Nowhere", 0); }),
              "GTEX Error !\nThe index 'Nowhere' was not found.");
    cmcGTex empty;  // no source at all
    EXPECT_FALSE(empty.TryLookup("Last", 0));
}

TEST(cmcGTex, ArrayLinesAreCutAt8191Characters) {
    cmcGTex t;
    t.UseLines({"#Long", std::string(9000, 'x'), "next", "#End_Of_Ovl"});
    EXPECT_EQ(t.Lookup("Long", 0), std::string(8191, 'x'));
    EXPECT_EQ(t.Lookup("Long", 1), "next");
}

TEST_F(GTexFile, ReadsLfCrLfAndAByteOrderMark) {
    std::string path = Write("t.OVL",
                             "\xEF\xBB\xBF#First\r\nf0\r\n\r\nf2 has a lone \r inside\n#Second\nsecond\r\n"
                             "#End_Of_Ovl\r\n");
    cmcGTex t;
    t.OpenFile(path);
    EXPECT_EQ(t.Lookup("First", 0), "f0");
    EXPECT_EQ(t.Lookup("First", 1), "");
    EXPECT_EQ(t.Lookup("First", 2), "f2 has a lone \r inside");
    EXPECT_EQ(t.Lookup("Second", 0), "second");
    EXPECT_EQ(t.Lookup("First", 4), "second");
}

TEST_F(GTexFile, OpensLazilyAtTheFirstLookup) {
    std::string path = dir_.path().toStdString() + "/late.OVL";
    cmcGTex t;
    EXPECT_EQ(t.OpenFile(path), 1);  // the file need not exist yet
    Write("late.OVL", "#K\nk0\n#End_Of_Ovl\n");
    EXPECT_EQ(t.Lookup("K", 0), "k0");

    cmcGTex missing;
    missing.OpenFile(dir_.path().toStdString() + "/none.OVL");
    EXPECT_EQ(FatalMessageOf([&] { missing.Lookup("K", 0); }), "GTEX Error !\nThe index 'K' was not found.");
}

TEST_F(GTexFile, ReopeningForgetsTheOldFile) {
    std::string a = Write("a.OVL", "#K\nfrom a\n#End_Of_Ovl\n");
    std::string b = Write("b.OVL", "#K\nfrom b\n#End_Of_Ovl\n");
    cmcGTex t;
    t.OpenFile(a);
    EXPECT_EQ(t.Lookup("K", 0), "from a");
    t.OpenFile(b);
    EXPECT_EQ(t.Lookup("K", 0), "from b");
}

TEST_F(GTexFile, LongFileLinesReadInPiecesOf8191Bytes) {
    std::string path = Write("long.OVL", "#Long\n" + std::string(8191, 'a') + std::string(10, 'b') +
                                             "\nshort\n" + std::string(8191, 'c') + "\n#End_Of_Ovl\n");
    cmcGTex t;
    t.OpenFile(path);
    EXPECT_EQ(t.Lookup("Long", 0), std::string(8191, 'a'));
    EXPECT_EQ(t.Lookup("Long", 1), std::string(10, 'b'));
    EXPECT_EQ(t.Lookup("Long", 2), "short");
    EXPECT_EQ(t.Lookup("Long", 3), std::string(8191, 'c'));
    EXPECT_EQ(t.Lookup("Long", 4), "");  // the line end left over from a full piece
    EXPECT_EQ(t.Lookup("Long", 5), "#End_Of_Ovl");
}

TEST_F(GTexFile, KeyRemembersItsNextLineAndRereadsFromTheStart) {
    // Lines 0..9 of key K; lookups going back re-read from line 0, going forward skip.
    std::string text = "#K\n";
    for (int i = 0; i < 10; ++i) text += "k" + std::to_string(i) + "\n";
    text += "#End_Of_Ovl\n";
    cmcGTex t;
    t.OpenFile(Write("k.OVL", text));
    EXPECT_EQ(t.Lookup("K", 3), "k3");
    EXPECT_EQ(t.Lookup("K", 1), "k1");
    EXPECT_EQ(t.Lookup("K", 5), "k5");
    EXPECT_EQ(t.Lookup("K", 5), "k5");
    EXPECT_EQ(t.Lookup("K", 6), "k6");
    EXPECT_EQ(t.Lookup("K", 0), "k0");
    // Line 0 to 5 were read through the cache, each at its own offset (3 bytes each after "#K\n").
    for (int i = 0; i <= 6; ++i) EXPECT_TRUE(t.IsLineCached(3 + 3 * i)) << i;
    EXPECT_FALSE(t.IsLineCached(3 + 3 * 7));
}

TEST_F(GTexFile, CacheKeepsTheSixtyFourMostRecentLines) {
    std::string text = "#K\n";
    for (int i = 0; i < 64; ++i) text += "line" + std::to_string(100 + i) + "\n";  // 8 bytes each
    text += "#L\nl0\n#End_Of_Ovl\n";
    cmcGTex t;
    t.OpenFile(Write("c.OVL", text));
    for (int i = 0; i < 64; ++i) t.Lookup("K", i);
    EXPECT_EQ(t.CachedLineCount(), 64);
    t.Lookup("K", 0);                   // a hit: line 0 becomes the most recent, line 1 the least
    EXPECT_EQ(t.Lookup("L", 0), "l0");  // the 65th line evicts line 1
    EXPECT_EQ(t.CachedLineCount(), 64);
    EXPECT_TRUE(t.IsLineCached(3));
    EXPECT_FALSE(t.IsLineCached(3 + 8));
    EXPECT_TRUE(t.IsLineCached(3 + 16));
    EXPECT_EQ(t.Lookup("K", 1), "line101");  // read again from the file
}

TEST_F(GTexFile, LinesFromTheFileFollowLinesFromTheCacheInTheirOwnPlace) {
    // Cache hits move only the reading place: each line read from the file after them must
    // still come from where its key says, not from where the file was last read.
    cmcGTex t;
    t.OpenFile(Write("p.OVL", "#K\nk0\nk1\nk2\n#M\nm0\nm1\n#End_Of_Ovl\n"));
    EXPECT_EQ(t.Lookup("K", 0), "k0");
    EXPECT_EQ(t.Lookup("M", 0), "m0");  // the scan and the read leave the file after m0
    EXPECT_EQ(t.Lookup("K", 0), "k0");  // from the cache
    EXPECT_EQ(t.Lookup("K", 1), "k1");  // from the file, after k0
    EXPECT_EQ(t.Lookup("M", 0), "m0");  // from the cache
    EXPECT_EQ(t.Lookup("K", 2), "k2");
    EXPECT_EQ(t.Lookup("M", 1), "m1");
    EXPECT_EQ(t.Lookup("K", 4), "m0");  // lines run on past the next key
    EXPECT_FALSE(t.TryLookup("M", 3));  // past the end of the file
    EXPECT_EQ(t.Lookup("K", 1), "k1");
}

TEST(LookupTextBlock, JoinsUpToTheNextKeyLine) {
    cmcGTex t;
    t.UseLines({"#Msg", "a", "", "b", "#Next", "n", "#Hash", "x", "#", "y", "#End_Of_Ovl"});
    EXPECT_EQ(LookupTextBlock(t, "Msg"), "a\n\nb");
    EXPECT_EQ(LookupTextBlock(t, "Hash"), "x");  // a "#" line ends the block
    EXPECT_EQ(LookupTextBlock(t, "Next"), "n");
    EXPECT_EQ(LookupFirstText(t, "Msg"), "a");
}

TEST(LookupText, ReplacesTokensOnlyWhenALanguageIsInPlace) {
    cmcGTex t;
    t.UseLines({"#Plain", "no tokens", "#Tok", "(LG_OFF)", "#End_Of_Ovl"});
    cmcGLang* previous = SetTheGLang(nullptr);
    EXPECT_EQ(LookupText(t, "Plain", 0), "no tokens");
    EXPECT_EQ(FatalMessageOf([&] { LookupText(t, "Tok", 0); }),
              "GTEX Error !\nThe index 'LG_OFF' was not found.");
    SetTheGLang(previous);
}

TEST(TheGTex, AccessorReturnsTheTableInPlace) {
    cmcGTex mine;
    mine.UseLines({"#K", "mine", "#End_Of_Ovl"});
    cmcGTex* previous = SetTheGTex(&mine);
    EXPECT_EQ(&TheGTex(), &mine);
    EXPECT_EQ(LookupText("K"), "mine");
    SetTheGTex(nullptr);
    EXPECT_THROW(TheGTex(), FatalDefectError);
    SetTheGTex(previous);
}
