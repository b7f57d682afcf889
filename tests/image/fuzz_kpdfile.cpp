// Fuzz target: the clone-file reader on arbitrary file contents. Whatever the file holds, the
// reader must not crash, and when it refuses the file the bound image must be unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/kpdfile.h"
#include "image/layout.h"

namespace {

std::string TempPath() {
    static const std::string path = [] {
        char name[] = "/tmp/pq_fuzz_kpd_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = TempPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static cmcEeprom image = [] {
        cmcEeprom i;
        i.SetSize(places::kDocumentSize);
        for (int a = 0; a < i.Size(); ++a) i.Bytes()[a] = static_cast<uint8_t>(a * 7);
        return i;
    }();
    const cmcEeprom before(image);
    const CloneAddressRanges ranges = {{0, 65407}, {1, 0}};
    for (int withRanges = 0; withRanges < 2; ++withRanges) {
        cmcKpdFile reader;
        reader.SetImage(&image);
        reader.SetModelCode(kModelCode);
        reader.SetMapRevCheck([](int mapRev) { return mapRev < 4; });
        const int result = reader.Read(path, withRanges ? &ranges : nullptr);
        if (result != kKpdOk && !image.Equals(before)) std::abort();
        reader.CheckCoverageUsedAreas(&ranges);
        image.Assign(before);
    }
    return 0;
}
