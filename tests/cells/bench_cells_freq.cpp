// Showing 128 rows of the frequency and tone cells of a channel sheet (receive and transmit
// frequency, receive and transmit tone), as a sheet paints them; the budget of painting a
// sheet is 50 ms. Google Benchmark; run by hand (build/tests/bench_cells).
#include <benchmark/benchmark.h>

#include "cells/cellobj.h"
#include "cells/editfreq.h"
#include "image/datCh.h"
#include "tests/support/cellbench.h"

namespace {

void BM_DisplayFrequencyAndToneRows(benchmark::State& state) {
    CellBench bench;
    cmcCellObj freq;
    ParseCellDefinition(freq, "{(%CT_Mch.CL_Mch_FreqR[0])}", nullptr, nullptr);
    cmcCellObj tone;
    ParseCellDefinition(tone, "{(%CT_Mch.CL_Mch_CTone_R[0])}", nullptr, nullptr);
    std::vector<datCh> rows(128);
    for (int r = 0; r < 128; ++r) {
        datCh& rec = rows[r];
        rec.Present = 1;
        rec.RxFreq = 136'000'000 + r * 12'500;
        rec.TxFreq = r % 2 ? rec.RxFreq : rec.RxFreq + 600'000;
        rec.RxTone.On = 1;
        rec.RxTone.Dcs = r % 3 == 0;
        rec.RxTone.DcsCode = static_cast<uint16_t>(r);
        rec.RxTone.CtcssNo = static_cast<uint16_t>(r % 52);
        rec.TxTone = r % 2 ? rec.RxTone : ToneCode{};
    }
    cmcCellCapsule capsule;
    for (auto _ : state) {
        for (datCh& rec : rows) {
            datCh copy = rec;  // the engine edits a working copy of the record
            for (bool rx : {true, false}) {
                capsule.Reset();
                capsule.Cell = &freq;
                int out = 0;
                EditChannelFrequency(capsule, copy, rx, &out);
                benchmark::DoNotOptimize(capsule.Text.data());
                capsule.Reset();
                capsule.Cell = &tone;
                out = 0;
                EditChannelTone(capsule, copy, rx, &out);
                benchmark::DoNotOptimize(capsule.Text.data());
            }
        }
    }
    state.SetLabel("128 rows of four cells; budget 50 ms per sheet");
}
BENCHMARK(BM_DisplayFrequencyAndToneRows)->Unit(benchmark::kMillisecond);

}  // namespace
