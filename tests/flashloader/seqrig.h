// A write sequence on the in-process port of the simulated boot loader, with a manual clock.
#pragma once

#include <gtest/gtest.h>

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

struct SeqRig {
    ScopedImageFaultThrows faults;
    ScopedManualClock clock;
    bootsim::BootSim sim;
    bootsim::FakeBootPort* port = nullptr;
    std::unique_ptr<clsMainSeq> seq;
    int first_error = 0;
    std::string error_state;  // the state whose step failed first
    int max_progress = 0;

    explicit SeqRig(bootsim::Options options = {}, clsFirmwareSet firmware = EmbeddedFirmwareCurrent())
        : sim(options) {
        auto p = std::make_unique<bootsim::FakeBootPort>(sim, *clock);
        port = p.get();
        seq = std::make_unique<clsMainSeq>(std::move(p), std::move(firmware));
    }

    // One step as the window makes it, then 1 ms passes.
    int Step() {
        const int before = seq->GetState();
        const int err = seq->Step();
        if (err != 0) {
            if (first_error == 0) {
                first_error = err;
                error_state = clsMainSeq::StateName(before);
            }
            seq->ClearError();
        }
        max_progress = std::max(max_progress, seq->GetProgress());
        clock->Advance(1);
        return err;
    }

    // Steps until the sequence is Ready (from start-up) or a run has ended in Ready.
    bool StepUntilReady(int max_steps = 2000000) {
        for (int i = 0; i < max_steps; ++i) {
            Step();
            if (seq->GetState() == clsMainSeq::Ready) return true;
        }
        return false;
    }

    bool StepUntilState(int state, int max_steps = 2000000) {
        for (int i = 0; i < max_steps; ++i) {
            if (seq->GetState() == state) return true;
            Step();
        }
        return seq->GetState() == state;
    }

    // A whole run from Ready; returns the first error (0 for success).
    int Run() {
        first_error = 0;
        max_progress = 0;
        seq->StartRun();
        Step();
        StepUntilReady();
        Step();  // Ready's own step: port released, progress 0
        return first_error;
    }
};
