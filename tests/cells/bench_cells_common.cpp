// Drawing the 40 rows of the CTCSS/DCS tone sheet (row number, two tone pairs, selection) and
// every image-field row once, through the cell engine as a sheet paints its cells. Part of
// bench_cells; run by hand (build/tests/bench_cells --benchmark_filter=ToneSheet).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/fieldtable.h"
#include "tests/cells/draw_bench.h"
#include "tests/support/cellbench.h"

namespace {

void BM_DrawToneSheetAndEveryFieldRow(benchmark::State& state) {
    CellBench bench;
    std::vector<cmcCellObj*> cells;
    for (int i = 0; i < 40; ++i)
        for (const char* id : {"CL_Misc_ChNo_1Base", "CL_CTone_RX", "CL_CTone_TX", "CL_CTone_Sel"}) {
            cmcCellObj& c = bench.Parse("{(%CT_CTone." + std::string(id) + "[0])}");
            c.Index = i;
            cells.push_back(&c);
        }
    for (const cells::FieldRow* row : cells::AllFieldRows())
        cells.push_back(&bench.Parse("{(%CT_Null." + std::string(cells::CellIdName(row->cell_id)) + "[0])}"));
    DrawCellsTimed(state, bench, cells);
}
BENCHMARK(BM_DrawToneSheetAndEveryFieldRow)->Unit(benchmark::kMillisecond);

}  // namespace
