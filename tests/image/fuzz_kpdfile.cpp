// Fuzz target: the clone-file reader on arbitrary file contents, in memory. Each input is read
// as a document (".kpd") and as the earlier program's file (".kpn"), and its coverage checked
// against the radio part or a repeater-list range. Whatever the file holds, the reader must
// not crash; when it refuses the file the bound image must be unchanged; and what it accepted,
// written out again and read back, must give the same image.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "tests/fuzz/keptblocks.h"

namespace {

const CloneAddressRanges kRadioPart = {{0, 65407}, {1, 0}};
const CloneAddressRanges kRepeaterList = {{113328, 113487}, {1, 0}};
// Accepted files up to this size are also written again and read back.
constexpr size_t kRoundTripLimit = 16384;

void Configure(cmcKpdFile& file, cmcEeprom& image) {
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(kSubCode);
    file.SetMapRevCheck([](int mapRev) { return mapRev < 4; });
    file.SetWriterInfo(KpdWriterInfo{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const cmcEeprom pattern = [] {
        cmcEeprom i;
        i.SetSize(places::kDocumentSize);
        for (int a = 0; a < i.Size(); ++a) i.Bytes()[a] = static_cast<uint8_t>(a * 7);
        return i;
    }();
    static const cmcEeprom inverse = [] {
        cmcEeprom i(pattern);
        for (int a = 0; a < i.Size(); ++a) i.Bytes()[a] = static_cast<uint8_t>(~i.Bytes()[a]);
        return i;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const std::string name : {"fuzz.kpd", "fuzz.kpn"}) {
        cmcEeprom image(pattern);
        cmcKpdFile reader;
        Configure(reader, image);
        const int result = reader.ReadBytes(text, name, nullptr);
        // A read with a range list is this read followed by the coverage check.
        reader.CheckCoverageUsedAreas(size & 1 ? &kRadioPart : &kRepeaterList);
        if (result != kKpdOk) {
            if (!image.Equals(pattern)) std::abort();
            continue;
        }
        if (size > kRoundTripLimit) continue;

        // Round trip: the loaded addresses (those that changed in this image or in its inverse,
        // since no byte equals both) written with 32-bit addresses and read back into the
        // starting image give the same image.
        cmcEeprom inverted(inverse);
        cmcKpdFile again;
        Configure(again, inverted);
        if (again.ReadBytes(text, name, nullptr) != kKpdOk) std::abort();
        CloneAddressRanges written;
        constexpr int kBlock = 256;
        for (int from = 0; from < image.Size(); from += kBlock) {
            const int n = std::min(kBlock, image.Size() - from);
            if (std::memcmp(image.Bytes() + from, pattern.Bytes() + from, static_cast<size_t>(n)) == 0 &&
                std::memcmp(inverted.Bytes() + from, inverse.Bytes() + from, static_cast<size_t>(n)) == 0)
                continue;
            for (int a = from; a < from + n; ++a) {
                if (image.Bytes()[a] == pattern.Bytes()[a] && inverted.Bytes()[a] == inverse.Bytes()[a]) continue;
                if (!written.empty() && written.back().last == a - 1)
                    written.back().last = a;
                else
                    written.push_back({a, a});
            }
        }
        written.push_back({1, 0});
        cmcKpdFile writer;
        Configure(writer, image);
        writer.SetMapRev(kImageMapRev);
        writer.SetAdrBit(32);
        const std::string copy = writer.WriteBytes(name, written);
        cmcEeprom back(pattern);
        cmcKpdFile rereader;
        Configure(rereader, back);
        if (rereader.ReadBytes(copy, name, &written) != kKpdOk || !back.Equals(image)) std::abort();
    }
    return 0;
}
