// Off flags, durations and a scaled count.
//
// An off flag is a value beside a field: 0 = the field is in force, 1 = it is off; while it is
// 1 the cell shows the text of "GI_AppInd_TimerOff" instead of the value. The cell engine
// calls the value's own editor first and then one of the off-flag editors with that editor's
// out flag (2 when it has just begun in-place editing), and StepOutOfOff with its result.
#pragma once

#include <cstdint>

class cmcCellCapsule;

// After the value's editor: when the field is off (off_flag 1) and `changed` is not 0, Space
// sets the value to `lowest` and Backspace to `highest`, both read as unsigned 16-bit numbers
// (-17 gives 65519).
void StepOutOfOff(const cmcCellCapsule& capsule, int off_flag, int changed, int32_t* value, int lowest,
                  int highest);
// For a field whose value is picked or stepped: Space/Backspace switch it on; committing a
// typed text switches it off when the text is empty, else on. Answers 1 when the flag is to be
// stored.
int EditOffFlag(cmcCellCapsule& capsule, int32_t* flag, int editor_out);
// For a field whose value can be typed: committing an empty text or one beginning with "of"
// (any case) switches it off, any other text on; typing a digit or 'o' switches it on at once.
int EditOffFlagTyped(cmcCellCapsule& capsule, int32_t* flag, int editor_out);
// A duration of v units of u seconds (60 must be a multiple of u), shown "%2d:%02d" as
// minutes and seconds; typed "m:ss", "m" or ":ss"; limits in seconds. zero_is_off: 0 shows
// the off text.
int EditMinSec(cmcCellCapsule& capsule, int32_t* value, int s_lo, int s_hi, int u, bool zero_is_off, int* out);
// Shows "[%4d]" of (f * m / 1000) / 24 (m millionths, f thousandths), at least 1, at most 8191.
void FormatScaledCount(cmcCellCapsule& capsule, uint32_t m, uint8_t f);
