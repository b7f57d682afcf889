// The write sequence against the simulated boot loader on the in-process port.
#include <gtest/gtest.h>

#include <vector>

#include "tests/flashloader/seqrig.h"

namespace {

using bootsim::Fault;
using bootsim::Options;
using Bytes = std::vector<uint8_t>;

// The start addresses of the non-blank blocks, as the sequence must send them.
std::vector<int64_t> ExpectedBlocks(const clsMotS& rom) {
    std::vector<int64_t> blocks;
    // A negative Low() is treated as an image without bytes, so the expected list stays empty and
    // the loop below never runs from an address under zero.
    if (rom.Low() < 0) return blocks;
    // The start is rounded down to a multiple of 128, and the end test includes High(), so a block
    // that begins exactly at the last image byte counts. For an image at 0xF40000..0xF40080 the
    // loop visits 0xF40000 and 0xF40080.
    for (int64_t a = rom.Low() & ~int64_t{127}; a <= rom.High(); a += 128)
        if (!rom.IsBlank(a, 128)) blocks.push_back(a);
    return blocks;
}

// Compares the whole simulated flash, not just the image's range, so a byte written outside the
// image is caught too. Differences are counted and checked once, which gives one failure with a
// total instead of one message for each wrong byte.
void ExpectFlashMatches(const bootsim::BootSim& sim, const clsMotS& rom) {
    const auto& flash = sim.Flash();
    int64_t differences = 0;
    for (int64_t a = 0; a < bootsim::BootSim::kFlashSize; ++a)
        if (flash[static_cast<size_t>(a)] != rom.GetByte(a)) ++differences;
    EXPECT_EQ(differences, 0);
}

// Pins the start-up path to one state change per Step(): Opening, Reset, Standby, Ready. Standby
// already counts as idle, and the port is still closed when Ready is reached, because only a run
// opens it.
TEST(clsMainSeq, StartUpPlacesTheBlocksAndWaitsInReady) {
    SeqRig rig;
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Opening);
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Reset);
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Standby);
    EXPECT_TRUE(rig.seq->IsIdle());
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
    EXPECT_TRUE(rig.seq->IsIdle());
    EXPECT_FALSE(rig.seq->IsBusy());
    EXPECT_EQ(rig.seq->RomImage().Low(), 0xF40000);
    EXPECT_EQ(rig.seq->WriterImage().Span(), 2430);
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.first_error, 0);
}

TEST(clsMainSeq, FullRunWritesEveryNonBlankBlockAfterItsAcknowledgement) {
    Options options;
    options.slow_ack_every = 97;  // a few late acknowledgements: nothing may be sent before them
    SeqRig rig(options);
    // ASSERT stops the test here, since every later check would be meaningless if the sequence
    // never reached Ready or the run failed.
    ASSERT_TRUE(rig.StepUntilReady());
    ASSERT_EQ(rig.Run(), 0);

    const clsMotS& rom = rig.seq->RomImage();
    EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
    EXPECT_EQ(rig.sim.DataAddresses(), ExpectedBlocks(rom));
    // Together with the next line this brackets the block count. 761856 / 128 is 5952, so the run
    // must send more than 4000 and fewer than 5952 blocks. A sequence that sent blank blocks as
    // well, or lost a large part of the image, would fall outside.
    EXPECT_GT(rig.sim.DataAddresses().size(), 4000u);
    EXPECT_LT(rig.sim.DataAddresses().size(), 761856u / 128);  // blank blocks are skipped
    ExpectFlashMatches(rig.sim, rom);
    // The flash writer arrived whole.
    Bytes writer(2430);
    rig.seq->WriterImage().CopyOut(0xFFC000, 2430, writer.data());
    EXPECT_EQ(rig.sim.Writer(), writer);
    // Sum and end frames carry the image's sum.
    ASSERT_TRUE(rig.sim.ReceivedSum().has_value());
    // The sum is taken over the full 24-bit address range, not just over the image's own range, so
    // the result also depends on what Sum16 makes of addresses without data.
    EXPECT_EQ(*rig.sim.ReceivedSum(), rom.Sum16(0, 0xFFFFFF));
    EXPECT_TRUE(rig.sim.SumMatched());
    // The optional must be known to hold a value before the next line dereferences it, hence
    // ASSERT and not EXPECT.
    ASSERT_TRUE(rig.sim.EndSum().has_value());
    EXPECT_EQ(*rig.sim.EndSum(), *rig.sim.ReceivedSum());
    EXPECT_EQ(rig.sim.RunsCompleted(), 1);
    EXPECT_EQ(rig.sim.WakeConstantsReceived(), 1);
    // The vector fixes both the order and the number of the flash check queries: four of them,
    // counting down from 0x44 to 0x41.
    EXPECT_EQ(rig.sim.CheckQueries(), (Bytes{0x44, 0x43, 0x42, 0x41}));
    // Back in Ready, port closed with both lines off, one run counted, progress never past 255.
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.port->Dtr(), 0);
    EXPECT_EQ(rig.port->Rts(), 0);
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
    // The peak comes from the rig, because the sequence sets its own progress back to 0 when the
    // run ends, as checked two lines further down.
    EXPECT_EQ(rig.max_progress, 255);
    EXPECT_EQ(rig.seq->BlocksAcknowledged(), rig.seq->BlocksTotal());
    EXPECT_EQ(rig.seq->GetProgress(), 0);
    EXPECT_EQ(rig.seq->EchoMode(), 0);

    // A second run after the radio restarted writes the same again.
    ASSERT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.sim.RunsCompleted(), 2);
    EXPECT_EQ(rig.seq->GetRunCount(), 2);
}

// Turns the port's recorded events into strings and compares the complete list, so an extra,
// missing or reordered line setting fails the test, and the failure message shows both sequences
// in readable form.
TEST(clsMainSeq, LineSettingsPerPhase) {
    SeqRig rig;
    ASSERT_TRUE(rig.StepUntilReady());
    ASSERT_EQ(rig.Run(), 0);
    // DTR and RTS go off before the open, the line opens at 9600 and moves to 38400.
    std::vector<std::string> seen;
    // The events are read from the first one on, so the comparison also shows that the start-up
    // steps before the run touched no line setting.
    for (const auto& e : rig.port->Events()) {
        switch (e.kind) {
            case bootsim::LineEvent::Open:
                seen.push_back("open " + std::to_string(e.value));
                break;
            case bootsim::LineEvent::Close:
                seen.push_back("close");
                break;
            case bootsim::LineEvent::Baud:
                seen.push_back("baud " + std::to_string(e.value));
                break;
            case bootsim::LineEvent::Dtr:
                seen.push_back("dtr " + std::to_string(e.value));
                break;
            case bootsim::LineEvent::Rts:
                seen.push_back("rts " + std::to_string(e.value));
                break;
        }
    }
    // Repeated entries are deliberate parts of the expectation: the speed is set to 9600 again
    // after the open, and 38400 is set twice. Both lines are switched off a second time before the
    // close, so the port is never closed with DTR or RTS on.
    const std::vector<std::string> want = {"dtr 0",      "rts 0", "open 9600", "baud 9600", "baud 38400",
                                           "baud 38400", "dtr 0", "rts 0",     "close"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(rig.port->LastPortNumber(), 1);
}

// One row of the fault table. The index picks which occurrence of the answer is spoiled, counted
// from 0: NoCheckAnswer with index 3 hits the last of the four flash check queries. The error is
// the value Run() has to return.
struct FaultCase {
    const char* what;
    Fault fault;
    int index;
    int error;
};

// Whatever phase fails, the clean-up must be the same: the error is reported, the port is closed
// with both lines off, progress is 0, the run is not counted, and the sequence is back in Ready
// and able to start again.
TEST(clsMainSeq, EachFaultEndsTheRunWithItsErrorInReadyWithThePortClosed) {
    // The rows follow the order of the protocol, and the expected error tells the phase and not
    // the kind of fault: a missing, doubled or wrong answer during the bit-rate phase gives
    // Bitrate in each case.
    const FaultCase cases[] = {
        {"no 0x55 to the wake constant", Fault::NoWakeAnswer, 0, clsMainSeq::Boot},
        {"no answer to 0x00", Fault::NoZeroAnswer, 0, clsMainSeq::Bitrate},
        {"0x00 answered twice", Fault::DoubleZeroAnswer, 0, clsMainSeq::Bitrate},
        {"no 0xAA", Fault::NoAAAnswer, 0, clsMainSeq::Bitrate},
        {"0xAB for 0xAA", Fault::WrongAAAnswer, 0, clsMainSeq::Bitrate},
        {"first flash check unanswered", Fault::NoCheckAnswer, 0, clsMainSeq::Product},
        {"last flash check unanswered", Fault::NoCheckAnswer, 3, clsMainSeq::Product},
        {"length not echoed", Fault::NoLengthEcho, 0, clsMainSeq::FirmUpload},
        {"length echoed wrong", Fault::WrongLengthEcho, 0, clsMainSeq::FirmUpload},
        {"writer not confirmed", Fault::NoWriterAA, 0, clsMainSeq::FirmUpload},
        {"writer confirmed wrong", Fault::WrongWriterAA, 0, clsMainSeq::FirmUpload},
        {"first block unacknowledged", Fault::NoDataAck, 0, clsMainSeq::RomData},
        {"a later block unacknowledged", Fault::NoDataAck, 1000, clsMainSeq::RomData},
        {"wrong acknowledgement", Fault::WrongDataAck, 5, clsMainSeq::RomData},
        {"sum unacknowledged", Fault::NoSumAck, 0, clsMainSeq::RomData},
        {"sum acknowledged wrong", Fault::WrongSumAck, 0, clsMainSeq::RomData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.fault = c.fault;
        options.fault_index = c.index;
        // A new rig for each case gives it its own simulator and counters, so nothing left over
        // from one failed run can affect the next.
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        EXPECT_EQ(rig.Run(), c.error);
        EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_EQ(rig.port->Dtr(), 0);
        EXPECT_EQ(rig.port->Rts(), 0);
        EXPECT_EQ(rig.seq->GetRunCount(), 0);
        EXPECT_EQ(rig.seq->GetProgress(), 0);
        EXPECT_LE(rig.max_progress, 255);
        EXPECT_EQ(rig.sim.RunsCompleted(), 0);
    }
}

// The fault hits the first run alone, so this checks that a failed run leaves no state behind that
// would spoil the next one. The older sequence is put through the same helper template.
TEST(clsMainSeq, AFaultOfTheFirstRunOnlyLetsTheNextRunComplete) {
    Options options;
    options.fault = Fault::WrongAAAnswer;
    ExpectOnlyTheFirstRunFails<clsMainSeq>(options, clsMainSeq::Bitrate);
}

// Measures the time-outs on the rig's manual clock, so waits of many seconds cost no real time.
// Each part notes the clock on entering the state that follows the start of the wait, then steps
// until the error has brought the sequence back to Ready.
TEST(clsMainSeq, TimeOutsKeepTheirLengths) {
    // No 0x55: the wake constant goes out every 50 ms until 5 s after Boot_Check_Setup.
    {
        Options options;
        options.fault = Fault::NoWakeAnswer;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        rig.seq->StartRun();
        ASSERT_TRUE(rig.StepUntilState(clsMainSeq::Boot_BaudChange_Cmd));
        const int64_t setup_done = rig.clock->NowMs();
        rig.StepUntilReady();
        EXPECT_EQ(rig.first_error, clsMainSeq::Boot);
        const int64_t waited = rig.clock->NowMs() - setup_done;
        EXPECT_GE(waited, 5000);
        // The upper bound allows 10 ms beyond the limit, since the time-out can only be noticed
        // when a step is made.
        EXPECT_LE(waited, 5010);
        // 100 ms of speed change and 100 ms of draining, then one constant every 50 ms.
        EXPECT_GE(rig.sim.WakeConstantsReceived(), 94);
        // After the two delays 4800 ms remain of the 5000, and 4800 / 50 gives 96 constants. The
        // bounds of 94 and 97 allow for where the steps fall.
        EXPECT_LE(rig.sim.WakeConstantsReceived(), 97);
    }
    // No 0xAA: the wait after 0x55 lasts 31 s.
    {
        Options options;
        options.fault = Fault::NoAAAnswer;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        rig.seq->StartRun();
        ASSERT_TRUE(rig.StepUntilState(clsMainSeq::Bitrate_WaitAA));
        const int64_t sent = rig.clock->NowMs();
        rig.StepUntilReady();
        EXPECT_EQ(rig.first_error, clsMainSeq::Bitrate);
        EXPECT_NEAR(rig.clock->NowMs() - sent, 31000, 5);
    }
    // A late acknowledgement within 5 s is fine; the sum's is bounded by 5 s.
    {
        Options options;
        // The default image has more than 4000 blocks, so a period of 1000 is reached within a
        // single run.
        options.slow_ack_every = 1000;
        options.slow_ack_ms = 4900;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        EXPECT_EQ(rig.Run(), 0);
        EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
    }
    {
        Options options;
        options.slow_ack_every = 1000;
        // The counterpart to the 4900 ms case: 100 ms past the limit instead of 100 ms below it.
        // The pair would reveal a limit that had moved in either direction by more than that.
        options.slow_ack_ms = 5100;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        EXPECT_EQ(rig.Run(), clsMainSeq::RomData);
    }
}

TEST(clsMainSeq, EchoingCable) {
    // A cable that returns every byte: the probe turns echo mode on and the run succeeds.
    {
        Options options;
        options.echo_cable = true;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        // On failure the state in which the error arose is printed, because the error code alone
        // names only the phase.
        ASSERT_EQ(rig.Run(), 0) << rig.error_state;
        EXPECT_EQ(rig.sim.Problems(), std::vector<std::string>{});
        EXPECT_EQ(rig.seq->EchoMode(), 1);
        EXPECT_EQ(rig.sim.DataAddresses(), ExpectedBlocks(rig.seq->RomImage()));
        ExpectFlashMatches(rig.sim, rig.seq->RomImage());
    }
    // A changed echo fails the run with error 13: in the firm-up frame, in the writer, in a
    // data frame.
    for (int64_t at : {int64_t{20}, int64_t{100}, int64_t{5000}}) {
        SCOPED_TRACE(at);
        Options options;
        options.echo_cable = true;
        options.alter_echo_at = at;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        // A spoiled echo gives the same error in all three places, unlike a missing or wrong
        // answer, which gives the error of its phase, such as FirmUpload or RomData.
        EXPECT_EQ(rig.Run(), clsMainSeq::Unknown);
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
    }
    // A probe that comes back spoiled (one of the four changed) leaves echo mode off.
    {
        Options options;
        options.echo_cable = true;
        options.alter_echo_at = 3;
        SeqRig rig(options);
        ASSERT_TRUE(rig.StepUntilReady());
        rig.seq->StartRun();
        // Stepping stops at this state because the probe has been judged by then. How the run
        // would go on is not part of this check.
        ASSERT_TRUE(rig.StepUntilState(clsMainSeq::Boot_BaudChange_Cmd));
        EXPECT_EQ(rig.seq->EchoMode(), 0);
    }
}

TEST(clsMainSeq, LineDropEndsTheRunWithWriteError) {
    Options options;
    // The terms before 500 add up to 116, so the line drops after 616 bytes, about 500 bytes into
    // the 2430-byte writer. If an earlier phase comes to send more or fewer bytes, these terms
    // have to follow, or the drop drifts away from the intended place.
    options.drop_after_bytes = 60 + 4 + 13 + 26 + 4 + 3 + 4 + 2 + 500;  // inside the writer upload
    SeqRig rig(options);
    ASSERT_TRUE(rig.StepUntilReady());
    EXPECT_EQ(rig.Run(), clsMainSeq::Unknown);
    EXPECT_TRUE(rig.sim.LineDropped());
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
}

TEST(clsMainSeq, CancelMidWriteReleasesThePortAndCountsNoRun) {
    SeqRig rig;
    ASSERT_TRUE(rig.StepUntilReady());
    rig.seq->StartRun();
    EXPECT_TRUE(rig.seq->IsBusy());
    ASSERT_TRUE(rig.StepUntilState(clsMainSeq::RomW_Data));
    for (int i = 0; i < 300; ++i) rig.Step();
    // Confirms that the write is still going on after the 300 steps. If the image were finished by
    // now, the cancel below would test a different situation.
    ASSERT_EQ(rig.seq->GetState(), clsMainSeq::RomW_Data);
    EXPECT_GT(rig.seq->GetProgress(), 0);
    rig.seq->Cancel();
    // Cancel() takes effect at once: the state is Standby, the port is closed and progress is 0
    // before any further step. The next step then leads to Ready as it does at start-up, and no
    // error is reported.
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Standby);
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.seq->GetProgress(), 0);
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
    EXPECT_EQ(rig.seq->GetRunCount(), 0);
    EXPECT_EQ(rig.first_error, 0);
    // Cancel below Standby and in Ready changes nothing that matters; a new run works once
    // the radio was switched off and on.
    rig.sim.Restart();
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
    ExpectFlashMatches(rig.sim, rig.seq->RomImage());
}

TEST(clsMainSeq, PortThatDoesNotOpen) {
    SeqRig rig;
    ASSERT_TRUE(rig.StepUntilReady());
    rig.port->SetOpenFails(true);
    // The number is changed after start-up, which shows that it is used when a run opens the port
    // and not fixed earlier.
    rig.seq->SetPortNumber(7);
    EXPECT_EQ(rig.Run(), clsMainSeq::ComOpen);
    EXPECT_EQ(rig.port->LastPortNumber(), 7);
    EXPECT_EQ(rig.seq->OpenFailure(), "simulated port does not open");
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
}

TEST(clsMainSeq, PlaceholderFirmwareGoesOnlyToAPseudoTerminal) {
    SeqRig rig;
    ASSERT_TRUE(rig.StepUntilReady());
#ifndef PQ_REAL_FIRMWARE
    EXPECT_TRUE(rig.seq->IsPlaceholderFirmware());
    // Makes the simulated port report itself as an ordinary one. The run must then end with
    // ComOpen before a single byte is sent.
    rig.port->SetPseudoTerminal(false);
    EXPECT_EQ(rig.Run(), clsMainSeq::ComOpen);
    EXPECT_TRUE(rig.port->Sent().empty());
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_NE(rig.seq->OpenFailure().find("placeholder"), std::string::npos);
#endif
    // Real firmware is written to any port.
    const loader::BlockRange writer_range{0xFFC000, 0xFFC0FF};
    const loader::BlockRange rom_range{0xF40000, 0xF403FF};
    clsFirmwareSet real;
    auto writer = std::make_shared<Bytes>(
        MakeFirmwareContainer(writer_range, Bytes(256, 0x5A), loader::kKeyCurrent, false));
    auto rom = std::make_shared<Bytes>(
        MakeFirmwareContainer(rom_range, Bytes(1024, 0x11), loader::kKeyCurrent, false));
    real.writer = *writer;
    real.rom = *rom;
    real.writer_range = writer_range;
    real.rom_range = rom_range;
    real.key = loader::kKeyCurrent;
    real.keep = std::make_shared<std::pair<std::shared_ptr<Bytes>, std::shared_ptr<Bytes>>>(writer, rom);
    SeqRig other({}, real);
    ASSERT_TRUE(other.StepUntilReady());
    EXPECT_FALSE(other.seq->IsPlaceholderFirmware());
    other.port->SetPseudoTerminal(false);
    EXPECT_EQ(other.Run(), 0);
    // 1024 / 128 gives 8 blocks, and the fill value 0x11 makes none of them blank, so all are
    // sent.
    EXPECT_EQ(other.sim.DataAddresses().size(), 8u);
}

// Builds a firmware set from plain ROM bytes at a range (writer: 300 bytes).
clsFirmwareSet MakeSet(loader::BlockRange rom_range, const Bytes& rom_plain, const loader::ScrambleKey& key,
                       const loader::ScrambleKey& stored_with) {
    // 0xFFC12B - 0xFFC000 + 1 is 0x12C, the 300 bytes of the writer.
    const loader::BlockRange writer_range{0xFFC000, 0xFFC12B};
    auto writer =
        std::make_shared<Bytes>(MakeFirmwareContainer(writer_range, Bytes(300, 0x42), stored_with, false));
    auto rom = std::make_shared<Bytes>(MakeFirmwareContainer(rom_range, rom_plain, stored_with, false));
    clsFirmwareSet set;
    set.writer = *writer;
    set.rom = *rom;
    set.writer_range = writer_range;
    set.rom_range = rom_range;
    // The set carries the key to read with, while the containers were made with stored_with.
    // Passing two different keys is how a test gets a set whose digest check fails.
    set.key = key;
    // The local pointers end with this function. Holding both containers through keep lets them
    // live as long as the returned set or a copy of it.
    set.keep = std::make_shared<std::pair<std::shared_ptr<Bytes>, std::shared_ptr<Bytes>>>(writer, rom);
    return set;
}

// Image faults must show up while the blocks are placed, in the second step, long before a port is
// opened. The text and caption are the same for each case, so the why field is searched for the
// actual reason.
TEST(clsMainSeq, BadBlocksNeverReachTheLine) {
    struct Case {
        const char* what;
        clsFirmwareSet set;
        const char* why;
    };
    // The second range straddles 0xFFA000 with 256 bytes on each side, and the third lies wholly
    // above it, so both an overlap at the edge and a complete misplacement are covered.
    const Case cases[] = {
        {"wrong key", MakeSet({0xF40000, 0xF400FF}, Bytes(256, 1), loader::kKeyCurrent, loader::kKeyOlder),
         "digest"},
        {"ROM image reaching into the free area",
         MakeSet({0xFF9F00, 0xFFA0FF}, Bytes(512, 1), loader::kKeyCurrent, loader::kKeyCurrent), "0xFFA000"},
        {"ROM image inside the free area",
         MakeSet({0xFFB000, 0xFFB0FF}, Bytes(256, 1), loader::kKeyCurrent, loader::kKeyCurrent), "0xFFA000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeqRig rig({}, c.set);
        // This step only leaves Opening and stands outside the try block, so an image fault raised
        // too early is not mistaken for the expected one.
        rig.Step();
        try {
            rig.Step();
            // Reached only when the step did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no image fault";
        } catch (const ImageFault& fault) {
            EXPECT_STREQ(fault.what(), "Inside RomImage Error");
            EXPECT_EQ(fault.caption, "RomCheck");
            EXPECT_NE(fault.why.find(c.why), std::string::npos) << fault.why;
        }
    }
    // A handler that returns leaves a sequence that refuses every run.
    auto old =
        clsMainSeq::SetImageFaultHandler([](const std::string&, const std::string&, const std::string&) {});
    {
        // The sequence is built by hand, because with SeqRig an image fault came out as an
        // exception above, and here the returning handler must be in force. The simulator and the
        // clock are declared first so that they outlive the sequence whose port is built on them.
        bootsim::BootSim sim;
        ManualClock clock;
        clsMainSeq seq(std::make_unique<bootsim::FakeBootPort>(sim, clock), cases[0].set);
        for (int i = 0; i < 3; ++i) seq.Step();
        EXPECT_EQ(seq.GetState(), clsMainSeq::Ready);
        EXPECT_EQ(seq.RomImage().Span(), 0);
        // In Ready a start normally begins a run. Here the state must not change, since the faulty
        // image was not kept and its span is 0.
        seq.StartRun();
        EXPECT_EQ(seq.GetState(), clsMainSeq::Ready);
    }
    // The handler is set on the class and so applies to every sequence. Without putting the old
    // one back, later tests would run with the handler that ignores faults.
    clsMainSeq::SetImageFaultHandler(old);
}

TEST(clsMainSeq, BlankImageAndBlockCounting) {
    // Only blank blocks: nothing is sent between the writer and the sum; progress is 255,
    // never a division by zero.
    {
        // Blocks filled with 0xFF count as blank, so this image has a valid range and digest but
        // nothing to send.
        SeqRig rig(
            {}, MakeSet({0xF40000, 0xF403FF}, Bytes(1024, 0xFF), loader::kKeyCurrent, loader::kKeyCurrent));
        ASSERT_TRUE(rig.StepUntilReady());
        ASSERT_EQ(rig.Run(), 0);
        EXPECT_TRUE(rig.sim.DataAddresses().empty());
        EXPECT_EQ(rig.seq->BlocksTotal(), 0);
        EXPECT_EQ(rig.max_progress, 255);
        EXPECT_TRUE(rig.sim.SumMatched());
    }
    // A last block that starts at the image's highest address is counted like the others,
    // so progress ends at exactly 255.
    {
        // One byte more than a block: the range 0xF40000..0xF40080 has 129 bytes, so the second
        // block holds a single image byte, at its very start.
        Bytes plain(129, 0x33);
        SeqRig rig({}, MakeSet({0xF40000, 0xF40080}, plain, loader::kKeyCurrent, loader::kKeyCurrent));
        ASSERT_TRUE(rig.StepUntilReady());
        ASSERT_EQ(rig.Run(), 0);
        EXPECT_EQ(rig.sim.DataAddresses(), (std::vector<int64_t>{0xF40000, 0xF40080}));
        EXPECT_EQ(rig.seq->BlocksTotal(), 2);
        EXPECT_EQ(rig.max_progress, 255);
        ExpectFlashMatches(rig.sim, rig.seq->RomImage());
    }
}

// The upload goes out in chunks of 127 bytes, 40 ms apart, and a chunk is held back while too many
// bytes still wait at the port. Counting sent bytes against a starting mark makes both rules
// visible.
TEST(clsMainSeq, WriterUploadIsPacedAndHeldWhileTheQueueIsFull) {
    SeqRig rig;
    ASSERT_TRUE(rig.StepUntilReady());
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(clsMainSeq::Firm_SendData));
    const size_t before = rig.port->Sent().size();
    // The step limit keeps the loop from running forever if no chunk is ever sent. The check after
    // it then fails.
    for (int i = 0; i < 60 && rig.port->Sent().size() == before; ++i) rig.Step();  // the pace timer runs out
    EXPECT_EQ(rig.port->Sent().size(), before + 127);
    for (int i = 0; i < 38; ++i) rig.Step();
    EXPECT_EQ(rig.port->Sent().size(), before + 127);  // 40 ms apart
    rig.port->SetPending(512);                         // half the queue waits: nothing more
    for (int i = 0; i < 100; ++i) rig.Step();
    EXPECT_EQ(rig.port->Sent().size(), before + 127);
    // One byte below the threshold of 512 is enough to release the upload, which pins the
    // comparison to its exact boundary.
    rig.port->SetPending(511);
    for (int i = 0; i < 41; ++i) rig.Step();  // the held step restarted the 40 ms pace
    EXPECT_EQ(rig.port->Sent().size(), before + 254);
    rig.port->SetPending(0);
    rig.StepUntilReady();
    EXPECT_EQ(rig.first_error, 0);
    EXPECT_EQ(rig.sim.RunsCompleted(), 1);
}

}  // namespace

namespace {

// Closing the port too early would cut off the end frame, so Completed must hold the port open for
// as long as bytes are pending. The two steps with 8 bytes waiting show that the state stays put,
// and the first step after the queue empties finishes and counts the run.
TEST(clsMainSeq, EndFrameLeavesBeforeThePortCloses) {
    SeqRig rig;
    ASSERT_TRUE(rig.StepUntilReady());
    rig.seq->StartRun();
    ASSERT_TRUE(rig.StepUntilState(clsMainSeq::Wake_Reset_Req));
    rig.port->SetPending(8);  // the end frame still waits at the port
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Completed);
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Completed);
    EXPECT_TRUE(rig.port->IsOpen());
    rig.port->SetPending(0);
    rig.Step();
    EXPECT_EQ(rig.seq->GetState(), clsMainSeq::Ready);
    EXPECT_EQ(rig.seq->GetRunCount(), 1);
    EXPECT_EQ(rig.first_error, 0);
}

}  // namespace
