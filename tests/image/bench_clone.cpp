// Timings of a full clone read and a full clone write (addresses 0..65407) through the clone
// driver against the simulated radio, and the ratio of each to the time that the bytes moved
// need on the wire (10 bits a byte) at 115200 baud. The radio sends its bytes at the line speed,
// hears ours once their time on the modelled line has passed (real time), and answers either at
// once or after 10 ms of its own (the first argument, ms).
// The second argument is the driver's pace: 1 wakes on arriving bytes (the driver as it runs),
// 0 steps only on its 10 ms ticks (for comparison). The speed script is left out (its fixed
// pauses are no work of the protocol): the line starts at 115200 baud. The job runs in a real
// event loop, as in the program. Run build/tests/bench_clone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "image/cmcCloneDrv.h"
#include "platform/portresolver.h"
#include "tests/support/fakedocument.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"

namespace {

constexpr int kPort = 200;
constexpr int kBaud = 115200;
constexpr int kLast = 65407;
constexpr int kDocumentSize = 154380;
constexpr int kJobLimitMs = 120000;

// A driver and a paced simulated radio on a fresh pseudo-terminal.
struct Rig {
    Rig(int ack_delay_ms, bool wake_on_input) {
        SetPortOverrides({{kPort, pty.SlavePath()}});
        const std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        std::copy(info.begin(), info.end(), host.model_info.begin());
        host.own_id_overwrite = true;
        RadioSim::Options options;
        options.radio_baud = kBaud;
        options.pace = true;
        options.ack_delay_ms = ack_delay_ms;
        sim = std::make_unique<RadioSim>(pty, options);
        line_clock.Attach(pty);
        std::vector<uint8_t> memory(kLast + 1);
        for (size_t a = 0; a < memory.size(); ++a) memory[a] = static_cast<uint8_t>(a * 13 + (a >> 8));
        sim->SetMemory(memory);
        drv.SetPort(kPort, "115200,N,8,1");
        drv.SetModel(0x4003, 0);
        drv.SetImageSize(kDocumentSize);
        drv.SetWideAddress(true);
        drv.SetEchoTest(false);
        drv.SetWriteAckWait(true);
        drv.SetAckInterval(128, 0);
        drv.SetAckTimeout(5000);
        drv.SetStepTimeout(2000);
        drv.SetWakeOnInput(wake_on_input);
    }
    ~Rig() {
        sim.reset();
        SetPortOverrides({});
    }
    static void Done(void* data, dst_CDrv_Result* job) {
        auto* rig = static_cast<Rig*>(data);
        rig->result = job->Result;
        rig->loop.quit();
    }
    // Runs the started job to its end in an event loop; the seconds it took from `started`.
    double Run(const QElapsedTimer& started) {
        QTimer::singleShot(kJobLimitMs, &loop, &QEventLoop::quit);
        if (!result.has_value()) loop.exec();
        return static_cast<double>(started.nsecsElapsed()) / 1e9;
    }

    ScopedLineClock line_clock{1};
    PtyPeer pty;
    FakeDocument host;
    std::unique_ptr<RadioSim> sim;
    cmcCloneDrv drv;
    QEventLoop loop;
    std::optional<int> result;
};

void Report(benchmark::State& state, const char* name, double seconds, int bytes, std::optional<int> result) {
    const double wire = bytes * 10.0 / kBaud;
    state.SetIterationTime(seconds);
    state.counters["wire_s"] = wire;
    state.counters["ratio"] = seconds / wire;
    std::printf("%s, radio answers after %d ms, driver %s: %.2f s for %d bytes; on the wire at %d baud "
                "%.2f s; ratio %.3f%s\n",
                name, static_cast<int>(state.range(0)), state.range(1) ? "wakes on input" : "ticks only",
                seconds, bytes, kBaud, wire, seconds / wire, result == kCloneOk ? "" : " (the job failed)");
    std::fflush(stdout);
    if (result != kCloneOk) state.SkipWithError("the job failed");
}

void BM_CloneRead(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig(static_cast<int>(state.range(0)), state.range(1) != 0);
        const CloneAddressRanges ranges = {{0, kLast}, {1, 0}};
        QElapsedTimer timer;
        timer.start();
        rig.drv.StartRead(&ranges, &Rig::Done, &rig);
        const double seconds = rig.Run(timer);
        Report(state, "clone read", seconds, rig.drv.ByteTotal(), rig.result);
    }
}
BENCHMARK(BM_CloneRead)
    ->ArgsProduct({{0, 10}, {1, 0}})
    ->ArgNames({"ack_ms", "wake"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CloneWrite(benchmark::State& state) {
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    for (int a = 0; a <= kLast; ++a) image.SetByte(a, static_cast<uint8_t>(a * 7));
    for (auto _ : state) {
        Rig rig(static_cast<int>(state.range(0)), state.range(1) != 0);
        const CloneAddressRanges ranges = {{0, kLast}, {1, 0}};
        QElapsedTimer timer;
        timer.start();
        rig.drv.StartWrite(image, &ranges, &Rig::Done, &rig);
        const double seconds = rig.Run(timer);
        Report(state, "clone write", seconds, rig.drv.ByteTotal(), rig.result);
    }
}
BENCHMARK(BM_CloneWrite)
    ->ArgsProduct({{0, 10}, {1, 0}})
    ->ArgNames({"ack_ms", "wake"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
