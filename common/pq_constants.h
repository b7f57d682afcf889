// The constants the program chooses for itself, shared by the programs, the initial-image
// generator and the simulated radio, so that all of them read and write the same bytes.
#pragma once

#include <array>
#include <cstdint>

// Default keys of the clone-file byte scrambler (see common/scramble.h). A scrambler key is
// not a secret: the scrambling only keeps casual edits out of the data lines.
// 3-byte key: flag (non-zero: 7-bit mask), multiplier, start counter.
inline constexpr std::array<uint8_t, 3> kDefaultScrambleKey3 = {0x00, 0x6B, 0x2D};
// 18-byte key: flag, sixteen multipliers, counter.
inline constexpr std::array<uint8_t, 18> kDefaultScrambleKey18 = {0x00, 0x3B, 0xA7, 0x15, 0xC9, 0x61,
                                                                  0x8F, 0x23, 0xD5, 0x47, 0xB1, 0x0D,
                                                                  0x79, 0xE3, 0x5F, 0x93, 0x2B, 0x35};
