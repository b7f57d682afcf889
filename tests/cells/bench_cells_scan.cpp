// Drawing the scan-list sheet (17 lists of 10 cells, priority scan with channel marks) and the
// key sheet (11 keys in both layers and its further rows) through the cell engine as a sheet
// paints its cells. Part of bench_cells; run by hand
// (build/tests/bench_cells --benchmark_filter=ScanAndKeySheets).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "image/datCh.h"
#include "tests/cells/draw_bench.h"
#include "tests/support/cellbench.h"

namespace {

void BM_DrawScanAndKeySheets(benchmark::State& state) {
    CellBench bench;
    for (int list = 0; list < 17; ++list)
        bench.EditRecord(kKindScan, list, [](datCh& r) {
            r.ScanMode = 2;
            r.Prio1Type = 5;
            r.TxChType = 1;
        });
    std::vector<cmcCellObj*> cells;
    const char* scan_cells[] = {"ScanMode", "Prio1_CH", "Prio2_CH", "TX_CH", "TalkBack",
                                "TX_Action", "Cancel_CH", "Text", "DispText", "PwrSave"};
    for (int list = 0; list < 17; ++list)
        for (const char* id : scan_cells) {
            cmcCellObj& c = bench.Parse("{(%CT_Scan.CL_ScanList_" + std::string(id) + "[0])}");
            c.Index = list;
            cells.push_back(&c);
        }
    const char* keys[] = {"RightUp", "RightDn", "Upper", "Lower", "P0", "P1", "P2", "P3", "Opf0", "Up", "ExtEmr"};
    for (const char* key : keys)
        for (const char* layer : {"Conv", "Shift"})
            cells.push_back(&bench.Parse("{(%CT_Null.CL_KDisp_Key_" + std::string(layer) + "_" + key + "[0])}"));
    for (const char* id : {"CL_KDisp_Tenkey_Select", "CL_KDisp_Tenkey_Timeout", "CL_KDisp_DigiKey_Mode",
                           "CL_KDisp_RotarySelStat", "CL_KDisp_KeyAssign_CallA", "CL_KDisp_KeyAssign_CallB"})
        cells.push_back(&bench.Parse("{(%CT_Null." + std::string(id) + "[0])}"));
    DrawCellsTimed(state, bench, cells);
}
BENCHMARK(BM_DrawScanAndKeySheets)->Unit(benchmark::kMillisecond);

}  // namespace
