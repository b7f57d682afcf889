// Drawing 128 eight-character names in the segment font with the shipped geometry, as a
// sheet repaints a column of channel names; the budget of a repaint is 16 ms. Google
// Benchmark; run by hand (build/tests/bench_cells).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "cells/editsegfont.h"
#include "cells/segchar.h"
#include "tests/support/cellbench.h"

namespace {

void BM_DrawSegmentFontNames(benchmark::State& state) {
    CellBench bench;
    const Segchar segchar;
    bench.host.segment_geometry = segchar.Geometry();
    cmcCellObj cell;
    ParseCellDefinition(cell, "{(%CT_Mch.CL_Mch_Text[0])}", nullptr, nullptr);
    std::array<std::array<uint8_t, 8>, 128> names;
    for (size_t r = 0; r < names.size(); ++r) {
        const std::string name = "CH-" + std::to_string(1000 + r) + "W";
        std::copy_n(name.begin(), 8, names[r].begin());
    }
    const SegUserGlyphs user{};
    cmcCellCapsule capsule;
    size_t polygons = 0;
    for (auto _ : state) {
        bench.canvas.calls.clear();
        for (size_t r = 0; r < names.size(); ++r) {
            capsule.Reset();
            capsule.Cell = &cell;
            capsule.Canvas = &bench.canvas;
            capsule.CellRect = WinRect::FromSize(0, static_cast<int>(r) * 18, 96, 18);
            int out = 0;
            EditSegTextNarrow(capsule, names[r], user, &out);
        }
        polygons = bench.canvas.calls.size();
        benchmark::DoNotOptimize(bench.canvas.calls.data());
    }
    state.counters["polygons"] = static_cast<double>(polygons);
    state.SetLabel("128 names of 8 characters; budget 16 ms per repaint");
}
BENCHMARK(BM_DrawSegmentFontNames)->Unit(benchmark::kMillisecond);

}  // namespace
