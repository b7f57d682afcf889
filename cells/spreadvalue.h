// Values whose bits are spread over single bits of several image bytes: bit i of the value
// sits at spots[i] (an offset and a bit number, bit 7 the most significant). A spot with a
// negative offset holds no bit: it reads 0 and is not written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace cells {

struct CellFrame;

struct BitSpot {
    int offset = -1;
    int bit = 0;
};

// The value; none when a spot lies outside the image.
std::optional<int32_t> ReadSpread(const CellFrame& frame, std::span<const BitSpot> spots);
// Writes each value bit to its spot (the other bits of the bytes kept).
void WriteSpread(CellFrame& frame, std::span<const BitSpot> spots, int32_t value);

// A spread value picked from the list `key` (SelectFromList). `fix` (optional) adjusts the
// value after a change, before it is written (and the option text is shown again when it
// moved it). Answers whether the value changed and was written; *value is the shown value
// (-1 when the spots lie outside the image).
using SpreadFixFn = void (*)(CellFrame& frame, int32_t* value);
bool PickSpread(CellFrame& frame, std::string_view key, std::span<const BitSpot> spots, int32_t* value,
                SpreadFixFn fix = nullptr);

// Shows the option of `value` of the list `key` (Flex0) as the cell's text.
void ShowOption(CellFrame& frame, std::string_view key, int32_t value);

}  // namespace cells
