// The older loader's write sequence against the simulated boot loader in its older mode, on
// the in-process port: relay frames, the line pulses, the state table's errors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>
#include <vector>

#include "flashloader/clsFirmware.h"
#include "flashloader/loaderconst.h"
#include "platform/portresolver.h"
#include "tests/flashloader/seqrig.h"
#include "tests/support/bootsim_pty.h"

namespace {

using bootsim::Fault;
using bootsim::Options;
using Bytes = std::vector<uint8_t>;
using Seq = clsMainSeqOld;

Options Older() {
    Options options;
    options.older = true;
    return options;
}

// A ROM image for the older range whose blocks are thick with bytes that need escaping (so
// relay frames run past 220 bytes and split escape pairs), with blank blocks among them.
clsFirmwareSet DenseFirmware() {
    const loader::BlockRange range = loader::kOlderRomRange;
    Bytes plain(static_cast<size_t>(range.Length()), 0xFF);
    uint32_t x = 12345;
    for (size_t i = 0; i < plain.size(); ++i) {
        if ((i / 128) % 7 == 3) continue;  // a blank block now and then
        x = x * 1103515245u + 12345u;
        const uint8_t r = static_cast<uint8_t>(x >> 24);
        plain[i] = (r & 1) ? static_cast<uint8_t>(0xFA + (r >> 1) % 6) : static_cast<uint8_t>(r >> 1);
    }
    auto rom = std::make_shared<Bytes>(MakeFirmwareContainer(range, plain, loader::kKeyOlder, true));
    clsFirmwareSet set;
    set.rom = *rom;
    set.rom_range = range;
    set.key = loader::kKeyOlder;
    set.keep = rom;
    return set;
}

std::vector<int64_t> ExpectedBlocks(const clsMotS& rom) {
    std::vector<int64_t> blocks;
    for (int64_t a = rom.Low() & ~int64_t{127}; a <= rom.High(); a += 128)
        if (!rom.IsBlank(a, 128)) blocks.push_back(a);
    return blocks;
}

// The relay payload lengths that sending `inner` must give: escaped, then frames of exactly
// 220 bytes while more remain, then one with the rest.
void AppendRelayLengths(std::vector<int>& lengths, const Bytes& inner) {
    Bytes escaped(inner.size() * 2);
    int left = clsPacket::Escape(escaped.data(), inner.data(), static_cast<int>(inner.size()));
    while (left > 220) {
        lengths.push_back(220);
        left -= 220;
    }
    lengths.push_back(left);
}

std::vector<std::string> LineEvents(const bootsim::FakeBootPort& port, size_t from = 0) {
    std::vector<std::string> seen;
    const auto& events = port.Events();
    for (size_t i = from; i < events.size(); ++i) {
        const auto& e = events[i];
        const std::string v = std::to_string(e.value);
        switch (e.kind) {
            case bootsim::LineEvent::Open:
                seen.push_back("open " + v);
                break;
            case bootsim::LineEvent::Close:
                seen.push_back("close");
                break;
            case bootsim::LineEvent::Baud:
                seen.push_back("baud " + v);
                break;
            case bootsim::LineEvent::Dtr:
                seen.push_back("dtr " + v);
                break;
            case bootsim::LineEvent::Rts:
                seen.push_back("rts " + v);
                break;
        }
    }
    return seen;
}

TEST(clsMainSeqOld, StartUpPlacesTheBlockAndWaitsInReady) {
    OldSeqRig rig(Older());
    EXPECT_EQ(rig.seq->GetState(), Seq::Opening);
    EXPECT_FALSE(rig.seq->IsBusy());
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), Seq::Reset);
    EXPECT_FALSE(rig.seq->IsBusy());
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), Seq::Standby);
    EXPECT_TRUE(rig.seq->IsIdle());
    EXPECT_FALSE(rig.seq->IsBusy());
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), Seq::Ready);
    EXPECT_TRUE(rig.seq->IsIdle());
    EXPECT_FALSE(rig.seq->IsBusy());
    EXPECT_EQ(rig.seq->RomImage().Low(), 0x10000);
    EXPECT_EQ(rig.seq->RomImage().High(), 0x3642F);
    EXPECT_EQ(rig.seq->RomImage().WindowSize(), clsMotS::kWindow256K);
    EXPECT_EQ(rig.seq->WriterImage().Span(), 0);
    EXPECT_EQ(rig.seq->EchoMode(), 2);
    EXPECT_EQ(rig.first_error, 0);
    rig.seq->StartRun();
    EXPECT_EQ(rig.seq->GetState(), Seq::Start);
    EXPECT_TRUE(rig.seq->IsBusy());
    EXPECT_FALSE(rig.seq->IsIdle());
}

TEST(clsMainSeqOld, FullRunThroughRelayFrames) {
    OldSeqRig rig(Older(), DenseFirmware());
    ASSERT_TRUE(rig.StepUntilReady());
    ASSERT_EQ(rig.Run(), 0) << rig.error_state;

    const clsMotS& rom = rig.seq->RomImage();
    EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
    EXPECT_EQ(rig.sim.RunsCompleted(), 1);
    // Three firm-up frames with the fixed tag.
    const std::vector<std::pair<uint16_t, uint8_t>> firmups = {
        {0x4003, 0x31}, {0x4004, 0x31}, {0x4005, 0x31}};
    EXPECT_EQ(rig.sim.FirmUps(), firmups);
    EXPECT_EQ(rig.sim.CheckQueries(), (Bytes{0x44, 0x43, 0x42, 0x41}));
    // Every non-blank block, in order, lands in the flash.
    EXPECT_EQ(rig.sim.DataAddresses(), ExpectedBlocks(rom));
    for (int64_t a = 0; a <= 0x3FFFF; ++a)
        ASSERT_EQ(rig.sim.Flash()[static_cast<size_t>(a)], rom.GetByte(a)) << a;
    // The sum covers 0x000000..0x03FFFF.
    ASSERT_TRUE(rig.sim.ReceivedSum().has_value());
    EXPECT_EQ(*rig.sim.ReceivedSum(), rom.Sum16(0, 0x3FFFF));
    EXPECT_TRUE(rig.sim.SumMatched());

    // Relay frames: mode byte 0 first, 1 for the closing 0x00, 2 for the rest.
    const auto& modes = rig.sim.RelayModes();
    ASSERT_GT(modes.size(), 3u);
    EXPECT_EQ(modes.front(), 0);
    EXPECT_EQ(modes.back(), 1);
    for (size_t i = 1; i + 1 < modes.size(); ++i) ASSERT_EQ(modes[i], 2) << i;
    // Payload lengths: each transmission split into 220-byte frames and the rest.
    std::vector<int> want;
    AppendRelayLengths(want, {0x00});
    AppendRelayLengths(want, Bytes(loader::kWakeConstant.begin(), loader::kWakeConstant.end()));
    for (uint8_t b : {0x00, 0x55, 0x44, 0x43, 0x42, 0x41, 0x02}) AppendRelayLengths(want, {b});
    clsPacket packet;
    for (int64_t a : ExpectedBlocks(rom)) {
        uint8_t block[128];
        rom.CopyOut(a, 128, block);
        packet.BuildDataFrame(block, a, 128);
        AppendRelayLengths(want, packet.Frame());
    }
    packet.BuildSumFrame(rom.Sum16(0, 0x3FFFF));
    AppendRelayLengths(want, packet.Frame());
    AppendRelayLengths(want, {0x00});
    EXPECT_EQ(rig.sim.RelayPayloadLengths(), want);
    // The dense image made frames of 220 and escape pairs split between frames.
    EXPECT_GT(std::count(want.begin(), want.end(), 220), 100);
    EXPECT_GT(rig.sim.SplitEscapePairs(), 10);

    // Back in Ready with the port closed and both lines off; progress reached 255.
    EXPECT_EQ(rig.seq->GetState(), Seq::Ready);
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.port->Dtr(), 0);
    EXPECT_EQ(rig.port->Rts(), 0);
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
    EXPECT_EQ(rig.max_progress, 255);
    EXPECT_EQ(rig.seq->EchoMode(), 0);

    // A second run writes again.
    ASSERT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.sim.RunsCompleted(), 2);
    EXPECT_EQ(rig.seq->GetRunCount(), 2);
    EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
    // Each run's first relay frame carries mode byte 0 again.
    EXPECT_EQ(std::count(rig.sim.RelayModes().begin(), rig.sim.RelayModes().end(), 0), 2);
}

TEST(clsMainSeqOld, BootLinesOfTheFirstAndLaterRuns) {
    OldSeqRig rig(Older());
    ASSERT_TRUE(rig.StepUntilReady());
    // First run: the echo mode is still unknown, so the boot line states are skipped; the
    // probe finds no echo, so the closing line states pulse.
    size_t from = rig.port->Events().size();
    ASSERT_EQ(rig.Run(), 0);
    const std::vector<std::string> first = {"dtr 0", "rts 0",      "open 9600",  "baud 9600", "dtr 1",
                                            "rts 1", "baud 38400", "baud 38400", "rts 1",     "dtr 0",
                                            "rts 0", "dtr 0",      "rts 0",      "close"};
    EXPECT_EQ(LineEvents(*rig.port, from), first);
    // Later runs: reset (RTS) on, mode (DTR) on, reset off before the probe, then the same end.
    for (int run = 0; run < 2; ++run) {
        from = rig.port->Events().size();
        ASSERT_EQ(rig.Run(), 0);
        const std::vector<std::string> later = {
            "dtr 0",      "rts 0",      "open 9600", "baud 9600", "rts 1", "dtr 1", "rts 0", "dtr 1", "rts 1",
            "baud 38400", "baud 38400", "rts 1",     "dtr 0",     "rts 0", "dtr 0", "rts 0", "close"};
        EXPECT_EQ(LineEvents(*rig.port, from), later);
    }
    EXPECT_EQ(rig.sim.RunsCompleted(), 3);
}

TEST(clsMainSeqOld, EchoingCableSkipsEveryLinePulse) {
    Options options = Older();
    options.echo_cable = true;
    OldSeqRig rig(options);
    ASSERT_TRUE(rig.StepUntilReady());
    for (int run = 0; run < 2; ++run) {
        const size_t from = rig.port->Events().size();
        ASSERT_EQ(rig.Run(), 0) << rig.error_state;
        const std::vector<std::string> want = {"dtr 0", "rts 0", "open 9600",  "baud 9600",
                                               "dtr 1", "rts 1", "baud 38400", "baud 38400",
                                               "dtr 0", "rts 0", "close"};
        EXPECT_EQ(LineEvents(*rig.port, from), want);
        EXPECT_EQ(rig.seq->EchoMode(), 1);
    }
    EXPECT_EQ(rig.sim.RunsCompleted(), 2);
    EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
}

TEST(clsMainSeqOld, LinesThatCannotBeSetFailTheirPhase) {
    // A line state whose settings are not applied fails its phase: Boot in the boot line states,
    // WakeAgain in the closing ones. Here the port is closed under the sequence.
    OldSeqRig rig(Older());
    ASSERT_TRUE(rig.StepUntilReady());
    ASSERT_EQ(rig.Run(), 0);  // learns that the cable does not echo
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(Seq::Boot_Reset_On));
    rig.port->Close();  // the port closes under the sequence: settings are no longer applied
    rig.Step();
    EXPECT_EQ(rig.first_error, Seq::Boot);
    EXPECT_EQ(rig.error_state, Seq::Boot_Reset_On);
    ASSERT_TRUE(rig.StepUntilReady());

    rig.first_error = 0;
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(Seq::Wake_Reset_On));
    rig.port->Close();
    rig.Step();
    EXPECT_EQ(rig.first_error, Seq::WakeAgain);
    EXPECT_EQ(rig.error_state, Seq::Wake_Reset_On);
    ASSERT_TRUE(rig.StepUntilReady());
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
}

struct FaultCase {
    const char* what;
    Fault fault;
    int index;
    int error;
    int state;
};

TEST(clsMainSeqOld, EachFaultEndsTheRunWithItsError) {
    const FaultCase cases[] = {
        {"no answer to the first 0x00", Fault::NoLoopZeroAnswer, 0, Seq::Boot, Seq::Boot_Check_Loop},
        {"no answer to the wake constant", Fault::NoWakeAnswer, 0, Seq::Boot, Seq::Boot_Start_Cmd},
        {"no answer to the bit-rate 0x00", Fault::NoZeroAnswer, 0, Seq::Bitrate, Seq::BitRate_00_Next},
        {"no 0xAA", Fault::NoAAAnswer, 0, Seq::Bitrate, Seq::Bitrate_WaitAA},
        {"wrong 0xAA", Fault::WrongAAAnswer, 0, Seq::Bitrate, Seq::Bitrate_WaitAA},
        {"third query unanswered", Fault::NoCheckAnswer, 2, Seq::Product, Seq::FlachChk},
        {"0x02 answered wrongly", Fault::WrongFirmAddr, 0, Seq::Product, Seq::Firm_SendAdr},
        {"no 0xAA after 0x02", Fault::NoWriterAA, 0, Seq::FirmUpload, Seq::Firm_WaitAA},
        {"wrong 0xAA after 0x02", Fault::WrongWriterAA, 0, Seq::FirmUpload, Seq::Firm_WaitAA},
        {"data frame unacknowledged", Fault::NoDataAck, 5, Seq::RomData, Seq::RomW_Data},
        {"data frame refused", Fault::WrongDataAck, 5, Seq::RomData, Seq::RomW_Data},
        {"sum unacknowledged", Fault::NoSumAck, 0, Seq::RomData, Seq::RomW_Sum},
        {"sum refused", Fault::WrongSumAck, 0, Seq::RomData, Seq::RomW_Sum},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        Options options = Older();
        options.fault = c.fault;
        options.fault_index = c.index;
        OldSeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        EXPECT_EQ(rig.Run(), c.error);
        EXPECT_EQ(rig.error_state, c.state);
        EXPECT_EQ(rig.seq->GetState(), Seq::Ready);
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_EQ(rig.seq->GetRunCount(), 0);
        EXPECT_EQ(rig.seq->GetProgress(), 0);
    }
}

TEST(clsMainSeqOld, AFaultOfTheFirstRunOnlyLetsTheNextRunComplete) {
    Options options = Older();
    options.fault = Fault::WrongAAAnswer;
    ExpectOnlyTheFirstRunFails<Seq>(options, Seq::Bitrate);
}

TEST(clsMainSeqOld, TimeOutsKeepTheirLengths) {
    // No answer to the first 0x00: 5,000 ms from Boot_Check_Setup.
    Options options = Older();
    options.fault = Fault::NoLoopZeroAnswer;
    OldSeqRig rig(options);
    ASSERT_TRUE(rig.StepUntilReady());
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(Seq::Boot_Baud_Cmd));
    const int64_t started = rig.clock->NowMs();
    ASSERT_TRUE(rig.StepUntilReady());
    EXPECT_EQ(rig.first_error, Seq::Boot);
    EXPECT_NEAR(static_cast<double>(rig.clock->NowMs() - started), 5000.0, 10.0);

    // No answer to the flash-check query: 5,000 ms after the previous answer.
    Options check = Older();
    check.fault = Fault::NoCheckAnswer;
    check.fault_index = 1;
    OldSeqRig rig2(check);
    ASSERT_TRUE(rig2.StepUntilReady());
    rig2.seq->StartRun();
    while (rig2.sim.CheckQueries().size() < 2) rig2.Step();
    const int64_t asked = rig2.clock->NowMs();
    ASSERT_TRUE(rig2.StepUntilReady());
    EXPECT_EQ(rig2.first_error, Seq::Product);
    EXPECT_NEAR(static_cast<double>(rig2.clock->NowMs() - asked), 5000.0, 10.0);

    // No 0xAA after the 0x02: 12,000 ms from the last step in Firm_SendAdr.
    Options aa = Older();
    aa.fault = Fault::NoWriterAA;
    OldSeqRig rig3(aa);
    ASSERT_TRUE(rig3.StepUntilReady());
    rig3.seq->StartRun();
    ASSERT_TRUE(rig3.StepUntilState(Seq::Firm_WaitAA));
    const int64_t waited = rig3.clock->NowMs();
    ASSERT_TRUE(rig3.StepUntilReady());
    EXPECT_EQ(rig3.first_error, Seq::FirmUpload);
    EXPECT_NEAR(static_cast<double>(rig3.clock->NowMs() - waited), 12000.0, 10.0);
}

TEST(clsMainSeqOld, UnansweredFirmAddressWaitsUntilCancel) {
    Options options = Older();
    options.fault = Fault::NoFirmAddrAnswer;
    OldSeqRig rig(options);
    ASSERT_TRUE(rig.StepUntilReady());
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(Seq::Firm_SendAdr));
    for (int i = 0; i < 60000; ++i) rig.Step();  // a simulated minute
    EXPECT_EQ(rig.seq->GetState(), Seq::Firm_SendAdr);
    EXPECT_EQ(rig.first_error, 0);
    EXPECT_TRUE(rig.seq->IsBusy());
    EXPECT_TRUE(rig.port->IsOpen());
    rig.seq->Cancel();
    EXPECT_EQ(rig.seq->GetState(), Seq::Standby);
    EXPECT_FALSE(rig.port->IsOpen());
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), Seq::Ready);
    EXPECT_EQ(rig.first_error, 0);
    EXPECT_EQ(rig.seq->GetRunCount(), 0);
}

TEST(clsMainSeqOld, EchoFaultsAndLineDropGiveUnknown) {
    {
        Options options = Older();
        options.echo_cable = true;
        options.alter_echo_at = 200;  // inside the relay traffic
        OldSeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        EXPECT_EQ(rig.Run(), Seq::Unknown);
        EXPECT_FALSE(rig.port->IsOpen());
    }
    {
        // The line drops inside the first relay frame of the first data frame; the frame after
        // it finds the port failing.
        Options options = Older();
        options.drop_after_bytes = 300;
        OldSeqRig rig(options, DenseFirmware());
        ASSERT_TRUE(rig.StepUntilReady());
        EXPECT_EQ(rig.Run(), Seq::Unknown);
        EXPECT_EQ(rig.error_state, Seq::RomW_Data);
        EXPECT_FALSE(rig.port->IsOpen());
    }
    {
        OldSeqRig rig(Older());
        ASSERT_TRUE(rig.StepUntilReady());
        rig.port->SetOpenFails(true);
        EXPECT_EQ(rig.Run(), Seq::ComOpen);
        EXPECT_FALSE(rig.seq->OpenFailure().empty());
    }
}

TEST(clsMainSeqOld, CancelMidWrite) {
    OldSeqRig rig(Older());
    ASSERT_TRUE(rig.StepUntilReady());
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(Seq::RomW_Data));
    for (int i = 0; i < 200; ++i) rig.Step();
    EXPECT_EQ(rig.seq->GetState(), Seq::RomW_Data);
    EXPECT_GT(rig.seq->GetProgress(), 0);
    rig.seq->Cancel();
    EXPECT_EQ(rig.seq->GetState(), Seq::Standby);
    EXPECT_EQ(rig.seq->GetProgress(), 0);
    EXPECT_FALSE(rig.port->IsOpen());
    ASSERT_TRUE(rig.StepUntilReady());
    EXPECT_EQ(rig.seq->GetRunCount(), 0);
    EXPECT_EQ(rig.first_error, 0);
    // The radio was left mid-write; after it restarts, a new run writes everything.
    rig.sim.Restart();
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
}

TEST(clsMainSeqOld, BadBlockNeverReachesTheLine) {
    clsFirmwareSet set = EmbeddedFirmwareOlder();
    set.key[0] ^= 1;  // a wrong key fails the digest check
    EXPECT_THROW(
        {
            OldSeqRig rig(Older(), set);
            rig.StepUntilReady();
        },
        ImageFault);
    try {
        OldSeqRig rig(Older(), set);
        rig.Step();
        rig.Step();
    } catch (const ImageFault& fault) {
        EXPECT_STREQ(fault.what(), "Inside RomImage Error");
        EXPECT_EQ(fault.caption, "RomCheck");
    }
}

// The older sequence on the common serial port with the simulated boot loader in its older
// mode on the far side of a pseudo-terminal, in real time.
class OldPtyRun : public BasicSeqStepper<Seq> {
public:
    static constexpr int kPort = 12;

    explicit OldPtyRun(Options options, clsFirmwareSet firmware) : sim(options) {
        step_limit = 0;  // real time: the line, not the step count, sets the pace
        SetPortOverrides({{kPort, sim.SlavePath()}});
        seq = std::make_unique<Seq>(nullptr, std::move(firmware));
        seq->SetPortNumber(kPort);
    }
    ~OldPtyRun() override {
        seq.reset();
        SetPortOverrides({});
    }

    // Waits until the simulator has seen `runs` runs end: the closing frame may still be on
    // its way when the sequence is back in Ready.
    bool WaitForRuns(int runs) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            int seen = 0;
            sim.WithModel([&](bootsim::BootSim& model) { seen = model.RunsCompleted(); });
            if (seen >= runs) return true;
            if (timer.elapsed() > 5000) return false;
            QCoreApplication::processEvents();
        }
    }

    ScopedImageFaultThrowsFor<Seq> faults;
    bootsim::BootSimPty sim;

protected:
    void AfterStep() override { QCoreApplication::processEvents(); }
};

// End to end over a pseudo-terminal: relay frames whose escape pairs are split between frames
// are joined again, the image lands in the simulated flash, the sum covers 0..0x3FFFF.
TEST(clsMainSeqOld, EndToEndOverAPseudoTerminal) {
    OldPtyRun run(Older(), DenseFirmware());
    ASSERT_TRUE(run.StepUntilReady());
    // The first run skips the boot lines, the second pulses them (a pseudo-terminal has no
    // modem lines and takes the settings as done).
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(run.Run(), 0) << run.error_state;
        EXPECT_EQ(run.seq->GetRunCount(), n);
        EXPECT_FALSE(run.seq->Port().IsOpen());
        EXPECT_EQ(run.sim.LineBaud(), 38400);
        ASSERT_TRUE(run.WaitForRuns(n));
        const clsMotS& rom = run.seq->RomImage();
        run.sim.WithModel([&](bootsim::BootSim& sim) {
            EXPECT_EQ(sim.Problems(), std::vector<std::string>{});
            EXPECT_EQ(sim.DataAddresses(), ExpectedBlocks(rom));
            int64_t differences = 0;
            for (int64_t a = 0; a <= 0x3FFFF; ++a)
                if (sim.Flash()[static_cast<size_t>(a)] != rom.GetByte(a)) ++differences;
            EXPECT_EQ(differences, 0);
            ASSERT_TRUE(sim.ReceivedSum().has_value());
            EXPECT_EQ(*sim.ReceivedSum(), rom.Sum16(0, 0x3FFFF));
            EXPECT_TRUE(sim.SumMatched());
            EXPECT_GT(sim.SplitEscapePairs(), 10 * n);
        });
    }
}

}  // namespace
