// The real loader window of a variant on the simulated boot loader behind a pseudo-terminal,
// and a script of steps that go on inside the modal loops of its boxes: shared by the
// end-to-end window tests, offscreen and under a real X server.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "flashloader/loadervariants.h"
#include "platform/messagebox.h"
#include "platform/portresolver.h"
#include "tests/flashloader/loaderwindowrig.h"
#include "tests/support/bootsim_pty.h"
#include "tests/support/testutil.h"

inline constexpr int kPort = 11;
inline constexpr int kRunTimeoutMs = 120000;

struct Variant {
    LoaderVariant variant;
    const char* title;
    const char* banner;
    int ready;
    bootsim::Options options;
};

inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.title;
}

inline bootsim::Options OlderOptions() {
    bootsim::Options options;
    options.older = true;
    return options;
}

inline Variant Current() {
    return {LoaderVariant::Current, "PQ-7720L", "PQ-7720L Rev.1.7", 6, {}};
}

inline Variant Older() {
    return {LoaderVariant::Older, "PQ-7720M", "PQ-7720M Rev.1.2", 7, OlderOptions()};
}

// The test name's suffix of a variant ("L", "M").
inline std::string VariantName(const Variant& v) {
    return std::string(v.title).substr(3);
}

inline std::string Banner(const Variant& v) {
    return std::string(v.banner) +
           "\r\nFlash Loader for RT-Q5520H/Q6520H Series Only.\r\n"
           "Keep the transceiver powered and connected until the writing has completed.\r\n";
}

inline std::string SumLine(TForm1& form) {
    char line[16];
    std::snprintf(line, sizeof line, "Sum=$%04X", static_cast<unsigned>(form.Sequence().RomSum()));
    return line;
}

// The window of a variant on the simulated boot loader behind port kPort.
class WindowRun {
public:
    // With `real_boxes` the error boxes are Qt's own, for a test to close with keys.
    explicit WindowRun(const Variant& v, bootsim::Options options, const std::string& device = {},
                       bool real_boxes = false)
        : variant(v), globals(v.variant), sim(options) {
        if (!real_boxes) scripted.emplace();
        SetPortOverrides({{kPort, device.empty() ? sim.SlavePath() : device}});
        globals.Environ().SetComPort(kPort);
        window.reset(static_cast<TForm1*>(MakeLoaderWindow(v.variant).release()));
        window->show();
        window->activateWindow();
    }
    ~WindowRun() {
        window.reset();
        SetPortOverrides({});
    }

    bool AtReadyWithPrompt(int number) {
        return form().Sequence().GetState() == variant.ready && form().StartButton()->isEnabled() &&
               form().Memo().Text().size() >= ReadyPrompt(number).size() &&
               form().Memo().Text().ends_with(ReadyPrompt(number));
    }
    bool WaitReady(int number, int timeout_ms = kRunTimeoutMs) {
        return PumpEventsUntil([&] { return AtReadyWithPrompt(number); }, timeout_ms);
    }
    std::string StartUpMemo() {
        std::string memo = Banner(variant);
        if (form().Sequence().IsPlaceholderFirmware())
            memo += "Placeholder firmware: written only to a simulated radio (a pseudo-terminal).\r\n";
        return memo + "\r\n" + SumLine(form()) + "\r\n" + ReadyPrompt(1);
    }
    // Runs the simulated boot loader has seen begin.
    int RunsBegun() {
        int runs = 0;
        sim.WithModel([&](bootsim::BootSim& model) { runs = model.RunsBegun(); });
        return runs;
    }
    TForm1& form() { return *window; }

    Variant variant;
    LoaderGlobals globals;
    std::optional<ScriptedMessageBoxes> scripted;
    bootsim::BootSimPty sim;
    std::unique_ptr<TForm1> window;
};

// The open modal box or dialog, else the loader window.
inline QWidget* KeyboardWindow(TForm1& form) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() ? modal : &form;
}

inline QMessageBox* OpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() ? box : nullptr;
}

// Steps that each wait for a condition and then act. A timer checks the conditions and each
// act runs from a timer of its own, so the steps go on inside the modal loops of the boxes
// and dialogs that an act opens.
class Script {
public:
    Script() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
        timer_.start();
    }
    void Then(std::string name, std::function<bool()> when, std::function<void()> act) {
        steps_.push_back({std::move(name), std::move(when), std::move(act)});
    }
    bool Done() const { return !steps_.empty() && steps_.back().finished; }
    // The first step that has not finished, for a failure's message.
    std::string Waiting() const {
        for (const Step& step : steps_)
            if (!step.finished) return step.name;
        return "nothing";
    }

private:
    struct Step {
        std::string name;
        std::function<bool()> when;
        std::function<void()> act;
        bool started = false;
        bool finished = false;
    };
    void Tick() {
        if (next_ >= steps_.size()) return;
        if (next_ > 0 && !steps_[next_ - 1].started) return;
        if (!steps_[next_].when()) return;
        Step& step = steps_[next_++];
        QTimer::singleShot(0, &timer_, [&step] {
            step.started = true;
            step.act();
            step.finished = true;
        });
    }

    QTimer timer_;
    std::deque<Step> steps_;
    size_t next_ = 0;
};
