// The simulated boot loader, started by hand: opens a pseudo-terminal, prints its device
// path and plays the radio's boot code there until interrupted, then prints what it saw.
// Point a loader's port at the path (its settings' Ports table) and press Start.
//
//   bootsim [--echo] [--alter-echo N] [--drop-after N] [--reply-delay MS]
//           [--fault NAME [--fault-index N]]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "tests/support/bootsim_pty.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

const std::map<std::string, bootsim::Fault> kFaults = {
    {"none", bootsim::Fault::None},
    {"no-wake-answer", bootsim::Fault::NoWakeAnswer},
    {"no-zero-answer", bootsim::Fault::NoZeroAnswer},
    {"double-zero-answer", bootsim::Fault::DoubleZeroAnswer},
    {"no-aa-answer", bootsim::Fault::NoAAAnswer},
    {"wrong-aa-answer", bootsim::Fault::WrongAAAnswer},
    {"no-check-answer", bootsim::Fault::NoCheckAnswer},
    {"no-length-echo", bootsim::Fault::NoLengthEcho},
    {"wrong-length-echo", bootsim::Fault::WrongLengthEcho},
    {"no-writer-aa", bootsim::Fault::NoWriterAA},
    {"wrong-writer-aa", bootsim::Fault::WrongWriterAA},
    {"no-data-ack", bootsim::Fault::NoDataAck},
    {"wrong-data-ack", bootsim::Fault::WrongDataAck},
    {"no-sum-ack", bootsim::Fault::NoSumAck},
    {"wrong-sum-ack", bootsim::Fault::WrongSumAck},
};

int Usage() {
    std::fprintf(stderr,
                 "usage: bootsim [--echo] [--alter-echo N] [--drop-after N] [--reply-delay MS]\n"
                 "               [--fault NAME [--fault-index N]]\nfaults:");
    for (const auto& [name, fault] : kFaults) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

bool ParseNumber(const char* text, long long* value) {
    char* end = nullptr;
    *value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    bootsim::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long long n = 0;
        const bool has_value = i + 1 < argc;
        if (arg == "--echo") {
            options.echo_cable = true;
        } else if (arg == "--alter-echo" && has_value && ParseNumber(argv[++i], &n)) {
            options.echo_cable = true;
            options.alter_echo_at = n;
        } else if (arg == "--drop-after" && has_value && ParseNumber(argv[++i], &n)) {
            options.drop_after_bytes = n;
        } else if (arg == "--reply-delay" && has_value && ParseNumber(argv[++i], &n) && n >= 0 && n < 60000) {
            options.reply_delay_ms = static_cast<int>(n);
        } else if (arg == "--fault-index" && has_value && ParseNumber(argv[++i], &n) && n >= 0 &&
                   n < 1000000) {
            options.fault_index = static_cast<int>(n);
        } else if (arg == "--fault" && has_value && kFaults.count(argv[i + 1]) != 0) {
            options.fault = kFaults.at(argv[++i]);
        } else {
            return Usage();
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bootsim::BootSimPty sim(options);
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);
    while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sim.WithModel([](bootsim::BootSim& model) {
        std::printf("runs completed: %d\nbytes received: %lld\ndata frames of the last run: %zu\n",
                    model.RunsCompleted(), static_cast<long long>(model.BytesReceived()),
                    model.DataAddresses().size());
        if (model.ReceivedSum())
            std::printf("sum received: %04X (%s)\n", *model.ReceivedSum(),
                        model.SumMatched() ? "matches" : "differs");
        for (const auto& problem : model.Problems()) std::printf("problem: %s\n", problem.c_str());
    });
    return 0;
}
