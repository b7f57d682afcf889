// Drawing the 100 rows of the status-message sheet (row number and nine cells a row) and the
// 64 rows of the encryption-key sheet (each key-ID cell compares the entries before it),
// through the cell engine as a sheet paints its cells. Part of bench_cells; run by hand
// (build/tests/bench_cells --benchmark_filter=Digital).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/cells/draw_bench.h"
#include "tests/support/cellbench.h"

namespace {

std::vector<cmcCellObj*> Rows(CellBench& bench, const char* category, int rows, std::vector<const char*> ids) {
    std::vector<cmcCellObj*> cells;
    for (int i = 0; i < rows; ++i)
        for (const char* id : ids) {
            cmcCellObj& c = bench.Parse("{(%" + std::string(category) + "." + id + "[0])}");
            c.Index = i;
            cells.push_back(&c);
        }
    return cells;
}

void BM_DrawDigitalStatusSheet(benchmark::State& state) {
    CellBench bench;
    const std::vector<cmcCellObj*> cells =
        Rows(bench, "CT_DIG_Status", 100,
             {"CL_Misc_ChNo_1Base", "CL_Digi_Msg_Status_Text_Rx", "CL_Digi_Msg_Status_Text_Tx", "CL_Digi_Msg_Status_RX",
              "CL_Digi_Msg_Status_TX", "CL_Digi_Msg_Status_Selection", "CL_Digi_Msg_Status_DecExo",
              "CL_Digi_Msg_Status_AUX", "CL_Digi_Msg_Status_AUD", "CL_Digi_Msg_Status_Beep"});
    DrawCellsTimed(state, bench, cells);
}
BENCHMARK(BM_DrawDigitalStatusSheet)->Unit(benchmark::kMillisecond);

void BM_DrawDigitalEncryptionSheet(benchmark::State& state) {
    CellBench bench;
    const std::vector<cmcCellObj*> cells = Rows(bench, "CT_DIG_Encryption", 64,
                                                {"CL_Misc_ChNo_1Base", "CL_Digi_Encryption_Key", "CL_Digi_Encryption_KeyId"});
    DrawCellsTimed(state, bench, cells);
}
BENCHMARK(BM_DrawDigitalEncryptionSheet)->Unit(benchmark::kMillisecond);

}  // namespace
