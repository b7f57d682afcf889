/*
 * Draws byte strings as lit segments on a cell's canvas and converts such strings to and from
 * percent-escaped text. UserGlyphsFromBytes prepares the user patterns once; DrawSegText then
 * turns each byte into a pattern with SegmentGlyphOf and fills the triangles of its set bits,
 * scaled from the host's shared geometry. The two text conversions do not touch the drawing and
 * share only the length limit and the character classes.
 */
#include "cells/segfont.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "cells/cellcanvas.h"
#include "cells/cellcapsule.h"
#include "cells/cellhost.h"
#include "common/fontcolor.h"

SegUserGlyphs UserGlyphsFromBytes(std::span<const uint8_t> bytes) {
    SegUserGlyphs glyphs{};
    // Both bytes of a word must be present, so an odd last byte is ignored: five bytes fill glyphs
    // 0 and 1 and leave the other fourteen 0.
    for (size_t k = 0; k < glyphs.size() && 2 * k + 1 < bytes.size(); ++k)
        glyphs[k] = static_cast<uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]);
    return glyphs;
}

uint16_t SegmentGlyphOf(int code, const SegUserGlyphs& user_glyphs) {
    // The table starts at code 32: 'A' (65) takes entry 33, the pattern 0x3B18.
    if (code >= 32 && code <= 127) return SegmentFontGlyphs[static_cast<size_t>(code - 32)];
    if (IsUserCharCode(code)) return user_glyphs[static_cast<size_t>(code - 16)];
    return 0;
}

// ---- Percent escaping ----

namespace {

// Counts source bytes when escaping, where the result can grow to 3072 characters, and decoded
// characters when unescaping, where each escape uses up two or three of them.
constexpr int kEscapeLimit = 1024;

int HexValue(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

}  // namespace

std::string EscapePercentText(const cmcBuff& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    const int n = std::min(bytes.Length(), kEscapeLimit);
    for (int i = 0; i < n; ++i) {
        const uint8_t b = bytes.Data()[i];
        if (IsNibbleValue(b)) break;
        if (b == '%') {
            text += "%%";
        } else if (NeedsPercentEscape(b)) {
            text += '%';
            // High digit first: byte 0xB0 becomes "%B0".
            text += kHex[b >> 4];
            text += kHex[b & 0xF];
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

cmcBuff UnescapePercentText(std::string_view text) {
    // Characters, not bytes: malformed UTF-8 reads as U+FFFD, which gives a blank.
    std::u32string chars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                               .toStdU32String();
    // The cut comes before the escapes are read, so one that straddles the limit loses its digits
    // and its '%' is taken as a plain '%'.
    if (chars.size() > kEscapeLimit) chars.resize(kEscapeLimit);
    cmcBuff bytes;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'%') {
            // Tested before the digits, so that "%%41" gives the three characters "%41" and not
            // '%' followed by 'A'.
            if (i + 1 < chars.size() && chars[i + 1] == U'%') {
                bytes.AppendByte('%');
                ++i;
                continue;
            }
            if (i + 2 < chars.size()) {
                const int high = HexValue(chars[i + 1]);
                const int low = HexValue(chars[i + 2]);
                // A byte 0..15 would end the text when it is escaped again, so "%0A" stays as the
                // characters '%', '0' and 'A'.
                if (high >= 0 && low >= 0 && !IsNibbleValue(high * 16 + low)) {
                    bytes.AppendByte(static_cast<uint8_t>(high * 16 + low));
                    i += 2;
                    continue;
                }
            }
            bytes.AppendByte('%');
        } else if ((c >= 32 && c <= 126) || (c >= 0x80 && c <= 0xFF)) {
            bytes.AppendByte(static_cast<uint8_t>(c));
        } else {
            bytes.AppendByte(' ');
        }
    }
    return bytes;
}

// ---- Drawing ----

void DrawSegText(cmcCellCapsule& capsule, std::span<const uint8_t> text, int n, int a, int b,
                 const SegUserGlyphs& user_glyphs) {
    CellCanvas* canvas = capsule.Canvas;
    const SegFontGeometry* geometry = TheCellHost().SegmentFontGeometry();
    if (canvas == nullptr || geometry == nullptr) return;
    // A text shorter than a row spreads over the full width: with n = 5 and a = 10 the cell is
    // divided into 5 columns. The lowered a also decides where rows wrap, and n = 0 draws nothing.
    if (n < a) a = n;
    if (a <= 0 || b <= 0) return;
    const WinRect& r = capsule.CellRect;
    const int cw = r.Width() / a;
    const int rh = r.Height() / b;
    const double gx = static_cast<double>(geometry->maxX) - geometry->minX;
    const double gy = static_cast<double>(geometry->maxY) - geometry->minY;
    if (cw <= 0 || rh <= 0 || gx <= 0 || gy <= 0) return;

    // The character fills at most 0.8 of its slot in both directions without distortion. For a
    // slot of 40 x 40 and a geometry of 10 x 20, s = min(3.2, 1.6) = 1.6 and the column step w is
    // 20, not 40: when the height is the limit, the characters close up to the left.
    const double s = std::min(0.8 * cw / gx, 0.8 * rh / gy);
    const int w = static_cast<int>(s * gx / 0.8);
    const int left = r.left + static_cast<int>(w * 0.1);
    const int top = r.top + static_cast<int>(rh * 0.1);
    const int count = static_cast<int>(geometry->segments.size());

    const TColor saved_brush = canvas->BrushColor();
    canvas->SetBrushColor(canvas->FontColor());
    std::array<CellPoint, 3> points;
    for (size_t m = 0; m < text.size() && text[m] != 0; ++m) {
        const int column = static_cast<int>(m % static_cast<size_t>(a));
        const size_t row = m / static_cast<size_t>(a);
        if (row >= static_cast<size_t>(b)) break;
        // Stands before the blank test because the brush is switched just once: if character n is
        // a blank, the ones after it must still turn olive.
        if (static_cast<int64_t>(m) == n) canvas->SetBrushColor(clOlive);
        const uint16_t pattern = SegmentGlyphOf(text[m], user_glyphs);
        if (pattern == 0) continue;
        const int x0 = left + w * column;
        const int y0 = top + rh * static_cast<int>(row);
        for (int i = 0; i < count; ++i) {
            const int bit = count - 1 - i;
            // Segments whose bit lies beyond the 16-bit pattern stay dark: with 18 segments, the
            // first two would need bits 17 and 16.
            if (bit >= 16 || (pattern >> bit & 1) == 0) continue;
            for (const SegFontGeometry::Triangle& triangle : geometry->segments[static_cast<size_t>(i)]) {
                for (size_t k = 0; k < 3; ++k)
                    points[k] = {static_cast<int>(triangle[k].x * s) + x0, static_cast<int>(triangle[k].y * s) + y0};
                canvas->FillPolygon(points);
            }
        }
    }
    canvas->SetBrushColor(saved_brush);
}

void DrawSegTextNarrow(cmcCellCapsule& capsule, std::span<const uint8_t> text, int n, int a, int b,
                       const SegUserGlyphs& user_glyphs) {
    DrawSegText(capsule, text, n, a, b, user_glyphs);
}

void DrawSegTextWide(cmcCellCapsule& capsule, std::span<const uint8_t> text, int n, int a, int b,
                     const SegUserGlyphs& user_glyphs) {
    DrawSegText(capsule, text, n, a, b, user_glyphs);
}
