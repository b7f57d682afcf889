// Remembered column widths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/sheetbench.h"

namespace {

// A sheet of three columns under one fixed row. Column 1 carries no flag in any row, while column
// 2 has one in rows 0 and 1 but not in row 2, so it matters which row decides what is remembered.
SheetDescription WidthSheet(const std::string& key) {
    SheetDescription d;
    d.key = key;
    d.style = "(FixedRows=1)";
    d.cells = {"h0{R}|h1|h2{S}", "a{S}|b|c{R}", "d{S}|e|f"};
    return d;
}

// Each group has its own key, and the column number is the name of the value in it.
std::string Path(SheetBench& bench, const std::string& group) {
    return bench.settings->UserKey() + "\\Display\\" + group + "\\colwidth";
}

// Reads the settings, not the grid; the tests take -1 to mean that nothing is stored for the
// column.
int32_t Stored(SheetBench& bench, const std::string& group, int col) {
    return bench.settings->RegReadInteger(SettingsRoot::CurrentUser, Path(bench, group), std::to_string(col));
}

// The settings file is replaced (a new inode) by every write.
ino_t SettingsFileInode(SheetBench& bench) {
    // Gives 0 when the file cannot be read, which the caller has to rule out before comparing.
    struct stat st {};
    return ::stat(bench.settings->SettingsFilePath().c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// The inner block closes the sheet before the checks, so a save on closing would show. The empty
// group is checked too, because that is the name an unlisted key gets.
TEST(SheetWidths, UnlistedKeyNeverTouchesTheSettings) {
    SheetBench bench({WidthSheet("GI_Sheet_Plain")}, {"GI_Sheet_Other:OGroup"});
    {
        auto sheet = bench.Open("GI_Sheet_Plain");
        sheet->Grid()->SetColWidth(0, 50);
    }
    EXPECT_EQ(cuiSheet::GetColWidthGroup("GI_Sheet_Plain"), "");
    EXPECT_EQ(Stored(bench, "OGroup", 0), -1);
    EXPECT_EQ(Stored(bench, "", 0), -1);
}

// The group is everything after the first colon, so GB:x stays whole. The line without a colon
// ends the list, which leaves GI_C without a group although it is listed further down.
TEST(SheetWidths, GroupListStopsAtEmptyOrColonlessLines) {
    SheetBench bench({}, {"GI_A:GA", "GI_B:GB:x", "no colon", "GI_C:GC"});
    EXPECT_EQ(cuiSheet::GetColWidthGroup("GI_A"), "GA");
    EXPECT_EQ(cuiSheet::GetColWidthGroup("GI_B"), "GB:x");
    EXPECT_EQ(cuiSheet::GetColWidthGroup("GI_C"), "");
}

// Three widths are set but only 77 and 66 are stored. On reopening, column 1 is back at 1, the
// width this sheet's columns get when nothing is stored.
TEST(SheetWidths, OnlySelectableAndKeptColumnsSurviveAReload) {
    SheetBench bench({WidthSheet("GI_Sheet_W")}, {"GI_Sheet_W:WGroup"});
    {
        auto sheet = bench.Open("GI_Sheet_W");
        sheet->Grid()->SetColWidth(0, 77);
        sheet->Grid()->SetColWidth(1, 55);
        sheet->Grid()->SetColWidth(2, 66);
    }
    // Row 1 is the reference row: column 0 selectable, column 2 kept, column 1 neither.
    EXPECT_EQ(Stored(bench, "WGroup", 0), 77);
    EXPECT_EQ(Stored(bench, "WGroup", 1), -1);
    EXPECT_EQ(Stored(bench, "WGroup", 2), 66);
    auto again = bench.Open("GI_Sheet_W");
    EXPECT_EQ(again->Grid()->ColWidth(0), 77);
    EXPECT_EQ(again->Grid()->ColWidth(1), 1);
    EXPECT_EQ(again->Grid()->ColWidth(2), 66);
}

// Both groups hold a width beforehand. The sheet is still open when the checks run, so the old
// values are dropped and the fresh width of 1 is written on opening, not on closing.
TEST(SheetWidths, ResetDropsEveryGroupAndWritesThisOne) {
    SheetBench bench({WidthSheet("GI_Sheet_W")}, {"GI_Sheet_W:WGroup", "GI_Sheet_Other:OGroup"});
    bench.settings->RegWriteInteger(SettingsRoot::CurrentUser, Path(bench, "OGroup"), 50, "0");
    bench.settings->RegWriteInteger(SettingsRoot::CurrentUser, Path(bench, "WGroup"), 77, "0");
    auto sheet = bench.Open("GI_Sheet_W", [](cuiSheet& s) { s.SetResetColWidths(true); });
    EXPECT_EQ(Stored(bench, "OGroup", 0), -1);
    EXPECT_EQ(sheet->Grid()->ColWidth(0), 1);
    EXPECT_EQ(Stored(bench, "WGroup", 0), 1);
}

// A sheet that goes after the font size changed keeps its widths to itself: they were measured
// at the old size (the remembered ones were dropped by the change).
TEST(SheetWidths, SheetOfAnotherFontSizeSavesNoWidths) {
    SheetBench bench({WidthSheet("GI_Sheet_W")}, {"GI_Sheet_W:WGroup"});
    bench.settings->FontSizePercentage = 80;
    {
        auto sheet = bench.Open("GI_Sheet_W");
        sheet->Grid()->SetColWidth(0, 77);
        // The size has to change while the sheet is open: the remembered widths are dropped first,
        // and the close at the end of the block must not put 77 back.
        bench.settings->FontSizePercentage = 100;
        cuiSheet::ResetColWidthKeys();
    }
    EXPECT_EQ(Stored(bench, "WGroup", 0), -1);
    {
        auto sheet = bench.Open("GI_Sheet_W");  // measured and remembered at 100 %
        sheet->Grid()->SetColWidth(0, 88);
    }
    EXPECT_EQ(Stored(bench, "WGroup", 0), 88);
}

// The stored 77 is neither used on opening, where the width is 1, nor replaced by 99 on closing.
TEST(SheetWidths, ChooserNeitherLoadsNorSaves) {
    SheetBench bench({WidthSheet("GI_Sheet_W")}, {"GI_Sheet_W:WGroup"});
    bench.settings->RegWriteInteger(SettingsRoot::CurrentUser, Path(bench, "WGroup"), 77, "0");
    {
        auto sheet = bench.Open("GI_Sheet_W", [](cuiSheet& s) { s.SetChooserMode(true); });
        EXPECT_EQ(sheet->Grid()->ColWidth(0), 1);
        sheet->Grid()->SetColWidth(0, 99);
    }
    EXPECT_EQ(Stored(bench, "WGroup", 0), 77);
    EXPECT_EQ(Stored(bench, "WGroup", 2), -1);
}

TEST(SheetWidths, UnchangedWidthsLeaveTheFileAloneAndAChangeKeepsTheOtherValues) {
    SheetBench bench({WidthSheet("GI_Sheet_W")}, {"GI_Sheet_W:WGroup"});
    // The sheet has no column 9, so this value shows whether a save keeps entries it does not own.
    bench.settings->RegWriteInteger(SettingsRoot::CurrentUser, Path(bench, "WGroup"), 5, "9");
    {
        auto sheet = bench.Open("GI_Sheet_W");
        sheet->Grid()->SetColWidth(0, 77);
        sheet->Grid()->SetColWidth(2, 66);
    }
    // Taken after the first sheet has closed, so its save is already in the file and a later
    // change of inode means another write.
    const ino_t written = SettingsFileInode(bench);
    ASSERT_NE(written, 0u);
    {
        auto sheet = bench.Open("GI_Sheet_W");  // loads, saves and closes with the same widths
        EXPECT_EQ(sheet->Grid()->ColWidth(0), 77);
    }
    EXPECT_EQ(SettingsFileInode(bench), written);
    {
        auto sheet = bench.Open("GI_Sheet_W");
        sheet->Grid()->SetColWidth(2, 40);
    }
    EXPECT_NE(SettingsFileInode(bench), written);
    EXPECT_EQ(Stored(bench, "WGroup", 0), 77);
    EXPECT_EQ(Stored(bench, "WGroup", 1), -1);
    EXPECT_EQ(Stored(bench, "WGroup", 2), 40);
    EXPECT_EQ(Stored(bench, "WGroup", 9), 5);
}

// Widths from the settings file are at most what a screen can hold: the largest and smallest
// stored integers load as 32767 and 0, so sums of widths cannot overflow.
TEST(SheetWidths, StoredWidthsAreClampedToTheScreen) {
    SheetBench bench({WidthSheet("GI_Sheet_W")}, {"GI_Sheet_W:WGroup"});
    bench.settings->RegWriteInteger(SettingsRoot::CurrentUser, Path(bench, "WGroup"), INT32_MAX, "0");
    bench.settings->RegWriteInteger(SettingsRoot::CurrentUser, Path(bench, "WGroup"), INT32_MIN, "2");
    auto sheet = bench.Open("GI_Sheet_W");
    EXPECT_EQ(sheet->Grid()->ColWidth(0), 32767);
    // The negative value loads as 0, not as the 1 of a column with nothing stored, so it was
    // clamped and not ignored.
    EXPECT_EQ(sheet->Grid()->ColWidth(2), 0);
}
