// The bit-field cell: numbered on/off positions a..b kept as the bits of one value (scan
// lists of a channel, digit positions of 5-tone codes and the like).
//
// Stored value: the positions most significant first. With n = b - a + 1 positions (at most
// 25), n <= 8 puts position a at bit 7 and leaves the low bits 0; n > 8 puts position a at bit
// n - 1 and position b at bit 0. The bit-field editor exchanges the value aligned at bit 25:
// position a + i is bit 25 - i.
#pragma once

#include <cstdint>
#include <string>

class cmcCellCapsule;

// The exchanged value of a stored value and back (n positions, 1..25).
int32_t BitFieldToExchanged(int32_t stored, int n);
int32_t BitFieldFromExchanged(int32_t exchanged, int n);

// The symbol of position a + i when it is on: variant 3 shows positions from 10 as letters
// and index 16 as "Z"; any other variant shows digits, index 9 as "0" and index 16 as "Z".
std::string BitFieldSymbol(int i, int a, int variant);

// The cell editor. Display: one symbol per position, "_" for an off one, then "\n" (caret 0,
// selection 1). Mode 2 takes the editor's text, the decimal exchanged value (0..2^26 - 1; any
// other text changes nothing). In a grid: a typed digit, letter or 'Z' toggles its position,
// Space turns all on (when none is on) or all off, Backspace inverts all, Enter opens the
// bit-field editor (out flag 1). A field with b < a shows nothing and changes nothing.
// Answers 1 when the value changed.
int EditBitField(cmcCellCapsule& capsule, int32_t* value, int a, int b, int variant, int* out);
