// Fuzz target: the older loader's flash-write sequence answered by arbitrary bytes from the
// radio (see tests/fuzz/seqharness.h for the input's form). Nothing may crash, every step
// keeps a known state, error and progress, every run ends within its time-outs (or, waiting
// for echoes before the boot hand-shake or for the answer to 0x02, at Cancel) and leaves the
// port closed.
#include <cstdint>

#include "flashloader/clsMainSeqOld.h"
#include "tests/fuzz/keptblocks.h"
#include "tests/fuzz/seqharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    seqfuzz::RunInput<clsMainSeqOld>(data, size, seqfuzz::OlderFirmware(), clsMainSeqOld::kStateCount,
                                     clsMainSeqOld::Unknown + 1, [](int state) {
                                         return state < clsMainSeqOld::Boot_Check_Loop ||
                                                state == clsMainSeqOld::Firm_SendAdr;
                                     });
    return 0;
}
