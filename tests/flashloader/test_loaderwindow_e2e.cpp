// The real loader window, offscreen, with its 1 ms step timer, driving each variant's write
// sequence through the common serial port against the simulated boot loader on a
// pseudo-terminal: a full run, a port that cannot be opened, and Cancel; then the keys as a
// user types them, with the focus after each change of state.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <optional>

#include "flashloader/loaderini.h"
#include "flashloader/loaderportdialog.h"
#include "tests/flashloader/windowrun.h"

namespace {

// The fixture holds no state: each test builds its own window and simulator from the Variant
// parameter, which supplies the simulator options, the window title and the ready state. The
// instantiations at the end run each test once for Current() and once for Older().
class LoaderWindowEndToEnd : public ::testing::TestWithParam<Variant> {};

TEST_P(LoaderWindowEndToEnd, FullRun) {
    WindowRun run(GetParam(), GetParam().options);
    TForm1& form = run.form();
    ASSERT_TRUE(run.WaitReady(1, 10000)) << form.Memo().Text();
    EXPECT_EQ(form.Memo().Text(), run.StartUpMemo());
    EXPECT_EQ(form.windowTitle().toStdString(), GetParam().title);
    EXPECT_FALSE(form.CancelButton()->isEnabled());

    form.StartButton()->click();
    // The bar is back at 0 by the time the run is over, so its progress can only be seen while
    // events are being pumped. The wait below therefore samples the bar and the caption each time
    // its condition is evaluated, and the checks after it use what was collected.
    int highest = 0;
    bool saw_caption = false;
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            highest = std::max(highest, form.ProgressBar()->value());
            if (form.ProgressBar()->value() > 0)
                saw_caption = saw_caption || form.windowTitle().endsWith(QString("% - ") + GetParam().title);
            // The prompt carries the number of the next run, so one completed run means a run
            // count of 1 together with prompt 2. A failed or cancelled run leaves the number where
            // it was, which is why the tests below wait for the same number again.
            return form.Sequence().GetRunCount() == 1 && run.AtReadyWithPrompt(2);
        },
        kRunTimeoutMs))
        << form.Memo().Text();
    EXPECT_TRUE(saw_caption);
    EXPECT_GT(highest, 0);
    EXPECT_EQ(form.Memo().Text(),
              run.StartUpMemo() +
                  "COM Open.....[OK]\r\nConnecting.....[OK]\r\nPre Processing.....[OK]\r\n"
                  "Writing ROM Data.....[OK]\r\nDisconnecting.....[OK]\r\n\r\n"
                  "Completed (No.1).\r\n\r\n" +
                  ReadyPrompt(2));
    // Ready's own step takes the bar back to 0, and with it the caption.
    EXPECT_TRUE(PumpEventsUntil([&] { return form.windowTitle().toStdString() == GetParam().title; }, 1000));
    EXPECT_EQ(form.ProgressBar()->value(), 0);
    EXPECT_TRUE(run.scripted->Shown().empty());
    // The simulator keeps its own count, which need not change at the moment the window shows its
    // prompt, so it is polled. WithModel hands the model to a callback, and the value is copied
    // out to a local that starts at 0 on each poll.
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            int runs = 0;
            run.sim.WithModel([&](bootsim::BootSim& sim) { runs = sim.RunsCompleted(); });
            return runs == 1;
        },
        5000));
    // Comparing with an empty vector, rather than asking whether the list is empty, makes a
    // failure print the problems that the simulator recorded.
    run.sim.WithModel([&](bootsim::BootSim& sim) { EXPECT_EQ(sim.Problems(), std::vector<std::string>{}); });
}

TEST_P(LoaderWindowEndToEnd, PortThatCannotBeOpened) {
    WindowRun run(GetParam(), GetParam().options, "/nonexistent/loader-test-tty");
    TForm1& form = run.form();
    ASSERT_TRUE(run.WaitReady(1, 10000));
    const std::string ready = form.Memo().Text();
    form.StartButton()->click();
    // Prompt 1 was already reached before the click, so the box is awaited first: it shows that
    // the attempt was made and failed. Only then does waiting for prompt 1 mean the return from
    // the error.
    ASSERT_TRUE(PumpEventsUntil([&] { return !run.scripted->Shown().empty(); }, 10000));
    ASSERT_TRUE(run.WaitReady(1, 10000));
    const std::string error =
        "Error \r\nCannot open COM port.\r\n\r\nCheck the following:\r\n\r\n- The COM port settings.";
    // This has to be an ASSERT, because the lines below index element 0.
    ASSERT_EQ(run.scripted->Shown().size(), 1u);
    const std::string shown = run.scripted->Shown()[0].text;
    // Only the fixed start of the message is compared, since the reason after it depends on the
    // system. The whole text as shown is then used to build the expected memo, so box and memo
    // must agree to the last character.
    EXPECT_EQ(shown.substr(0, error.size()), error);
    EXPECT_GT(shown.size(), error.size());  // the system's reason follows
    EXPECT_EQ(run.scripted->Shown()[0].caption, GetParam().title);
    EXPECT_EQ(form.Memo().Text(), ready + "COM Open.....\r\n\r\n***********************\r\n" + shown +
                                      "\r\n***********************\r\n\r\n" + ReadyPrompt(1));
}

TEST_P(LoaderWindowEndToEnd, CancelThenRunAgain) {
    // The parameter is shared and const, so the fault goes into a copy. With no wake answer the
    // run stays at its Connecting step, which leaves time to click Cancel at a known place in the
    // memo.
    bootsim::Options options = GetParam().options;
    options.fault = bootsim::Fault::NoWakeAnswer;
    WindowRun run(GetParam(), options);
    TForm1& form = run.form();
    ASSERT_TRUE(run.WaitReady(1, 10000));
    const std::string ready = form.Memo().Text();
    form.StartButton()->click();
    // A finished step reads "Connecting.....[OK]", so this ending matches only while the step is
    // still unanswered.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.Memo().Text().ends_with("Connecting.....\r\n"); }, 10000))
        << form.Memo().Text();
    ASSERT_TRUE(form.CancelButton()->isEnabled());
    form.CancelButton()->click();
    ASSERT_TRUE(run.WaitReady(1, 10000));
    EXPECT_EQ(form.Memo().Text(),
              ready + "COM Open.....[OK]\r\nConnecting.....\r\n\r\n\r\n* Cancel *\r\n\r\n" + ReadyPrompt(1));
    EXPECT_TRUE(run.scripted->Shown().empty());
}

// ---- Keys as a user types them ----

class LoaderWindowKeys : public ::testing::TestWithParam<Variant> {};

TEST_P(LoaderWindowKeys, EnterStartsARunThatNoKeyButEscEnds) {
    WindowRun run(GetParam(), GetParam().options);
    TForm1& form = run.form();
    // The long waits below also stop when the pump has ended. A key that wrongly closed the window
    // then fails the next check at once instead of using up kRunTimeoutMs.
    const auto running = [&] { return form.IsPumpRunning(); };
    ASSERT_TRUE(run.WaitReady(1, 10000));
    EXPECT_EQ(Focused(form), "OK");
    const QString pictures = QString::fromStdString(BinDir()) + "/../tests/";
    if (GetParam().variant == LoaderVariant::Current) form.grab().save(pictures + "loader_focus_prompt.png");

    Type(&form, Qt::Key_Return);
    ASSERT_TRUE(PumpEventsUntil([&] { return form.CancelButton()->isEnabled(); }, 10000));
    EXPECT_FALSE(form.StartButton()->isEnabled());
    // The focus is now on the button that would end the run, and Space normally clicks a focused
    // QPushButton. This is what makes the Enter and Space presses below a real trial.
    EXPECT_EQ(Focused(form), "Cancel");

    // Enter and Space as the run opens the port and again while it writes: the run goes on.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) Type(&form, key);
    EXPECT_TRUE(running());
    EXPECT_TRUE(form.Sequence().IsBusy());
    // A bar value above 16 puts the second burst of keys well after the start, when data is being
    // written, while the first burst came as soon as Cancel was enabled.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.ProgressBar()->value() > 16 || !running(); }, kRunTimeoutMs));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Return, Qt::Key_Space}) Type(&form, key);
    EXPECT_TRUE(running());
    EXPECT_EQ(Focused(form), "Cancel");
    if (GetParam().variant == LoaderVariant::Current) form.grab().save(pictures + "loader_focus_run.png");

    ASSERT_TRUE(PumpEventsUntil(
        [&] { return (form.Sequence().GetRunCount() == 1 && run.AtReadyWithPrompt(2)) || !running(); },
        kRunTimeoutMs))
        << form.Memo().Text();
    // The wait above also succeeds when the pump has stopped, so this tells a completed run from a
    // window that has ended.
    ASSERT_TRUE(running());
    EXPECT_NE(form.Memo().Text().find("Completed (No.1).\r\n\r\n" + ReadyPrompt(2)), std::string::npos);
    EXPECT_EQ(Focused(form), "OK");

    // Enter after "Completed" starts the next run; Esc cancels it.
    Type(&form, Qt::Key_Return);
    ASSERT_TRUE(PumpEventsUntil([&] { return form.CancelButton()->isEnabled(); }, 10000));
    EXPECT_EQ(Focused(form), "Cancel");
    Type(&form, Qt::Key_Escape);
    // The cancelled run does not count: the prompt still says 2, and the simulator's total stays
    // at 1 below.
    ASSERT_TRUE(run.WaitReady(2, 10000));
    EXPECT_NE(form.Memo().Text().find("* Cancel *\r\n\r\n" + ReadyPrompt(2)), std::string::npos);
    EXPECT_EQ(Focused(form), "OK");
    EXPECT_TRUE(running());
    EXPECT_TRUE(run.scripted->Shown().empty());
    run.sim.WithModel([&](bootsim::BootSim& sim) { EXPECT_EQ(sim.RunsCompleted(), 1); });
}

TEST_P(LoaderWindowKeys, EnterThatClosesAnErrorBoxDoesNotReachTheWindow) {
    // This test works on real QMessageBox windows, found through OpenBox(), and leaves
    // run.scripted alone, because the question is which window gets each key event.
    WindowRun run(GetParam(), GetParam().options, "/nonexistent/loader-test-tty", true);
    TForm1& form = run.form();
    int boxes = 0;
    std::string first_text;
    // Each step has a name, a condition to wait for and an action to take once it holds. The test
    // body only pumps events until Done(), so the steps can act while a box is open, and on a
    // timeout Waiting() tells which step was not reached.
    Script script;
    script.Then("prompt", [&] { return run.AtReadyWithPrompt(1); },
                [&] {
                    EXPECT_EQ(Focused(form), "OK");
                    Type(&form, Qt::Key_Return);
                });
    script.Then("error box", [&] { return OpenBox() != nullptr; },
                [&] {
                    ++boxes;
                    QMessageBox* box = OpenBox();
                    first_text = box->text().toStdString();
                    EXPECT_EQ(box->windowTitle().toStdString(), GetParam().title);
                    // The press closes the box; the window system hands the key's repeat and
                    // its release to the loader window below.
                    QTest::keyPress(box->windowHandle(), Qt::Key_Return);
                    EXPECT_EQ(OpenBox(), nullptr);
                    // QTest::keyPress cannot mark a press as auto-repeat, so the repeat is sent
                    // through qt_handleKeyEvent, whose last argument here sets that flag. At this
                    // point the box is gone and the loader window gets the key, with OK as the
                    // button that Enter would press.
                    qt_handleKeyEvent(form.windowHandle(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                      QStringLiteral("\r"), true);
                    QTest::keyRelease(form.windowHandle(), Qt::Key_Return);
                });
    script.Then("prompt after the error",
                [&] { return OpenBox() == nullptr && (run.AtReadyWithPrompt(1) || !form.IsPumpRunning()); },
                [&] {
                    EXPECT_TRUE(form.IsPumpRunning());
                    // Had the repeat or the release started a run, the missing port would have
                    // brought up another box, so a count of 1 shows that neither did.
                    EXPECT_EQ(boxes, 1);
                    EXPECT_FALSE(form.Sequence().IsBusy());
                    EXPECT_EQ(Focused(form), "OK");
                    Type(&form, Qt::Key_Return);  // the retry
                });
    script.Then("second error box", [&] { return OpenBox() != nullptr; },
                [&] {
                    ++boxes;
                    EXPECT_EQ(OpenBox()->text().toStdString(), first_text);
                    Type(OpenBox(), Qt::Key_Return);
                });
    script.Then("prompt after the retry", [&] { return OpenBox() == nullptr && run.AtReadyWithPrompt(1); },
                [&] { EXPECT_EQ(Focused(form), "OK"); });
    EXPECT_TRUE(PumpEventsUntil([&] { return script.Done(); }, 20000)) << script.Waiting();
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(form.IsPumpRunning());
    const std::string frame = "***********************\r\n" + first_text + "\r\n***********************";
    const std::string memo = form.Memo().Text();
    // The memo must hold the framed error twice, once for each attempt. The second search begins
    // behind the first match, so one entry cannot be counted for both.
    const size_t first = memo.find(frame);
    ASSERT_NE(first, std::string::npos) << memo;
    EXPECT_NE(memo.find(frame, first + frame.size()), std::string::npos) << memo;
}

// A box that the user closes with Enter and holds the key down: the press goes to the box's
// window, as the window system hands it to the box the user sees.
class HeldEnterBoxes : public ScriptedMessageBoxes {
public:
    static constexpr quint64 kPressed = 50000;  // the press's time stamp (ms)
    // A real widget stands in for the box so that the application sees the key press go to a
    // window other than the loader's. No release is sent, so the key counts as held when the base
    // class records the request and answers it. The widget is destroyed on return.
    int Show(const MessageBoxRequest& request) override {
        QWidget box;
        box.show();
        SendKey(box.windowHandle(), QEvent::KeyPress, Qt::Key_Return, kPressed);
        return ScriptedMessageBoxes::Show(request);
    }
};

// Enter held on "Error in bitrate setting.": the box closes, the key's repeats reach the window
// while it goes back to the prompt and after, as an X server sends them (a release and a press
// with one time stamp, with and without the auto-repeat flag, which Qt does not always set),
// and no run starts until the key was released.
TEST_P(LoaderWindowKeys, EnterHeldThroughAnErrorBoxStartsNoRun) {
    bootsim::Options options = GetParam().options;
    options.fault = bootsim::Fault::WrongAAAnswer;
    WindowRun run(GetParam(), options, {}, true);
    // Nothing passes this object to the window: creating it is enough for its Show to receive the
    // requests. It is declared after run and so is destroyed before it.
    HeldEnterBoxes boxes;
    TForm1& form = run.form();
    // The repeats follow the press on one time line: the press is at 50000, the first repeat at
    // 50660, and the next ones at 50700, 50740 and so on.
    quint64 time = HeldEnterBoxes::kPressed + 660;
    int repeats = 0;
    const auto repeat = [&] {
        // The first pair goes out without the auto-repeat flag, the second with it, and so on in
        // turn, so a window that relied on the flag alone would take every other pair for a new
        // press.
        const bool flagged = repeats++ % 2 == 1;
        SendKey(form.windowHandle(), QEvent::KeyRelease, Qt::Key_Return, time, flagged);
        SendKey(form.windowHandle(), QEvent::KeyPress, Qt::Key_Return, time, flagged);
        time += 40;
    };
    ASSERT_TRUE(run.WaitReady(1, 10000));
    Type(&form, Qt::Key_Return);
    ASSERT_TRUE(PumpEventsUntil([&] { return !boxes.Shown().empty(); }, kRunTimeoutMs)) << form.Memo().Text();
    EXPECT_NE(boxes.Shown()[0].text.find("in bitrate setting."), std::string::npos) << boxes.Shown()[0].text;
    // Each poll sends another repeat, so the key is held during the whole way back to the prompt.
    // A run that starts by mistake also ends the wait and is then caught by the IsBusy check
    // below.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            repeat();
            return run.AtReadyWithPrompt(1) || form.Sequence().IsBusy();
        },
        10000));
    // Twenty more repeats arrive at the prompt itself, where Enter would start a run. Events are
    // processed after each one so that a start would take effect before the checks.
    for (int i = 0; i < 20; ++i) {
        repeat();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(form.Sequence().IsBusy());
    EXPECT_TRUE(run.AtReadyWithPrompt(1)) << form.Memo().Text();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Focused(form), "OK");

    // Released, the key counts again: the next Enter is the retry.
    SendKey(form.windowHandle(), QEvent::KeyRelease, Qt::Key_Return, time);
    SendKey(form.windowHandle(), QEvent::KeyPress, Qt::Key_Return, time + 500);
    EXPECT_TRUE(form.Sequence().IsBusy());
    // The fault applies to the retry too, so a second box proves that the new press really led to
    // a run.
    EXPECT_TRUE(PumpEventsUntil([&] { return boxes.Shown().size() == 2; }, kRunTimeoutMs));
}

// Enter held at the prompt while the run fails at once (a wrong answer to the bit-rate step, a
// port whose device is missing): the error box opens while the key is down and takes none of
// its repeats (as an X server sends them: a release and a press with one time stamp, with and
// without the auto-repeat flag) nor its release; the next new press closes it and starts no run.
TEST_P(LoaderWindowKeys, ABoxThatOpensWhileEnterIsHeldWaitsForANewPress) {
    for (const bool missing_device : {false, true}) {
        SCOPED_TRACE(missing_device ? "missing device" : "wrong bit-rate answer");
        bootsim::Options options = GetParam().options;
        options.fault = bootsim::Fault::WrongAAAnswer;
        // Only the first run gets the wrong answer. If a held key started a second run, it would
        // not stop at the same error but go on, and show up as a busy sequence and a second run
        // begun.
        options.fault_first_run_only = true;
        WindowRun run(GetParam(), options, missing_device ? "/nonexistent/loader-test-tty" : "", true);
        TForm1& form = run.form();
        quint64 time = 50000;
        int boxes = 0;
        int repeats_taken = 0;
        bool open_after_release = false;
        Script script;
        // Only the press is sent, so Enter is still down when the run fails and the box opens.
        script.Then("prompt", [&] { return run.AtReadyWithPrompt(1); },
                    [&] { SendKey(form.windowHandle(), QEvent::KeyPress, Qt::Key_Return, time); });
        script.Then("error box", [&] { return OpenBox() != nullptr; },
                    [&] {
                        ++boxes;
                        QPointer<QMessageBox> box = OpenBox();
                        QWindow* window = box->windowHandle();
                        time += 660;
                        // The twenty pairs carry the times 50660 to 51420, which leaves time at
                        // 51460 for the release. The new press follows at 53460 and its release at
                        // 53540.
                        for (int i = 0; i < 20 && OpenBox() == box; ++i, time += 40) {
                            SendKey(window, QEvent::KeyRelease, Qt::Key_Return, time, i % 2 == 1);
                            SendKey(window, QEvent::KeyPress, Qt::Key_Return, time, i % 2 == 1);
                            // This counts the pairs that left the box open, so 20 means that not
                            // one of them closed it.
                            if (OpenBox() == box) ++repeats_taken;
                        }
                        if (OpenBox() != box) return;
                        SendKey(window, QEvent::KeyRelease, Qt::Key_Return, time);
                        // A close brought on by the release might only take effect in the event
                        // loop, so events are processed before the box is looked for again.
                        QCoreApplication::processEvents();
                        open_after_release = OpenBox() == box;
                        if (!open_after_release) return;
                        SendKey(window, QEvent::KeyPress, Qt::Key_Return, time + 2000);
                        EXPECT_EQ(OpenBox(), nullptr);
                        // The release reaches the window below.
                        SendKey(form.windowHandle(), QEvent::KeyRelease, Qt::Key_Return, time + 2080);
                    });
        script.Then("prompt after the box", [&] { return OpenBox() == nullptr && run.AtReadyWithPrompt(1); },
                    [] {});
        EXPECT_TRUE(PumpEventsUntil([&] { return script.Done(); }, 20000)) << script.Waiting();
        EXPECT_EQ(repeats_taken, 20);
        EXPECT_TRUE(open_after_release);
        // These extra rounds give a run started by the closing press or its release the chance to
        // appear before the checks.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(boxes, 1);
        EXPECT_FALSE(form.Sequence().IsBusy()) << form.Memo().Text();
        EXPECT_TRUE(run.AtReadyWithPrompt(1)) << form.Memo().Text();
        // With the device missing the port never opens, so the simulator sees no run. With the
        // wrong answer it sees exactly the one that failed.
        EXPECT_EQ(run.RunsBegun(), missing_device ? 0 : 1);
        // The error stands once in the memo: one pair of frame lines.
        const std::string memo = form.Memo().Text();
        int frames = 0;
        for (size_t at = memo.find("***********************\r\n"); at != std::string::npos;
             at = memo.find("***********************\r\n", at + 1))
            ++frames;
        EXPECT_EQ(frames, 2) << memo;
    }
}

TEST_P(LoaderWindowKeys, EnterInTheComPortDialogStaysThere) {
    WindowRun run(GetParam(), GetParam().options, {}, true);
    TForm1& form = run.form();
    Script script;
    script.Then("prompt", [&] { return run.AtReadyWithPrompt(1); },
                [&] { form.MenuItem(TForm1::kItemMore)->trigger(); });
    script.Then("dialog", [&] { return form.ComDialog() != nullptr && form.ComDialog()->isVisible(); },
                [&] {
                    QWidget* dialog = form.ComDialog();
                    Type(dialog, Qt::Key_0);
                    Type(dialog, Qt::Key_Return);  // out of range: a box over the dialog
                });
    script.Then("range box", [&] { return OpenBox() != nullptr; },
                [&] {
                    EXPECT_EQ(OpenBox()->text().toStdString(), "Invalid COM Port number.");
                    Type(OpenBox(), Qt::Key_Return);
                });
    // Having no box open is not enough: the keyboard must be back with the dialog, or the keys
    // typed next would go elsewhere.
    script.Then("dialog again", [&] { return OpenBox() == nullptr && KeyboardWindow(form) == static_cast<QWidget*>(form.ComDialog()); },
                [&] {
                    QWidget* dialog = form.ComDialog();
                    EXPECT_EQ(dialog->focusWidget(), form.ComDialogEdit());
                    // Ctrl+A selects whatever the field still holds after the rejected 0, so that
                    // 1 and 2 replace it and the port becomes 12.
                    Type(dialog, Qt::Key_A, Qt::ControlModifier);
                    Type(dialog, Qt::Key_1);
                    Type(dialog, Qt::Key_2);
                    Type(dialog, Qt::Key_Return);
                });
    script.Then("dialog closed", [&] { return form.ComDialog() == nullptr; },
                [&] {
                    EXPECT_EQ(LoaderEnviron().GetComPort(), 12);
                    EXPECT_TRUE(form.IsPumpRunning());
                    // The Enter that accepted the dialog must not go on to press OK in the window
                    // below, which has the focus again.
                    EXPECT_FALSE(form.Sequence().IsBusy());
                    EXPECT_EQ(Focused(form), "OK");
                    // Back to the simulated radio's port, then Enter starts a run.
                    LoaderEnviron().SetComPort(kPort);
                });
    script.Then("port taken", [&] { return run.AtReadyWithPrompt(1); }, [&] { Type(&form, Qt::Key_Return); });
    script.Then("run", [&] { return form.CancelButton()->isEnabled(); },
                [&] {
                    EXPECT_EQ(Focused(form), "Cancel");
                    Type(&form, Qt::Key_Escape);
                });
    script.Then("cancelled", [&] { return form.Memo().Text().ends_with("* Cancel *\r\n\r\n" + ReadyPrompt(1)); },
                [&] { EXPECT_EQ(Focused(form), "OK"); });
    EXPECT_TRUE(PumpEventsUntil([&] { return script.Done(); }, 30000)) << script.Waiting();
    EXPECT_EQ(OpenBox(), nullptr);
}

TEST_P(LoaderWindowKeys, AClickOnExitEndsTheProgramDuringARun) {
    // RunLoaderEntry creates the window and returns only when the program ends, so WindowRun is
    // not used here. The simulator, port override, message boxes and INI folder are set up by
    // hand, and the script must be in place before the call.
    bootsim::BootSimPty sim(GetParam().options);
    SetPortOverrides({{kPort, sim.SlavePath()}});
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const std::string ini = dir.filePath("LOADER.INI").toStdString();
    // This pointer does not own the window. The factory below fills it in, the script's first step
    // waits for it before later steps use it, and it is cleared once the entry function has
    // returned.
    TForm1* form = nullptr;
    Script script;
    script.Then("window", [&] { return form != nullptr; }, [&] { LoaderEnviron().SetComPort(kPort); });
    script.Then("prompt", [&] { return form->Sequence().GetState() == GetParam().ready; },
                [&] { Type(form, Qt::Key_Return); });
    script.Then("writing", [&] { return form->ProgressBar()->value() > 8; },
                [&] {
                    EXPECT_EQ(Focused(*form), "Cancel");
                    QTest::mouseClick(form->ExitButton(), Qt::LeftButton);
                });
    // Should the click not end the program, the close box ends it for the test.
    QTimer guard;
    // The timer fires at most once, and only if the program is still running after kRunTimeoutMs.
    // That it is still active afterwards shows that the click, and not this fallback, ended the
    // program.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [&] {
        if (form != nullptr) form->close();
    });
    guard.start(kRunTimeoutMs);
    const LoaderProgram& program = GetParam().variant == LoaderVariant::Current ? CurrentLoaderProgram()
                                                                               : OlderLoaderProgram();
    const int code = RunLoaderEntry(
        program,
        [&] {
            auto window = MakeLoaderWindow(GetParam().variant);
            form = static_cast<TForm1*>(window.get());
            return window;
        },
        ini, dir.path().toStdString());
    form = nullptr;
    SetPortOverrides({});
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(script.Done()) << script.Waiting();
    EXPECT_TRUE(guard.isActive());
    // The default of -1 makes a missing entry fail. The port was set in the script's first step,
    // so finding it here shows that it was saved even though the program ended during a run.
    EXPECT_EQ(ReadIniInteger(ini, "Global", "ComPort", -1), kPort);
    EXPECT_TRUE(boxes.Shown().empty());
    // No completed run on the simulator's side confirms that the exit came in the middle of
    // writing.
    sim.WithModel([&](bootsim::BootSim& model) { EXPECT_EQ(model.RunsCompleted(), 0); });
}

// The last argument names each instance after its variant instead of a bare index. GoogleTest
// requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, LoaderWindowKeys, ::testing::Values(Current(), Older()),
                         [](const auto& info) { return VariantName(info.param); });

INSTANTIATE_TEST_SUITE_P(Variants, LoaderWindowEndToEnd, ::testing::Values(Current(), Older()),
                         [](const auto& info) { return VariantName(info.param); });

}  // namespace
