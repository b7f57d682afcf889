// Big-endian words and bits at fixed places of a memory image. The places are the program's
// own constants; callers make sure the image is large enough (a document-size image) first,
// so an address outside it is a program defect.
#pragma once

#include <cstdint>

#include "common/bitutil.h"
#include "common/cmcEeprom.h"
#include "common/fatal.h"

namespace imgbits {

inline int GetBE16(const cmcEeprom& img, int address) {
    return (img.GetByte(address) << 8) | img.GetByte(address + 1);
}

inline void SetBE16(cmcEeprom& img, int address, int value) {
    img.SetByte(address, static_cast<uint8_t>((value >> 8) & 0xFF));
    img.SetByte(address + 1, static_cast<uint8_t>(value & 0xFF));
}

// Bit `bit` (7 = most significant) of one byte.
inline bool TestBit(const cmcEeprom& img, int address, int bit) {
    return (img.GetByte(address) >> bit) & 1;
}

inline void SetBit(cmcEeprom& img, int address, int bit, bool on) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    const uint8_t b = img.GetByte(address);
    img.SetByte(address, on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask));
}

// Bits hi..lo of one byte as a number (hi >= lo, bit 7 = most significant).
inline int GetBits(const cmcEeprom& img, int address, int hi, int lo) {
    return (img.GetByte(address) >> lo) & ((1 << (hi - lo + 1)) - 1);
}

// Writes the low bits of value into bits hi..lo of one byte, keeping the other bits.
inline void SetBits(cmcEeprom& img, int address, int hi, int lo, int value) {
    const int mask = ((1 << (hi - lo + 1)) - 1) << lo;
    const int b = img.GetByte(address);
    img.SetByte(address, static_cast<uint8_t>((b & ~mask) | ((value << lo) & mask)));
}

// Bit n of a bit list that starts at `base`, most significant bit of the first byte first.
inline bool TestListBit(const cmcEeprom& img, int base, int n) {
    if (!img.IsValidAddress(base + n / 8)) FatalDefect("Out of EEPROM image address (bit list).");
    return TestBitMsb(img.Bytes() + base, static_cast<uint16_t>(n));
}

inline void SetListBit(cmcEeprom& img, int base, int n, bool on) {
    if (!img.IsValidAddress(base + n / 8)) FatalDefect("Out of EEPROM image address (bit list).");
    SetBitMsb(img.Bytes() + base, static_cast<uint16_t>(n), on);
}

}  // namespace imgbits
