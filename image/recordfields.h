// Field encodings that several record codecs share: frequencies, tone codes, coded references
// split over a type nibble, a number byte and a flag bit, values with a hundreds flag, texts and
// the bits of a spread field. The callers pass places inside a document-size image.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/cmcEeprom.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/radiotext.h"

namespace recfield {

inline constexpr int kMaxFrequency = 799999950;

// Brings a frequency into 0..799,999,950 (zero or negative: 0).
inline int ClampFrequency(int64_t hz) {
    if (hz <= 0) return 0;
    return hz > kMaxFrequency ? kMaxFrequency : static_cast<int>(hz);
}

inline uint32_t GetBE32(const cmcEeprom& img, int address) {
    return (static_cast<uint32_t>(imgbits::GetBE16(img, address)) << 16) |
           static_cast<uint32_t>(imgbits::GetBE16(img, address + 2));
}

inline void SetBE32(cmcEeprom& img, int address, uint32_t value) {
    imgbits::SetBE16(img, address, static_cast<int>(value >> 16));
    imgbits::SetBE16(img, address + 2, static_cast<int>(value & 0xFFFF));
}

// Bit n of a value (0 = least significant).
inline int Bit(int value, int n) {
    return (value >> n) & 1;
}

// A tone code of two image bytes (CTCSS number or DCS code). Encoding keeps the bits of the
// first byte that belong to no part of the code.
inline void DecodeTone(const cmcEeprom& img, int address, ToneCode& t) {
    const int b0 = img.GetByte(address);
    const int b1 = img.GetByte(address + 1);
    t = ToneCode{};
    t.On = (b0 & 0x80) == 0;
    t.Dcs = (b0 >> 6) & 1;
    if (t.Dcs) {
        t.DcsInv = (b0 >> 5) & 1;
        t.DcsCode = static_cast<uint16_t>((b0 & 1) * 256 + b1);
    } else {
        t.CtcssNo = static_cast<uint16_t>(b1);
    }
}

inline void EncodeTone(cmcEeprom& img, int address, const ToneCode& t) {
    int b0 = img.GetByte(address);
    int b1;
    b0 = t.On ? (b0 & ~0x80) : (b0 | 0x80);
    b0 = t.Dcs ? (b0 | 0x40) : (b0 & ~0x40);
    if (t.Dcs) {
        b1 = t.DcsCode & 0xFF;
        b0 = (b0 & ~0x01) | ((t.DcsCode >> 8) & 1);
        b0 = t.DcsInv ? (b0 | 0x20) : (b0 & ~0x20);
    } else {
        b1 = t.CtcssNo & 0xFF;
        b0 &= ~0x21;
    }
    img.SetByte(address, static_cast<uint8_t>(b0));
    img.SetByte(address + 1, static_cast<uint8_t>(b1));
}

// Some byte is neither a blank nor NUL.
template <size_t N>
bool HasText(const std::array<uint8_t, N>& text) {
    return !IsBlankText(text.data(), static_cast<int>(N));
}

template <size_t N>
void GetBytes(const cmcEeprom& img, int address, std::array<uint8_t, N>& out) {
    for (size_t k = 0; k < N; ++k) out[k] = img.GetByte(address + static_cast<int>(k));
}

template <size_t N>
void SetBytes(cmcEeprom& img, int address, const std::array<uint8_t, N>& in) {
    for (size_t k = 0; k < N; ++k) img.SetByte(address + static_cast<int>(k), in[k]);
}

// Copies n bytes of an image into part of an array (first is the array position).
template <size_t N>
void GetBytesInto(const cmcEeprom& img, int address, std::array<uint8_t, N>& out, size_t first, size_t n) {
    for (size_t k = 0; k < n; ++k) out[first + k] = img.GetByte(address + static_cast<int>(k));
}

template <size_t N>
void SetBytesFrom(cmcEeprom& img, int address, const std::array<uint8_t, N>& in, size_t first, size_t n) {
    for (size_t k = 0; k < n; ++k) img.SetByte(address + static_cast<int>(k), in[first + k]);
}

// The signalling-type bits: bits 4, 3, 2, 1, 0 of the byte hold value bits 2, 3, 0, 1, 4.
inline int GetSigTypeBits(const cmcEeprom& img, int address) {
    const int b = img.GetByte(address);
    return (Bit(b, 4) << 2) | (Bit(b, 3) << 3) | (Bit(b, 2) << 0) | (Bit(b, 1) << 1) | (Bit(b, 0) << 4);
}
inline void SetSigTypeBits(cmcEeprom& img, int address, int value) {
    imgbits::SetBits(img, address, 4, 0,
                     (Bit(value, 2) << 4) | (Bit(value, 3) << 3) | (Bit(value, 0) << 2) |
                         (Bit(value, 1) << 1) | Bit(value, 4));
}

// A 15-bit code with a flag in the top bit of its big-endian word.
inline void GetFlaggedCode(const cmcEeprom& img, int address, int32_t& flag, int32_t& code) {
    const int w = imgbits::GetBE16(img, address);
    flag = w >> 15;
    code = w & 0x7FFF;
}
inline void SetFlaggedCode(cmcEeprom& img, int address, int flag, int code) {
    imgbits::SetBE16(img, address, (Bit(flag, 0) << 15) | (code & 0x7FFF));
}

// A receive code number in the top 10 bits of a big-endian word; the low 6 bits are no field's
// and keep their values.
inline int GetRxCNoWord(const cmcEeprom& img, int address) {
    return imgbits::GetBE16(img, address) >> 6;
}
inline void SetRxCNoWord(cmcEeprom& img, int address, int value) {
    imgbits::SetBE16(img, address, (imgbits::GetBE16(img, address) & 0x3F) | ((value & 0x3FF) << 6));
}

// A value with a hundreds flag (beep and alert values): the field is the stored value plus 100
// when the flag is set; it is stored as flag = (field / 100) odd, value = (field mod 100) mod 16.
inline int HundredsFlagOf(int field) {
    return (field / 100) & 1;
}
inline int HundredsValueOf(int field) {
    return (field % 100) % 16;
}

// A coded reference (ChRef) kept as a 4-bit type (bits type_lo + 3 .. type_lo of one byte), a
// flag bit and a number byte.
struct ChRefPlace {
    int type_byte;
    int type_lo;
    int flag_byte;
    int flag_bit;
    int number_byte;
};

inline int GetChRefAt(const cmcEeprom& img, const ChRefPlace& p) {
    return EncodeChRef(imgbits::GetBits(img, p.type_byte, p.type_lo + 3, p.type_lo),
                       img.GetByte(p.number_byte), imgbits::TestBit(img, p.flag_byte, p.flag_bit));
}

inline void SetChRefAt(cmcEeprom& img, const ChRefPlace& p, int value) {
    const ChRef r = DecodeChRef(value);
    imgbits::SetBits(img, p.type_byte, p.type_lo + 3, p.type_lo, r.type);
    imgbits::SetBit(img, p.flag_byte, p.flag_bit, r.flag != 0);
    img.SetByte(p.number_byte, static_cast<uint8_t>(r.number));
}

}  // namespace recfield
