// Shared pieces of the loader window tests: the loader's globals on a temporary folder, a
// scripted write sequence, and a text table with lines of the test's own.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "flashloader/clsGTex.h"
#include "flashloader/loadersequence.h"
#include "flashloader/loadersettings.h"
#include "flashloader/loaderstartup.h"
#include "flashloader/loadertexts.h"
#include "flashloader/loaderwindow.h"

// A sequence that follows a script: each step takes the next (error, state, progress) entry;
// with the script used up it stays as it is. State numbers are the current variant's.
class ScriptedSequence : public LoaderSequence {
public:
    enum : int { Opening = 0, Reset = 1, Standby = 2, Ready = 6, Start = 7, CommOpen = 8, Completed = 42 };
    struct Move {
        int error;
        int state;
        int progress;
    };

    int Step() override {
        ++steps;
        if (script.empty()) return 0;
        const Move move = script.front();
        script.pop_front();
        // A run counts when it has completed and gone back to Ready.
        if (state == Completed && move.state == Ready) ++run_count;
        state = move.state;
        progress = move.progress;
        return move.error;
    }
    void ClearError() override { ++errors_cleared; }
    void StartRun() override {
        ++runs_started;
        state = Start;
    }
    void Cancel() override {
        ++cancels;
        state = Standby;
        progress = 0;
    }
    void SetPortNumber(int number) override { port = number; }
    int GetState() const override { return state; }
    int GetProgress() const override { return progress; }
    int GetRunCount() const override { return run_count; }
    bool IsIdle() const override { return state == Standby || state == Ready; }
    bool IsBusy() const override { return state >= Start; }
    int ReadyState() const override { return Ready; }
    int StateCount() const override { return 44; }
    uint16_t RomSum() const override { return sum; }

    void Then(int state_after, int progress_after = 0, int error = 0) {
        script.push_back({error, state_after, progress_after});
    }

    std::deque<Move> script;
    int state = Opening;
    int progress = 0;
    int run_count = 0;
    int port = 0;
    uint16_t sum = 0x1234;
    int steps = 0;
    int errors_cleared = 0;
    int runs_started = 0;
    int cancels = 0;
};

// The loader's globals for one test: the settings object on a temporary folder and the text
// table (the variant's own or given lines).
class LoaderGlobals {
public:
    explicit LoaderGlobals(LoaderVariant variant = LoaderVariant::Current, const char* const* lines = nullptr)
        : environ_(std::make_unique<clsEnviron>("loader window test", dir_.filePath("t.INI").toStdString(),
                                                dir_.path().toStdString())) {
        text_.SetLines(lines != nullptr ? lines : LoaderTextLines(variant));
        SetLoaderGlobals(environ_.get(), &text_);
    }
    ~LoaderGlobals() { SetLoaderGlobals(nullptr, nullptr); }
    LoaderGlobals(const LoaderGlobals&) = delete;
    LoaderGlobals& operator=(const LoaderGlobals&) = delete;

    clsEnviron& Environ() { return *environ_; }
    std::string Folder() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<clsEnviron> environ_;
    clsGTex text_;
};

// A window on a scripted sequence, its pump stopped so the test steps it by hand.
struct ScriptedWindow {
    explicit ScriptedWindow(const std::string& box_caption = "PQ-7720L") {
        LoaderWindowConfig config;
        config.port_box_caption = box_caption;
        config.make_sequence = [this] {
            auto made = std::make_unique<ScriptedSequence>();
            seq = made.get();
            return made;
        };
        window = std::make_unique<TForm1>(config);
        window->SetPumpRunning(false);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) window->Timer1Timer();
    }
    // Opening, Reset, Standby, Ready: the start-up steps of a sequence.
    void StartUp() {
        seq->Then(ScriptedSequence::Reset);
        seq->Then(ScriptedSequence::Standby);
        seq->Then(ScriptedSequence::Ready);
        Steps(3);
    }

    // Start, then the step into CommOpen.
    void StartToCommOpen() {
        window->Button_StartClick();
        seq->Then(ScriptedSequence::CommOpen);
        Steps(1);
    }

    ScriptedSequence* seq = nullptr;
    std::unique_ptr<TForm1> window;
};

// The banner of the current variant's table, as the memo starts.
inline std::string CurrentBanner() {
    return "PQ-7720L Rev.1.7\r\nFlash Loader for RT-Q5520H/Q6520H Series Only.\r\n"
           "Keep the transceiver powered and connected until the writing has completed.\r\n\r\n";
}

// The tips that Standby and Ready write: the checksum line and the prompt for run `number`.
inline std::string ReadyPrompt(int number) {
    return "=========================\r\nConnect Transceiver (No." + std::to_string(number) +
           ").\r\nThen Push [OK] to Start Writing.\r\n\r\n";
}

// A key typed on the keyboard: its press and release reach the window that has the keyboard
// and from there its focused control, as the window system delivers them.
inline void Type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// A key event as the window system hands it to `window`, with the time stamp `time` (ms) and
// the auto-repeat flag as given.
inline void SendKey(QWindow* window, QEvent::Type type, Qt::Key key, quint64 time, bool repeat = false) {
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(window, &event);
}

// The caption of the loader window's button that has the focus; "(window)" when the keys go
// to the window itself.
inline std::string Focused(const TForm1& form) {
    const QWidget* focus = form.focusWidget();
    if (focus == nullptr || focus == &form) return "(window)";
    const auto* button = qobject_cast<const QPushButton*>(focus);
    return button != nullptr ? button->text().toStdString() : focus->metaObject()->className();
}
