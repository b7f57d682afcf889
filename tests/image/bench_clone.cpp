// Timings of a full clone read and a full clone write (addresses 0..65407) through the clone
// driver against the simulated radio, which paces its bytes at 115200 baud, and the ratio of
// each to the time that the bytes moved need on the wire at that speed (10 bits a byte). The
// speed script is left out (its fixed pauses are no work of the protocol): the line starts at
// 115200 baud. Run build/tests/bench_clone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "image/cmcCloneDrv.h"
#include "platform/portresolver.h"
#include "tests/support/fakedocument.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"
#include "tests/support/testutil.h"

namespace {

constexpr int kPort = 200;
constexpr int kBaud = 115200;
constexpr int kLast = 65407;
constexpr int kDocumentSize = 154380;

// A driver and a paced simulated radio on a fresh pseudo-terminal.
struct Rig {
    Rig() {
        SetPortOverrides({{kPort, pty.SlavePath()}});
        const std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        std::copy(info.begin(), info.end(), host.model_info.begin());
        host.own_id_overwrite = true;
        RadioSim::Options options;
        options.radio_baud = kBaud;
        options.pace = true;
        sim = std::make_unique<RadioSim>(pty, options);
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
    }
    ~Rig() {
        sim.reset();
        SetPortOverrides({});
    }
    static void Done(void* data, dst_CDrv_Result* job) { static_cast<Rig*>(data)->result = job->Result; }
    // Runs the job to its end; the seconds it took.
    double Run() {
        QElapsedTimer timer;
        timer.start();
        PumpEventsUntil([&] { return result.has_value() && !drv.IsBusy(); }, 120000);
        return static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }

    PtyPeer pty;
    FakeDocument host;
    std::unique_ptr<RadioSim> sim;
    cmcCloneDrv drv;
    std::optional<int> result;
};

void Report(benchmark::State& state, const char* name, double seconds, int bytes, std::optional<int> result) {
    const double wire = bytes * 10.0 / kBaud;
    state.SetIterationTime(seconds);
    state.counters["wire_s"] = wire;
    state.counters["ratio"] = seconds / wire;
    std::printf("%s: %.2f s for %d bytes; on the wire at %d baud %.2f s; ratio %.2f%s\n", name, seconds,
                bytes, kBaud, wire, seconds / wire, result == kCloneOk ? "" : " (the job failed)");
    if (result != kCloneOk) state.SkipWithError("the job failed");
}

void BM_CloneRead(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig;
        const CloneAddressRanges ranges = {{0, kLast}, {1, 0}};
        rig.drv.StartRead(&ranges, &Rig::Done, &rig);
        const double seconds = rig.Run();
        Report(state, "clone read", seconds, rig.drv.ByteTotal(), rig.result);
    }
}
BENCHMARK(BM_CloneRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CloneWrite(benchmark::State& state) {
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    for (int a = 0; a <= kLast; ++a) image.SetByte(a, static_cast<uint8_t>(a * 7));
    for (auto _ : state) {
        Rig rig;
        const CloneAddressRanges ranges = {{0, kLast}, {1, 0}};
        rig.drv.StartWrite(image, &ranges, &Rig::Done, &rig);
        const double seconds = rig.Run();
        Report(state, "clone write", seconds, rig.drv.ByteTotal(), rig.result);
    }
}
BENCHMARK(BM_CloneWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
