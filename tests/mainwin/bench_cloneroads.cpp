// The whole clone read and the whole clone write as the window runs them, against the
// simulated radio: the menu item, the model-information read, the password step (the radio
// asks for a clone password, answered at once), the speed change to 115200 baud, the data,
// the end and the completion (the received image loaded, or the success message). The radio
// paces its bytes at the line speed, hears ours once their time on the modelled line has passed
// (real time) and answers at once. Each run prints its time, the time its bytes need on the
// line and the sum of the line pauses that the protocol asks for (the clone driver's account),
// and the ratio of the time to their sum.
// Google Benchmark; run by hand (build/tests/bench_cloneroads). It takes seconds of wire time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "cells/cellvocab.h"
#include "image/cmcCloneDrv.h"
#include "image/indCloneMan.h"
#include "platform/portresolver.h"
#include "sheets/cuiMenu.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/roadhelpers.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"

namespace {

constexpr int kPort = 17;
constexpr int kSpeed115200 = 2;
constexpr int kRoadLimitMs = 120000;
constexpr int kPollMs = 1;

struct RoadRig {
    RoadRig() {
        OpenRoadWindow(rig, kPort, pty.SlavePath(), kSpeed115200);
        std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        info[53] = 0x08;   // a clone password is set in the radio
        info[104] = 0x80;  // the radio's own IDs may stay: no own-ID question
        RadioSim::Options options;
        options.model_info = info;
        options.password = "pw";
        options.check_speed = false;
        options.pace = true;
        sim = std::make_unique<RadioSim>(pty, options);
        sim->SetMemory(RadioSim::KnownMemory());
        line_clock.Attach(pty);
    }
    ~RoadRig() {
        sim.reset();
        SetPortOverrides({});
    }
    indMain& Main() { return rig.Main(); }
    cmcCloneDrv& Driver() { return Main().CloneManager()->CloneDriver(); }
    // Clicks the menu item and pumps until `done` holds with no job running; seconds taken.
    double Run(int cell_id, const std::function<bool()>& done) {
        Driver().ResetAccount();
        QElapsedTimer timer;
        timer.start();
        Main().Menu->FindItemByCell(nullptr, cell_id)->trigger();
        ok = PumpEventsUntil([&] { return done() && !Main().CloneManager()->IsBusy(); }, kRoadLimitMs);
        return static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }

    ScopedLineClock line_clock{1};
    MainRig rig;
    PtyPeer pty;
    std::unique_ptr<RadioSim> sim;
    bool ok = false;
};

void Report(benchmark::State& state, const char* name, double seconds, const cmcCloneDrv::LineAccount& account,
            bool ok) {
    const double base = account.wire_s + account.pause_s;
    state.SetIterationTime(seconds);
    state.counters["wire_s"] = account.wire_s;
    state.counters["pauses_s"] = account.pause_s;
    state.counters["ratio"] = seconds / base;
    std::printf("%s through the window at 115200 baud: %.2f s; on the wire %.2f s; the protocol's pauses %.2f s; "
                "ratio to their sum %.3f%s\n",
                name, seconds, account.wire_s, account.pause_s, seconds / base, ok ? "" : " (the road failed)");
    std::fflush(stdout);
    if (!ok) state.SkipWithError("the road failed");
}

void BM_WholeCloneRead(benchmark::State& state) {
    for (auto _ : state) {
        RoadRig road;
        auto password = AnswerPassword(road.Main(), "pw", kPollMs);
        const double seconds = road.Run(cells::CL_Menu_Clone_Read, [&] { return road.Main().Modified != 0; });
        Report(state, "clone read", seconds, road.Driver().Account(), road.ok);
    }
}
BENCHMARK(BM_WholeCloneRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeCloneWrite(benchmark::State& state) {
    for (auto _ : state) {
        RoadRig road;
        UseChannelOne(road.Main());
        MakeCheckClean(road.Main().Document);
        auto confirm = AnswerConfirmation(road.Main(), true, false, {}, kPollMs);
        auto password = AnswerPassword(road.Main(), "pw", kPollMs);
        const double seconds =
            road.Run(cells::CL_Menu_Clone_Write, [&] { return !road.rig.boxes.Shown().empty(); });
        const bool written = road.sim->WriteFramesReceived() > 0;
        Report(state, "clone write", seconds, road.Driver().Account(), road.ok && written);
    }
}
BENCHMARK(BM_WholeCloneWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
