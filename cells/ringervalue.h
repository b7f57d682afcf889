// The ringer value: one number by which the ringer lists ("GI_Sheet_Sel_RxC_Beep2") name a
// ringer that the image keeps in three places: a range bit, a 4-bit beep number (the low nibble
// of a byte) and a ringer-program byte.
//
//   value = nibble (+ 100 with the range bit)            when the nibble is not 14
//         = program + 200 (+ 100 with the range bit)     when the nibble is 14
//
// A chosen value is stored back the other way round; for a beep (values below 200) the
// program byte keeps what it held.
#pragma once

#include <optional>

#include "cells/cellengine.h"

namespace cells {

// Where one ringer lives in the document image.
struct RingerPlace {
    int range_byte = 0;
    int range_bit = 0;    // bit 7 = the most significant
    int nibble_byte = 0;  // the beep number is the low nibble
    int program_byte = 0;
};

// The three stored parts of a ringer.
struct RingerParts {
    int range_bit = 0;
    int nibble = 0;
    int program = 0;
};

// The list value of stored parts.
int RingerValueOf(const RingerParts& parts);
// The parts that store a value; `kept_program` is the program byte before the change, which a
// beep leaves as it is.
RingerParts RingerPartsOf(int value, int kept_program);

// Reads and writes the ringer of the frame's document; none / false when a place lies outside
// the image. Writing keeps the other bits of the range and nibble bytes.
std::optional<int> ReadRingerValue(const CellFrame& frame, const RingerPlace& place);
bool WriteRingerValue(CellFrame& frame, const RingerPlace& place, int value);

// The ringer cell: SelectFromList "GI_Sheet_Sel_RxC_Beep2" on the value, written back when the
// editor reports a change. A stored program the list does not hold shows the list's "error"
// text and is not rewritten.
void EditRingerValue(CellFrame& frame, const RingerPlace& place);

}  // namespace cells
