// Showing 128 rows of a call-list reference cell that shows the entry's name ("All"), as a
// sheet paints a list of references: each row decodes its entry from the document to read the
// name. Google Benchmark; run by hand (build/tests/bench_cells).
#include <benchmark/benchmark.h>

#include <string>

#include "cells/cellcapsule.h"
#include "cells/editref.h"
#include "tests/cells/calllist_bench.h"

namespace {

void BM_DisplayCallListReferenceRows(benchmark::State& state) {
    CellBench bench;
    cmcEeprom& image = bench.document.document;
    MakeCallList(image, std::vector<EntryShape>(128));
    for (int i = 0; i < 128; ++i)
        bench.EditRecord(kKindCallList, i, [i](datCh& r) {
            const std::string name = "Unit" + std::to_string(i);
            r.Name.fill(0);
            std::copy(name.begin(), name.end(), r.Name.begin());
            r.Name[0] |= 0x80;  // a dotted byte on every row
        });
    cmcCellObj& cell = bench.Parse("{(%CL_Mch_RxNac[0])}");
    cmcCellCapsule capsule;
    for (auto _ : state) {
        for (int r = 0; r < 128; ++r) {
            capsule.Reset();
            capsule.Cell = &cell;
            int32_t value = r;
            int out = 0;
            EditCallListRef(capsule, image, "All", &value, true, &out);
            benchmark::DoNotOptimize(capsule.Text.data());
        }
    }
    state.SetLabel("128 rows with names; budget 50 ms per sheet");
}
BENCHMARK(BM_DisplayCallListReferenceRows)->Unit(benchmark::kMillisecond);

}  // namespace
