// The pop-up choosers, the bit-field editor, the date, time and position editor and the
// segment-pattern and segment-text editors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "cells/cellvocab.h"
#include "cells/editsegfont.h"
#include "common/eventcodes.h"
#include "platform/popupform.h"
#include "platform/templateedit.h"
#include "sheets/cuiFBitsR.h"
#include "sheets/cuiFSegText.h"
#include "sheets/cuiFTextGps.h"
#include "sheets/cuiFlector.h"
#include "sheets/cuiSegEdit.h"
#include "sheets/popups.h"
#include "sheets/sheetuiport.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

using cells::Flex0;

// The option list of the tests: two columns of options 1..4 under a header row.
SheetDescription OptionSheet(int rows = 2) {
    // Row r holds options 2r + 1 and 2r + 2. With the header fixed as row 0, option 1 sits at
    // column 0, row 1 and option 4 at column 1, row 2; the tests compute their clicks and expected
    // indexes from this layout.
    SheetDescription d;
    d.key = "GI_Sel_Test";
    d.style = "(FixedRows=1)";
    d.cells = {"{WH}Head A|{WH}Head B"};
    for (int r = 0; r < rows; ++r)
        d.cells.push_back("{SWH(%Flex0[" + std::to_string(2 * r + 1) + "])}Option " + std::to_string(2 * r + 1) +
                          "|{SWH(%Flex0[" + std::to_string(2 * r + 2) + "])}Option " + std::to_string(2 * r + 2));
    return d;
}

const std::vector<std::string> kTexts = {"#GI_Sys_AppTitle", "Test", "#GI_AppInd_Button_OkCancel", "OK", "Cancel",
                                       "#GI_AppInd_Opt_ComSel_SizeOfButtons", "  Cancel  "};

// The pop-ups free themselves through deferred deletion, which an ordinary processEvents() may
// leave waiting. Sending those events by hand, with no receiver named so that they go out for all
// objects, lets a test check at once that a window is gone.
void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One call of the engine as the pop-ups made it.
struct EngineCall {
    int mode = 0;
    int key = 0;
    int notify = 0;
    // This and the two answer fields stay at -1 when the capsule brings no cell or no answer, so a
    // missing cell cannot pass for id or index 0.
    int cell_id = -1;       // the capsule's cell
    int answer_id = -1;     // the answer capsule's cell
    int answer_index = -1;
    std::string input;
    // Has to be noted during the call, because by the time the test looks the window is hidden
    // either way.
    bool window_visible = false;  // the pop-up's window when the engine ran
};

// The bench of the pop-up tests: the sheet bench, one monitor (unless a test sets others), a
// stand-in grid of the edited cell at (100, 100) on the screen, its capsule, and the engine
// replaced by a recorder.
class PopupTest : public ::testing::Test {
protected:
    PopupTest() : bench({OptionSheet()}, {}, kTexts) {
        // A monitor is its full rectangle followed by its work area, both as left, top, right,
        // bottom: here the lowest 30 pixels are not available to windows.
        SetMonitorsForTest({{{0, 0, 1280, 1024}, {0, 0, 1280, 994}}});
        host.setGeometry(100, 100, 400, 300);
        origin_cell.CellId = 700;
        origin_cell.Index = 5;
        capsule.Owner = &host;
        capsule.Grid = &host;
        capsule.Cell = &origin_cell;
        capsule.CellRect = {10, 20, 90, 40};
        // The recorder captures the fixture, so it must not stay installed after the fixture is
        // gone; the destructor puts the previous engine back.
        previous_engine_ = SetPopupEngineForTest([this](cmcCellCapsule& c, int notify) {
            EngineCall call;
            call.mode = c.Mode;
            call.key = c.Key;
            call.notify = notify;
            call.cell_id = c.Cell ? c.Cell->CellId : -1;
            if (c.Answer && c.Answer->Cell) {
                call.answer_id = c.Answer->Cell->CellId;
                call.answer_index = c.Answer->Cell->Index;
            }
            call.input = c.InputText;
            // While a pop-up is being built, window still holds the previous one or null, since
            // the tests assign it after the constructor returns; hence the null check.
            call.window_visible = window && window->isVisible();
            // Commits only: the drawing and the label cells are not recorded. An option shows
            // its caption.
            if (notify != 0) calls.push_back(call);
            else if (c.Cell && c.Cell->CellId == Flex0) c.Text = c.Cell->GetCaption();
            return 0;
        });
    }
    ~PopupTest() override {
        // A pop-up a test left open goes while the bench (its event hub) still lives; left
        // alone, a later test's activation change would release it against a dead bench.
        std::vector<QPointer<QWidget>> open;
        // Deleting one window can delete others that it owns. The guarded pointers turn null in
        // that case, where plain ones from the list would be deleted twice.
        for (QWidget* w : QApplication::topLevelWidgets()) open.emplace_back(w);
        for (const QPointer<QWidget>& w : open)
            if (w && dynamic_cast<TPopupForm*>(w.data())) delete w.data();
        DeleteLater();
        // Comes after the windows are gone, because until then a pop-up could still call the
        // recorder.
        SetPopupEngineForTest(std::move(previous_engine_));
        SetMonitorsForTest({});
    }

    // No test deletes the chooser: it goes away when its window closes. After DeleteLater() the
    // returned pointer must not be used, while window, a guarded pointer, turns null and shows
    // that the form is gone.
    cuiFlector* OpenOptions(int start_index = 2) {
        auto* chooser = new cuiFlector(capsule, Flex0, start_index, bench.Texts(), "GI_Sel_Test");
        window = chooser->Form();
        return chooser;
    }
    int ModalCount() { return bench.settings->ModalWindowCount(); }
    // One commit of an editor to the edited cell (700): mode 2, key 0, notify 1, the answer on
    // a Flex0 cell and the text.
    void ExpectOneEditorCommit(const std::string& input) {
        // ASSERT leaves only this helper, not the calling test, but it keeps calls[0] from being
        // read when nothing was committed.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mode, kModePick);
        EXPECT_EQ(calls[0].key, 0);
        EXPECT_EQ(calls[0].notify, 1);
        EXPECT_EQ(calls[0].cell_id, 700);
        EXPECT_EQ(calls[0].answer_id, Flex0);
        EXPECT_EQ(calls[0].input, input);
    }
    // The result is in the coordinates of the grid's viewport, so the mouse events must be sent to
    // viewport() and not to the grid or the window.
    QPoint CellCentre(cuiSheet& sheet, int col, int row) {
        const WinRect r = sheet.Grid()->CellRect(col, row);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    SheetBench bench;
    QWidget host;
    cmcCellObj origin_cell;
    // Points at host and origin_cell, both declared above it, so they are destroyed after it.
    cmcCellCapsule capsule;
    std::vector<EngineCall> calls;
    QPointer<QWidget> window;

private:
    SheetCellHandler previous_engine_;
};

using ChooserTest = PopupTest;

TEST_F(ChooserTest, OpensNextToTheCellOnItsValueAndCountsAsModal) {
    cuiFlector* chooser = OpenOptions(3);
    cuiSheet& sheet = *chooser->Sheet();
    EXPECT_TRUE(window->isVisible());
    // The host lies at (100, 100) and the cell's rectangle has left 10 and bottom 40. The window
    // opens directly under the cell, 8 pixels in from its left edge, at (118, 140).
    EXPECT_EQ(window->pos(), QPoint(100 + 10 + 8, 100 + 40));
    EXPECT_EQ(ModalCount(), 1);
    // Option 3 is the first one of the second option row, and the header takes row 0.
    EXPECT_EQ(sheet.Grid()->Col(), 0);
    EXPECT_EQ(sheet.Grid()->Row(), 2);
    EXPECT_EQ(sheet.Grid()->ScrollBars(), GridScrollBars::None);
    EXPECT_EQ(window->width(), sheet.GetFitWidth());
    EXPECT_EQ(window->height(), sheet.GetFitHeight());
    EXPECT_EQ(sheet.OriginCapsule()->Cell, &origin_cell);
    window->grab().save(QString::fromStdString(BinDir()) + "/../tests/option-chooser.png");
}

TEST_F(ChooserTest, EnterDoubleClickAndClickCommitOnceWithMode2) {
    struct Case {
        const char* how;
        // Enter takes the option the chooser opened on, 2. The double click goes to column 1, row
        // 1, also option 2, and the single click to column 1, row 2, option 4, so a click commits
        // the cell under the mouse and not the starting value.
        int expected_index;
    } cases[] = {{"enter", 2}, {"double click", 2}, {"click", 4}};
    for (const Case& c : cases) {
        calls.clear();
        cuiFlector* chooser = OpenOptions(2);
        cuiSheet& sheet = *chooser->Sheet();
        QWidget* viewport = sheet.Grid()->viewport();
        const std::string how = c.how;
        if (how == "enter") {
            QTest::keyClick(sheet.Grid(), Qt::Key_Return);
        } else if (how == "double click") {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, CellCentre(sheet, 1, 1));
        } else {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(sheet, 1, 2));
        }
        ASSERT_EQ(calls.size(), 1u) << c.how;
        const EngineCall& call = calls[0];
        EXPECT_EQ(call.mode, kModePick) << c.how;
        EXPECT_EQ(call.key, 0) << c.how;
        EXPECT_EQ(call.notify, 1) << c.how;
        EXPECT_EQ(call.cell_id, 700) << c.how;  // the origin capsule is the target
        EXPECT_EQ(call.answer_id, Flex0) << c.how;
        EXPECT_EQ(call.answer_index, c.expected_index) << c.how;
        EXPECT_FALSE(call.window_visible) << "hidden before the commit: " << c.how;
        // The commit only schedules the window's end, so the deletion has to be carried out before
        // the window can be found gone.
        DeleteLater();
        EXPECT_TRUE(window.isNull()) << c.how;
        EXPECT_EQ(ModalCount(), 0) << c.how;
    }
}

TEST_F(ChooserTest, AClickPicksOnlyWhereThePressMadeTheOptionCurrent) {
    // A whole double click (press, release, double-click press, release) picks once: the
    // first release picks and hides the window.
    cuiFlector* chooser = OpenOptions(2);
    cuiSheet& sheet = *chooser->Sheet();
    QWidget* viewport = sheet.Grid()->viewport();
    // Column 0, row 2 is option 3, while the chooser opens on 2, so the index in the commit proves
    // that the press moved the cursor.
    const QPoint at = CellCentre(sheet, 0, 2);
    // Sends every event of the double click by itself, so the order is exact. The buttons argument
    // is the state after the event: left held after a press, none after a release.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // The first release has already picked and hidden the window, but the viewport still exists
    // because the deferred deletion has not run. The two late events must therefore reach it
    // without a second commit, and DeleteLater() may come only after them.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].answer_index, 3);
    DeleteLater();

    // A press on the header makes nothing current; its release picks nothing. A press on an
    // option released over another one picks nothing.
    calls.clear();
    chooser = OpenOptions(2);
    cuiSheet& second = *chooser->Sheet();
    QWidget* grid_view = second.Grid()->viewport();
    QTest::mouseClick(grid_view, Qt::LeftButton, {}, CellCentre(second, 0, 0));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(window->isVisible());
    // Pressed on option 1 and released over option 4: neither of them may be committed.
    QTest::mousePress(grid_view, Qt::LeftButton, {}, CellCentre(second, 0, 1));
    QTest::mouseRelease(grid_view, Qt::LeftButton, {}, CellCentre(second, 1, 2));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ChooserTest, SpaceAndEscapeCommitNothing) {
    cuiFlector* chooser = OpenOptions();
    // Space is no choice in this list: the window stays open and nothing is committed, whereas
    // Enter would pick.
    QTest::keyClick(chooser->Sheet()->Grid(), Qt::Key_Space);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(chooser->Sheet()->Grid(), Qt::Key_Escape);
    EXPECT_TRUE(calls.empty());
    DeleteLater();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ModalCount(), 0);
}

TEST_F(ChooserTest, Events) {
    cmcEvMan& hub = TheEvMan();
    QWidget other;
    // Event 25: answered for its own grid only.
    OpenOptions();
    // The address of the grid widget is the event's parameter and serves as its identity. Ask
    // returns null when nobody answers, so the pointer is tested before its value is read.
    const cmcEvAns* answer = hub.Ask(ev::IsEditorOpenOver, 0, reinterpret_cast<intptr_t>(&host));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->value, 1);
    EXPECT_EQ(hub.Ask(ev::IsEditorOpenOver, 0, reinterpret_cast<intptr_t>(&other)), nullptr);
    // Event 1 naming another window leaves it open; naming its grid closes it.
    hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&other));
    DeleteLater();
    // Without running the deferred deletions first, a window wrongly closed by the event would
    // still look alive here.
    ASSERT_FALSE(window.isNull());
    hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&host));
    DeleteLater();
    EXPECT_TRUE(window.isNull());
    // Event 21 closes without a commit.
    OpenOptions();
    // The bit-field, position and segment-text editors commit on this same event; the option
    // chooser drops its value.
    hub.Send(ev::CloseCellEditors);
    DeleteLater();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ModalCount(), 0);
}

// Closing the option chooser posts event 116 (show the cell's help page) only while a help page
// is remembered; the row chooser never does.
TEST_F(ChooserTest, ClosingTheOptionChooserShowsTheRememberedHelpPage) {
    struct Case {
        const char* page;
        bool row_chooser;
        size_t posted;
    };
    // The second and third case share the page name and differ only in the chooser, so the missing
    // post in the third comes from the row chooser and not from an empty name.
    const Case cases[] = {{"", false, 0}, {"mch.htm", false, 1}, {"mch.htm", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.row_chooser ? " row chooser" : " option chooser"));
        bench.settings->View.HelpPageName = c.page;
        if (c.row_chooser)
            window = (new indFlector(capsule, Flex0, 1, bench.Texts(), "GI_Sel_Test", "Y"))->Form();
        else
            OpenOptions();
        // Drops what opening the window has sent, so that the count below covers the closing
        // alone.
        bench.events.Clear();
        QTest::keyClick(window->findChild<cuiGrid*>(), Qt::Key_Escape);
        DeleteLater();
        ASSERT_TRUE(window.isNull());
        // The event goes through the queue, so it shows up in the record only after a tick.
        bench.events.Tick();
        const auto posted = bench.events.EventsOf(ev::ShowCellHelp);
        ASSERT_EQ(posted.size(), c.posted);
        if (c.posted != 0) {
            EXPECT_EQ(posted[0].mode, cmcEvRec::Queued);
            EXPECT_EQ(posted[0].text, "");
        }
    }
}

TEST_F(ChooserTest, ClosingTheHostGridClosesIt) {
    auto* doomed_host = new QWidget;
    // The pop-up's form belongs to the capsule's owner, while Grid still names the fixture's host.
    // Deleting the owner takes the form along at once, so no DeleteLater() is needed, and the
    // modal count must drop on this path too.
    capsule.Owner = doomed_host;
    OpenOptions();
    delete doomed_host;  // takes its forms with it
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ModalCount(), 0);
}

TEST_F(ChooserTest, TheCursorFollowsTheMouse) {
    cuiFlector* chooser = OpenOptions(1);
    cuiSheet& sheet = *chooser->Sheet();
    QWidget* viewport = sheet.Grid()->viewport();
    // No button is pressed. Moving makes the option under the mouse current, from option 1 at the
    // start to option 4, but must not commit it.
    QTest::mouseMove(viewport, CellCentre(sheet, 0, 1));
    QTest::mouseMove(viewport, CellCentre(sheet, 1, 2));
    EXPECT_EQ(sheet.Grid()->Col(), 1);
    EXPECT_EQ(sheet.Grid()->Row(), 2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ChooserTest, ALongListGetsScrollBarsAndAtMostTheWorkArea) {
    // Takes the place of the fixture's short list under the same key. With the header it has 61
    // rows, too many for a work area 200 pixels high.
    bench.SetSheets({OptionSheet(60)});
    SetMonitorsForTest({{{0, 0, 320, 240}, {0, 0, 300, 200}}});
    capsule.Owner = nullptr;  // the cell's rectangle is on the screen as it stands
    cuiFlector* chooser = OpenOptions();
    EXPECT_EQ(chooser->Sheet()->Grid()->ScrollBars(), GridScrollBars::Both);
    EXPECT_LE(window->width(), 300);
    // The height is cut to the whole work area, which leaves 0 as the one possible top position.
    EXPECT_EQ(window->height(), 200);
    EXPECT_GE(window->x(), 0);
    EXPECT_EQ(window->y(), 0);
}

TEST_F(ChooserTest, OnTheSecondMonitorItOpensThere) {
    SetMonitorsForTest({{{0, 0, 1000, 800}, {0, 0, 1000, 770}}, {{1000, 0, 2000, 800}, {1000, 0, 2000, 800}}});
    // The cell now ends at y 740 and the usual place would be (1918, 740), with 82 pixels to the
    // right edge and 60 to the bottom. The window has to be moved inside the second monitor and
    // not over to the first, which ends at x 1000.
    host.setGeometry(1900, 700, 100, 100);
    OpenOptions();
    const WinRect placed = WinRect::FromSize(window->x(), window->y(), window->width(), window->height());
    EXPECT_GE(placed.left, 1000);
    EXPECT_LE(placed.right, 2000);
    EXPECT_LE(placed.bottom, 800);
}

// A stand-in for the memory-channel sheet: it keeps the param it was given before it showed.
class ParamSheet : public cuiSheet {
public:
    using cuiSheet::cuiSheet;
    // The grid does not exist before the sheet is shown, so a param that arrives too late is
    // recorded with " late" and fails the comparison.
    std::string SetParam(std::string_view text) override {
        params_before_show.push_back(std::string(text) + (Grid() ? " late" : ""));
        return cuiSheet::SetParam(text);
    }
    // Static because the chooser builds and shows the sheet inside its constructor, before the
    // test can reach it. It keeps its entries between tests and has to be cleared first.
    static inline std::vector<std::string> params_before_show;
};

TEST_F(ChooserTest, RowChooserHandsItsSheetTheParam) {
    ParamSheet::params_before_show.clear();
    QWidget* maker_owner = nullptr;
    // The maker writes to a local variable of this test, so the previous one is put back before
    // the test ends; the second half also relies on no maker being set.
    ChooserSheetMaker previous = SetMchSheetMaker(
        [&](QWidget* owner, const cmcCellCapsule* c, int id, int index, cmcGTex& texts, std::string_view key,
            TCustomImageList* images) -> std::unique_ptr<cuiSheet> {
            maker_owner = owner;
            return std::make_unique<ParamSheet>(owner, c, id, index, texts, key, images);
        });
    auto* chooser = new indFlector(capsule, Flex0, 1, bench.Texts(), "GI_Sel_Test", "C");
    window = chooser->Form();
    EXPECT_EQ(ParamSheet::params_before_show, (std::vector<std::string>{"C"}));
    // The sheet is made with the chooser's own window as its owner.
    EXPECT_EQ(maker_owner, window.data());
    EXPECT_EQ(ModalCount(), 1);
    QTest::keyClick(chooser->Sheet()->Grid(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].answer_index, 1);
    SetMchSheetMaker(std::move(previous));

    // Without a maker the plain sheet keeps the param.
    auto* plain = new indFlector(capsule, Flex0, 1, bench.Texts(), "GI_Sel_Test", "Y");
    window = plain->Form();
    EXPECT_EQ(plain->Sheet()->GetParam(), "Y");
}

// ---- The bit-field editor ----

TEST(BitFieldTemplate, LabelsBitsAndSeparators) {
    EXPECT_EQ(BitFieldTemplateLines(1, 10, 2)[6],
              "|{($iChI)}1||{($iChI)}2||{($iChI)}3||{($iChI)}4||{($iChI)}5||{($iChI)}6||{($iChI)}7||{($iChI)}8|"
              "|{($iChI)}9||{($iChI)}0|");
    std::string kind3;
    for (int n = 1; n <= 17; ++n) kind3 += BitFieldLabel(n, 3);
    EXPECT_EQ(kind3, "123456789ABCDEFGZ");
    EXPECT_EQ(BitFieldLabel(18, 3), "I");
    EXPECT_EQ(BitFieldLabel(10, 0), "10");
    const auto single = BitFieldTemplateLines(4, 4, 0);
    ASSERT_EQ(single.size(), 32u);
    EXPECT_EQ(single[6], "|{($iChI)}4|");
    // The label keeps the option's number, 4, but the bit cell's index counts from the first
    // option shown, so it is 1.
    EXPECT_EQ(single[8], "|{($eWh)^(%CL_FBits[1])}9|");
    EXPECT_EQ(BitFieldTemplateLines(1, 2, 0)[8], "|{($eWh)^(%CL_FBits[1])}9|{($iQp)}|{($eWh)^(%CL_FBits[2])}9|");
    EXPECT_EQ(single[30], "#End_Of_Ovl");
    // At most 26 options: bit 26 - k stays a bit.
    const std::string many = BitFieldTemplateLines(1, 40, 0)[8];
    // Option k uses bit 26 - k: option 1 bit 25, option 26 bit 0. A 27th option would need bit -1,
    // so the 40 asked for are cut to 26.
    EXPECT_NE(many.find("CL_FBits[26]"), std::string::npos);
    EXPECT_EQ(many.find("CL_FBits[27]"), std::string::npos);
}

TEST(BitFieldTemplate, CheckMark) {
    // The mark has a fixed size around the centre of the rectangle and does not scale. The centre
    // here is (10, 5) and the first point lies at (-4, -2) from it, (6, 3); in the second
    // rectangle the centre is (15, 20) and the same offset gives (11, 18).
    EXPECT_EQ(CheckMarkPolygon({0, 0, 20, 10}),
              (std::vector<CellPoint>{{6, 3}, {6, 5}, {8, 8}, {13, 3}, {13, 2}, {8, 5}}));
    EXPECT_EQ(CheckMarkPolygon({10, 10, 20, 30}),
              (std::vector<CellPoint>{{11, 18}, {11, 20}, {13, 23}, {18, 18}, {18, 17}, {13, 20}}));
}

class BitFieldTest : public PopupTest {
protected:
    cuiFBitsR* Open(int32_t value, int first, int last, int kind) {
        auto* editor = new cuiFBitsR(capsule, value, first, last, kind, 1);
        window = editor->Form();
        return editor;
    }
};

TEST_F(BitFieldTest, GridOfLabelsAndBits) {
    cuiFBitsR* editor = Open(0, 1, 10, 2);
    cuiSheet& sheet = *editor->Sheet();
    EXPECT_EQ(ModalCount(), 1);
    // Labels in row 1, bits in row 3, at the odd columns; the cursor on the first bit.
    EXPECT_EQ(sheet.GetCellAt(19, 1).GetCaption(), "0");
    const cmcCellObj& last_bit = sheet.GetCellAt(19, 3);
    EXPECT_EQ(last_bit.CellId, cells::CL_FBits);
    EXPECT_EQ(last_bit.Index, 10);
    EXPECT_EQ(sheet.GetCellAt(18, 3).CellId, cells::CL_Misc_QuarterPillar);
    EXPECT_EQ(sheet.Grid()->ColCount(), 20);
    EXPECT_EQ(sheet.Grid()->Col(), 1);
    EXPECT_EQ(sheet.Grid()->Row(), 3);

    // Space toggles the bit of the label "0": bit 16.
    sheet.Grid()->SetCol(19);
    QTest::keyClick(sheet.Grid(), Qt::Key_Space);
    EXPECT_EQ(editor->Value(), 1 << 16);
    // The window shows every row of the grid.
    int rows_height = 0;
    for (int r = 0; r < sheet.Grid()->RowCount(); ++r) rows_height += sheet.Grid()->RowHeight(r);
    // Checked against the sum of the row heights, because a client area too low by a few pixels
    // would cut off the lowest row.
    EXPECT_GE(sheet.Grid()->ClientHeight(), rows_height);
    sheet.Grid()->SetCol(5);
    QTest::keyClick(sheet.Grid(), Qt::Key_Space);
    window->grab().save(QString::fromStdString(BinDir()) + "/../tests/bit-field-editor.png");
}

TEST_F(BitFieldTest, KeysTogglesAndTheCheckMark) {
    cuiFBitsR* editor = Open(0, 1, 17, 3);
    cuiSheet& sheet = *editor->Sheet();
    EXPECT_EQ(sheet.GetCellAt(33, 1).GetCaption(), "Z");
    int refreshes = 0, refresh_flags = 0;
    // The hook gets its state through an untyped pointer, so the counters travel in a struct,
    // which has to stay alive as long as the capsule is used.
    struct Hook {
        int* count;
        int* flags;
    } hook_data{&refreshes, &refresh_flags};
    cmcCellCapsule c;
    c.Cell = &sheet.GetCellAt(33, 3);  // "Z": option 17, bit 9
    c.RefreshHook = {[](void* data, cmcCellCapsule&, int flags) {
                         auto* h = static_cast<Hook*>(data);
                         ++*h->count;
                         *h->flags = flags;
                     },
                     &hook_data};
    // A character key is no toggle: the value stays 0 even though the call comes with notify 1.
    c.Key = 'a';
    editor->HandleCell(c, 1);
    EXPECT_EQ(editor->Value(), 0);
    c.Key = kKeySpace;
    editor->HandleCell(c, 1);
    // Option 17 maps to bit 26 - 17 = 9, whatever its label says.
    EXPECT_EQ(editor->Value(), 1 << 9);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(refresh_flags, 1);
    EXPECT_EQ(c.Text, "");
    // A double click toggles just as Space does, so the bit set before is cleared again. Notify 0
    // changes the value but asks for no refresh.
    c.Key = kKeyDblClick;
    editor->HandleCell(c, 0);
    EXPECT_EQ(editor->Value(), 0);
    EXPECT_EQ(refreshes, 2);  // notify 0: no repaint asked

    // Drawing: a set bit draws the check mark in the font colour; a clear bit nothing.
    RecordingCanvas canvas;
    canvas.font_color = clBlue;
    // With key 0 the call only draws. The bit was cleared by the double click, so the canvas must
    // stay empty.
    c.Key = 0;
    c.Canvas = &canvas;
    c.CellRect = {0, 0, 20, 10};
    editor->HandleCell(c, 0);
    EXPECT_TRUE(canvas.calls.empty());
    // One call toggles first and draws afterwards: the bit goes from clear to set, and the check
    // mark already shows the new state.
    c.Key = kKeySpace;
    editor->HandleCell(c, 0);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].brush, clBlue);
    EXPECT_EQ(canvas.calls[0].points, CheckMarkPolygon(c.CellRect));
}

TEST_F(BitFieldTest, SingleOption) {
    cuiFBitsR* editor = Open(0, 5, 5, 0);
    cuiSheet& sheet = *editor->Sheet();
    EXPECT_EQ(sheet.GetCellAt(1, 1).GetCaption(), "5");
    // Option 5 is the first one shown and therefore has index 1 and bit 25; the label 5 plays no
    // part in the bit.
    EXPECT_EQ(sheet.GetCellAt(1, 3).Index, 1);
    EXPECT_EQ(sheet.Grid()->ColCount(), 2);  // the fixed column and the option
    QTest::keyClick(sheet.Grid(), Qt::Key_Space);
    EXPECT_EQ(editor->Value(), 1 << 25);
    // A double click on the option toggles it; a single click does not.
    QWidget* viewport = sheet.Grid()->viewport();
    // A single click only moves the cursor, unlike in the option chooser, where it picks.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(sheet, 1, 3));
    EXPECT_EQ(editor->Value(), 1 << 25);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, CellCentre(sheet, 1, 3));
    EXPECT_EQ(editor->Value(), 0);
    EXPECT_TRUE(calls.empty());  // toggling commits nothing
}

TEST_F(BitFieldTest, CommitsExactlyOnce) {
    cmcEvMan& hub = TheEvMan();
    struct Case {
        const char* how;
        size_t commits;
    } cases[] = {{"ok then deactivation", 1}, {"cancel then deactivation", 0}, {"escape", 0},
                 {"deactivation", 1},         {"event 1", 0},                  {"event 21", 1},
                 {"event 21 after cancel", 0}};
    for (const Case& c : cases) {
        calls.clear();
        // Options 1 to 8 use bits 25 to 18. The value 0x21 has bits 0 and 5 set, outside the
        // options shown, and these must come through the edit unchanged.
        cuiFBitsR* editor = Open(0x21, 1, 8, 0);
        QTest::keyClick(editor->Sheet()->Grid(), Qt::Key_Space);  // bit 25
        const std::string how = c.how;
        if (how == "ok then deactivation") {
            editor->OkButton()->click();
            // Hiding stands for the window losing its activation. OK has already ended the editor,
            // so the hide that follows must not commit a second time.
            window->hide();
        } else if (how == "cancel then deactivation" || how == "event 21 after cancel") {
            editor->CancelButton()->click();
            window->hide();
            if (how == "event 21 after cancel") hub.Send(ev::CloseCellEditors);
        } else if (how == "escape") {
            QTest::keyClick(editor->Sheet()->Grid(), Qt::Key_Escape);
        } else if (how == "deactivation") {
            window->hide();
            // Repeated on purpose: the first hide commits and the window still exists until the
            // deferred deletion, so the second must find the editor ended.
            window->hide();
        } else if (how == "event 1") {
            // The edited cell's grid is closing, so the value is dropped; event 21 asks the editor
            // to close and commits it.
            hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&host));
        } else {
            hub.Send(ev::CloseCellEditors);
            hub.Send(ev::CloseCellEditors);
        }
        ASSERT_EQ(calls.size(), c.commits) << c.how;
        if (c.commits) {
            EXPECT_EQ(calls[0].mode, kModePick);
            EXPECT_EQ(calls[0].key, 0);
            EXPECT_EQ(calls[0].notify, 1);
            EXPECT_EQ(calls[0].cell_id, 700);
            EXPECT_EQ(calls[0].answer_id, Flex0);
            // The commit carries the whole value as decimal text: 33 plus 33554432 gives
            // "33554465".
            EXPECT_EQ(calls[0].input, std::to_string(0x21 | (1 << 25)));
        }
        DeleteLater();
        EXPECT_TRUE(window.isNull()) << c.how;
        EXPECT_EQ(ModalCount(), 0) << c.how;
    }
}

TEST_F(BitFieldTest, AnswersEvent25ForItsGridOnly) {
    Open(0, 1, 3, 0);
    QWidget other;
    const cmcEvAns* answer = TheEvMan().Ask(ev::IsEditorOpenOver, 0, reinterpret_cast<intptr_t>(&host));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->value, 1);
    EXPECT_EQ(TheEvMan().Ask(ev::IsEditorOpenOver, 0, reinterpret_cast<intptr_t>(&other)), nullptr);
}

}  // namespace

namespace {

class TextGpsTest : public PopupTest {
protected:
    cuiFTextGps* Open(const char* text, int kind, int key = 0) {
        // The key that opened the editor travels in the capsule, and 0 means that it was not
        // opened by typing. It has to be set before Open, which reads the capsule.
        capsule.Key = key;
        cuiFTextGps* editor = cuiFTextGps::Open(capsule, text, kind);
        window = editor->Form();
        return editor;
    }
};

TEST_F(TextGpsTest, OpensWithTheTypedDigitAndChecksAsTyped) {
    cuiFTextGps* editor = Open(" 35\u00B012.3456'N", 6, '4');
    EXPECT_EQ(editor->Edit()->Value(), QString::fromUtf8(" 45\u00B012.3456'N"));
    EXPECT_EQ(editor->Edit()->cursorPosition(), 2);
    EXPECT_TRUE(editor->OkButton()->isEnabled());
    EXPECT_EQ(window->font().pixelSize(), 13);  // the shipped dialog font
    // The picture of the docs (build/tests/position_editor.png).
    EXPECT_TRUE(window->grab().save(
        QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/position_editor.png"))));
    QTest::keyClick(editor->Edit(), Qt::Key_Home);
    // The cursor cannot go left of position 1: the blank in front is not reachable in this kind of
    // position.
    QTest::keyClick(editor->Edit(), Qt::Key_Left);
    EXPECT_EQ(editor->Edit()->cursorPosition(), 1);
    // The 9 and the 1 overwrite the two degree digits. 91 degrees is beyond the latitude range, so
    // OK is disabled while the text stays as typed.
    QTest::keyClicks(editor->Edit(), "9x1");  // 'x' is discarded: " 91..." fails
    EXPECT_EQ(editor->Edit()->Value(), QString::fromUtf8(" 91\u00B012.3456'N"));
    EXPECT_FALSE(editor->OkButton()->isEnabled());
    QTest::keyClick(editor->Edit(), Qt::Key_Backspace);  // discarded
    QTest::keyClick(editor->Edit(), Qt::Key_Home);
    // The eight digits fill 90, 00 and 0000 and step over the fixed signs between them. Exactly 90
    // degrees is still valid, and the blank in front is committed as 0.
    QTest::keyClicks(editor->Edit(), "90000000");
    EXPECT_TRUE(editor->OkButton()->isEnabled());
    editor->OkButton()->click();
    ExpectOneEditorCommit("090\u00B000.0000'N");
    DeleteLater();
    EXPECT_TRUE(window.isNull());
}

TEST_F(TextGpsTest, DatesConvertInAndOut) {
    cuiFTextGps* editor = Open("2024/02/29", 2);
    EXPECT_EQ(editor->Edit()->Value(), QStringLiteral("29/02/2024"));
    // No key opened the editor, so typing starts at the day: 30/02/2024 is no date and OK goes
    // off.
    QTest::keyClicks(editor->Edit(), "30");
    EXPECT_FALSE(editor->OkButton()->isEnabled());
    QTest::keyClick(editor->Edit(), Qt::Key_Home);
    // Overwrites day and month but leaves the year, giving 28/01/2024. The commit turns it back
    // into the cell's order, year first.
    QTest::keyClicks(editor->Edit(), "2801");
    EXPECT_TRUE(editor->OkButton()->isEnabled());
    QTest::keyClick(editor->Edit(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, "2024/01/28");
}

TEST_F(TextGpsTest, CommitsOnceAndTheOpeningTextWhenInvalid) {
    cmcEvMan& hub = TheEvMan();
    struct Case {
        const char* how;
        bool commits;
    } cases[] = {{"deactivation", true}, {"escape", false}, {"cancel", false},
                 {"event 1", false},     {"event 21", true}, {"ok disabled", false}};
    for (const Case& c : cases) {
        calls.clear();
        cuiFTextGps* editor = Open("120\u00B000.0000'E", 7);
        // The last character is the E of the longitude. Blanking it makes the text invalid, so the
        // cases below all end an editor whose OK is disabled.
        QTest::keyClick(editor->Edit(), Qt::Key_End);
        QTest::keyClick(editor->Edit(), Qt::Key_Left);
        QTest::keyClick(editor->Edit(), Qt::Key_Delete);  // the letter blank: fails
        EXPECT_FALSE(editor->OkButton()->isEnabled());
        const std::string how = c.how;
        if (how == "deactivation") {
            window->hide();
            window->hide();
        } else if (how == "escape") {
            QTest::keyClick(editor->Edit(), Qt::Key_Escape);
        } else if (how == "cancel") {
            // The buttons are found in the order they were created, with OK at 0 and Cancel at 1.
            window->findChildren<QPushButton*>().at(1)->click();
            window->hide();
        } else if (how == "event 1") {
            hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&host));
        } else if (how == "event 21") {
            hub.Send(ev::CloseCellEditors);
            hub.Send(ev::CloseCellEditors);
        } else {
            // Enter does nothing while OK is disabled: there is no commit and the window stays
            // open.
            QTest::keyClick(editor->Edit(), Qt::Key_Return);
        }
        ASSERT_EQ(calls.size(), c.commits ? 1u : 0u) << c.how;
        if (c.commits) {
            // An invalid edit is not written to the cell: the commit repeats the text the editor
            // was opened with.
            EXPECT_EQ(calls[0].input, "120\u00B000.0000'E") << c.how;
        }
        // In this case the window is still open, so it has to be cancelled here or the check that
        // it is gone would fail.
        if (how == "ok disabled") window->findChildren<QPushButton*>().at(1)->click();
        DeleteLater();
        EXPECT_TRUE(window.isNull()) << c.how;
    }
}

}  // namespace

namespace {

// The segment-pattern editor on a geometry of the test's own or the shipped one, with a main
// form that the editor disables while it is open.
class SegEditTest : public PopupTest {
protected:
    SegEditTest() { bench.settings->View.MainForm = &main_form; }
    // Runs before the base destructor, and main_form is destroyed in between. An editor still open
    // has to be released here, while the main form it disabled and the bench both exist; only then
    // is the pointer in the settings cleared.
    ~SegEditTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TForm*>(w)) form->Release();
        DeleteLater();
        bench.settings->View.MainForm = nullptr;
    }
    cuiSegEdit* Open(uint32_t pattern) {
        auto* editor = new cuiSegEdit(capsule, 15, pattern);
        window = editor->Form();
        return editor;
    }
    // A left click in the drawing area on the centre of segment i's first triangle.
    void ClickSegment(cuiSegEdit& editor, int i, Qt::MouseButton button = Qt::LeftButton) {
        const dataTriangle& t = editor.Character().SegmentAt(i).Triangles().at(0);
        const SegPoint centre{(t.points[0].x + t.points[1].x + t.points[2].x) / 3,
                              (t.points[0].y + t.points[1].y + t.points[2].y) / 3};
        const SegPoint at = cuiSegEdit::SegmentToArea(editor.Character(), centre);
        QTest::mouseClick(editor.Area(), button, Qt::NoModifier, QPoint(at.x, at.y));
    }
    QWidget main_form;
};

TEST_F(SegEditTest, ClicksToggleAndOkCommitsThePatternOnce) {
    main_form.show();
    cuiSegEdit* editor = Open(0x3F24);
    EXPECT_FALSE(main_form.isEnabled());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("User character"));
    EXPECT_EQ(editor->Area()->size(), QSize(200, 200));
    EXPECT_EQ(editor->OkButton()->width(), 84);
    EXPECT_EQ(editor->Character().LitPattern(), 0x3F24u);
    EXPECT_TRUE(window->grab().save(
        QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/segment_pattern_editor.png"))));
    // With 14 segments, segment i is bit 13 - i. Clearing bit 13 turns 0x3F24 into 0x1F24, and
    // setting bit 6 adds 0x40, which gives 0x1F64.
    ClickSegment(*editor, 0);                      // the top goes dark: bit 13
    ClickSegment(*editor, 7);                      // the upper centre lights: bit 6
    ClickSegment(*editor, 7, Qt::RightButton);     // other buttons do nothing
    EXPECT_EQ(editor->Character().LitPattern(), 0x1F64u);
    editor->OkButton()->click();
    // The button still exists until the deferred deletion runs, so a second click is possible and
    // must not commit again.
    editor->OkButton()->click();
    ExpectOneEditorCommit(std::to_string(0x1F64));
    DeleteLater();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(main_form.isEnabled());
}

TEST_F(SegEditTest, EndingWithoutOkCommitsNothingAndEnablesTheMainForm) {
    for (const char* how : {"cancel", "escape", "close box", "owner closing"}) {
        calls.clear();
        // The cell's grid lies in the main form, as in the program: the editor stays enabled.
        auto grid = std::make_unique<QWidget>(&main_form);
        capsule.Owner = grid.get();
        cuiSegEdit* editor = Open(0);
        // Changes the pattern first, so that the missing commit cannot be put down to an unchanged
        // value.
        ClickSegment(*editor, 3);
        ASSERT_FALSE(main_form.isEnabled()) << how;
        // Being a child of the main form, the grid is disabled with it. The editor is owned by
        // that grid and still has to accept input.
        EXPECT_FALSE(grid->isEnabled()) << how;
        EXPECT_TRUE(window->isEnabled()) << how;
        const std::string h = how;
        if (h == "cancel") editor->CancelButton()->click();
        else if (h == "escape") QTest::keyClick(editor->Area(), Qt::Key_Escape);
        else if (h == "close box") window->close();
        else grid.reset();
        DeleteLater();
        EXPECT_TRUE(window.isNull()) << how;
        EXPECT_TRUE(calls.empty()) << how;
        EXPECT_TRUE(main_form.isEnabled()) << how;
    }
    // The grids of the loop are gone, so the capsule must not keep pointing at the last one.
    capsule.Owner = &host;
}

TEST_F(SegEditTest, AFixedSegmentCountsButDoesNotToggle) {
    // Segment 0 is a fixed triangle (negative count) under the clickable segment 1; segment 2
    // lies apart.
    bench.SetTexts({"#GI_PCG_Seg_Data", "-1|(0,0)(20,0)(0,20)", "1|(0,0)(20,0)(0,20)", "1|(30,30)(40,30)(30,40)", "#",
                    "#GI_AppInd_Button_OkCancel", "OK", "Cancel", "#GI_AppInd_CharacterEditorCaption", "Test"});
    // With three segments, segment i is bit 2 - i, so 0b100 lights segment 0 alone. The click
    // falls on both overlapping triangles but passes over the fixed one and lights segment 1,
    // which makes 0b110, committed as "6".
    cuiSegEdit* editor = Open(0b100);
    ClickSegment(*editor, 0);  // toggles segment 1, the first clickable one there
    EXPECT_TRUE(editor->Character().IsLit(0));
    EXPECT_TRUE(editor->Character().IsLit(1));
    QTest::keyClick(editor->Area(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, "6");
}

TEST(SegEditScale, ExtentsAndTheFlatGeometry) {
    CellBench bench({"#GI_PCG_Seg_Data", "1|(10,20)(50,20)(10,90)", "#"});
    const Segchar tall(bench.Texts());
    // The larger extent decides: 40 wide and 70 high, so the 70 are stretched over 180 pixels, the
    // area of 200 less a margin of 10 on either side.
    EXPECT_DOUBLE_EQ(cuiSegEdit::ScaleOf(tall), 180.0 / 70);
    const SegPoint corner = cuiSegEdit::SegmentToArea(tall, {50, 90});
    EXPECT_EQ(corner.x, 112);  // trunc(40 * 180 / 70) + 10
    EXPECT_EQ(corner.y, 190);
    // The way back takes off the margin, divides by the scale and adds the smallest coordinate.
    // For y 191 that is 181 * 70 / 180 = 70.4, cut to 70, plus 20 gives 90.
    EXPECT_EQ(cuiSegEdit::AreaToSegment(tall, 10, 10).x, 10);
    EXPECT_EQ(cuiSegEdit::AreaToSegment(tall, 191, 191).y, 90);
    bench.SetTexts({"#GI_PCG_Seg_Data", "1|(5,0)(5,10)(5,20)", "#"});
    const Segchar flat(bench.Texts());
    // All points share one x, so one extent is zero. The scale then falls back to 1 and does not
    // use the height, which would give 180 / 20 = 9.
    EXPECT_DOUBLE_EQ(cuiSegEdit::ScaleOf(flat), 1.0);
    EXPECT_EQ(cuiSegEdit::AreaToSegment(flat, 15, 10).x, 10);
}

// The segment-text editor on the shipped picker and geometry.
class SegTextTest : public PopupTest {
protected:
    SegTextTest() {
        Segchar segchar(bench.Texts());
        // The geometry has to be in the host before an editor opens, so that the preview has
        // segments to draw.
        bench.host.segment_geometry = segchar.Geometry();
        origin_cell.CellId = 700;
    }
    cuiFSegText* Open(const std::string& start, bool select_all = false, int length = 8) {
        // The editor takes bytes, so a character above 127 such as \xC8 arrives as 200 and not as
        // a negative value.
        std::vector<uint8_t> bytes(start.begin(), start.end());
        auto* editor = new cuiFSegText(capsule, bench.Texts(), bytes, select_all, length, glyphs);
        window = editor->Form();
        return editor;
    }
    // The polygons the preview draws.
    static size_t PreviewPolygons(const cuiFSegText& editor, const WinRect& rect = {0, 0, 400, 80}) {
        RecordingCanvas canvas;
        editor.DrawPreviewText(canvas, rect);
        return canvas.calls.size();
    }
    SegUserGlyphs glyphs{};
};

TEST_F(SegTextTest, OpenedByATypedCharacterEnterCommitsIt) {
    cuiFSegText* editor = Open("x");
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("x"));
    // The cursor stands behind the typed character and nothing is selected, so further typing goes
    // on after the "x" and does not replace it.
    EXPECT_EQ(editor->Memo()->cursorPosition(), 1);
    EXPECT_FALSE(editor->Memo()->hasSelectedText());
    EXPECT_EQ(editor->PreviewColumns(), 8);
    EXPECT_EQ(editor->PreviewRows(), 1);
    QTest::keyClick(editor->Memo(), Qt::Key_Return);
    QTest::keyClick(editor->Memo(), Qt::Key_Return);
    ExpectOneEditorCommit("x");
    DeleteLater();
    EXPECT_TRUE(window.isNull());
}

TEST_F(SegTextTest, TheBoxTakesTheCellsFontElseItsParents) {
    cmcCellObj basic;
    basic.Font.emplace();
    basic.Font->SetHeight(21);
    origin_cell.Parent = &basic;
    // The edited cell has no font of its own yet, so the height comes from its parent cell. The
    // second editor, opened once the cell has one, must prefer the cell's own.
    EXPECT_EQ(Open("A")->Memo()->font().pixelSize(), 21);
    origin_cell.Font.emplace();
    origin_cell.Font->SetHeight(17);
    EXPECT_EQ(Open("A")->Memo()->font().pixelSize(), 17);
    // The parent is a local of this test, so the fixture's cell must not point at it after the
    // test ends.
    origin_cell.Font.reset();
    origin_cell.Parent = nullptr;
}

TEST_F(SegTextTest, EscapedTextPreviewsItsBytes) {
    // User characters start at code 16, so code 20 uses glyph 4.
    glyphs[4] = 0x3F24;  // user character 20 as a "0"
    cuiFSegText* editor = Open("AB%\x14\xC8", true, 100);
    // A percent sign is doubled, and bytes 0x14 and 0xC8 become %14 and %C8, so the text in the
    // box can be turned back into the same bytes.
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("AB%%%14%C8"));
    EXPECT_EQ(editor->Memo()->selectedText(), editor->Memo()->text());
    // A field of 100 characters is shown as 25 columns in 4 rows, one of 8 as a single row.
    EXPECT_EQ(editor->PreviewColumns(), 25);
    EXPECT_EQ(editor->PreviewRows(), 4);
    editor->Memo()->setText(QStringLiteral("%14"));
    ASSERT_EQ(editor->TextBytes().Length(), 1);
    EXPECT_EQ(*editor->TextBytes().At(0), 20);
    EXPECT_EQ(PreviewPolygons(*editor), 6u * 4 + 2 * 2);  // "0": six segments of four triangles, two of two
    glyphs[4] = 0;
    cuiFSegText* blank = Open("\x14");
    EXPECT_EQ(PreviewPolygons(*blank), 0u);
    // More than 100 characters: the preview shows the first 100, the text goes as typed (the
    // cell keeps its 100 bytes).
    editor->Memo()->setText(QString(120, u'-'));
    const size_t polygons = PreviewPolygons(*editor);
    editor->Memo()->setText(QString(100, u'-'));
    EXPECT_EQ(PreviewPolygons(*editor), polygons);
    // Guards the comparison above, which two empty previews would pass as well.
    EXPECT_GT(polygons, 0u);
    editor->Memo()->setText(QString(120, u'-'));
    editor->OkButton()->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, std::string(120, '-'));
}

// The name and message cells store what the editor commits: padded with blanks, at most the
// field's length, escapes resolved.
TEST_F(SegTextTest, TheCellsStoreWhatTheEditorCommits) {
    std::array<uint8_t, 8> name{};
    std::array<uint8_t, 100> message{};
    // Replaces the recorder by the cells' own edit functions, so the text runs the whole way from
    // the box to the stored bytes. Calls with notify 0 are drawing and must not store.
    SetPopupEngineForTest([&](cmcCellCapsule& c, int notify) {
        int out = 0;
        if (notify == 0) return 0;
        // The length of the input picks the field: "x" goes to the 8-byte name, the second text
        // with its 122 characters to the 100-byte message.
        if (c.InputText.size() > 8) return EditSegTextWide(c, message, glyphs, &out);
        return EditSegTextNarrow(c, name, glyphs, &out);
    });
    QTest::keyClick(Open("x")->Memo(), Qt::Key_Return);
    EXPECT_EQ(std::string(name.begin(), name.end()), "x       ");
    cuiFSegText* editor = Open("", false, 100);
    editor->Memo()->setText(QStringLiteral("%14") + QString(119, u'M'));
    editor->OkButton()->click();
    EXPECT_EQ(message[0], 20);
    // The escape counts as one byte, so the text resolves to 120 bytes. The first 100 are kept:
    // byte 20 and 99 letters.
    EXPECT_EQ(std::string(message.begin() + 1, message.end()), std::string(99, 'M'));
}

TEST_F(SegTextTest, InsertCharEscapesAndReplacesTheSelection) {
    cuiFSegText* editor = Open("ABCD");
    // Selects "BC" (start 1, length 2). The percent sign goes in as two characters, so the cursor
    // ends at 3, behind both.
    editor->Memo()->setSelection(1, 2);
    editor->InsertChar('%');
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("A%%D"));
    EXPECT_EQ(editor->Memo()->cursorPosition(), 3);
    // Codes 0 to 15 are no characters of the display and are dropped. 16 is the first one
    // accepted, inserted as %10.
    for (int code = 0; code <= 15; ++code) editor->InsertChar(code);
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("A%%D"));
    editor->InsertChar(16);
    editor->InsertChar(127);
    editor->InsertChar(255);
    editor->InsertChar('z');
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("A%%%10%7F%FFzD"));
}

TEST_F(SegTextTest, ThePickerInsertsCommitsAndHandsBackTheFocus) {
    cuiFSegText* editor = Open("");
    cuiSheet& picker = *editor->Picker();
    EXPECT_EQ(picker.Grid()->Col(), 1);
    EXPECT_EQ(picker.Grid()->Row(), 1);
    EXPECT_EQ(picker.GetCellAt(1, 1).CellId, Flex0);
    EXPECT_EQ(picker.GetCellAt(1, 1).Index, 16);
    // The picker has 16 characters to a row, and the cell at column c, row r holds code 16r + c -
    // 1: 16 at (1, 1) and 112 + 15 = 127 at (16, 7).
    EXPECT_EQ(picker.GetCellAt(16, 7).Index, 127);
    // Hands a key straight to the cell handler, without going through the grid, and checks each
    // time that the key was used up.
    const auto key = [&](int index, int k) {
        cmcCellObj cell;
        cell.CellId = Flex0;
        cell.Index = index;
        cmcCellCapsule c;
        c.Cell = &cell;
        c.Key = k;
        const int result = editor->OnPickCell(c, 1);
        EXPECT_EQ(c.Key, 0);
        return result;
    };
    picker.Grid()->setFocus();
    EXPECT_EQ(key('A', kKeySpace), 0);
    EXPECT_EQ(key(20, kKeyDblClick), 0);
    // A byte of 200 held in a signed char is -56. It must be neither inserted nor taken for a
    // special key.
    EXPECT_EQ(key('A', -56), 0);  // a typed byte 200: nothing
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("A%14"));
    key('A', 'q');  // a typed character goes in, the box takes the focus
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("A%14q"));
    EXPECT_TRUE(calls.empty());
    // A key typed into the picker's grid reaches the cell.
    picker.Grid()->setFocus();
    QTest::keyClick(picker.Grid(), Qt::Key_Space);
    // The grid's cursor still stands on its first cell, code 16, because the calls before named
    // their cells directly.
    EXPECT_EQ(editor->Memo()->text(), QStringLiteral("A%14q%10"));
    // Escape in the picker is not Escape in the box: it gives the focus back and keeps the window
    // and the text.
    QTest::keyClick(picker.Grid(), Qt::Key_Escape);  // back to the box, nothing dropped
    EXPECT_TRUE(window->isVisible());
    // A cell of the edited cell's id does nothing; other cells go to the engine.
    cmcCellObj own;
    own.CellId = 700;
    cmcCellCapsule c;
    c.Cell = &own;
    EXPECT_EQ(editor->OnPickCell(c, 1), 0);
    EXPECT_TRUE(calls.empty());
    picker.Grid()->setFocus();
    QTest::keyClick(picker.Grid(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1u);
    // Enter in the picker commits the text of the box and does not insert the character under the
    // cursor.
    EXPECT_EQ(calls[0].input, "A%14q%10");
    EXPECT_EQ(calls[0].cell_id, 700);
}

TEST_F(SegTextTest, CommitsOnceOrNeverByHowItEnds) {
    cmcEvMan& hub = TheEvMan();
    struct Case {
        const char* how;
        bool commits;
    } cases[] = {{"deactivation", true}, {"escape then deactivation", false}, {"cancel", false},
                 {"event 1", false},     {"event 1 other grid", true},        {"event 21", true},
                 {"ok", true}};
    QWidget other;
    for (const Case& c : cases) {
        calls.clear();
        cuiFSegText* editor = Open("NAME");
        // Opened without a selection, the box has its cursor at the end, so the typed 1 makes
        // "NAME1". A commit is thus told apart from the opening text.
        QTest::keyClicks(editor->Memo(), "1");
        const std::string how = c.how;
        if (how == "deactivation") {
            window->hide();
        } else if (how == "escape then deactivation") {
            QTest::keyClick(editor->Memo(), Qt::Key_Escape);
            window->hide();
        } else if (how == "cancel") {
            editor->CancelButton()->click();
        } else if (how == "event 1") {
            hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&host));
        } else if (how == "event 1 other grid") {
            hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&other));
            // Closing some other grid must leave the editor alive, so hiding it afterwards still
            // commits the text.
            window->hide();
        } else if (how == "event 21") {
            hub.Send(ev::CloseCellEditors);
            hub.Send(ev::CloseCellEditors);
        } else {
            editor->OkButton()->click();
            window->hide();
        }
        ASSERT_EQ(calls.size(), c.commits ? 1u : 0u) << c.how;
        if (c.commits) {
            EXPECT_EQ(calls[0].input, "NAME1") << c.how;
        }
        DeleteLater();
        EXPECT_TRUE(window.isNull()) << c.how;
    }
}

TEST_F(SegTextTest, Picture) {
    glyphs[0] = 0x2A95;
    cuiFSegText* editor = Open("CH-1\x10", false, 8);
    EXPECT_GT(editor->Picker()->GetFitWidth(), 0);
    // Lets pending layout and paint events run, so the grab shows the finished window.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(
        QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/segment_text_editor.png"))));
}

// The sheets' UI port opens both segment editors; each frees itself.
TEST_F(SegEditTest, TheUiPortOpensBothSegmentEditors) {
    Segchar segchar(bench.Texts());
    bench.host.segment_geometry = segchar.Geometry();
    // The port's calls hand back no editor, so the test looks for a visible top-level form.
    // main_form is a plain QWidget and is not mistaken for one. The pattern editor has to be gone
    // before the text editor is looked up the same way.
    const auto open_form = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TForm*>(w) && w->isVisible()) return w;
        return static_cast<QWidget*>(nullptr);
    };
    TheSheetCellUiPort().OpenSegmentPatternEditor(capsule, 15, 0x3F24);
    QPointer<QWidget> pattern = open_form();
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(main_form.isEnabled());
    QTest::keyClick(pattern, Qt::Key_Escape);
    DeleteLater();
    EXPECT_TRUE(pattern.isNull());
    EXPECT_TRUE(main_form.isEnabled());
    // The bytes and glyphs are temporaries that end with this statement, while the editor lives on
    // until the Enter key below.
    TheSheetCellUiPort().OpenSegmentTextEditor(capsule, {'A', 'B'}, true, 8, SegUserGlyphs{});
    QPointer<QWidget> text = open_form();
    ASSERT_TRUE(text);
    auto* memo = text->findChild<QLineEdit*>();
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text(), QStringLiteral("AB"));
    QTest::keyClick(memo, Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, "AB");
    DeleteLater();
    EXPECT_TRUE(text.isNull());
}

}  // namespace
