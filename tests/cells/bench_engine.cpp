// Drawing a 129-row channel sheet through the cell engine: one engine call per painted cell
// (28 columns of the real channel cells: basic settings, frequencies with their band check,
// signalling, digital settings and profile references), with the bank sheet open and all 128
// channels in the bank, per call and per sheet, against the 50 ms budget of painting a sheet.
// The bank sheet's rows are drawn the same way (BM_DrawBankSheet).
// Google Benchmark; run by hand (build/tests/bench_engine).
#include <benchmark/benchmark.h>

#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "image/imageops.h"
#include "tests/support/benchmain.h"
#include "tests/support/cellbench.h"

namespace {

using namespace cells;

const int kColumns[] = {
    CL_Mch_No,         CL_Mch_Atr,          CL_Mch_Inh,          CL_Mch_FreqR,        CL_Mch_FreqT,
    CL_Mch_TxInh,      CL_Mch_CTone_R,      CL_Mch_CTone_T,      CL_Mch_Nar,          CL_Mch_WNM,
    CL_Mch_BW,         CL_Mch_Text,         CL_Mch_RfPo,         CL_Mch_Lockout,      CL_Mch_Compander,
    CL_Mch_Scan,       CL_Mch_Scan_List,    CL_Mch_Scrm_On,      CL_Mch_Dig_Sig,      CL_Mch_RxNac,
    CL_Mch_TxNac,      CL_Mch_Encryption_No, CL_DigiProConv_ProfListSel, CL_AnaPro_SigListSel, CL_Mch_2Tone,
    CL_Mch_Moni,       CL_Mch_RxCNo2,       CL_Mch_Msk_Rpt,
};
constexpr int kRows = 129;

// Every cell drawn once through the cell engine, as a sheet paints them.
void PaintCells(CellBench& bench, RecordingCanvas& canvas, const std::vector<cmcCellObj>& cells) {
    for (const cmcCellObj& c : cells) {
        cmcCellCapsule capsule;
        capsule.Cell = &c;
        capsule.Canvas = &canvas;
        ProcessCell(bench.active, capsule, 0);
        benchmark::DoNotOptimize(capsule.Text.data());
    }
}

struct Sheet {
    CellBench bench;
    std::vector<cmcCellObj> cells;
    RecordingCanvas canvas;
    Sheet() {
        bench.document.option_word = 0x7FF;  // every system and signalling option
        bench.AddChannels(0, 128 - TotalBankChannels(), [](datCh& r, int i) {
            r.RxFreq = 150'000'000 + 12'500 * i;
            r.TxFreq = r.RxFreq;
            r.SigType = i % 4;
            r.AnaSig = i % 3;
        });
        bench.OpenBankSheet(0);
        for (int row = 0; row < kRows; ++row)
            for (int id : kColumns) {
                cmcCellObj& c = cells.emplace_back();
                c.Category = CT_Mch;
                c.CellId = id;
                c.Index = row;
            }
    }
    void Paint() { PaintCells(bench, canvas, cells); }
};

void BM_DrawChannelSheet(benchmark::State& state) {
    Sheet sheet;
    for (auto _ : state) sheet.Paint();
    state.counters["calls"] =
        benchmark::Counter(static_cast<double>(sheet.cells.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("budget 50 ms per sheet");
}
BENCHMARK(BM_DrawChannelSheet)->Unit(benchmark::kMillisecond);

void BM_DrawOneCell(benchmark::State& state) {
    Sheet sheet;
    const cmcCellObj& c = sheet.cells[5 * std::size(kColumns) + 3];
    for (auto _ : state) {
        cmcCellCapsule capsule;
        capsule.Cell = &c;
        capsule.Canvas = &sheet.canvas;
        ProcessCell(sheet.bench.active, capsule, 0);
        benchmark::DoNotOptimize(capsule.Text.data());
    }
}
BENCHMARK(BM_DrawOneCell)->Unit(benchmark::kMicrosecond);

// The bank sheet: 8 bank rows and 2 summary rows of the shipped columns, each bank with 16
// channels and a mix of trunk types. Every draw of a channel-count cell packs the image, so
// this measures the packing the bank sheet's paint costs.
const int kBankColumns[] = {
    CL_Mch_Bank,      CL_Mch_UsedCHs,   CL_Mch_TrunkType, CL_Mch_BankText,  CL_Mch_Rpt,
    CL_Mch_AreaBit,   CL_Zone_PwrSave,  CL_Zone_Tot,      CL_Zone_Digital_OwnIdType, CL_Zone_Digital_UnitId,
    CL_Zone_Digital_SQL_Type, CL_Zone_Digital_RXTalkgroup, CL_VoteZone_RfPo, CL_VoteZone_Encryption,
};

struct BankSheet {
    CellBench bench;
    std::vector<cmcCellObj> cells;
    RecordingCanvas canvas;
    BankSheet() {
        bench.document.option_word = 0x7FF;
        for (int b = 0; b < 8; ++b)
            bench.AddChannels(b, 16, [](datCh& r, int i) { r.RxFreq = r.TxFreq = 150'000'000 + 12'500 * i; });
        SetRptBank(1, true);
        SetVEXABank(2, true);
        SetBankTypeB(3, true);
        for (int row = 0; row < 10; ++row)
            for (int id : kBankColumns) {
                if (row >= 8 && id != CL_Mch_Bank && id != CL_Mch_UsedCHs && id != CL_Mch_TrunkType) continue;
                cmcCellObj& c = cells.emplace_back();
                c.Category = CT_BankOp;
                c.CellId = id;
                c.Index = row;
            }
    }
    void Paint() { PaintCells(bench, canvas, cells); }
};

void BM_DrawBankSheet(benchmark::State& state) {
    BankSheet sheet;
    for (auto _ : state) sheet.Paint();
    state.counters["calls"] =
        benchmark::Counter(static_cast<double>(sheet.cells.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("budget 50 ms per sheet");
}
BENCHMARK(BM_DrawBankSheet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
