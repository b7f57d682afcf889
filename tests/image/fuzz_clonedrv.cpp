// Fuzz target: the clone driver's jobs fed arbitrary bytes from the radio. The driver runs on
// a manual clock; the radio's bytes arrive in its receive buffer between ticks, as they would
// from the port (see tests/fuzz/clonedrvharness.h for the input's form). Nothing may crash or
// read outside its buffers, every job ends within its time-outs with one call of its
// completion and a known result, and a read reported good holds exactly the asked addresses.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

#include "common/clock.h"
#include "image/cmcCloneDrv.h"
#include "tests/fuzz/clonedrvharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_clonedrv";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;

    const clonefuzz::Input input = clonefuzz::ParseInput(data, size);
    ManualClock clock;
    Clock* const previous = SetClock(&clock);
    clonefuzz::Outcome outcome = clonefuzz::Run(input, clock);
    SetClock(previous);
    if (outcome.calls != 1) std::abort();
    switch (outcome.result) {
        case kCloneOk:
        case kCloneEchoError:
        case kCloneTimeout:
        case kCloneBadFrame:
        case kCloneFrameCount:
        case kCloneDataMissing:
        case kCloneBadAddress:
        case kCloneBadEndReply:
            break;
        default:
            std::abort();
    }
    if (outcome.result == kCloneOk && !outcome.consistent) std::abort();
    return 0;
}
