/*
 * Gathers a value from scattered image bits and scatters it back. PickSpread runs the whole edit
 * in a fixed order: read, pick from the list, let fix adjust the result, then write.
 */
#include "cells/spreadvalue.h"

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/editpick.h"
#include "cells/fcache.h"

namespace cells {

std::optional<int32_t> ReadSpread(const CellFrame& frame, std::span<const BitSpot> spots) {
    int32_t value = 0;
    for (size_t i = 0; i < spots.size(); ++i) {
        // The skipped spot still uses up its place i, so later bits keep their weight: set bits at
        // spots 0 and 2 around an empty spot 1 read as 5.
        if (spots[i].offset < 0) continue;
        const std::optional<int> bit = ImageBit(frame, spots[i].offset, spots[i].bit);
        if (!bit) return std::nullopt;
        value |= static_cast<int32_t>(*bit != 0) << i;
    }
    return value;
}

void WriteSpread(CellFrame& frame, std::span<const BitSpot> spots, int32_t value) {
    for (size_t i = 0; i < spots.size(); ++i)
        if (spots[i].offset >= 0) SetImageBit(frame, spots[i].offset, spots[i].bit, ((value >> i) & 1) != 0);
}

void ShowOption(CellFrame& frame, std::string_view key, int32_t value) {
    frame.Capsule.Text = TheFCache().OptionText(key, Flex0, value);
}

bool PickSpread(CellFrame& frame, std::string_view key, std::span<const BitSpot> spots, int32_t* value,
                SpreadFixFn fix) {
    const std::optional<int32_t> stored = ReadSpread(frame, spots);
    if (!stored) {
        *value = -1;
        return false;
    }
    *value = *stored;
    // Without a completed pick the image is left untouched.
    if (EditListPickFlex0(frame.Capsule, key, value, &frame.Result) != 1) return false;
    if (fix != nullptr) {
        const int32_t picked = *value;
        fix(frame, value);
        if (*value != picked) ShowOption(frame, key, *value);
    }
    WriteSpread(frame, spots, *value);
    // Compared after fix, so a pick that fix moves back to the stored value answers false.
    return *value != *stored;
}

}  // namespace cells
