// Information cells: the auto-save list columns, the clone-information fields and the
// language chooser.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cells/cellautosave.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/cmcGLang.h"
#include "tests/support/cellbench.h"
#include "tests/support/testutil.h"

using namespace cells;

namespace {

// ---- Auto-save list ----

// A list of entries in memory that records the changes the cells ask for.
class FakeAutoSaveList : public CellAutoSaveList {
public:
    // A missing optional is a value the file lacks, while an empty string is a value that is
    // present but blank. The cells show the two differently, so the distinction must be kept in
    // the test data.
    struct Entry {
        std::optional<std::string> name, cpu, id1, id2, id34, stamp, build, esn;
    };
    // The getters differ just in the member pointer given to Copy, which holds the bounds check,
    // the truncation and the record of the buffer size.
    bool GetRadioName(int e, char* b, int n) const override { return Copy(e, &Entry::name, b, n); }
    bool GetCpuRev(int e, char* b, int n) const override { return Copy(e, &Entry::cpu, b, n); }
    bool GetUnitId1(int e, char* b, int n) const override { return Copy(e, &Entry::id1, b, n); }
    bool GetUnitId2(int e, char* b, int n) const override { return Copy(e, &Entry::id2, b, n); }
    bool GetUnitId34(int e, char* b, int n) const override { return Copy(e, &Entry::id34, b, n); }
    bool GetTimeStamp(int e, char* b, int n) const override { return Copy(e, &Entry::stamp, b, n); }
    bool GetBuild(int e, char* b, int n) const override { return Copy(e, &Entry::build, b, n); }
    bool GetEsn(int e, char* b, int n) const override { return Copy(e, &Entry::esn, b, n); }
    // The rename is logged and the entry left as it was, so a redraw after an edit still shows the
    // old name. strnlen bounds the read in case no terminator lies within size.
    void SetRadioName(int entry, const char* text, int size) override {
        renames.push_back({entry, std::string(text, strnlen(text, static_cast<size_t>(size))), size});
    }
    int SortColumn() const override { return column; }
    void SetSortColumn(int c) override { column = c; }
    int SortOrder() const override { return order; }
    void SetSortOrder(int o) override { order = o; }
    // Sorting is merely counted. The entries keep their places, so row n goes on showing entry n -
    // 1 throughout a test.
    void Sort() override { ++sorts; }

    struct Rename {
        int entry;
        std::string text;
        int size;
        bool operator==(const Rename&) const = default;
    };
    std::vector<Entry> entries;
    std::vector<Rename> renames;
    // Column numbers follow kColumns, so the list starts out sorted by the time stamp, with order
    // 0.
    int column = 5;
    int order = 0;
    int sorts = 0;
    // The buffer size of each getter call.
    mutable std::vector<int> sizes;

private:
    // The size is logged before the checks, so refused calls count too. On failure the buffer is
    // left untouched. Otherwise at most size - 1 characters are copied and terminated, as "1.2" in
    // a buffer of 5, so size must be at least 1.
    bool Copy(int e, std::optional<std::string> Entry::*field, char* buffer, int size) const {
        sizes.push_back(size);
        if (e < 0 || e >= static_cast<int>(entries.size()) || !(entries[e].*field)) return false;
        const std::string& text = *(entries[e].*field);
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return true;
    }
};

const std::vector<std::string> kTexts = {
    "#GI_AutoSaveList_ChNo_Sort", "No.",   "#GI_AutoSaveList_UnitId_MultipleId", "Several", "#GI_AutoSaveList_UnitId_Unused",
    "Unused", "#GI_AutoSaveList_Param_Unknown", "?", "#GI_AutoSaveList_RadioName_Default", "(none)",
    "#GI_Sheet_Sel_Sort_Cells", "{(%Flex0[0])}Down", "{(%Flex0[1])}Up",
    // A translation with a stray '%': shown as it stands.
    "#GI_Mess_CloneInfo_StunKill_ID", "ID %d 100%", "#GI_Mess_CloneInfo_Kill", "+kill", "#GI_Mess_CloneInfo_Stun", "+stun%s",
    "#GI_Mess_CloneInfo_StunKill_DTMF", "DTMF", "#GI_Mess_CloneInfo_StunKill_Digital", "NXDN",
    "#GI_Mess_CloneInfo_StunKill_VEXATrunk", "Trunk", "#GI_Mess_CloneInfo_StunKill_dPMR", "dPMR",
    "#GI_Mess_CloneInfo_Model", "Radio", "#GI_Mess_CloneInfo_UiType", "UI0", "UI1", "UI2", "UI3",
    "#GI_Mess_CloneInfo_DigiType", "conv", "trunk", "#GI_Mess_CloneInfo_OverVolt", "Over!"};

class AutoSaveCells : public ::testing::Test {
protected:
    void SetUp() override {
        // The host holds a pointer, so changes a test makes to list are seen at the next draw, and
        // a test can set it to null to stand for no list.
        bench.host.auto_save_list = &list;
        // The first entry is complete, the second holds the special unit ID forms and an empty
        // name, and the third lacks most values.
        list.entries = {
            {"FLEET 1", "1.2", "1234", "5678", "12-34", "2026-01-02 10:00", "1.07", "0123456789012"},
            {"", "1.3", "(M)", "", "-", "2026-01-03 11:00", "1.08", "0123456789013"},
            {std::nullopt, std::nullopt, "", "(M)", "(M)", std::nullopt, std::nullopt, std::nullopt},
        };
    }
    // The index is the row of the list: 0 is the heading and row n belongs to entry n - 1.
    cmcCellObj& Cell(int cell_id, int index) {
        return bench.Parse("{(%CT_Null." + std::string(CellIdName(cell_id)) + "[" + std::to_string(index) + "])}");
    }
    std::string Text(int cell_id, int index) { return bench.Draw(Cell(cell_id, index)).text; }

    CellBench bench{kTexts};
    FakeAutoSaveList list;
};

// The position in this array is the sort column number the list works with, for instance 1 for the
// CPU revision. The row-number cell is left out because it cannot be sorted by. The buffer size
// test depends on this order too.
constexpr int kColumns[] = {CL_AutoSaveList_Name,         CL_AutoSaveList_CpuRev,    CL_AutoSaveList_UnitID,
                            CL_AutoSaveList_UnitID_Single, CL_AutoSaveList_UnitID_Multi, CL_AutoSaveList_TimeStamp,
                            CL_AutoSaveList_Version,      CL_AutoSaveList_ESN};

TEST_F(AutoSaveCells, HeadingsShowTheOrderOnlyInTheSortColumn) {
    EXPECT_EQ(Text(CL_AutoSaveList_ChNo, 0), "No.");
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(Text(kColumns[column], 0), column == 5 ? "Down" : "-") << column;
    list.order = 1;
    list.column = 0;
    EXPECT_EQ(Text(CL_AutoSaveList_Name, 0), "Up");
    // The row-number heading offers no choice.
    EXPECT_EQ(bench.Key(Cell(CL_AutoSaveList_ChNo, 0), kKeyEnter).result, 0);
    // The key on the row-number heading must not have opened a chooser, so no request may have
    // reached the port.
    EXPECT_TRUE(bench.port.requests.empty());
}

TEST_F(AutoSaveCells, APickSortsOnceByThatColumn) {
    cmcCellObj& heading = Cell(CL_AutoSaveList_CpuRev, 0);
    // Enter on a heading returns 1 and leaves a chooser request at the port. The sort itself waits
    // for the pick.
    EXPECT_EQ(bench.Key(heading, kKeyEnter).result, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_Sort");
    EXPECT_EQ(list.sorts, 0);

    const CellCall picked = bench.Pick(heading, bench.Parse("{(%Flex0[1])}"));
    EXPECT_EQ(list.sorts, 1);
    EXPECT_EQ(list.column, 1);
    EXPECT_EQ(list.order, 1);
    EXPECT_EQ(Text(CL_AutoSaveList_CpuRev, 0), "Up");
    // The guard protects the call of back() in the next statement, which is undefined on an empty
    // vector.
    ASSERT_FALSE(picked.hook_flags.empty());
    // A sort can move the entries of all rows, so redrawing the heading alone would leave stale
    // lines on the screen.
    EXPECT_TRUE(picked.hook_flags.back() & RefreshAll);
    EXPECT_EQ(Text(CL_AutoSaveList_TimeStamp, 0), "-");
}

TEST_F(AutoSaveCells, EntryRows) {
    struct Case {
        int cell_id;
        int row;
        const char* text;
    } cases[] = {
        {CL_AutoSaveList_ChNo, 1, "1"},
        {CL_AutoSaveList_Name, 1, "FLEET 1"},
        {CL_AutoSaveList_CpuRev, 1, "1.2"},
        {CL_AutoSaveList_UnitID, 1, "1234"},
        {CL_AutoSaveList_UnitID_Single, 1, "5678"},
        {CL_AutoSaveList_UnitID_Multi, 1, "12-34"},
        {CL_AutoSaveList_TimeStamp, 1, "2026-01-02 10:00"},
        {CL_AutoSaveList_Version, 1, "1.07"},
        {CL_AutoSaveList_ESN, 1, "0123456789012"},
        // An unnamed entry; "(M)", empty and "-" unit IDs.
        {CL_AutoSaveList_Name, 2, "(none)"},
        {CL_AutoSaveList_UnitID, 2, "Several"},
        {CL_AutoSaveList_UnitID_Single, 2, "Unused"},
        {CL_AutoSaveList_UnitID_Multi, 2, "Unused"},
        // Values the file lacks; an empty joined ID is no unused mark.
        {CL_AutoSaveList_Name, 3, "?"},
        {CL_AutoSaveList_CpuRev, 3, "?"},
        {CL_AutoSaveList_UnitID, 3, "Unused"},
        {CL_AutoSaveList_UnitID_Single, 3, "Several"},
        {CL_AutoSaveList_UnitID_Multi, 3, "Several"},
    };
    // Row 2 shows the translation of raw values: "(M)" becomes "Several", while the empty and the
    // "-" ID become "Unused". In row 3 a missing name gives "?" instead.
    for (const Case& c : cases) EXPECT_EQ(Text(c.cell_id, c.row), c.text) << CellIdName(c.cell_id) << " row " << c.row;

    // Past the last entry: every column but the row number shows the unknown text.
    for (int id : kColumns) EXPECT_EQ(Text(id, 4), "?") << CellIdName(id);
    // The number is made from the row index alone, so it appears even where no entry exists.
    EXPECT_EQ(Text(CL_AutoSaveList_ChNo, 4), "4");

    // The buffer lengths of the getters.
    list.sizes.clear();
    for (int id : kColumns) Text(id, 1);
    // Eight sizes for eight columns also prove that a draw asks its getter once. The sizes include
    // the terminator: the 13 characters of the serial number need the 14 given last.
    EXPECT_EQ(list.sizes, (std::vector<int>{24, 5, 13, 13, 13, 21, 10, 14}));
}

TEST_F(AutoSaveCells, ANameEditRenamesTheEntryOfTheRow) {
    cmcCellObj& name = Cell(CL_AutoSaveList_Name, 2);
    EXPECT_EQ(bench.Key(name, 'X').result, 2);  // a printable key begins in-place editing
    const CellCall typed = bench.Typed(name, "PATROL 7");
    // Row 2 renames entry 1, and the size passed is the same 24 that the name column uses for
    // reading.
    EXPECT_EQ(list.renames, (std::vector<FakeAutoSaveList::Rename>{{1, "PATROL 7", 24}}));
    ASSERT_FALSE(typed.hook_flags.empty());
    EXPECT_TRUE(typed.hook_flags.back() & RefreshAll);
    // Without a list nothing is renamed and every row is unknown.
    bench.host.auto_save_list = nullptr;
    // The edit runs without a list and must be harmless: the log of renames keeps its single entry
    // from before.
    bench.Typed(name, "OTHER");
    EXPECT_EQ(list.renames.size(), 1u);
    EXPECT_EQ(Text(CL_AutoSaveList_ESN, 1), "?");
    // The heading does not depend on an entry. It falls back to the form of an unsorted column,
    // while a data row shows the unknown mark.
    EXPECT_EQ(Text(CL_AutoSaveList_ESN, 0), "-");
}

// ---- Clone information ----

class CloneInfoCells : public ::testing::Test {
protected:
    std::string Text(int cell_id) {
        return bench.Draw(bench.Parse("{(%CT_Null." + std::string(CellIdName(cell_id)) + "[0])}")).text;
    }
    // The bytes go in without a terminator or a range check, so the caller must keep at plus the
    // length inside the block. A literal converts to a view that ends at its first zero byte.
    void Put(int at, std::string_view bytes) { std::memcpy(&Info()[at], bytes.data(), bytes.size()); }
    std::array<uint8_t, kModelInfoSize>& Info() { return bench.document.model_info; }

    CellBench bench{kTexts};
};

TEST_F(CloneInfoCells, StunAndKill) {
    // The ID is present for all rows of the table, so where it does not appear the byte is what
    // kept it out. It is shown as a number, without its leading zero.
    Put(95, "04711");
    struct Case {
        // The low four bits select the type, 0x10 means kill rather than stun and 0x20 says an ID
        // is present. Thus 0x37 is type 7 with both: "Trunk", a blank, the ID text, then "+kill".
        // Types without a text, such as 9 and 15, give an empty result.
        uint8_t byte54;
        const char* text;
    } cases[] = {
        {0x37, "Trunk ID 4711 100%+kill"},  // type 7, kill, ID present
        {0x01, "DTMF+stun%s"},              // the texts are never formats
        {0x06, "NXDN +stun%s"},             // type 6 without an ID: the blank only
        {0x28, "dPMR+stun%s"},              // type 8: no ID even with the bit
        {0x00, ""},
        {0x09, ""},
        {0x3F, ""},
    };
    for (const Case& c : cases) {
        Info()[54] = c.byte54;
        EXPECT_EQ(Text(CL_CloneInfo_StunKill), c.text) << int{c.byte54};
    }
}

TEST_F(CloneInfoCells, DspRevisionAndChecksum) {
    Put(75, "3A");
    // The checksum is given in mixed case to show that it is displayed in capitals.
    Put(81, "1f0C");
    struct Case {
        uint8_t byte51;
        const char* revision;
        const char* checksum;
    } cases[] = {{0x31, "", ""}, {0x10, "3.A", "$1F0C"}, {0x20, "3.A", "$1F0C"}, {0x00, "", ""}};
    for (const Case& c : cases) {
        Info()[51] = c.byte51;
        EXPECT_EQ(Text(CL_CloneInfo_Revision_DSP), c.revision) << int{c.byte51};
        EXPECT_EQ(Text(CL_CloneInfo_CheckSum_DSP), c.checksum) << int{c.byte51};
    }
    Info()[51] = 0x10;
    // Neither byte is a printable character, and each is replaced by '?' so that raw bytes do not
    // reach the text.
    Info()[75] = 0x07;
    Info()[76] = 0xC3;
    EXPECT_EQ(Text(CL_CloneInfo_Revision_DSP), "?.?");
    // 'G' is no hexadecimal digit. One bad digit turns the whole checksum into dashes, not just
    // its own place.
    Put(81, "12G4");
    EXPECT_EQ(Text(CL_CloneInfo_CheckSum_DSP), "$----");
}

TEST_F(CloneInfoCells, RevisionModelAndFlags) {
    EXPECT_EQ(Text(CL_CloneInfo_Revision), "0.0");
    Info()[34] = 0x1A;
    // The two halves of the byte are shown as decimal numbers: 0x1A is 1 and 10, hence "1.10".
    EXPECT_EQ(Text(CL_CloneInfo_Revision), "1.10");
    Info()[50] = 0xFE;
    EXPECT_EQ(Text(CL_CloneInfo_Model), "Radio\nUI2");
    EXPECT_EQ(Text(CL_CloneInfo_OverVolt), "");
    Info()[53] = 0x20;
    EXPECT_EQ(Text(CL_CloneInfo_OverVolt), "Over!");
    EXPECT_EQ(Text(CL_CloneInfo_Option), "");
    EXPECT_EQ(Text(CL_CloneInfo_Dummy), "");
}

TEST_F(CloneInfoCells, UnitIds) {
    Put(86, "01234");
    // Reading stops at the first character that is not a digit, so "56x8" counts as 56.
    Put(91, "56x8");
    struct Case {
        uint8_t byte53;
        // Bit 0x02 shows the conventional ID and bit 0x01 the trunked one. Both together come out
        // conventional first, each part ending in a line break.
        const char* digital;
    } cases[] = {{0x00, ""}, {0x02, "1234 (conv)\n"}, {0x01, "56 (trunk)\n"}, {0x03, "1234 (conv)\n56 (trunk)\n"}};
    for (const Case& c : cases) {
        Info()[53] = c.byte53;
        EXPECT_EQ(Text(CL_CloneInfo_Digital_UnitID), c.digital) << int{c.byte53};
    }
    // These IDs are packed two digits to a byte and seven digits are used, so the last half byte
    // is dropped: 0x7F contributes the 7 and 0x20 the 2. Unlike the digital IDs they keep their
    // leading zeros.
    const uint8_t conv[] = {0x12, 0x34, 0x56, 0x7F};
    const uint8_t trunk[] = {0x00, 0x00, 0x04, 0x20};
    std::memcpy(&Info()[86], conv, 4);
    std::memcpy(&Info()[91], trunk, 4);
    Info()[53] = 0x03;
    EXPECT_EQ(Text(CL_CloneInfo_Dpmr_UnitID), "1234567 (Conventional)\n0000042 (Trunking)");
}

TEST_F(CloneInfoCells, SerialNumberChecksumAndComments) {
    // Without a serial number the cell gives one blank, not an empty text.
    EXPECT_EQ(Text(CL_CloneInfo_Esn), " ");
    bench.document.esn_text = "0123456789012";
    bench.document.cpu_sum_text = "$BEEF";
    EXPECT_EQ(Text(CL_CloneInfo_Esn), "0123456789012");
    EXPECT_EQ(Text(CL_CloneInfo_CheckSum), "$BEEF");

    // Each comment takes 16 bytes, the first at 2 and the second at 18. Trailing blanks are cut
    // from the first, and the second ends at a zero byte.
    Put(2, "Depot north     ");
    Put(18, "Van 12\0\0\0\0\0\0\0\0\0\0");
    for (int id : {CL_CloneInfo_Comment1, CL_CloneInfo_Comment2}) {
        cmcCellObj& cell = bench.Parse("{(%CT_Null." + std::string(CellIdName(id)) + "[0])}");
        // Enter, blank, a letter and backspace cover the ways an editor could start. Each must
        // return 0 and leave the comment text on show.
        for (int key : {int{kKeyEnter}, int{kKeySpace}, int{'a'}, int{kKeyBack}}) {
            const CellCall call = bench.Key(cell, key);
            EXPECT_EQ(call.result, 0) << CellIdName(id) << " key " << key;
            EXPECT_EQ(call.text, id == CL_CloneInfo_Comment1 ? "Depot north" : "Van 12");
        }
    }
    EXPECT_EQ(bench.document.model_info[2], 'D');  // never written
}

// ---- Language ----

class LanguageCells : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir_.path().toStdString() + "/L.OVL";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before OpenLanguageList reads it. The third language has no file name after it
        // and still belongs to the list.
        std::ofstream(path) << "#GI_Sys_Language\nEnglish\tE.OVL\nDeutsch\tD.OVL\nSvenska\n#\n#End_Of_Ovl\n";
        lang_.OpenLanguageList(path);
        // The global language object is swapped for the fixture's own. TearDown must put the old
        // one back before lang_ is destroyed, or the global would point to a dead object.
        previous_ = SetTheGLang(&lang_);
    }
    void TearDown() override { SetTheGLang(previous_); }
    cmcCellObj& Cell(int cell_id, int index = 0) {
        return bench.Parse("{(%CT_Null." + std::string(CellIdName(cell_id)) + "[" + std::to_string(index) + "])}");
    }

    CellBench bench;
    QTemporaryDir dir_;
    cmcGLang lang_{BinDir()};
    cmcGLang* previous_ = nullptr;
};

TEST_F(LanguageCells, RowsShowTheLanguageNames) {
    // The list holds three languages, so rows 3 and 4 test that reading past its end gives an
    // empty text.
    const char* names[] = {"English", "Deutsch", "Svenska", "", ""};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bench.Draw(Cell(CL_Language_Text, i)).text, names[i]) << i;
}

TEST_F(LanguageCells, TheSelectorOpensTheChooserAndTakesAPick) {
    bench.settings->Language = 1;
    cmcCellObj& selector = Cell(CL_Langage_Select);
    EXPECT_EQ(bench.Draw(selector).text, "Deutsch");
    EXPECT_EQ(bench.Key(selector, kKeyEnter).result, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    const FakeCellUiPort::Request& r = bench.port.requests[0];
    EXPECT_EQ(r.kind, FakeCellUiPort::Kind::RowChooser);
    EXPECT_EQ(r.sheet_key, "GI_Sheet_Sel_Language");
    EXPECT_EQ(r.start_cell_id, Flex_Language_ChNo);
    // The chooser starts at row 0 although language 1 is set at this moment, so the start index
    // does not follow the current setting.
    EXPECT_EQ(r.start_index, 0);
    EXPECT_EQ(r.param, "Y");

    const CellCall picked = bench.Pick(selector, bench.Parse("{(%Flex_Language_ChNo[2])}"));
    EXPECT_EQ(bench.settings->Language, 2);
    EXPECT_EQ(picked.text, "Svenska");
    // A pick of another list changes nothing.
    bench.Pick(selector, bench.Parse("{(%Flex0[0])}"));
    // Flex0[0] would have set language 0 if the index were taken without looking at the option's
    // cell id.
    EXPECT_EQ(bench.settings->Language, 2);
}

}  // namespace
