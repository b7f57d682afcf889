/*
 * Checks the string-keyed hash tables and the recent-files list. The tables place a key by HashOf,
 * chain keys that share a bucket and raise a fatal defect when a key is added twice. The list
 * compares paths in the form NormalisePath gives but keeps them as they were written, and
 * DisplayName shortens them for a given folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/cmcHash.h"
#include "common/cmcRecent.h"
#include "common/fatal.h"

TEST(cmcHash, BucketCounts) {
    EXPECT_EQ(cmcHash().BucketCount(), 1031u);
    // A count of 0 falls back to the default, which also avoids a remainder by zero.
    EXPECT_EQ(cmcHash(0).BucketCount(), 1031u);
    EXPECT_EQ(cmcHash(101).BucketCount(), 101u);
    EXPECT_EQ(cmcHash2().BucketCount(), 1031u);
}

TEST(cmcHash, HashValues) {
    // For each character h becomes 2 * h + d + the character, with d starting at n / 2, and the
    // bucket is h % n. "A" gives 515 + 65 = 580; "AB" gives 2 * 580 + 515 + 66 = 1741, which
    // leaves 710.
    const struct {
        const char* key;
        uint32_t n;
        uint32_t bucket;
    } cases[] = {
        {"", 1031, 0},
        {"A", 1031, 580},
        {"AB", 1031, 710},  // B is even: d stays 515
        // C is odd: after A, d halves to 257; h = 2*580 + 257 + 67 = 1484.
        {"AC", 1031, 1484 % 1031},
        // A signed byte: 0xE9 counts as -23; h = 515 - 23.
        {"\xE9", 1031, 492},
        {"A", 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cmcHash::HashOf(c.key, c.n), c.bucket) << c.key;

    // d halves at every odd next character and restarts at N/2 when it reaches 0: with N = 8
    // d runs 4, 2, 1, then 4 again.
    uint32_t h = 0, d = 4;
    const std::string key = "aaaaa";
    // 'a' is 97, an odd value, so d changes before each further character. h runs 101, 301, 700,
    // 1501, 3101, and 3101 % 8 is bucket 5.
    for (size_t i = 0; i < key.size(); ++i) {
        h = 2 * h + d + 'a';
        if (i + 1 < key.size()) d = d / 2 == 0 ? 4 : d / 2;
    }
    EXPECT_EQ(cmcHash::HashOf(key, 8), h % 8);
    EXPECT_EQ(cmcHash(8).HashOf(key), h % 8);
}

TEST(cmcHash, AddFindAndChains) {
    // Hash values can't tell the keys apart here, so each Find depends on comparing the whole key
    // along the chain.
    cmcHash t(1);  // one bucket: every key chains
    t.Add("clRed", 0xFF);
    t.Add("clBlue", 0xFF0000);
    t.Add("", -5);
    ASSERT_NE(t.Find("clRed"), nullptr);
    EXPECT_EQ(t.Find("clRed")->value, 0xFF);
    EXPECT_EQ(t.Find("clBlue")->value, 0xFF0000);
    EXPECT_EQ(t.Find("")->value, -5);
    EXPECT_EQ(t.Find("clred"), nullptr);  // case-sensitive
    EXPECT_EQ(t.Find("clRed "), nullptr);

    std::string key = "temp";
    cmcHash2 p;
    int object = 0;
    p.Add(key, &object);
    key[0] = 'x';  // the table keeps its own copy
    ASSERT_NE(p.Find("temp"), nullptr);
    EXPECT_EQ(p.Find("temp")->value, &object);
}

TEST(cmcHash, AddingAKeyTwiceIsADefect) {
    cmcHash t;
    t.Add("x", 1);
    try {
        t.Add("x", 2);
        // Reaching this line means that the second Add was accepted, which must fail the test.
        FAIL() << "no defect";
    } catch (const FatalDefectError& e) {
        EXPECT_STREQ(e.what(), "Overlapped Hash table.");
    }
    cmcHash2 p;
    // The stored value is null, yet the key still counts as taken: what matters is the key, not
    // its value.
    p.Add("x", nullptr);
    try {
        p.Add("x", nullptr);
        FAIL() << "no defect";
    } catch (const FatalDefectError& e) {
        EXPECT_STREQ(e.what(), "Overlapped Hash2 table.");
    }
    // The rejected Add must leave the first value in place.
    EXPECT_EQ(t.Find("x")->value, 1);
}

TEST(cmcRecent, AddToTopMovesEqualEntriesAndCutsToCapacity) {
    cmcRecent r(10);
    // Each path goes in at index 0, so f9 ends on top and f0 is the last. That makes f0 the one
    // dropped for f10, with f1 left at index 9.
    for (int i = 0; i < 10; ++i) r.AddToTop("/d/f" + std::to_string(i) + ".kpd");
    EXPECT_EQ(r.Count(), 10);
    EXPECT_EQ(r.DisplayName(0, ""), "/d/f9.kpd");
    r.AddToTop("/d/f10.kpd");  // the eleventh drops the oldest
    EXPECT_EQ(r.Count(), 10);
    EXPECT_EQ(r.DisplayName(9, ""), "/d/f1.kpd");
    r.AddToTop("/d//./f5.kpd");  // the same file, written otherwise: moves to the top
    EXPECT_EQ(r.Count(), 10);
    // The entry takes the new spelling, although the match was made on the normalised path.
    EXPECT_EQ(r.DisplayName(0, ""), "/d//./f5.kpd");
    EXPECT_EQ(r.DisplayName(1, ""), "/d/f10.kpd");
    r.AddToTop("/d/F5.kpd");  // another file on Linux
    EXPECT_EQ(r.DisplayName(1, ""), "/d//./f5.kpd");
    r.Clear();
    EXPECT_EQ(r.Count(), 0);
}

TEST(cmcRecent, AppendKeepsOrderAndOneEmptyEntry) {
    cmcRecent r(10);
    // A repeated path moves to the end, so /a/1.kpd comes after /a/2.kpd. Empty paths follow the
    // same rule and leave one entry.
    for (const char* p : {"/a/1.kpd", "/a/2.kpd", "/a/1.kpd", "", ""}) r.Append(p);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.DisplayName(0, ""), "/a/2.kpd");
    EXPECT_EQ(r.DisplayName(1, ""), "/a/1.kpd");
    EXPECT_EQ(r.DisplayName(2, ""), "");
}

TEST(cmcRecent, DisplayName) {
    cmcRecent r(10);
    r.Append("/home/u/radio/a.kpd");
    r.Append("/x.kpd");
    r.Append("b.kpd");
    // The folder is cut off only when it directly holds the file. A folder further up, or one in
    // another case, gives the full path.
    EXPECT_EQ(r.DisplayName(0, "/home/u/radio"), "a.kpd");
    EXPECT_EQ(r.DisplayName(0, "/home/u/radio/"), "a.kpd");
    EXPECT_EQ(r.DisplayName(0, "/home/u/Radio"), "/home/u/radio/a.kpd");
    EXPECT_EQ(r.DisplayName(0, "/home/u"), "/home/u/radio/a.kpd");
    EXPECT_EQ(r.DisplayName(1, "/"), "x.kpd");
    EXPECT_EQ(r.DisplayName(1, ""), "/x.kpd");  // an empty folder gives the full path
    EXPECT_EQ(r.DisplayName(2, ""), "b.kpd");
    // An index outside the list gives an empty text, so callers can ask for more rows than there
    // are entries.
    EXPECT_EQ(r.DisplayName(3, "/"), "");
    EXPECT_EQ(r.DisplayName(-1, "/"), "");

    cmcRecent two(10);
    two.Append("/a");
    two.Append("/b");
    EXPECT_EQ(two.DisplayName(3, "/"), "");
}

TEST(cmcRecent, NormalisePath) {
    // The work is done on the text alone: repeated slashes, "." parts and a slash at the end go,
    // but "/" and a lone "." stay. ".." is kept, since removing it together with the part before
    // could name another file when that part is a symbolic link.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},     {"/", "/"}, {"//", "/"},          {"/a//b/./c/", "/a/b/c"},
        {"./a", "a"}, {".", "."}, {"a/../b", "a/../b"}, {"/./", "/"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(cmcRecent::NormalisePath(in), out) << in;
}
