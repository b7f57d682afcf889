// Drawing a full NXDN conventional profile sheet (128 profiles and the row after them: row
// number, call type, individual and talk-group lists) and a full 5-tone profile sheet (32
// profiles and the next row, ten cells a row) through the cell engine, as a sheet paints its
// cells; every reference is checked against a call list of 500 entries. Part of bench_cells;
// run by hand (build/tests/bench_cells --benchmark_filter=ProfileSheets).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/cells/draw_bench.h"
#include "tests/support/cellbench.h"

namespace {

void BM_DrawProfileSheets(benchmark::State& state) {
    CellBench bench;
    SetListCount(500, kKindCallList);
    SetProfileCount(128, kKindDigiProfConv);
    SetProfileCount(32, kKindAnaProf5Tone);
    for (int i = 0; i < 128; ++i)
        bench.EditRecord(kKindDigiProfConv, i, [i](datCh& r) {
            r.ProfOn = 1;
            r.IndList = i;
            r.TgList = i + 1;
        });
    for (int i = 0; i < 32; ++i) bench.EditRecord(kKindAnaProf5Tone, i, [](datCh& r) { r.ProfOn = 1; });
    std::vector<cmcCellObj*> cells;
    auto add = [&](const char* category, const std::vector<const char*>& ids, int rows) {
        for (int i = 0; i < rows; ++i)
            for (const char* id : ids) {
                cmcCellObj& c = bench.Parse("{(%" + std::string(category) + "." + id + "[0])}");
                c.Index = i;
                cells.push_back(&c);
            }
    };
    add("CT_DigiProf_Conv",
        {"CL_Misc_ChNo_1Base", "CL_DigiConvProf_Mch_Change_Call_Type", "CL_DigiConvProf_Mch_Ind_List",
         "CL_DigiConvProf_Mch_TG_List"},
        129);
    add("CT_AnaProf_5Tone",
        {"CL_Misc_ChNo_1Base", "CL_AnaProf_Mch_Form", "CL_AnaProf_Mch_Rpt_C", "CL_AnaProf_Mch_Rpt_L",
         "CL_AnaProf_Mch_Stn_C", "CL_AnaProf_Mch_Stn_L", "CL_AnaProf_Mch_Id_C", "CL_AnaProf_Mch_Id_L",
         "CL_AnaProf_Mch_Pos", "CL_AnaProf_Mch_RxCNo"},
        33);
    DrawCellsTimed(state, bench, cells);
}
BENCHMARK(BM_DrawProfileSheets)->Unit(benchmark::kMillisecond);

}  // namespace
