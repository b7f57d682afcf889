// A write sequence on the in-process port of the simulated boot loader, with a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flashloader/clsMainSeq.h"
#include "flashloader/clsMainSeqOld.h"
#include "tests/support/bootsim.h"
#include "tests/support/testutil.h"

// What the image-fault handler throws in tests.
struct ImageFault : std::runtime_error {
    ImageFault(const std::string& text, const std::string& caption, const std::string& why)
        : std::runtime_error(text), caption(caption), why(why) {}
    std::string caption, why;
};

// Seq, here and below, is either write sequence: clsMainSeq or clsMainSeqOld.
template <class Seq>
class ScopedImageFaultThrowsFor {
public:
    ScopedImageFaultThrowsFor() {
        old_ =
            Seq::SetImageFaultHandler([](const std::string& text, const std::string& caption,
                                         const std::string& why) { throw ImageFault(text, caption, why); });
    }
    ~ScopedImageFaultThrowsFor() { Seq::SetImageFaultHandler(old_); }

private:
    typename Seq::ImageFaultHandler old_;
};
using ScopedImageFaultThrows = ScopedImageFaultThrowsFor<clsMainSeq>;

// Steps a sequence as the window does (an error is taken and cleared at once) and keeps what
// the steps returned. What passes between two steps is the transport's: simulated time or
// the event loop.
template <class Seq>
class BasicSeqStepper {
public:
    virtual ~BasicSeqStepper() = default;

    std::unique_ptr<Seq> seq;
    int first_error = 0;
    int error_state = -1;  // the state whose step failed first
    int max_progress = 0;
    // Steps StepUntil may take. Under a simulated clock it bounds a sequence that never gets
    // there; a transport in real time sets 0 (no bound on steps), since a fast machine takes
    // millions of steps while the bytes are on the line: two minutes of real time bound it.
    int64_t step_limit = 4000000;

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

    // Steps until `done`, at most step_limit steps (when set) and two minutes of real time.
    bool StepUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        for (int64_t i = 0; !done(); ++i) {
            if ((step_limit > 0 && i >= step_limit) || timer.elapsed() > 120000) return false;
            Step();
        }
        return true;
    }
    bool StepUntilState(int state) {
        return StepUntil([&] { return seq->GetState() == state; });
    }
    bool StepUntilReady() { return StepUntilState(Seq::Ready); }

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
using SeqStepper = BasicSeqStepper<clsMainSeq>;

// The sequence on the in-process port; 1 ms of the manual clock passes after each step.
template <class Seq>
class BasicSeqRig : public BasicSeqStepper<Seq> {
public:
    ScopedImageFaultThrowsFor<Seq> faults;
    ScopedManualClock clock;
    bootsim::BootSim sim;
    bootsim::FakeBootPort* port = nullptr;

    // Without firmware the sequence takes its variant's embedded blocks.
    explicit BasicSeqRig(bootsim::Options options = {}, std::optional<clsFirmwareSet> firmware = std::nullopt)
        : sim(options) {
        auto p = std::make_unique<bootsim::FakeBootPort>(sim, *clock);
        port = p.get();
        this->seq = firmware ? std::make_unique<Seq>(std::move(p), std::move(*firmware))
                             : std::make_unique<Seq>(std::move(p));
    }

protected:
    void AfterStep() override { clock->Advance(1); }
};
using SeqRig = BasicSeqRig<clsMainSeq>;
using OldSeqRig = BasicSeqRig<clsMainSeqOld>;

// With the simulated boot loader's fault in the first run only: that run ends with `error`,
// and the next one completes; both count as begun.
template <class Seq>
void ExpectOnlyTheFirstRunFails(bootsim::Options options, int error) {
    options.fault_first_run_only = true;
    BasicSeqRig<Seq> rig(options);
    ASSERT_TRUE(rig.StepUntilReady());
    EXPECT_EQ(rig.Run(), error);
    EXPECT_EQ(rig.sim.RunsBegun(), 1);
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.sim.RunsBegun(), 2);
    EXPECT_EQ(rig.sim.RunsCompleted(), 1);
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
    EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
}
