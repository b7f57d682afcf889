// The defect exit's box: where it shows and how it is captioned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include "common/fatal.h"
#include "common/indEnviron.h"
#include "platform/messagebox.h"
#include "tests/support/testutil.h"

namespace {

// On each monitor the work area ends 40 pixels above the bottom edge, so a box placed by the full
// monitor rectangle would fail the comparisons below.
const WinRect kFirstWork{0, 0, 1920, 1040};
const WinRect kSecondWork{1920, 0, 3200, 984};

// Monitors, environment and the topmost flag are global, so TearDown puts them back for later
// tests. It runs before the members are destroyed, which takes env_ out of use before it is freed.
class DefectBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMonitorsForTest({{{0, 0, 1920, 1080}, kFirstWork}, {{1920, 0, 3200, 1024}, kSecondWork}});
        const std::string dir = dir_.path().toStdString();
        env_ = std::make_unique<indEnviron>("fatal-test", kAppSettingsKey, kAppSettingsKey,
                                            indEnviron::Places{SettingsStore(dir + "/u.conf", true),
                                                               SettingsStore(dir + "/m.conf", false), dir});
        previous_ = SetEnviron(env_.get());
    }
    void TearDown() override {
        SetFatalBoxTopmost(true);
        SetEnviron(previous_);
        SetMonitorsForTest({});
    }

    // A window shown and made the active one.
    static void Activate(QWidget& window) {
        window.show();
        window.activateWindow();
        // Activation arrives through the event loop, so the events are pumped until Qt reports
        // this window as active.
        EXPECT_TRUE(PumpEventsUntil([&] { return QApplication::activeWindow() == &window; }, 5000));
    }

    QTemporaryDir dir_;
    std::unique_ptr<indEnviron> env_;
    indEnviron* previous_ = nullptr;
    ScriptedMessageBoxes boxes_;
};

TEST_F(DefectBoxTest, ShowsOnTheMainFormsMonitorWhateverWindowIsActive) {
    QWidget main_form;
    // The main form is never shown. Its x of 2200 lies in 1920..3200, the second monitor, while
    // the active window sits on the first, so the two candidates give different answers.
    main_form.setGeometry(2200, 100, 600, 400);
    env_->View.MainForm = &main_form;
    QWidget other;
    other.setGeometry(100, 100, 300, 200);
    Activate(other);

    ShowDefectBox("GTEX Error !\nThe index 'GI_X' was not found.");
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const MessageBoxRequest& box = boxes_.Shown()[0];
    EXPECT_EQ(box.owner, &main_form);
    EXPECT_EQ(box.work_area, kSecondWork);
    EXPECT_EQ(box.caption, ProgramFileName());
    EXPECT_EQ(box.flags, mb::kOk | mb::kIconError | mb::kTopmost);
    EXPECT_EQ(box.text, "GTEX Error !\nThe index 'GI_X' was not found.");

    // Before the main form exists: the desktop's work area.
    env_->View.MainForm = nullptr;
    // With the other window hidden too, no owner is left to take a monitor from.
    other.hide();
    ShowDefectBox("early");
    EXPECT_EQ(boxes_.Shown()[1].owner, nullptr);
    EXPECT_EQ(boxes_.Shown()[1].work_area, kFirstWork);
}

TEST_F(DefectBoxTest, AFlashLoaderShowsItOverItsWindowWithoutTopmost) {
    // Without an environment there is no main form to ask for, so the active window becomes the
    // owner.
    SetEnviron(nullptr);
    SetFatalBoxTopmost(false);
    QWidget loader;
    loader.setGeometry(2400, 200, 560, 400);
    Activate(loader);
    ShowDefectBox("defect");
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].owner, &loader);
    EXPECT_EQ(boxes_.Shown()[0].work_area, kSecondWork);
    EXPECT_EQ(boxes_.Shown()[0].flags, mb::kOk | mb::kIconError);
}

}  // namespace
