// Pop-up menu command cells: the hidden and disabled bits of each item for the row under the
// grid's cursor.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// Shifting 1 by the flag numbers gives masks that can be joined with | and compared directly with
// what State returns.
constexpr uint32_t kHidden = 1u << kFlag1;
constexpr uint32_t kDisabled = 1u << kFlag2;
constexpr uint32_t kBoth = kHidden | kDisabled;

class PopupCells : public ::testing::Test {
protected:
    // The order of the two AddChannels calls fixes the numbering: bank 0 is filled first, so bank
    // 1 starts at a later list index, which is kept in first_. With three channels the bank ends
    // at first_ + 2, and first_ + 3 is the row past it.
    void SetUp() override {
        // Bank 1 starts after the two channels of bank 0, so its ends are not the list's.
        bench.AddChannels(0, 2);
        first_ = bench.AddChannels(1, 3);
        bench.OpenBankSheet(1);
        // Two call-list entries make row 0 the first, row 1 the last and row 2 the one past the
        // end. A single profile is first and last at once, so its row has both carry directions
        // disabled.
        SetListCount(2, kKindCallList);
        SetProfileCount(1, kKindDigiProfConv);
    }
    // The menu's refresh of the item with a copy of the grid's current cell as the answer.
    uint32_t State(int item_id, int category, int index) {
        cmcCellObj& item = bench.Parse("{(%CT_PopupMenu." + std::string(CellIdName(item_id)) + ")}");
        cmcCellObj& current = bench.Parse("{(%" + std::string(CategoryName(category)) + ".)}");
        // The parsed text names a category without a row, so the row is put into the cell before
        // it is handed over as the answer.
        current.Index = index;
        bench.MenuRefresh(item, &current);
        // Keeps the five lowest flag bits. An expected 0 therefore also demands that none of the
        // other three is set, while higher bits are ignored.
        return item.ModelFlags & 0x1F;
    }
    // Copies one entry from the kind's lowest index. The cases depend on the kind that lies on the
    // clipboard, not on the entry's contents.
    void Clip(ChKind kind) { bench.clipboard.Copy(&bench.document.document, kind, LookupKindMinIndex(kind), 1); }

    CellBench bench;
    int first_ = 0;
};

TEST_F(PopupCells, ItemsFollowTheRowUnderTheCursor) {
    const int last = first_ + 2;
    struct Case {
        const char* name;
        int category;
        int index;
        ChKind clipboard;
        int key_load_row;  // event 89's answer; -1 nobody answers
        // Expected low flag bits for each menu item. Clear and Delete share one column because
        // both must give the same state. The digital status rows show the limits of carrying: 50
        // can go both ways, 99 can go up but not down, and 100 can go neither way although it can
        // still be copied and pasted.
        uint32_t copy, paste, up, down, clear_delete;
    } cases[] = {
        {"first channel of the bank", CT_Mch, first_, kKindMch, -1, 0, 0, kDisabled, 0, 0},
        {"middle channel", CT_Mch, first_ + 1, kKindMch, -1, 0, 0, 0, 0, 0},
        {"last channel of the bank", CT_Mch, last, kKindMch, -1, 0, 0, 0, kDisabled, 0},
        {"row past the bank", CT_Mch, last + 1, kKindMch, -1, kDisabled, kDisabled, kDisabled, kDisabled, kDisabled},
        {"first call-list entry", CT_CallList, 0, kKindCallList, -1, 0, 0, kDisabled, 0, 0},
        {"last call-list entry", CT_CallList, 1, kKindCallList, -1, 0, 0, 0, kDisabled, 0},
        {"row past the call list", CT_CallList, 2, kKindCallList, -1, kDisabled, kDisabled, kDisabled, kDisabled,
         kDisabled},
        {"another kind on the clipboard", CT_CallList, 0, kKindMch, -1, 0, kDisabled, kDisabled, 0, 0},
        {"empty individual-ID list", CT_DIG_Inv, 0, kKindDigInv, -1, kDisabled, kDisabled, kDisabled, kDisabled,
         kDisabled},
        {"only profile", CT_DigiProf_Conv, 0, kKindDigiProfConv, -1, 0, 0, kDisabled, kDisabled, 0},
        {"digital status 50", CT_DIG_Status, 50, kKindDigStatus, -1, 0, 0, 0, 0, 0},
        {"digital status 99", CT_DIG_Status, 99, kKindDigStatus, -1, 0, 0, 0, kDisabled, 0},
        {"digital status 100", CT_DIG_Status, 100, kKindDigStatus, -1, 0, 0, kDisabled, kDisabled, 0},
        {"status message 23", CT_MSK_Msg_Status, 23, kKindMskMsgStatus, -1, kDisabled, 0, kDisabled, kDisabled,
         kDisabled},
        {"2-tone code 0", CT_2Tone_Code, 0, kKindTwoToneCode, -1, kDisabled, kDisabled, kDisabled, kDisabled,
         kDisabled},
        {"2-tone code 3", CT_2Tone_Code, 3, kKindTwoToneCode, -1, 0, 0, 0, 0, 0},
        {"empty trunk-system table", CT_Trunk_System, 0, kKindTrunkSystem, -1, 0, kDisabled, kDisabled, kDisabled, 0},
        {"encryption option row", CT_ScramEnc_HiLvEnc, 0, kKindScramEncHiLvEnc, 1, kBoth, 0, kBoth, kBoth,
         kBoth},
        {"another key-load row", CT_ScramEnc_HiLvEnc, 0, kKindScramEncHiLvEnc, 0, 0, 0, kDisabled, kDisabled,
         0},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so that a kind copied by the case before cannot decide whether
        // Paste is enabled.
        Clip(c.clipboard);
        // The answer outlives a single State call, so each case either sets or clears it. Without
        // the clearing, a case placed after the encryption rows would inherit their answer.
        if (c.key_load_row < 0)
            bench.ClearAnswer(ev::AskKeyLoadRow);
        else
            bench.SetAnswer(ev::AskKeyLoadRow, c.key_load_row);
        EXPECT_EQ(State(CL_PMenu_Copy, c.category, c.index), c.copy) << c.name;
        EXPECT_EQ(State(CL_PMenu_Paste, c.category, c.index), c.paste) << c.name;
        EXPECT_EQ(State(CL_PMenu_CarryUp, c.category, c.index), c.up) << c.name;
        EXPECT_EQ(State(CL_PMenu_CarryDown, c.category, c.index), c.down) << c.name;
        EXPECT_EQ(State(CL_PMenu_Clear, c.category, c.index), c.clear_delete) << c.name;
        EXPECT_EQ(State(CL_PMenu_Delete, c.category, c.index), c.clear_delete) << c.name;
    }
}

TEST_F(PopupCells, PasteNeedsAClipboard) {
    // The same row with a channel on the clipboard gives 0 in the table above, so the disabled
    // state here comes from the absent clipboard alone.
    bench.host.clipboard = nullptr;
    EXPECT_EQ(State(CL_PMenu_Paste, CT_Mch, first_), kDisabled);
}

TEST_F(PopupCells, AutoEditOnlyOnEnabledKeyLoadRows) {
    struct Case {
        int category;
        int index;
        int key_load_row;
        // An answer of 1 hides and disables the item. With an answer of 0 the item follows the
        // row's own state: row 3 is disabled and row 4 is enabled. A channel row gives 0 even
        // though the answer is 1.
        uint32_t state;
    } cases[] = {
        {CT_ScramEnc_HiLvEnc, 0, 1, kBoth},
        // The high-level encryption record is not coded in this model: rows 0..3 read disabled.
        {CT_ScramEnc_HiLvEnc, 0, 0, kDisabled},
        {CT_ScramEnc_HiLvEnc, 3, 0, kDisabled},
        {CT_ScramEnc_HiLvEnc, 4, 0, 0},
        {CT_Mch, first_, 1, 0},  // other kinds: nothing
    };
    for (const Case& c : cases) {
        bench.SetAnswer(ev::AskKeyLoadRow, c.key_load_row);
        EXPECT_EQ(State(CL_PMenu_AutoEdit, c.category, c.index), c.state) << c.category << " " << c.index;
    }
}

TEST_F(PopupCells, NoItemShowsOnlyAsTheSoleEditItem) {
    const struct {
        // Exactly one sub-item makes the entry visible, and it stays disabled even then. Both 0
        // and 2 hide it again, as does -1.
        int sub_items;
        uint32_t state;
    } cases[] = {{-1, kBoth}, {0, kBoth}, {1, kDisabled}, {2, kBoth}};
    for (const auto& c : cases) {
        bench.host.edit_top_sub_items = c.sub_items;
        EXPECT_EQ(State(CL_PMenu_NoItem, CT_Mch, first_), c.state) << c.sub_items;
    }
}

TEST_F(PopupCells, HelpFollowsTheHelpPane) {
    QWidget pane;
    // The pane pointer is set further down, so the first two checks depend on the docked flag: 0
    // disables the item and 1 enables it.
    bench.View().HelpPaneDocked = 0;
    EXPECT_EQ(State(CL_PMenu_Help, CT_Mch, first_), kDisabled);
    bench.View().HelpPaneDocked = 1;
    EXPECT_EQ(State(CL_PMenu_Help, CT_Mch, first_), 0u);
    bench.View().HelpPane = &pane;
    // show() marks the widget visible at once, with no turn of the event loop, so the next check
    // already sees a visible pane and expects the item disabled although the docked flag is still
    // 1.
    pane.show();
    EXPECT_EQ(State(CL_PMenu_Help, CT_Mch, first_), kDisabled);
}

}  // namespace
