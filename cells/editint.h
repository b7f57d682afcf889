// The integer editors. Two families share the common editor rules (cells/editsupport.h):
//   - stepped integers: Space and Backspace move on a grid of multiples of a step and stop at
//     the limits; Shift enlarges the step; Enter may ask the engine to act instead of editing;
//   - wrapping integers: Space and Backspace wrap past the ends (or stop, where asked); two
//     variants carry an OFF state for the IDs of call-list entries, one edits a pair of numbers
//     and one shows leading zeros.
// Every editor shows v + o ("%d") and reads a typed number t as v = t - o; typed numbers are
// rounded (half away from zero) to the step and clamped into [lo, hi].
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class cmcCellCapsule;

// ---- Stepped integers ----

// enter_mode 0: Enter begins in-place editing; 1: Enter answers 2 (the engine acts). Answers
// 0, 1 or 2.
int EditSteppedInt(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int o, int s,
                   const std::optional<std::string>& override_text, bool final_clamp, int* out);
// Step 1, or 5 while Shift is held with the key.
int EditIntFine(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int* out);
// Step 10, or 50 while Shift is held.
int EditIntCoarse(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int* out);
// EditIntCoarse with the right arrow read as Space and the left arrow as Backspace.
int EditIntCoarseArrows(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int* out);

// ---- Wrapping integers ----

// The core: stop_at_ends keeps Space at hi and Backspace at lo instead of wrapping.
int EditWrappedInt(cmcCellCapsule& capsule, int32_t* value, int lo, int hi, int o, int s,
                   const std::optional<std::string>& override_text, bool final_clamp, bool stop_at_ends, int* out);
int EditInt(cmcCellCapsule& capsule, int32_t* value, int lo, int hi, int* out);
int EditIntNoWrap(cmcCellCapsule& capsule, int32_t* value, int lo, int hi, int* out);
// A byte field (unsigned); the byte is written back only when the answer is not 0.
int EditByteInt(cmcCellCapsule& capsule, uint8_t* byte, int lo, int hi, int* out);
int EditByteIntEx(cmcCellCapsule& capsule, uint8_t* byte, int lo, int hi, int o, int s,
                  const std::optional<std::string>& override_text, bool final_clamp, int* out);

// With an OFF flag beside the value (1 = off; the value keeps its number meanwhile). OFF shows
// line 1 of "GI_AppInd_Text_OnOff" and stands between hi and lo in the Space/Backspace cycle,
// but only for the conventional and single-site IDs of a call-list entry while another entry
// of its call type keeps that ID on. A typed text never changes the flag.
int EditIntOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int lo, int hi, int* out);
int EditWrappedIntOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int lo, int hi, int o, int s,
                        const std::optional<std::string>& override_text, bool final_clamp, bool stop_at_ends,
                        int* out);
// Two numbers shown "first-second"; a typed text splits at its first '-' (no '-', or one at
// the start, keeps the first number). Space and Backspace step the second number with the OFF
// state of the multi-site ID.
int EditIntPairOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* first, int lo1, int hi1, int32_t* second,
                     int lo2, int hi2, int* out);
// Decimal with leading zeros up to `width` characters (unless no_leading_zeros); step 1, wrap.
int EditZeroFilledNumber(cmcCellCapsule& capsule, int32_t* value, int width, int lo, int hi, bool no_leading_zeros,
                         int* out);
