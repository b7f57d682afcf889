// Timings of the whole conversion in each direction and of packing and unpacking a full
// document (128 channels in 8 banks, 500 call-list entries). Run build/tests/bench_convert.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/convert.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageplaces.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "image/pack.h"
#include "tests/support/fakedocument.h"
#include "tests/support/shippedtexts.h"
#include "tests/support/testutil.h"

namespace {

// The fake main controller with the model's default image and a full document.
struct FullDocument {
    // Builds one document in two forms. The initial image is read and unpacked into the defaults,
    // the document starts as a copy of those, is filled with channels and call-list entries, and
    // is then kept as it stands and in packed form.
    FullDocument() {
        cmcKpdFile file;
        file.SetImage(&doc.defaults);
        file.SetModelCode(kModelCode);
        file.SetSubCode(0);
        file.SetMapRevCheck([](int mapRev) { return mapRev < 4; });
        const CloneAddressRanges ranges = {{0, 65407}, {1, 0}};
        ok = file.Read(BinDir() + "/" + LookupText("GI_App_InitialFile", 0), &ranges) == kKpdOk;
        // Unpacked before the copy below, so the document and the defaults it is later packed
        // against start out equal.
        pack::UnpackDefaultImage(doc.defaults, {&doc.defaults, false});
        doc.document = doc.defaults;
        doc.option_word = 0x7FF;
        doc.radio_serial = 123456;

        cmcEeprom& d = doc.document;
        for (int b = 0; b < 8; ++b) imgbits::SetBE16(d, places::kBankChannelCounts + 2 * b, 16);
        datCh ch(&d);
        for (int i = 0; i < places::kMaxChannels; ++i) {
            // Decoding first keeps the record's other fields as the initial image has them; Store
            // then writes the whole record back.
            ch.Decode(kKindMch, i);
            ch.RxFreq = ch.TxFreq = 150000000 + 12500 * i;
            char name[9];
            // Three digits and three spaces make exactly 8 characters, such as "CH007   ", and the
            // ninth byte holds the terminator, which is not copied.
            std::snprintf(name, sizeof name, "CH%03d   ", i);
            std::memcpy(ch.Name.data(), name, 8);
            ch.SigType = i % 3;
            ch.DigiProfConv = i % 128;
            ch.AnaProf = i % 32;
            ch.Store();
        }
        // 500 call-list entries whose keys descend: the slowest case of the order sort.
        for (int l = 0; l < layout::kCallListSlots; ++l) {
            imgbits::SetBE16(d, layout::kCallSlotTable + 2 * l, l);
            imgbits::SetListBit(d, layout::kCallUsedBits, l, true);
            const int r = layout::kCallRecords + layout::kCallRecordSize * l;
            // Both keys fall as l rises: entry 0 gets 1000 and 2000, entry 499 gets 501 and 1002.
            imgbits::SetBE16(d, r + 18, 1000 - l);
            imgbits::SetBE16(d, r + 20, 2000 - 2 * l);
            d.SetByte(r + 25, 0x80);
        }
        imgbits::SetBE16(d, places::kCallListCount, layout::kCallListSlots);
        // Taken before packing, because PackImage works in place on the image it is given.
        full = d;
        packed = d;
        ok = ok && pack::PackImage(packed, {&doc.defaults, false}) == 0;
    }

    // Declared first, so the texts are in place before the constructor body looks up the file
    // name.
    ScopedShippedTexts texts;
    FakeDocument doc;
    cmcEeprom full;    // the document in the editor's form
    cmcEeprom packed;  // the same, packed as a file or radio holds it
    bool ok = false;
};

// Built on the first call and shared by the benchmarks, which call it ahead of their loops to keep
// the set-up out of the timings.
FullDocument& Full() {
    static FullDocument full;
    return full;
}

void BM_ConvertForLoad(benchmark::State& state) {
    FullDocument& f = Full();
    // ok also covers a failed packing. After SkipWithError the loop below runs no iterations.
    if (!f.ok) state.SkipWithError("the initial image did not load");
    const convert::ConvertContext context = convert::HostConvertContext();
    for (auto _ : state) {
        // The conversion changes the document in place, so each pass starts from the packed form
        // again; this copy is part of the measured time.
        f.doc.document = f.packed;
        benchmark::DoNotOptimize(convert::ConvertImage(f.doc.document, 0, context));
    }
}
BENCHMARK(BM_ConvertForLoad)->Unit(benchmark::kMicrosecond);

void BM_ConvertForSave(benchmark::State& state) {
    FullDocument& f = Full();
    if (!f.ok) state.SkipWithError("the initial image did not load");
    // Needed because the load benchmark leaves its own result in the shared document.
    f.doc.document = f.full;
    const convert::ConvertContext context = convert::HostConvertContext();
    cmcEeprom out;
    for (auto _ : state) {
        out = f.doc.document;
        benchmark::DoNotOptimize(convert::ConvertImage(out, 1, context));
    }
}
BENCHMARK(BM_ConvertForSave)->Unit(benchmark::kMicrosecond);

void BM_PackAndUnpack(benchmark::State& state) {
    FullDocument& f = Full();
    if (!f.ok) state.SkipWithError("the initial image did not load");
    const pack::PackContext context{&f.doc.defaults, false};
    cmcEeprom image;
    for (auto _ : state) {
        image = f.full;
        benchmark::DoNotOptimize(pack::PackImage(image, context));
        // Unpacks what the line above has just packed, so one pass times both directions plus the
        // copy.
        pack::Dynamic2Static(image, context);
    }
}
BENCHMARK(BM_PackAndUnpack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
