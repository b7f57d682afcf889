// Help from the folder of pages: the contents viewer, the context pop-up's place on injected
// monitors, the panes it brings up or refreshes, and the boxes of its results.
#include <gtest/gtest.h>

#include "cells/casekit.h"
#include "common/eventcodes.h"
#include "common/textutil.h"
#include "platform/messagebox.h"
#include "tests/tools/panesfixture.h"
#include "tools/cuiHtmlHelp.h"
#include "tools/helpbrowser.h"

namespace {

class HtmlHelp : public PanesTest {
protected:
    HtmlHelp() {
        // The primary monitor, and one left of it with its task bar at the bottom.
        SetMonitorsForTest({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}});
        cuiHtmlHelp::SetCursorSource([this] { return cursor; });
    }
    ~HtmlHelp() override {
        cuiHtmlHelp::SetCursorSource(nullptr);
        SetMonitorsForTest({});
    }
    std::string Folder() { return cells::HelpFilePath(); }
    int Width() { return LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Width", 0)); }
    int Height() { return LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Height", 0)); }

    QPoint cursor{800, 300};
    ScriptedMessageBoxes boxes;
    cuiHtmlHelp help;
};

TEST_F(HtmlHelp, PopupPlaceKeepsThePopupOnTheMonitorUnderTheCursor) {
    const WinRect primary{0, 0, 1920, 1040};
    const WinRect left{-1280, 0, 0, 984};
    struct Case {
        QPoint cursor;
        WinRect work;
        QPoint place;
    } cases[] = {
        {{800, 300}, primary, {600, 300}},     // centred under the cursor
        {{100, 300}, primary, {0, 300}},       // not past the left edge
        {{1850, 300}, primary, {1520, 300}},   // not past the right edge
        {{800, 900}, primary, {600, 600}},     // above the cursor when it does not fit below
        {{800, 200}, {0, 0, 1920, 400}, {600, 100}},  // no room above either: at the bottom
        {{-1200, 300}, left, {-1280, 300}},    // the monitor left of the primary
        {{-640, 300}, left, {-840, 300}},
        {{-100, 900}, left, {-400, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cuiHtmlHelp::PopupPlace(c.cursor, 400, 300, c.work), c.place)
            << c.cursor.x() << "," << c.cursor.y();
}

TEST_F(HtmlHelp, ContextPopupShowsTheMappedPageAndBringsUpBothPanes) {
    cursor = QPoint(-640, 500);
    EXPECT_EQ(help.ShowContextPopup(Folder(), 1), cuiHtmlHelp::kShown);
    ASSERT_NE(help.Popup(), nullptr);
    EXPECT_TRUE(help.Popup()->isVisible());
    EXPECT_TRUE(help.Popup()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(help.PopupBrowser()->PageName(), *ContextMapPage(Folder(), 1));
    const QPoint place = cuiHtmlHelp::PopupPlace(cursor, Width(), Height(), {-1280, 0, 0, 984});
    EXPECT_EQ(help.Popup()->geometry(), QRect(place, QSize(Width(), Height())));
    EXPECT_EQ(env->View.PopupHelpPosition, place);
    EXPECT_TRUE(boxes.Shown().empty());

    // Without panes: both are asked for (posted) and marked as opened.
    events.Tick();
    EXPECT_EQ(events.EventsOf(ev::HelpPaneCommand).size(), 1u);
    EXPECT_EQ(events.EventsOf(ev::MemoPaneCommand).size(), 1u);
    EXPECT_EQ(env->View.HelpPaneCreated, 1);
    EXPECT_EQ(env->View.MemoPaneCreated, 1);

    // With both panes: they are told at once to move and refresh.
    QWidget help_pane, memo_pane;
    env->View.HelpPane = &help_pane;
    env->View.MemoPane = &memo_pane;
    events.Clear();
    cursor = QPoint(1000, 100);
    EXPECT_EQ(help.ShowPagePopup(Folder(), "memo.htm"), cuiHtmlHelp::kShown);
    EXPECT_EQ(events.EventsOf(ev::PlaceHelpPane).size(), 1u);
    EXPECT_EQ(events.EventsOf(ev::ShowCellMemo).size(), 1u);
    events.Tick();
    EXPECT_TRUE(events.EventsOf(ev::HelpPaneCommand).empty());
    EXPECT_TRUE(events.EventsOf(ev::MemoPaneCommand).empty());
    // The one pop-up is reused where it was, keeping its size.
    EXPECT_EQ(help.PopupBrowser()->PageName(), "memo.htm");
    EXPECT_EQ(help.Popup()->size(), QSize(Width(), Height()));
    EXPECT_EQ(env->View.PopupHelpPosition, QPoint(1000 - Width() / 2, 100));
    env->View.HelpPane = nullptr;
    env->View.MemoPane = nullptr;
}

TEST_F(HtmlHelp, MissingTopicWarnsAndShowsTheEarlierPopupAgain) {
    // Without an earlier pop-up nothing shows, also the second time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(help.ShowContextPopup(Folder(), 9999), cuiHtmlHelp::kNoTopic);
        EXPECT_FALSE(help.Popup()->isVisible());
    }
    ASSERT_EQ(help.ShowContextPopup(Folder(), 1), cuiHtmlHelp::kShown);
    const std::string shown = help.PopupBrowser()->PageName();
    for (int topic : {0, 9999}) {
        EXPECT_EQ(help.ShowContextPopup(Folder(), topic), cuiHtmlHelp::kNoTopic);
        EXPECT_TRUE(help.Popup()->isVisible());
        EXPECT_EQ(help.PopupBrowser()->PageName(), shown);
    }
    EXPECT_EQ(help.ShowPagePopup(Folder(), ""), cuiHtmlHelp::kNoTopic);
    EXPECT_EQ(help.ShowPagePopup(Folder(), "../../PQ6110KA.OVL"), cuiHtmlHelp::kNoTopic);
    ASSERT_EQ(boxes.Shown().size(), 6u);
    EXPECT_EQ(boxes.Shown()[0].text, LookupText("GI_Sys_HtmlHelp_Error", 1));
    EXPECT_EQ(boxes.Shown()[0].caption, LookupText("GI_Sys_AppTitle", 0));
    EXPECT_EQ(boxes.Shown()[0].flags, mb::kOk | mb::kIconWarning | mb::kTopmost);
}

TEST_F(HtmlHelp, MissingFolderIsAnErrorNamingIt) {
    const std::string gone = Path("no-help");
    EXPECT_EQ(help.ShowContents(gone), cuiHtmlHelp::kNoFolder);
    EXPECT_EQ(help.ShowContextPopup(gone, 1), cuiHtmlHelp::kNoFolder);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const MessageBoxRequest& box : boxes.Shown()) {
        EXPECT_EQ(box.text, FormatTextArgs(LookupText("GI_Sys_HtmlHelp_Error", 0), {gone}));
        EXPECT_NE(box.text.find(gone), std::string::npos);
        EXPECT_EQ(box.flags, mb::kOk | mb::kIconError | mb::kTopmost);
    }
    EXPECT_FALSE(help.Popup()->isVisible());
    // Results 0 and 3 show nothing.
    cuiHtmlHelp::ReportResult(gone, cuiHtmlHelp::kShown);
    cuiHtmlHelp::ReportResult(gone, cuiHtmlHelp::kNoHelp);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(HtmlHelp, ContentsOpenOneViewerWithBackAndForward) {
    EXPECT_EQ(help.ShowContents(Folder()), cuiHtmlHelp::kShown);
    QWidget* viewer = help.Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    HelpBrowser* browser = help.ViewerBrowser();
    EXPECT_EQ(browser->PageName(), "index.htm");
    emit browser->anchorClicked(QUrl("memo.htm"));
    EXPECT_EQ(browser->PageName(), "memo.htm");
    emit browser->anchorClicked(QUrl("https://example.com/"));  // links out are not followed
    EXPECT_EQ(browser->PageName(), "memo.htm");
    browser->backward();
    EXPECT_EQ(browser->PageName(), "index.htm");
    EXPECT_EQ(help.ShowContents(Folder()), cuiHtmlHelp::kShown);
    EXPECT_EQ(help.Viewer(), viewer);
    help.CloseAll();
    EXPECT_EQ(help.Viewer(), nullptr);
    EXPECT_EQ(help.Popup(), nullptr);
}

}  // namespace
