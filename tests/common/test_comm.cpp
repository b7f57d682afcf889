// The serial port against a pseudo-terminal: line settings, raw bytes both ways, the write
// pump's chunks, write errors and non-blocking reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <fstream>
#include <numeric>

#include "common/cmcComm.h"
#include "common/cmcTask.h"
#include "image/cloneframe.h"
#include "platform/portresolver.h"
#include "platform/serialdevice.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"
#include "tests/support/testutil.h"

namespace {

constexpr int kPort = 7;

class CommTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPortOverrides({{kPort, pty.SlavePath()}});
        line_clock.Attach(pty, false);
    }
    void TearDown() override {
        // The port closes once its bytes have had their time on the line.
        line_clock.PassLineTime(pty);
        port.Close();
        SetPortOverrides({});
    }

    // Manual: the bytes' time on the line passes only when a test lets it.
    ScopedLineClock line_clock;
    PtyPeer pty;
    cmcComm port;
};

std::vector<uint8_t> AllByteValues() {
    std::vector<uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

}  // namespace

TEST(cmcCommSettings, SettingsFieldSplitsAtTheSeparator) {
    EXPECT_EQ(cmcComm::SettingsField("9600,N,8,1", ',', 0), "9600");
    EXPECT_EQ(cmcComm::SettingsField("9600,N,8,1", ',', 3), "1");
    EXPECT_EQ(cmcComm::SettingsField("9600,,8", ',', 1), "");
    EXPECT_EQ(cmcComm::SettingsField("9600,N,8,1", ',', 4), std::nullopt);
    EXPECT_EQ(cmcComm::SettingsField(nullptr, ',', 0), std::nullopt);
    EXPECT_EQ(cmcComm::SettingsField("a\xC3\xA9,b", ',', 1), "b");  // UTF-8 splits safely
}

TEST(cmcCommSettings, DefaultsOfAClosedPort) {
    cmcComm port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BaudRate(), 9600);
    EXPECT_EQ(port.ByteSize(), 8);
    EXPECT_EQ(port.Parity(), 0);
    EXPECT_EQ(port.StopBitsSetting(), cmcComm::kOneStopBit);
    EXPECT_EQ(port.DtrControl(), 0);
    EXPECT_EQ(port.RtsControl(), 1);
    EXPECT_EQ(port.DcbFlags(), 0x1081u);  // binary, continue after XOFF, RTS enabled
    EXPECT_EQ(port.FreeSendSpace(), 0);
    EXPECT_EQ(port.PendingSendCount(), 0);
    EXPECT_TRUE(port.PumpTask()->IsStopped());
    uint8_t byte;
    EXPECT_EQ(port.Read(&byte, 1), 0);
    port.Send("x", 1);  // ignored
    EXPECT_EQ(port.PendingSendCount(), 0);
    EXPECT_EQ(port.WriteTimeoutMs(1024), 10 * 1024 + 3000);
}

TEST_F(CommTest, LineSettingsTextIsParsedAndApplied) {
    // A pseudo-terminal carries only 8 data bits without parity; it refuses the other frames
    // the way a driver that lacks them does, and Open then fails with the reason.
    struct Case {
        const char* text;
        bool opens;
        int baud, parity, data_bits, stop_bits;
    };
    const Case cases[] = {
        {"9600,N,8,1", true, 9600, 0, 8, cmcComm::kOneStopBit},
        {"38400,n,9,2", true, 38400, 0, 8, cmcComm::kTwoStopBits},
        {" 115200 , N ,8,1.5", true, 115200, 0, 8, cmcComm::kOneAndHalfStopBits},
        {"19200,N,8,x", true, 19200, 0, 8, cmcComm::kOneStopBit},
        {"9600,E,7,1", false, 9600, 2, 7, cmcComm::kOneStopBit},
        {"9600,o,8,1", false, 9600, 1, 8, cmcComm::kOneStopBit},
        {"9600,M,8,1", false, 9600, 3, 8, cmcComm::kOneStopBit},
        {"9600,S,8,1", false, 9600, 4, 8, cmcComm::kOneStopBit},
        {"9600,N,3,1", false, 9600, 0, 4, cmcComm::kOneStopBit},  // clamped to 4, which termios lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(port.Open(kPort, c.text), c.opens) << port.LastError();
        EXPECT_EQ(port.IsOpen(), c.opens);
        EXPECT_EQ(port.BaudRate(), c.baud);
        EXPECT_EQ(port.Parity(), c.parity);
        EXPECT_EQ(port.ByteSize(), c.data_bits);
        EXPECT_EQ(port.StopBitsSetting(), c.stop_bits);
        if (c.opens) {
            const termios t = pty.LineSettings();
            EXPECT_EQ(pty.LineBaud(), c.baud);
            EXPECT_EQ(t.c_cflag & PARENB, 0u);
            EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
            EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop_bits != cmcComm::kOneStopBit);
            EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
            EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
            EXPECT_EQ(t.c_oflag & OPOST, 0u);
        } else {
            EXPECT_NE(port.LastError().find(pty.SlavePath()), std::string::npos) << port.LastError();
        }
        port.Close();
    }
}

TEST_F(CommTest, BadSettingsTextsFailAndLeaveThePortClosed) {
    for (const char* text :
         {"9600,N,8", "0,N,8,1", ",N,8,1", "9600,X,8,1", "9600,,8,1", "9600,NE,8,1", "", "12345,N,8,1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(port.Open(kPort, text));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(port.LastError().empty());
    }
    EXPECT_FALSE(port.Open(kPort, nullptr));
}

TEST_F(CommTest, OpeningAnOpenPortFailsAndKeepsItsSettings) {
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    EXPECT_FALSE(port.Open(kPort, "38400,N,8,1"));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.BaudRate(), 9600);
    EXPECT_EQ(pty.LineBaud(), 9600);

    // Another holder of the same device is refused: the port is held exclusively.
    cmcComm other;
    EXPECT_FALSE(other.Open(kPort, "9600,N,8,1"));
    EXPECT_NE(other.LastError().find(pty.SlavePath()), std::string::npos) << other.LastError();
    EXPECT_NE(other.LastError().find("Another program"), std::string::npos) << other.LastError();
    port.Close();
    EXPECT_TRUE(other.Open(kPort, "9600,N,8,1")) << other.LastError();
}

TEST_F(CommTest, OpenFailuresGiveAReason) {
    EXPECT_FALSE(port.Open(300, "9600,N,8,1"));
    EXPECT_NE(port.LastError().find("300"), std::string::npos);

    SetPortOverrides({{kPort, "/nonexistent/ttyUSB9"}});
    EXPECT_FALSE(port.Open(kPort, "9600,N,8,1"));
    EXPECT_NE(port.LastError().find("/nonexistent/ttyUSB9"), std::string::npos) << port.LastError();
    EXPECT_NE(port.LastError().find("plugged"), std::string::npos) << port.LastError();

    const std::string file = testing::TempDir() + "not_a_tty";
    std::ofstream(file) << "x";
    SetPortOverrides({{kPort, file}});
    EXPECT_FALSE(port.Open(kPort, "9600,N,8,1"));
    EXPECT_NE(port.LastError().find("not a serial device"), std::string::npos) << port.LastError();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(CommTest, EveryByteValuePassesBothWaysUnchanged) {
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    const auto bytes = AllByteValues();

    port.Send(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(pty.Read(256), bytes);
    EXPECT_FALSE(port.HasWriteError());

    ASSERT_TRUE(pty.Write(bytes));
    ASSERT_TRUE(PumpEventsUntil([&] { return port.ReadableCount() >= 256; }, 2000));
    std::vector<uint8_t> got(300);
    EXPECT_EQ(port.Read(got.data(), 300), 256);
    got.resize(256);
    EXPECT_EQ(got, bytes);
}

TEST_F(CommTest, ReadReturnsWhatIsQueuedWithoutWaiting) {
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    uint8_t buffer[64];
    EXPECT_EQ(port.ReadableCount(), 0);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);

    ASSERT_TRUE(pty.WriteText("hello\r\n"));
    ASSERT_TRUE(PumpEventsUntil([&] { return port.ReadableCount() == 7; }, 2000));
    EXPECT_EQ(port.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "hel");
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "lo\r\n");
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(port.Read(buffer, 0), 0);
}

TEST_F(CommTest, ThreeThousandBytesLeaveInChunksOfAtMost1024) {
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);

    port.Send(data.data(), 3000);
    EXPECT_EQ(port.PendingSendCount(), 3000 - 1024);
    EXPECT_EQ(port.FreeSendSpace(), 1024 - 1976);  // signed: more than the queue size waits
    EXPECT_FALSE(port.PumpTask()->IsStopped());
    EXPECT_EQ(port.PumpTask()->Interval(), cmcComm::kPumpIntervalMs);
    EXPECT_TRUE(pty.WaitForBytes(1024));

    port.PumpSend();
    EXPECT_EQ(port.PendingSendCount(), 952);
    port.PumpSend();
    EXPECT_EQ(port.PendingSendCount(), 0);
    EXPECT_EQ(port.FreeSendSpace(), 1024);
    EXPECT_TRUE(port.PumpTask()->IsStopped());
    EXPECT_EQ(pty.Read(3000), data);
    EXPECT_FALSE(port.HasWriteError());
}

TEST_F(CommTest, ThePumpDrainsTheQueueOnItsOwnTimer) {
    ASSERT_TRUE(port.Open(kPort, "38400,N,8,1")) << port.LastError();
    std::vector<uint8_t> data(5000, 0x13);
    port.Send(data.data(), static_cast<int>(data.size()));
    ASSERT_TRUE(PumpEventsUntil([&] { return port.PendingSendCount() == 0; }, 3000));
    EXPECT_EQ(pty.Read(5000), data);
    EXPECT_TRUE(port.PumpTask()->IsStopped());
}

TEST_F(CommTest, AFullLineIsNoErrorUntilTheWriteTimeOutPasses) {
    ScopedManualClock clock;
    ASSERT_TRUE(port.Open(kPort, "115200,N,8,1")) << port.LastError();
    pty.PauseReading(true);
    std::vector<uint8_t> data(64 * 1024, 0x55);
    port.Send(data.data(), static_cast<int>(data.size()));
    // Keep pumping until the pseudo-terminal takes no more, also after the kernel has had
    // time to move its buffers on.
    int before = -1;
    while (port.PendingSendCount() != before) {
        before = port.PendingSendCount();
        for (int i = 0; i < 100; ++i) port.PumpSend();
        QThread::msleep(30);
        port.PumpSend();
    }
    ASSERT_GT(port.PendingSendCount(), 0);
    EXPECT_FALSE(port.HasWriteError());

    clock->Advance(port.WriteTimeoutMs(1024) - 10);
    port.PumpSend();
    EXPECT_FALSE(port.HasWriteError());

    clock->Advance(20);
    port.PumpSend();
    EXPECT_TRUE(port.HasWriteError());
    EXPECT_TRUE(port.PumpTask()->IsStopped());
    EXPECT_GT(port.PendingSendCount(), 0);  // the bytes stay until Close
    port.Close();
    EXPECT_FALSE(port.HasWriteError());
    EXPECT_EQ(port.PendingSendCount(), 0);
}

TEST_F(CommTest, AFullLineThatDrainsInTimeLosesNothing) {
    ScopedManualClock clock;
    ASSERT_TRUE(port.Open(kPort, "115200,N,8,1")) << port.LastError();
    pty.PauseReading(true);
    std::vector<uint8_t> data(64 * 1024);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 3);
    port.Send(data.data(), static_cast<int>(data.size()));
    for (int i = 0; i < 200; ++i) port.PumpSend();
    clock->Advance(2000);
    pty.PauseReading(false);
    for (int i = 0; i < 2000 && port.PendingSendCount() > 0; ++i) {
        pty.WaitForBytes(pty.ReceivedCount() + 1, 20);
        port.PumpSend();
        clock->Advance(10);
    }
    EXPECT_FALSE(port.HasWriteError());
    EXPECT_EQ(pty.Read(data.size()), data);
}

TEST_F(CommTest, AClosedPeerGivesTheWriteError) {
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    pty.Hangup();
    const uint8_t bytes[] = {1, 2, 3};
    port.Send(bytes, 3);
    EXPECT_TRUE(port.HasWriteError());
    EXPECT_TRUE(port.PumpTask()->IsStopped());
    EXPECT_EQ(port.PendingSendCount(), 3);
    EXPECT_FALSE(port.LastError().empty());
    uint8_t buffer[8];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(port.ReadableCount(), 0);
}

TEST_F(CommTest, BaudRateChangesOnAnOpenPort) {
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    for (int baud : {38400, 115200, 9600}) {
        EXPECT_TRUE(port.SetBaudRate(baud)) << port.LastError();
        EXPECT_EQ(pty.LineBaud(), baud);
    }
    // A speed that termios lacks is refused; the line keeps its speed.
    EXPECT_FALSE(port.SetBaudRate(12345));
    EXPECT_EQ(pty.LineBaud(), 9600);
    EXPECT_TRUE(port.IsOpen());

    // Bytes still pass after the change.
    EXPECT_TRUE(port.SetBaudRate(38400));
    port.Send("\x11\x13", 2);
    EXPECT_EQ(pty.Read(2), (std::vector<uint8_t>{0x11, 0x13}));
}

TEST_F(CommTest, ModemLineAndBaudSettersStoreWhileClosedAndApplyAtOpen) {
    EXPECT_FALSE(port.SetDtrControl(5));  // low two bits: 1
    EXPECT_EQ(port.DtrControl(), 1);
    EXPECT_FALSE(port.SetRtsControl(0));
    EXPECT_EQ(port.RtsControl(), 0);
    EXPECT_FALSE(port.SetBaudRate(38400));
    EXPECT_EQ(port.BaudRate(), 38400);
    // Open takes the baud rate from its text; the modes stay.
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    EXPECT_EQ(port.DtrControl(), 1);
    EXPECT_EQ(port.RtsControl(), 0);
    // A pseudo-terminal has no modem lines: the settings count as done.
    EXPECT_TRUE(port.SetDtrControl(0));
    EXPECT_TRUE(port.SetRtsControl(1));
    EXPECT_TRUE(port.SetRtsControl(2));
    EXPECT_NE(pty.LineSettings().c_cflag & CRTSCTS, 0u);
    EXPECT_TRUE(port.SetRtsControl(1));
    EXPECT_EQ(pty.LineSettings().c_cflag & CRTSCTS, 0u);
}

TEST_F(CommTest, DestroyingAnOpenPortWithQueuedBytesIsSafe) {
    auto owned = std::make_unique<cmcComm>();
    ASSERT_TRUE(owned->Open(kPort, "9600,N,8,1")) << owned->LastError();
    pty.PauseReading(true);
    std::vector<uint8_t> data(64 * 1024, 0xAA);
    owned->Send(data.data(), static_cast<int>(data.size()));
    line_clock.Advance(5000);  // what the line took has had its time
    owned.reset();
    // The pump's timer must not fire into a freed port.
    PumpEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
}

TEST_F(CommTest, APeerHandlerAnswersFromItsThread) {
    // The shape of a simulated radio: answer each arrival at the line speed it came at.
    std::atomic<int> seen_baud{0};
    pty.SetOnBytes([&](PtyPeer& peer, std::span<const uint8_t> bytes) {
        seen_baud = peer.LineBaud();
        std::vector<uint8_t> answer(bytes.begin(), bytes.end());
        for (auto& b : answer) b = static_cast<uint8_t>(b + 1);
        peer.Write(answer);
    });
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    ASSERT_TRUE(port.SetBaudRate(38400));
    const uint8_t ask[] = {0xFE, 0xFE, 0x00, 0xFD};
    port.Send(ask, sizeof ask);
    ASSERT_TRUE(PumpEventsUntil([&] { return port.ReadableCount() >= 4; }, 2000));
    uint8_t answer[8];
    ASSERT_EQ(port.Read(answer, sizeof answer), 4);
    EXPECT_EQ(std::vector<uint8_t>(answer, answer + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0x01, 0xFE}));
    EXPECT_EQ(seen_baud.load(), 38400);
    EXPECT_EQ(pty.TotalReceived(), 4u);
}

TEST_F(CommTest, ReplacingThePeersHandlerWaitsForTheRunningCall) {
    // A simulator is destroyed after it takes its handler away; a call of the handler already
    // running on the peer's thread must have ended by then.
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    pty.SetOnBytes([&](PtyPeer&, std::span<const uint8_t>) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    const uint8_t byte = 0x55;
    port.Send(&byte, 1);
    ASSERT_TRUE(PumpEventsUntil([&] { return started.load(); }, 5000));
    pty.SetOnBytes({});
    EXPECT_TRUE(finished);
}

// The port counts as having sent everything only once the bytes' own time on the line has
// passed, one character after the last: a pseudo-terminal, like many USB adapters, reports an
// empty output queue at once and refuses the line-status query.
TEST_F(CommTest, TheLineCountsAsSentOnceItsBytesHadTheirTime) {
    struct Case {
        const char* settings;
        int bytes;
        int not_yet_ms;  // still on the line
        int sent_ms;     // the first whole millisecond after it
    };
    const Case cases[] = {
        {"9600,N,8,1", 31, 33, 34},       // 32.3 ms and 1.04 ms for the character
        {"9600,N,8,2", 31, 36, 37},       // 11 bits a character: 35.5 ms and 1.15 ms
        {"115200,N,8,1", 1024, 88, 89},   // 88.9 ms and 0.09 ms
    };
    ScopedManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_TRUE(port.Open(kPort, c.settings)) << port.LastError();
        EXPECT_TRUE(port.HasSentEverything());  // nothing written yet
        const std::vector<uint8_t> data(static_cast<size_t>(c.bytes), 0x5A);
        const int64_t start = clock->NowMs();
        port.Send(data.data(), c.bytes);
        ASSERT_EQ(port.PendingSendCount(), 0);  // all with the driver: the old sign of "sent"
        for (const int64_t at : {0, c.not_yet_ms}) {
            clock->Set(start + at);
            EXPECT_FALSE(port.HasSentEverything()) << at << " ms";
            EXPECT_FALSE(port.LineIdle()) << at << " ms";
        }
        for (const int64_t at : {c.sent_ms, c.sent_ms + 100}) {
            clock->Set(start + at);
            EXPECT_TRUE(port.HasSentEverything()) << at << " ms";
        }
        // A write that follows while the line is busy queues behind the bytes on it.
        port.Send(data.data(), c.bytes);
        clock->Set(start + c.sent_ms + 100 + c.not_yet_ms);
        EXPECT_FALSE(port.HasSentEverything());
        clock->Set(start + c.sent_ms + 100 + c.sent_ms);
        EXPECT_TRUE(port.HasSentEverything());
        EXPECT_EQ(pty.Read(2 * static_cast<size_t>(c.bytes)).size(), 2 * static_cast<size_t>(c.bytes));
        port.Close();
    }
}

// A close or a change of line settings waits until the line has sent what it was given, bounded
// by the time the bytes need: 1024 bytes at 9600 baud take 1.07 s, longer than the second that
// a bound from the driver's count alone would give.
TEST_F(CommTest, ALongWriteDrainsWithoutTheDrainTimeOut) {
    // Every reading of the clock moves it on by 10 ms, as a real wait would.
    class SteppingClock : public Clock {
    public:
        int64_t NowMs() override { return now_ += 10; }
        int64_t now_ = 1000;
    };
    struct Case {
        const char* name;
        std::function<bool(cmcComm&)> change;
    };
    const Case cases[] = {
        {"close", [](cmcComm& p) {
             p.Close();
             return !p.IsOpen();
         }},
        {"speed changed on the open port", [](cmcComm& p) { return p.SetBaudRate(38400); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppingClock clock;
        Clock* const previous = SetClock(&clock);
        ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
        std::vector<uint8_t> data(1024);
        std::iota(data.begin(), data.end(), 0);
        port.Send(data.data(), 1024);
        ASSERT_EQ(port.PendingSendCount(), 0);
        const int64_t sent_at = clock.now_;
        EXPECT_TRUE(c.change(port)) << port.LastError();
        const int64_t waited = clock.now_ - sent_at;
        EXPECT_GE(waited, 1067);  // the bytes' time on the line and a character
        EXPECT_LT(waited, 1300);
        EXPECT_FALSE(port.HasWriteError());
        EXPECT_EQ(port.LastError().find("did not drain"), std::string::npos) << port.LastError();
        EXPECT_EQ(pty.Read(1024), data);  // nothing dropped
        port.Close();
        SetClock(previous);
    }
}

// A change of line settings waits until the bytes written before it have left the line: a
// speed frame written at 9600 baud reaches the radio at 9600 whether the port then changes its
// speed in place or is closed and opened again at the new speed, as the clone scripts do. The
// pseudo-terminal models the line (bytes take their time, a change of speed garbles what is
// still on it), so the simulated radio would flag any byte the change caught on the line.
TEST_F(CommTest, SpeedChangesWaitUntilTheLineHasDrained) {
    struct Case {
        const char* name;
        std::function<bool(cmcComm&)> change;
    };
    const Case cases[] = {
        {"speed changed on the open port", [](cmcComm& p) { return p.SetBaudRate(115200); }},
        {"port closed and opened at the new speed",
         [](cmcComm& p) {
             p.Close();
             return p.Open(kPort, "115200,N,8,1");
         }},
    };
    ScopedLineClock clock(1);  // real time
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioSim sim(pty, {});
        clock.Attach(pty);
        ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
        const cmcBuff speed =
            cloneframe::TextToBytes(cloneframe::SpeedFrameText(0x4003, cloneframe::kSpeedCode115200));
        ASSERT_GE(speed.Length(), 30);
        port.Send(speed.Data(), speed.Length());
        ASSERT_EQ(port.PendingSendCount(), 0);  // all with the driver, as a caller waits for
        ASSERT_TRUE(c.change(port)) << port.LastError();
        EXPECT_FALSE(port.HasWriteError());
        EXPECT_EQ(sim.BytesDuringChange(), 0);
        EXPECT_EQ(sim.RadioBaud(), 115200);

        // The radio now talks at the new speed.
        const cmcBuff ask = cloneframe::ModelInfoRequest(0, 0);
        port.Send(ask.Data(), ask.Length());
        EXPECT_TRUE(PumpEventsUntil([&] { return port.ReadableCount() >= 5; }, 10000));
        std::vector<uint8_t> reply(5);
        EXPECT_EQ(port.Read(reply.data(), 5), 5);
        EXPECT_EQ(reply, (std::vector<uint8_t>{0xFE, 0xFE, 0xEF, 0xEE, 0xE1}));
        const std::vector<std::string> log = sim.Log();
        EXPECT_NE(std::find(log.begin(), log.end(), "speed 115200"), log.end());
        for (const std::string& line : log) EXPECT_EQ(line.find("garbled"), std::string::npos) << line;
        port.Close();
        EXPECT_EQ(sim.BytesDuringChange(), 0);
    }
}

// The pseudo-terminal's line model: bytes reach the far end at the speed the line had while they
// were on it, and a change of speed garbles the bytes still on the line. The speed is changed
// through a descriptor of the test's own, so the port's drain does not wait for the line.
TEST_F(CommTest, AChangeOfSpeedGarblesTheBytesStillOnTheLine) {
    ScopedLineClock clock;
    RadioSim sim(pty, {});
    clock.Attach(pty);
    ASSERT_TRUE(port.Open(kPort, "9600,N,8,1")) << port.LastError();
    const cmcBuff speed = cloneframe::TextToBytes(cloneframe::SpeedFrameText(0x4003, cloneframe::kSpeedCode38400));
    ASSERT_EQ(speed.Length(), 31);
    port.Send(speed.Data(), speed.Length());
    pty.Service();
    clock.Advance(10);  // 9 of the frame's bytes have left the line at 1.04 ms each
    pty.Service();
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t = pty.LineSettings();
    ::cfsetospeed(&t, B38400);
    ::cfsetispeed(&t, B38400);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);
    pty.Service();
    EXPECT_EQ(pty.GarbledBytes(), 22);
    EXPECT_EQ(sim.BytesDuringChange(), 22);
    EXPECT_EQ(sim.RadioBaud(), 9600);  // the radio never heard the frame whole

    // A frame sent at 38400 reaches the radio at 38400, which it does not listen to.
    port.Send(speed.Data(), speed.Length());
    clock.PassLineTime(pty);
    pty.Service();
    const std::vector<std::string> log = sim.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "garbled E8 at 38400"), 1) << log.size();
    EXPECT_EQ(sim.BytesDuringChange(), 22);
    clock.Advance(100);  // the port's own estimate knows nothing of the change
    port.Close();
}
