// The clone-file byte scrambler: a keyed XOR, so one operation both scrambles and restores.
// It is no protection of the data, only a keyed mixing that the file format requires.
#pragma once

#include <cstddef>
#include <cstdint>

// byte XOR (mask AND the low 8 bits of multiplier x counter); the mask is 0x7F when flag is
// non-zero (the top bit stays), else 0xFF.
uint8_t ScrambleKeyByte(uint8_t flag, uint8_t multiplier, uint8_t counter, uint8_t byte);

// With a 3-byte key {flag, multiplier, start counter}: the counter starts afresh at every call
// and steps by one per byte, wrapping at 8 bits. A null key means kDefaultScrambleKey3. out
// and in may be the same buffer.
void ScrambleBytes(uint8_t* out, const uint8_t* in, size_t n, const uint8_t* key3);
// The same operation under the name its callers use.
inline void ScrambleBuffer(uint8_t* out, const uint8_t* in, size_t n, const uint8_t* key3) {
    ScrambleBytes(out, in, n, key3);
}

// With an 18-byte key {flag, 16 multipliers, counter}: byte i uses multiplier i mod 16. A
// null key means kDefaultScrambleKey18. out and in may be the same buffer.
void ScrambleWithKey18(uint8_t* out, const uint8_t* in, size_t n, const uint8_t* key18);
inline void UnscrambleWithKey18(uint8_t* out, const uint8_t* in, size_t n, const uint8_t* key18) {
    ScrambleWithKey18(out, in, n, key18);
}
