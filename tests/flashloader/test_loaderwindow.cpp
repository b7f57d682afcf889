// The loader window on a scripted sequence: geometry and menu from the text table, the step's
// outcome on the screen (memo, caption, buttons, marks) and the commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <utility>

#include "flashloader/loaderini.h"
#include "platform/messagebox.h"
#include "tests/flashloader/loaderwindowrig.h"
#include "tests/support/fakesysfs.h"
#include "tests/support/testutil.h"

namespace {

using S = ScriptedSequence;

std::vector<std::string> VisibleTexts(const QList<QAction*>& actions) {
    std::vector<std::string> texts;
    for (const QAction* a : actions)
        if (a->isVisible()) texts.push_back(a->text().toStdString());
    return texts;
}

std::vector<int> CheckedItems(const TForm1& window) {
    std::vector<int> checked;
    for (int i = 0; i < TForm1::kMenuItems; ++i)
        if (window.MenuItem(i)->isChecked()) checked.push_back(i);
    return checked;
}

TEST(LoaderMemo, LineRulesOfTheMemo) {
    LoaderMemo memo;
    EXPECT_EQ(memo.Count(), 0);
    memo.AppendToLast("x");  // no line to append to
    EXPECT_EQ(memo.Text(), "");
    memo.Add("a");  // into the one empty line
    EXPECT_EQ(memo.Text(), "a\r\n");

    memo.SetText("a\r\nb");  // no break at the end: a line goes in behind a new break
    EXPECT_EQ(memo.Count(), 2);
    memo.Add("c");
    EXPECT_EQ(memo.Text(), "a\r\nb\r\nc");
    memo.SetText("a\r\n\r\n");  // the empty last line is not counted
    EXPECT_EQ(memo.Count(), 2);
    memo.Add("c");  // written into the empty last line, with a new break after it
    EXPECT_EQ(memo.Text(), "a\r\n\r\nc\r\n");
    memo.AppendToLast("d");
    EXPECT_EQ(memo.Text(), "a\r\n\r\ncd\r\n");
    memo.Insert(0, "z");
    EXPECT_EQ(memo.Text(), "z\r\na\r\n\r\ncd\r\n");
    memo.Delete(0);
    EXPECT_EQ(memo.Text(), "a\r\n\r\ncd\r\n");
    memo.Put(9, "q");
    memo.Delete(9);
    memo.Insert(-1, "q");
    EXPECT_EQ(memo.Text(), "a\r\n\r\ncd\r\n");
    memo.SetText("a\r\nb");
    memo.Delete(1);  // the last line only loses its contents
    EXPECT_EQ(memo.Text(), "a\r\n");
    EXPECT_EQ(memo.DisplayText(), "a\n");
}

TEST(LoaderWindow, ButtonWidthIsAShadeUnderFiveSixteenths) {
    const int cases[][2] = {{512, 159}, {513, 160}, {510, 159}, {16, 4}, {17, 5}, {0, 0}, {1, 0}};
    for (const auto& c : cases) EXPECT_EQ(LoaderButtonWidth(c[0]), c[1]) << c[0];
}

TEST(LoaderWindow, GeometryFromTheTextTable) {
    LoaderGlobals globals;
    ScriptedWindow w;
    TForm1& form = *w.window;
    EXPECT_EQ(form.size(), QSize(560, 400));
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form.x(), (desk.width() - 560) / 2);
    EXPECT_EQ(form.y(), static_cast<int>(((desk.height() - 400) / 2) * 0.8));
    EXPECT_EQ(form.windowTitle().toStdString(), "PQ-7720L");
    EXPECT_EQ(form.Title(), "PQ-7720L");

    const QRect p1 = form.OuterPanel()->geometry();
    const int client_height = 400 - form.MenuBar()->height();
    EXPECT_EQ(p1, QRect(3, 3, 560 - 6, client_height - 6));
    const QRect pm = form.MainPanel()->geometry();
    EXPECT_EQ(pm, QRect(p1.x() + 6, p1.y() + 6, p1.width() - 12, p1.height() - 12));

    const QRect bar = form.ProgressBar()->geometry();
    EXPECT_EQ(bar, QRect(10, pm.height() - 16 - 8, pm.width() - 20, 16));
    EXPECT_EQ(form.ProgressBar()->minimum(), 0);
    EXPECT_EQ(form.ProgressBar()->maximum(), 255);
    const QRect start = form.StartButton()->geometry();
    const QRect cancel = form.CancelButton()->geometry();
    const QRect exit = form.ExitButton()->geometry();
    EXPECT_EQ(start, QRect(10, bar.y() - 32 - 5, LoaderButtonWidth(bar.width()), 32));
    EXPECT_EQ(exit.size(), start.size());
    EXPECT_EQ(cancel.size(), start.size());
    EXPECT_EQ(exit.x() + exit.width(), bar.x() + bar.width());
    EXPECT_EQ(cancel.x(), (start.x() + exit.x()) / 2);
    EXPECT_EQ(cancel.y(), start.y());
    EXPECT_EQ(exit.y(), start.y());
    EXPECT_EQ(form.MemoWidget()->geometry(), QRect(10, 10, pm.width() - 20, start.y() - 10 - 8));

    EXPECT_EQ(form.StartButton()->text().toStdString(), "OK");
    EXPECT_EQ(form.CancelButton()->text().toStdString(), "Cancel");
    EXPECT_EQ(form.ExitButton()->text().toStdString(), "Exit");
    EXPECT_EQ(form.MemoWidget()->font().family().toStdString(), "Arial");
    EXPECT_EQ(form.MemoWidget()->font().pointSize(), 10);
    EXPECT_EQ(form.StartButton()->font().pointSize(), 10);
    EXPECT_TRUE(form.MemoWidget()->isReadOnly());
    EXPECT_EQ(form.Memo().Text(), CurrentBanner());
}

TEST(LoaderWindow, MenuShowsThePortItemsWithTheirMarks) {
    LoaderGlobals globals;
    ScriptedWindow w;
    TForm1& form = *w.window;
    EXPECT_EQ(VisibleTexts(form.MenuBar()->actions()), std::vector<std::string>{"&COM Port"});
    ASSERT_NE(form.MenuItem(3)->menu(), nullptr);
    EXPECT_EQ(VisibleTexts(form.MenuItem(3)->menu()->actions()),
              (std::vector<std::string>{"COM &1", "COM &2", "COM &3", "COM &4", "&More..."}));
    EXPECT_EQ(VisibleTexts(form.MenuItem(0)->menu()->actions()),
              (std::vector<std::string>{"&Open", "E&xit"}));
    EXPECT_EQ(form.MenuItem(9)->text().toStdString(), "---");

    const int marks[][2] = {{1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {7, 8}, {256, 8}};
    for (const auto& m : marks) {
        globals.Environ().SetComPort(m[0]);
        w.Steps(1);
        EXPECT_EQ(CheckedItems(form), std::vector<int>{m[1]}) << "port " << m[0];
    }
}

TEST(LoaderWindow, PortItemsShowTheDevicesPresent) {
    LoaderGlobals globals;
    FakeSysfs sysfs;
    sysfs.AddUsbTty("ttyUSB1", "FT232R USB UART", "FTDI");
    sysfs.AddDevNode("ttyUSB1");
    ScriptedWindow w;
    TForm1& form = *w.window;
    emit form.MenuItem(3)->menu()->aboutToShow();
    EXPECT_EQ(form.MenuItem(4)->text().toStdString(), "COM &1");
    EXPECT_EQ(form.MenuItem(5)->text().toStdString(),
              "COM &2\t2: FTDI FT232R USB UART (" + sysfs.DevRoot() + "/ttyUSB1)");
    EXPECT_EQ(form.MenuItem(8)->text().toStdString(), "&More...");
}

TEST(LoaderWindow, MenuLevelsFollowTheIndentation) {
    // A line two levels deeper than the one before goes one level deeper and keeps its extra
    // leading characters; a line without '+' ends the menu.
    const char* const lines[] = {
        "#Sys_Ovl", "OVL", "#Sys_AppTitle", "T", "#App_MenuList", " +A", "  +B", "+C", "   +D",
        "X",        "+E",  "#End_Of_Ovl",   "",  nullptr};
    LoaderGlobals globals(LoaderVariant::Current, lines);
    ScriptedWindow w;
    TForm1& form = *w.window;
    EXPECT_EQ(VisibleTexts(form.MenuBar()->actions()), std::vector<std::string>{"C"});  // item 0 hidden
    EXPECT_EQ(form.MenuItem(0)->text().toStdString(), "+A");
    ASSERT_NE(form.MenuItem(0)->menu(), nullptr);
    EXPECT_EQ(VisibleTexts(form.MenuItem(0)->menu()->actions()), std::vector<std::string>{"+B"});
    EXPECT_EQ(VisibleTexts(form.MenuItem(2)->menu()->actions()), std::vector<std::string>{" +D"});
    EXPECT_EQ(form.MenuItem(4)->text().toStdString(), "---");
    // Missing keys give the table's error text and a window that still works.
    EXPECT_EQ(form.size(), QSize(560, 400));
    EXPECT_EQ(form.Memo().Text(), "\r\n\r\n");
}

TEST(LoaderWindow, StartUpMemoAndButtons) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    EXPECT_EQ(form.Memo().Text(), CurrentBanner() + "Sum=$1234\r\n" + ReadyPrompt(1));
    EXPECT_EQ(form.windowTitle().toStdString(), "PQ-7720L");
    EXPECT_TRUE(form.StartButton()->isEnabled());
    EXPECT_FALSE(form.CancelButton()->isEnabled());
    EXPECT_EQ(w.seq->port, 1);

    // A state that stays is written once.
    const std::string before = form.Memo().Text();
    w.seq->Then(S::Ready);
    w.Steps(3);
    EXPECT_EQ(form.Memo().Text(), before);
    EXPECT_EQ(
        form.MemoWidget()->toPlainText().toStdString(),
        "PQ-7720L Rev.1.7\nFlash Loader for RT-Q5520H/Q6520H Series Only.\nKeep the transceiver powered "
        "and connected until the writing has completed.\n\nSum=$1234\n=========================\n"
        "Connect Transceiver (No.1).\nThen Push [OK] to Start Writing.\n\n");
    EXPECT_EQ(form.MemoWidget()->textCursor().position(), form.MemoWidget()->toPlainText().size());
}

TEST(LoaderWindow, CaptionShowsThePercentage) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    form.Button_StartClick();
    EXPECT_EQ(w.seq->runs_started, 1);
    const struct {
        int progress;
        const char* caption;
    } cases[] = {{128, " 50% - PQ-7720L"},
                 {255, "100% - PQ-7720L"},
                 {1, "  0% - PQ-7720L"},
                 {26, " 10% - PQ-7720L"},
                 {0, "PQ-7720L"}};
    for (const auto& c : cases) {
        w.seq->Then(S::CommOpen + 2, c.progress);
        w.Steps(1);
        EXPECT_EQ(form.ProgressBar()->value(), c.progress);
        EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
        EXPECT_FALSE(form.StartButton()->isEnabled());
        EXPECT_TRUE(form.CancelButton()->isEnabled());
    }
}

TEST(LoaderWindow, CompletedRunMemo) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    const std::string ready = form.Memo().Text();
    form.Button_StartClick();
    // Every state of a run in turn, then back to Ready.
    for (int s = S::Start; s <= S::Completed; ++s) w.seq->Then(s, s * 255 / S::Completed);
    w.seq->Then(S::Ready);
    w.Steps(S::Completed - S::Start + 2);
    EXPECT_EQ(form.Memo().Text(),
              ready +
                  "COM Open.....[OK]\r\nConnecting.....[OK]\r\nPre Processing.....[OK]\r\n"
                  "Writing ROM Data.....[OK]\r\nDisconnecting.....[OK]\r\n\r\n"
                  "Completed (No.1).\r\n\r\n" +
                  ReadyPrompt(2));
    EXPECT_EQ(form.windowTitle().toStdString(), "PQ-7720L");
    EXPECT_TRUE(form.StartButton()->isEnabled());
}

TEST(LoaderWindow, ErrorIsFramedInTheMemoAndShownInABox) {
    LoaderGlobals globals;
    ScriptedMessageBoxes boxes;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    const std::string ready = form.Memo().Text();
    form.Button_StartClick();
    w.seq->Then(S::CommOpen);
    w.seq->Then(S::Standby, 0, 3);
    w.seq->Then(S::Ready);
    w.Steps(3);
    const std::string error =
        "Error \r\nCannot open COM port.\r\n\r\nCheck the following:\r\n\r\n- The COM port settings.";
    EXPECT_EQ(form.Memo().Text(), ready + "COM Open.....\r\n\r\n***********************\r\n" + error +
                                      "\r\n***********************\r\n\r\n" + ReadyPrompt(1));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, error);
    EXPECT_EQ(boxes.Shown()[0].caption, "PQ-7720L");
    EXPECT_EQ(boxes.Shown()[0].flags, mb::kOk | mb::kIconError);
    EXPECT_EQ(boxes.Shown()[0].owner, &form);
    EXPECT_EQ(w.seq->errors_cleared, 1);
}

TEST(LoaderWindow, ErrorLinePiecesAndTheEndMark) {
    // "%F" ends the program after its box; an empty piece adds nothing.
    const char* const lines[] = {"#Sys_Ovl",
                                 "OVL",
                                 "#Sys_AppTitle",
                                 "T",
                                 "#Seq_Mess_Error_Top",
                                 "E:",
                                 "#Seq_Mess_Error_Main",
                                 "None",
                                 "One @a@@$@b@%F@c",
                                 "#End_Of_Ovl",
                                 "",
                                 nullptr};
    LoaderGlobals globals(LoaderVariant::Current, lines);
    ScriptedMessageBoxes boxes;
    ScriptedWindow w;
    w.window->SetPumpRunning(true);
    const std::string before = w.window->Memo().Text();
    w.seq->Then(S::Reset, 0, 1);
    w.window->Timer1Timer();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "E:a\r\nbc");
    EXPECT_EQ(boxes.Shown()[0].caption, "T");
    // Nothing runs after the box: no memo change, no further step.
    EXPECT_EQ(w.window->Memo().Text(), before);
    EXPECT_FALSE(w.window->IsPumpRunning());
    w.window->Timer1Timer();
    EXPECT_EQ(w.seq->steps, 1);
}

TEST(LoaderWindow, StepsWaitWhileAnErrorBoxIsOpen) {
    LoaderGlobals globals;
    // A box that runs the event loop for a while, as a real one does.
    struct SlowBoxes : MessageBoxBackend {
        int Show(const MessageBoxRequest&) override {
            ++shown;
            PumpEventsUntil([] { return false; }, 30);
            return kIdOk;
        }
        int shown = 0;
    } slow;
    MessageBoxBackend* previous = SetMessageBoxBackend(&slow);
    ScriptedWindow w;
    w.StartUp();
    w.seq->Then(S::Standby, 0, 3);
    w.window->SetPumpRunning(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return slow.shown == 1 && w.seq->steps > 6; }, 5000));
    // The step that showed the box was the only one while it was open.
    EXPECT_EQ(slow.shown, 1);
    SetMessageBoxBackend(previous);
}

// Enter where no X server can be asked (another window system; here offscreen): each press is
// judged by the key events themselves. A run starts on Enter at the prompt; it fails, and an
// error box shows that takes the keys it is given; the window then gets the keys that follow.
// A key event is a press or release with its time stamp and auto-repeat flag.
TEST(LoaderWindow, EnterStrokesAndRepeatsByTheirEventsWithoutAnXServer) {
    struct Key {
        QEvent::Type type;
        quint64 time;
        bool flagged = false;
    };
    const auto press = [](quint64 time, bool flagged = false) { return Key{QEvent::KeyPress, time, flagged}; };
    const auto release = [](quint64 time, bool flagged = false) { return Key{QEvent::KeyRelease, time, flagged}; };
    // A held key's repeats from `time` on, as an X server sends them: a release and a press
    // with one time stamp, flagged by Qt or not, every 40 ms.
    const auto repeats = [](quint64 time, int count, bool flagged) {
        std::vector<Key> keys;
        for (int i = 0; i < count; ++i, time += 40) {
            const bool flag = flagged && i % 2 == 1;
            keys.push_back({QEvent::KeyRelease, time, flag});
            keys.push_back({QEvent::KeyPress, time, flag});
        }
        return keys;
    };
    const auto join = [](std::initializer_list<std::vector<Key>> parts) {
        std::vector<Key> keys;
        for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    struct Case {
        const char* what;
        std::vector<Key> at_prompt, on_box, after_box;
        int runs;
    };
    const Case cases[] = {
        {"held through the box, then one Enter",
         {press(100), release(180)},
         {press(1000)},
         join({repeats(1660, 20, true), {release(2500), press(4000), release(4080)}}),
         2},
        {"held through the box, repeats never flagged",
         {press(100), release(180)},
         {press(1000)},
         join({repeats(1660, 20, false), {release(2500)}}),
         1},
        {"short Enter whose release went with the box, then one Enter",
         {press(100), release(180)},
         {press(1000)},
         {press(3000), release(3080)},
         2},
        {"held at the prompt while the run fails; a repeat closes the box",
         join({{press(100)}, repeats(760, 6, false)}),
         {release(1000), press(1000)},
         join({repeats(1040, 12, false), {release(1600)}}),
         1},
        {"repeats as flagged presses alone, then one Enter",
         {press(100), release(180)},
         {press(1000)},
         {press(1660, true), press(1700, true), press(1740, true), release(1760), press(3000), release(3080)},
         2},
    };
    // A box that takes the keys the case gives it, in a window of its own.
    struct KeyedBoxes : ScriptedMessageBoxes {
        int Show(const MessageBoxRequest& request) override {
            QWidget box;
            box.show();
            for (const Key& key : keys) SendKey(box.windowHandle(), key.type, Qt::Key_Return, key.time, key.flagged);
            return ScriptedMessageBoxes::Show(request);
        }
        std::vector<Key> keys;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderGlobals globals;
        KeyedBoxes boxes;
        boxes.keys = c.on_box;
        ScriptedWindow w;
        w.window->show();
        w.StartUp();
        // A step after each key, as the window's timer runs between them.
        const auto type = [&](const std::vector<Key>& keys) {
            for (const Key& key : keys) {
                SendKey(w.window->windowHandle(), key.type, Qt::Key_Return, key.time, key.flagged);
                w.Steps(1);
            }
        };
        type(c.at_prompt);
        ASSERT_EQ(w.seq->runs_started, 1);
        w.seq->Then(S::Standby, 0, 5);
        w.seq->Then(S::Ready);
        w.Steps(2);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        type(c.after_box);
        EXPECT_EQ(w.seq->runs_started, c.runs);
    }
}

TEST(LoaderWindow, CancelDuringARun) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    const std::string ready = form.Memo().Text();
    form.Button_CancelClick();  // idle: ignored
    EXPECT_EQ(w.seq->cancels, 0);
    form.Button_StartClick();
    w.seq->Then(S::CommOpen, 40);
    w.Steps(1);
    form.Button_CancelClick();
    EXPECT_EQ(w.seq->cancels, 1);
    EXPECT_EQ(form.Memo().Text(), ready + "COM Open.....\r\n\r\n\r\n* Cancel *\r\n\r\n");
    w.seq->Then(S::Ready);
    w.Steps(1);
    EXPECT_TRUE(form.StartButton()->isEnabled());
    EXPECT_FALSE(form.CancelButton()->isEnabled());
    EXPECT_EQ(form.Memo().Text(), ready + "COM Open.....\r\n\r\n\r\n* Cancel *\r\n\r\n" + ReadyPrompt(1));
}

TEST(LoaderWindow, StartOnlyFromReady) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.seq->Then(S::Reset);
    w.seq->Then(S::Standby);
    w.Steps(2);
    w.window->Button_StartClick();  // Standby: the next step moves on to Ready
    EXPECT_EQ(w.seq->runs_started, 0);
    w.seq->Then(S::Ready);
    w.Steps(1);
    w.window->Button_StartClick();
    EXPECT_EQ(w.seq->runs_started, 1);
    w.window->Button_StartClick();  // busy: ignored
    EXPECT_EQ(w.seq->runs_started, 1);
}

TEST(LoaderWindow, PortItemsOnlyWhileIdleAndThePortFollowsOnlyUntilStart) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    w.StartToCommOpen();
    form.MenuItem(6)->trigger();  // "COM &3" during a run
    EXPECT_EQ(globals.Environ().GetComPort(), 1);
    EXPECT_EQ(CheckedItems(form), std::vector<int>{4});
    globals.Environ().SetComPort(9);  // as the dialog stores it
    w.Steps(1);
    EXPECT_EQ(CheckedItems(form), std::vector<int>{8});
    EXPECT_EQ(w.seq->port, 1);  // the run keeps its port
    w.seq->Then(S::Ready);
    w.Steps(2);  // the step after the one that reached Ready takes the setting
    EXPECT_EQ(w.seq->port, 9);
    form.MenuItem(6)->trigger();
    EXPECT_EQ(globals.Environ().GetComPort(), 3);
    EXPECT_EQ(CheckedItems(form), std::vector<int>{6});
    form.MenuItem(1)->trigger();  // not a command
    form.MenuItem(3)->trigger();
    EXPECT_EQ(globals.Environ().GetComPort(), 3);
    EXPECT_EQ(CheckedItems(form), std::vector<int>{6});
}

TEST(LoaderWindow, MemoKeepsAtMost120Lines) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    // Each Standby and Ready pair adds five lines.
    for (int i = 0; i < 60; ++i) {
        w.seq->Then(S::Standby);
        w.seq->Then(S::Ready);
        w.Steps(2);
        EXPECT_LE(form.Memo().Count(), 120);
        if (i > 30) {
            EXPECT_GE(form.Memo().Count(), 111);
        }
    }
    EXPECT_NE(form.Memo().Get(0), "PQ-7720L Rev.1.7");
    EXPECT_EQ(form.Memo().Get(form.Memo().Count() - 1), "");
    EXPECT_EQ(form.Memo().Get(form.Memo().Count() - 2), "Then Push [OK] to Start Writing.");
}

// Runs the loader entry with a window on a scripted sequence in state `state`; 50 ms after it
// shows, the port is set to `port` and `end` is done to the window. Returns the exit code and
// the port that the settings file then holds.
std::pair<int, int> RunEntryAndEnd(int state, int port, const std::function<void(TForm1&)>& end) {
    QTemporaryDir dir;
    const std::string ini = dir.filePath("LOADER.INI").toStdString();
    const int code = RunLoaderEntry(
        CurrentLoaderProgram(),
        [&] {
            LoaderWindowConfig config;
            config.make_sequence = [state] {
                auto seq = std::make_unique<ScriptedSequence>();
                seq->state = state;
                return seq;
            };
            auto window = std::make_unique<TForm1>(config);
            TForm1* form = window.get();
            QTimer::singleShot(50, form, [form, port, &end] {
                LoaderEnviron().SetComPort(port);
                end(*form);
            });
            return std::unique_ptr<QWidget>(std::move(window));
        },
        ini, dir.path().toStdString());
    return {code, ReadIniInteger(ini, "Global", "ComPort", -1)};
}

TEST(LoaderWindow, ExitAndTheCloseBoxEndTheProgramInEveryState) {
    for (const int state : {int{S::Ready}, int{S::CommOpen}}) {
        SCOPED_TRACE(state);
        EXPECT_EQ(RunEntryAndEnd(state, 12, [](TForm1& form) { form.Button_ExitClick(); }),
                  std::make_pair(0, 12));
        EXPECT_EQ(RunEntryAndEnd(state, 4, [](TForm1& form) { form.close(); }), std::make_pair(0, 4));
    }
}

TEST(LoaderWindow, SpacePressesCancelOrExitOnlyWhereTheUserPutTheFocus) {
    // During a run the window puts the focus on Cancel, where Space changes nothing; after Tab
    // to Exit and Shift+Tab back, Space presses Cancel.
    EXPECT_EQ(RunEntryAndEnd(S::CommOpen, 3,
                             [](TForm1& form) {
                                 EXPECT_EQ(Focused(form), "Cancel");
                                 Type(&form, Qt::Key_Space);
                                 EXPECT_TRUE(form.Sequence().IsBusy());
                                 Type(&form, Qt::Key_Tab);
                                 EXPECT_EQ(Focused(form), "Exit");
                                 Type(&form, Qt::Key_Backtab);
                                 EXPECT_EQ(Focused(form), "Cancel");
                                 Type(&form, Qt::Key_Space);
                                 EXPECT_FALSE(form.Sequence().IsBusy());
                                 EXPECT_TRUE(form.IsPumpRunning());
                                 EXPECT_TRUE(PumpEventsUntil([&] { return Focused(form) == "OK"; }, 5000));
                                 form.close();
                             }),
              std::make_pair(0, 3));

    // Enter means OK even on Exit; the window then puts the focus on Cancel, and Space ends the
    // program only after the user took the focus to Exit again.
    EXPECT_EQ(RunEntryAndEnd(S::Ready, 4,
                             [](TForm1& form) {
                                 EXPECT_EQ(Focused(form), "OK");
                                 Type(&form, Qt::Key_Tab);
                                 EXPECT_EQ(Focused(form), "Exit");
                                 Type(&form, Qt::Key_Return);
                                 EXPECT_TRUE(form.Sequence().IsBusy());
                                 EXPECT_TRUE(PumpEventsUntil([&] { return Focused(form) == "Cancel"; }, 5000));
                                 Type(&form, Qt::Key_Tab);
                                 EXPECT_EQ(Focused(form), "Exit");
                                 Type(&form, Qt::Key_Space);
                                 EXPECT_FALSE(form.IsPumpRunning());
                                 if (form.IsPumpRunning()) form.close();
                             }),
              std::make_pair(0, 4));
}

}  // namespace
