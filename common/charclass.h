// Character classes of typed keys and texts. Texts are byte strings; our code page has no
// double-byte lead bytes (UTF-8: no byte of a multi-byte sequence is an ASCII separator), so
// every scan that must skip the second byte of a double-byte character asks IsDbcsLeadByte,
// which is false for every byte.
#pragma once

#include <cstdint>

// Whether the byte begins a double-byte character of the system code page.
constexpr bool IsDbcsLeadByte(uint8_t) {
    return false;
}

// Whether the system's default language is Japanese. Never on our platform: the program's
// texts are UTF-8 and its degree mark is 0xB0.
constexpr bool IsJapaneseSystem() {
    return false;
}

constexpr bool IsPrintableAscii(int ch) {
    return ch >= 32 && ch <= 126;
}
constexpr bool IsPrintableAsciiChar(int ch) {
    return IsPrintableAscii(ch);
}

template <class T>
constexpr bool IsInRange(T value, T low, T high) {
    return low <= value && value <= high;
}

// The wide-character marker among key codes.
constexpr int kWideCharKey = 0x20000;

// Class bits of IsCharOfClasses. The byte classes test the low byte of ch; the wide-character
// marker is tested on the whole value.
enum CharClass : int {
    kClassControl = 0x1,     // below 32, or 127
    kClassDigitColon = 0x2,  // '0'..'9' and ':'
    kClassPrintable = 0x4,   // 32..126
    kClassHighByte = 0x8,    // above 160
    kClassWideChar = 0x10,   // the value 0x20000
    kClassTextChar = 0x20,   // printable, above 160, or 0x20000
    kClassEnter = 0x40,      // 13
    kClassBackspace = 0x80,  // 8
    kClassSpace = 0x100,     // ' '
    kClassPeriod = 0x200,    // '.'
    kClassMinus = 0x400,     // '-'
    kClassLetterO = 0x800,   // 'o' or 'O'
};

// Whether ch belongs to any class selected by mask.
bool IsCharOfClasses(int ch, int mask);
