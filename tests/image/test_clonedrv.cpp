// The clone driver end to end against the simulated radio on a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "common/cmcComm.h"
#include "common/cmcTask.h"
#include "common/pq_constants.h"
#include "image/cloneframe.h"
#include "image/cmcCloneDrv.h"
#include "platform/portresolver.h"
#include "tests/support/fakedocument.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"
#include "tests/support/testutil.h"

namespace {

constexpr int kPort = 9;
constexpr int kDocumentSize = 154380;
constexpr int kSmallLast = 4735;  // reads of the fault cases cover 0..4735 (37 frames)

std::array<uint8_t, kModelInfoSize> KeptInfo() {
    std::array<uint8_t, kModelInfoSize> info{};
    const std::vector<uint8_t> reply = RadioSim::DefaultModelInfo();
    std::copy(reply.begin(), reply.end(), info.begin());
    return info;
}

class CloneDrvTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPortOverrides({{kPort, pty.SlavePath()}});
        drv.SetPort(kPort, "9600,N,8,1");
        drv.SetModel(0x4003, 0);
        drv.SetEchoTest(false);
        drv.SetImageSize(kDocumentSize);
        drv.SetWideAddress(true);
        host.model_info = KeptInfo();
        host.own_id_overwrite = false;
        cmcCloneDrv::SetJobJustEnded(false);
        clock->Attach(pty, false);
    }
    void TearDown() override {
        // A job that a test left running closes its port once the line has had its time.
        if (clock) clock->PassLineTime(pty);
        sim.reset();
        SetPortOverrides({});
    }

    RadioSim& StartSim(RadioSim::Options options = {}) {
        sim = std::make_unique<RadioSim>(pty, std::move(options));
        return *sim;
    }
    RadioSim::Options SmallRead(RadioSim::Fault fault = RadioSim::Fault::kNone) {
        RadioSim::Options options;
        options.last_address = kSmallLast;
        options.fault = fault;
        return options;
    }

    static void Done(void* data, dst_CDrv_Result* job) {
        auto* self = static_cast<CloneDrvTest*>(data);
        self->result = *job;
        ++self->callbacks;
    }

    // Runs the event loop until `done` holds. The fixture's manual clock moves only by the time
    // the bytes written need on the line (the driver waits for it before it reopens, ends a
    // write and closes), and only while the radio has nothing on its way, so no time-out fires
    // while the radio answers, however busy the machine; time-out cases let it run `step_ms`
    // more per turn.
    bool RunUntil(const std::function<bool()>& done, int step_ms = 0, int real_limit_ms = 30000) {
        return PumpEventsUntil(
            [&] {
                if (clock) {
                    if (step_ms > 0) clock->Advance(step_ms);
                    if (sim == nullptr || sim->Quiet()) clock->PassLineTime(pty);
                }
                return done();
            },
            real_limit_ms);
    }
    // Runs the event loop until the job ends.
    bool RunJob(int step_ms = 0, int real_limit_ms = 30000) {
        return RunUntil([&] { return result.has_value() && !drv.IsBusy(); }, step_ms, real_limit_ms);
    }
    int Code() const { return result ? result->Result : -1; }

    bool Read(int first, int last) {
        ranges = {{first, last}, {1, 0}};
        return drv.StartRead(&ranges, &CloneDrvTest::Done, this);
    }

    // Manual; the radio hears each byte at once, the line's time is kept for PassLineTime.
    std::optional<ScopedLineClock> clock{std::in_place};
    PtyPeer pty;
    FakeDocument host;
    cmcCloneDrv drv;
    std::unique_ptr<RadioSim> sim;
    CloneAddressRanges ranges;
    std::optional<dst_CDrv_Result> result;
    int callbacks = 0;
};

std::vector<uint8_t> Unescaped(const cmcBuff& raw) {
    return *cloneframe::Unescape(raw.Data(), raw.Length());
}

bool AllReceived(const cmcBuff& bitmap, int first, int last) {
    for (int a = first; a <= last; ++a) {
        const auto byte = bitmap.TryGetByte(a / 8);
        if (!byte || !(*byte >> (a % 8) & 1)) return false;
    }
    return true;
}

TEST_F(CloneDrvTest, ModelInformation) {
    StartSim();
    drv.SetModel(0, 0);
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    EXPECT_TRUE(drv.IsBusy());
    EXPECT_FALSE(drv.StartModelInfo(&CloneDrvTest::Done, this));  // one job at a time
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(result->JobKind, kJobModelInfo);
    EXPECT_EQ(result->ModelCode, 0x4003);
    EXPECT_EQ(result->SubCode, 0x0000);
    // Kept as received: the bytes FA, FD and FF travel escaped.
    EXPECT_EQ(result->ModelInfo.Length(), 126 + 3);
    EXPECT_EQ(Unescaped(result->ModelInfo), RadioSim::DefaultModelInfo());
    EXPECT_EQ(sim->Log().front(), "E0");
    // A zero model code of the driver takes the radio's, which the next request carries.
    sim->SetMemory(std::vector<uint8_t>(256, 0x11));
    result.reset();
    ASSERT_TRUE(Read(0, 255));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
}

TEST_F(CloneDrvTest, TheLineAccountSumsWireTimeAndTheProtocolsPauses) {
    StartSim();
    drv.ResetAccount();
    drv.SetScript("(9600,N,8,1)");
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    const int first_bytes = drv.ByteTotal();
    // Every byte at 9600 baud, 10 bits each; the script's reopen brings 300 ms and a 100 ms
    // drain, the port opened for the job another drain.
    EXPECT_NEAR(drv.Account().wire_s, first_bytes * 10.0 / 9600, 1e-9);
    EXPECT_NEAR(drv.Account().pause_s, 0.5, 1e-9);
    // The account runs on over the next job (no script now) until it is reset.
    result.reset();
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    EXPECT_NEAR(drv.Account().wire_s, (first_bytes + drv.ByteTotal()) * 10.0 / 9600, 1e-9);
    EXPECT_NEAR(drv.Account().pause_s, 0.6, 1e-9);
    drv.ResetAccount();
    EXPECT_EQ(drv.Account().wire_s, 0);
    EXPECT_EQ(drv.Account().pause_s, 0);
}

TEST_F(CloneDrvTest, BadModelInformationReplies) {
    // Sub code 000A is no BCD number; a reply that runs past the reader's limit without its
    // FD comes back as a single byte 0.
    RadioSim::Options not_bcd;
    not_bcd.sub_code = 0x000A;
    RadioSim::Options runaway;
    runaway.fault = RadioSim::Fault::kRunawayFrame;
    for (const RadioSim::Options& options : {not_bcd, runaway}) {
        StartSim(options);
        result.reset();
        ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
        ASSERT_TRUE(RunJob());
        EXPECT_EQ(Code(), kCloneBadFrame);
        sim.reset();
    }
}

TEST_F(CloneDrvTest, FullReadMatchesTheServedImage) {
    RadioSim& radio = StartSim();
    const std::vector<uint8_t> memory = RadioSim::KnownMemory();  // packed by our own packer
    radio.SetMemory(memory);
    ASSERT_TRUE(Read(0, 65407));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    EXPECT_EQ(result->JobKind, kJobRead);
    ASSERT_EQ(result->Image.Size(), kDocumentSize);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), result->Image.Bytes()));
    EXPECT_TRUE(AllReceived(result->Received, 0, 65407));
    EXPECT_EQ(result->Received.Length(), 65408 / 8);
    EXPECT_EQ(drv.DataCount(), 65408);
    EXPECT_EQ(drv.FrameCount(), 511);
}

TEST(RadioSimMemory, KnownMemoryPassesTheHeaderCheckOfTheCloneRoad) {
    const std::vector<uint8_t> m = RadioSim::KnownMemory();
    ASSERT_EQ(m.size(), 65408u);
    auto word = [&](size_t at) { return m[at] << 8 | m[at + 1]; };
    EXPECT_EQ(word(128), kModelCode);
    EXPECT_EQ(word(1034), kModelCode);
    EXPECT_LE(m[1032], 3);
    EXPECT_TRUE(std::equal(kMakerMarker.begin(), kMakerMarker.end(), m.begin() + 1024));
    const int end = word(1042);
    ASSERT_NE(end, 0);
    const size_t behind = static_cast<size_t>(end - word(1044) + 2304);
    ASSERT_GE(behind, 8u);
    ASSERT_LE(behind, m.size());
    EXPECT_TRUE(std::equal(kMakerMarker.begin(), kMakerMarker.end(), m.begin() + behind - 8));
}

TEST_F(CloneDrvTest, FullWriteArrivesByteForByte) {
    RadioSim::Options options;
    options.ack_modulus = 1024;
    RadioSim& radio = StartSim(options);
    drv.SetWriteAckWait(true);
    drv.SetAckInterval(1024, 0);
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    for (int a = 0; a < kDocumentSize; ++a) image.SetByte(a, static_cast<uint8_t>(a * 13 + (a >> 9)));
    host.own_id_overwrite = true;
    ranges = {{0, 65407}, {1, 0}};
    ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    EXPECT_EQ(result->JobKind, kJobWrite);
    const auto memory = radio.Memory();
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), image.Bytes()));
    const auto mask = radio.WrittenMask();
    EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](uint8_t m) { return m == 1; }));
    EXPECT_EQ(radio.WriteFramesReceived(), 511);
    EXPECT_EQ(radio.Log().back(), "E5 ok");
}

TEST_F(CloneDrvTest, OwnIdsStayUnlessTheyMayBeOverwritten) {
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        RadioSim::Options options;
        options.ack_request = false;
        options.ack_modulus = 0;
        RadioSim& radio = StartSim(options);
        radio.SetMemory(std::vector<uint8_t>(65408, 0xEE));
        cmcEeprom image;
        image.SetSize(kDocumentSize);
        image.Fill(0x5A);
        host.own_id_overwrite = overwrite;
        // Frame size 100: the frames do not end at 2048, yet the own-ID bytes stay out.
        host.model_info[102] = 100;
        ranges = {{1024, 4095}, {1, 0}};
        result.reset();
        ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
        ASSERT_TRUE(RunJob());
        ASSERT_EQ(Code(), kCloneOk);
        const auto mask = radio.WrittenMask();
        for (int a : {0, 1023, 4096}) EXPECT_EQ(mask[a], 0) << a;
        for (int a : {1024, 2047, 2304, 4095}) EXPECT_EQ(mask[a], 1) << a;
        for (int a : {2048, 2200, 2303}) EXPECT_EQ(mask[a], overwrite ? 1 : 0) << a;
        sim.reset();
    }
}

TEST_F(CloneDrvTest, EveryByteValuePassesBothWays) {
    std::vector<uint8_t> memory(8192);
    for (size_t a = 0; a < memory.size(); ++a) memory[a] = static_cast<uint8_t>(a + a / 256);
    RadioSim::Options options;
    options.last_address = 8191;
    options.wide_address = false;
    options.read_block = 255;
    RadioSim& radio = StartSim(options);
    radio.SetMemory(memory);
    drv.SetWideAddress(false);
    drv.SetImageSize(8192);
    ASSERT_TRUE(Read(0, 8191));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    ASSERT_TRUE(std::equal(memory.begin(), memory.end(), result->Image.Bytes()));

    // Back into a blank radio, in frames of 255 bytes with a pause every 128 addresses.
    const cmcEeprom image = result->Image;
    radio.SetMemory(std::vector<uint8_t>(8192, 0));
    host.model_info[102] = 255;
    host.own_id_overwrite = true;
    drv.SetWriteAckWait(true);
    result.reset();
    ranges = {{0, 8191}, {1, 0}};
    ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    EXPECT_EQ(radio.Memory(), memory);
}

TEST_F(CloneDrvTest, AcknowledgementPointsFollowTheFrames) {
    // Frames of 32 bytes, a pause after every 128: the radio only goes ahead after frames that
    // end at 127, 255, ...; the move onto the pair at 4096 is no pause point.
    RadioSim::Options options;
    options.ack_modulus = 128;
    RadioSim& radio = StartSim(options);
    host.model_info[102] = 32;
    host.own_id_overwrite = true;
    drv.SetWriteAckWait(true);
    drv.SetAckInterval(128, 0);
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    image.Fill(0x42);
    ranges = {{0, 1023}, {4096, 4223}, {1, 0}};
    ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(Code(), kCloneOk);
    EXPECT_EQ(radio.WriteFramesReceived(), 36);
    const auto mask = radio.WrittenMask();
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 1024 + 128);
}

struct FaultCase {
    const char* name;
    RadioSim::Fault fault;
    int expected;
};

class CloneDrvReadFault : public CloneDrvTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CloneDrvReadFault, EndsWithItsCode) {
    const FaultCase& c = GetParam();
    RadioSim::Options options = SmallRead(c.fault);
    options.extra_address = 70000;  // outside a 65408-byte image
    StartSim(options);
    drv.SetImageSize(65408);
    ASSERT_TRUE(Read(0, kSmallLast));
    ASSERT_TRUE(RunJob(c.expected == kCloneTimeout ? 20 : 0));
    EXPECT_EQ(Code(), c.expected);
    EXPECT_EQ(callbacks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CloneDrvReadFault,
    ::testing::Values(FaultCase{"Checksum", RadioSim::Fault::kBadChecksum, kCloneBadFrame},
                      FaultCase{"Length", RadioSim::Fault::kLengthMismatch, kCloneBadFrame},
                      FaultCase{"OutsideImage", RadioSim::Fault::kExtraFrame, kCloneBadAddress},
                      FaultCase{"MissingFrame", RadioSim::Fault::kMissingFrame, kCloneDataMissing},
                      FaultCase{"EndCount", RadioSim::Fault::kWrongEndCount, kCloneFrameCount},
                      FaultCase{"EndConstant", RadioSim::Fault::kWrongEndConstant, kCloneBadFrame},
                      // The frame that lost its FD is lost, and the radio counted it.
                      FaultCase{"NoEndByte", RadioSim::Fault::kNoEndByte, kCloneFrameCount},
                      FaultCase{"Runaway", RadioSim::Fault::kRunawayFrame, kCloneBadFrame},
                      FaultCase{"Silence", RadioSim::Fault::kSilence, kCloneTimeout}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloneDrvTest, EchoesAreFoundAndChecked) {
    // An echoing line is found by the echo test and read through; a changed echo byte ends
    // the job; so do echo bytes that never come back.
    // The echo test gives the echo 100 ms of real time; on a starved machine it can miss it,
    // and such a run is repeated.
    drv.SetEchoTest(true);
    for (const auto& [fault, expected] : {std::pair{RadioSim::Fault::kEchoAll, kCloneOk},
                                          std::pair{RadioSim::Fault::kEchoChanged, kCloneEchoError}}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            StartSim(SmallRead(fault));
            result.reset();
            ASSERT_TRUE(Read(0, kSmallLast));
            ASSERT_TRUE(RunJob());
            sim.reset();
            if (drv.EchoMode()) break;
        }
        EXPECT_TRUE(drv.EchoMode());
        EXPECT_EQ(Code(), expected);
        if (expected == kCloneOk) {
            EXPECT_TRUE(AllReceived(result->Received, 0, kSmallLast));
        }
    }

    StartSim(SmallRead(RadioSim::Fault::kSilence));
    drv.SetEchoTest(false);
    drv.SetEchoMode(true);
    result.reset();
    ASSERT_TRUE(Read(0, kSmallLast));
    ASSERT_TRUE(RunJob(20));
    EXPECT_EQ(Code(), kCloneEchoError);
}

TEST_F(CloneDrvTest, AddressesOutsideTheRangesAreRefused) {
    RadioSim::Options options = SmallRead(RadioSim::Fault::kExtraFrame);
    options.extra_address = 20000;  // inside the image, outside the expected range
    StartSim(options);
    ASSERT_TRUE(Read(0, kSmallLast));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneBadAddress);
}

TEST_F(CloneDrvTest, WriteFaults) {
    struct Case {
        const char* name;
        RadioSim::Fault fault;
        bool ack_wait;
        int expected;
    };
    const Case cases[] = {
        {"refused", RadioSim::Fault::kRefuseWrite, true, kCloneBadFrame},
        {"end reply", RadioSim::Fault::kBadEndReply, true, kCloneBadEndReply},
        {"silence", RadioSim::Fault::kSilence, true, kCloneTimeout},
        {"line drop", RadioSim::Fault::kDropLine, false, kCloneWriteFailed},
    };
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    image.Fill(0x33);
    host.own_id_overwrite = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioSim::Options options;
        options.fault = c.fault;
        options.fault_frame = 20;
        options.ack_modulus = c.ack_wait ? 128 : 0;
        StartSim(options);
        drv.SetWriteAckWait(c.ack_wait);
        // (An interval cannot be set back to 0; one beyond the image never pauses.)
        drv.SetAckInterval(c.ack_wait ? 128 : 1 << 20, 0);
        ranges = {{0, c.ack_wait ? 4095 : 65407}, {1, 0}};
        result.reset();
        ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
        ASSERT_TRUE(RunJob(c.expected == kCloneTimeout ? 20 : 0));
        EXPECT_EQ(Code(), c.expected);
        sim.reset();
    }
}

TEST_F(CloneDrvTest, UnusableFrameSizeIsRefusedBeforeAnythingIsSent) {
    StartSim();
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    ranges = {{1024, 65407}, {1, 0}};
    struct Case {
        int length;
        int frame_size;
    };
    for (const Case c : {Case{126, 0}, Case{102, 128}, Case{0, 128}}) {
        host.model_info = KeptInfo();
        host.model_info[0] = static_cast<uint8_t>(c.length);
        host.model_info[102] = static_cast<uint8_t>(c.frame_size);
        result.reset();
        ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
        ASSERT_TRUE(RunJob());
        EXPECT_EQ(Code(), kCloneModelInfoRefused) << c.length << " " << c.frame_size;
    }
    DocumentHost* const registered = SetDocumentHost(nullptr);  // no model information at all
    result.reset();
    ASSERT_TRUE(drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneModelInfoRefused);
    SetDocumentHost(registered);
    EXPECT_EQ(pty.TotalReceived(), 0u);
}

TEST_F(CloneDrvTest, RangesOutsideTheImageEndTheJob) {
    StartSim();
    drv.SetImageSize(65408);
    ASSERT_TRUE(Read(0, 65408));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneBadAddress);
    EXPECT_EQ(pty.TotalReceived(), 0u);
}

TEST_F(CloneDrvTest, PortThatCannotOpen) {
    SetPortOverrides({{kPort, "/nonexistent/ttyUSB9"}});
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kClonePortFailed);

    // The same in the script, once after the password frame went out.
    drv.SetScript("(9600,N,8,1)");
    drv.SetPasswordSent(true);
    result.reset();
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kClonePasswordFailed);
}

TEST_F(CloneDrvTest, ScriptReopenWaitsForAPortThatComesBack) {
    StartSim();
    SetPortOverrides({{kPort, "/nonexistent/ttyUSB9"}});
    cmcCloneDrv::SetJobJustEnded(true);
    drv.SetScript("(9600,N,8,1)");
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    // The first open fails; the driver waits on its timer without freezing the loop.
    ASSERT_TRUE(PumpEventsUntil([&] { return drv.State() == 3 && !cmcCloneDrv::JobJustEnded(); }, 5000));
    clock->Advance(3000);
    PumpEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(drv.IsBusy());
    SetPortOverrides({{kPort, pty.SlavePath()}});
    // Time runs only while the driver waits for the port; afterwards the clock stands, so the
    // exchange with the radio cannot time out on a busy machine.
    ASSERT_TRUE(RunUntil([&] {
        if (drv.State() == 3) clock->Advance(5);
        return result.has_value() && !drv.IsBusy();
    }));
    EXPECT_EQ(Code(), kCloneOk);

    // When the port stays away, the twelfth retry gives up.
    SetPortOverrides({{kPort, "/nonexistent/ttyUSB9"}});
    cmcCloneDrv::SetJobJustEnded(true);
    drv.SetScript("(9600,N,8,1)");
    result.reset();
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob(50));
    EXPECT_EQ(Code(), kClonePortFailed);
}

// The clone manager's scripts for 38400 and 115200 baud, with and without the clone password,
// for reads and writes, on a line that behaves like a serial line: the radio hears each byte
// when its time on the line has passed, at the speed it was sent at, and a change of speed
// garbles the bytes still on the line. The script's last speed frame goes at 9600 baud; only
// once it has left the line may the port reopen at the job's speed, or the radio hears it
// garbled, stays at 9600 and never answers. Real time at a quarter pace, so a loaded machine
// does not fire the time-outs while the radio answers; the clock's rounds place each change of
// speed between the bytes written before and after it, whatever the machine's load.
TEST_F(CloneDrvTest, SpeedScriptsOnASerialLine) {
    struct Case {
        int speed_type;  // ComSpeedHigh
        int baud;
        bool write;
        const char* password;
    };
    const Case cases[] = {
        {1, 38400, false, ""},
        {1, 38400, true, "UVX"},
        {2, 115200, false, "UVX"},
        {2, 115200, true, ""},
    };
    constexpr int kLast = 255;
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    for (int a = 0; a <= kLast; ++a) image.SetByte(a, static_cast<uint8_t>(0xF0 + a));  // escapes too
    host.own_id_overwrite = true;
    clock.emplace(4);
    for (const Case& c : cases) {
        const std::string password = c.password;
        SCOPED_TRACE(std::to_string(c.baud) + (c.write ? " write" : " read") +
                     (password.empty() ? "" : " with password"));
        RadioSim::Options options;
        options.last_address = kLast;
        options.password = password;  // "UVX": the password's checksum byte is FD, the frame end
        options.pace = true;
        const auto script =
            cloneframe::BuildSpeedScript(c.speed_type, 0x4003, password.empty() ? nullptr : &password, c.write);
        drv.SetPort(kPort, script.port_settings);
        drv.SetPreamble(script.request_preamble);
        drv.SetEchoTest(true);
        drv.SetWriteAckWait(true);
        drv.SetAckInterval(128, 0);
        drv.SetStepTimeout(3000);  // room for a busy machine: nothing here should time out
        RadioSim& radio = StartSim(options);
        clock->Attach(pty);
        drv.SetScript(script.script);
        drv.SetPasswordSent(!password.empty());
        result.reset();
        ranges = {{0, kLast}, {1, 0}};
        ASSERT_TRUE(c.write ? drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this)
                            : drv.StartRead(&ranges, &CloneDrvTest::Done, this));
        ASSERT_TRUE(RunJob());
        const std::vector<std::string> log = radio.Log();
        std::string seen;
        for (const std::string& line : log) seen += line + "; ";
        EXPECT_EQ(Code(), kCloneOk) << seen;
        EXPECT_EQ(radio.RadioBaud(), c.baud) << seen;
        EXPECT_EQ(pty.LineBaud(), c.baud);
        EXPECT_EQ(radio.BytesDuringChange(), 0) << seen;
        // In order: the first frame, at 38400, was lost on the radio at 9600; the password and
        // the mode came at 9600, the speed frame at 9600 moved the radio to the job's speed,
        // and the request came at that speed.
        EXPECT_EQ(log.front(), "garbled E8 at 38400") << seen;
        std::vector<std::string> expected;
        if (!password.empty()) expected.push_back("password ok");
        expected.push_back(c.write ? "mode write" : "mode read");
        expected.push_back("speed " + std::to_string(c.baud));
        if (c.write) {
            expected.insert(expected.end(), {"E3", "E5 ok"});
        } else {
            expected.insert(expected.end(), {"E2", "served 2 frames"});
        }
        auto at = log.begin();
        for (const std::string& line : expected) {
            at = std::find(at, log.end(), line);
            ASSERT_NE(at, log.end()) << line << " in " << seen;
        }
        if (c.write) {
            const std::vector<uint8_t> memory = radio.Memory();
            EXPECT_TRUE(std::equal(image.Bytes(), image.Bytes() + kLast + 1, memory.begin()));
        } else if (result) {
            const std::vector<uint8_t> memory = radio.Memory();
            EXPECT_TRUE(std::equal(memory.begin(), memory.end(), result->Image.Bytes()));
        }
        sim.reset();
    }
}

TEST_F(CloneDrvTest, WrongPasswordThenSilenceGives18) {
    RadioSim::Options options = SmallRead();
    options.password = "right";
    RadioSim& radio = StartSim(options);
    const std::string wrong = "wrong";
    drv.SetScript("(9600,N,8,1)" + cloneframe::PasswordFrameText(0x4003, wrong) +
                  cloneframe::ModeFrameText(0x4003, false));
    drv.SetPasswordSent(true);
    ASSERT_TRUE(Read(0, kSmallLast));
    ASSERT_TRUE(RunJob(20));
    EXPECT_EQ(Code(), kClonePasswordFailed);
    // The radio took the password as wrong and kept its memory locked.
    auto has = [&](const std::string& line) {
        const auto log = radio.Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(PumpEventsUntil([&] { return has("locked"); }, 5000));
    std::string seen;
    for (const std::string& line : radio.Log()) seen += line + "; ";
    EXPECT_TRUE(has("password bad")) << seen;
    EXPECT_FALSE(has("served 37 frames"));
}

// The one test that waits for a real time-out of the protocol.
TEST_F(CloneDrvTest, RealTimeOutOfASilentRadio) {
    RadioSim::Options options;
    options.fault = RadioSim::Fault::kSilence;
    StartSim(options);
    ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
    clock.reset();  // the real clock
    ASSERT_TRUE(RunJob(0, 5000));
    EXPECT_EQ(Code(), kCloneTimeout);
}

TEST(CloneRangeCoverage, Table) {
    dst_CDrv_Result job;
    job.Image.SetSize(20);
    const CloneAddressRanges ranges = {{2, 5}, {8, 8}, {1, 0}, {10, 12}};
    struct Case {
        std::vector<uint8_t> received;
        int expected;
    };
    const Case cases[] = {
        {{0x3C, 0x01}, kCloneOk},                      // 2..5 and 8
        {{0x3C}, kCloneDataMissing},                   // 8 missing, short bitmap
        {{0x3C, 0x01, 0x00}, kCloneOk},                // zero padding counts as nothing
        {{0x3D, 0x01}, kCloneBadAddress},              // 0 was not expected
        {{0x2C, 0x03}, kCloneBadAddress},              // 9 unexpected wins over 4 missing
        {{0x3C, 0x01, 0x00, 0x00}, kCloneBadAddress},  // longer than the image's bitmap
        {{0x3C, 0x01, 0x04}, kCloneBadAddress},        // 18: behind the end pair's ranges
    };
    for (const Case& c : cases) {
        job.Received.Clear();
        job.Received.AppendBytes(c.received.data(), static_cast<int>(c.received.size()));
        EXPECT_EQ(CheckRangeCoverage(&job, &ranges), c.expected);
    }
    EXPECT_EQ(CheckRangeCoverage(nullptr, &ranges), kCloneDataMissing);
    EXPECT_EQ(CheckRangeCoverage(&job, nullptr), kCloneDataMissing);
}

// A derived driver adds its own job kinds through the two virtual operations.
class ExtraDrv : public cmcCloneDrv {
public:
    bool StartExtra(int kind, DoneFn done, void* data) { return StartJob(kind, done, data); }
    int visited = 0;

protected:
    int FirstStateOf(int) override { return 15; }
    int StepOther(int state, bool&) override {
        ++visited;
        if (job_kind_ == kJobAdjustTable) return 0;  // dropped without a callback
        job_->Result = kCloneOk;
        return state == 15 ? 16 : 41;
    }
};

TEST_F(CloneDrvTest, DerivedDriversAddStates) {
    ExtraDrv extra;
    extra.SetPort(kPort, "9600,N,8,1");
    extra.SetEchoTest(false);
    ASSERT_TRUE(extra.StartExtra(kJobAdjustCommand, &CloneDrvTest::Done, this));
    ASSERT_TRUE(PumpEventsUntil([&] { return !extra.IsBusy(); }, 5000));
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(result->JobKind, kJobAdjustCommand);
    EXPECT_EQ(extra.visited, 2);
    result.reset();
    ASSERT_TRUE(extra.StartExtra(kJobAdjustTable, &CloneDrvTest::Done, this));
    ASSERT_TRUE(PumpEventsUntil([&] { return !extra.IsBusy(); }, 5000));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(callbacks, 1);
}

// The bytes of both directions of one job.
struct Transcript {
    std::vector<uint8_t> to_radio;
    std::vector<uint8_t> from_radio;
    int result = -1;
};

// The frames of a byte stream, each from its FE run up to its FD (single FB go-aheads kept
// as they come): for a readable message when two transcripts differ.
std::vector<std::vector<uint8_t>> Frames(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> frame;
    for (const uint8_t b : bytes) {
        frame.push_back(b);
        if (b == cloneframe::kFrameEnd || (frame.size() == 1 && b != cloneframe::kFrameStart)) {
            out.push_back(frame);
            frame.clear();
        }
    }
    if (!frame.empty()) out.push_back(frame);
    return out;
}

TEST_F(CloneDrvTest, WakingOnInputPutsTheTickDrivenFramesOnTheLine) {
    // A full read and a full write, recorded in both directions, once stepped by the ticks
    // alone and once woken by the arriving bytes: the line carries the same frames in the same
    // order. The write pauses for a go-ahead every 256 bytes.
    const std::vector<uint8_t> memory = RadioSim::KnownMemory();
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    for (int a = 0; a < kDocumentSize; ++a) image.SetByte(a, static_cast<uint8_t>(a * 29 + (a >> 7)));
    host.own_id_overwrite = true;
    drv.SetWriteAckWait(true);
    drv.SetAckInterval(256, 0);
    auto record = [&](bool write) {
        RadioSim::Options options;
        options.ack_modulus = 256;
        RadioSim& radio = StartSim(options);
        radio.SetMemory(memory);
        pty.ReadAvailable();
        ranges = {{0, 65407}, {1, 0}};
        result.reset();
        Transcript t;
        const bool started = write ? drv.StartWrite(image, &ranges, &CloneDrvTest::Done, this)
                                   : drv.StartRead(&ranges, &CloneDrvTest::Done, this);
        if (!started || !RunJob(0, 60000)) return t;
        radio.Flush();
        t.result = Code();
        t.from_radio = radio.SentBytes();
        t.to_radio = pty.ReadAvailable();
        if (write) {
            EXPECT_EQ(radio.Memory(), std::vector<uint8_t>(image.Bytes(), image.Bytes() + 65408));
        }
        sim.reset();
        return t;
    };
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        drv.SetWakeOnInput(false);
        const Transcript ticked = record(write);
        drv.SetWakeOnInput(true);
        const Transcript woken = record(write);
        ASSERT_EQ(ticked.result, kCloneOk);
        ASSERT_EQ(woken.result, kCloneOk);
        // A read moves the image from the radio, a write towards it; both end with E5 and,
        // for a write, the radio's E6.
        EXPECT_GT((write ? ticked.to_radio : ticked.from_radio).size(), 65408u);
        const auto ticked_out = Frames(ticked.to_radio);
        const auto woken_out = Frames(woken.to_radio);
        const auto ticked_in = Frames(ticked.from_radio);
        const auto woken_in = Frames(woken.from_radio);
        EXPECT_EQ(ticked_out.size(), woken_out.size());
        EXPECT_EQ(ticked_in.size(), woken_in.size());
        for (size_t i = 0; i < std::min(ticked_out.size(), woken_out.size()); ++i)
            ASSERT_EQ(ticked_out[i], woken_out[i]) << "frame " << i << " to the radio";
        for (size_t i = 0; i < std::min(ticked_in.size(), woken_in.size()); ++i)
            ASSERT_EQ(ticked_in[i], woken_in[i]) << "frame " << i << " from the radio";
        EXPECT_EQ(ticked.to_radio, woken.to_radio);
        EXPECT_EQ(ticked.from_radio, woken.from_radio);
        if (write) {
            // 511 data frames and the 255 go-aheads of the pauses plus the one after E3.
            EXPECT_EQ(std::count(woken_in.begin(), woken_in.end(), std::vector<uint8_t>{cloneframe::kGoAhead}),
                      256);
        }
    }
}

// A driver whose ticks are set far apart, to show what the arriving bytes do on their own.
class SlowTickDrv : public cmcCloneDrv {
public:
    void SetTick(int ms) { task_->SetInterval(ms); }
    cmcTask* Task() const { return task_; }
};

TEST_F(CloneDrvTest, AGoAheadSendsTheNextFrameWithoutWaitingForATick) {
    // One tick a minute: after the first tick, which opens the port and sends the request,
    // every go-ahead that arrives sends the next frames at once. 32 pauses for a go-ahead
    // end well before a second tick. The radio hears each frame when its time on the line has
    // passed, so its last go-ahead and its end reply come after the line is free.
    clock->Attach(pty, true);
    RadioSim::Options options;
    options.ack_modulus = 128;
    RadioSim& radio = StartSim(options);
    SlowTickDrv slow;
    slow.SetPort(kPort, "9600,N,8,1");
    slow.SetModel(0x4003, 0);
    slow.SetEchoTest(false);
    slow.SetImageSize(kDocumentSize);
    slow.SetWriteAckWait(true);
    slow.SetAckInterval(128, 0);
    host.own_id_overwrite = true;
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    image.Fill(0x24);
    ranges = {{0, 4095}, {1, 0}};
    ASSERT_TRUE(slow.StartWrite(image, &ranges, &CloneDrvTest::Done, this));
    slow.SetTick(0);  // the first run at once
    ASSERT_TRUE(RunUntil([&] { return slow.State() > 4; }));
    slow.SetTick(60000);
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); })) << "state " << slow.State();
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(radio.WriteFramesReceived(), 32);
}

TEST_F(CloneDrvTest, AReplyThatArrivedInTimeIsNotLateWhenTheDriverRunsLate) {
    // The reply lies in the port before the driver runs again, and by then its time-out has
    // run out: the driver takes the reply.
    for (const bool wake : {true, false}) {
        SCOPED_TRACE(wake);
        drv.SetWakeOnInput(wake);
        drv.SetModel(0x4003, 0);
        result.reset();
        pty.ReadAvailable();
        ASSERT_TRUE(drv.StartModelInfo(&CloneDrvTest::Done, this));
        ASSERT_TRUE(PumpEventsUntil([&] { return drv.State() == 6 && pty.ReceivedCount() > 0; }, 10000));
        cmcBuff reply;
        const uint8_t head[] = {0xFE, 0xFE, cloneframe::kToRadio2, cloneframe::kToRadio1,
                                cloneframe::kCmdModelInfoReply, 0x40, 0x03, 0x00, 0x00};
        reply.AppendBytes(head, sizeof head);
        const std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        cloneframe::AppendEscaped(reply, info.data(), static_cast<int>(info.size()));
        reply.AppendByte(cloneframe::kFrameEnd);
        ASSERT_TRUE(pty.Write(std::vector<uint8_t>(reply.Data(), reply.Data() + reply.Length())));
        // Wait, without running the driver, until the reply is in the port's input queue.
        const int fd = ::open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int queued = 0;
        for (int i = 0; i < 5000 && queued < reply.Length(); ++i) {
            ::ioctl(fd, FIONREAD, &queued);
            if (queued < reply.Length()) ::usleep(1000);
        }
        ::close(fd);
        ASSERT_EQ(queued, reply.Length());
        clock->Advance(5000);
        ASSERT_TRUE(RunJob());
        EXPECT_EQ(Code(), kCloneOk);
        EXPECT_EQ(result->ModelCode, 0x4003);
    }
}

TEST_F(CloneDrvTest, ArrivingBytesWakeAReaderThatTakesThemAndPauseOneThatDoesNot) {
    cmcComm port;
    int wakes = 0;
    bool take = true;
    port.SetOnReadable([&] {
        ++wakes;
        uint8_t buffer[64];
        if (take) port.Read(buffer, sizeof buffer);
    });
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1"));
    auto pump = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    ASSERT_TRUE(pty.WriteText("abc"));
    ASSERT_TRUE(PumpEventsUntil([&] { return wakes > 0; }, 5000));
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(port.ReadableCount(), 0);
    // A reader that leaves the bytes is woken once, then not again until it resumes the watch.
    take = false;
    ASSERT_TRUE(pty.WriteText("def"));
    ASSERT_TRUE(PumpEventsUntil([&] { return wakes > 1; }, 5000));
    pump(50);
    EXPECT_EQ(wakes, 2);
    port.ResumeReadableWatch();
    ASSERT_TRUE(PumpEventsUntil([&] { return wakes > 2; }, 5000));
    pump(50);
    EXPECT_EQ(wakes, 3);
    // Across a close and reopen the watch follows the port.
    take = true;
    port.Close();
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1"));
    ASSERT_TRUE(pty.WriteText("ghi"));
    ASSERT_TRUE(PumpEventsUntil([&] { return wakes > 3; }, 5000));
    EXPECT_EQ(port.ReadableCount(), 0);
}

TEST_F(CloneDrvTest, BytesArrivingDuringANestedLoopDoNotReenterTheDriver) {
    // A step that runs a nested event loop (as a modal box does) while the radio answers:
    // neither the ticks nor the arriving bytes run the machine again until the step returns,
    // and the waiting bytes do not keep the loop busy.
    class NestedDrv : public cmcCloneDrv {
    public:
        bool StartNested(DoneFn done, void* data) { return StartJob(kJobAdjustCommand, done, data); }
        int depth = 0;
        int max_depth = 0;
        int calls = 0;
        std::function<bool()> answered;  // the radio's reply has gone out on the line

    protected:
        int FirstStateOf(int) override { return 15; }
        int StepOther(int state, bool&) override {
            ++calls;
            max_depth = std::max(max_depth, ++depth);
            if (state == 15) {
                SendRaw(cloneframe::ModelInfoRequest(0, 0));
                // The loop runs for at least 150 ms of ticks, and until the reply has arrived
                // (a loaded machine may delay the radio past any set time), for at most
                // kMostPolls polls: each comes 5 ms or more after the one before, so however
                // busy the machine, the limit is half a minute or more, the time RunJob gives.
                constexpr int kMostPolls = 6000;
                QEventLoop loop;
                QElapsedTimer ran;
                ran.start();
                QTimer poll;
                int polls = 0;
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    if (ran.elapsed() >= 150 && answered()) {
                        loop.quit();
                    } else if (++polls == kMostPolls) {
                        ADD_FAILURE() << "the radio's reply had not gone out after " << polls
                                      << " polls of the nested loop (" << ran.elapsed() << " ms)";
                        loop.quit();
                    }
                });
                poll.start(5);
                loop.exec();
                --depth;
                return 16;
            }
            --depth;
            std::vector<uint8_t> frame;
            if (!ReadFrame(frame)) return 16;
            job_->Result = kCloneOk;
            return 41;
        }
    };
    RadioSim& radio = StartSim();
    NestedDrv nested;
    nested.answered = [&radio] { return radio.Quiet(); };
    nested.SetPort(kPort, "9600,N,8,1");
    nested.SetEchoTest(false);
    ASSERT_TRUE(nested.StartNested(&CloneDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(nested.max_depth, 1);
    // State 15 once; state 16 once the loop is over, when the reply is there already.
    EXPECT_EQ(nested.calls, 2);
}

}  // namespace
