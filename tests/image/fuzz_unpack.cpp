// Fuzz target: unpacking an image whose header and packed area come from outside. The
// input's first 26 bytes are header bytes 1040..1065 (the packed-area words and the table
// header), the rest is laid into the packed area from its start. Nothing may read or write
// outside the image, and the unpacked image must pack again without overflow.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/cmcEeprom.h"
#include "image/layout.h"
#include "image/pack.h"
#include "tests/fuzz/keptblocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmcEeprom image;
    image.SetSize(places::kDocumentSize);
    const size_t header = std::min<size_t>(size, 26);
    image.WriteBlock(1040, data, static_cast<int64_t>(header));
    const size_t rest = std::min<size_t>(size - header, layout::kPackedEnd + 1 - layout::kPackedStart);
    if (rest > 0) image.WriteBlock(layout::kPackedStart, data + header, static_cast<int64_t>(rest));

    cmcEeprom defaults(image);
    pack::UnpackDefaultImage(defaults, {&defaults, false});
    pack::Dynamic2Static(image, {&defaults, (size & 1) != 0});
    if (pack::PackImage(image, {&defaults, false}) != 0) std::abort();
    return 0;
}
