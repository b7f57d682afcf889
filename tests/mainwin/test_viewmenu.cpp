// The View menu's pane commands through the real main window: each item opens its pane or
// window and a second click closes it again.
#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>

#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/indEnviron.h"
#include "sheets/cuiMenu.h"
#include "tests/mainwin/mainrig.h"

namespace {

struct ViewMenuRig : MainRig {
    ViewMenuRig() {
        MakeForm();
        Show();
        form->resize(1100, 800);
        Settle();
        Main().ShowSheet("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
        Deliver();
    }
    indViewState& View() { return Settings().View; }
};

bool Shown(QWidget* w) { return w && w->isVisible(); }

TEST(ViewMenu, EachPaneItemOpensItsPaneAndASecondClickClosesIt) {
    ViewMenuRig rig;
    indEnviron& env = rig.Settings();
    // Start from all three closed, whatever the first start chose.
    if (env.HelpPaneOn == 1) rig.Click("CL_Menu_View_HelpWin");
    if (env.MemoPaneOn == 1) rig.Click("CL_Menu_View_MemoWin");
    if (env.MchWinWanted == 1) rig.Click("CL_Menu_View_MchWin");
    ASSERT_EQ(env.HelpPaneOn, 0);
    ASSERT_EQ(env.MemoPaneOn, 0);
    ASSERT_EQ(env.MchWinWanted, 0);
    EXPECT_FALSE(Shown(rig.View().HelpPane));
    EXPECT_FALSE(Shown(rig.View().MemoPane));
    EXPECT_FALSE(Shown(rig.View().MchWindowForm));

    rig.Click("CL_Menu_View_HelpWin");
    EXPECT_EQ(env.HelpPaneOn, 1);
    EXPECT_TRUE(Shown(rig.View().HelpPane));
    rig.Click("CL_Menu_View_MemoWin");
    EXPECT_EQ(env.MemoPaneOn, 1);
    EXPECT_TRUE(Shown(rig.View().MemoPane));
    rig.Click("CL_Menu_View_MchWin");
    EXPECT_EQ(env.MchWinWanted, 1);
    EXPECT_TRUE(Shown(rig.View().MchWindowForm));
    rig.form->grab().save(QString::fromStdString(std::string(PQ_BIN_DIR) + "/../tests/view-menu-panes.png"));

    rig.Click("CL_Menu_View_HelpWin");
    rig.Click("CL_Menu_View_MemoWin");
    rig.Click("CL_Menu_View_MchWin");
    EXPECT_EQ(env.HelpPaneOn, 0);
    EXPECT_EQ(env.MemoPaneOn, 0);
    EXPECT_EQ(env.MchWinWanted, 0);
    EXPECT_FALSE(Shown(rig.View().HelpPane));
    EXPECT_FALSE(Shown(rig.View().MemoPane));
    EXPECT_FALSE(Shown(rig.View().MchWindowForm));
}

// The commands open a window each time they come (two can be on their way before the first
// window exists); every window opened goes before the event hub at exit, the older ones too.
TEST(ViewMenu, WindowsOpenedTwiceAllCloseAtExit) {
    QPointer<QWidget> first[3], second[3];
    {
        ViewMenuRig rig;
        const int codes[3] = {ev::MchWindowCommand, ev::HelpPaneCommand, ev::MemoPaneCommand};
        QPointer<QWidget> indViewState::*const windows[3] = {&indViewState::MchWindowForm, &indViewState::HelpPane,
                                                             &indViewState::MemoPane};
        for (int i = 0; i < 3; ++i) {
            TheEvMan().Send(codes[i], 0, 0);
            rig.Deliver();
            first[i] = rig.View().*windows[i];
            TheEvMan().Send(codes[i], 0, 0);
            rig.Deliver();
            second[i] = rig.View().*windows[i];
            ASSERT_TRUE(first[i] && second[i]) << i;
            EXPECT_NE(first[i].data(), second[i].data()) << i;
        }
    }  // the controller and the hub go before the form, as at the program's end
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(first[i].isNull() && second[i].isNull()) << i;
}

}  // namespace
