// Fuzz target: bytes from a radio through the frame reader and every check of a received
// frame. The first input byte chooses the address width and the image size; the rest is the
// line. Nothing may read or write outside its buffers, and a decoded data frame must encode
// back to the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/cmcEeprom.h"
#include "image/cloneframe.h"
#include "image/cmcCloneDrv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool wide = (data[0] & 1) != 0;
    dst_CDrv_Result job;
    job.Image.SetSize(1 + (data[0] >> 1) * 97);
    cloneframe::FrameAssembler reader(wide ? cloneframe::kMaxReadFrameWide : cloneframe::kMaxReadFrame);
    for (size_t i = 1; i < size; ++i) {
        if (reader.Push(data[i]) != cloneframe::FrameAssembler::kFrame) continue;
        const std::vector<uint8_t>& frame = reader.Frame();
        const int n = static_cast<int>(frame.size());
        cloneframe::CheckEndFrame(frame.data(), n, (data[0] & 2) != 0, static_cast<int>(i));
        const auto decoded = cloneframe::DecodeDataFrame(frame.data(), n, wide);
        if (!decoded) continue;
        cmcBuff again;
        cloneframe::AppendReadDataFrame(again, decoded->address, wide, decoded->data.data(),
                                        static_cast<int>(decoded->data.size()));
        const auto round = cloneframe::DecodeDataFrame(again.Data() + 1, again.Length() - 2, wide);
        if (!round || round->address != decoded->address || round->data != decoded->data) std::abort();
        const int64_t end =
            static_cast<int64_t>(decoded->address) + static_cast<int64_t>(decoded->data.size());
        if (end <= job.Image.Size()) {
            job.Image.WriteBlock(decoded->address, decoded->data.data(),
                                 static_cast<int64_t>(decoded->data.size()));
        }
    }
    const CloneAddressRanges ranges = {{0, job.Image.Size() - 1}, {1, 0}};
    job.Received.AppendBytes(data, static_cast<int>(size));
    CheckRangeCoverage(&job, &ranges);
    return 0;
}
