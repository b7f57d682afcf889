// Small text helpers on byte strings: fields of separated texts, blanks, copies, hexadecimal
// text and typed numbers. Scans never split a double-byte character (IsDbcsLeadByte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/cmcBuff.h"

// Field n (from 0) of the text split at the separator; field 0 is always there. None when the
// text has fewer than n + 1 fields.
std::optional<std::string> ExtractField(std::string_view text, char separator, int n);
// The same, splitting at any byte of the separator set.
std::optional<std::string> ExtractFieldAnyOf(std::string_view text, std::string_view separators, int n);

// The text after its leading spaces and tabs.
std::string_view SkipBlanks(std::string_view text);
// Removes leading and trailing spaces and tabs.
void TrimBlanks(std::string& text);
// Removes every space and tab.
void RemoveBlanks(std::string& text);

// A copy of a C text; null gives an empty text.
std::string DupText(const char* text);
// The first n bytes of the text (fewer when it is shorter); null gives an empty text.
std::string DupTextN(const char* text, size_t n);

// Every "&" becomes "&&", so a caption shows the ampersand instead of marking a shortcut.
std::string DoubleAmpersands(std::string_view text);

// The text (UTF-8, our code page) as UTF-16 characters; bytes that are not UTF-8 become
// U+FFFD. Its size in bytes is 2 per character.
std::u16string ToWideText(std::string_view text);

// Each byte as two upper-case hexadecimal digits.
std::string TextToHex(std::string_view text);
// Each pair of digits from the start as one byte (a last single digit counts alone); a 00
// pair adds nothing. None when a pair is not hexadecimal.
std::optional<std::string> HexToText(std::string_view hex);
// The bytes of the hexadecimal digits of the text (either case), other characters skipped,
// high digit first; an odd last digit is the high nibble of a last byte.
cmcBuff HexTextToBuff(std::string_view text);
// '0'..'9' for 0..9, 'A'..'F' for 10..15, -1 above; only the low byte of v counts.
int HexDigit(int v);
// The two digit characters of a byte, the high digit in the upper byte.
uint16_t ByteToHexPair(uint8_t byte);

// A decimal number at the start of the text as the C library's atoi reads it: blanks and tabs,
// an optional sign, digits, the rest ignored; 0 when there are none or the digits do not fit
// an int. Independent of the locale.
int LeadingNumber(std::string_view text);

// The integer of a typed text: every character but digits, '.' and '-' removed, the first 9
// of the rest read as a decimal number (the longest readable start; 0 when none), rounded
// half away from zero. Independent of the locale.
int ParseRoundedNumber(std::string_view text);

// A text (typically from the text table) with each "%s" and "%d" replaced by the next of
// `args`, in order; any other '%', and those beyond the arguments, stand as they are. The
// text is never used as a printf format.
std::string FormatTextArgs(std::string_view text, std::initializer_list<std::string_view> args);

// A real number with a fixed count of decimals, as "%<width>.<decimals>f" would give it but
// independent of the locale (the point is always '.'): rounded to the decimals, blanks in
// front up to `width` characters. A value that is no number gives "nan" or "inf".
std::string FormatFixed(double value, int decimals, int width = 0);
