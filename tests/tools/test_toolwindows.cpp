// The tool windows: the adjustment window and the three list windows (repeater settings, model
// image, key load), on stand-in panes of a main form and small sheets of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <limits>

#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "common/measuretext.h"
#include "common/qtfontcolor.h"
#include "common/indEnviron.h"
#include "platform/dock.h"
#include "platform/panel.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"
#include "tests/support/testutil.h"
#include "tests/support/faketoolhost.h"
#include "tests/support/sheetbench.h"
#include "tools/iuiKeyLoadWin.h"
#include "tools/iuiMdlImgWin.h"
#include "tools/iuiRptSetWin.h"
#include "tools/iuiSheet.h"
#include "tools/iuiWinAd.h"
#include "tools/toolwindows.h"

using namespace cells;

namespace {

// Describes one sheet for each key the windows under test ask for; a "|" starts the next cell of a
// row. The three list sheets share one text of four rows. In the last sheet the option cell stands
// in the second row, index 1, and the key-load tests count on that index, so rows may not be put
// in front of it.
std::vector<SheetDescription> Sheets() {
    const std::vector<std::string> list = {"Name{<}|Value{S}|More{S}", "a{<}|b{S}|c{S}", "d{<}|e{S}|f{S}",
                                           "g{<}|h{S}|i{S}"};
    // One heading row and the nine rows k0 to k8: ten rows, so the last one has index 9.
    std::vector<std::string> keys = {"Key{<}|Normal{S}|Shifted{S}"};
    for (int i = 0; i < 9; ++i) keys.push_back("k" + std::to_string(i) + "{<}|n{S}|s{S}");
    return {Sheet("GI_Sheet_Win_AD", {"Level{<}|12{S}", "Power{<}|34{S}"}),
            Sheet("GI_Sheet_RptSetWin", list),
            Sheet("GI_Sheet_RptSetWin_VEXA", list),
            Sheet("GI_Sheet_DIG_RXTG", list),
            Sheet("GI_Sheet_MdlImgWin", keys),
            Sheet("GI_Sheet_ScramEnc_High_Level_Encryption",
                  {"Key{<}|{S}x", "Option{<}|{S(%CT_Null.CL_ScramEnc_Encryption_Option_Visible)}y", "z{<}|{S}w"})};
}

// A main form with a right area that holds a sheet pane and the bottom pane (help area, the
// help-memo splitter and the memo area), as the main window builds them.
class ToolWindowTest : public ::testing::Test {
protected:
    // The main form starts at y = 600 on a monitor 1200 pixels high, which leaves room for a tool
    // window above it. The bottom pane runs from 320 to 500, the form's full height, and the
    // splitter from 697 to 700, where the memo pane begins. Tests that compare panes before and
    // after a window start from this layout.
    ToolWindowTest() : bench(Sheets()) {
        SetMonitorsForTest({{{0, 0, 1600, 1200}, {0, 0, 1600, 1160}}});
        main.setGeometry(100, 600, 900, 500);
        KeepChildrenAligned(&main);
        area = new TPanel(&main);
        area->SetBevel(TBevel::None, 0);
        AlignByPosition(area);
        SetControlAlign(area, TAlign::Client);
        sheet_pane = new TPanel(area);
        sheet_pane->setGeometry(0, 0, 900, 250);
        SetControlAlign(sheet_pane, TAlign::Top);
        bottom = new TPanel(area);
        bottom->SetBevel(TBevel::None, 0);
        bottom->setGeometry(0, 320, 900, 180);
        AlignByPosition(bottom);
        SetControlAlign(bottom, TAlign::Bottom);
        help = new TPanel(bottom);
        SetControlAlign(help, TAlign::Client);
        memo = new TPanel(bottom);
        memo->setGeometry(700, 0, 200, 180);
        SetControlAlign(memo, TAlign::Right);
        memo_splitter = new QWidget(bottom);
        memo_splitter->setGeometry(697, 0, 3, 180);
        SetControlAlign(memo_splitter, TAlign::Right);
        AlignChildren(area);
        main.show();
        // None of the window constructors takes the panes as arguments; the view state is where
        // they are published, so these pointers have to be set before a test opens a window.
        indViewState& view = bench.View();
        view.MainForm = &main;
        view.RightArea = area;
        view.SheetPane = sheet_pane;
        view.BottomPane = bottom;
        view.HelpArea = help;
        view.MemoArea = memo;
        view.MemoSplitter = memo_splitter;
        // Both panes start switched off. A test that wants them borrowed sets the two flags before
        // it opens its window.
        bench.settings->MdlImgWinSplitHeight = 150;
        bench.settings->HelpPaneOn = 0;
        bench.settings->MemoPaneOn = 0;
        // Records each raised widget in order. The hook captures this fixture, which is why the
        // destructor has to take it out again.
        SetRaiseWindowHook([this](QWidget* w) { raised.push_back(w); });
    }
    // Deletes forms a test left open while the panes, the bench and the tool host still exist. A
    // form that is already gone reads as null through its QPointer, and deleting null does
    // nothing. The hook and the monitors are reset last, because the deletions before them may
    // still use both.
    ~ToolWindowTest() override {
        indViewState& view = bench.View();
        for (QPointer<QWidget>* f :
             {&view.AdjustWindowForm, &view.RepeaterWindowForm, &view.ModelImageWindowForm, &view.KeyLoadWindowForm})
            delete f->data();
        Flush();
        SetRaiseWindowHook({});
        SetMonitorsForTest({});
    }

    // Runs pending deleteLater() deletions at once, for all objects. No event loop runs in these
    // tests, so without this call a closed form would stay in memory and the QPointer checks for
    // its end would fail.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    indEnviron& Env() { return *bench.settings; }
    cmcEeprom& Doc() { return bench.document.DocumentImage(); }
    int Count(int code) const { return static_cast<int>(bench.events.EventsOf(code).size()); }

    // The pane geometry and parents, to compare before and after a window.
    struct PaneSnapshot {
        // Equality compares member by member, so a pane that returns to the right parent but one
        // pixel off still counts as a difference.
        QWidget *bottom_parent, *help_parent, *memo_parent, *splitter_parent;
        QRect bottom, help, memo, splitter;
        bool operator==(const PaneSnapshot&) const = default;
    };
    // Reads through all four pane pointers, so the panes must exist. A test that could have lost
    // them asserts that first.
    PaneSnapshot Panes() const {
        return {bottom->parentWidget(), help->parentWidget(), memo->parentWidget(), memo_splitter->parentWidget(),
                bottom->geometry(), help->geometry(), memo->geometry(), memo_splitter->geometry()};
    }

    // Members are destroyed in reverse order: the main form and the panes below it go before the
    // tool host and the bench. The bench also has to come first because the constructor body
    // already uses its view state and settings.
    SheetBench bench;
    FakeToolHost tool_host;
    QWidget main;
    TPanel* area = nullptr;
    TPanel* sheet_pane = nullptr;
    // Guarded pointers, since a window takes these panes into its own form. A pane destroyed along
    // with such a form shows up as null here instead of as a stale address.
    QPointer<TPanel> bottom;
    QPointer<TPanel> help;
    QPointer<TPanel> memo;
    QPointer<QWidget> memo_splitter;
    std::vector<QWidget*> raised;
};

// ---- Adjustment window ----

using AdjustWindowTest = ToolWindowTest;

// Opens the window without going through OpenAdjustWindow, so the test gets the object itself and
// the closing toggle of that command stays out of play.
iuiWinAd* OpenAd(QWidget* main) {
    return new iuiWinAd(main, "Title", TheGTex(), iuiWinAd::kSheetKey, nullptr);
}

TEST_F(AdjustWindowTest, FirstOpeningCentredThenAboveTheOwner) {
    iuiWinAd* win = OpenAd(&main);
    const WinRect mine = WindowRect(win->Form());
    const WinRect owner = WindowRect(&main);
    // No position has been stored for this key, so the window sits directly on the owner's top
    // edge. The centres may differ by 1, because halving an odd width drops half a pixel.
    EXPECT_EQ(mine.bottom, owner.top);
    EXPECT_NEAR((mine.left + mine.right) / 2, (owner.left + owner.right) / 2, 1);
}

// The window is a dialog transient for the owner's window: the window system is told of the
// owner only for such windows, and keeps the adjustment window above the main window.
TEST_F(AdjustWindowTest, StaysAboveTheOwnersWindow) {
    iuiWinAd* win = OpenAd(&main);
    // windowHandle() is null until a native window exists, and the checks below dereference it;
    // hence ASSERT and not EXPECT.
    ASSERT_NE(win->Form()->windowHandle(), nullptr);
    EXPECT_EQ(win->Form()->windowType(), Qt::Dialog);
    EXPECT_EQ(win->Form()->windowHandle()->transientParent(), main.windowHandle());
}

// No room above the owner: it stays centred over it.
TEST_F(AdjustWindowTest, NoRoomAboveKeepsItCentred) {
    // Only 20 pixels remain above the owner, too few for the window. The test then compares
    // vertical centres, where the first test compared edges.
    main.move(100, 20);
    iuiWinAd* win = OpenAd(&main);
    const WinRect mine = WindowRect(win->Form());
    const WinRect owner = WindowRect(&main);
    EXPECT_NEAR((mine.top + mine.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
}

TEST_F(AdjustWindowTest, RecordSavedMinimisedOpensNormalAtItsRectangle) {
    // The record has to be stored before the window is built: the checks follow the constructor
    // directly, with no later call that could apply the position.
    Env().StoreFormPosition(iuiWinAd::kSheetKey, 50, 60, 500, 400, 0, 0, 0, 0, 1, 0);
    iuiWinAd* win = OpenAd(&main);
    EXPECT_FALSE(win->Form()->isMinimized());
    EXPECT_EQ(win->Form()->pos(), QPoint(50, 60));
    EXPECT_EQ(win->Form()->size(), QSize(500, 400));
    // Open is 1 while the window exists; closing it by command sets the same field to 0.
    EXPECT_EQ(Env().FindFormPosition(iuiWinAd::kSheetKey)->Open, 1);
}

TEST_F(AdjustWindowTest, OpeningFloatsSendsValuesAndListens) {
    iuiWinAd* win = OpenAd(&main);
    // Only bit value 2 is tested, so other bits in the field may have any value.
    EXPECT_EQ(Env().DockFloatCheck & 2, 2);
    EXPECT_EQ(Count(ev::RestoreMchZOrder), 1);
    // Opening sends the values once by itself. The click on the update button adds the second
    // call, and the size of 2 must then hold while the main window is disabled.
    EXPECT_EQ(tool_host.tool_calls, std::vector<std::string>{"send-adjust"});
    EXPECT_EQ(bench.View().AdjustWindowForm, win->Form());
    EXPECT_TRUE(main.isEnabled());
    win->UpdateButton()->click();
    EXPECT_EQ(tool_host.tool_calls.size(), 2u);
    // During a clone job (main window disabled) the buttons do nothing.
    main.setEnabled(false);
    win->UpdateButton()->click();
    win->CloseButton()->click();
    EXPECT_EQ(tool_host.tool_calls.size(), 2u);
    EXPECT_FALSE(win->Form()->IsReleased());
}

// The command works as a toggle. A second call opens no second window but sends CloseAdjustWindow
// with the sheet key as text, and the open window reacts to that event.
TEST_F(AdjustWindowTest, CommandWhileOpenClosesIt) {
    OpenAdjustWindow(&main, nullptr);
    QPointer<QWidget> first = bench.View().AdjustWindowForm;
    ASSERT_TRUE(first);
    // Drops what the first opening sent, so the count of 1 below belongs to the second command
    // alone.
    bench.events.Clear();
    OpenAdjustWindow(&main, nullptr);
    ASSERT_EQ(Count(ev::CloseAdjustWindow), 1);
    EXPECT_EQ(bench.events.EventsOf(ev::CloseAdjustWindow)[0].text, "GI_Sheet_Win_AD");
    // The event only releases the form; the guarded pointers turn null once the deferred deletion
    // has run.
    Flush();
    EXPECT_FALSE(first);
    EXPECT_FALSE(bench.View().AdjustWindowForm);
    EXPECT_EQ(Env().FindFormPosition(iuiWinAd::kSheetKey)->Open, 0);
}

// The window compares what an event carries before it closes: WindowClosed must name its owner,
// and CloseAdjustWindow must hold its own sheet key. The "other" cases send the same codes with a
// foreign value and must leave it open.
TEST_F(AdjustWindowTest, EventsThatCloseIt) {
    struct Case {
        const char* name;
        std::function<void(cmcEvMan&, QWidget* other)> send;
        bool closes;
    };
    QWidget other;
    const Case cases[] = {
        {"1 owner", [&](cmcEvMan& h, QWidget*) { h.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&main)); }, true},
        {"1 other", [](cmcEvMan& h, QWidget* o) { h.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(o)); }, false},
        {"94 own", [](cmcEvMan& h, QWidget*) { h.SendText(ev::CloseAdjustWindow, "GI_Sheet_Win_AD"); }, true},
        {"94 other", [](cmcEvMan& h, QWidget*) { h.SendText(ev::CloseAdjustWindow, "GI_Sheet_MdlImgWin"); }, false},
    };
    for (const Case& c : cases) {
        iuiWinAd* win = OpenAd(&main);
        c.send(bench.events.Hub(), &other);
        // Tests the release mark, not the deletion. Without a Flush the form still exists here in
        // both outcomes and can be read.
        EXPECT_EQ(win->Form()->IsReleased(), c.closes) << c.name;
        // Ends the window by hand whether or not the event closed it, so the next case starts with
        // none open.
        delete win->Form();
    }
}

// A rebuild replaces the sheet object, so a changed pointer proves it took place and an equal one
// proves it was skipped while minimised.
TEST_F(AdjustWindowTest, RebuildOnlyWhileTheGridShows) {
    iuiWinAd* win = OpenAd(&main);
    cuiSheet* before = win->Sheet();
    win->Form()->showMinimized();
    bench.events.Hub().Send(ev::RebuildAdjustSheet);
    EXPECT_EQ(win->Sheet(), before);
    win->Form()->showNormal();
    // The tool host supplies the position for the rebuilt sheet; the cursor row of 1 below shows
    // that it reached the new grid.
    tool_host.sheet_positions["GI_Sheet_Win_AD"] = {1, 1, 0, 0};
    bench.events.Hub().Send(ev::RebuildAdjustSheet);
    ASSERT_NE(win->Sheet(), before);
    EXPECT_EQ(win->Sheet()->Grid()->Row(), 1);
    // Deferred deletions run only after the pointers have been compared, so they cannot free an
    // address for reuse before the check.
    Flush();
}

TEST_F(AdjustWindowTest, DestructionSequence) {
    iuiWinAd* win = OpenAd(&main);
    QWidget* form = win->Form();
    // Set to 1 by hand so that the 0 expected at the end can only come from the window's
    // destruction.
    bench.View().AdjustSheetShown = 1;
    bench.events.Clear();
    // Taken after the opening, so a restart caused by the opening itself is not counted.
    const int restarts = bench.host.countdown_restarts;
    win->CloseButton()->click();
    Flush();
    std::vector<int> codes;
    // By now the form is deleted. Only its address as a number is used, to match the id that
    // WindowClosed carries in b; nothing is read through it.
    const intptr_t form_id = reinterpret_cast<intptr_t>(form);
    // Keeps three codes, and of the WindowClosed events just those for this form. Other events may
    // come in between without upsetting the exact order tested below.
    for (const RecordedEvent& e : bench.events.Events())
        if ((e.code == ev::WindowClosed && e.b == form_id) || e.code == ev::RepaintAll || e.code == ev::RefreshMenus)
            codes.push_back(e.code);
    // Close: 2; destruction: 1 (with the form), 13, 2.
    EXPECT_EQ(codes, (std::vector<int>{ev::RefreshMenus, ev::WindowClosed, ev::RepaintAll, ev::RefreshMenus}));
    EXPECT_EQ(bench.host.countdown_restarts, restarts + 1);
    EXPECT_EQ(bench.View().AdjustSheetShown, 0);
    EXPECT_FALSE(bench.View().AdjustWindowForm);
}

// The channel window takes part in the order here with its form set and its shown flag at 1, both
// in place before the opening that applies the rule.
TEST_F(AdjustWindowTest, ZOrderMainThenChannelWindowThenItself) {
    QWidget mch;
    mch.show();
    bench.View().MchWindowForm = &mch;
    bench.View().MchSheetShown = 1;
    raised.clear();
    iuiWinAd* win = OpenAd(&main);
    // The raise of the opening itself, then the rule.
    ASSERT_GE(raised.size(), 3u);
    const std::vector<QWidget*> tail(raised.end() - 3, raised.end());
    EXPECT_EQ(tail, (std::vector<QWidget*>{&main, &mch, win->Form()}));
}

// ---- The adjustment window's sheet ----

// A tool sheet whose middle column is given width 0 while its cells are assigned.
class NarrowSheet : public iuiSheet {
public:
    using iuiSheet::iuiSheet;
    // The width is set after the base has handled the row, so a width the base gives the column
    // there does not last.
    void OnAssignRow(int row) override {
        iuiSheet::OnAssignRow(row);
        Grid()->SetColWidth(1, 0);
    }
};

// The start cell asks for column 1, the very column that ends up with width 0. Both its cells must
// lose Selectable, and the cursor must settle in another column.
TEST(ToolSheet, ZeroWidthColumnNeverGetsTheCursor) {
    SheetBench bench({Sheet("GI_Sheet_Narrow", {"a{S}|b{S}|c{S}", "d{S}|e{S}|f{S}"})});
    NarrowSheet sheet(&bench.owner, nullptr, 1, 0, bench.Texts(), "GI_Sheet_Narrow", nullptr);
    sheet.SetStartCell(1, 1, 0, 0);
    sheet.Show();
    EXPECT_EQ(sheet.Grid()->ColWidth(1), 0);
    EXPECT_FALSE(sheet.GetCellAt(1, 0).Selectable);
    EXPECT_FALSE(sheet.GetCellAt(1, 1).Selectable);
    EXPECT_NE(sheet.Grid()->Col(), 1);
}

TEST(ToolSheet, KeepsWhatItMeasures) {
    // A column the variant hides on the main sheets, stored widths, and a printer scale whose
    // margin has a half pixel.
    SheetBench bench({Sheet("GI_Sheet_Sizes", {"{S(%CT_Mch.CL_Msk_IdGroup_Text)}Wide caption{WHS}|plain{S}"})},
                     {"GI_Sheet_Sizes_0\t77"});
    // With this view type the main sheet gives column 0 width 0. The tool sheet below opens the
    // same description and must keep the column at its measured width, ignoring the stored 77 as
    // well.
    bench.document.view_type = 2;
    auto plain = bench.Open("GI_Sheet_Sizes");
    EXPECT_EQ(plain->Grid()->ColWidth(0), 0);
    iuiSheet tool(&bench.owner, nullptr, 1, 0, bench.Texts(), "GI_Sheet_Sizes", nullptr);
    tool.Show();
    // Uses the cell's own font on the grid as paint device. Metrics for another device could round
    // differently and the exact sizes below would not match.
    const QFontMetrics metrics(ToQFont(tool.GetCellFont(tool.GetCellAt(0, 0))), tool.Grid());
    int w = 0, h = 0;
    MeasureTextLines(metrics, "Wide caption", &w, &h);
    // A tool sheet adds 8 pixels to the measured width and 4 to the height: a caption of 70 by 14
    // gives a cell of 78 by 18.
    EXPECT_EQ(tool.Grid()->ColWidth(0), w + 8);
    EXPECT_EQ(tool.Grid()->RowHeight(0), h + 4);
    EXPECT_TRUE(tool.GetCellAt(0, 0).Selectable);

    // An image stands in for the printer, with its resolution set to 17/16 of the screen's. On a
    // 96 dpi screen that is 96 * 17 / 16 = 102 dpi, and 102 / 0.0254 rounds to 4016 dots per
    // metre. The margin of 8 then becomes 8 * 1.0625 = 8.5.
    QImage printer(10, 10, QImage::Format_RGB32);
    const int screen_dpi = bench.owner.logicalDpiY();
    printer.setDotsPerMeterY(qRound(screen_dpi * 17 / 16 / 0.0254));
    printer.setDotsPerMeterX(qRound(screen_dpi * 17 / 16 / 0.0254));
    iuiSheet printed(&bench.owner, nullptr, 1, 0, bench.Texts(), "GI_Sheet_Sizes", nullptr);
    // The printer is set before Show(), which does the measuring.
    printed.SetPrinter(&printer);
    printed.Show();
    const double scale = printed.PrintScale();
    const QFontMetrics pm(ToQFont(printed.GetCellFont(printed.GetCellAt(0, 0))), &printer);
    MeasureTextLines(pm, "Wide caption", &w, &h);
    // The text is already measured in printer pixels, so only the margin is scaled, and the sum is
    // truncated: with w = 70 and a scale of 1.0625, 78.5 becomes 78.
    EXPECT_EQ(printed.Grid()->ColWidth(0), static_cast<int>(std::floor(scale * 8 + w)));
}

// ---- List windows: what the three share ----

enum class Kind { Repeater, ModelImage, KeyLoad };

// Runs each of its tests once per kind of list window, for the behaviour the three have in common.
// Tests on a single kind have fixtures of their own further down.
class ListWindowTest : public ToolWindowTest, public ::testing::WithParamInterface<Kind> {
protected:
    // Builds the window for the kind with a capsule of the calling cell. After a window closes,
    // tests look at the guarded form and not at the returned pointer.
    ListWindow* Open(Kind kind) {
        cmcCellObj& cell = bench.ParseCell(CL_KDisp_Key_Conv_P0);
        capsule = bench.MakeCapsule(cell);
        ListWindow* win = nullptr;
        switch (kind) {
        case Kind::Repeater:
            win = new iuiRptSetWin(&main, "T", TheGTex(), "GI_Sheet_RptSetWin", nullptr, capsule.get(), 25);
            break;
        case Kind::ModelImage:
            win = new iuiMdlImgWin(&main, "T", TheGTex(), iuiMdlImgWin::kSheetKey, nullptr, capsule.get());
            break;
        case Kind::KeyLoad:
            win = new iuiKeyLoadWin(&main, "T", TheGTex(), nullptr, capsule.get());
            break;
        }
        form = win->Form();
        return win;
    }
    // The window receives a bare pointer to the capsule, so it is held here beyond the end of
    // Open. Another Open replaces it and frees the previous one.
    std::unique_ptr<cmcCellCapsule> capsule;
    QPointer<QWidget> form;
};

TEST_P(ListWindowTest, NeitherPaneWantedMovesNothing) {
    const PaneSnapshot before = Panes();
    ListWindow* win = Open(GetParam());
    EXPECT_EQ(Panes(), before);
    // A list window disables the main form while it is open, even when it borrows no pane.
    EXPECT_FALSE(main.isEnabled());
    // The model-image window is left out because its sheet shares the space with a picture and has
    // a width of its own.
    if (GetParam() != Kind::ModelImage) {
        EXPECT_EQ(ControlAlign(win->SheetPanel()), TAlign::Client);
    }
}

TEST_P(ListWindowTest, BothPanesGiveTheMemoAThird) {
    Env().HelpPaneOn = 1;
    Env().MemoPaneOn = 1;
    // The single ShowCellHelp expected below must come from the opening, so earlier events are
    // dropped.
    bench.events.Clear();
    ListWindow* win = Open(GetParam());
    EXPECT_EQ(bottom->parentWidget(), win->ClientPanel());
    EXPECT_EQ(help->parentWidget(), bottom.data());
    // Integer division: a client panel 1000 pixels wide gives the memo 333.
    EXPECT_EQ(memo->width(), win->ClientPanel()->width() / 3);
    EXPECT_FALSE(memo->isHidden());
    EXPECT_EQ(Count(ev::ShowCellHelp), 1);
    EXPECT_EQ(bench.View().BottomPaneBorrowed, 1);
    EXPECT_EQ(bench.View().MemoLockCell, 1);
    EXPECT_EQ(bench.View().ListWindowOpen, 1);
}

// Shrinks twice, first from the opening size and then after growing by 400, because the bottom
// pane's height may have changed with the growth. In both cases it must keep its least height.
TEST_P(ListWindowTest, ShrinkingKeepsTheBottomPane) {
    Env().HelpPaneOn = 1;
    ListWindow* win = Open(GetParam());
    ResizeControl(win->Form(), win->Form()->width(), win->MinHeight());
    EXPECT_GE(bottom->height(), ListWindow::kLeastBottomPane);
    ResizeControl(win->Form(), win->Form()->width(), win->MinHeight() + 400);
    ResizeControl(win->Form(), win->Form()->width(), win->MinHeight() + 10);
    EXPECT_GE(bottom->height(), ListWindow::kLeastBottomPane);
}

TEST_P(ListWindowTest, ClosingGivesEverythingBack) {
    Env().HelpPaneOn = 1;
    Env().MemoPaneOn = 1;
    indViewState& view = bench.View();
    // Both names start on the main page, and the current one is changed while the window is open.
    // Finding "main.htm" again afterwards shows that closing put it back.
    view.MainHelpPage = view.HelpPageName = "main.htm";
    // A memo cell left pending while the window holds the memo. Closing takes it up: its id
    // becomes the current memo cell and its name the memo section.
    view.MemoPendingCellId = CL_KDisp_Key_Conv_P0;
    const PaneSnapshot before = Panes();
    ListWindow* win = Open(GetParam());
    view.HelpPageName = "list.htm";
    bench.events.Clear();
    win->CloseWindow();
    // Checked before Flush: CloseWindow() itself enables the main form and clears the flag,
    // without waiting for the form's deletion. The panes are compared after it.
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(view.ListWindowOpen, 0);
    Flush();
    EXPECT_FALSE(form);
    EXPECT_EQ(Panes(), before);
    EXPECT_EQ(Count(ev::ShowCellMemo), 1);
    EXPECT_EQ(Count(ev::ShowCellHelp), 1);
    EXPECT_EQ(view.MemoCellId, CL_KDisp_Key_Conv_P0);
    EXPECT_EQ(view.MemoSection, "CL_KDisp_Key_Conv_P0");
    EXPECT_EQ(view.MemoSectionCopy, "CL_KDisp_Key_Conv_P0");
    EXPECT_EQ(view.HelpPageName, "main.htm");
    EXPECT_EQ(view.BottomPaneBorrowed, 0);
    EXPECT_EQ(view.MemoLockCell, 0);
    EXPECT_FALSE(view.PaneHostForm);
}

// Skips CloseWindow() altogether. Qt deletes child widgets with their parent, so the panes survive
// only if they leave the form before its children are destroyed.
TEST_P(ListWindowTest, FormDestroyedDirectlyLeavesThePanesInPlace) {
    Env().HelpPaneOn = 1;
    Env().MemoPaneOn = 1;
    const PaneSnapshot before = Panes();
    Open(GetParam());
    delete form.data();
    ASSERT_TRUE(bottom && help && memo && memo_splitter);
    EXPECT_EQ(Panes(), before);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(bench.View().ListWindowOpen, 0);
}

TEST_P(ListWindowTest, OwnerDestroyedClosesIt) {
    Open(GetParam());
    // Sends only the message that the owner is gone; the main form itself lives on, and the window
    // must act on the id alone.
    bench.events.Hub().Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&main));
    Flush();
    EXPECT_FALSE(form);
}

// A new Kind has to be listed here and given a case in Open, where win would otherwise stay null
// and be dereferenced.
INSTANTIATE_TEST_SUITE_P(AllThree, ListWindowTest,
                         ::testing::Values(Kind::Repeater, Kind::ModelImage, Kind::KeyLoad));

// The least width grows with the buttons. With buttons 80 pixels wide, four need 4 * 80 + 34 = 354
// and a single one 80 + 24 = 104. The least height is eight times the button panel's.
TEST_F(ToolWindowTest, MinimumWidthWithOneAndWithFourButtons) {
    auto capsule = bench.MakeCapsule(bench.ParseCell(CL_Mch_Rpt));
    auto* four = new iuiRptSetWin(&main, "T", TheGTex(), "GI_Sheet_RptSetWin", nullptr, capsule.get(), 25);
    const int bw = four->RightButtons().front()->width();
    EXPECT_EQ(four->MinWidth(), 4 * bw + 34);
    EXPECT_EQ(four->LeftButtons().size(), 2u);
    EXPECT_GE(four->Form()->width(), four->MinWidth());
    // The first window must be gone before the next opens, as both would borrow from the same main
    // form.
    delete four->Form();
    auto* one = new iuiRptSetWin(&main, "T", TheGTex(), "GI_Sheet_DIG_RXTG", nullptr, capsule.get(), 51);
    ASSERT_EQ(one->RightButtons().size(), 1u);
    EXPECT_TRUE(one->LeftButtons().empty());
    EXPECT_EQ(one->MinWidth(), one->RightButtons().front()->width() + 24);
    EXPECT_EQ(one->MinHeight(), 8 * one->ButtonPanel()->height());
}

// ---- Repeater-settings window ----

class RepeaterWindowTest : public ToolWindowTest {
protected:
    // The kind selects the sheet through SheetKeyOf and is also handed to the window, so key and
    // kind cannot disagree in these tests.
    iuiRptSetWin* Open(int kind) {
        capsule = bench.MakeCapsule(bench.ParseCell(CL_Mch_Rpt));
        auto* win = new iuiRptSetWin(&main, "T", TheGTex(), iuiRptSetWin::SheetKeyOf(kind), nullptr, capsule.get(),
                                     kind);
        form = win->Form();
        return win;
    }
    // Copies the whole document image, so a discard that changes a byte outside the edited areas
    // is noticed too. The const_cast is needed because Doc() is not const; nothing is written.
    std::vector<uint8_t> Bytes() const {
        const cmcEeprom& d = const_cast<RepeaterWindowTest*>(this)->Doc();
        std::vector<uint8_t> out;
        for (int a = 0; a < d.Size(); ++a) out.push_back(d.GetByte(a));
        return out;
    }
    std::unique_ptr<cmcCellCapsule> capsule;
    QPointer<QWidget> form;
};

TEST_F(RepeaterWindowTest, CancelWithoutEditsClosesSilently) {
    iuiRptSetWin* win = Open(25);
    win->CancelButton()->click();
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
    Flush();
    EXPECT_FALSE(form);
}

TEST_F(RepeaterWindowTest, DiscardRestoresEveryAreaByteForByte) {
    struct Case {
        int kind;
        std::vector<int> edits;  // addresses changed while the window is open
    };
    // The addresses lie at both ends of a range as well as outside it: 113328 and 113328 + 1599 =
    // 114927 in one case. A restore that covers only part of an area fails.
    const Case cases[] = {
        {25, {113271 + 8 * 3}},                  // a bank byte alone
        {25, {113328, 113328 + 1599, 113259}},  // records and header
        {30, {122141 + 10 * 7}},
        {30, {122214 + 2399, 121472}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = Bytes();
        iuiRptSetWin* win = Open(c.kind);
        // Flipping bits with a nonzero mask changes a byte whatever it held, so each edit is a
        // real one.
        for (int a : c.edits) Doc().SetByte(a, static_cast<uint8_t>(Doc().GetByte(a) ^ 0x5A));
        // The answer has to be set before the click, since the box is asked and answered inside
        // it.
        bench.message_boxes.Answer(kIdOk);
        // Leaves only the calls made by the discard, which must pack the document once after
        // restoring it.
        tool_host.tool_calls.clear();
        win->CancelButton()->click();
        // The box list is read with back() below, which needs at least one entry. Boxes from
        // earlier cases stay in the list, so the last one belongs to this case.
        ASSERT_FALSE(bench.message_boxes.Shown().empty()) << c.kind;
        EXPECT_EQ(bench.message_boxes.Shown().back().text, LookupTextBlock(TheGTex(), "GI_Mess_Confirm_Repeater"));
        EXPECT_EQ(bench.message_boxes.Shown().back().flags, mb::kOkCancel | mb::kIconWarning);
        EXPECT_EQ(Bytes(), before) << c.kind;
        EXPECT_EQ(tool_host.tool_calls, std::vector<std::string>{"pack"});
        Flush();
        EXPECT_FALSE(form);
    }
}

// One window goes through both ways out. Refusing the box leaves form and edit alone; OK then
// closes it, and the box count staying at 1 shows that nothing more was asked.
TEST_F(RepeaterWindowTest, CancelInTheBoxKeepsEditsAndWindow) {
    iuiRptSetWin* win = Open(25);
    Doc().SetByte(113330, 0x77);
    bench.message_boxes.Answer(kIdCancel);
    win->Form()->close();  // the close box behaves as Cancel
    Flush();
    ASSERT_TRUE(form);
    EXPECT_EQ(Doc().GetByte(113330), 0x77);
    EXPECT_EQ(bench.message_boxes.Shown().size(), 1u);
    // OK never asks and keeps the edits.
    win->OkButton()->click();
    Flush();
    EXPECT_FALSE(form);
    EXPECT_EQ(Doc().GetByte(113330), 0x77);
    EXPECT_EQ(bench.message_boxes.Shown().size(), 1u);
}

TEST_F(RepeaterWindowTest, LoadThenDiscardRestoresTheListFromBeforeTheLoad) {
    const uint8_t record = Doc().GetByte(113400);
    // Plays the part of a loaded file by changing one record byte. Adding 1 with the cast gives a
    // different value even for 255, which becomes 0.
    tool_host.on_open_repeater = [&](int) { Doc().SetByte(113400, static_cast<uint8_t>(record + 1)); };
    iuiRptSetWin* win = Open(25);
    win->LoadButton()->click();
    win->SaveButton()->click();
    EXPECT_EQ(tool_host.tool_calls, (std::vector<std::string>{"open-repeater 25", "save-repeater 25"}));
    ASSERT_TRUE(form);
    bench.message_boxes.Answer(kIdOk);
    win->CancelButton()->click();
    // The discard goes back to the state at the window's opening. Neither the load nor the save in
    // between sets a new starting point.
    EXPECT_EQ(Doc().GetByte(113400), record);
}

// Kind 51 has a lone OK button and no Cancel, so closing it after an edit brings up no question.
TEST_F(RepeaterWindowTest, TalkGroupListNeverAsks) {
    iuiRptSetWin* win = Open(51);
    EXPECT_EQ(win->OkButton()->text(), "OK");
    EXPECT_FALSE(win->CancelButton());
    Doc().SetByte(113330, 0x33);
    win->Form()->close();
    Flush();
    EXPECT_FALSE(form);
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
}

// CloseCellEditors acts on this window like OK: it closes without a box and the edit stays. The
// key-load window ignores the same event.
TEST_F(RepeaterWindowTest, CommitOfEditorsClosesKeepingEdits) {
    Open(25);
    Doc().SetByte(113330, 0x44);
    bench.events.Hub().Send(ev::CloseCellEditors);
    Flush();
    EXPECT_FALSE(form);
    EXPECT_EQ(Doc().GetByte(113330), 0x44);
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
}

// ---- Model-image window ----

TEST(ModelImageOpening, RowAndSectionByCallingCell) {
    struct Case {
        int id, variant, row, section;
        bool help_row;
    };
    // With 6 stored and 12 rows the source of each result can be told apart: 6 is the stored row
    // kept, 11 is the last row (12 - 1), and -1 answers a calling cell that has no row here. For
    // the setting cells the variant decides: 0 to 2 give row 4 and section 2, 3 and 4 give row 5
    // and section 3.
    const int stored = 6, rows = 12;
    const Case cases[] = {
        {CL_KDisp_Key_Conv_RightUp, 0, 6, 1, false},  {CL_KDisp_Key_Shift_Down, 4, 6, 1, false},
        {CL_KDisp_Key_Conv_Setting, 0, 4, 2, false},  {CL_KDisp_Key_Conv_Setting, 3, 5, 3, false},
        {CL_KDisp_Key_Shift_10Key_Dkey, 2, 4, 2, false}, {CL_KDisp_KCEdit_KeyPad_updn, 4, 5, 3, false},
        {CL_KDisp_Tenkey_Timeout, 1, 4, 2, false},    {CL_KDisp_10keyDtmf, 3, 5, 3, false},
        {CL_KDisp_Tenkey_Select, 0, 8, 1, false},     {CL_KDisp_ShiftSW, 0, 11, 4, true},
        {CL_KDisp_RotarySelStat, 3, 11, 1, true},     {CL_Mch_Rpt, 0, -1, 0, false},
    };
    for (const Case& c : cases) {
        const iuiMdlImgWin::Opening o = iuiMdlImgWin::OpeningFor(c.id, stored, rows, c.variant);
        EXPECT_EQ(o.row, c.row) << GetCellIdName(c.id) << " v" << c.variant;
        EXPECT_EQ(o.section, c.section) << GetCellIdName(c.id);
        EXPECT_EQ(o.help_row, c.help_row) << GetCellIdName(c.id);
    }
}

class ModelImageTest : public ToolWindowTest {
protected:
    iuiMdlImgWin* Open(int calling = CL_KDisp_Key_Conv_P0) {
        capsule = bench.MakeCapsule(bench.ParseCell(calling));
        auto* win = new iuiMdlImgWin(&main, "T", TheGTex(), iuiMdlImgWin::kSheetKey, nullptr, capsule.get());
        form = win->Form();
        return win;
    }
    std::unique_ptr<cmcCellCapsule> capsule;
    QPointer<QWidget> form;
};

TEST_F(ModelImageTest, OpensOnTheRowAndSectionOfTheCallingCell) {
    // The stored row 3 loses to the calling cell, which sends the cursor to the last row, while
    // the stored column 2 is kept.
    bench.View().ModelImageCursorRow = 3;
    bench.View().ModelImageCursorCol = 2;
    iuiMdlImgWin* win = Open(CL_KDisp_ShiftSW);
    EXPECT_EQ(win->Sheet()->Grid()->Row(), win->Sheet()->Grid()->RowCount() - 1);
    EXPECT_EQ(win->Sheet()->Grid()->Col(), 2);
    // The mode equals the section OpeningFor gives for this cell, 4, and the help row is the same
    // last row.
    EXPECT_EQ(bench.View().ModelImageHelpMode, 4);
    EXPECT_EQ(bench.View().ModelImageHelpRow, win->Sheet()->Grid()->RowCount() - 1);
    // Destroying the form directly must still clear the mode and ask the host to realign.
    delete win->Form();
    EXPECT_EQ(bench.View().ModelImageHelpMode, 0);
    EXPECT_EQ(tool_host.tool_calls, std::vector<std::string>{"realign"});
}

TEST_F(ModelImageTest, OneBitAloneCountsAndIsRestoredAlone) {
    const uint8_t before = Doc().GetByte(106646);
    iuiMdlImgWin* win = Open();
    // Bit 4 is kept by the window, bit 0 is not.
    Doc().SetByte(106646, static_cast<uint8_t>(before ^ 0x11));
    bench.message_boxes.Answer(kIdOk);
    win->CancelButton()->click();
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, LookupTextBlock(TheGTex(), "GI_Mess_Confirm_KeyAssign"));
    EXPECT_EQ(Doc().GetByte(106646), static_cast<uint8_t>(before ^ 0x01));
    EXPECT_EQ(tool_host.tool_calls.front(), "pack");
    Flush();
    EXPECT_FALSE(form);
}

TEST_F(ModelImageTest, CancelInTheBoxKeepsTheWindow) {
    iuiMdlImgWin* win = Open();
    Doc().SetByte(106690, static_cast<uint8_t>(Doc().GetByte(106690) + 1));
    bench.message_boxes.Answer(kIdCancel);
    win->CancelButton()->click();
    Flush();
    EXPECT_TRUE(form);
}

TEST_F(ModelImageTest, VariantThreeDrawsTheSecondPictureBeside) {
    // The widths differ so the seam can be located: 421 + 189 = 610, the red picture ends at
    // column 420 and the blue one begins at 421.
    QPixmap left(421, 600), right(189, 600);
    left.fill(Qt::red);
    right.fill(Qt::blue);
    tool_host.pictures[43] = left;
    tool_host.pictures[62] = right;
    // Pictures and view type have to be in place before the opening, which composes the picture.
    Env().ViewType = 3;
    iuiMdlImgWin* win = Open();
    ASSERT_EQ(bench.View().ModelImagePicture, win->PictureControl());
    const QImage shown = win->PictureControl()->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(610, 600));
    EXPECT_EQ(QColor(shown.pixel(420, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(421, 10)), QColor(Qt::blue));
}

TEST_F(ModelImageTest, ClosingStoresTheSizesTheNextOpeningUses) {
    Env().HelpPaneOn = 1;
    iuiMdlImgWin* win = Open();
    ResizeControl(win->Form(), 1000, 760);
    // Moves the divide between sheet and picture by hand; 333 is easy to recognise when it comes
    // back in the second opening.
    SetControlWidth(win->SheetPanel(), 333);
    win->OkButton()->click();
    Flush();
    EXPECT_EQ(Env().MdlImgWinWidth, 1000);
    EXPECT_EQ(Env().MdlImgWinHeight, 760);
    EXPECT_EQ(Env().MdlImgWinSplitWidth, 333);
    // The height of the bottom pane results from the layout, so only its lower limit is tested,
    // not an exact figure.
    EXPECT_GE(Env().MdlImgWinSplitHeight, ListWindow::kLeastBottomPane);
    ASSERT_NE(Env().FindFormPosition(iuiMdlImgWin::kSheetKey), nullptr);
    win = Open();
    EXPECT_EQ(win->Form()->size(), QSize(1000, 760));
    EXPECT_EQ(win->SheetPanel()->width(), 333);
}

// Three openings in a row on the same view state; each one starts with the page the previous one
// left behind.
TEST_F(ModelImageTest, HelpPageAfterwards) {
    indViewState& view = bench.View();
    view.MainHelpPage = "main.htm";
    // Closed by OK: the page that was current when it opened, or what event 116 put in its place.
    view.HelpPageName = "return.htm";
    iuiMdlImgWin* win = Open();
    view.HelpPageName = "elsewhere.htm";
    win->OkButton()->click();
    Flush();
    EXPECT_EQ(view.HelpPageName, "return.htm");

    win = Open();
    // The event with empty text makes the window take this page as the one to return to, in place
    // of the page found at its opening.
    view.ModelImageHelpPage = "key.htm";
    bench.events.Hub().SendText(ev::ShowCellHelp, "");
    EXPECT_EQ(win->HelpReturnPage(), "key.htm");
    win->OkButton()->click();
    Flush();
    EXPECT_EQ(view.HelpPageName, "key.htm");

    // Cancel runs the discard check: the lookup's page becomes the main page.
    win = Open();
    win->CancelButton()->click();
    Flush();
    EXPECT_EQ(view.HelpPageName, "main.htm");
}

// The opening puts a count of 2 back to 0. A later CountModalWindow(0) must leave it there and not
// take it below zero.
TEST_F(ModelImageTest, OpeningResetsTheModalCount) {
    Env().CountModalWindow(1);
    Env().CountModalWindow(1);
    Open();
    EXPECT_EQ(Env().ModalWindowCount(), 0);
    Env().CountModalWindow(0);
    EXPECT_EQ(Env().ModalWindowCount(), 0);
}

// ---- Key-load window ----

class KeyLoadTest : public ToolWindowTest {
protected:
    iuiKeyLoadWin* Open() {
        capsule = bench.MakeCapsule(bench.ParseCell(CL_Menu_KeyLoad));
        auto* win = new iuiKeyLoadWin(&main, "T", TheGTex(), nullptr, capsule.get());
        form = win->Form();
        return win;
    }
    // Collects the whole chain of answers so that tests can require exactly one. The entries point
    // into the hub's chain and are read before the next question is asked.
    std::vector<const cmcEvAns*> Ask() {
        std::vector<const cmcEvAns*> out;
        for (const cmcEvAns* a = bench.events.Hub().Ask(ev::AskKeyLoadRow); a; a = a->Next()) out.push_back(a);
        return out;
    }
    std::unique_ptr<cmcCellCapsule> capsule;
    QPointer<QWidget> form;
};

TEST_F(KeyLoadTest, AnswersWhetherTheEncryptionOptionRowIsCurrent) {
    iuiKeyLoadWin* win = Open();
    // Row 1 is where Sheets() puts the option cell; the two questions below depend on it.
    ASSERT_EQ(win->EncryptionOptionRow(), 1);
    win->Sheet()->Grid()->SetRow(1);
    auto answers = Ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->value, 1);
    win->Sheet()->Grid()->SetRow(2);
    answers = Ask();
    ASSERT_EQ(answers.size(), 1u);
    // On another row the window still answers, with 0. One answer of 0 is not the same as no
    // answer.
    EXPECT_EQ(answers[0]->value, 0);
}

TEST_F(KeyLoadTest, AnswersZeroWithoutTheEncryptionOptionCell) {
    // The sheet is replaced before the window opens, this time without the option row. The row is
    // then -1, which matches no cursor row, so the answer is 0.
    bench.SetSheets({Sheet("GI_Sheet_ScramEnc_High_Level_Encryption", {"Key{<}|{S}x", "z{<}|{S}w"})});
    iuiKeyLoadWin* win = Open();
    EXPECT_EQ(win->EncryptionOptionRow(), -1);
    const auto answers = Ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->value, 0);
}

TEST_F(KeyLoadTest, ButtonsAndEvents) {
    iuiKeyLoadWin* win = Open();
    const uint8_t byte = Doc().GetByte(500);
    win->KeyLoadButton()->click();
    // The key-load button by itself neither calls the host nor changes the sampled document byte.
    EXPECT_TRUE(tool_host.tool_calls.empty());
    EXPECT_EQ(Doc().GetByte(500), byte);
    win->OpenKeyButton()->click();
    win->SaveKeyButton()->click();
    EXPECT_EQ(tool_host.tool_calls, (std::vector<std::string>{"open-key", "save-key"}));
    // This event closes the repeater window but must leave this one open.
    bench.events.Hub().Send(ev::CloseCellEditors);
    Flush();
    EXPECT_TRUE(form);
    win->Form()->close();
    Flush();
    EXPECT_FALSE(form);
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
    // Closing tells the host to clear the key load, as the last of its calls.
    EXPECT_EQ(tool_host.tool_calls.back(), "clear-key-load");
}

// A record below the minimum (the program's own 0,0,0,0 included, or a hostile one) opens the
// window at its minimum, at the record's place kept on its monitor, its buttons whole.
TEST_F(KeyLoadTest, RecordBelowTheMinimumOpensAtTheMinimum) {
    // The least int cannot be negated, nor can a positive width be subtracted from it, without
    // overflow. It therefore tests that the record's values are limited before they are used in
    // sums.
    constexpr int kLeast = std::numeric_limits<int>::min();
    struct Case {
        const char* what;
        int left, top, width, height;
        QPoint at;
    };
    const Case cases[] = {
        {"no size", 100, 100, 0, 0, {100, 100}},
        {"the program's own empty record", 0, 0, 0, 0, {0, 0}},
        {"a negative size", 100, 100, -400, -300, {100, 100}},
        {"the least integers", kLeast, kLeast, kLeast, kLeast, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored anew before each opening, because closing the window in the previous case may
        // have written its own record.
        Env().StoreFormPosition(iuiKeyLoadWin::kSheetKey, c.left, c.top, c.width, c.height, 0, 0, 0, 0, 0, 0);
        iuiKeyLoadWin* win = Open();
        const QWidget* panel = win->ButtonPanel();
        for (const QPushButton* b : win->RightButtons()) {
            // Buttons must lie wholly inside their panel with a margin above and below, and the
            // panel inside the form; a form that is too small would cut them off.
            EXPECT_TRUE(panel->rect().contains(b->geometry()));
            EXPECT_GE(panel->height(), b->height() + 2 * ToolWindow::kMargin);
        }
        EXPECT_TRUE(form->rect().contains(panel->geometry()));
        EXPECT_EQ(win->MinHeight(), 8 * panel->height());
        EXPECT_EQ(form->size(), QSize(win->MinWidth(), win->MinHeight()));
        EXPECT_EQ(form->pos(), c.at);
        form->close();
        Flush();
        // Stops the test if the form survived, since the next case would otherwise open a second
        // window over it.
        ASSERT_FALSE(form);
    }
}

TEST_F(KeyLoadTest, GiveBackFollowsTheMainSheetsHelpPane) {
    Env().HelpPaneOn = 1;
    Env().MemoPaneOn = 1;
    const PaneSnapshot before = Panes();
    // Taken before the opening moves anything, to be compared with the layout handed to the host
    // at the end.
    const BottomPaneLayout remembered{ControlAlign(bottom), bottom->y(), bottom->height(), memo->width()};
    iuiKeyLoadWin* win = Open();
    // The memo pane sits beside the bottom pane, not in it.
    EXPECT_EQ(memo->parentWidget(), win->ClientPanel());
    EXPECT_EQ(help->parentWidget(), bottom.data());
    // Changed only once the window is open, so the answer that counts is the one given at closing
    // time.
    tool_host.help_pane_wanted = false;
    win->CloseButton()->click();
    Flush();
    EXPECT_EQ(bottom->parentWidget(), before.bottom_parent);
    // The pane goes back to its parent but folded: height 0 and no alignment. Its earlier layout
    // is passed to the host instead of being applied.
    EXPECT_EQ(bottom->height(), 0);
    EXPECT_EQ(ControlAlign(bottom), TAlign::None);
    ASSERT_EQ(tool_host.handed_over.size(), 1u);
    EXPECT_EQ(tool_host.handed_over[0].height, remembered.height);
    EXPECT_EQ(tool_host.handed_over[0].top, remembered.top);
    EXPECT_EQ(tool_host.handed_over[0].memo_width, remembered.memo_width);
    EXPECT_EQ(tool_host.handed_over[0].align, remembered.align);

    // Wanted: back as it was.
    tool_host.help_pane_wanted = true;
    // The first half left the pane folded, so its alignment and geometry are set again by hand and
    // the area is laid out before the second window opens.
    SetControlAlign(bottom, remembered.align);
    bottom->setGeometry(before.bottom);
    AlignChildren(area);
    // A fresh snapshot, because the second opening is to be compared with the layout just rebuilt.
    const PaneSnapshot again = Panes();
    Open()->CloseButton()->click();
    Flush();
    EXPECT_EQ(Panes(), again);
    // Still the one entry from the first half: when the pane is wanted it is put back directly and
    // nothing is handed over.
    EXPECT_EQ(tool_host.handed_over.size(), 1u);
}

}  // namespace

namespace {

// The shipped key sheet beside a stand-in radio picture, with help and memo panes below: the
// picture the documentation shows.
TEST_F(ModelImageTest, PictureOfTheWindow) {
    bench.SetSheets({});
    QPixmap radio(300, 560);
    radio.fill(Qt::white);
    {
        // The painter lives only in this block, so it has finished with the pixmap before the copy
        // is stored in the tool host.
        QPainter p(&radio);
        p.setBrush(QColor(70, 70, 70));
        p.drawRoundedRect(40, 120, 220, 420, 30, 30);
        p.drawRect(200, 10, 24, 110);
        p.setBrush(QColor(170, 200, 170));
        p.drawRect(80, 170, 140, 80);
        p.setPen(Qt::white);
        p.drawText(QRect(40, 300, 220, 40), Qt::AlignCenter, "radio picture 13");
    }
    tool_host.pictures[13] = radio;
    // Stand-ins for what the help and memo panes show.
    auto* page = new QLabel("Help pane: the page of the focused key", help);
    SetControlAlign(page, TAlign::Client);
    auto* note = new QLabel("Memo pane: the note of the focused key", memo);
    note->setWordWrap(true);
    SetControlAlign(note, TAlign::Client);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    page->show();
    note->show();
    help->SetBevel(TBevel::Lowered, 1);
    memo->SetBevel(TBevel::Lowered, 1);
    Env().ViewType = 0;
    Env().HelpPaneOn = 1;
    Env().MemoPaneOn = 1;
    // The window takes its size and the two split positions from the settings at opening, so they
    // are set first.
    Env().MdlImgWinWidth = 1000;
    Env().MdlImgWinHeight = 720;
    Env().MdlImgWinSplitWidth = 560;
    Env().MdlImgWinSplitHeight = 160;
    iuiMdlImgWin* win = Open();
    // The sheets in Sheets() have been replaced by an empty list; a grid of more than five rows
    // shows that a real key sheet was loaded.
    ASSERT_GT(win->Sheet()->Grid()->RowCount(), 5);
    // grab() renders the form into a pixmap of its own, so the picture does not depend on what
    // covers the window on screen.
    const QImage shot = win->Form()->grab().toImage();
    EXPECT_EQ(shot.size(), win->Form()->size());
    shot.save(QString::fromStdString(BinDir()) + "/../tests/model_image_window.png");
}

}  // namespace
