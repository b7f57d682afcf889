// Numbers with a decimal point, stored as integers in a fixed unit. Texts are read and
// written without the user's locale: only '.' is a decimal point.
//
// The general editor counts units of 10^-p (p = 0..6) and shows q decimals; its limits are
// real numbers, turned into units by rounding half away from zero. The scaled editor counts
// units of 1/a and shows three decimals, of which up to z trailing zeros may be dropped.
#pragma once

#include <cstdint>

class cmcCellCapsule;

// s: the step in units (typed values are cut to a multiple of it toward zero); stepping:
// Space/Backspace step by s with wrap (off: Space begins editing like Enter, Backspace does
// nothing); clear_first: editing begun by Enter (or Space) starts from an empty text.
int EditDecimal(cmcCellCapsule& capsule, int32_t* value, int p, int q, double lowest, double highest, int s,
                bool stepping, bool clear_first, int* out);
// EditDecimal with an off flag beside the value (1 = off), for the tone frequencies of
// call-list entries: 'o' begins editing (the caller's EditOffFlagTyped reads the word off);
// stepping puts off between the highest and the lowest value, but only while another
// call-list entry keeps its 2-tone code on (the cell's index is the entry).
int EditDecimalOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int p, int q, double lowest,
                     double highest, int s, bool stepping, bool clear_first, int* out);
// Units of 1/a (a != 0), limits lo..hi in units, shown "%3d.%03d" less up to z trailing zeros
// (and then the point); off_at_zero: 0 shows the off text and a typed "off" stores 0.
int EditScaledDecimal(cmcCellCapsule& capsule, int32_t* value, int a, int lo, int hi, bool off_at_zero, int z,
                      int* out);
// EditScaledDecimal on one byte (0..255, z 0); the byte is written only on a change.
int EditScaledDecimalByte(cmcCellCapsule& capsule, uint8_t* byte, int a, bool off_at_zero, int* out);
