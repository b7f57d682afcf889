/*
 * Checks which owner, work area and flags a message box ends up with, using two made-up monitors
 * and a recorder that answers in place of a user. The fixture installs a fresh environment for
 * each test, and the main form set in it decides the owner and the monitor. Shown boxes are read
 * back by index, in the order of the calls.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "common/appmessage.h"
#include "common/indEnviron.h"

namespace {

class AppMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rectangles are left, top, right, bottom, so the second monitor spans x 1920 to 3200.
        // Work areas are 40 shorter than their monitors, which tells the two apart.
        SetMonitorsForTest(
            {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}}});
        const std::string dir = dir_.path().toStdString();
        env_ = std::make_unique<indEnviron>("msg-test", kAppSettingsKey, kAppSettingsKey,
                                            indEnviron::Places{SettingsStore(dir + "/u.conf", true),
                                                               SettingsStore(dir + "/m.conf", false), dir});
        previous_ = SetEnviron(env_.get());
    }
    void TearDown() override {
        // Has to happen before env_ is destroyed with the fixture, or the global pointer would
        // dangle.
        SetEnviron(previous_);
        SetMonitorsForTest({});
    }

    QTemporaryDir dir_;
    std::unique_ptr<indEnviron> env_;
    indEnviron* previous_ = nullptr;
    ScriptedMessageBoxes boxes_;
};

TEST_F(AppMessageTest, BeforeTheMainFormTheDesktopWorkAreaIsUsed) {
    boxes_.Answer(kIdYes);
    EXPECT_EQ(ShowAppMessage("Overwrite?", "PQ6110K", mb::kYesNo | mb::kTopmost), kIdYes);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].owner, nullptr);
    EXPECT_EQ(boxes_.Shown()[0].work_area, (WinRect{0, 0, 1920, 1040}));
    EXPECT_EQ(boxes_.Shown()[0].flags, mb::kYesNo | mb::kTopmost);

    // Without any settings store either.
    SetEnviron(nullptr);
    EXPECT_EQ(ShowAppMessage("x", "y", mb::kOk), kIdOk);
    EXPECT_EQ(boxes_.Shown()[1].work_area, (WinRect{0, 0, 1920, 1040}));
}

TEST_F(AppMessageTest, BoxesGoToTheMonitorOfTheirWindow) {
    QWidget main_form;
    main_form.setGeometry(2200, 100, 600, 400);
    env_->View.MainForm = &main_form;
    ShowAppMessage("text", "caption", mb::kOk);
    EXPECT_EQ(boxes_.Shown()[0].owner, &main_form);
    EXPECT_EQ(boxes_.Shown()[0].work_area, (WinRect{1920, 0, 3200, 984}));

    QWidget tool;
    tool.setGeometry(100, 100, 200, 100);
    ShowOwnedMessage(&tool, "text", "caption", mb::kOkCancel);
    EXPECT_EQ(boxes_.Shown()[1].owner, &tool);
    EXPECT_EQ(boxes_.Shown()[1].work_area, (WinRect{0, 0, 1920, 1040}));

    // A main form that is gone counts as none.
    {
        // Nothing here resets MainForm when this widget dies at the brace, so MainForm itself has
        // to notice the destruction.
        QWidget gone;
        env_->View.MainForm = &gone;
    }
    ShowAppMessage("text", "caption", mb::kOk);
    EXPECT_EQ(boxes_.Shown()[2].owner, nullptr);
}

}  // namespace
