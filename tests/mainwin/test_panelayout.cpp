// The layout of the main window's right area in its modes, the remembered pane heights, the
// realignment on resize, and the main form's dock tree.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "common/cmcTask.h"
#include "common/indEnviron.h"
#include "mainwin/panelayout.h"
#include "mainwin/startup.h"
#include "platform/dock.h"
#include "platform/panel.h"
#include "tests/mainwin/mainrig.h"

namespace {

TEST(PaneLayoutFor, GivesTheModeOfEveryCombination) {
    // Rows: (S, P) and V; columns: H and M, H only, M only, neither.
    struct Row {
        int s, p;
        bool v;
        int modes[4];
    } rows[] = {
        {0, 0, false, {1, 1, 1, 1}},     {0, 0, true, {1, 1, 1, 1}},      {0, 1, false, {2, 3, 4, 13}},
        {0, 1, true, {2, 3, 4, 13}},     {1, 0, false, {5, 6, 7, 8}},     {1, 0, true, {9, 10, 11, 12}},
        {1, 1, false, {5, 6, 7, 8}},     {1, 1, true, {9, 10, 11, 12}},
    };
    const bool columns[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Row& row : rows)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(indMain::PaneLayoutFor(row.s, row.p, columns[c][0], columns[c][1], row.v), row.modes[c])
                << "S=" << row.s << " P=" << row.p << " V=" << row.v << " column " << c;
}

// The program's window, shown offscreen with its panes empty. The controller's periodic task
// stays stopped: 50 ms after start-up it would open the first sheet, and with it set the sheet
// flags under the test at a moment that depends on the machine's load.
struct PaneRig : MainRig {
    PaneRig() {
        MakeForm();
        Main().ControllerTask->SetInterval(-1);
        Show();
    }
    indViewState& View() { return Settings().View; }
    // S, P and the view flags of the help pane, the memo pane and the memory-channel window.
    void Flags(int s, int p, int h, int m, int v) {
        View().MchSheetShown = s;
        View().SidePanesAllowed = p;
        Settings().HelpPaneOn = h;
        Settings().MemoPaneOn = m;
        Settings().MchWinWanted = v;
    }
    int Select(int s, int p, int h, int m, int v) {
        Flags(s, p, h, m, v);
        Main().SelectPaneLayout();
        return Main().PaneLayoutApplied;
    }
    void Resize(int w, int h) {
        form->resize(w, h);
        Settle();
    }
    int A() { return View().RightArea->height(); }
    QWidget* Sheet() { return View().SheetPane; }
    QWidget* Channel() { return View().ChannelPane; }
    QWidget* Bottom() { return View().BottomPane; }
    QWidget* Upper() { return View().UpperSplitter; }
    QWidget* Lower() { return View().LowerSplitter; }
    QWidget* Help() { return View().HelpArea; }
    QWidget* Memo() { return View().MemoArea; }
};

TEST(PaneLayout, ModesShowTheirPanesStackedInTheRightArea) {
    PaneRig rig;
    rig.Resize(900, 700);
    const int a = rig.A();
    ASSERT_GT(a, 400);
    EXPECT_EQ(rig.Select(0, 0, 1, 1, 1), 1);
    EXPECT_TRUE(rig.Channel()->isHidden());
    EXPECT_TRUE(rig.Bottom()->isHidden());
    EXPECT_EQ(rig.Sheet()->geometry(), QRect(0, 0, rig.View().RightArea->width(), a));

    EXPECT_EQ(rig.Select(1, 1, 1, 1, 1), 9);
    for (QWidget* w : {rig.Sheet(), rig.Upper(), rig.Channel(), rig.Lower(), rig.Bottom(), rig.Help(), rig.Memo()})
        EXPECT_FALSE(w->isHidden());
    // From the top: sheet, splitter, channel, splitter, bottom row; nothing overlaps.
    EXPECT_EQ(rig.Sheet()->y(), 0);
    EXPECT_EQ(rig.Upper()->y(), rig.Sheet()->height());
    EXPECT_EQ(rig.Channel()->y(), rig.Upper()->y() + 3);
    EXPECT_EQ(rig.Lower()->y(), rig.Channel()->y() + rig.Channel()->height());
    EXPECT_EQ(rig.Bottom()->y(), rig.Lower()->y() + 3);
    EXPECT_EQ(rig.Bottom()->y() + rig.Bottom()->height(), a);
    // The memo on the right of the bottom row, its splitter left of it, help the rest.
    EXPECT_EQ(rig.Memo()->x() + rig.Memo()->width(), rig.Bottom()->width());
    EXPECT_EQ(rig.View().MemoSplitter->x(), rig.Memo()->x() - 3);
    EXPECT_EQ(rig.Help()->width(), rig.View().MemoSplitter->x());

    EXPECT_EQ(rig.Select(1, 1, 0, 0, 1), 12);
    EXPECT_TRUE(rig.Bottom()->isHidden());
    EXPECT_EQ(rig.Channel()->y() + rig.Channel()->height(), a);
    EXPECT_EQ(rig.Select(1, 1, 1, 1, 0), 5);
    EXPECT_TRUE(rig.Channel()->isHidden());
    EXPECT_EQ(rig.Sheet()->height() + 3 + rig.Bottom()->height(), a);
    EXPECT_EQ(rig.Select(0, 1, 0, 1, 1), 4);
    EXPECT_TRUE(rig.Help()->isHidden());
    EXPECT_EQ(rig.Memo()->width(), rig.Bottom()->width());
}

TEST(PaneLayout, Mode9AfterAShrinkPastTheRememberedHeightsSplitsByHalvesAndQuarters) {
    PaneRig rig;
    rig.Resize(900, 760);
    ASSERT_EQ(rig.Select(1, 1, 1, 1, 1), 9);
    // The user gives the panes their heights; the idle step records them.
    SetControlHeight(rig.Sheet(), 200);
    SetControlHeight(rig.Bottom(), 150);
    rig.Main().SelectPaneLayout();
    ASSERT_EQ(rig.Settings().S_MemWinHeightWithMCHandHelp, 200);
    ASSERT_EQ(rig.Settings().S_HelpWinHeightWithMCH, 150);
    ASSERT_GE(rig.Settings().S_MchWinHeightWithHelp, 90);
    const int count = rig.Main().PaneArrangeCount;

    rig.Resize(900, 640);  // the resize handler asks for a new arrangement
    EXPECT_EQ(rig.Main().PaneLayoutApplied, 0);
    rig.Main().SelectPaneLayout();
    const int a = rig.A();
    EXPECT_EQ(rig.Main().PaneArrangeCount, count + 1);
    EXPECT_EQ(rig.Sheet()->height(), a / 2);
    EXPECT_EQ(rig.Bottom()->height(), a / 4);
    EXPECT_EQ(rig.Channel()->height(), a - a / 2 - a / 4 - 6);
}

TEST(PaneLayout, RuleBFallsBackWhenTheBottomPaneIsHigherThanTheArea) {
    PaneRig rig;
    rig.Settings().S_MemWinHeightWithHelp = 100;
    rig.Settings().S_HelpWinHeight = 5000;  // remembered on a larger screen
    rig.Main().AreaHeightBottom = 1;        // another area height than now
    ASSERT_EQ(rig.Select(0, 1, 1, 0, 1), 3);
    const int a = rig.A();
    EXPECT_EQ(rig.Bottom()->height(), a - 90);
    EXPECT_EQ(rig.Bottom()->y(), 90);
    EXPECT_EQ(rig.Lower()->y(), 87);
    EXPECT_EQ(rig.Sheet()->height(), 87);  // the client above the splitter
}

TEST(PaneLayout, Mode12OnALowWindowKeepsTheSheetPaneAtAMinus90) {
    PaneRig rig;
    rig.Settings().S_MemWinHeightWithMCH = 5000;
    ASSERT_EQ(rig.Select(1, 1, 0, 0, 1), 12);
    const int a = rig.A();
    EXPECT_EQ(rig.Sheet()->height(), a - 90);
    EXPECT_EQ(rig.Upper()->y(), a - 90);
    EXPECT_EQ(rig.Channel()->height(), 87);
}

TEST(PaneLayout, RealignOnResizeByTheHeightsOfTheLowerPanes) {
    PaneRig rig;
    rig.Settings().S_MemWinHeightWithMCHandHelp = 5000;  // larger than any area: default split
    rig.Resize(TForm1::kMinWidth, TForm1::kMinHeight);
    ASSERT_EQ(rig.Select(1, 1, 1, 1, 1), 9);
    int a = rig.A();
    ASSERT_LT(a, 360);  // a quarter and the rest are under 90
    ASSERT_LT(rig.Channel()->height(), 90);
    ASSERT_LT(rig.Bottom()->height(), 90);

    // Both under 90: bottom-aligned from the bottom up, each kept at 89 at least.
    rig.Main().RealignSidePanes();
    EXPECT_EQ(rig.Main().PaneLayoutApplied, 0);
    EXPECT_EQ(ControlAlign(rig.Sheet()), TAlign::Client);
    for (QWidget* w : {rig.Bottom(), rig.Lower(), rig.Channel(), rig.Upper()}) EXPECT_EQ(ControlAlign(w), TAlign::Bottom);
    EXPECT_EQ(rig.Bottom()->geometry().bottom(), a - 1);
    EXPECT_EQ(rig.Bottom()->height(), 89);
    EXPECT_EQ(rig.Channel()->height(), 89);
    EXPECT_EQ(rig.Channel()->y() + 89 + 3, rig.Bottom()->y());
    EXPECT_EQ(rig.Sheet()->height(), a - 89 - 89 - 6);

    // The channel pane at 90 or more takes the client area.
    ASSERT_EQ(rig.Select(1, 1, 1, 1, 1), 9);
    rig.Resize(900, 760);
    a = rig.A();
    SetControlHeight(rig.Sheet(), 100);
    SetControlHeight(rig.Bottom(), 120);
    ASSERT_GE(rig.Channel()->height(), 90);
    rig.Main().RealignSidePanes();
    EXPECT_EQ(ControlAlign(rig.Channel()), TAlign::Client);
    EXPECT_EQ(ControlAlign(rig.Sheet()), TAlign::Top);
    EXPECT_EQ(ControlAlign(rig.Bottom()), TAlign::Bottom);
    EXPECT_EQ(rig.Channel()->height(), a - 100 - 120 - 6);

    // The channel pane under 90 and the bottom pane not: the bottom pane takes the client area.
    SetControlHeight(rig.Sheet(), a - 120 - 6 - 60);
    ASSERT_LT(rig.Channel()->height(), 90);
    rig.Main().RealignSidePanes();
    EXPECT_EQ(ControlAlign(rig.Bottom()), TAlign::Client);
    EXPECT_EQ(rig.Channel()->height(), 89);
    EXPECT_EQ(rig.Channel()->y(), rig.Sheet()->height() + 3);

    // Without three rows only the arrangement is asked for.
    rig.Flags(0, 1, 1, 1, 1);
    rig.Main().PaneLayoutApplied = 3;
    rig.Main().RealignSidePanes();
    EXPECT_EQ(rig.Main().PaneLayoutApplied, 0);
    rig.Flags(0, 0, 1, 1, 1);
    rig.Main().PaneLayoutApplied = 1;
    rig.Main().RealignSidePanes();
    EXPECT_EQ(rig.Main().PaneLayoutApplied, 1);
}

TEST(PaneLayout, TurningTheMemoOffAndOnGivesAndRestoresItsWidth) {
    PaneRig rig;
    rig.Resize(900, 700);
    const int width = rig.View().RightArea->width();
    rig.View().MemoWidthLast = 0;
    rig.Select(0, 0, 1, 1, 1);
    SetControlWidth(rig.Memo(), 0);
    ASSERT_EQ(rig.Select(0, 1, 1, 1, 1), 2);
    EXPECT_EQ(rig.Memo()->width(), width / 3);  // no width to go back to: a third
    SetControlWidth(rig.Memo(), 150);
    rig.Main().SelectPaneLayout();
    EXPECT_EQ(rig.View().MemoWidthLast, 150);

    ASSERT_EQ(rig.Select(0, 1, 1, 0, 1), 3);
    EXPECT_TRUE(rig.Memo()->isHidden());
    EXPECT_EQ(rig.Memo()->width(), 0);
    EXPECT_EQ(rig.Help()->geometry(), QRect(0, 0, width, rig.Bottom()->height()));

    ASSERT_EQ(rig.Select(0, 1, 1, 1, 1), 2);
    EXPECT_EQ(rig.Memo()->width(), 150);
    EXPECT_EQ(rig.Help()->width(), width - 150 - 3);
}

TEST(PaneLayout, TheSameSelectionArrangesOnceAndRecordsTheSizesEachTime) {
    PaneRig rig;
    rig.Resize(900, 700);
    rig.Flags(0, 1, 1, 0, 1);
    const int before = rig.Main().PaneArrangeCount;
    for (int i = 0; i < 10; ++i) rig.form->IdleStep();
    EXPECT_EQ(rig.Main().PaneArrangeCount, before + 1);
    EXPECT_EQ(rig.Main().PaneLayoutApplied, 3);
    SetControlHeight(rig.Bottom(), 133);  // the user drags the splitter
    rig.form->IdleStep();
    EXPECT_EQ(rig.Main().PaneArrangeCount, before + 1);
    EXPECT_EQ(rig.Settings().S_HelpWinHeight, 133);
    EXPECT_EQ(rig.Settings().S_MemWinHeightWithHelp, rig.A() - 133 - 3);
}

TEST(PaneLayout, TheRememberedHeightsComeBackAfterARestart) {
    std::vector<int32_t> saved;
    auto heights = [](const indEnviron& e) {
        return std::vector<int32_t>{e.S_MemWinHeight,        e.S_MemWinHeightWithMCH, e.S_MemWinHeightWithHelp,
                                    e.S_MemWinHeightWithMCHandHelp, e.S_MchWinHeight, e.S_MchWinHeightWithHelp,
                                    e.S_HelpWinHeight,       e.S_HelpWinHeightWithMCH};
    };
    PaneRig rig;
    rig.Resize(900, 760);
    rig.Select(1, 1, 1, 1, 1);
    SetControlHeight(rig.Sheet(), 211);
    SetControlHeight(rig.Bottom(), 122);
    rig.Main().SelectPaneLayout();
    rig.Select(1, 1, 0, 0, 1);
    SetControlHeight(rig.Sheet(), 305);
    rig.Main().SelectPaneLayout();
    rig.Select(0, 1, 1, 0, 1);
    SetControlHeight(rig.Bottom(), 144);
    rig.Main().SelectPaneLayout();
    saved = heights(rig.Settings());
    EXPECT_EQ(saved[3], 211);
    EXPECT_EQ(saved[7], 122);
    EXPECT_EQ(saved[1], 305);
    EXPECT_EQ(saved[6], 144);

    rig.globals.reset();  // the program ends: the settings are written
    rig.form.reset();
    StartupOptions options;
    options.places = TempPlaces(rig.dir);
    options.program_folder = BinDir() + "/";
    rig.globals = std::make_unique<ProgramGlobals>(options);
    EXPECT_EQ(heights(rig.Settings()), saved);
    rig.MakeForm();
    // As the rig's own start: the controller's tick, which lays the panes out for the flags of
    // the view, runs only where the test calls it (on a loaded machine it could come in the show).
    rig.Main().ControllerTask->SetInterval(-1);
    rig.Show();
    EXPECT_EQ(heights(rig.Settings()), saved);  // building the window fills only what is 0
}

TEST(PaneLayout, ShowSheetWithCode500DocksTheThreeFormsAgainOnce) {
    PaneRig rig;
    indViewState& view = rig.View();
    auto make = [&](const char* name) {
        auto* form = new QWidget(rig.form.get(), Qt::Window);
        form->setObjectName(name);
        form->resize(200, 60);
        return form;
    };
    QWidget* sheet_control = make("sheet");
    QWidget* help = make("help");
    QWidget* mch = make("mch");
    view.MchSheetControl = sheet_control;
    view.HelpPane = help;
    view.MchWindowForm = mch;
    TDockable::Of(sheet_control)->ManualDock(view.ChannelPane, TAlign::Client);
    TDockable::Of(help)->ManualDock(view.HelpArea, TAlign::Client);
    TDockable::Of(mch)->ManualFloat(QRect(10, 10, 200, 80));  // one of them floats: nothing happens
    rig.Main().PaneArrangeCode = 500;
    rig.Main().ShowSheet("GI_Sheet_TopPage");
    EXPECT_EQ(rig.Main().PaneArrangeCode, 500);
    EXPECT_FALSE(TDockable::Of(mch)->Docked());

    TDockable::Of(mch)->ManualDock(view.SheetPane, TAlign::Right);
    rig.Main().ShowSheet("GI_Sheet_TopPage");
    EXPECT_EQ(rig.Main().PaneArrangeCode, 0);
    EXPECT_EQ(TDockable::Of(sheet_control)->HostDockSite(), view.SheetPane.data());
    EXPECT_EQ(TDockable::Of(sheet_control)->DockSide(), TAlign::Client);
    EXPECT_EQ(TDockable::Of(help)->HostDockSite(), view.SheetPane.data());
    EXPECT_EQ(TDockable::Of(help)->DockSide(), TAlign::Bottom);
    EXPECT_EQ(TDockable::Of(mch)->DockSide(), TAlign::Bottom);

    // Once: moved elsewhere, they stay there at the next sheet.
    TDockable::Of(help)->ManualDock(view.HelpArea, TAlign::Client);
    rig.Main().ShowSheet("GI_Sheet_TopPage");
    EXPECT_EQ(TDockable::Of(help)->HostDockSite(), view.HelpArea.data());
    view.HelpPane = nullptr;
    view.MchWindowForm = nullptr;
    view.MchSheetControl = nullptr;
}

TEST(MainDockTree, APressInTheSheetPaneRaisesTheFloatingChannelWindowOverTheMainForm) {
    PaneRig rig;
    indViewState& view = rig.View();
    ASSERT_NE(dynamic_cast<TMyDockTree*>(DockTreeOf(view.SheetPane)), nullptr);
    auto* form = new QWidget(rig.form.get(), Qt::Window);
    form->resize(200, 60);
    view.MchWindowForm = form;
    TDockable* dock = TDockable::Of(form);
    dock->ManualFloat(QRect(30, 30, 200, 80));
    std::vector<QWidget*> raised;
    SetRaiseWindowHook([&](QWidget* w) { raised.push_back(w); });
    auto press = [&] {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), view.SheetPane->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.SheetPane, &event);
    };
    view.MchSheetShown = 0;
    press();
    EXPECT_TRUE(raised.empty());  // not the channel sheet
    view.MchSheetShown = 1;
    press();
    EXPECT_EQ(raised, (std::vector<QWidget*>{rig.form.get(), dock->Frame()}));
    raised.clear();
    dock->ManualDock(view.SheetPane, TAlign::Bottom);
    press();
    EXPECT_TRUE(raised.empty());  // docked: nothing to raise
    SetRaiseWindowHook({});
    view.MchWindowForm = nullptr;
}

TEST(MainDockTree, TheDockedChannelSheetShowsOneLineAlongItsTop) {
    PaneRig rig;
    indViewState& view = rig.View();
    auto* control = new QWidget(rig.form.get(), Qt::Window);
    control->resize(300, 100);
    view.MchSheetControl = control;
    TDockable::Of(control)->ManualDock(view.SheetPane, TAlign::Client);
    const QImage strip = TDockable::Of(control)->CaptionStrip()->grab().toImage();
    const QRgb dark = QApplication::palette().color(QPalette::Dark).rgb();
    const QRgb background = strip.pixel(strip.width() / 2, strip.height() - 1);
    for (int x = 0; x < strip.width(); x += 37) EXPECT_EQ(strip.pixel(x, 0), dark) << x;
    for (int y = 1; y < strip.height(); ++y) EXPECT_EQ(strip.pixel(strip.width() / 2, y), background) << y;
    // Another control gets the grip.
    auto* other = new QWidget(rig.form.get(), Qt::Window);
    other->resize(300, 100);
    TDockable::Of(other)->ManualDock(view.SheetPane, TAlign::Top);
    const QImage grip = TDockable::Of(other)->CaptionStrip()->grab().toImage();
    int dark_rows = 0;
    for (int y = 0; y < grip.height(); ++y)
        if (grip.pixel(grip.width() / 2, y) == dark) ++dark_rows;
    EXPECT_GT(dark_rows, 1);
    view.MchSheetControl = nullptr;
}

}  // namespace

namespace {

// Pictures of the window in modes 2, 9 and 12, the side panes marked by placeholders.
TEST(PaneLayoutPictures, Modes2And9And12) {
    PaneRig rig;
    rig.Resize(900, 640);
    auto placeholder = [](QWidget* pane, const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), pane);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xE8));
        label->setPalette(palette);
        SetControlAlign(label, TAlign::Client);
    };
    placeholder(rig.Channel(), "memory-channel pane");
    placeholder(rig.Help(), "help area");
    placeholder(rig.Memo(), "memo area");
    struct Shot {
        int flags[5];
        int mode;
        const char* file;
    } shots[] = {{{0, 1, 1, 1, 1}, 2, "panes-mode2.png"},
                 {{1, 1, 1, 1, 1}, 9, "panes-mode9.png"},
                 {{1, 1, 0, 0, 1}, 12, "panes-mode12.png"}};
    for (const Shot& s : shots) {
        rig.Main().ShowSheet("GI_Sheet_TopPage");
        ASSERT_EQ(rig.Select(s.flags[0], s.flags[1], s.flags[2], s.flags[3], s.flags[4]), s.mode);
        for (QWidget* w : {rig.Sheet(), rig.Channel(), rig.Bottom()}) {
            if (!w->isHidden()) {
                EXPECT_TRUE(w->isVisible());
            }
        }
        const QImage picture = rig.form->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QString::fromStdString(BinDir() + "/../tests/" + s.file))) << s.file;
    }
}

}  // namespace
