// Starts the simulated radio on a fresh pseudo-terminal and prints the device to point the
// programming software's port at (Ports table: COMn = that path). Runs until Ctrl-C.
//
//   radiosim [--fault NAME] [--frame N] [--password TEXT] [--no-pace] [--no-speed-check]
//            [--block N] [--narrow] [--instant-line]
//
// The line is modelled on the real clock: the radio hears each byte once its time on the line
// has passed, at the speed it was sent at, and bytes still on the line when the program changes
// the line's speed are garbled ("N bytes on the line during a change"). --instant-line hands
// every byte over as soon as it is written.
//
// Faults: checksum, length, extra, missing, endcount, endconst, silence, noend, runaway,
// echo, echochanged, refuse, endreply, drop.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "tests/support/radiosim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: radiosim [--fault NAME] [--frame N] [--password TEXT] [--no-pace] "
                 "[--no-speed-check] [--block N] [--narrow] [--instant-line]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::map<std::string, RadioSim::Fault> kFaults = {
        {"checksum", RadioSim::Fault::kBadChecksum},    {"length", RadioSim::Fault::kLengthMismatch},
        {"extra", RadioSim::Fault::kExtraFrame},        {"missing", RadioSim::Fault::kMissingFrame},
        {"endcount", RadioSim::Fault::kWrongEndCount},  {"endconst", RadioSim::Fault::kWrongEndConstant},
        {"silence", RadioSim::Fault::kSilence},         {"noend", RadioSim::Fault::kNoEndByte},
        {"runaway", RadioSim::Fault::kRunawayFrame},    {"echo", RadioSim::Fault::kEchoAll},
        {"echochanged", RadioSim::Fault::kEchoChanged}, {"refuse", RadioSim::Fault::kRefuseWrite},
        {"endreply", RadioSim::Fault::kBadEndReply},    {"drop", RadioSim::Fault::kDropLine},
    };
    RadioSim::Options options;
    options.pace = true;
    bool model_line = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--fault" && has_value) {
            const auto it = kFaults.find(argv[++i]);
            if (it == kFaults.end()) return Usage();
            options.fault = it->second;
        } else if (arg == "--frame" && has_value) {
            options.fault_frame = std::atoi(argv[++i]);
        } else if (arg == "--password" && has_value) {
            options.password = argv[++i];
        } else if (arg == "--block" && has_value) {
            options.read_block = std::atoi(argv[++i]);
        } else if (arg == "--no-pace") {
            options.pace = false;
        } else if (arg == "--no-speed-check") {
            options.check_speed = false;
        } else if (arg == "--narrow") {
            options.wide_address = false;
        } else if (arg == "--instant-line") {
            model_line = false;
        } else {
            return Usage();
        }
    }
    if (!options.password.empty()) {
        options.model_info = RadioSim::DefaultModelInfo();
        options.model_info[53] |= 0x08;  // the radio asks for its clone password
    }

    PtyPeer peer;
    RadioSim radio(peer, options);
    if (model_line) {
        peer.ModelLine([] {
            using namespace std::chrono;
            return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
        });
    }
    radio.SetMemory(RadioSim::KnownMemory());
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("simulated radio on %s\n", peer.SlavePath().c_str());
    std::fflush(stdout);
    size_t shown = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto log = radio.Log();
        for (; shown < log.size(); ++shown) std::printf("%s\n", log[shown].c_str());
        std::fflush(stdout);
    }
    return 0;
}
