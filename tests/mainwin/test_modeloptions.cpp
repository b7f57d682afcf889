// Model > Model options... of the real main window: the dialog opens modally on the command;
// OK stores the option word and the tree follows it; Cancel changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "cells/cellvocab.h"
#include "sheets/cuiMenu.h"
#include "tests/mainwin/mainrig.h"
#include "tools/modeloptiondialog.h"

namespace {

constexpr const char* kDigitalPage = "[St_Common]GI_Sheet_Digital_Option_Config";

// Runs the menu command and `act` on the dialog once it shows modally; a dialog still open
// after `act` is cancelled, so the test never hangs. Answers whether the dialog showed.
bool RunModelOptions(MainRig& rig, const std::function<void(TForm2&)>& act) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        shown = true;
        act(*dialog);
        if (dialog->isVisible()) dialog->Button2->click();
    });
    QAction* item = rig.Main().Menu->FindItemByCell(nullptr, cells::CL_Menu_Model_Option);
    EXPECT_NE(item, nullptr);
    if (item) item->trigger();
    rig.Settle();
    return shown;
}

TEST(ModelOptionCommand, OpensTheDialogAndTheTreeFollowsTheChoice) {
    MainRig rig({}, {}, [](indEnviron& s) { s.ModelOptionFlags = 0x040; });
    rig.MakeForm();
    rig.Show();
    ASSERT_EQ(rig.Main().Tree->FindNodeByName(kDigitalPage), nullptr);

    // Cancel after ticking the digital box: nothing changes.
    EXPECT_TRUE(RunModelOptions(rig, [](TForm2& d) {
        d.CheckBox1->setChecked(true);
        d.Button2->click();
    }));
    EXPECT_EQ(rig.Settings().ModelOptionFlags, 0x040);
    EXPECT_EQ(rig.Main().Tree->FindNodeByName(kDigitalPage), nullptr);

    // OK with NXDN digital ticked: the word holds the digital bits and the tree its pages.
    EXPECT_TRUE(RunModelOptions(rig, [](TForm2& d) {
        d.CheckBox1->setChecked(true);
        d.Button1->click();
    }));
    EXPECT_EQ(rig.Settings().ModelOptionFlags, 0x047);
    rig.Settle();
    EXPECT_NE(rig.Main().Tree->FindNodeByName(kDigitalPage), nullptr);

    // And back.
    EXPECT_TRUE(RunModelOptions(rig, [](TForm2& d) {
        d.CheckBox1->setChecked(false);
        d.Button1->click();
    }));
    EXPECT_EQ(rig.Settings().ModelOptionFlags, 0x040);
    rig.Settle();
    EXPECT_EQ(rig.Main().Tree->FindNodeByName(kDigitalPage), nullptr);
}

}  // namespace
