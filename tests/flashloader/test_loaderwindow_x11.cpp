// Enter and Space in the real loader window under a real X server, typed with xdotool, so that the keys
// and the key's auto-repeat reach the window as the window system delivers them, against the
// simulated boot loader whose first run fails at the bit-rate step (an error box):
// - Enter held 1.5 s on the error box closes it and starts no run;
// - a short Enter on the box, then one Enter at the prompt a second later starts a run;
// - Enter held at the prompt while the first run fails starts that run only;
// - an error box that opens while Enter is held waits for a new Enter;
// - Space held on the error box closes it as the key goes up and starts no run, and one Space
//   at the prompt starts a run;
// - Space or Enter held since before the window showed starts no run.
//
// Each test runs in two processes: the test program starts an X server of its own with a
// window manager (XSession) and runs the same test again on that display with the xcb
// platform; there the window runs and the keys are typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>
#include <functional>
#include <memory>

#include "tests/flashloader/windowrun.h"
#include "tests/support/xsession.h"

namespace {

// Set in the environment of the test's second process, the one on the X display.
constexpr const char* kOnDisplay = "PQ_TEST_ON_X_DISPLAY";
// Limits of waits that end as soon as their condition holds.
constexpr int kCaseLimitMs = 120000;
constexpr int kProcessLimitMs = 300000;

bool OnDisplay() {
    return qEnvironmentVariableIsSet(kOnDisplay);
}

// Runs the current test again in a process on an X display of its own; the test passes when it
// passes there.
void RunOnDisplay() {
    XSession session;
    ASSERT_TRUE(session.Ready()) << session.Error();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
    QProcessEnvironment env = session.Environment();
    env.insert(QString::fromLatin1(kOnDisplay), QStringLiteral("1"));
    QProcess test;
    session.StartTestProgram(test, env, {QStringLiteral("--gtest_filter=") + name, QStringLiteral("--gtest_repeat=1")});
    // On a time-out: the windows still shown and a picture of the screen, named by WaitForEnd.
    const testing::AssertionResult finished = session.WaitForEnd(test, kProcessLimitMs);
    if (!finished) {
        test.kill();
        test.waitForFinished();
    }
    // Indented, so that its lines are not taken for this process's own.
    const std::string output = "  | " + test.readAll().replace("\n", "\n  | ").toStdString();
    ASSERT_TRUE(finished) << "the test on " << session.Display().toStdString() << ", its output:\n" << output;
    EXPECT_EQ(test.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(test.exitCode(), 0) << output;
    EXPECT_NE(output.find("[       OK ] " + name.toStdString()), std::string::npos) << output;
}

// xdotool on the display: keys go through the X server as from a keyboard. One command line
// at a time, without waiting, so that the window goes on meanwhile.
class Keyboard {
public:
    ~Keyboard() {
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    void Type(const QStringList& args) {
        EXPECT_TRUE(Idle()) << args.join(' ').toStdString();
        process_.start(QStringLiteral("xdotool"), args);
        EXPECT_TRUE(process_.waitForStarted(10000)) << "xdotool did not start";
    }
    bool Idle() const { return process_.state() == QProcess::NotRunning; }

private:
    QProcess process_;
};

// "keydown Return, sleep 1.5, keyup Return".
QStringList HeldEnter() {
    return {QStringLiteral("keydown"), QStringLiteral("Return"), QStringLiteral("sleep"), QStringLiteral("1.5"),
            QStringLiteral("keyup"), QStringLiteral("Return")};
}

// One Enter, pressed and released as xdotool types a key.
QStringList Enter() {
    return {QStringLiteral("key"), QStringLiteral("Return")};
}

// One Space, pressed and released as xdotool types a key.
QStringList Space() {
    return {QStringLiteral("key"), QStringLiteral("space")};
}

// True once the program has taken every event that the X server sent it before the first ask:
// what the keys typed before brought has been handled.
std::function<bool()> EventsTaken(const QWidget* window) {
    auto round = std::make_shared<std::unique_ptr<XEventsTaken>>();
    return [round, window] {
        if (!*round) *round = std::make_unique<XEventsTaken>(window);
        return (*round)->Taken();
    };
}

// Counts the message boxes shown.
class BoxCount : public QObject {
public:
    BoxCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr) ++shown;
        return QObject::eventFilter(watched, event);
    }
};

// True once `ms` have passed since it was first asked.
std::function<bool()> After(int ms) {
    auto timer = std::make_shared<QElapsedTimer>();
    return [timer, ms] {
        if (!timer->isValid()) timer->start();
        return timer->elapsed() >= ms;
    };
}

// The window of a variant on the simulated boot loader whose first run fails at the bit-rate
// step, with Qt's own boxes, and a keyboard on the display.
class XRun {
public:
    // `device`: the port's device instead of the simulated boot loader's.
    explicit XRun(const Variant& v, const std::string& device = {}) : run(v, FirstRunFails(v), device, true) {}

    static bootsim::Options FirstRunFails(const Variant& v) {
        bootsim::Options options = v.options;
        options.fault = bootsim::Fault::WrongAAAnswer;
        options.fault_first_run_only = true;
        return options;
    }
    TForm1& form() { return run.form(); }
    // The prompt of run `number` on show and the window has the keyboard.
    std::function<bool()> PromptWithKeyboard(int number) {
        return [this, number] {
            return OpenBox() == nullptr && run.AtReadyWithPrompt(number) && form().isActiveWindow();
        };
    }
    // An error box on show with the keyboard.
    static bool BoxWithKeyboard() { return OpenBox() != nullptr && OpenBox()->isActiveWindow(); }
    std::string Memo() { return form().Memo().Text(); }

    WindowRun run;
    Keyboard keys;
    BoxCount boxes;
};

class LoaderWindowUnderX : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        if (OnDisplay()) {
            ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
        }
    }
};

TEST_P(LoaderWindowUnderX, EnterHeldThroughAnErrorBoxStartsNoRun) {
    if (!OnDisplay()) return RunOnDisplay();
    XRun x(GetParam());
    Script script;
    script.Then("prompt", x.PromptWithKeyboard(1), [&] { x.keys.Type(Enter()); });
    script.Then("error box", XRun::BoxWithKeyboard, [&] {
        EXPECT_EQ(x.run.RunsBegun(), 1);
        x.keys.Type(HeldEnter());
    });
    script.Then("key released", [&] { return x.keys.Idle(); }, [] {});
    script.Then("what the key brought handled", EventsTaken(&x.form()), [] {});
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }, kCaseLimitMs)) << script.Waiting() << "\n" << x.Memo();
    EXPECT_EQ(OpenBox(), nullptr);
    EXPECT_FALSE(x.form().Sequence().IsBusy()) << x.Memo();
    EXPECT_TRUE(x.run.AtReadyWithPrompt(1)) << x.Memo();
    EXPECT_EQ(x.run.RunsBegun(), 1);
    EXPECT_EQ(x.boxes.shown, 1);
}

TEST_P(LoaderWindowUnderX, OneEnterAfterABoxStartsARun) {
    if (!OnDisplay()) return RunOnDisplay();
    XRun x(GetParam());
    Script script;
    script.Then("prompt", x.PromptWithKeyboard(1), [&] { x.keys.Type(Enter()); });
    // A short tap: the release follows the press at once, while the box is going.
    script.Then("error box", XRun::BoxWithKeyboard,
                [&] { x.keys.Type({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("Return")}); });
    script.Then("prompt after the box", x.PromptWithKeyboard(1), [] {});
    script.Then("a second later", After(1000), [&] { x.keys.Type(Enter()); });
    script.Then("key typed", [&] { return x.keys.Idle(); }, [] {});
    script.Then("what the key brought handled", EventsTaken(&x.form()), [] {});
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }, kCaseLimitMs)) << script.Waiting() << "\n" << x.Memo();
    ASSERT_TRUE(x.form().Sequence().IsBusy()) << x.Memo();
    EXPECT_TRUE(PumpEventsUntil([&] { return x.run.RunsBegun() == 2; }, 10000)) << "run 2 begins\n" << x.Memo();
    EXPECT_EQ(x.boxes.shown, 1);
}

TEST_P(LoaderWindowUnderX, EnterHeldAtThePromptStartsOneRun) {
    if (!OnDisplay()) return RunOnDisplay();
    XRun x(GetParam());
    Script script;
    // Held until the first run has failed and at least 1.5 s.
    script.Then("prompt", x.PromptWithKeyboard(1), [&] { x.keys.Type({QStringLiteral("keydown"), QStringLiteral("Return")}); });
    auto held = After(1500);
    script.Then("run failed", [&] { return held() && x.boxes.shown > 0 && x.keys.Idle(); },
                [&] { x.keys.Type({QStringLiteral("keyup"), QStringLiteral("Return")}); });
    script.Then("key released", [&] { return x.keys.Idle(); }, [] {});
    script.Then("what the key brought handled", EventsTaken(&x.form()), [] {
        // The repeats may have closed the box; should it stand, Enter closes it.
        if (OpenBox() != nullptr) OpenBox()->accept();
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }, kCaseLimitMs)) << script.Waiting() << "\n" << x.Memo();
    EXPECT_FALSE(x.form().Sequence().IsBusy()) << x.Memo();
    EXPECT_EQ(x.run.RunsBegun(), 1);
    EXPECT_EQ(x.boxes.shown, 1);
}

// Enter held 1.5 s at the prompt while the run fails at once (a wrong answer to the bit-rate
// step, a port whose device is missing): the error box maps during the hold, and neither the
// key's repeats nor its release close it. It still stands 2 s after the key went up, and one
// new Enter closes it and starts no run.
TEST_P(LoaderWindowUnderX, ABoxThatOpensWhileEnterIsHeldStaysForANewEnter) {
    if (!OnDisplay()) return RunOnDisplay();
    for (const bool missing_device : {false, true}) {
        SCOPED_TRACE(missing_device ? "missing device" : "wrong bit-rate answer");
        XRun x(GetParam(), missing_device ? "/nonexistent/loader-test-tty" : "");
        bool open_after_release = false;
        Script script;
        auto held = After(1500);
        auto on_box = After(500);
        script.Then("prompt", x.PromptWithKeyboard(1), [&] {
            held();
            x.keys.Type({QStringLiteral("keydown"), QStringLiteral("Return")});
        });
        // The key stays down until the box has mapped and taken the keyboard (or has gone
        // again), and repeats on it.
        script.Then("error box", [&] { return x.boxes.shown > 0 && (OpenBox() == nullptr || XRun::BoxWithKeyboard()); },
                    [&] { on_box(); });
        script.Then("held 1.5 s, and on the box", [&] { return held() && on_box() && x.keys.Idle(); },
                    [&] { x.keys.Type({QStringLiteral("keyup"), QStringLiteral("Return")}); });
        script.Then("key released", [&] { return x.keys.Idle(); }, [] {});
        script.Then("2 s later", After(2000), [&] {
            open_after_release = OpenBox() != nullptr;
            if (open_after_release) x.keys.Type(Enter());
        });
        script.Then("key typed", [&] { return x.keys.Idle(); }, [] {});
        script.Then("what the key brought handled", EventsTaken(&x.form()), [] {});
        ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }, kCaseLimitMs)) << script.Waiting() << "\n" << x.Memo();
        EXPECT_TRUE(open_after_release) << "the box closed while the key was held or as it went up";
        EXPECT_EQ(OpenBox(), nullptr);
        EXPECT_EQ(x.boxes.shown, 1);
        EXPECT_FALSE(x.form().Sequence().IsBusy()) << x.Memo();
        EXPECT_TRUE(x.run.AtReadyWithPrompt(1)) << x.Memo();
        EXPECT_EQ(x.run.RunsBegun(), missing_device ? 0 : 1);
    }
}

// Space tapped at the prompt starts run 1, which fails at the bit-rate step. Space held 1.5 s
// on the error box closes it only as the key goes up, not at a repeat, and neither the box's
// OK nor the window's takes the repeats: no run starts. One Space a second later starts run 2.
TEST_P(LoaderWindowUnderX, SpaceHeldOnAnErrorBoxClosesItOnItsReleaseOnly) {
    if (!OnDisplay()) return RunOnDisplay();
    XRun x(GetParam());
    bool open_while_held = false;
    bool open_after_release = true;
    int runs_after_release = -1;
    bool busy_after_release = true;
    Script script;
    auto held = After(1500);
    script.Then("prompt", x.PromptWithKeyboard(1), [&] { x.keys.Type(Space()); });
    script.Then("error box", XRun::BoxWithKeyboard, [&] {
        EXPECT_EQ(x.run.RunsBegun(), 1);
        held();
        x.keys.Type({QStringLiteral("keydown"), QStringLiteral("space")});
    });
    script.Then("held 1.5 s", [&] { return held() && x.keys.Idle(); }, [&] {
        open_while_held = OpenBox() != nullptr;
        x.keys.Type({QStringLiteral("keyup"), QStringLiteral("space")});
    });
    script.Then("key released", [&] { return x.keys.Idle(); }, [] {});
    script.Then("what the key brought handled", EventsTaken(&x.form()), [&] {
        open_after_release = OpenBox() != nullptr;
        // A run that the release started may not have reached the boot loader yet: the
        // window's own state tells at once.
        runs_after_release = x.run.RunsBegun();
        busy_after_release = x.form().Sequence().IsBusy();
        if (open_after_release) OpenBox()->accept();
        if (!busy_after_release) x.keys.Type(Space());
    });
    script.Then("key typed", [&] { return x.keys.Idle(); }, [] {});
    script.Then("what the key brought handled", EventsTaken(&x.form()), [] {});
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }, kCaseLimitMs)) << script.Waiting() << "\n" << x.Memo();
    EXPECT_TRUE(open_while_held) << "a repeat closed the box";
    EXPECT_FALSE(open_after_release) << "the key's release did not close the box";
    EXPECT_EQ(runs_after_release, 1) << x.Memo();
    ASSERT_FALSE(busy_after_release) << "the key's release started a run\n" << x.Memo();
    EXPECT_EQ(x.boxes.shown, 1);
    EXPECT_TRUE(PumpEventsUntil([&] { return x.run.RunsBegun() == 2; }, 10000)) << "run 2 begins\n" << x.Memo();
}

// A key held down since before the window showed: its repeats reach the window, with the focus
// on OK, for 1.5 s and then it goes up. Neither Space nor Enter starts a run.
TEST_P(LoaderWindowUnderX, AKeyHeldSinceBeforeTheWindowShowedStartsNoRun) {
    if (!OnDisplay()) return RunOnDisplay();
    for (const char* name : {"space", "Return"}) {
        SCOPED_TRACE(name);
        const QString key = QString::fromLatin1(name);
        Keyboard keyboard;
        keyboard.Type({QStringLiteral("keydown"), key});
        ASSERT_TRUE(PumpEventsUntil([&] { return keyboard.Idle(); }, kCaseLimitMs)) << "xdotool pressed the key";
        XRun x(GetParam());
        Script script;
        auto held = After(1500);
        script.Then("window with the keyboard", [] { return QApplication::activeWindow() != nullptr; }, [&] { held(); });
        script.Then("held 1.5 s", held, [&] { keyboard.Type({QStringLiteral("keyup"), key}); });
        script.Then("key released", [&] { return keyboard.Idle(); }, [] {});
        script.Then("what the key brought handled", EventsTaken(&x.form()), [] {
            if (OpenBox() != nullptr) OpenBox()->accept();
        });
        ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }, kCaseLimitMs)) << script.Waiting() << "\n" << x.Memo();
        EXPECT_EQ(x.run.RunsBegun(), 0) << x.Memo();
        EXPECT_EQ(x.boxes.shown, 0);
        EXPECT_TRUE(x.run.AtReadyWithPrompt(1)) << x.Memo();
        EXPECT_EQ(x.form().focusWidget(), x.form().StartButton());
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, LoaderWindowUnderX, ::testing::Values(Current(), Older()),
                         [](const auto& info) { return VariantName(info.param); });

}  // namespace
