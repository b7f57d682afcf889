// What the main controller does for the tool windows: the key-load window's hand-over of the
// bottom-pane layout, kept once and taken by the next sheet that shows the panes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/indEnviron.h"
#include "mainwin/indMain.h"
#include "platform/panel.h"
#include "tests/mainwin/mainrig.h"

namespace {

std::vector<std::string> PaneSheet() {
    return {"#GI_Sheet_TestPanes_Style", "(NoPrint)", "#GI_Sheet_TestPanes_BasicCell", "{<}",
            "#GI_Sheet_TestPanes_Cells", "A{S}|B{S}"};
}

TEST(ToolWindowHandOver, KeptOnceAndTakenByTheNextSheetWithPanes) {
    QTemporaryDir data;
    MainRig rig(DataWithExtraTexts(data, PaneSheet()));
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    main.ShowSheet("GI_Sheet_TopPage");
    EXPECT_FALSE(main.HelpPaneWanted());
    main.HandOverPaneLayout({TAlign::Bottom, 40, 123, 77});
    main.HandOverPaneLayout({TAlign::Bottom, 1, 2, 3});  // one not yet used is kept
    ASSERT_TRUE(main.PaneHandOver);
    EXPECT_EQ(main.PaneHandOver->height, 123);
    main.ShowSheet("GI_Sheet_TopPage");  // no panes: still held
    ASSERT_TRUE(main.PaneHandOver);
    main.ShowSheet("GI_Sheet_TestPanes");
    EXPECT_TRUE(main.HelpPaneWanted());
    EXPECT_FALSE(main.PaneHandOver);
    EXPECT_EQ(ControlAlign(rig.Settings().View.BottomPane), TAlign::Bottom);
}

}  // namespace
