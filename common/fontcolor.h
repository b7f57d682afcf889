// Colours and fonts as the cells, sheets and text table describe them, free of Qt. They are
// turned into QColor/QFont only where something is painted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A colour value of the class library: 0x00BBGGRR for a fixed colour, 0x80000000 plus the
// system colour index (the COLOR_* numbers: 5 window, 8 window text, 15 button face, ...)
// for a colour of the desktop's palette.
using TColor = uint32_t;

constexpr TColor kSystemColorBase = 0x80000000u;

constexpr TColor RgbColor(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 | static_cast<TColor>(blue) << 16;
}
constexpr bool IsSystemColor(TColor c) {
    return (c & 0xFF000000u) == kSystemColorBase;
}
// The system colour index of a system colour (meaningful only when IsSystemColor).
constexpr int SystemColorIndex(TColor c) {
    return static_cast<int>(c & 0xFFu);
}
constexpr uint8_t ColorRed(TColor c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t ColorGreen(TColor c) {
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t ColorBlue(TColor c) {
    return static_cast<uint8_t>(c >> 16);
}

// The named colours (the names the text table uses, see LookupColorName).
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clBlack = 0x000000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clGray = 0x808080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clPurple = 0x800080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clTeal = 0x808000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBackground = kSystemColorBase + 1;
constexpr TColor clActiveCaption = kSystemColorBase + 2;
constexpr TColor clInactiveCaption = kSystemColorBase + 3;
constexpr TColor clMenu = kSystemColorBase + 4;
constexpr TColor clWindow = kSystemColorBase + 5;
constexpr TColor clWindowFrame = kSystemColorBase + 6;
constexpr TColor clMenuText = kSystemColorBase + 7;
constexpr TColor clWindowText = kSystemColorBase + 8;
constexpr TColor clCaptionText = kSystemColorBase + 9;
constexpr TColor clActiveBorder = kSystemColorBase + 10;
constexpr TColor clInactiveBorder = kSystemColorBase + 11;
constexpr TColor clAppWorkSpace = kSystemColorBase + 12;
constexpr TColor clHighlight = kSystemColorBase + 13;
constexpr TColor clHighlightText = kSystemColorBase + 14;
constexpr TColor clBtnFace = kSystemColorBase + 15;
constexpr TColor clBtnShadow = kSystemColorBase + 16;
constexpr TColor clGrayText = kSystemColorBase + 17;
constexpr TColor clBtnText = kSystemColorBase + 18;
constexpr TColor clInactiveCaptionText = kSystemColorBase + 19;
constexpr TColor clBtnHighlight = kSystemColorBase + 20;

// Character sets of a font (the values of the Windows charset numbers).
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SYMBOL_CHARSET = 2;
constexpr uint8_t MAC_CHARSET = 77;
constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr uint8_t HANGEUL_CHARSET = 129;
constexpr uint8_t JOHAB_CHARSET = 130;
constexpr uint8_t GB2312_CHARSET = 134;
constexpr uint8_t CHINESEBIG5_CHARSET = 136;
constexpr uint8_t GREEK_CHARSET = 161;
constexpr uint8_t TURKISH_CHARSET = 162;
constexpr uint8_t VIETNAMESE_CHARSET = 163;
constexpr uint8_t HEBREW_CHARSET = 177;
constexpr uint8_t ARABIC_CHARSET = 178;
constexpr uint8_t BALTIC_CHARSET = 186;
constexpr uint8_t RUSSIAN_CHARSET = 204;
constexpr uint8_t THAI_CHARSET = 222;
constexpr uint8_t EASTEUROPE_CHARSET = 238;
constexpr uint8_t OEM_CHARSET = 255;

// Style bits of a font.
using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 0x1;
constexpr TFontStyles fsItalic = 0x2;
constexpr TFontStyles fsUnderline = 0x4;
constexpr TFontStyles fsStrikeOut = 0x8;

enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// A font description as the class library keeps it. Height and size are two views of one
// value, linked through a fixed 96 pixels per inch as on the desktop the layouts were made
// for: the height is the character height in pixels (the class library writes it as a
// negative height; a negative value given here means the same), the size is in points.
class TFont {
public:
    static constexpr int kPixelsPerInch = 96;
    static constexpr int kMaxHeight = 16384;

    // Face name; empty means the program's own face (DejaVu Sans, `ToQFont`), whatever the
    // desktop's default face is.
    std::string name;
    uint8_t charset = DEFAULT_CHARSET;
    TColor color = clWindowText;
    TFontStyles style = 0;
    TFontPitch pitch = TFontPitch::fpDefault;

    // Character height in pixels, 1..kMaxHeight.
    int Height() const { return height_; }
    // Takes |h|, kept within 1..kMaxHeight.
    void SetHeight(int h);
    // Size in points, rounded from the height.
    int Size() const;
    // Sets the height from |points|, rounded.
    void SetSize(int points);

    bool operator==(const TFont&) const = default;

private:
    int height_ = 12;  // 9 points
};

// The destination takes every property of the source (and its height) when both exist.
void CopyFont(TFont* destination, const TFont* source);

// 0 and the colour when the name is one of the 38 colour names (clAqua .. clBtnHighlight,
// matched exactly, no blanks trimmed), else 1 and the colour unchanged.
int LookupColorName(std::string_view name, TColor* colour);

// Applies a font description of up to seven comma-separated fields to a font: charset name,
// face name, colour name, height, size, style words joined by "+", pitch. A missing field
// ends the parsing; a field that does not parse leaves its property. A height or size of
// "%n" is n percent of the current value (at least 1); a plain 0 leaves it.
void ParseFontText(std::string_view description, TFont* font);
