#include <gtest/gtest.h>

#include "common/fontcolor.h"

TEST(TColor, FixedAndSystemColours) {
    EXPECT_EQ(RgbColor(0xFF, 0, 0), clRed);
    EXPECT_EQ(ColorBlue(clNavy), 0x80);
    EXPECT_EQ(ColorRed(clOlive), 0x80);
    EXPECT_EQ(ColorGreen(clOlive), 0x80);
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_EQ(SystemColorIndex(clBtnFace), 15);
    EXPECT_EQ(SystemColorIndex(clWindowText), 8);
}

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
    f.SetHeight(0);
    EXPECT_EQ(f.Height(), 1);
    f.SetHeight(1 << 30);
    EXPECT_EQ(f.Height(), TFont::kMaxHeight);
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
    CopyFont(&dst, nullptr);
    EXPECT_EQ(dst, src);
    CopyFont(nullptr, &src);
}
