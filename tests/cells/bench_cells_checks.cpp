// Every warning-check cell on a filled document (128 channels over eight banks, 500 call-list
// entries, full profile lists, every model option on), as the controller's warning check runs
// them. Reports the time of the whole check and the time per member evaluation, to set beside
// the draw time per cell of bench_engine. Part of bench_cells; run by hand
// (build/tests/bench_cells --benchmark_filter=Check).
#include <benchmark/benchmark.h>

#include <vector>

#include "cells/casechecks.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "image/imageops.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/cellbench.h"

namespace {

using namespace cells;

int RunCheck(CellBench& bench, int check_id, int bank) {
    cmcCellObj cell;
    cell.CellId = check_id;
    cell.Index = bank;
    cmcCellCapsule capsule;
    capsule.Cell = &cell;
    capsule.RowParam = bank;
    ProcessCell(bench.active, capsule, 0);
    return capsule.MarkError + capsule.MarkWarning;
}

// The member evaluations one pass makes (as the case counts them).
int MemberCount(const CheckGroup& g, int bank) {
    const ModelOptionFlags o = CurrentModelOptions();
    const int v = CurrentViewType();
    if (g.when && !g.when(o, v)) return 0;
    int n = 0;
    for (const CheckMember& m : g.members) n += !m.when || m.when(o, v);
    switch (g.range) {
        case CheckRange::Single: return n;
        case CheckRange::Fixed: return n * g.count;
        case CheckRange::ProfileCount: return n * GetProfileCount(static_cast<ChKind>(g.count));
        case CheckRange::ListCount: return n * GetListCount(static_cast<ChKind>(g.count));
        case CheckRange::CallList: return n * GetListCount(kKindCallList);
        case CheckRange::BankChannels: return n * BankChannelCount(bank);
    }
    return 0;
}

void BM_CheckEveryCell(benchmark::State& state) {
    CellBench bench(CallListTexts());
    for (int bit = 0; bit <= 10; ++bit) bench.document.SetOption(bit, true);
    for (int bank = 0; bank < 8; ++bank)
        bench.AddChannels(bank, 16, [](datCh& r, int n) { r.RxFreq = r.TxFreq = 150'000'000 + 12'500 * n; });
    MakeCallList(bench.document.DocumentImage(), std::vector<EntryShape>(500, EntryShape{true}));
    for (ChKind kind : {53u, 54u, 55u, 59u, 60u, 61u, 62u, 63u}) SetProfileCount(ProfileCapacity(kind), kind);
    int members = 0;
    for (const CheckGroup& g : CheckGroups()) {
        if (g.range == CheckRange::BankChannels) {
            for (int bank = 0; bank < 8; ++bank) members += MemberCount(g, bank);
        } else {
            members += MemberCount(g, 0);
        }
    }
    for (auto _ : state) {
        int marks = 0;
        for (const CheckGroup& g : CheckGroups()) {
            if (g.range == CheckRange::BankChannels) {
                for (int bank = 0; bank < 8; ++bank) marks += RunCheck(bench, g.check_id, bank);
            } else {
                marks += RunCheck(bench, g.check_id, 0);
            }
        }
        for (int id : SilentCheckCells()) marks += RunCheck(bench, id, 0);
        benchmark::DoNotOptimize(marks);
    }
    state.counters["members"] = members;
    state.counters["per_member"] =
        benchmark::Counter(static_cast<double>(members), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckEveryCell)->Unit(benchmark::kMillisecond);

}  // namespace
