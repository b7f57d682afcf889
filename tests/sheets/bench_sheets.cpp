// A full repaint of a 128-row sheet: every cell of 10 columns painted through the cell
// handler onto the grid's viewport, with the current row's tint, rules and a span per row.
// The bank sheet of a document whose bank 0 holds 128 channels, through the cell engine:
// opened in a viewport where every cell is evaluated and drawn once (budget 50 ms), and
// repainted whole (budget 16 ms).
// Google Benchmark; run by hand (build/tests/bench_sheets).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "sheets/iuiSh_ChBank.h"
#include "sheets/sheetfactory.h"
#include "tests/support/benchmain.h"
#include "tests/support/sheetbench.h"

namespace {

constexpr int kRows = 128;

SheetDescription FixtureSheet() {
    SheetDescription d;
    d.key = "GI_Sheet_Bench";
    d.style = "(FixedRows=1)(FixedCols=1)(ColorSelectLine)(MultiSelect=Line)";
    d.basic_cell = "{<-(Font=,,,12)}";
    std::string header = "No.{^WH}";
    for (int c = 1; c < 10; ++c) header += "|Column " + std::to_string(c) + "{^WB}";
    d.cells.push_back(header);
    d.cells.push_back(":(LoopFrom " + std::to_string(kRows) + ")");
    std::string row = "{(@ch0++)^SRBH}\\(@ch0)";
    for (int c = 1; c < 8; ++c) row += "|{(%CT_Mch.CL_Mch_FreqR[@ch0])SBX}";
    row += "|{(%CT_Mch.CL_Mch_No[@ch0])SB}|{+B}";
    d.cells.push_back(row);
    d.cells.push_back(":(LoopTo)");
    return d;
}

void BM_RepaintSheet(benchmark::State& state) {
    SheetBench bench({FixtureSheet()});
    bench.handler.answer = [](cmcCellCapsule& c, int) {
        c.Text = "145.0125";
        return 0;
    };
    bench.owner.resize(1000, 24 * (kRows + 2));
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_Bench");
    cuiGrid* grid = sheet->Grid();
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetColWidth(c, 90);
    for (int r = 0; r < grid->RowCount(); ++r) grid->SetRowHeight(r, 20);
    sheet->PlaceCursor(1, 5);
    QApplication::processEvents();
    size_t painted = 0;
    for (auto _ : state) {
        bench.handler.calls.clear();
        grid->viewport()->repaint();
        painted = bench.handler.calls.size();
    }
    state.counters["rows"] = grid->RowCount() - 1;
    state.counters["handler_calls"] = static_cast<double>(painted);
}
BENCHMARK(BM_RepaintSheet)->Unit(benchmark::kMillisecond);

// A bank sheet as the bank pages are laid out: a header row and the channel loop with the
// channel number and 27 channel settings.
SheetDescription BankFixtureSheet() {
    static const char* const kCells[] = {
        "CL_Mch_Atr",     "CL_Mch_Inh",      "CL_Mch_FreqR",    "CL_Mch_FreqT",  "CL_Mch_TxInh",   "CL_Mch_Nar",
        "CL_Mch_WNM",     "CL_Mch_Text",     "CL_Mch_Compander", "CL_Mch_RfPo",  "CL_Mch_Lockout", "CL_Mch_CTone_R",
        "CL_Mch_CTone_T", "CL_Mch_Scan",     "CL_Mch_Scan_List", "CL_Mch_Log",   "CL_Mch_2Tone",   "CL_Mch_Form",
        "CL_Mch_Moni",    "CL_Mch_Sel",      "CL_Mch_Call",     "CL_Mch_PTT",    "CL_Mch_Rpt",     "CL_Mch_RxCNo",
        "CL_Mch_Mdc_System", "CL_Mch_Dig_Sig", "CL_Mch_SQL_Type",
    };
    SheetDescription d;
    d.key = "GI_Sheet_BankOp";
    d.style = "(FixedRows=1)(FixedCols=1)(ColorSelectLine)(MultiSelect=Line)";
    d.basic_cell = "{<-(Font=,,,12)}";
    std::string header = "No.{^WH}";
    std::string row = "{(%CT_Mch.CL_Mch_No[@ch0])^SRBH}000";
    for (const char* cell : kCells) {
        header += std::string("|") + cell + "{^WB}";
        row += std::string("|{(%CT_Mch.") + cell + "[@ch0])SBX}";
    }
    d.cells = {header, ":(LoopFrom)", row, ":(End)"};
    return d;
}

struct BankBench {
    SheetBench bench{{BankFixtureSheet()}};
    BankBench() {
        bench.AddChannels(0, 128, [](datCh& r, int i) { r.RxFreq = r.TxFreq = 1500000 + 25 * i; });
        bench.owner.resize(29 * 70 + 40, 20 * 131 + 40);
        bench.owner.show();
        QApplication::processEvents();
    }
    std::unique_ptr<cuiSheet> Open() {
        auto sheet = MakeSheetForRef(&bench.owner, "[St_Bank]GI_Sheet_BankOp,Bank 0", bench.Texts(), nullptr);
        sheet->Show();
        sheet->Grid()->viewport()->repaint();
        return sheet;
    }
};

void BM_OpenBankSheet(benchmark::State& state) {
    BankBench b;
    int rows = 0;
    for (auto _ : state) {
        auto sheet = b.Open();
        rows = sheet->Grid()->RowCount();
        state.PauseTiming();
        sheet.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.SetLabel("budget 50 ms");
}
BENCHMARK(BM_OpenBankSheet)->Unit(benchmark::kMillisecond);

void BM_RepaintBankSheet(benchmark::State& state) {
    BankBench b;
    auto sheet = b.Open();
    for (auto _ : state) sheet->Grid()->viewport()->repaint();
    state.counters["rows"] = sheet->Grid()->RowCount();
    state.SetLabel("budget 16 ms");
}
BENCHMARK(BM_RepaintBankSheet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
