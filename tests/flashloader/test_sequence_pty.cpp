// The write sequence end to end: the common serial port on a pseudo-terminal, the simulated
// boot loader on its far side, real time (at a quarter pace for the sequence).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "flashloader/clsCommPort.h"
#include "flashloader/clsMainSeq.h"
#include "platform/portresolver.h"
#include "tests/flashloader/seqrig.h"
#include "tests/support/bootsim_pty.h"

namespace {

using bootsim::BootSim;
using bootsim::Fault;
using bootsim::Options;

constexpr int kPort = 11;

// The sequence on the common serial port, stepped as fast as the line allows (the window
// steps every millisecond; only the pace differs), the port's write pump running between
// steps. The sequence's clock runs at a quarter of real time: the simulator answers on its own
// thread, which a loaded machine may leave waiting far longer than a time-out or the echo
// probe's 100 ms, while the sequence's own pauses still run out.
class PtyRun : public SeqStepper {
public:
    explicit PtyRun(Options options = {}) : sim(options) {
        step_limit = 0;  // real time: the line, not the step count, sets the pace
        SetPortOverrides({{kPort, sim.SlavePath()}});
        seq = std::make_unique<clsMainSeq>();
        seq->SetPortNumber(kPort);
    }
    ~PtyRun() override {
        seq.reset();
        SetPortOverrides({});
    }

    // A run over the echoing cable. The echo probe listens 100 ms of the slowed clock; a
    // pseudo-terminal on an overloaded host can hand the echo over later even than that, so a
    // probe that found no echo is cancelled and tried again (up to three times) before the
    // run goes on.
    int RunWithEcho() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            first_error = 0;
            max_progress = 0;
            seq->StartRun();
            Step();
            EXPECT_TRUE(StepUntil([&] {
                return seq->GetState() >= clsMainSeq::Boot_BaudChange_Cmd ||
                       seq->GetState() == clsMainSeq::Ready;
            }));
            if (seq->EchoMode() == 1 || seq->GetState() == clsMainSeq::Ready) break;
            seq->Cancel();
            Step();
            Step();
            sim.WithModel([](BootSim& model) { model.Restart(); });
        }
        EXPECT_TRUE(StepUntilState(clsMainSeq::Ready));
        Step();
        return first_error;
    }

    // What the simulator saw, for failure messages.
    std::string SimState() {
        std::string text;
        sim.WithModel([&](BootSim& model) {
            text = "phase " + std::to_string(static_cast<int>(model.CurrentPhase())) + ", received " +
                   std::to_string(model.BytesReceived());
            for (const auto& p : model.Problems()) text += "; " + p;
        });
        if (auto* comm = dynamic_cast<clsCommPort*>(&seq->Port()))
            text += " / port baud " + std::to_string(comm->Comm().BaudRate()) + ", last error '" +
                    comm->Comm().LastError() + "', line " + std::to_string(sim.LineBaud());
        return text;
    }

    ScopedSlowClock slow_clock;  // first: in force before the sequence starts any wait
    ScopedImageFaultThrows faults;
    bootsim::BootSimPty sim;

protected:
    void AfterStep() override { QCoreApplication::processEvents(); }
};

// Waits (real time) until the simulator has seen `runs` end frames: the last bytes of a run
// may still be on their way when the sequence is back in Ready.
bool WaitForRuns(bootsim::BootSimPty& pty, int runs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int seen = 0;
        pty.WithModel([&](BootSim& sim) { seen = sim.RunsCompleted(); });
        if (seen >= runs) return true;
        if (timer.elapsed() > 60000) return false;
        QThread::msleep(1);
    }
}

void ExpectWrittenImage(bootsim::BootSimPty& pty, const clsMotS& rom) {
    pty.WithModel([&](BootSim& sim) {
        EXPECT_EQ(sim.Problems(), std::vector<std::string>{});
        std::vector<int64_t> blocks;
        for (int64_t a = rom.Low() & ~int64_t{127}; a <= rom.High(); a += 128)
            if (!rom.IsBlank(a, 128)) blocks.push_back(a);
        EXPECT_EQ(sim.DataAddresses(), blocks);  // every non-blank block, ascending
        int64_t differences = 0;
        for (int64_t a = 0; a < BootSim::kFlashSize; ++a)
            if (sim.Flash()[static_cast<size_t>(a)] != rom.GetByte(a)) ++differences;
        EXPECT_EQ(differences, 0);
        ASSERT_TRUE(sim.ReceivedSum().has_value());
        EXPECT_EQ(*sim.ReceivedSum(), rom.Sum16(0, 0xFFFFFF));
        EXPECT_TRUE(sim.SumMatched());
        ASSERT_TRUE(sim.EndSum().has_value());
        EXPECT_EQ(*sim.EndSum(), *sim.ReceivedSum());
    });
}

TEST(SequenceOverPty, FullRunsWriteTheImage) {
    Options options;
    options.slow_ack_every = 1000;  // some acknowledgements come late: nothing may overtake them
    PtyRun run(options);
    ASSERT_TRUE(run.StepUntilState(clsMainSeq::Ready));
    ASSERT_EQ(run.Run(), 0) << run.error_state << " / " << run.SimState();
    ASSERT_TRUE(WaitForRuns(run.sim, 1));
    ExpectWrittenImage(run.sim, run.seq->RomImage());
    EXPECT_EQ(run.sim.LineBaud(), 38400);
    EXPECT_EQ(run.max_progress, 255);
    EXPECT_EQ(run.seq->GetRunCount(), 1);
    EXPECT_FALSE(run.seq->Port().IsOpen());
    EXPECT_EQ(run.seq->EchoMode(), 0);
    std::vector<uint8_t> writer(2430);
    run.seq->WriterImage().CopyOut(0xFFC000, 2430, writer.data());
    run.sim.WithModel([&](BootSim& sim) { EXPECT_EQ(sim.Writer(), writer); });

    // The port closes and opens again for the next run; the radio restarted by itself.
    ASSERT_EQ(run.Run(), 0) << run.error_state << " / " << run.SimState();
    EXPECT_TRUE(WaitForRuns(run.sim, 2));
    EXPECT_EQ(run.seq->GetRunCount(), 2);
}

TEST(SequenceOverPty, EchoingCable) {
    Options options;
    options.echo_cable = true;
    PtyRun run(options);
    ASSERT_TRUE(run.StepUntilState(clsMainSeq::Ready));
    ASSERT_EQ(run.RunWithEcho(), 0) << run.error_state << " / " << run.SimState();
    EXPECT_EQ(run.seq->EchoMode(), 1);
    ASSERT_TRUE(WaitForRuns(run.sim, 1));
    ExpectWrittenImage(run.sim, run.seq->RomImage());
}

struct PtyFault {
    const char* what;
    Options options;
    int error;
};

TEST(SequenceOverPty, FaultsEndInReadyWithThePortClosed) {
    Options wrong_ack;
    wrong_ack.fault = Fault::WrongDataAck;
    wrong_ack.fault_index = 40;
    Options wrong_aa;
    wrong_aa.fault = Fault::WrongAAAnswer;
    Options altered;
    altered.echo_cable = true;
    altered.alter_echo_at = 4000;
    Options dropped;
    // Inside the first wake constant: the loader goes on sending it every 50 ms, so however late
    // the hang-up lands, a later write meets it.
    dropped.drop_after_bytes = 4 + 13 + 26 + 2;
    const PtyFault cases[] = {
        {"wrong acknowledgement", wrong_ack, clsMainSeq::RomData},
        {"wrong answer to 0x55", wrong_aa, clsMainSeq::Bitrate},
        {"altered echo", altered, clsMainSeq::Unknown},
        {"line drops", dropped, clsMainSeq::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyRun run(c.options);
        ASSERT_TRUE(run.StepUntilState(clsMainSeq::Ready));
        EXPECT_EQ(c.options.echo_cable ? run.RunWithEcho() : run.Run(), c.error)
            << run.error_state << " / " << run.SimState();
        EXPECT_EQ(run.seq->GetState(), clsMainSeq::Ready);
        EXPECT_FALSE(run.seq->Port().IsOpen());
        EXPECT_EQ(run.seq->GetRunCount(), 0);
    }
}

TEST(SequenceOverPty, CancelMidWriteThenRunAgain) {
    PtyRun run;
    ASSERT_TRUE(run.StepUntilState(clsMainSeq::Ready));
    run.seq->StartRun();
    ASSERT_TRUE(run.StepUntil(
        [&] { return run.seq->GetProgress() >= 100 && run.seq->GetState() == clsMainSeq::RomW_Data; }));
    run.seq->Cancel();
    EXPECT_EQ(run.seq->GetState(), clsMainSeq::Standby);
    EXPECT_FALSE(run.seq->Port().IsOpen());
    run.Step();
    EXPECT_EQ(run.seq->GetState(), clsMainSeq::Ready);
    EXPECT_EQ(run.seq->GetRunCount(), 0);
    EXPECT_EQ(run.first_error, 0);

    run.sim.WithModel([](BootSim& sim) { sim.Restart(); });
    ASSERT_EQ(run.Run(), 0) << run.error_state << " / " << run.SimState();
    ASSERT_TRUE(WaitForRuns(run.sim, 1));
    ExpectWrittenImage(run.sim, run.seq->RomImage());
}

TEST(SequenceOverPty, PseudoTerminalsAreRecognised) {
    bootsim::BootSimPty pty;
    EXPECT_TRUE(IsPseudoTerminalDevice(pty.SlavePath()));
    EXPECT_FALSE(IsPseudoTerminalDevice("/dev/null"));
    EXPECT_FALSE(IsPseudoTerminalDevice("/dev/ptmx"));
    EXPECT_FALSE(IsPseudoTerminalDevice("/nonexistent/tty"));
    EXPECT_FALSE(IsPseudoTerminalDevice(""));
}

}  // namespace
