// Showing a full call-list chooser through the cell engine: 500 rows of number, name, 2-tone
// frequencies (each row cell decodes its entry from the document), and 128 rows of a marked
// option list under a scan-priority opener. Google Benchmark; run by hand
// (build/tests/bench_cells).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellcapsule.h"
#include "cells/cellengine.h"
#include "tests/cells/calllist_bench.h"

namespace {

void BM_ShowFullCallListChooser(benchmark::State& state) {
    CellBench bench;
    cmcEeprom& image = bench.document.document;
    MakeCallList(image, std::vector<EntryShape>(500));
    std::vector<cmcCellObj*> row = bench.ParseRow(
        "{(%Flex_CallList_ChNo[0])}|{(%Flex_CallList_Name[0])}|{(%Flex_CallList_2T_Freq1[0])}|"
        "{(%Flex_CallList_2T_Freq2[0])}");
    cells::indActiveCell active;
    cmcCellCapsule capsule;
    for (auto _ : state) {
        for (int r = 0; r < 500; ++r)
            for (cmcCellObj* cell : row) {
                cell->Index = r;
                capsule.Reset();
                capsule.Cell = cell;
                cells::ProcessCell(active, capsule, 0);
                benchmark::DoNotOptimize(capsule.Text.data());
            }
    }
    state.SetLabel("500 rows x 4 cells; budget 50 ms per sheet");
}
BENCHMARK(BM_ShowFullCallListChooser)->Unit(benchmark::kMillisecond);

void BM_ShowMarkedOptionsUnderAnOpener(benchmark::State& state) {
    CellBench bench;
    cmcCellObj& option = bench.Parse("{(%FlexMark[0])}Option");
    cmcCellObj& opener = bench.Parse("{(%CL_ScanList_Prio1_CH[0])}");
    cmcCellCapsule origin;
    origin.Cell = &opener;
    cells::indActiveCell active;
    cmcCellCapsule capsule;
    for (auto _ : state) {
        for (int v = 0; v < 128; ++v) {
            option.Index = v % 6;
            capsule.Reset();
            capsule.Cell = &option;
            capsule.Answer = &origin;
            cells::ProcessCell(active, capsule, 0);
            benchmark::DoNotOptimize(capsule.Text.data());
        }
    }
    state.SetLabel("128 options; budget 16 ms");
}
BENCHMARK(BM_ShowMarkedOptionsUnderAnOpener)->Unit(benchmark::kMillisecond);

}  // namespace
