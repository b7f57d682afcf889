// Clone jobs in a row through the real window against the simulated radio on a modelled line:
// for each clone speed (38400 and 115200 baud) and with and without a clone password, N clone
// writes and then N clone reads, each started from the menu with its dialogs answered as a user
// would. The radio hears our bytes once their time on the line has passed, at the speed they
// were sent at, ignores frames that come at another speed than its own, and flags the bytes that
// a change of the line's speed caught on the line. Prints the jobs completed, the messages of
// those that failed and the bytes flagged, for each case.
//
//   bench_clonejobs [--jobs N] [--own-rounds]
//
// --own-rounds: the radio follows the line on its own thread only (as an independent radio
// would, and as build/tests/radiosim does), instead of also at each reading of the program's
// clock. Run by hand (outside ctest), e.g. pinned to one core: taskset -c 0
// build/tests/bench_clonejobs. Ten jobs of each kind take some twenty minutes of line time.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "cells/cellvocab.h"
#include "common/cmcGTex.h"
#include "image/indCloneMan.h"
#include "platform/portresolver.h"
#include "sheets/cuiMenu.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/roadhelpers.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"

namespace {

constexpr int kPort = 17;
constexpr int kJobLimitMs = 120000;
constexpr int kPollMs = 2;

struct Case {
    int speed_type;  // ComSpeedHigh
    int baud;
    const char* password;
};

struct Tally {
    int writes = 0;
    int reads = 0;
    int flagged = 0;
    std::map<std::string, int> failures;  // first line of each message, how often
    double seconds = 0;
};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The window at the case's clone speed, the radio on a fresh pseudo-terminal, the line modelled.
struct Rig {
    Rig(const Case& c, bool own_rounds) : password(c.password) {
        if (!own_rounds) line_clock = std::make_unique<ScopedLineClock>(1);
        OpenRoadWindow(rig, kPort, pty.SlavePath(), c.speed_type);
        std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        info[104] = 0x80;                        // the radio's own IDs may stay: no question
        if (!password.empty()) info[53] = 0x08;  // the radio asks for its clone password
        RadioSim::Options options;
        options.model_info = info;
        options.password = password;
        options.pace = true;
        sim = std::make_unique<RadioSim>(pty, options);
        sim->SetMemory(RadioSim::KnownMemory());
        if (line_clock) {
            line_clock->Attach(pty);
        } else {
            pty.ModelLine([] {
                using namespace std::chrono;
                return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
            });
        }
        UseChannelOne(Main());
        MakeCheckClean(Main().Document);
    }
    ~Rig() {
        sim.reset();
        SetPortOverrides({});
    }
    indMain& Main() { return rig.Main(); }

    // Runs one job from the menu item to its end; true when it ended as `done` says.
    bool Job(int cell_id, const std::function<bool(size_t boxes_before)>& done, Tally& tally) {
        const size_t boxes_before = rig.boxes.Shown().size();
        std::unique_ptr<LoopActor> ask;
        if (!password.empty()) ask = AnswerPassword(Main(), password, kPollMs);
        std::unique_ptr<LoopActor> confirm;
        if (cell_id == cells::CL_Menu_Clone_Write) confirm = AnswerConfirmation(Main(), true, false, {}, kPollMs);
        Main().Menu->FindItemByCell(nullptr, cell_id)->trigger();
        PumpEventsUntil(
            [&] {
                return (Main().Modified != 0 || rig.boxes.Shown().size() > boxes_before) &&
                       !Main().CloneManager()->IsBusy();
            },
            kJobLimitMs);
        // Let the road finish (auto-save, tree) before the next click.
        PumpEventsUntil([] { return false; }, 100);
        const bool ok = done(boxes_before);
        if (!ok) {
            const auto& shown = rig.boxes.Shown();
            const std::string why =
                shown.size() > boxes_before ? FirstLine(shown.back().text) : std::string("(no message)");
            ++tally.failures[why];
        }
        return ok;
    }

    std::unique_ptr<ScopedLineClock> line_clock;
    MainRig rig;
    PtyPeer pty;
    std::unique_ptr<RadioSim> sim;
    std::string password;
};

Tally RunCase(const Case& c, int jobs, bool own_rounds) {
    Tally tally;
    QElapsedTimer timer;
    timer.start();
    Rig rig(c, own_rounds);
    const std::string written = LookupTextBlock("GI_Mess_CloneWrite_Succeeded");
    for (int i = 0; i < jobs; ++i) {
        const bool ok = rig.Job(
            cells::CL_Menu_Clone_Write,
            [&](size_t before) {
                const auto& shown = rig.rig.boxes.Shown();
                return shown.size() == before + 1 && shown.back().text == written;
            },
            tally);
        if (ok) ++tally.writes;
    }
    for (int i = 0; i < jobs; ++i) {
        rig.Main().Modified = 0;  // no offer to save before the read
        const bool ok = rig.Job(
            cells::CL_Menu_Clone_Read,
            [&](size_t before) { return rig.Main().Modified != 0 && rig.rig.boxes.Shown().size() == before; },
            tally);
        if (ok) ++tally.reads;
    }
    tally.flagged = rig.sim->BytesDuringChange();
    tally.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int jobs = 10;
    bool own_rounds = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) {
            jobs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--own-rounds") == 0) {
            own_rounds = true;
        } else {
            std::fprintf(stderr, "usage: bench_clonejobs [--jobs N] [--own-rounds]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    const Case cases[] = {
        {1, 38400, ""},
        {1, 38400, "pw"},
        {2, 115200, ""},
        {2, 115200, "pw"},
    };
    int failed = 0;
    for (const Case& c : cases) {
        const Tally t = RunCase(c, jobs, own_rounds);
        std::printf("%6d baud, %-16s writes %2d/%d, reads %2d/%d, bytes flagged %d (%.0f s)\n", c.baud,
                    *c.password ? "clone password," : "no password,", t.writes, jobs, t.reads, jobs, t.flagged,
                    t.seconds);
        for (const auto& [why, n] : t.failures) std::printf("        %2d x %s\n", n, why.c_str());
        std::fflush(stdout);
        failed += 2 * jobs - t.writes - t.reads;
    }
    return failed == 0 ? 0 : 1;
}
