// Fuzz target: the current loader's flash-write sequence answered by arbitrary bytes from the
// radio (see tests/fuzz/seqharness.h for the input's form). Nothing may crash, every step
// keeps a known state, error and progress, every run ends within its time-outs (or, waiting
// for echoes before the boot hand-shake, at Cancel) and leaves the port closed.
#include <cstdint>

#include "flashloader/clsMainSeq.h"
#include "tests/fuzz/keptblocks.h"
#include "tests/fuzz/seqharness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    seqfuzz::RunInput<clsMainSeq>(data, size, seqfuzz::CurrentFirmware(), clsMainSeq::WaitEcho, clsMainSeq::Unknown + 1,
                                  [](int state) { return state < clsMainSeq::Boot_Check_Loop; });
    return 0;
}
