/*
 * Tests the loaders' text reader and the two built-in tables it reads. A lookup names a key and a
 * line number counted from the line after the key; failure shows only as the reader's error text.
 * The reader tests cover the scan, its limits and the format rules, partly on a small table of
 * their own. The table tests then compare both variants with lists of expected names, where the
 * position in the list is the state or error number, so an entry added or moved on one side alone
 * shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flashloader/clsGTex.h"
#include "flashloader/clsStrCom.h"
#include "flashloader/loadertexts.h"

namespace {

const std::string kError = clsGTex::kErrorText;

// Trims blanks and tabs, as a list line's padded name is read.
std::string Trimmed(const std::string& s) {
    // Tips are padded with blanks or end with a tab: "Standby          " gives "Standby" and
    // "Boot_Baud_Cmd\t" gives "Boot_Baud_Cmd". A text of blanks alone gives an empty string; past
    // that test a last non-blank character surely exists.
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Number of lines of a list key up to its end mark (`end`, compared after trimming).
int ListLength(clsGTex& gtex, const std::string& key, const std::string& end) {
    // The reader itself runs on past the end of a list, so the end mark has to be looked for. With
    // three lines and then "#", the mark is met at n = 3 and 3 is returned. A failed lookup, or no
    // mark within 1000 lines, gives -1, which matches no expected length.
    for (int n = 0; n < 1000; ++n) {
        const std::string line = gtex.GetText(key, n);
        if (line == kError) return -1;
        if (Trimmed(line) == end) return n;
    }
    return -1;
}

class LoaderText : public ::testing::Test {
protected:
    // Each test gets a new fixture object and so a new reader, whose scan has not yet passed over
    // the keys another test looked up.
    void SetUp() override { ASSERT_EQ(gtex_.SetLines(LoaderTextLines(LoaderVariant::Current)), 1); }
    clsGTex gtex_;
};

TEST_F(LoaderText, LinesOfAKeyInAnyOrder) {
    // Reads a later line, then an earlier one, then the later one again: the answer must not
    // depend on the lookup before it.
    EXPECT_EQ(gtex_.GetText("Sys_Form_Size", 1), "400");
    EXPECT_EQ(gtex_.GetText("Sys_Form_Size", 0), "560");
    EXPECT_EQ(gtex_.GetText("Sys_Form_Size", 1), "400");
    EXPECT_EQ(gtex_.GetText("App_ButtonCaption", 2), "Exit");
    EXPECT_EQ(gtex_.GetText("App_ButtonCaption", 0), "OK");
    EXPECT_EQ(gtex_.GetText("App_ButtonCaption", 1), "Cancel");
    EXPECT_EQ(gtex_.GetText("Sys_Ovl", 0), "OVL");
}

TEST_F(LoaderText, ReaderDoesNotStopAtTheNextKey) {
    EXPECT_EQ(gtex_.GetText("Sys_Font_Name", 1), "#Sys_Font_Size");
    EXPECT_EQ(gtex_.GetText("Sys_Font_Name", 2), "10");
}

TEST_F(LoaderText, MissingKeyScansOnceToTheEnd) {
    EXPECT_EQ(gtex_.GetText("Sys_AppTitle", 0), "PQ-7720L");
    // The reader records keys as its scan passes them. Finding an early key leaves the rest
    // unscanned, so the count taken here must grow when a missing key forces the scan to the end.
    const int keys_before = gtex_.KeyCount();
    EXPECT_EQ(gtex_.GetText("No_Such_Key", 0), kError);
    const int keys = gtex_.KeyCount();
    const int scanned = gtex_.ScanPosition();
    EXPECT_GT(keys, keys_before);
    // A second miss must neither record keys again nor move the scan position.
    EXPECT_EQ(gtex_.GetText("No_Such_Key", 0), kError);
    EXPECT_EQ(gtex_.KeyCount(), keys);
    EXPECT_EQ(gtex_.ScanPosition(), scanned);
    // Every key was found on the way, so later lookups still work.
    EXPECT_EQ(gtex_.GetText("Seq_Mess_Cancel", 0), "* Cancel *");
    EXPECT_EQ(gtex_.GetText("Sys_Form_Size", 1), "400");
}

TEST_F(LoaderText, LinePastTheEndOfTheArray) {
    EXPECT_EQ(gtex_.GetText("End_Of_Ovl", 0), "");
    EXPECT_EQ(gtex_.GetText("End_Of_Ovl", 1), kError);
    EXPECT_EQ(gtex_.GetText("End_Of_Ovl", 5000), kError);
    EXPECT_EQ(gtex_.GetText("Sys_Ovl", -1), kError);
    EXPECT_EQ(gtex_.GetText("End_Of_Ovl", 0), "");
}

TEST_F(LoaderText, SecondSourceIsRefused) {
    // A reader keeps its first table: the second call returns 0 and the title is still the current
    // variant's, not "PQ-7720M".
    EXPECT_EQ(gtex_.SetLines(LoaderTextLines(LoaderVariant::Older)), 0);
    EXPECT_EQ(gtex_.GetText("Sys_AppTitle", 0), "PQ-7720L");
}

TEST(LoaderTextReader, WithoutSourceEveryLookupFails) {
    clsGTex gtex;
    EXPECT_EQ(gtex.GetText("Sys_Ovl", 0), kError);
    // A null table is refused with 0 and leaves the reader without a source, so lookups go on
    // failing.
    EXPECT_EQ(gtex.SetLines(nullptr), 0);
    EXPECT_EQ(gtex.GetText("Sys_Ovl", 0), kError);
}

TEST(LoaderTextReader, TableFormatRules) {
    const std::string long_line(1500, 'x');
    // The closing nullptr marks the end of the array. One entry points into long_line, which must
    // therefore live as long as the array is read.
    const char* const lines[] = {"// a comment",    "#A",          "a0",     "#",     "",     "#Long",
                                 long_line.c_str(), "#End_Of_Ovl", "#After", "never", nullptr};
    clsGTex gtex;
    ASSERT_EQ(gtex.SetLines(lines), 1);
    EXPECT_EQ(gtex.GetText("A", 1), "#");  // "#" alone opens no key
    // The lone "#" must not be found as a key with an empty name.
    EXPECT_EQ(gtex.GetText("", 0), kError);
    EXPECT_EQ(gtex.GetText("a", 0), kError);  // names compare with case
    // The line of 1500 characters comes back cut to kMaxLineLength.
    EXPECT_EQ(gtex.GetText("Long", 0), std::string(clsGTex::kMaxLineLength, 'x'));
    EXPECT_EQ(gtex.GetText("After", 0), kError);  // keys after End_Of_Ovl are never found
    EXPECT_EQ(gtex.GetText("End_Of_Ovl", 1), "never");
}

// The position in `states` and `errors` is the number the sequence uses, so the order of the
// entries matters as much as their names.
struct VariantTable {
    LoaderVariant variant;
    const char* title;
    const char* banner;
    std::vector<const char*> states;
    std::vector<const char*> errors;
};

// Codes 0 to 10 are the same in both variants. After them the current one has MatWrite 11,
// RevCheck 12 and Unknown 13, the older one only Unknown 11. This list must stay above kTables,
// which copies it while being initialised: objects in one source file are set up in the order of
// their definitions.
const std::vector<const char*> kErrorsUpToMisMatch = {
    "None",       "RomImage_Open", "RomImage_Format", "ComOpen",   "Boot",    "Bitrate",
    "FirmUpload", "Product",       "RomData",         "WakeAgain", "MisMatch"};

std::vector<const char*> Join(std::vector<const char*> a, const std::vector<const char*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// WaitEcho is the last state, 43, in the current variant but state 0 in the older one, which
// shifts the older numbers: Standby is 2 in the one and 3 in the other.
const VariantTable kTables[] = {
    {LoaderVariant::Current,
     "PQ-7720L",
     "PQ-7720L Rev.1.7",
     {"Opening",
      "Reset",
      "Standby",
      "RomFile_Open",
      "RomFile_Load",
      "RomFile_Ok",
      "Ready",
      "Start",
      "CommOpen",
      "CommOpen_Ok",
      "Boot_Reset_On",
      "Boot_Mode_ON",
      "Boot_Reset_Off",
      "Boot_Check_Setup",
      "Boot_BaudChange_Cmd",
      "Boot_BaudChange",
      "Boot_FirmUp_Cmd",
      "Boot_StartDigital_Cmd",
      "Boot_Check_Loop",
      "BitRate_00_First",
      "BitRate_00_Next",
      "Bitrate_Send55",
      "Bitrate_WaitAA",
      "FlachChk_Setup",
      "FlachChk",
      "Firm_SendAdr",
      "Firm_ReplyAdr_U",
      "Firm_ReplyAdr_L",
      "Firm_SendData",
      "Firm_WaitAA",
      "RomW_Setup",
      "RomW_Setup_Wait",
      "RomW_ChkRig",
      "RomW_ChkRev",
      "RomW_Data",
      "RomW_Sum",
      "RomW_WrtRev",
      "RomW_WrtMat",
      "Wake_Reset_Req",
      "Wake_Reset_On",
      "Wake_Mode_Off",
      "Wake_Reset_Off",
      "Completed",
      "WaitEcho"},
     Join(kErrorsUpToMisMatch, {"MatWrite", "RevCheck", "Unknown"})},
    {LoaderVariant::Older,
     "PQ-7720M",
     "PQ-7720M Rev.1.2",
     {"WaitEcho",        "Opening",          "Reset",           "Standby",
      "RomFile_Open",    "RomFile_Load",     "RomFile_Ok",      "Ready",
      "Start",           "CommOpen",         "Boot_Reset_On",   "Boot_Mode_ON",
      "Boot_Reset_Off",  "Boot_Check_Setup", "Boot_Baud_Cmd",   "Boot_BaudChange",
      "Boot_FirmUp_Cmd", "Boot_Check_Loop",  "Boot_Start_Cmd",  "BitRate_00_First",
      "BitRate_00_Next", "Bitrate_Send55",   "Bitrate_WaitAA",  "FlachChk_Setup",
      "FlachChk",        "Firm_SendAdr",     "Firm_ReplyAdr_U", "Firm_ReplyAdr_L",
      "Firm_SendData",   "Firm_WaitAA",      "RomW_Setup",      "RomW_Setup_Wait",
      "RomW_ChkRig",     "RomW_Data",        "RomW_Sum",        "Wake_Reset_Req",
      "Wake_Reset_On",   "Wake_Mode_Off",    "Wake_Reset_Off",  "Completed"},
     Join(kErrorsUpToMisMatch, {"Unknown"})},
};

TEST(LoaderTextTables, ListsMatchTheirStateAndErrorNumbers) {
    for (const VariantTable& t : kTables) {
        SCOPED_TRACE(t.title);
        clsGTex gtex;
        ASSERT_EQ(gtex.SetLines(LoaderTextLines(t.variant)), 1);
        EXPECT_EQ(gtex.GetText("Sys_Ovl", 0), "OVL");
        EXPECT_EQ(gtex.GetText("Sys_AppTitle", 0), t.title);
        EXPECT_EQ(gtex.GetText("Seq_Message_00", 0), t.banner);
        EXPECT_EQ(ListLength(gtex, "Seq_Message_00", "#"), 3);

        // The length is checked first and ends the test when wrong, since one entry too many or
        // too few would make the names after it fail as well.
        ASSERT_EQ(ListLength(gtex, "Seq_Mess_SequenceTips", "#"), static_cast<int>(t.states.size()));
        for (size_t n = 0; n < t.states.size(); ++n) {
            // The name is the part before the first "@"; what follows is the text to show and is
            // not compared here.
            clsStrCom line(gtex.GetText("Seq_Mess_SequenceTips", static_cast<int>(n)));
            EXPECT_EQ(Trimmed(line.Field("@", 0)), t.states[n]) << "tip " << n;
        }
        // The error list ends with an empty line.
        ASSERT_EQ(gtex.GetText("Seq_Mess_Error_Main", static_cast<int>(t.errors.size())), "");
        for (size_t n = 0; n < t.errors.size(); ++n) {
            clsStrCom line(gtex.GetText("Seq_Mess_Error_Main", static_cast<int>(n)));
            EXPECT_EQ(Trimmed(line.Field("@", 0)), t.errors[n]) << "error " << n;
            EXPECT_EQ(line.Text().find("%F"), std::string::npos);
        }

        EXPECT_EQ(gtex.GetText("Seq_Mess_Error_Top", 0), "Error ");
        EXPECT_EQ(gtex.GetText("Seq_Mess_Cancel", 0), "* Cancel *");
        EXPECT_EQ(gtex.GetText("Sys_Font_Name", 0), "Arial");
        EXPECT_EQ(gtex.GetText("Sys_Font_Size", 0), "10");
        EXPECT_EQ(gtex.GetText("Sys_Font_CharSet", 0), "1");
        EXPECT_EQ(gtex.GetText("GI_AppInd_Opt_ComSel_OutofRange", 0), "Invalid COM Port number.");
        EXPECT_EQ(gtex.GetText("GI_AppInd_Opt_ComSel_SizeOfButtons", 0), "Cancel+++");
        EXPECT_EQ(gtex.GetText("GI_AppInd_Opt_ComSel_Buttons", 1), "Cancel");
        EXPECT_EQ(gtex.GetText("GI_AppInd_Opt_ComSel_Notice", 0), "Enter COM Port number. (1 - 256)");
        EXPECT_EQ(gtex.GetText("GI_AppInd_Opt_ComSel_Caption", 0), "COM Port");
        const char* menu[] = {"+&File",   " +&Open",  " +E&xit",  "+&COM Port", " +COM &1",
                              " +COM &2", " +COM &3", " +COM &4", " +&More...", ""};
        // Both variants share this menu, and the tenth, empty line is its end mark, so an added
        // item fails here too.
        for (int n = 0; n < 10; ++n) EXPECT_EQ(gtex.GetText("App_MenuList", n), menu[n]);
    }
}

TEST(LoaderTextTables, PiecesOfTheShownLines) {
    clsGTex current;
    clsGTex older;
    current.SetLines(LoaderTextLines(LoaderVariant::Current));
    older.SetLines(LoaderTextLines(LoaderVariant::Older));
    EXPECT_EQ(current.GetText("Seq_Mess_SequenceTips", 2), "Standby          @%R");
    EXPECT_EQ(older.GetText("Seq_Mess_SequenceTips", 3), "Standby          @%R");
    EXPECT_EQ(current.GetText("Seq_Mess_SequenceTips", 9), "CommOpen_Ok      @[OK]@$@Connecting.....");
    // The older variant has no CommOpen_Ok, so number 9 is CommOpen there and the "Connecting"
    // text belongs to Boot_Reset_On, number 10.
    EXPECT_EQ(older.GetText("Seq_Mess_SequenceTips", 9), "CommOpen         @$@COM Open.....");
    EXPECT_EQ(older.GetText("Seq_Mess_SequenceTips", 10), "Boot_Reset_On    @[OK]@$@Connecting.....");
    // A tip without any "@" has a name and no text to show.
    EXPECT_EQ(older.GetText("Seq_Mess_SequenceTips", 14), "Boot_Baud_Cmd\t");
    EXPECT_EQ(older.GetText("Seq_Mess_SequenceTips", 18), "Boot_Start_Cmd\t");
    for (clsGTex* g : {&current, &older}) {
        const int completed = g == &current ? 42 : 39;
        EXPECT_EQ(g->GetText("Seq_Mess_SequenceTips", completed),
                  "Completed        @[OK]@$@$@Completed @(No.@%C@).@$");
    }
    EXPECT_EQ(
        current.GetText("Seq_Mess_Error_Main", 3),
        "ComOpen          @$@Cannot open COM port.@$@$@Check the following:@$@$@- The COM port settings.");
    const std::string battery = "@$@- Fully charged battery is used.";
    // For these codes the older line is the current one with the battery hint added. Code 11 is
    // Unknown in the older variant and is compared with the current variant's 13.
    for (int code : {4, 5, 6, 8, 9, 11}) {
        const std::string line = older.GetText("Seq_Mess_Error_Main", code);
        // With a line shorter than the hint the subtraction wraps and substr throws, which fails
        // the test as well.
        EXPECT_EQ(line.substr(line.size() - battery.size()), battery) << code;
        EXPECT_EQ(current.GetText("Seq_Mess_Error_Main", code == 11 ? 13 : code) + battery, line) << code;
    }
    // Together with the codes above these are all twelve of the older variant; here both tables
    // must hold the same line.
    for (int code : {0, 1, 2, 3, 7, 10})
        EXPECT_EQ(older.GetText("Seq_Mess_Error_Main", code), current.GetText("Seq_Mess_Error_Main", code));
}

}  // namespace
