// Parsing the cell definitions of a 128-row channel sheet (about 30 definitions a row, with
// loop counters, macros, references and captions), as a sheet does when it opens; the budget
// of opening a sheet is 50 ms. Google Benchmark; run by hand (build/tests/bench_cells).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "tests/support/benchmain.h"
#include "tests/support/cellbench.h"

namespace {

const char* const kColumnIds[] = {
    "CL_Mch_Atr",        "CL_Mch_Inh",        "CL_Mch_Conv_Trunk", "CL_Mch_Trunk_SystemNum", "CL_Mch_FreqR",
    "CL_Mch_FreqT",      "CL_Mch_TxInh",      "CL_Mch_ClockShift", "CL_Mch_Nar",             "CL_Mch_WNM",
    "CL_Mch_BW",         "CL_Mch_CTone_R",    "CL_Mch_CTone_T",    "CL_Mch_Text",            "CL_Mch_Compander",
    "CL_Mch_PwrSave",    "CL_Mch_Tot",        "CL_Mch_RfPo",       "CL_Mch_Lockout",         "CL_Mch_Scan",
    "CL_Mch_AutoChScan", "CL_Mch_AutoReset",  "CL_Mch_2Tone",      "CL_Mch_Log",             "CL_Mch_Scan_Inc",
    "CL_Mch_Scan_List",  "CL_Mch_Scrm_On",    "CL_Mch_Sql_Tight",
};

// One row of the sheet: the row number, the channel cells, a trailing separator.
std::string ChannelRow() {
    std::string row = "{(@ch0++)(%CT_Mch.CL_Mch_No[@ch0])($RowHead)}\\(@ch0+1)";
    for (const char* id : kColumnIds)
        row += std::string("|{(%") + id + "[@ch0])($Value)(FlagD=0)}";
    row += "|{Z(Color=clBtnFace)}";
    return row;
}

void BM_ParseChannelSheet(benchmark::State& state) {
    CellBench bench({"#CellModel_RowHead", "^-SRB", "#CellModel_Value", "S<-($Line)", "#CellModel_Line", "BX"});
    cmcCellObj basic;
    ParseCellDefinition(basic, "{(%CT_Mch.Flex0)(Font=,,,12)}", nullptr, nullptr);
    const std::string row = ChannelRow();
    std::vector<cmcCellObj> cells(30);
    int parsed = 0;
    for (auto _ : state) {
        CellLoopCounters counters{};
        counters[0] = -1;
        for (int r = 0; r < 128; ++r) {
            std::string_view rest = row;
            for (size_t c = 0; !rest.empty(); ++c) {
                rest = ParseCellDefinition(cells[c % cells.size()], rest, &counters, &basic);
                ++parsed;
            }
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["definitions"] = benchmark::Counter(parsed, benchmark::Counter::kIsRate);
    state.SetLabel("budget 50 ms per sheet");
}
BENCHMARK(BM_ParseChannelSheet)->Unit(benchmark::kMillisecond);

// Showing 128 rows of an option-list cell and of an integer cell, as a sheet paints a list
// sheet: the option text through the option cache (loaded on the first row), the number
// through its editor.
void BM_DisplayOptionAndIntegerRows(benchmark::State& state) {
    std::vector<std::string> lines = {"#GI_Sel_Bench_Cells"};
    for (int v = 0; v < 16; ++v) lines.push_back("{(%Flex0[" + std::to_string(v) + "])}Option " + std::to_string(v));
    CellBench bench(lines);
    cmcCellObj option;
    ParseCellDefinition(option, "{(%CT_Mch.CL_Mch_Scan[0])}", nullptr, nullptr);
    cmcCellObj number;
    ParseCellDefinition(number, "{(%CT_Mch.CL_Mch_RxNac[0])}", nullptr, nullptr);
    cmcCellCapsule capsule;
    for (auto _ : state) {
        for (int r = 0; r < 128; ++r) {
            capsule.Reset();
            capsule.Cell = &option;
            ShowValueText(capsule, TheFCache().OptionText("GI_Sel_Bench", cells::Flex0, r % 16));
            benchmark::DoNotOptimize(capsule.Text.data());
            capsule.Reset();
            capsule.Cell = &number;
            int32_t value = r * 7;
            int out = 0;
            EditInt(capsule, &value, 0, 4095, &out);
            benchmark::DoNotOptimize(capsule.Text.data());
        }
    }
    state.SetLabel("128 rows of two cells; budget 50 ms per sheet");
}
BENCHMARK(BM_DisplayOptionAndIntegerRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
