/*
 * Tests the check of the text tables on two kinds of data: the shipped tables and fragments, and
 * small ones that each SmallTables test writes into its own temporary folder. The path under test
 * runs from ScanSourceKeys, which yields keys with their places, through CheckTables, which
 * compares them with the tables of a folder and returns problem texts. The broken cases look for
 * phrases in those texts, and some also count them, so that a false report fails too. The last
 * test reads the shipped text table by itself, without the checker.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/data/datacheck.h"
#include "tests/support/testutil.h"

namespace {

std::string Joined(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems) all += "  " + p + "\n";
    return all;
}

// Parent folders come first because a file stream does not create them. Binary mode keeps each
// "\n" as written, and opening cuts an existing file to nothing, so a test can replace a table
// from SetUp. The stream is a temporary, closed at the end of the statement, so the bytes are in
// the file before a check reads it.
void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A part of one problem text is enough, so the tests do not depend on the order of the problems.
bool Mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}

// A program folder with two languages; German lacks a token and a key.
class SmallTables : public ::testing::Test {
protected:
    void SetUp() override {
        // LG_OFF stands inside a text here, so the check must also look at tokens used by the
        // table itself. GI_Sel_List is present only through its "_Cells" key.
        Write(Bin() + "PQ6110KA.OVL", "#GI_Title\nTitle (LG_OFF)\n#GI_Only_English_Help\n#GI_Sel_List_Cells\nx\n#End_Of_Ovl\n");
        // Each language line gives a name and, after a tab, its resource table, which in turn
        // names the help overlay under GI_Sys_MyHelpOvl.
        Write(Bin() + "PQ6110KL.OVL", "#GI_Sys_Language\nEnglish\tEN.OVL\nDeutsch\tDE.OVL\n#End_Of_Ovl\n");
        Write(Bin() + "EN.OVL",
              "#GI_LnaguageResource\nLG_OFF\tOff\nLG_ON\tOn\n#\n#GI_Sys_MyHelpOvl\nENH.OVL\n"
              "#GI_Sys_MyHelpFile\nen\n#GI_Res_Key\nx\n#End_Of_Ovl\n");
        // Against EN.OVL this lacks the token LG_OFF and the key GI_Res_Key; the two help overlays
        // hold the same keys.
        Write(Bin() + "DE.OVL",
              "#GI_LnaguageResource\nLG_ON\tEin\n#\n#GI_Sys_MyHelpOvl\nDEH.OVL\n#GI_Sys_MyHelpFile\nde\n"
              "#End_Of_Ovl\n");
        Write(Bin() + "ENH.OVL", "#GI_Sys_MyHelpFile\nen\n#GI_Help_Key\nh\n#End_Of_Ovl\n");
        Write(Bin() + "DEH.OVL", "#GI_Sys_MyHelpFile\nde\n#GI_Help_Key\nh\n#End_Of_Ovl\n");
    }
    std::string Bin() const { return dir_.path().toStdString() + "/bin/"; }
    std::string Src() const { return dir_.path().toStdString() + "/src"; }
    QTemporaryDir dir_;
};

}  // namespace

// The shipped tables hold every key and token that the program's code names.
TEST(DataCheck, ShippedTablesHoldEveryKeyTheCodeNames) {
    auto keys = datacheck::ScanSourceKeys(PQ_SOURCE_DIR, datacheck::ProgramSourceFolders());
    // With no keys the table check would have nothing from the code to look up, and a wrong source
    // folder would pass unnoticed.
    EXPECT_FALSE(keys.empty());
    auto problems = datacheck::CheckTables(BinDir(), keys);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(DataCheck, FragmentsJoinCleanly) {
    auto problems = datacheck::CheckFragments(std::string(PQ_SOURCE_DIR) + "/data");
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(SmallTables, ScanFindsWholeLiteralKeysOnly) {
    Write(Src() + "/cells/a.cpp",
          "auto t = LookupText(\"GI_Title\", 0);\n"
          "auto p = std::string(\"GI_Sheet_\") + name;  // a prefix\n"
          "const char* k = \"GI_Generated\";  // not-a-text-key\n"
          "auto f = \"GI_With %d format\"; auto w = LookupLgKey(\"LG_OFF\");\n");
    Write(Src() + "/flashloader/b.cpp", "auto x = \"GI_FlashOnly\";\n");
    // "mainwin" does not exist under Src() and must not disturb the scan, while "flashloader"
    // exists but is not asked for, so GI_FlashOnly stays out.
    auto keys = datacheck::ScanSourceKeys(Src(), {"cells", "mainwin"});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, "GI_Title");
    EXPECT_EQ(keys[0].where, "cells/a.cpp:1");
    EXPECT_EQ(keys[1].key, "LG_OFF");
}

TEST_F(SmallTables, ReportsWhatIsMissingInAnyLanguage) {
    std::vector<datacheck::SourceKey> keys = {
        {"GI_Title", "a.cpp:1"},   {"GI_Sys_Language", "a.cpp:2"}, {"GI_Help_Key", "a.cpp:3"},
        {"GI_Missing", "a.cpp:4"}, {"GI_Res_Key", "a.cpp:5"},      {"LG_ON", "a.cpp:6"},
        {"LG_OFF", "a.cpp:7"},     {"GI_Sel_List", "a.cpp:8"},     {"GI_Sel_Other", "a.cpp:9"},
    };
    auto problems = datacheck::CheckTables(Bin(), keys);
    EXPECT_TRUE(Mentions(problems, "a.cpp:4: key 'GI_Missing' is in no table")) << Joined(problems);
    EXPECT_TRUE(Mentions(problems, "a.cpp:5: key 'GI_Res_Key' is missing in language 'Deutsch'"));
    EXPECT_TRUE(Mentions(problems, "a.cpp:7: token 'LG_OFF' is not known in language 'Deutsch'"));
    EXPECT_TRUE(Mentions(problems, "PQ6110KA.OVL line 2: token 'LG_OFF' is not known in language 'Deutsch'"));
    // An option list or sheet is named by its key when its cells are shipped.
    EXPECT_TRUE(Mentions(problems, "a.cpp:9: key 'GI_Sel_Other' is in no table"));
    EXPECT_EQ(problems.size(), 5u) << Joined(problems);
}

TEST_F(SmallTables, ReportsBrokenTables) {
    Write(Bin() + "PQ6110KA.OVL", "#GI_Twice\na\n#GI_Twice\nb\n#GI_Loop\nLG_LOOP\n#End_Of_Ovl\n");
    // LG_LOOP stands for a text that holds LG_LOOP again, so replacing it would never end; the
    // check must report that and return.
    Write(Bin() + "DE.OVL",
          "#GI_LnaguageResource\nLG_ON\tEin\nLG_LOOP\tLG_LOOP again\nno token\n#\n"
          "#GI_Sys_MyHelpOvl\nDEH.OVL\n#End_Of_Ovl\n");
    auto problems = datacheck::CheckTables(Bin(), {});
    EXPECT_TRUE(Mentions(problems, "PQ6110KA.OVL: key 'GI_Twice' is there twice")) << Joined(problems);
    EXPECT_TRUE(Mentions(problems, "token 'LG_LOOP' is not known in language 'English'"));
    EXPECT_TRUE(Mentions(problems, "token 'LG_LOOP' is not known in language 'Deutsch' (or does not end)"));
    EXPECT_TRUE(Mentions(problems, "DE.OVL: token line 'no token'"));
    EXPECT_TRUE(Mentions(problems, "DE.OVL: no key 'GI_Sys_MyHelpFile'"));

    std::filesystem::remove(Bin() + "DEH.OVL");
    problems = datacheck::CheckTables(Bin(), {});
    EXPECT_TRUE(Mentions(problems, "DEH.OVL: cannot be read")) << Joined(problems);
}

TEST_F(SmallTables, ChecksFragmentFolders) {
    std::string data = dir_.path().toStdString() + "/data/";
    // Joined to the next fragment, this would give the line "a#GI_B", and the key GI_B would be
    // lost.
    Write(data + "X.OVL.d/00-a.txt", "#GI_A\na");  // no line end
    Write(data + "X.OVL.d/10-b.txt", "#GI_B\n#End_Of_Ovl\n");
    Write(data + "X.OVL.d/20-c.txt", "#GI_C\nc\n");
    Write(data + "Y.OVL.d/00-a.txt", "#GI_A\na\n");
    Write(data + "Y.OVL.d/zz-end.txt", "#End_Of_Ovl\n");
    auto problems = datacheck::CheckFragments(data);
    EXPECT_TRUE(Mentions(problems, "X.OVL.d/00-a.txt: does not end with a line end")) << Joined(problems);
    EXPECT_TRUE(Mentions(problems, "X.OVL.d/10-b.txt: \"#End_Of_Ovl\" before the last fragment"));
    EXPECT_TRUE(Mentions(problems, "X.OVL.d/20-c.txt: the last fragment must hold just"));
    // Exactly three problems also means that the folder Y.OVL.d, which keeps the rules, is not
    // reported.
    EXPECT_EQ(problems.size(), 3u) << Joined(problems);
}

// Every sheet of the shipped table (a key with its "_Cells") also has its "_Style" and
// "_BasicCell": a sheet or chooser opened without them ends the program at the lookup.
TEST(DataCheck, EverySheetHasItsStyleAndBasicCell) {
    std::ifstream in(BinDir() + "/PQ6110KA.OVL", std::ios::binary);
    // An unreadable file would leave the key set empty, and the test would pass without looking at
    // a sheet.
    ASSERT_TRUE(in.good());
    std::set<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A lone "#" closes a list and names no key, hence the length test.
        if (line.size() > 1 && line[0] == '#') keys.insert(line.substr(1));
    }
    std::vector<std::string> missing;
    const std::string cells = "_Cells";
    for (const std::string& key : keys) {
        // The length test comes first, since a key shorter than "_Cells" would make the unsigned
        // subtraction wrap. For "GI_Sel_List_Cells", 17 characters, the comparison starts at 11
        // and the sheet is "GI_Sel_List".
        if (key.size() <= cells.size() || key.compare(key.size() - cells.size(), cells.size(), cells) != 0) continue;
        const std::string sheet = key.substr(0, key.size() - cells.size());
        for (const char* part : {"_Style", "_BasicCell"})
            if (!keys.count(sheet + part)) missing.push_back(sheet + part);
    }
    EXPECT_TRUE(missing.empty()) << Joined(missing);
}
