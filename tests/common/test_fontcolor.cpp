/*
 * Checks colour values, font measures, colour names and the comma-separated font text that changes
 * a font in place. The parsing tests go through Parsed, which applies a text to a fresh BaseFont,
 * so a field that was skipped or rejected shows up as the base value. Heights are the common
 * measure: sizes and percentages are both checked by the height they lead to.
 */
#include <gtest/gtest.h>

#include "common/fontcolor.h"

TEST(TColor, FixedAndSystemColours) {
    // Red is the lowest byte and blue the third: clRed is 0x0000FF and clNavy 0x800000.
    EXPECT_EQ(RgbColor(0xFF, 0, 0), clRed);
    EXPECT_EQ(ColorBlue(clNavy), 0x80);
    EXPECT_EQ(ColorRed(clOlive), 0x80);
    EXPECT_EQ(ColorGreen(clOlive), 0x80);
    EXPECT_FALSE(IsSystemColor(clWhite));
    // A system colour has the top bit set and its index in the low bits: clBtnFace is 0x8000000F,
    // hence index 15.
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_EQ(SystemColorIndex(clBtnFace), 15);
    EXPECT_EQ(SystemColorIndex(clWindowText), 8);
}

// Only one measure is kept, and size is height * 72 / 96. A height of 12 gives size 9, and size 8
// gives height 11, which reads back as 8.25 and rounds to 8.
TEST(TFont, HeightAndSizeAreOneValueAt96PixelsPerInch) {
    TFont f;
    EXPECT_EQ(f.Height(), 12);
    EXPECT_EQ(f.Size(), 9);
    f.SetSize(8);
    EXPECT_EQ(f.Height(), 11);  // 10.67 rounded
    EXPECT_EQ(f.Size(), 8);
    f.SetHeight(-16);  // the class library's negative character height
    EXPECT_EQ(f.Height(), 16);
    EXPECT_EQ(f.Size(), 12);
    // Heights are held within 1..kMaxHeight, so zero becomes 1 and not an invisible font.
    f.SetHeight(0);
    EXPECT_EQ(f.Height(), 1);
    f.SetHeight(1 << 30);
    EXPECT_EQ(f.Height(), TFont::kMaxHeight);
    // The smallest int has no positive counterpart in int, so its sign can't simply be flipped. It
    // must still end at the upper limit.
    f.SetSize(-2147483647 - 1);
    EXPECT_EQ(f.Height(), TFont::kMaxHeight);
}

TEST(TFont, CopyFontTakesEverythingWhenBothExist) {
    TFont src;
    src.name = "Courier";
    src.charset = SHIFTJIS_CHARSET;
    src.color = clRed;
    src.style = fsBold | fsItalic;
    src.pitch = TFontPitch::fpFixed;
    src.SetHeight(20);
    TFont dst;
    CopyFont(&dst, &src);
    EXPECT_EQ(dst, src);
    // A null on either side makes the copy do nothing: dst keeps its values here, and the last
    // call only has to return.
    CopyFont(&dst, nullptr);
    EXPECT_EQ(dst, src);
    CopyFont(nullptr, &src);
}

TEST(LookupColorName, TheThirtyEightNamesExactly) {
    const std::pair<const char*, TColor> names[] = {
        {"clAqua", 0xFFFF00},
        {"clBlack", 0},
        {"clBlue", 0xFF0000},
        {"clDkGray", 0x808080},
        {"clFuchsia", 0xFF00FF},
        {"clGray", 0x808080},
        {"clGreen", 0x008000},
        {"clLime", 0x00FF00},
        {"clLtGray", 0xC0C0C0},
        {"clMaroon", 0x000080},
        {"clNavy", 0x800000},
        {"clOlive", 0x008080},
        {"clPurple", 0x800080},
        {"clRed", 0x0000FF},
        {"clSilver", 0xC0C0C0},
        {"clTeal", 0x808000},
        {"clWhite", 0xFFFFFF},
        {"clYellow", 0x00FFFF},
        {"clBackground", 0x80000001},
        {"clActiveCaption", 0x80000002},
        {"clInactiveCaption", 0x80000003},
        {"clMenu", 0x80000004},
        {"clWindow", 0x80000005},
        {"clWindowFrame", 0x80000006},
        {"clMenuText", 0x80000007},
        {"clWindowText", 0x80000008},
        {"clCaptionText", 0x80000009},
        {"clActiveBorder", 0x8000000A},
        {"clInactiveBorder", 0x8000000B},
        {"clAppWorkSpace", 0x8000000C},
        {"clHighlight", 0x8000000D},
        {"clHightlightText", 0x8000000E},
        {"clBtnFace", 0x8000000F},
        {"clBtnShadow", 0x80000010},
        {"clGrayText", 0x80000011},
        {"clBtnText", 0x80000012},
        {"clInactiveCaptionText", 0x80000013},
        {"clBtnHighlight", 0x80000014},
    };
    static_assert(std::size(names) == 38);
    for (const auto& [name, value] : names) {
        // The odd start value shows whether the lookup wrote to c. A known name returns 0 and sets
        // it; an unknown one returns 1 and must leave it alone.
        TColor c = 0x12345678;
        EXPECT_EQ(LookupColorName(name, &c), 0) << name;
        EXPECT_EQ(c, value) << name;
    }
    // Names match exactly, so a different case or a blank at either end is enough to miss.
    for (const char* bad : {"clred", " clRed", "clRed ", "", "clNone"}) {
        TColor c = 0x12345678;
        EXPECT_EQ(LookupColorName(bad, &c), 1) << bad;
        EXPECT_EQ(c, 0x12345678u);
    }
}

namespace {

// The charset, italic style, fixed pitch and height of 20 are the values the tests expect back
// when a field is left out.
TFont BaseFont() {
    TFont f;
    f.name = "Base";
    f.charset = SHIFTJIS_CHARSET;
    f.color = clBlack;
    f.SetHeight(20);
    f.style = fsItalic;
    f.pitch = TFontPitch::fpFixed;
    return f;
}

TFont Parsed(const char* text) {
    TFont f = BaseFont();
    ParseFontText(text, &f);
    return f;
}

}  // namespace

TEST(ParseFontText, FieldsInOrder) {
    // The fields are charset, name, colour, height, size, style and pitch. An empty charset keeps
    // the old one, and %150 scales the base height of 20 to 30.
    TFont f = Parsed(",Courier New,clRed,%150");
    EXPECT_EQ(f.name, "Courier New");
    EXPECT_EQ(f.color, clRed);
    EXPECT_EQ(f.Height(), 30);
    EXPECT_EQ(f.charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(f.style, fsItalic);
    EXPECT_EQ(f.pitch, TFontPitch::fpFixed);

    // Blanks around the charset are dropped, but the colour field is taken as it stands. Text
    // after the seventh field has no effect.
    f = Parsed(" ANSI_CHARSET  ,  Sans , clBlue,12,,fsBold + fsUnderline,fpVariable,ignored");
    EXPECT_EQ(f.charset, ANSI_CHARSET);
    EXPECT_EQ(f.name, "Sans ");   // leading blanks only
    EXPECT_EQ(f.color, clBlack);  // " clBlue" is not a colour name
    EXPECT_EQ(f.Height(), 12);
    EXPECT_EQ(f.style, fsBold | fsUnderline);
    EXPECT_EQ(f.pitch, TFontPitch::fpVariable);

    f = Parsed("ANSI_CHARSETX");
    EXPECT_EQ(f.charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(f.name, "Base");  // the missing field ends the parsing

    // The comma makes a name field that is present but empty, and that clears the name, unlike the
    // text above without a comma.
    f = Parsed("OEM_CHARSET,");
    EXPECT_EQ(f.charset, OEM_CHARSET);
    EXPECT_EQ(f.name, "");
}

TEST(ParseFontText, HeightAndSize) {
    // A plain 0 or a non-number leaves the height at 20, but %0 is a real result and is raised to
    // 1. A plain -16 counts as 16, while %-50 gives -10 and ends at 1. In the fifth field 12 is a
    // size, so the height is 12 * 96 / 72 = 16. The size is applied after the height, so 10
    // followed by %0 gives 1.
    const struct {
        const char* text;
        int height;
    } cases[] = {
        {",,,%0", 1},    {",,,0", 20},     {",,,abc", 20},
        {",,,-16", 16},  {",,,%50", 10},   {",,,% 1", 1},
        {",,,%-50", 1},  {",,, 14px", 14}, {",,,99999999999", TFont::kMaxHeight},
        {",,,,12", 16},  {",,,,%200", 40}, {",,,,0", 20},
        {",,,10,%0", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.text).Height(), c.height) << c.text;
}

TEST(ParseFontText, StyleWords) {
    // One known word is enough to replace the whole style, so the base italic is gone. Unknown
    // words beside a known one are skipped, as in the x+ case below.
    EXPECT_EQ(Parsed(",,,,,fsBold").style, fsBold);
    EXPECT_EQ(Parsed(",,,,,nonsense").style, fsItalic);  // no known word: unchanged
    EXPECT_EQ(Parsed(",,,,,").style, fsItalic);
    EXPECT_EQ(Parsed(",,,,,x+fsStrikeOut+fsItalic").style, fsStrikeOut | fsItalic);
    EXPECT_EQ(Parsed(",,,,,fsBoldx").style, fsItalic);
    EXPECT_EQ(Parsed(",,,,,,fpDefault").pitch, TFontPitch::fpDefault);
    EXPECT_EQ(Parsed(",,,,,,fpOther").pitch, TFontPitch::fpFixed);

    TFont f;
    ParseFontText(",,clWhite,,,fsBold,", &f);  // a form the sheets use
    EXPECT_EQ(f.color, clWhite);
    EXPECT_EQ(f.style, fsBold);
    // A null font is accepted, and the call only has to return.
    ParseFontText("x", nullptr);
}
