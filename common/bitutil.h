// Packed 4-bit digits and bit arrays, most significant first. The caller makes sure that the
// digit or bit lies inside the array.
#pragma once

#include <cstddef>
#include <cstdint>

// Digit n of a packed array: digit 2k is the high nibble of byte k, digit 2k+1 its low one.
inline int GetNibble(const uint8_t* bytes, size_t n) {
    const uint8_t b = bytes[n / 2];
    return n % 2 == 0 ? b >> 4 : b & 0xF;
}
// Stores v & 0xF as digit n, keeping the other nibble of the byte.
inline void SetNibble(uint8_t* bytes, size_t n, int v) {
    uint8_t& b = bytes[n / 2];
    const uint8_t d = static_cast<uint8_t>(v & 0xF);
    b = n % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | d << 4) : static_cast<uint8_t>((b & 0xF0) | d);
}

// Bit n of a byte array: byte n / 8, mask 0x80 >> (n % 8).
inline bool TestBitMsb(const uint8_t* bytes, uint16_t n) {
    return (bytes[n / 8] & (0x80 >> (n % 8))) != 0;
}
inline void SetBitMsb(uint8_t* bytes, uint16_t n, bool on) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (n % 8));
    if (on)
        bytes[n / 8] |= mask;
    else
        bytes[n / 8] &= static_cast<uint8_t>(~mask);
}
