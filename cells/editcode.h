// Editors of signalling codes stored as strings of 4-bit digits, two to a byte, high nibble
// first: DTMF codes, 5-tone codes, hexadecimal numbers, single code digits and IDs with an
// OFF flag. They show the code as characters and begin in-place editing on Space, Backspace,
// Enter or a character of the code; none of them steps. They follow the common editor rules
// of cells/editsupport.h.
//
// The digit counts are constants of the cells that call them: a count beyond what the field
// holds is a defect of the program and ends it (FatalDefect).
#pragma once

#include <cstdint>

#include "common/cmcBuff.h"

class cmcCellCapsule;

// Digit values 0..15, one a byte, packed on the way out.
class cmcPackedBcd : public cmcBuff {
public:
    // Writes digit i into nibble i of `bytes` (nibble 0 is the high nibble of byte 0); the
    // nibbles past the held digits keep what they hold.
    void PackTo(uint8_t* bytes) const;
};

// A DTMF code of up to n digits (n <= 24) in `code` (12 bytes) with its digit count in
// `length`; shown in "0123456789ABCD*#". A stored count above n is cut to n.
int EditDtmfCode(cmcCellCapsule& capsule, uint8_t* code, uint8_t* length, int n, int* out);

// One 5-tone code block of a record: the short code (4 bytes: up to 7 tones, ended by a digit
// 15), the long code (9 bytes: up to 17 tones, ended by 15), the plus mask of the short code
// (1 byte, bit 7 = tone 1) and of the long code (4 bytes, big-endian, bit 31 = tone 1), and
// the digit written for a repeated tone ('*' or 'G').
struct FiveToneCodeBlock {
    uint8_t* ShortCode = nullptr;
    uint8_t* LongCode = nullptr;
    uint8_t* ShortMask = nullptr;
    uint8_t* LongMask = nullptr;
    int RepeatDigit = 0;

    // The view of a block laid out from `start`: short code at 0, long code at 4, short mask
    // at 28, long mask at 31.
    static FiveToneCodeBlock At(uint8_t* start, int repeat_digit);
};

// The 5-tone codes, shown in "0123456789ABCDE*" ('+' for a tone of the plus mask, '*' for the
// repeat digit). `first_block` (the record's first block) allows '+' to be typed; 'f' and 'F'
// are dropped wherever they stand. n <= 7 for the short code, n <= 17 for the long code. The
// long code lets 'o' and 'O' begin editing when `allow_off_typing` is set (its caller reads a
// typed OFF itself).
int EditFiveToneShortCode(cmcCellCapsule& capsule, const FiveToneCodeBlock& block, int n, bool first_block,
                          int* out);
int EditFiveToneLongCode(cmcCellCapsule& capsule, const FiveToneCodeBlock& block, int n, bool first_block,
                         int* out, bool allow_off_typing);

// n hexadecimal digits of an integer (n <= 8), the most significant first; a typed text is
// filled with leading zeros and cut after the n-th digit. The "or off" form also begins
// editing on 'o' and 'O'.
int EditHexDigits(cmcCellCapsule& capsule, int32_t* value, int n, int* out);
int EditHexDigitsOrOff(cmcCellCapsule& capsule, int32_t* value, int n, int* out);

// One code digit 0..E, or 0..F with `allow_f`; only the first typed character counts.
int EditHexDigit(cmcCellCapsule& capsule, int32_t* value, bool allow_f, int* out);

// Two 4-byte ID places of a record (the second four bytes after the first) and the record's
// OFF flag byte (1 = off).
struct IdCodePlaces {
    uint8_t* Ids = nullptr;  // 8 bytes
    uint8_t* OffFlag = nullptr;
};

// EditIdString on the first place (`first_place`) or the second, with [low, high] and the
// wildcard switch passed on; a stored ID switches the OFF flag off. Shown as its seven digits
// ('*' for a wildcard); Enter while OFF begins editing with an empty text.
int EditIdCodeOrOff(cmcCellCapsule& capsule, const IdCodePlaces& places, const uint8_t* low, const uint8_t* high,
                    bool no_wildcards, int* out, bool first_place);
