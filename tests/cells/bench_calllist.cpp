// Drawing every cell of a 500-entry call list, as the call-list sheet paints all its rows in
// one paint (each cell runs the engine: frame, the row's record, its case). Google Benchmark; run by hand
// (build/tests/bench_cells).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "tests/cells/calllist_bench.h"

namespace {

void BM_DrawCallListSheet(benchmark::State& state) {
    CellBench bench;
    bench.document.SetOption(1, true);  // NXDN conventional: the ID cells set their marks
    MakeCallList(bench.document.document, std::vector<EntryShape>(500));
    const int ids[] = {
        cells::CL_CallList_Name,          cells::CL_CallList_RingerType,   cells::CL_CallList_VibrationType,
        cells::CL_CallList_NXDN_Id_Type,  cells::CL_CallList_NXDN_Id_Conv, cells::CL_CallList_NXDN_Id_Single,
        cells::CL_CallList_NXDN_Id_Multi, cells::CL_CallList_Mdc_Id,       cells::CL_CallList_Mdc_Strip,
        cells::CL_CallList_2T_Freq1,      cells::CL_CallList_2T_Freq2,     cells::CL_CallList_2T_Period1,
        cells::CL_CallList_2T_Period2,    cells::CL_CallList_5T_Code,      cells::CL_CallList_10T_Code,
        cells::CL_CallList_5T_InpD,       cells::CL_CallList_10T_InpD,     cells::CL_CallList_5T_Upd,
        cells::CL_CallList_5T_Dec,        cells::CL_CallList_5T_Aud,       cells::CL_CallList_Sel,
        cells::CL_CallList_Index};
    std::vector<cmcCellObj*> cells_of_row;
    for (int id : ids)
        cells_of_row.push_back(&bench.Parse("{(%CT_CallList." + std::string(cells::CellIdName(id)) + "[0])}"));
    unsigned long long paint = 0;
    for (auto _ : state) {
        // One paint of the sheet: its cells share what the engine reads, as on the grid.
        const cells::PaintScope scope(&bench, ++paint);
        for (int row = 0; row < 500; ++row) {
            for (cmcCellObj* cell : cells_of_row) {
                cell->Index = row;
                benchmark::DoNotOptimize(bench.Draw(*cell).text.data());
            }
        }
    }
    state.SetLabel("500 rows x 22 cells; budget 50 ms per sheet");
}
BENCHMARK(BM_DrawCallListSheet)->Unit(benchmark::kMillisecond);

}  // namespace
