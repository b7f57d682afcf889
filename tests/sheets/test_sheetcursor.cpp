// Cursor moves and the multi-row selection.
#include <gtest/gtest.h>

#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "tests/support/sheetbench.h"

namespace {

// Row 0 is a header; 'S' cells are selectable, 't' belongs to 'b' on its left.
SheetDescription CursorSheet(const std::string& style = "(FixedRows=1)") {
    SheetDescription d;
    d.key = "GI_Sheet_Cursor";
    d.style = style;
    // Selectable cells are sparse so that moves must skip: column 4 has them in rows 2 and 7
    // alone, column 1 in row 1 alone.
    d.cells = {
        "h0|h1|h2|h3|h4",           // 0
        "a{S}|b{S}|t{T}|p|q",       // 1
        "c{S}|x|y|z|e{S}",          // 2
        "f{S}|x|g{S}|x|x",          // 3
        "x|x|x|x|x",                // 4
        "x|x|x|x|x",                // 5
        "x|x|x|x|x",                // 6
        "x|x|x|x|k{S}",             // 7
    };
    return d;
}

std::pair<int, int> At(const cuiSheet& sheet) {
    return {sheet.Grid()->Col(), sheet.Grid()->Row()};
}

}  // namespace

// A step looks along its own line first: Right from (0,2) passes 'x', 'y' and 'z' and lands on 'e'
// in (4,2). When that line has no further selectable cell, the nearest one further on is taken:
// Right from 'b' in (1,1) ends on 'g' in (2,3), and Down from (0,3) ends on 'k' in (4,7). With
// nothing left in that direction the cursor stays.
TEST(SheetCursor, Moves) {
    struct Case {
        const char* name;
        const char* moves;  // D down, U up, R right, L left, P page down (5 steps)
        std::pair<int, int> end;
    };
    // The equal distance traced: "RR" ends on (2,3). Up finds nothing selectable in column 2, as
    // 't' does not count, and row 2 offers 'c' and 'e', both two columns away, so the left one at
    // (0,2) wins.
    const Case cases[] = {
        {"starts top left", "", {0, 1}},
        {"down to the next selectable row", "D", {0, 2}},
        {"left at the edge stays", "L", {0, 1}},
        {"up into the header stays", "U", {0, 1}},
        {"right finds the nearest row of the next column", "RR", {2, 3}},
        {"down jumps five rows in its column", "DRD", {4, 7}},
        {"right at the end of a row stays", "DRR", {4, 2}},
        {"page down from the last row stays", "DRDP", {4, 7}},
        {"down without a cell below takes the nearest across", "DDD", {4, 7}},
        {"equal distances take the left one", "RRU", {0, 2}},
    };
    for (const Case& c : cases) {
        SheetBench bench({CursorSheet()});
        auto sheet = bench.Open("GI_Sheet_Cursor");
        for (const char* m = c.moves; *m; ++m) {
            switch (*m) {
                case 'D': sheet->MoveBy(0, 1); break;
                case 'U': sheet->MoveBy(0, -1); break;
                case 'R': sheet->MoveBy(1, 0); break;
                case 'L': sheet->MoveBy(-1, 0); break;
                case 'P': sheet->MoveBy(0, 5); break;
            }
        }
        EXPECT_EQ(At(*sheet), c.end) << c.name;
    }
}

TEST(SheetCursor, ChooserWrapsOnlyWithoutScrollBars) {
    for (const bool bars : {false, true}) {
        SheetBench bench({CursorSheet()});
        auto sheet = bench.Open("GI_Sheet_Cursor", [](cuiSheet& s) { s.SetChooserMode(true); });
        // With scroll bars the step down from (4,7) stays. Without them it wraps to the top of
        // column 4, which is row 2, because 'q' in row 1 cannot be selected.
        if (!bars) sheet->Grid()->SetScrollBars(GridScrollBars::None);
        sheet->PlaceCursor(4, 7);
        sheet->MoveBy(0, 1);
        EXPECT_EQ(At(*sheet), bars ? std::make_pair(4, 7) : std::make_pair(4, 2)) << bars;
    }
}

// The column goes in by reference and is rewritten when an owner is found: 't' in column 2 leads
// to 'b' in column 1. Without an owner, as for 'p' in column 3, it keeps its value.
TEST(SheetCursor, OwnerCells) {
    SheetBench bench({CursorSheet()});
    auto sheet = bench.Open("GI_Sheet_Cursor");
    int col = 2;
    EXPECT_TRUE(sheet->FindOwnerCell(col, 1));
    EXPECT_EQ(col, 1);
    col = 3;
    EXPECT_FALSE(sheet->FindOwnerCell(col, 1));
    EXPECT_EQ(col, 3);
    col = -1;
    EXPECT_FALSE(sheet->FindOwnerCell(col, 1));
}

TEST(SheetCursor, SelectCellByRefEndsOnTheLastMatch) {
    SheetDescription d;
    d.key = "GI_Sheet_Ref";
    d.cells = {"a{S}", "{S(%CT_Mch.CL_Mch_FreqR[3])}b", "c{S}", "{S(%CT_Mch.CL_Mch_FreqR[3])}d", "e{S}"};
    SheetBench bench({d});
    auto sheet = bench.Open("GI_Sheet_Ref");
    // Rows 1 and 3 share category, cell id and index 3, so one reference fits both; the search
    // must run on past row 1 to end on row 3.
    const cmcCellObj& cell = sheet->GetCellAt(0, 1);
    sheet->SelectCellByRef(cell.Category, cell.CellId, 3);
    EXPECT_EQ(At(*sheet), std::make_pair(0, 3));
}

TEST(SheetCursor, LineSelection) {
    SheetDescription d;
    d.key = "GI_Sheet_Lines";
    d.style = "(MultiSelect=Line)(FixedCols=1)";
    // The SelectOFF and SelectON lines take up no grid row, so 'e' sits in row 2, the one barred
    // from joining, and 'g' in row 3.
    d.cells = {"r0|a{S}|b", "r1|c{S}|d", ":(SelectOFF)", "r3|e{S}|f", ":(SelectON)", "r5|g{S}|h"};
    SheetBench bench({d});
    auto sheet = bench.Open("GI_Sheet_Lines");
    // The grid starts on (1, 1), its first scrolling cell at creation; (0, 0) is refused.
    ASSERT_EQ(At(*sheet), std::make_pair(1, 1));
    sheet->PlaceCursor(1, 0);
    ASSERT_EQ(At(*sheet), std::make_pair(1, 0));
    // Shift during a move stretches the selection from the cursor's old place, (1,0), to the new
    // one. Line mode marks both scrolling columns of the two rows.
    sheet->SetShiftHeld(true);
    sheet->MoveBy(0, 1);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 1));
    EXPECT_TRUE(sheet->SelState() & cuiSheet::kRowSelection);
    for (int r : {0, 1}) {
        EXPECT_TRUE(sheet->GetCellId(1, r).IsSelected()) << r;
        EXPECT_TRUE(sheet->GetCellId(1, r).IsLineMarked()) << r;
        EXPECT_TRUE(sheet->GetCellId(2, r).IsLineMarked()) << r;
        EXPECT_FALSE(sheet->GetCellId(0, r).IsLineMarked()) << r;  // fixed column
        EXPECT_TRUE(sheet->IsCellMarked(2, r)) << r;
    }
    // The SelectOFF row cannot join while the selection is active.
    sheet->Grid()->SetRow(2);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 1));
    EXPECT_TRUE(sheet->SelState() & cuiSheet::kRowSelection);
    EXPECT_TRUE(sheet->GetCellId(1, 0).IsSelected());
    EXPECT_FALSE(sheet->GetCellId(1, 2).IsSelected());
    // A move without Shift clears every mark.
    sheet->SetShiftHeld(false);
    sheet->MoveBy(0, -1);
    EXPECT_FALSE(sheet->SelState() & cuiSheet::kRowSelection);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cursor's own cell keeps its selected bit.
            EXPECT_EQ(sheet->GetCellId(c, r).IsSelected(), c == 1 && r == 0) << c << "," << r;
            EXPECT_FALSE(sheet->GetCellId(c, r).IsLineMarked()) << c << "," << r;
        }
    // Without a selection Shift+Down moves onto the SelectOFF row and selects nothing there.
    sheet->MoveBy(0, 1);
    // Shift goes down after the plain step to (1,1), so no selection is active when the SelectOFF
    // row is entered. That separates this move from the refused one above.
    sheet->SetShiftHeld(true);
    sheet->MoveBy(0, 1);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 2));
    EXPECT_FALSE(sheet->SelState() & cuiSheet::kRowSelection);
    EXPECT_FALSE(sheet->GetCellId(1, 1).IsSelected());
}

TEST(SheetCursor, WheelStepsOverCellsThatCannotBeSelected) {
    SheetBench bench({CursorSheet()});
    auto sheet = bench.Open("GI_Sheet_Cursor");
    sheet->PlaceCursor(4, 2);
    // The direction must be in place before the row is set, since it decides where the sheet goes
    // on from (4,3): past the blank rows 4 to 6 to 'k' in row 7.
    bench.View().WheelDirection = 2;
    sheet->Grid()->SetRow(3);  // (4,3) is not selectable: the sheet steps on down
    EXPECT_EQ(At(*sheet), std::make_pair(4, 7));
}

TEST(SheetCursor, SelectionEventsAndTimedScroll) {
    SheetBench bench({CursorSheet()});
    auto sheet = bench.Open("GI_Sheet_Cursor");
    // What opening the sheet caused is run off and cleared first, so that the counts below belong
    // to the row change.
    bench.events.Tick();
    bench.events.Clear();
    sheet->Grid()->SetRow(2);  // (0,2) through the grid's check
    bench.events.Tick();
    EXPECT_EQ(bench.events.EventsOf(19).size(), 1u);
    EXPECT_FALSE(bench.events.EventsOf(4).empty());
    sheet->OnGridTimedScroll(sd::kDown);
    EXPECT_EQ(At(*sheet), std::make_pair(0, 3));
}

namespace {

// Tries to extend the selection from inside a running channel deletion. The call count proves that
// the attempt was made, as a refused one leaves no other trace.
struct DeleteProbe {
    cuiSheet* sheet = nullptr;
    int calls = 0;
    static void OnEvent(void* self, const cmcEvRec& e) {
        auto* probe = static_cast<DeleteProbe*>(self);
        if (e.code != ev::DeleteChannel || !ChannelDeleteActive()) return;
        ++probe->calls;
        probe->sheet->SetShiftHeld(true);
        probe->sheet->ExtendSelection(0, 2);
    }
};

}  // namespace

TEST(SheetCursor, NoExtensionDuringAChannelDeletion) {
    SheetDescription d;
    d.key = "GI_Sheet_Rows";
    d.style = "(MultiSelect=Cell)";
    d.cells = {"a{S}", "b{S}", "c{S}"};
    SheetBench bench({d}, {}, {"#GI_AppMess_S_Delete", "Delete?", "#GI_AppMess_Conv_Delete", "Delete?"});
    bench.message_boxes.Answer(kIdOk);
    auto sheet = bench.Open("GI_Sheet_Rows");
    ASSERT_EQ(At(*sheet), std::make_pair(0, 0));
    const int anchor_row = sheet->AnchorRow();
    DeleteProbe probe{sheet.get()};
    bench.events.Hub().AddListener(&DeleteProbe::OnEvent, &probe);
    SetBankChannelCount(0, 10);
    RowCommandState st;
    st.command = kRowDelete;
    st.selectionFlags = kSelRows;
    st.selFirst = 5;
    st.selLast = 5;
    datCh record(&bench.document.document);
    record.Decode(kKindMch, 5);
    RunRowCommand(st, record, 0, 9, 0);
    // The probe is a local holding a bare pointer to the sheet, so it leaves the hub before either
    // goes away.
    bench.events.Hub().RemoveListener(&DeleteProbe::OnEvent, &probe);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(sheet->SelState() & cuiSheet::kRowSelection);
    EXPECT_EQ(sheet->AnchorRow(), anchor_row);
    // Outside the deletion the same call selects.
    sheet->SetShiftHeld(true);
    sheet->ExtendSelection(0, 2);
    EXPECT_TRUE(sheet->SelState() & cuiSheet::kRowSelection);
}
