#include <gtest/gtest.h>

#include <QFontInfo>
#include <QString>
#include <algorithm>
#include <cmath>

#include "common/qtfontcolor.h"

namespace {

TEST(QtFontColor, FixedColoursAreBgrValues) {
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clNavy), QColor(0, 0, 128));
    EXPECT_EQ(ToQColor(clOlive), QColor(128, 128, 0));
    EXPECT_EQ(ToQColor(RgbColor(1, 2, 3)), QColor(1, 2, 3));
}

TEST(QtFontColor, SystemColoursComeFromThePalette) {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 1, 1));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(2, 2, 2));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(3, 3, 3));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(4, 4, 4));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(5, 5, 5));
    palette.setColor(QPalette::Active, QPalette::Window, QColor(6, 6, 6));
    EXPECT_EQ(ToQColor(clWindow, palette), QColor(1, 1, 1));
    EXPECT_EQ(ToQColor(clWindowText, palette), QColor(2, 2, 2));
    EXPECT_EQ(ToQColor(clBtnFace, palette), QColor(3, 3, 3));
    EXPECT_EQ(ToQColor(clHighlight, palette), QColor(4, 4, 4));
    // Grey text is a fixed dark grey, not the palette's (too light) disabled text.
    EXPECT_EQ(ToQColor(clGrayText, palette), QColor(109, 109, 109));
    // An unknown index paints as the window background.
    EXPECT_EQ(ToQColor(kSystemColorBase + 99, palette), QColor(6, 6, 6));
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    EXPECT_FALSE(SystemColorRole(99, &group, &role));
    EXPECT_TRUE(SystemColorRole(15, &group, &role));
}

TEST(QtFontColor, FontsKeepFaceHeightStyleAndPitch) {
    TFont font;
    font.name = "DejaVu Sans Mono";
    font.SetHeight(17);
    font.style = fsBold | fsUnderline;
    font.pitch = TFontPitch::fpFixed;
    const QFont q = ToQFont(font);
    EXPECT_EQ(q.family(), QString("DejaVu Sans Mono"));
    EXPECT_EQ(q.pixelSize(), 17);
    EXPECT_TRUE(q.bold());
    EXPECT_FALSE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());
    EXPECT_TRUE(q.fixedPitch());

    TFont plain;
    EXPECT_EQ(ToQFont(plain).pixelSize(), plain.Height());
    // A font that names no face is drawn in the program's face, not the desktop's.
    EXPECT_EQ(QFontInfo(ToQFont(plain)).family(), QString("DejaVu Sans"));
}

}  // namespace

namespace {

double Luminance(const QColor& c) {
    auto lin = [](double v) { v /= 255.0; return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The sheets' yellow captions on grey text, and grey text on a window, are readable (4.5:1).
TEST(QtFontColor, GreyTextIsDarkEnoughForYellowCaptions) {
    const QColor grey = ToQColor(clGrayText);
    EXPECT_GE(Contrast(ToQColor(clYellow), grey), 4.5);
    EXPECT_GE(Contrast(QColor(Qt::white), grey), 4.5);
    EXPECT_EQ(grey, ToQColor(clGrayText, QPalette(Qt::lightGray)));  // whatever the palette
}

}  // namespace
