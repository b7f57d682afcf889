// Sheet interaction: the call context, SendKey and its follow-up keys, the chooser mode, the
// in-place editor, keys, mouse and wheel, the help and memo hooks and the listener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/measuretext.h"
#include "common/qtfontcolor.h"
#include "sheets/sheetuiport.h"
#include "tests/support/sheetbench.h"

namespace {

// Row 0 is a header; rows 1..5 hold cells with ids and indices 0..4 in columns 1 and 2.
// Columns fit their headers and rows their first caption ('W', 'H').
SheetDescription InputSheet(const std::string& key = "GI_Sheet_Input", const std::string& style = "(FixedRows=1)") {
    SheetDescription d;
    d.key = key;
    d.style = style;
    d.cells = {"Head{WH}|Freq{W}|Name{W}|Note{W}"};
    // Index and grid row differ by one: row 3 holds index 2. The tests rely on this when they
    // compare capsule rows, which are indices, with cursor rows. Columns 0 and 3 have no
    // selectable cell below the header.
    for (int i = 0; i < 5; ++i)
        d.cells.push_back("n" + std::to_string(i) + "{H}|{S(%CT_Mch.CL_Mch_FreqR[" + std::to_string(i) +
                          "]:N)}|{S(%CT_Mch.CL_Mch_No[" + std::to_string(i) + "]:N)}|note");
    return d;
}

// The capsule fields one handler call saw.
struct Seen {
    int notify = 0;
    int mode = 0;
    int key = 0;
    int command = 0;
    std::string input;
    const cmcCellObj* cell = nullptr;
    const cmcCellObj* answer_cell = nullptr;
};

// Stands in as a sheet's cell handler: it copies the capsule fields at the moment of the call,
// then lets reply change the capsule and choose the result. A result of 2 asks the sheet for the
// in-place editor. The handler captures this object, so the recorder has to outlive its use by the
// sheet.
struct Recorder {
    std::vector<Seen> calls;
    std::function<int(cmcCellCapsule&)> reply;
    std::function<int(cmcCellCapsule&, int)> Handler() {
        return [this](cmcCellCapsule& c, int notify) {
            // Calls with notify 0 are answered without being recorded, so the call counts in the
            // tests leave them out.
            if (notify == 0) return 0;
            calls.push_back({notify, c.Mode, c.Key, c.Command, c.InputText, c.Cell,
                             c.Answer ? c.Answer->Cell : nullptr});
            return reply ? reply(c) : 0;
        };
    }
};

// Replaces the sheet's pause function for its lifetime, so that tests neither wait nor lose the
// lengths asked for. The setting is static and shared by all sheets, hence the restore in the
// destructor.
class SleepRecorder {
public:
    SleepRecorder() {
        previous_ = cuiSheet::SetSleeper([this](int ms) { pauses.push_back(ms); });
    }
    ~SleepRecorder() { cuiSheet::SetSleeper(previous_); }
    std::vector<int> pauses;

private:
    cuiSheet::Sleeper previous_;
};

// sendEvent delivers at once, so the effects can be checked right after the call, and the events
// may live on the stack.
void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

std::pair<int, int> At(const cuiSheet& sheet) {
    return {sheet.Grid()->Col(), sheet.Grid()->Row()};
}

}  // namespace

TEST(SheetInput, FillCapsule) {
    SheetBench bench({InputSheet("GI_Sheet_Input", "(FixedRows=1)(FixedCols=1)(MultiSelect=Line)")});
    cmcCellCapsule origin;
    auto sheet = bench.Open("GI_Sheet_Input", {}, &origin);
    sheet->PlaceCursor(1, 2);
    cmcCellCapsule c;
    // A leftover value, to show that filling clears the text instead of leaving what an earlier
    // use put there.
    c.Text = "stale";
    sheet->FillCapsule(2, 3, c);
    EXPECT_EQ(c.Text, "");
    EXPECT_EQ(c.Owner.data(), sheet->Grid());
    EXPECT_EQ(c.Grid.data(), sheet->Grid());
    EXPECT_EQ(c.Cell, &sheet->GetCellAt(2, 3));
    EXPECT_EQ(c.CellRect, sheet->Grid()->CellRect(2, 3));
    EXPECT_EQ(sheet->LastCellRect(), c.CellRect);
    EXPECT_NE(c.Answer, nullptr);
    EXPECT_NE(c.Answer, &origin);  // the sheet keeps its own copy
    EXPECT_EQ(c.Sheet, sheet.get());
    EXPECT_FALSE(c.IsCurrent);
    EXPECT_FALSE(c.IsPrinting);
    EXPECT_TRUE(c.RefreshHook && c.EditHook);
    EXPECT_FALSE(c.RowSelection);
    // A row selection from the anchor's index to the current one.
    sheet->SetShiftHeld(true);
    // Rows 2 to 4 are now selected. The capsule reports them as indices, so FirstRow is 1 and
    // LastRow is 3.
    sheet->MoveBy(0, 2);
    sheet->SetShiftHeld(false);
    sheet->FillCapsule(1, 4, c);
    EXPECT_TRUE(c.IsCurrent);
    EXPECT_TRUE(c.RowSelection);
    EXPECT_EQ(c.FirstRow, 1);
    EXPECT_EQ(c.LastRow, 3);
}

// The commit of a chooser goes to the cell that opened it, with the picked cell as the answer. The
// opener's key is set to Enter on purpose: if the sheet passed that key on, the commit would show
// it instead of kKeyNone.
TEST(SheetInput, ChooserPicksOnlyWithEnterOrDoubleClick) {
    SheetBench bench({InputSheet()});
    Recorder rec;
    cmcCellObj opener;
    cmcCellCapsule origin;
    origin.Cell = &opener;
    origin.Key = kKeyEnter;  // the key that opened the chooser
    std::vector<bool> shown_at_commit;
    // Notes whether the window is visible while the commit runs; looking afterwards could not tell
    // hiding before the commit from hiding after it.
    rec.reply = [&](cmcCellCapsule&) {
        shown_at_commit.push_back(bench.owner.isVisible());
        return 0;
    };
    for (const int key : {int(kKeySpace), int('a'), int(kKeyEnter), int(kKeyDblClick)}) {
        // A pick in the previous turn has hidden the window, and a hidden chooser picks nothing,
        // so it is shown again for each key.
        bench.owner.show();
        auto sheet = bench.Open("GI_Sheet_Input", [](cuiSheet& s) { s.SetChooserMode(true); }, &origin);
        sheet->SetCellHandler(rec.Handler());
        rec.calls.clear();
        shown_at_commit.clear();
        sheet->SendKey(1, 2, key, 0, nullptr);
        const bool picks = key == kKeyEnter || key == kKeyDblClick;
        ASSERT_EQ(rec.calls.size(), picks ? 1u : 0u) << key;
        EXPECT_EQ(bench.owner.isVisible(), !picks) << key;
        if (!picks) continue;
        EXPECT_EQ(rec.calls[0].mode, kModePick);
        EXPECT_EQ(rec.calls[0].key, kKeyNone);  // not the key that opened it
        EXPECT_EQ(rec.calls[0].notify, 1);
        EXPECT_EQ(rec.calls[0].cell, &opener);                          // to the cell that opened it
        EXPECT_EQ(rec.calls[0].answer_cell, &sheet->GetCellAt(1, 2));  // with the picked cell
        EXPECT_EQ(shown_at_commit, std::vector<bool>{false}) << "hidden before the commit";
        // Once hidden, the chooser picks nothing more (the rest of a double click).
        sheet->SendKey(1, 2, key, 0, nullptr);
        EXPECT_EQ(rec.calls.size(), 1u) << key;
    }
}

TEST(SheetInput, EditInPlaceEscapeDropsEnterCommits) {
    SheetBench bench({InputSheet()});
    Recorder rec;
    rec.reply = [](cmcCellCapsule& c) {
        // The editor is offered for Enter in display mode alone. The commit arrives with another
        // mode and must get 0, or it would ask for an editor again.
        if (c.Key != kKeyEnter || c.Mode != kModeDisplay) return 0;
        c.Text = "145.0";
        c.SelStart = 1;
        c.SelLength = 2;
        return 2;
    };
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Input");
    sheet->SetCellHandler(rec.Handler());
    sheet->SendKey(1, 2, kKeyEnter, 0, nullptr);
    QPlainTextEdit* editor = sheet->Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), "145.0");
    // SelStart 1 and SelLength 2 cut "45" out of "145.0".
    EXPECT_EQ(editor->textCursor().selectedText(), "45");
    EXPECT_EQ(At(*sheet), std::make_pair(1, 2));
    // Placed over the cell in the panel's coordinates, one pixel lower than the cell.
    const WinRect cell = sheet->Grid()->CellRect(1, 2);
    // CellRect counts from the grid's viewport while the editor is placed in the panel, so the
    // viewport's offset in the panel is added. The expected height is that of the cell less 1.
    const QPoint origin = sheet->Grid()->viewport()->mapTo(sheet->GridPanel(), QPoint(0, 0));
    EXPECT_EQ(editor->geometry(), QRect(origin.x() + cell.left, origin.y() + cell.top, cell.Width(), cell.Height() - 1));
    EXPECT_FALSE(editor->testAttribute(Qt::WA_InputMethodEnabled));

    // Opening the editor has called the handler too. Those calls are cleared, so an empty list
    // proves that Escape commits nothing.
    rec.calls.clear();
    Press(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(rec.calls.empty());

    sheet->SendKey(1, 2, kKeyEnter, 0, nullptr);
    editor->setPlainText("146.5");
    rec.calls.clear();
    Press(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    // More calls may follow the commit, so the count is a lower bound and the first call is the
    // one examined. Return closes the editor without being handed on as a key.
    ASSERT_GE(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].mode, kModeTyped);
    EXPECT_EQ(rec.calls[0].key, kKeyNone);
    EXPECT_EQ(rec.calls[0].input, "146.5");
    EXPECT_EQ(rec.calls[0].cell, &sheet->GetCellAt(1, 2));
}

TEST(SheetInput, EditorLengthAndFocusLoss) {
    SheetBench bench({InputSheet()});
    Recorder rec;
    rec.reply = [](cmcCellCapsule& c) { return c.Mode == kModeDisplay && c.Key == kKeyEnter ? 2 : 0; };
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Input");
    sheet->SetCellHandler(rec.Handler());
    sheet->SendKey(1, 2, kKeyEnter, 0, nullptr);
    QPlainTextEdit* editor = sheet->Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    // The limit holds for text set from code as well as for typing: 2000 characters are cut to
    // 1024 as soon as they are set.
    editor->setPlainText(QString(2000, 'x'));
    EXPECT_EQ(editor->toPlainText().size(), 1024);
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Losing the window's activation or opening the editor's own context menu keeps the editor.
    rec.calls.clear();
    {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(editor, &out);
        EXPECT_TRUE(editor->isVisible());
    }
    {
        // The menu's parent is what counts here. This one belongs to the editor and the later one
        // to the window, yet both come with PopupFocusReason, so the reason alone cannot decide
        // whether to commit.
        QMenu own(editor);
        own.addAction("x");
        own.popup(editor->mapToGlobal(QPoint(0, 0)));
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(editor, &out);
        EXPECT_TRUE(editor->isVisible());
        own.close();
    }
    EXPECT_TRUE(rec.calls.empty());
    // Other focus loss commits: to another widget, to a menu of the window, to the menu bar.
    for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        SCOPED_TRACE(reason);
        // In the first turn the editor is still open from the checks above, in the later ones it
        // was closed by the previous commit. The calls are cleared after this step, so that the
        // single call counted below is the commit caused by the focus loss.
        sheet->SendKey(1, 2, kKeyEnter, 0, nullptr);
        ASSERT_TRUE(editor->isVisible());
        editor->setPlainText(QString(2000, 'x'));
        rec.calls.clear();
        QMenu menu(&bench.owner);
        menu.addAction("x");
        if (reason == Qt::PopupFocusReason) menu.popup(bench.owner.mapToGlobal(QPoint(0, 0)));
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(editor, &out);
        EXPECT_FALSE(editor->isVisible());
        ASSERT_EQ(rec.calls.size(), 1u);
        // The committed text is the shortened one, 1024 of the 2000 characters.
        EXPECT_EQ(rec.calls[0].input.size(), 1024u);
        menu.close();
    }
}

TEST(SheetInput, ShortEditorCells) {
    SheetDescription d;
    d.key = "GI_Sheet_Msg";
    d.cells = {"{S(%CT_Mch.CL_Digi_SDM_Message[0]:N)}|x"};
    SheetBench bench({d});
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Msg");
    sheet->Grid()->SetColWidth(0, 100);
    sheet->Grid()->SetRowHeight(0, 20);
    // Opens the editor directly, without a handler result of 2. For this message cell the limit is
    // 125 characters and lines wrap at the editor's width, unlike the unwrapped 1024 of the
    // frequency cell.
    sheet->BeginInPlaceEdit(0, 0);
    QPlainTextEdit* editor = sheet->Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setPlainText(QString(200, 'm'));
    EXPECT_EQ(editor->toPlainText().size(), 125);
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Event 21 commits and closes it.
    bench.handler.calls.clear();
    TheEvMan().Send(ev::CloseCellEditors);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(bench.handler.calls.size(), 1u);
    EXPECT_EQ(bench.handler.calls[0].notify, 1);
}

TEST(SheetInput, GridKeys) {
    SheetBench bench({InputSheet()});
    Recorder rec;
    auto sheet = bench.Open("GI_Sheet_Input");
    sheet->SetCellHandler(rec.Handler());
    cuiGrid* grid = sheet->Grid();
    sheet->PlaceCursor(1, 2);
    // A byte 0xB0 reaches the handler as -80.
    Press(grid, Qt::Key_degree, Qt::NoModifier, QString(QChar(0xB0)));
    // F5 as its key code times 256.
    Press(grid, Qt::Key_F5);
    ASSERT_EQ(rec.calls.size(), 2u);
    // The character is taken as a signed byte: 0xB0 is 176, and 176 - 256 = -80.
    EXPECT_EQ(rec.calls[0].key, -80);
    // F5 has the virtual key code 0x74, and 0x74 * 256 = 0x7400. The shift by one byte keeps
    // function keys apart from characters.
    EXPECT_EQ(rec.calls[1].key, 0x7400);
    // Ctrl+Up neither moves nor scrolls.
    const int top = grid->TopRow();
    Press(grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 2));
    EXPECT_EQ(grid->TopRow(), top);
    Press(grid, Qt::Key_Up);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 1));
    Press(grid, Qt::Key_End);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 5));
    // From row 5 a page up ends on row 1, the first row under the header, and not on the header
    // itself.
    Press(grid, Qt::Key_PageUp);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 1));
    Press(grid, Qt::Key_Right);
    EXPECT_EQ(At(*sheet), std::make_pair(2, 1));
    // The Shift state reaches the cells' UI port.
    Press(grid, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(TheSheetCellUiPort().IsShiftHeld());
    Press(grid, Qt::Key_F6);
    EXPECT_FALSE(TheSheetCellUiPort().IsShiftHeld());
    // The four are the degree sign, F5 and the two F6 presses. Arrows, End and PageUp move the
    // cursor and do not reach the handler.
    EXPECT_EQ(rec.calls.size(), 4u);
}

TEST(SheetInput, FollowUpKeysPauseThenStop) {
    SheetBench bench({InputSheet()});
    struct Case {
        int follow_ups;  // -1: forever
        std::vector<int> pauses;
        size_t calls;
    };
    // Each follow-up pause is 6 ms shorter than the last: 30, 24, 18, 12, 6, and after that none.
    // Seven follow-ups therefore make five pauses and 1 + 7 = 8 calls. A handler that asks for
    // another key without end is stopped after 64 calls in all.
    const Case cases[] = {
        {0, {}, 1},
        {2, {30, 24}, 3},
        {7, {30, 24, 18, 12, 6}, 8},
        {-1, {30, 24, 18, 12, 6}, 64},
    };
    for (const Case& c : cases) {
        SleepRecorder sleeper;
        Recorder rec;
        int left = c.follow_ups;
        rec.reply = [&](cmcCellCapsule& capsule) {
            // A start value of -1 is counted down away from 0, so that case asks for a further key
            // on each call.
            if (left != 0) {
                capsule.NextKey = kKeySpace;
                --left;
            }
            return 0;
        };
        auto sheet = bench.Open("GI_Sheet_Input");
        sheet->SetCellHandler(rec.Handler());
        sheet->SendKey(1, 2, kKeyEnter, 0, nullptr);
        EXPECT_EQ(sleeper.pauses, c.pauses) << c.follow_ups;
        ASSERT_EQ(rec.calls.size(), c.calls) << c.follow_ups;
        if (c.calls > 1) {
            EXPECT_EQ(rec.calls[1].key, kKeySpace);
        }
    }
}

TEST(SheetInput, MoveRequestAndRowsMovedKeepTheSelection) {
    SheetBench bench({InputSheet("GI_Sheet_Input", "(FixedRows=1)(FixedCols=1)(MultiSelect=Line)")});
    Recorder rec;
    auto sheet = bench.Open("GI_Sheet_Input");
    sheet->SetCellHandler(rec.Handler());
    const cmcCellObj& target = sheet->GetCellAt(2, 4);
    // The handler names a cell by category, id and index, not by position; the sheet looks it up
    // and moves the cursor from (1,1) to (2,4).
    rec.reply = [&](cmcCellCapsule& c) {
        c.MoveRequest = 1;
        c.MoveCategory = target.Category;
        c.MoveCellId = target.CellId;
        c.MoveIndex = target.Index;
        return 0;
    };
    // Set to 0 first, so that the 1 found below can come from this move.
    Environ()->View.HelpRefreshPending = 0;
    sheet->SendKey(1, 1, kKeyEnter, 0, nullptr);
    EXPECT_EQ(At(*sheet), std::make_pair(2, 4));
    EXPECT_EQ(Environ()->View.HelpRefreshPending, 1);

    // Rows 2..3 (indices 1..2) selected, moved down by one.
    sheet->PlaceCursor(1, 2);
    sheet->SetShiftHeld(true);
    sheet->MoveBy(0, 1);
    sheet->SetShiftHeld(false);
    // The handler sees the selected indices 1 to 2 and reports that the rows now lie at 2 to 3.
    // The sheet has to carry the selection along to grid rows 3 and 4; otherwise a second move
    // would act on the wrong rows.
    rec.reply = [](cmcCellCapsule& c) {
        EXPECT_EQ(c.FirstRow, 1);
        EXPECT_EQ(c.LastRow, 2);
        c.RowsMoved = 1;
        c.FirstRow = 2;
        c.LastRow = 3;
        return 0;
    };
    sheet->SendKey(1, 3, 0, 290, nullptr);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(sheet->GetCellId(1, r).IsSelected(), r == 3 || r == 4) << r;
    EXPECT_TRUE(sheet->SelState() & cuiSheet::kRowSelection);
    // The cursor's cell has the new first index: the anchor goes to the last row's place.
    EXPECT_EQ(sheet->AnchorRow(), 4);
    // A plain key drops the selection.
    rec.reply = nullptr;
    sheet->SendKey(1, 3, kKeySpace, 0, nullptr);
    EXPECT_FALSE(sheet->SelState() & cuiSheet::kRowSelection);
}

// A handler may destroy the sheet that is calling it, in the first call or in a follow-up one.
// SendKey then must not touch the sheet after the handler returns, not even for the result 2,
// which would otherwise open an editor.
TEST(SheetInput, HandlerThatFreesItsSheet) {
    SheetBench bench({InputSheet()});
    for (const bool follow_up : {false, true}) {
        std::unique_ptr<cuiSheet> sheet = bench.Open("GI_Sheet_Input");
        int calls = 0;
        // The handler holds the owning pointer by reference and, once it has reset it, uses none
        // of its captures again.
        sheet->SetCellHandler([&](cmcCellCapsule& c, int notify) {
            if (notify == 0) return 0;
            ++calls;
            if (follow_up && calls == 1) {
                c.NextKey = kKeySpace;
                return 0;
            }
            sheet.reset();
            return 2;
        });
        SleepRecorder sleeper;
        // The call goes through a bare pointer because the owning one becomes null while SendKey
        // is still running.
        cuiSheet* raw = sheet.get();
        raw->SendKey(1, 2, kKeyEnter, 0, nullptr);
        EXPECT_EQ(sheet, nullptr);
        EXPECT_EQ(calls, follow_up ? 2 : 1);
    }
}

TEST(SheetInput, WheelIgnoredUnderAPopUpOrADisabledWindow) {
    SheetBench bench({InputSheet()});
    auto sheet = bench.Open("GI_Sheet_Input");
    bool handled = false;
    sheet->OnGridMouseWheel(0, 120, 0, 0, handled);
    EXPECT_FALSE(handled);
    struct Popup {
        intptr_t grid;
        // Static because a listener is registered as a plain function with a self pointer. It
        // answers 1 just for this grid's address, which is how the sheet learns that a pop-up is
        // open over it.
        static void On(void* self, const cmcEvRec& e) {
            if (e.code == ev::IsEditorOpenOver && e.b == static_cast<Popup*>(self)->grid) TheEvMan().AnswerValue(1);
        }
    } popup{reinterpret_cast<intptr_t>(sheet->Grid())};
    TheEvMan().AddListener(&Popup::On, &popup);
    sheet->OnGridMouseWheel(0, 120, 0, 0, handled);
    EXPECT_TRUE(handled);
    TheEvMan().RemoveListener(&Popup::On, &popup);
    handled = false;
    bench.owner.setEnabled(false);
    // The listener is gone by now, so it is the disabled window alone that makes the sheet claim
    // the turn.
    sheet->OnGridMouseWheel(0, 120, 0, 0, handled);
    EXPECT_TRUE(handled);
    bench.owner.setEnabled(true);
    // Through the grid: a handled turn leaves the cursor in place.
    sheet->PlaceCursor(1, 2);
    TheEvMan().AddListener(&Popup::On, &popup);
    // A negative delta of 120 is one notch down. The same event is sent twice: with the pop-up
    // reported open the cursor stays on row 2, and without it the cursor goes to row 3.
    QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(sheet->Grid()->viewport(), &turn);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 2));
    TheEvMan().RemoveListener(&Popup::On, &popup);
    QApplication::sendEvent(sheet->Grid()->viewport(), &turn);
    EXPECT_EQ(At(*sheet), std::make_pair(1, 3));
}

// The cells learn the cursor row of the grid that owns a cell (the help row command passes it
// on); an owner that is no grid has none.
TEST(SheetInput, CursorRowOfTheOwnerGrid) {
    SheetBench bench({InputSheet("GI_Sheet_Input")});
    auto sheet = bench.Open("GI_Sheet_Input");
    sheet->PlaceCursor(1, 3);
    cmcCellCapsule capsule;
    capsule.Owner = sheet->Grid();
    // The cursor row is a grid row, 3, and not the index 2 of the cell there. For an owner without
    // one the answer is -1, since 0 is a valid row.
    EXPECT_EQ(TheSheetCellUiPort().CursorRowOf(capsule), 3);
    QWidget plain;
    capsule.Owner = &plain;
    EXPECT_EQ(TheSheetCellUiPort().CursorRowOf(capsule), -1);
    capsule.Owner = nullptr;
    EXPECT_EQ(TheSheetCellUiPort().CursorRowOf(capsule), -1);
}

TEST(SheetInput, CurrentCellAnswerAndProfileMode) {
    SheetBench bench({InputSheet("GI_Sheet_Mch_Lmr"), InputSheet("GI_Sheet_Other")});  // not-a-text-key
    auto lmr = bench.Open("GI_Sheet_Mch_Lmr");  // not-a-text-key
    auto other = bench.Open("GI_Sheet_Other");
    other->PlaceCursor(2, 3);
    // The question carries the menu's address as a number. The menu is converted to QWidget*
    // first, because with several base classes a pointer's value can depend on its type, and the
    // sheet has to compare equal addresses.
    const cmcEvAns* answer = TheEvMan().Ask(ev::CurrentCell, reinterpret_cast<intptr_t>(
                                                                 static_cast<QWidget*>(other->PopupMenu())));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->Next(), nullptr);  // only the menu's own sheet answers
    // The answer owns a copy of the cell, equal in id and index but at another address, so the
    // asker does not hold a pointer into the sheet.
    const cmcCellObj* copy = answer->Object<cmcCellObj>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &other->GetCellAt(2, 3));
    EXPECT_EQ(copy->CellId, other->GetCellAt(2, 3).CellId);
    EXPECT_EQ(copy->Index, 2);
    // Every live sheet sets the mode; the oldest listener runs last.
    EXPECT_EQ(Environ()->View.ProfileSheetMode, 1);
    EXPECT_EQ(TheEvMan().Ask(ev::CurrentCell, 12345), nullptr);
    other.reset();
    lmr.reset();
    auto last = bench.Open("GI_Sheet_Other");
    // Asked for its side effect: with the Lmr sheet gone, the remaining sheet sets the mode back
    // to 0. The answer itself is not needed.
    TheEvMan().Ask(ev::CurrentCell, 0);
    EXPECT_EQ(Environ()->View.ProfileSheetMode, 0);
}

TEST(SheetInput, RefreshMatches) {
    cmcCellObj ref;
    ref.Category = 5;
    ref.CellId = 100;
    ref.Index = 5;
    auto cell = [](int category, int id, int index) {
        cmcCellObj c;
        c.Category = category;
        c.CellId = id;
        c.Index = index;
        return c;
    };
    struct Case {
        const char* name;
        int flags;
        cmcCellObj q;
        bool match;
    };
    // The reference cell is category 5, id 100, index 5. RefreshSelf compares id and index but not
    // the category, so category 9 still matches. Neighbours need the same category and an index
    // one away: 6 matches, 7 does not. A cell without an id is left out by the index, all and
    // preceding rules even where its index fits.
    const Case cases[] = {
        {"self", RefreshSelf, cell(9, 100, 5), true},
        {"self, other index", RefreshSelf, cell(5, 100, 4), false},
        {"category", RefreshCategory, cell(5, 7, 0), true},
        {"cell id", RefreshCellId, cell(0, 100, 9), true},
        {"index", RefreshIndex, cell(1, 7, 5), true},
        {"index, no cell id", RefreshIndex, cell(1, cells::kNoCellId, 5), false},
        {"neighbour", RefreshNeighbours, cell(5, 7, 6), true},
        {"neighbour too far", RefreshNeighbours, cell(5, 7, 7), false},
        {"all", RefreshAll, cell(0, 1, 0), true},
        {"all, no cell id", RefreshAll, cell(0, cells::kNoCellId, 0), false},
        {"up to 5", RefreshPreceding, cell(2, 3, 5), true},
        {"up to 5, above", RefreshPreceding, cell(2, 3, 6), false},
        {"up to 5, no cell id", RefreshPreceding, cell(2, cells::kNoCellId, 1), false},
        {"from 5", RefreshFollowing, cell(2, 3, 9), true},
    };
    for (const Case& c : cases) EXPECT_EQ(cuiSheet::MatchesRefresh(ref, c.q, c.flags), c.match) << c.name;
    ref.Category = cells::kNoCategory;
    // The same candidate matched by index in the table above; a reference without a category no
    // longer matches it.
    EXPECT_FALSE(cuiSheet::MatchesRefresh(ref, cell(1, 7, 5), RefreshIndex));
}

TEST(SheetInput, RepaintEventsReachTheGrid) {
    SheetBench bench({InputSheet()});
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Input");
    // The first paint of the shown window also calls the handler. It is run to its end and
    // cleared, so that the calls below stem from the event.
    QApplication::processEvents();
    bench.handler.calls.clear();
    // Event 17 with b = 0 repaints the id cells of index 0 only: row 1.
    TheEvMan().Send(ev::RepaintUpToIndex, 0, 0);
    // Repaints are queued by Qt, so the handler sees nothing until the event loop has run.
    QApplication::processEvents();
    ASSERT_FALSE(bench.handler.calls.empty());
    for (const auto& call : bench.handler.calls) EXPECT_EQ(call.index, 0);
}

TEST(SheetInput, RebuildEvent) {
    SheetBench bench({InputSheet()});
    auto sheet = bench.Open("GI_Sheet_Input");
    Environ()->View.MchRebuildMark = 0;
    TheEvMan().Send(ev::RebuildSheet);
    EXPECT_EQ(Environ()->View.MchRebuildMark, 1);
    EXPECT_EQ(bench.sheet_host.mch_window_calls, std::vector<int>{0});
}

TEST(SheetInput, MemoFollowsTheCursor) {
    SheetBench bench({InputSheet()});
    auto sheet = bench.Open("GI_Sheet_Input");
    QWidget pane;
    indViewState& view = Environ()->View;
    // The steps below work in column 1 or 2 of row 1; these two ids tell which of the cells the
    // memo stands on.
    const int freq = sheet->GetCellAt(1, 1).CellId, name = sheet->GetCellAt(2, 1).CellId;
    // Without the pane only the pending cell follows.
    sheet->PostCellMemo(1, 1);
    EXPECT_EQ(view.MemoPendingCellId, freq);
    EXPECT_TRUE(bench.events.EventsOf(ev::ShowCellMemo).empty());
    view.MemoPane = &pane;
    struct Step {
        const char* name;
        int col;
        bool force;
        bool lock;
        bool event;
    };
    // The steps build on each other, as each compares with the section the previous one left. The
    // first still counts as new although the same cell was posted above, because without a pane no
    // section was recorded as shown. The locked step goes back to column 1 and sends its event,
    // but leaves the pending id alone.
    const Step steps[] = {
        {"a new section", 1, false, false, true},
        {"the same section", 1, false, false, false},
        {"the same section, forced", 1, true, false, true},
        {"another section", 2, false, false, true},
        {"locked: the pending cell stays", 1, false, true, true},
    };
    for (const Step& s : steps) {
        bench.events.Clear();
        view.MemoForceRefresh = s.force ? 1 : 0;
        view.MemoLockCell = s.lock ? 1 : 0;
        // An impossible id, so that an untouched value can be told from one written again.
        view.MemoPendingCellId = -1;
        sheet->PostCellMemo(s.col, 1);
        EXPECT_EQ(bench.events.EventsOf(ev::ShowCellMemo).size(), s.event ? 1u : 0u) << s.name;
        EXPECT_EQ(view.MemoPendingCellId, s.lock ? -1 : (s.col == 1 ? freq : name)) << s.name;
        // A force request lasts for one call, whether or not that call sent an event.
        EXPECT_EQ(view.MemoForceRefresh, 0) << s.name;
        if (s.event) {
            EXPECT_EQ(view.MemoCellId, s.col == 1 ? freq : name) << s.name;
        }
    }
    // A profile sheet is on show: this sheet asks nothing.
    view.MemoLockCell = 0;
    view.ProfileSheetMode = 2;
    bench.sheet_host.memo_cells.clear();
    sheet->PostCellMemo(2, 1);
    EXPECT_TRUE(bench.sheet_host.memo_cells.empty());
    // The view state is shared through Environ(), so the mode is put back for whatever runs next.
    view.ProfileSheetMode = 0;
}

TEST(SheetInput, HelpFollowsTheCursor) {
    struct PageHost : CellHost {
        // Names a page after the cell id alone, so cells that differ just in their index share a
        // page. That is why (2,1) and (2,2) below lead to a single event.
        int SelectCellHelp(const cmcCellObj& cell) override {
            asked.push_back(cell.CellId);
            Environ()->View.HelpPageName = "page" + std::to_string(cell.CellId);
            return 1;
        }
        std::vector<int> asked;
    } host;
    SheetBench bench({InputSheet()});
    CellHost* previous = SetCellHost(&host);
    auto sheet = bench.Open("GI_Sheet_Input");
    QWidget pane;
    indViewState& view = Environ()->View;
    view.HelpPane = nullptr;
    // Opening the sheet may already have asked for help, so the list is emptied before the counted
    // call. Without a pane the host is still asked, but no event goes out.
    host.asked.clear();
    sheet->PostCellHelp(1, 1);
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(bench.events.EventsOf(ev::ShowCellHelp).empty());
    view.HelpPane = &pane;
    bench.events.Clear();
    sheet->PostCellHelp(2, 1);  // a new page
    sheet->PostCellHelp(2, 2);  // the same page
    EXPECT_EQ(bench.events.EventsOf(ev::ShowCellHelp).size(), 1u);
    view.ProfileSheetMode = 2;  // a profile sheet is on show: not asked here
    host.asked.clear();
    sheet->PostCellHelp(1, 1);
    EXPECT_TRUE(host.asked.empty());
    view.ProfileSheetMode = 0;
    // The host is a local of this test and must be taken out of use before it is destroyed.
    SetCellHost(previous);
}

TEST(SheetInput, DoubleClickFitsHeaderColumns) {
    SheetDescription d;
    d.key = "GI_Sheet_Fit";
    d.style = "(FixedRows=1)(ColSizing)";
    d.cells = {"A wide header text|B|C", "x{S}|y{S}|z{S}"};
    SheetBench bench({d});
    bench.owner.resize(600, 300);
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Fit");
    cuiGrid* grid = sheet->Grid();
    // Equal, known widths put the right border of column 0 at 60, so a click at 58 lies 2 pixels
    // inside the header's edge.
    for (int c = 0; c < 3; ++c) grid->SetColWidth(c, 60);
    grid->SetRowHeight(0, 20);
    // Works out the expected width independently: the widest of the header caption and the text in
    // row 1, plus 8 pixels, with a bare 8 for an empty text. The header's font is used to measure
    // both.
    auto fitted = [&](int col) {
        const QFontMetrics metrics(ToQFont(sheet->GetCellFont(sheet->GetCellAt(col, 0))), grid);
        int w = 0, h = 0, best = 0;
        for (const std::string& text : {sheet->GetCellAt(col, 0).GetCaption(),
                                        cells::EvalCellText(&sheet->GetCellAt(col, 1), 0)}) {
            MeasureTextLines(metrics, text, &w, &h);
            best = std::max(best, text.empty() ? 8 : w + 8);
        }
        return best;
    };
    // The right border of header 0 fits column 0.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(58, 10));
    EXPECT_EQ(grid->ColWidth(0), fitted(0));
    // The left border of header 2 fits column 1.
    const int left2 = grid->CellRect(2, 0).left;
    // The click lands in header 2, yet column 1 is the one resized: the area beside a border
    // belongs to the column on its left. Column 2 keeps its 60.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(left2 + 2, 10));
    EXPECT_EQ(grid->ColWidth(1), fitted(1));
    EXPECT_EQ(grid->ColWidth(2), 60);
}

TEST(SheetInput, ChooserClickPicksAndHoverFollows) {
    SheetBench bench({InputSheet()});
    Recorder rec;
    cmcCellObj opener;
    cmcCellCapsule origin;
    origin.Cell = &opener;
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Input", [](cuiSheet& s) { s.SetChooserMode(true); }, &origin);
    sheet->SetCellHandler(rec.Handler());
    cuiGrid* grid = sheet->Grid();
    // The rectangles are read before the mouse moves; two pixels in from the corner lies inside
    // the cell.
    const WinRect r3 = grid->CellRect(1, 3), r4 = grid->CellRect(1, 4);
    QTest::mouseMove(grid->viewport(), QPoint(r3.left + 2, r3.top + 2));
    QTest::mouseMove(grid->viewport(), QPoint(r4.left + 2, r4.top + 2));
    EXPECT_EQ(At(*sheet), std::make_pair(1, 4));
    // In a chooser a single click is enough. It commits once, with the cell under the mouse as the
    // answer, and hides the window.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r4.left + 2, r4.top + 2));
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].mode, kModePick);
    EXPECT_EQ(rec.calls[0].answer_cell, &sheet->GetCellAt(1, 4));
    EXPECT_FALSE(bench.owner.isVisible());
}

TEST(SheetInput, ScrollKeepsTheFloatingChannelWindowOnTop) {
    SheetBench bench({InputSheet()});
    // A window of 60 pixels is too low for the sheet's six rows, so there is something to scroll
    // when the top row is set to 3.
    bench.owner.resize(300, 60);
    auto sheet = bench.Open("GI_Sheet_Input");
    bench.events.Clear();
    sheet->Grid()->SetTopRow(3);
    ASSERT_EQ(bench.events.EventsOf(ev::RestoreMchZOrder).size(), 1u);
}

TEST(SheetInput, PopupMenuFollowsTheCellAndGoesWithTheFocus) {
    SheetDescription d = InputSheet();
    d.cells = {"Head{WH}|Freq{W}|Name{W}|Note{W}",
               "n0{H}|{S(PopupMenu=GI_PMenu_A)(%CT_Mch.CL_Mch_FreqR[0]:N)}|{S(PopupMenu=GI_PMenu_B)(%CT_Mch.CL_Mch_No[0]:N)}|"
               "note{S}"};
    const std::vector<std::string> menus = {
        "#GI_PMenu_A_BasicCell", "{<}", "#GI_PMenu_A_Body", "+Copy{(%CT_PopupMenu.CL_PMenu_Copy)}", "#",
        "#GI_PMenu_B_BasicCell", "{<}", "#GI_PMenu_B_Body", "+Sort{(%CT_PopupMenu.CL_PMenu_SortIndex)}", "#"};
    SheetBench bench({d}, {}, menus);
    Recorder rec;
    bench.owner.show();
    bench.owner.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the menu is built when the
    // grid receives the focus, so the test cannot go on before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench.owner));
    auto sheet = bench.Open("GI_Sheet_Input");
    sheet->SetCellHandler(rec.Handler());
    sheet->PlaceCursor(1, 1);
    bench.events.Clear();
    sheet->Grid()->setFocus();
    ASSERT_TRUE(sheet->Grid()->hasFocus());
    ASSERT_NE(sheet->CellMenu(), nullptr);
    EXPECT_EQ(sheet->MenuName(), "GI_PMenu_A");
    ASSERT_EQ(bench.events.EventsOf(ev::BuildMenuItems).size(), 1u);
    EXPECT_EQ(bench.events.EventsOf(ev::BuildMenuItems)[0].b, cells::CL_Menu_Edit_Top);
    ASSERT_EQ(sheet->PopupMenu()->actions().size(), 1);
    EXPECT_EQ(sheet->PopupMenu()->actions()[0]->text(), "Copy");
    // A cell without a name leaves the menu in place.
    cuiMenu* menu = sheet->CellMenu();
    sheet->SelectCell(3, 1);
    EXPECT_EQ(sheet->CellMenu(), menu);
    EXPECT_EQ(sheet->MenuName(), "GI_PMenu_A");
    sheet->SelectCell(2, 1);
    EXPECT_EQ(sheet->MenuName(), "GI_PMenu_B");
    // Still one item: the entries of the old menu are removed before those of the new one are
    // added.
    ASSERT_EQ(sheet->PopupMenu()->actions().size(), 1);
    EXPECT_EQ(sheet->PopupMenu()->actions()[0]->text(), "Sort");
    // An item sends its cell id as a command to the current cell (an item the engine never
    // disables: Paste would be disabled with an empty clipboard).
    rec.calls.clear();
    sheet->PopupMenu()->actions()[0]->trigger();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].command, cells::CL_PMenu_SortIndex);
    EXPECT_EQ(rec.calls[0].key, kKeyNone);
    EXPECT_EQ(rec.calls[0].cell, &sheet->GetCellAt(2, 1));
    // Focus loss drops it: events 10 and 9.
    bench.events.Clear();
    sheet->Grid()->clearFocus();
    EXPECT_EQ(sheet->CellMenu(), nullptr);
    EXPECT_TRUE(sheet->PopupMenu()->actions().isEmpty());
    EXPECT_EQ(bench.events.EventsOf(ev::ClearMenuItems).size(), 1u);
    EXPECT_FALSE(bench.events.EventsOf(ev::RebuildMenus).empty());
}
