/*
 * Turns short byte texts into fields, trimmed or escaped copies, hexadecimal and numbers, keeping
 * no state between calls. The two field functions differ only in the test they hand to FieldOf,
 * while HexValue and HexDigit are the one-digit steps under the conversions in each direction.
 * Splitting, trimming and ampersand doubling step over a double-byte character as a whole, because
 * its second byte can have the value of an ordinary character. Unreadable input gives nullopt or 0
 * or is skipped, depending on the function.
 */
#include "common/textutil.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/charclass.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits at bytes for which is_separator holds, never at the second byte of a double-byte
// character.
template <class IsSeparator>
std::optional<std::string> FieldOf(std::string_view text, int n, IsSeparator is_separator) {
    // A negative n would never equal the field counter, so it is answered before scanning.
    if (n < 0) return std::nullopt;
    int field = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The second byte may equal a separator, so it is jumped over. A lead byte at the very end
        // just ends the loop and stays in the last field.
        if (IsDbcsLeadByte(static_cast<uint8_t>(text[i]))) {
            ++i;
            continue;
        }
        if (is_separator(text[i])) {
            // Neighbouring separators enclose an empty field: in "a,b,,c" field 2 starts at 4 and
            // ends at the comma at 4, which gives "".
            if (field == n) return std::string(text.substr(start, i - start));
            ++field;
            start = i + 1;
        }
    }
    // The last field has no separator behind it. An empty text therefore still has field 0, which
    // is empty.
    if (field == n) return std::string(text.substr(start));
    return std::nullopt;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> ExtractField(std::string_view text, char separator, int n) {
    return FieldOf(text, n, [separator](char c) { return c == separator; });
}

std::optional<std::string> ExtractFieldAnyOf(std::string_view text, std::string_view separators, int n) {
    return FieldOf(text, n, [separators](char c) { return separators.find(c) != std::string_view::npos; });
}

std::string_view SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

void TrimBlanks(std::string& text) {
    // SkipBlanks returns a view into this same text, so only its size is used, and that is
    // computed before erase moves the bytes.
    text.erase(0, text.size() - SkipBlanks(text).size());
    // The end of the last character that is not a blank; a blank that is the second byte of a
    // double-byte character counts as part of that character.
    size_t keep = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDbcsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
            // Moves on to the second byte and keeps both: a lead byte at 3 leaves i at 4 and keep
            // at 5.
            keep = ++i + 1;
        } else if (!IsBlank(text[i])) {
            keep = i + 1;
        }
    }
    // keep is still 0 when nothing but blanks was found, which empties the text.
    text.resize(keep);
}

void RemoveBlanks(std::string& text) {
    std::erase_if(text, IsBlank);
}

std::string DupText(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

std::string DupTextN(const char* text, size_t n) {
    if (text == nullptr) return {};
    // The bound is tested before the byte is read, so the source needs no terminating zero when it
    // holds at least n bytes.
    size_t len = 0;
    while (len < n && text[len] != '\0') ++len;
    return std::string(text, len);
}

std::string DoubleAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDbcsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
            // Copies the lead byte here and leaves the second byte to the common append below, so
            // a second byte equal to '&' is not doubled.
            out += text[i++];
        } else if (text[i] == '&') {
            out += '&';
        }
        out += text[i];
    }
    return out;
}

std::u16string ToWideText(std::string_view text) {
    // The length is passed along, so a zero byte inside the text does not end it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

std::string TextToHex(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        // For 0x4A the pair is 0x3441: '4' in the upper byte goes out first, then 'A'.
        const uint16_t pair = ByteToHexPair(static_cast<uint8_t>(c));
        out += static_cast<char>(pair >> 8);
        out += static_cast<char>(pair & 0xFF);
    }
    return out;
}

std::optional<std::string> HexToText(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        // The last group may be a single digit: "4A5" gives the bytes 0x4A and 0x05.
        const size_t len = std::min<size_t>(2, hex.size() - i);
        int value = 0;
        for (size_t k = 0; k < len; ++k) {
            const int d = HexValue(hex[i + k]);
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        // A zero byte is dropped, not stored, so "410042" gives "AB".
        if (value != 0) out += static_cast<char>(value);
    }
    return out;
}

cmcBuff HexTextToBuff(std::string_view text) {
    cmcBuff out;
    // The high digit waiting for its partner, or -1 when none waits. Skipped characters leave it
    // alone, so "1 2G3" gives 0x12 and then 0x30.
    int high = -1;
    for (char c : text) {
        const int d = HexValue(c);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            out.AppendByte(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0) out.AppendByte(static_cast<uint8_t>(high << 4));
    return out;
}

int HexDigit(int v) {
    // Masking makes 0x105 count as 5, and turns -1 into 255, which is refused below.
    const int b = v & 0xFF;
    if (b > 15) return -1;
    return "0123456789ABCDEF"[b];
}

uint16_t ByteToHexPair(uint8_t byte) {
    // Both halves lie in 0..15, so HexDigit cannot return -1 here and spoil the pair.
    return static_cast<uint16_t>(HexDigit(byte >> 4) << 8 | HexDigit(byte & 0xF));
}

int LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a '+'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A digit must follow at once. Without this test from_chars would take a second sign itself
    // and read "+-5" as -5.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    if (error != std::errc()) return 0;
    // value is never negative here, so changing its sign cannot overflow.
    return negative ? -value : value;
}

int ParseRoundedNumber(std::string_view text) {
    std::string kept;
    for (char c : text) {
        // Only kept characters count towards the 9: "1,234.5 km" becomes "1234.5" and rounds to
        // 1235.
        if (kept.size() == 9) break;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept += c;
    }
    double value = 0;
    // Reading stops at the first character that does not fit, so "12-3" gives 12 and "1.2.3" gives
    // 1.2.
    const auto result = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (result.ec != std::errc()) return 0;
    return static_cast<int>(std::round(value));  // 9 characters stay well inside int
}

std::string FormatTextArgs(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd') &&
            arg != args.end()) {
            // The argument goes straight to the output and is not scanned again, so a "%s" inside
            // it stays as text.
            out += *arg++;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string FormatFixed(double value, int decimals, int width) {
    // The limit of 17 also bounds the buffer below: sign, 309 digits, point and 17 decimals make
    // 328 characters.
    decimals = std::clamp(decimals, 0, 17);
    std::string out;
    if (std::isnan(value)) {
        out = "nan";
    } else if (std::isinf(value)) {
        out = value < 0 ? "-inf" : "inf";
    } else {
        char text[400];  // the largest double written in full, with its decimals
        const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        out.assign(text, r.ptr);
    }
    // A width not above the length changes nothing; 3.14159 with 2 decimals and width 8 gives four
    // blanks and "3.14".
    if (width > static_cast<int>(out.size())) out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    return out;
}
