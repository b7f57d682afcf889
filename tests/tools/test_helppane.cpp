// The help pane on stand-in panels: when it navigates, what a link writes back, its events,
// docking and floating from its menu, the floating size, the focus going back to the sheet,
// and a picture of it docked beside the memo pane.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "cells/casekit.h"
#include "common/eventcodes.h"
#include "common/textutil.h"
#include "tests/tools/panesfixture.h"
#include "tools/helpbrowser.h"
#include "tools/iuiWinMemo.h"
#include "tools/iuiWinPopupHelp.h"
#include "tools/memostore.h"

namespace {

// The pane is built by Build() and not in the constructor, because the tests first set the page,
// the float mark or the sizes that building reads.
class HelpPane : public PanesTest {
protected:
    // This runs before the base fixture is torn down, so the pane goes while the panels it sits on
    // still exist. After a test has closed the pane the pointer is null, and deleting null does
    // nothing.
    ~HelpPane() override { delete pane.data(); }

    // The old pointer is simply overwritten, so a test that builds more than once must delete the
    // pane in between.
    void Build() { pane = new iuiWinPopupHelp(texts.Table()); }
    int Navigations() { return pane->NavigationCount(); }
    // Sends event 116 the way a cell change does. The pane handles it before SendText returns, so
    // callers can check the result on the next line.
    void ShowCellPage(const std::string& page) {
        env->View.HelpPageName = page;
        events.Hub().SendText(ev::ShowCellHelp, "");
    }
    std::string Shown() { return pane->Browser()->PageName(); }

    // Becomes null when the pane is destroyed, which is how the closing tests see that it is
    // really gone.
    QPointer<iuiWinPopupHelp> pane;
};

TEST_F(HelpPane, BuildsDockedInTheHelpAreaShowingTheCellsPage) {
    env->View.HelpPageName = "memo.htm";
    Build();
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_EQ(pane->Form()->parentWidget(), help_area);
    EXPECT_EQ(env->View.HelpPane.data(), pane->Form());
    EXPECT_EQ(pane->Form()->geometry(), help_area->contentsRect());
    EXPECT_EQ(Shown(), "memo.htm");
    EXPECT_EQ(env->View.MainHelpPage, "memo.htm");
    // A browser that took the focus would draw the keyboard away from the sheet.
    EXPECT_EQ(pane->Browser()->focusPolicy(), Qt::NoFocus);
    // Whole lists are compared, so the order counts and an extra call fails the test too.
    const std::vector<std::string> calls{"arrange", "dock", "clear"};
    EXPECT_EQ(tool_host.pane_calls, calls);
}

TEST_F(HelpPane, BuildsFloatingWhenAskedOrWhileTheBottomPaneIsBorrowed) {
    for (int borrowed : {0, 1}) {
        // Each round has just one reason to float: first the mark is 1 with the bottom pane free,
        // then the mark is 0 and only the borrowed pane is left as the cause.
        env->PHelpFloatingCheck = borrowed ? 0 : 1;
        env->View.BottomPaneBorrowed = borrowed;
        Build();
        EXPECT_FALSE(pane->IsDocked()) << borrowed;
        EXPECT_TRUE(pane->Form()->isWindow()) << borrowed;
        EXPECT_TRUE(pane->Form()->windowFlags().testFlag(Qt::Tool)) << borrowed;
        delete pane.data();
    }
}

TEST_F(HelpPane, FloatingSizeComesFromThePopupKeysWhenAStoredSizeIsZero) {
    const QSize popup(LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Width", 0)),
                      LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Height", 0)));
    // One zero is enough to drop both stored numbers: 500 x 0 gives the pop-up size, not 500
    // beside the pop-up height.
    struct Case {
        int width, height;
        QSize expected;
    } cases[] = {{0, 0, popup}, {500, 0, popup}, {0, 400, popup}, {500, 400, {500, 400}}};
    env->PHelpFloatingCheck = 1;
    for (const Case& c : cases) {
        env->FloatPHelpWinWidth = c.width;
        env->FloatPHelpWinHeight = c.height;
        Build();
        EXPECT_EQ(pane->FloatingSize(), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(pane->Form()->size(), c.expected) << c.width << "x" << c.height;
        // Building writes the size it used back to the settings, which is why every case sets both
        // numbers again.
        EXPECT_EQ(QSize(env->FloatPHelpWinWidth, env->FloatPHelpWinHeight), c.expected);
        delete pane.data();
    }
}

TEST_F(HelpPane, NavigatesOnlyWhenThePageCanHaveChanged) {
    env->View.HelpPageName = "memo.htm";
    Build();
    // The steps run in order, each on the state the last one left. A docked pane navigates when
    // the page or the language has changed, a floating one on every event, even for the same page.
    // The page skipped under the modal window, gps.htm, is shown by the next event after it
    // closes, although the page name is not set again.
    struct Step {
        const char* what;
        std::function<void()> change;
        int navigations;  // added by the step's event 116
        std::string shown;
    } steps[] = {
        {"docked, same page", [] {}, 0, "memo.htm"},
        {"docked, new page", [this] { env->View.HelpPageName = "keys.htm"; }, 1, "keys.htm"},
        {"modal window open", [this] { env->CountModalWindow(1); env->View.HelpPageName = "gps.htm"; }, 0,
         "keys.htm"},
        {"modal window closed", [this] { env->CountModalWindow(0); }, 1, "gps.htm"},
        {"empty page", [this] { env->View.HelpPageName.clear(); }, 1, "index.htm"},
        {"floating, same page", [this] { pane->Float(); env->View.HelpPageName = "gps.htm"; }, 1, "gps.htm"},
        {"floating again", [] {}, 1, "gps.htm"},
        {"docked again", [this] { pane->Dock(); }, 0, "gps.htm"},
        {"bottom pane borrowed", [this] { env->View.BottomPaneBorrowed = 1; env->View.HelpPageName = "memo.htm"; },
         1, "memo.htm"},
        {"language switch", [this] {
             // The pane is docked and its page name is still memo.htm, so the one navigation of
             // this step comes from the language alone.
             env->View.BottomPaneBorrowed = 0;
             languages.Select(1);
         }, 1, "memo.htm"},
    };
    for (Step& s : steps) {
        s.change();
        // Counted after the change, so that a navigation made by Float() or Dock() itself is not
        // charged to the event.
        const int before = Navigations();
        events.Hub().SendText(ev::ShowCellHelp, "");
        EXPECT_EQ(Navigations() - before, s.navigations) << s.what;
        EXPECT_EQ(Shown(), s.shown) << s.what;
    }
    // The borrowed bottom pane kept the main window's page; the new language's page shows.
    EXPECT_EQ(env->View.MainHelpPage, "memo.htm");
    // The page is called memo.htm in both languages; only its text tells which folder it came
    // from.
    EXPECT_EQ(pane->Browser()->toPlainText().toStdString(), "Notizen");
    EXPECT_EQ(env->View.HelpPaneShownPage, "memo.htm");
}

TEST_F(HelpPane, MainHelpPageStaysWhileTheBottomPaneIsBorrowed) {
    env->View.HelpPageName = "memo.htm";
    Build();
    env->View.BottomPaneBorrowed = 1;
    // The pane shows keys.htm, but the main window's page is left alone until the bottom pane is
    // given back.
    ShowCellPage("keys.htm");
    EXPECT_EQ(env->View.MainHelpPage, "memo.htm");
    env->View.BottomPaneBorrowed = 0;
    ShowCellPage("gps.htm");
    EXPECT_EQ(env->View.MainHelpPage, "gps.htm");
}

TEST_F(HelpPane, LinkWritesThePageWithItsFragmentBack) {
    Build();
    ShowCellPage("helppane.htm");
    // Emitting the signal stands for a click. A bare fragment is resolved against the page shown,
    // so the name written back is helppane.htm#menu.
    emit pane->Browser()->anchorClicked(QUrl("#menu"));
    EXPECT_EQ(env->View.HelpPageName, "helppane.htm#menu");
    emit pane->Browser()->anchorClicked(QUrl("memo.htm"));
    EXPECT_EQ(env->View.HelpPageName, "memo.htm");
    // Links out of the folder are not followed.
    for (const char* link : {"../../PQ6110KA.OVL", "https://example.com/", "file:///etc/passwd", "/etc/passwd"}) {
        // A refused link must change neither the stored page nor the shown one, so each case
        // starts again from memo.htm.
        emit pane->Browser()->anchorClicked(QUrl(link));
        EXPECT_EQ(env->View.HelpPageName, "memo.htm") << link;
        EXPECT_EQ(Shown(), "memo.htm") << link;
    }
}

TEST_F(HelpPane, EventsHideShowDockZoomAndClose) {
    // A docked pane is a child widget, and isVisible() is true only when its parents are shown as
    // well.
    window.show();
    Build();
    ASSERT_TRUE(pane->Form()->isVisible());

    // Building has recorded calls of its own; clearing them leaves just those of the event under
    // test.
    tool_host.pane_calls.clear();
    events.Hub().SendText(ev::HideHelpPane, "");
    EXPECT_FALSE(pane->Form()->isVisible());
    EXPECT_EQ(tool_host.pane_calls, std::vector<std::string>{"save"});
    events.Hub().SendText(ev::DockHelpPane, "");  // shows what 121 hid
    EXPECT_TRUE(pane->Form()->isVisible());

    events.Hub().SendText(ev::HideHelpPane, "");
    tool_host.pane_calls.clear();
    events.Hub().SendText(ev::ShowHelpPane, "");
    EXPECT_TRUE(pane->Form()->isVisible());
    EXPECT_EQ(tool_host.pane_calls, (std::vector<std::string>{"arrange", "dock"}));

    // 120 docks a floating pane while "PHelp FloatingCheck" is 0.
    pane->Float();
    // Float() has set the mark to 1, and while it stands event 120 leaves the pane floating;
    // cleared by hand, the same event docks it.
    ASSERT_EQ(env->PHelpFloatingCheck, 1);
    events.Hub().SendText(ev::DockHelpPane, "");
    EXPECT_FALSE(pane->IsDocked());
    env->PHelpFloatingCheck = 0;
    events.Hub().SendText(ev::DockHelpPane, "");
    EXPECT_TRUE(pane->IsDocked());

    // 115 moves only a floating pane, and shows the page.
    env->View.PopupHelpPosition = QPoint(321, 123);
    ShowCellPage("memo.htm");
    const QRect docked = pane->Form()->geometry();
    events.Hub().SendText(ev::PlaceHelpPane, "");
    EXPECT_EQ(pane->Form()->geometry(), docked);
    pane->Float();
    // Taken before the event to show that placing moves the pane without resizing it.
    const QSize size = pane->Form()->size();
    env->View.HelpPageName = "keys.htm";
    events.Hub().SendText(ev::PlaceHelpPane, "");
    EXPECT_EQ(pane->Form()->pos(), QPoint(321, 123));
    EXPECT_EQ(pane->Form()->size(), size);
    EXPECT_EQ(Shown(), "keys.htm");

    // 118: the base font × (percentage + 20) / 100.
    const qreal base = pane->Browser()->font().pointSizeF() * 100.0 / (env->FontSizePercentage + 20);
    // The line above divides the present factor out of the font to get the base. At 130 the factor
    // is (130 + 20) / 100 = 1.5.
    env->FontSizePercentage = 130;
    events.Hub().Send(ev::ApplyHelpZoom);
    EXPECT_NEAR(pane->Browser()->font().pointSizeF(), base * 1.5, 0.01);

    // 114 closes it: the wish and the float mark are cleared, the sizes kept, the pane released.
    env->HelpPaneOn = 1;
    env->View.HelpPaneCreated = 1;
    tool_host.save_bounds_on_close = true;
    tool_host.pane_calls.clear();
    events.Hub().SendText(ev::CloseHelpPane, "");
    // The view lets go of the pane at once, but the object itself lives until the deferred deletes
    // run below.
    EXPECT_TRUE(env->View.HelpPane.isNull());
    EXPECT_EQ(env->HelpPaneOn, 0);
    EXPECT_EQ(env->PHelpFloatingCheck, 0);
    EXPECT_EQ(QSize(env->FloatPHelpWinWidth, env->FloatPHelpWinHeight), size);
    EXPECT_EQ(env->DockPHelpWinHeight, bottom_pane->height());
    EXPECT_EQ(tool_host.pane_calls, std::vector<std::string>{"save"});
    RunDeferredDeletes();
    EXPECT_TRUE(pane.isNull());
    EXPECT_EQ(env->View.HelpPaneCreated, 0);
}

TEST_F(HelpPane, ClosingWithTheMainWindowKeepsTheWish) {
    env->PHelpFloatingCheck = 1;
    Build();
    env->HelpPaneOn = 1;
    // Event 114 clears the wish and the float mark; a close that is part of the main window
    // closing must leave both as they were.
    env->View.WindowsClosing = 1;
    pane->Form()->close();
    env->View.WindowsClosing = 0;
    EXPECT_EQ(env->HelpPaneOn, 1);
    EXPECT_EQ(env->PHelpFloatingCheck, 1);
    RunDeferredDeletes();
    EXPECT_TRUE(pane.isNull());
}

TEST_F(HelpPane, MenuFloatsAndDocksWithTheEndOfDockingSteps) {
    Build();
    EXPECT_TRUE(pane->Browser()->MenuTexts().contains("Float"));
    // Just the first five entries are fixed here, "-" being a separator; the entry to float or
    // dock is looked for anywhere in the menu.
    EXPECT_EQ(pane->Browser()->MenuTexts().mid(0, 5),
              (QStringList{"Back", "Forward", "-", "Copy", "Select All"}));
    tool_host.pane_calls.clear();
    pane->Float();
    EXPECT_FALSE(pane->IsDocked());
    EXPECT_EQ(env->PHelpFloatingCheck, 1);
    EXPECT_EQ(tool_host.pane_calls, std::vector<std::string>{"clear"});
    EXPECT_TRUE(pane->Browser()->MenuTexts().contains("Dock"));
    EXPECT_EQ(pane->Form()->size(), pane->FloatingSize());

    // A floating resize is remembered.
    pane->Form()->resize(610, 410);
    EXPECT_EQ(QSize(env->FloatPHelpWinWidth, env->FloatPHelpWinHeight), QSize(610, 410));

    tool_host.pane_calls.clear();
    pane->Dock();
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_EQ(env->PHelpFloatingCheck, 0);
    // Docking clears first and then runs the same "arrange", "dock" pair as showing a docked pane.
    EXPECT_EQ(tool_host.pane_calls, (std::vector<std::string>{"clear", "record", "arrange", "dock"}));
}

TEST_F(HelpPane, PressInTheBrowserGivesTheFocusBackToTheSheet) {
    window.show();
    QWidget borrowed_sheet(&window);
    borrowed_sheet.setFocusPolicy(Qt::StrongFocus);
    borrowed_sheet.show();
    env->View.BorrowedPaneSheetPanel = &borrowed_sheet;
    Build();
    struct Case {
        int borrowed;
        Qt::MouseButton button;
        QWidget* focused;
    } cases[] = {{0, Qt::LeftButton, sheet_pane}, {1, Qt::RightButton, &borrowed_sheet}, {0, Qt::RightButton, sheet_pane}};
    for (const Case& c : cases) {
        // Takes the focus off the sheets, so that what is found afterwards comes from this case's
        // press. focusWidget() answers for the window even when the desktop has not made it
        // active.
        window.setFocus();
        env->View.BottomPaneBorrowed = c.borrowed;
        QTest::mousePress(pane->Browser()->viewport(), c.button, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseRelease(pane->Browser()->viewport(), c.button, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(window.focusWidget(), c.focused) << c.borrowed;
    }
    // borrowed_sheet ends with this body, so the flag goes back to 0 before the fixture is torn
    // down.
    env->View.BottomPaneBorrowed = 0;
}

TEST_F(HelpPane, PictureDockedBesideTheMemoPane) {
    window.resize(900, 600);
    window.show();
    auto* memo = new iuiWinMemo(texts.Table());
    // Stored before event 125 is sent, so that the memo pane finds a note to show in the picture.
    StoreMemo("CL_Mch_FreqR", QStringLiteral("Receive frequency checked with the site engineer.\nKeep on the "
                                             "repeater's input."));
    env->View.MemoSection = "CL_Mch_FreqR";
    env->View.MemoCellId = 500;
    events.Hub().SendText(ev::ShowCellMemo, "");
    env->View.HelpPageName = "channels.htm";
    Build();
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const std::string path = BinDir() + "/../tests/helppane.png";
    // The picture is for looking at; the test asks only that it was taken and could be saved.
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    // The fixture's destructor deletes the help pane alone, so the memo pane must go here.
    delete memo;
}

}  // namespace
