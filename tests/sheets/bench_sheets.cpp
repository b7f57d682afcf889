// A full repaint of a 128-row sheet: every cell of 10 columns painted through the cell
// handler onto the grid's viewport, with the current row's tint, rules and a span per row.
// Google Benchmark; run by hand (build/tests/bench_sheets).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
