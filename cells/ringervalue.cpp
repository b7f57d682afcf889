/*
 * Converts between a ringer's three stored parts and its single list value, and runs the list
 * editor on that value. Editing reads the parts, encodes them, lets the editor change the number,
 * then decodes it and stores the parts again.
 */
#include "cells/ringervalue.h"

#include "cells/casekit.h"
#include "cells/editpick.h"
#include "image/imageops.h"

namespace cells {

namespace {
constexpr int kProgramNibble = 14;
constexpr int kListedPrograms = 100;
}  // namespace

int RingerValueOf(const RingerParts& parts) {
    return EncodeChRef(parts.nibble & 15, parts.program & 0xFF, parts.range_bit & 1);
}

RingerParts RingerPartsOf(int value, int kept_program) {
    const ChRef r = DecodeChRef(value);
    // Value 305 gives range bit 1, nibble 14 and program 5; value 103 gives range bit 1, nibble 3
    // and the kept program.
    RingerParts parts{r.flag, r.type, r.type == kProgramNibble ? r.number : kept_program};
    return parts;
}

std::optional<int> ReadRingerValue(const CellFrame& frame, const RingerPlace& place) {
    const std::optional<int> range = ImageBit(frame, place.range_byte, place.range_bit);
    const std::optional<int> nibble = ImageNibble(frame, place.nibble_byte, 0);
    const std::optional<int> program = ImageByte(frame, place.program_byte);
    if (!range || !nibble || !program) return std::nullopt;
    return RingerValueOf({*range, *nibble, *program});
}

bool WriteRingerValue(CellFrame& frame, const RingerPlace& place, int value) {
    const std::optional<int> program = ImageByte(frame, place.program_byte);
    // All three places are checked before the first write, so a failure leaves the image unchanged
    // instead of half updated.
    if (!program || !ImageBit(frame, place.range_byte, place.range_bit) || !ImageNibble(frame, place.nibble_byte, 0))
        return false;
    const RingerParts parts = RingerPartsOf(value, *program);
    SetImageBit(frame, place.range_byte, place.range_bit, parts.range_bit != 0);
    SetImageNibble(frame, place.nibble_byte, 0, parts.nibble);
    SetImageByte(frame, place.program_byte, parts.program);
    return true;
}

void EditRingerValue(CellFrame& frame, const RingerPlace& place) {
    const std::optional<int> stored = ReadRingerValue(frame, place);
    if (!stored) return;
    int32_t value = *stored;
    // The list holds programs 0..99: a larger program would read as another list value, so it
    // is handed over as a value the list does not hold.
    const RingerParts parts = RingerPartsOf(value, 0);
    // Program 100 without the range bit would encode as 300, the same as program 0 with it. The
    // byte can be dereferenced because ReadRingerValue has just read it successfully.
    if (parts.nibble == kProgramNibble && *ImageByte(frame, place.program_byte) >= kListedPrograms) value = -1;
    if (EditListPickFlex0(frame.Capsule, "GI_Sheet_Sel_RxC_Beep2", &value, &frame.Result) == 1)
        WriteRingerValue(frame, place, value);
}

}  // namespace cells
