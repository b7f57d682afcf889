// The simulated boot loader, started by hand: opens a pseudo-terminal, prints its device
// path and plays the radio's boot code there until interrupted, then prints what it saw.
// Point a loader's port at the path (its settings' Ports table) and press Start.
//
//   bootsim [--older] [--echo] [--alter-echo N] [--drop-after N] [--reply-delay MS]
//           [--fault NAME [--fault-index N] [--first-run-only]]
//
// Without --older it plays the current variant's boot loader (PQ7720L), with it the older
// variant's (flash).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bootsim_args.h"
#include "tests/support/bootsim_pty.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<bootsim::Options> parsed = bootsim::ParseArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fputs(bootsim::UsageText().c_str(), stderr);
        return 2;
    }
    const bootsim::Options& options = *parsed;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bootsim::BootSimPty sim(options);
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);
    while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sim.WithModel([](bootsim::BootSim& model) {
        std::printf("runs begun: %d\nruns completed: %d\nbytes received: %lld\ndata frames of the last run: %zu\n",
                    model.RunsBegun(), model.RunsCompleted(), static_cast<long long>(model.BytesReceived()),
                    model.DataAddresses().size());
        if (model.ReceivedSum())
            std::printf("sum received: %04X (%s)\n", *model.ReceivedSum(),
                        model.SumMatched() ? "matches" : "differs");
        for (const auto& problem : model.Problems()) std::printf("problem: %s\n", problem.c_str());
    });
    return 0;
}
