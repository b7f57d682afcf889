// Drawing the repeater window's rows (20 LTR repeater entries plus the new-entry row, each with
// its frequencies, band check, home mark and options) and one bank row's channel count with
// the packing it ends with. Part of bench_cells; run by hand
// (build/tests/bench_cells --benchmark_filter=Bank).
#include <benchmark/benchmark.h>

#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "image/imageops.h"
#include "tests/support/cellbench.h"

namespace {

using namespace cells;

void Draw(CellBench& bench, RecordingCanvas& canvas, const cmcCellObj& cell) {
    cmcCellCapsule capsule;
    capsule.Cell = &cell;
    capsule.Canvas = &canvas;
    ProcessCell(bench.active, capsule, 0);
    benchmark::DoNotOptimize(capsule.Text.data());
}

void BM_DrawRepeaterRows(benchmark::State& state) {
    CellBench bench;
    SetRptBank(0, true);
    SetBankListCount(0, 20, kKindRpt);
    bench.SetAnswer(ev::AskCurrentBank, 0);
    for (int i = 0; i < 20; ++i)
        bench.EditRecord(kKindRpt, i, [i](datCh& r) {
            r.RptRxFreq = 450'000'000 + 25'000 * i;
            r.RptTxFreq = r.RptRxFreq + 5'000'000;
            r.RptNar = i % 4;
        });
    const int columns[] = {CL_Rpt_No, CL_Rpt_FreqR, CL_Rpt_FreqT, CL_Rpt_Atr, CL_Rpt_RxDat,
                           CL_Rpt_TxDat, CL_Rpt_Nar, CL_Rpt_RfPo, CL_Rpt_Phone};
    std::vector<cmcCellObj> cells;
    for (int row = 0; row <= 20; ++row)
        for (int id : columns) {
            cmcCellObj& c = cells.emplace_back();
            c.Category = CT_Rpt;
            c.CellId = id;
            c.Index = row;
        }
    RecordingCanvas canvas;
    for (auto _ : state)
        for (const cmcCellObj& c : cells) Draw(bench, canvas, c);
    state.SetLabel("budget 50 ms per sheet");
}
BENCHMARK(BM_DrawRepeaterRows)->Unit(benchmark::kMillisecond);

void BM_DrawBankCountWithPacking(benchmark::State& state) {
    CellBench bench;
    for (int b = 0; b < 8; ++b) bench.AddChannels(b, 16);
    cmcCellObj cell;
    cell.Category = CT_BankOp;
    cell.CellId = CL_Mch_Bank;
    cell.Index = 3;
    RecordingCanvas canvas;
    for (auto _ : state) Draw(bench, canvas, cell);
}
BENCHMARK(BM_DrawBankCountWithPacking)->Unit(benchmark::kMicrosecond);

}  // namespace
