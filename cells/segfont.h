// The radio's segment font and the text form of the byte strings it shows.
//
// A character of the radio's display is a set of lit segments of the one segment geometry
// (CellHost::SegmentFontGeometry): segment i is lit when bit (count - 1 - i) of its 16-bit
// pattern is set. Codes 32..127 take their pattern from the built-in table, codes 16..31 are
// the radio's user-defined characters (16 patterns kept in the image), every other code is a
// blank.
//
// The text editor shows such byte strings percent-escaped: '%' is "%%", bytes 32..126 stand
// for themselves, bytes 16..31 and 127..255 are '%' and two upper-case hexadecimal digits, a
// byte 0..15 ends the text. The escaped text is pure ASCII; the unescaping reads UTF-8
// characters, so a typed U+0080..U+00FF gives the byte of that value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/cmcBuff.h"

class cmcCellCapsule;

// The patterns of codes 32..127, in code order.
inline constexpr std::array<uint16_t, 96> SegmentFontGlyphs = {
    0x0000, 0x0042, 0x0140, 0x075A, 0x2D5A, 0x0924, 0x3699, 0x0020,  //  32
    0x0021, 0x0084, 0x00FF, 0x005A, 0x0004, 0x0018, 0x0001, 0x0024,  //  40
    0x3F24, 0x1800, 0x3618, 0x3C18, 0x1918, 0x2D18, 0x2F18, 0x3800,  //  48
    0x3F18, 0x3D18, 0x3230, 0x0D11, 0x0424, 0x0418, 0x0481, 0x300A,  //  56
    0x3E12, 0x3B18, 0x3C4A, 0x2700, 0x3C42, 0x2718, 0x2318, 0x2F08,  //  64
    0x1B18, 0x2442, 0x1E00, 0x0331, 0x0700, 0x1BA0, 0x1B81, 0x3F00,  //  72
    0x3318, 0x3F01, 0x3319, 0x2C88, 0x2042, 0x1F00, 0x0324, 0x1B05,  //  80
    0x00A5, 0x00A2, 0x2424, 0x2700, 0x0081, 0x3C00, 0x0005, 0x0400,  //  88
    0x0080, 0x3E18, 0x0F18, 0x0618, 0x1E18, 0x3718, 0x2318, 0x3D18,  //  96
    0x0B18, 0x0002, 0x1E00, 0x0331, 0x0042, 0x0A1A, 0x0A18, 0x0E18,  // 104
    0x3318, 0x3918, 0x0218, 0x2C88, 0x0718, 0x0E00, 0x0324, 0x0E02,  // 112
    0x00A5, 0x1D18, 0x2424, 0x2700, 0x0042, 0x3C00, 0x2000, 0x0405,  // 120
};

// The 16 user-defined patterns, for codes 16..31.
using SegUserGlyphs = std::array<uint16_t, 16>;

// The user patterns from their image bytes (big-endian words; code k uses bytes 2(k - 16) and
// 2(k - 16) + 1). Only the bytes handed in are read: a pattern beyond them is blank.
SegUserGlyphs UserGlyphsFromBytes(std::span<const uint8_t> bytes);

// The pattern of a character code: the table for 32..127, the user patterns for 16..31, 0 (a
// blank) for every other code.
uint16_t SegmentGlyphOf(int code, const SegUserGlyphs& user_glyphs);

// ---- Character classes ----

constexpr bool IsUserCharCode(int code) {
    return code >= 16 && code <= 31;
}
constexpr bool NeedsPercentEscape(int code) {
    return (code >= 16 && code <= 31) || (code >= 127 && code <= 255);
}
constexpr bool IsTextOrHighChar(int code) {
    return code >= 32 && code <= 255;
}
constexpr bool IsNibbleValue(int code) {
    return code >= 0 && code <= 15;
}

// ---- Percent escaping ----

// The escaped text of at most the first 1024 bytes; the first byte 0..15 ends it.
std::string EscapePercentText(const cmcBuff& bytes);
// The bytes of at most the first 1024 characters of an escaped (UTF-8) text: "%%" is '%';
// '%' and two hexadecimal digits (either case) is that byte unless it is 0..15, when the '%'
// stands alone and the digits are read as characters; any other '%' is '%'; characters
// 32..126 give themselves, U+0080..U+00FF the byte of that value, anything else a blank.
cmcBuff UnescapePercentText(std::string_view text);

// ---- Drawing ----

// Draws the 0-terminated text (at most text.size() bytes) into the capsule's cell rectangle in
// the segment font: a characters a row, b rows, characters from n on in olive, the rest in the
// canvas's font colour (saved and restored). Nothing is drawn without a canvas or a geometry,
// when a, b or the geometry's extent is 0, or when the cell is smaller than one character.
// The capsule's display text is left alone.
void DrawSegText(cmcCellCapsule& capsule, std::span<const uint8_t> text, int n, int a, int b,
                 const SegUserGlyphs& user_glyphs);
// The narrow and wide names the cells use; both are DrawSegText.
void DrawSegTextNarrow(cmcCellCapsule& capsule, std::span<const uint8_t> text, int n, int a, int b,
                       const SegUserGlyphs& user_glyphs);
void DrawSegTextWide(cmcCellCapsule& capsule, std::span<const uint8_t> text, int n, int a, int b,
                     const SegUserGlyphs& user_glyphs);
