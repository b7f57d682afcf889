// The timed loop of the sheet-drawing benchmarks: every cell drawn once an iteration through
// the cell engine, as a sheet paints its cells.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "tests/support/cellbench.h"

inline void DrawCellsTimed(benchmark::State& state, CellBench& bench, const std::vector<cmcCellObj*>& cells) {
    RecordingCanvas canvas;
    for (auto _ : state) {
        for (cmcCellObj* cell : cells) {
            cmcCellCapsule capsule;
            capsule.Cell = cell;
            capsule.Canvas = &canvas;
            cells::ProcessCell(bench.active, capsule, 0);
            benchmark::DoNotOptimize(capsule.Text.data());
        }
    }
    state.SetLabel(std::to_string(cells.size()) + " cells; budget 50 ms per sheet");
}
