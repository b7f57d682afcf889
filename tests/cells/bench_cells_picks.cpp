// Showing 128 rows of a pick-list cell, a duration cell and a decimal cell through their
// editors, as a sheet paints a list sheet (the option list is loaded on the first row). Part of
// bench_cells; run by hand (build/tests/bench_cells --benchmark_filter=Pick).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellobj.h"
#include "cells/editdecimal.h"
#include "cells/editoff.h"
#include "cells/editpick.h"
#include "tests/support/cellbench.h"

namespace {

void BM_DisplayPickDurationDecimalRows(benchmark::State& state) {
    std::vector<std::string> lines = {"#GI_Sel_Bench_Pick_Cells"};
    for (int v = 0; v < 16; ++v) lines.push_back("{(%Flex0[" + std::to_string(v) + "])}Choice " + std::to_string(v));
    lines.insert(lines.end(), {"#GI_AppInd_TimerOff", "Off"});
    CellBench bench(lines);
    cmcCellObj cell;
    ParseCellDefinition(cell, "{(%CT_Mch.CL_Mch_Scan[0])}", nullptr, nullptr);
    cmcCellCapsule capsule;
    int out = 0;
    for (auto _ : state) {
        for (int r = 0; r < 128; ++r) {
            capsule.Reset();
            capsule.Cell = &cell;
            int32_t pick = r % 16;
            EditListPickFlex0(capsule, "GI_Sel_Bench_Pick", &pick, &out);
            benchmark::DoNotOptimize(capsule.Text.data());
            capsule.Reset();
            capsule.Cell = &cell;
            int32_t duration = r;
            EditMinSec(capsule, &duration, 5, 1200, 5, true, &out);
            benchmark::DoNotOptimize(capsule.Text.data());
            capsule.Reset();
            capsule.Cell = &cell;
            int32_t frequency = 2500 + 97 * r;
            EditDecimal(capsule, &frequency, 1, 1, 250.0, 3300.0, 1, true, false, &out);
            benchmark::DoNotOptimize(capsule.Text.data());
        }
    }
    state.SetLabel("budget 50 ms per sheet");
}
BENCHMARK(BM_DisplayPickDurationDecimalRows)->Unit(benchmark::kMillisecond);

}  // namespace
