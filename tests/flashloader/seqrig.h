// A write sequence on the in-process port of the simulated boot loader, with a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "flashloader/clsMainSeq.h"
#include "tests/support/bootsim.h"
#include "tests/support/testutil.h"

// What the image-fault handler throws in tests.
struct ImageFault : std::runtime_error {
    ImageFault(const std::string& text, const std::string& caption, const std::string& why)
        : std::runtime_error(text), caption(caption), why(why) {}
    std::string caption, why;
};

class ScopedImageFaultThrows {
public:
    ScopedImageFaultThrows() {
        old_ = clsMainSeq::SetImageFaultHandler(
            [](const std::string& text, const std::string& caption, const std::string& why) {
                throw ImageFault(text, caption, why);
            });
    }
    ~ScopedImageFaultThrows() { clsMainSeq::SetImageFaultHandler(old_); }

private:
    clsMainSeq::ImageFaultHandler old_;
};

// Steps a sequence as the window does (an error is taken and cleared at once) and keeps what
// the steps returned. What passes between two steps is the transport's: simulated time or
// the event loop.
class SeqStepper {
public:
    virtual ~SeqStepper() = default;

    std::unique_ptr<clsMainSeq> seq;
    int first_error = 0;
    int error_state = -1;  // the state whose step failed first
    int max_progress = 0;

    int Step() {
        const int before = seq->GetState();
        const int err = seq->Step();
        if (err != 0) {
            if (first_error == 0) {
                first_error = err;
                error_state = before;
            }
            seq->ClearError();
        }
        max_progress = std::max(max_progress, seq->GetProgress());
        AfterStep();
        return err;
    }

    // Steps until `done`, at most max_steps steps and two minutes of real time.
    bool StepUntil(const std::function<bool()>& done, int64_t max_steps = 4000000) {
        QElapsedTimer timer;
        timer.start();
        for (int64_t i = 0; !done(); ++i) {
            if (i >= max_steps || timer.elapsed() > 120000) return false;
            Step();
        }
        return true;
    }
    bool StepUntilState(int state) {
        return StepUntil([&] { return seq->GetState() == state; });
    }
    bool StepUntilReady() { return StepUntilState(clsMainSeq::Ready); }

    // A whole run from Ready, with Ready's own step at the end (port released, progress 0);
    // returns the first error (0 for success).
    int Run() {
        first_error = 0;
        max_progress = 0;
        seq->StartRun();
        Step();
        EXPECT_TRUE(StepUntilReady());
        Step();
        return first_error;
    }

protected:
    virtual void AfterStep() = 0;
};

// The sequence on the in-process port; 1 ms of the manual clock passes after each step.
class SeqRig : public SeqStepper {
public:
    ScopedImageFaultThrows faults;
    ScopedManualClock clock;
    bootsim::BootSim sim;
    bootsim::FakeBootPort* port = nullptr;

    explicit SeqRig(bootsim::Options options = {}, clsFirmwareSet firmware = EmbeddedFirmwareCurrent())
        : sim(options) {
        auto p = std::make_unique<bootsim::FakeBootPort>(sim, *clock);
        port = p.get();
        seq = std::make_unique<clsMainSeq>(std::move(p), std::move(firmware));
    }

protected:
    void AfterStep() override { clock->Advance(1); }
};
