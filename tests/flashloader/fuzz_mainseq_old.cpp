// Fuzz target: the older loader's flash-write sequence answered by arbitrary bytes from the
// radio (see tests/fuzz/seqharness.h for the input's form). Nothing may crash, every step
// keeps a known state, error and progress, every run ends within its time-outs (or, waiting
// for echoes before the boot hand-shake or for the answer to 0x02, at Cancel) and leaves the
// port closed.
#include <cstdint>
#include <memory>

#include "flashloader/clsMainSeqOld.h"
#include "tests/fuzz/keptblocks.h"
#include "tests/fuzz/seqharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool handler = [] {
        clsMainSeqOld::SetImageFaultHandler([](const std::string&, const std::string&, const std::string&) {
            std::abort();
        });
        return true;
    }();
    (void)handler;
    seqfuzz::ClockScope clock;
    seqfuzz::Script script = seqfuzz::ParseInput(data, size);
    auto port = std::make_unique<seqfuzz::ScriptPort>(clock.Clock(), script.options, std::move(script.chunks),
                                                      std::move(script.write_errors));
    seqfuzz::ScriptPort& line = *port;
    clsMainSeqOld seq(std::move(port), seqfuzz::OlderFirmware());
    seqfuzz::Drive(seq, line, script.options, clsMainSeqOld::kStateCount, clsMainSeqOld::Unknown + 1,
                   [](int state) {
                       return state < clsMainSeqOld::Boot_Check_Loop || state == clsMainSeqOld::Firm_SendAdr;
                   });
    return 0;
}
