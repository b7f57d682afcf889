/*
 * Checks how a language is chosen and how LG_ tokens in texts are replaced. OpenLanguageList reads
 * the list of languages, then SelectLanguage loads the chosen file's tokens and its help overlay,
 * which the lookups and expansions use from then on. TryExpand works on a given map and reports a
 * failure to its caller, while the member functions end in the fatal message that FatalMessageOf
 * captures. The manager can also be put in place globally, and a test that does so must restore
 * the previous one.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "common/cmcGLang.h"
#include "common/fatal.h"
#include "tests/support/shippedtexts.h"
#include "tests/support/testutil.h"

namespace {

// An unknown token and a missing overlay key give the same message, so one helper serves both.
std::string Missing(const std::string& key) {
    return "GTEX Error !\nThe index '" + key + "' was not found.";
}

// A language list with two languages in a temporary program folder.
class GLangFiles : public ::testing::Test {
protected:
    // LG_BOTH names LG_ON before that is defined, so tokens can't be resolved while the lines are
    // being read. LG_OFF comes twice to show which value wins, and LG_EMPTY has no tab and so no
    // value. A lone "#" closes the token lines.
    void SetUp() override {
        Write("L.OVL", "#GI_Sys_Language\nEnglish\tEN.OVL\nDeutsch\tDE.OVL\tignored\n#End_Of_Ovl\n");
        Write("EN.OVL",
              "#GI_LnaguageResource\nLG_OFF\tOff\nLG_BOTH\tLG_ON|LG_OFF\nLG_ON\tOn\nLG_OFF\tsecond value\n"
              "LG_EMPTY\n#\n#GI_Sys_MyHelpOvl\nENH.OVL\n#End_Of_Ovl\n");
        Write("DE.OVL", "#GI_LnaguageResource\nLG_OFF\tAus\n#\n#GI_Sys_MyHelpOvl\nDEH.OVL\n#End_Of_Ovl\n");
        Write("ENH.OVL", "#GI_Sys_MyHelpFile\nhelp_en (LG_OFF)\n#End_Of_Ovl\n");
        Write("DEH.OVL", "#GI_Sys_MyHelpFile\nhelp_de\n#End_Of_Ovl\n");
    }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the line ends as given, and the temporary stream closes at the end of
        // the statement, so the file is complete before anything reads it.
        std::ofstream(Folder() + name, std::ios::binary) << bytes;
    }
    // The slash at the end is needed because file names are appended directly.
    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    QTemporaryDir dir_;
};

// LG_AB needs a second round of replacement, LG_SELF contains itself, and LG_P and LG_Q point at
// each other without end.
cmcGLang::TokenMap Sample() {
    return {{"LG_A", "alpha"},        {"LG_B", "beta"}, {"LG_AB", "LG_A LG_B"},
            {"LG_SELF", "x LG_SELF"}, {"LG_P", "LG_Q"}, {"LG_Q", "LG_P"}};
}

std::string Expand(const std::string& text, std::string* missing = nullptr) {
    // The marker keeps a failure apart from an expansion that is rightly empty.
    return cmcGLang::TryExpand(Sample(), text, missing).value_or("(failed)");
}

}  // namespace

TEST(cmcGLang, TokenEndsAndNestedValues) {
    // A token ends at a closing bracket or brace, a bar, a blank, a tab or the end of the text,
    // and that character stays in the result.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"(LG_A)", "(alpha)"},
        {"(LG_A|LG_B)", "(alpha|beta)"},
        {"{LG_A}", "{alpha}"},
        {"x LG_A\tLG_B", "x alpha\tbeta"},
        {"ends with LG_B", "ends with beta"},
        {"LG_AB", "alpha beta"},  // a value's tokens are expanded in turn
        {"no tokens at all", "no tokens at all"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.in;
}

TEST(cmcGLang, UnknownAndEndlessTokensAreReported) {
    std::string missing;
    EXPECT_EQ(Expand("a LG_NONE b", &missing), "(failed)");
    EXPECT_EQ(missing, "LG_NONE");
    EXPECT_EQ(Expand("LG_A,LG_B", &missing), "(failed)");  // ',' does not end a token
    EXPECT_EQ(missing, "LG_A,LG_B");
    // Endless replacement must stop and fail like an unknown token. For the pair, either name may
    // be the one reported.
    EXPECT_EQ(Expand("LG_SELF", &missing), "(failed)");
    EXPECT_EQ(missing, "LG_SELF");
    EXPECT_EQ(Expand("LG_P", &missing), "(failed)");
    EXPECT_TRUE(missing == "LG_P" || missing == "LG_Q") << missing;
}

TEST(cmcGLang, TextWithoutTokensPassesWithAnEmptyMap) {
    cmcGLang lang("/nowhere");
    EXPECT_EQ(lang.ExpandLgTokens("plain (text)"), "plain (text)");
    // The bracket ends the token, so the message names LG_X without it.
    EXPECT_EQ(FatalMessageOf([&] { lang.ExpandLgTokens("LG_X)"); }), Missing("LG_X"));
    EXPECT_EQ(FatalMessageOf([&] { lang.LookupLgKey("LG_X"); }), Missing("LG_X"));
}

TEST_F(GLangFiles, SelectsALanguageWithItsTokensAndHelpOverlay) {
    cmcGLang lang(Folder());
    lang.OpenLanguageList(Folder() + "L.OVL");
    EXPECT_EQ(lang.LanguageCount(), 2);
    lang.SelectLanguage(0);
    EXPECT_EQ(lang.LookupLgKey("LG_OFF"), "Off");  // the first of two values
    EXPECT_EQ(lang.LookupLgKey("LG_EMPTY"), "");
    EXPECT_EQ(lang.LookupLgKey("LG_BOTH"), "LG_ON|LG_OFF");  // no further replacement
    EXPECT_EQ(lang.ExpandLgTokens("LG_BOTH"), "On|Off");
    EXPECT_EQ(lang.LookupHelpText("GI_Sys_MyHelpFile", 0), "help_en (Off)");
    EXPECT_EQ(lang.LookupListText("GI_Sys_Language", 2), "#End_Of_Ovl");

    lang.SelectLanguage(1);
    // A new selection replaces the tokens instead of adding to them: the single German token is
    // left and no English one remains.
    EXPECT_EQ(lang.Tokens().size(), 1u);
    EXPECT_EQ(lang.LookupLgKey("LG_OFF"), "Aus");
    EXPECT_EQ(lang.LookupHelpText("GI_Sys_MyHelpFile", 0), "help_de");
}

TEST_F(GLangFiles, LookupTextUsesTheManagerInPlace) {
    cmcGLang lang(Folder());
    // LookupText takes its tokens from the global manager. The previous one is put back at the end
    // because lang is a local and would leave a dangling pointer.
    cmcGLang* previous = SetTheGLang(&lang);
    lang.OpenLanguageList(Folder() + "L.OVL");
    lang.SelectLanguage(0);
    EXPECT_EQ(LookupText(lang.HelpOverlay(), "GI_Sys_MyHelpFile", 0), "help_en (Off)");
    EXPECT_EQ(&TheGLang(), &lang);
    SetTheGLang(previous);
}

TEST_F(GLangFiles, LanguageCountStopsAt256Lines) {
    std::string many = "#GI_Sys_Language\n";
    // With 300 languages the count stops at 255. The second list shows the normal end, where the
    // next "#" line closes the count after one language.
    for (int i = 0; i < 300; ++i) many += "L" + std::to_string(i) + "\tEN.OVL\n";
    Write("Many.OVL", many + "#End_Of_Ovl\n");
    Write("Some.OVL", "#GI_Sys_Language\nOnly\tEN.OVL\n#Other\n#End_Of_Ovl\n");
    cmcGLang lang(Folder());
    lang.OpenLanguageList(Folder() + "Many.OVL");
    EXPECT_EQ(lang.LanguageCount(), 255);
    lang.OpenLanguageList(Folder() + "Some.OVL");
    EXPECT_EQ(lang.LanguageCount(), 1);
}

TEST_F(GLangFiles, BrokenLanguageFilesEndTheProgram) {
    // Each entry fails at another step: the first has no tab and so no file name, the second names
    // a file that doesn't exist, and the third opens but lacks the closing "#". The key in the
    // message tells which step failed.
    Write("Bad.OVL", "#GI_Sys_Language\nNo tab here\nMissing\tNONE.OVL\nOpen\tOPEN.OVL\n#End_Of_Ovl\n");
    Write("OPEN.OVL", "#GI_LnaguageResource\nLG_A\ta\n#GI_Sys_MyHelpOvl\nENH.OVL\n#End_Of_Ovl\n");
    cmcGLang lang(Folder());
    lang.OpenLanguageList(Folder() + "Bad.OVL");
    EXPECT_EQ(FatalMessageOf([&] { lang.SelectLanguage(0); }), Missing("GI_Sys_Language"));
    EXPECT_EQ(FatalMessageOf([&] { lang.SelectLanguage(1); }), Missing("GI_LnaguageResource"));
    // Token lines without their "#" end read on into the next keys and fail at the end.
    EXPECT_EQ(FatalMessageOf([&] { lang.SelectLanguage(2); }), Missing("GI_LnaguageResource"));
}

TEST(ScopedShippedTexts, PutsTheShippedTablesInPlace) {
    ScopedShippedTexts texts;
    EXPECT_EQ(&TheGTex(), &texts.Table());
    // Only loose facts are checked, so the shipped wording and the number of languages can change
    // without breaking this test.
    EXPECT_FALSE(LookupText("GI_Sys_AppTitle").empty());
    EXPECT_GE(texts.Lang().LanguageCount(), 1);
    EXPECT_FALSE(texts.Lang().LookupLgKey("LG_OFF").empty());
}
