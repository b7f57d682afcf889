#include "common/qtfontcolor.h"

#include <QGuiApplication>
#include <QString>

namespace {

struct RoleOf {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour indices of the desktop, by their nearest palette role.
constexpr RoleOf kRoles[] = {
    {0, QPalette::Active, QPalette::Button},              // scroll bar
    {1, QPalette::Active, QPalette::Window},              // desktop background
    {2, QPalette::Active, QPalette::Highlight},           // active caption
    {3, QPalette::Inactive, QPalette::Highlight},         // inactive caption
    {4, QPalette::Active, QPalette::Window},              // menu
    {5, QPalette::Active, QPalette::Base},                // window
    {6, QPalette::Active, QPalette::Shadow},              // window frame
    {7, QPalette::Active, QPalette::WindowText},          // menu text
    {8, QPalette::Active, QPalette::Text},                // window text
    {9, QPalette::Active, QPalette::HighlightedText},     // caption text
    {10, QPalette::Active, QPalette::Window},             // active border
    {11, QPalette::Inactive, QPalette::Window},           // inactive border
    {12, QPalette::Active, QPalette::Dark},               // application work space
    {13, QPalette::Active, QPalette::Highlight},          // highlight
    {14, QPalette::Active, QPalette::HighlightedText},    // highlighted text
    {15, QPalette::Active, QPalette::Button},             // button face
    {16, QPalette::Active, QPalette::Dark},               // button shadow
    {17, QPalette::Disabled, QPalette::Text},             // grey text
    {18, QPalette::Active, QPalette::ButtonText},         // button text
    {19, QPalette::Inactive, QPalette::HighlightedText},  // inactive caption text
    {20, QPalette::Active, QPalette::Light},              // button highlight
    {21, QPalette::Active, QPalette::Shadow},             // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},           // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},        // info text
    {24, QPalette::Active, QPalette::ToolTipBase},        // info background
    {26, QPalette::Active, QPalette::Link},               // hot-tracked item
    {27, QPalette::Active, QPalette::Highlight},          // active caption gradient
    {28, QPalette::Inactive, QPalette::Highlight},        // inactive caption gradient
    {29, QPalette::Active, QPalette::Highlight},          // menu highlight
    {30, QPalette::Active, QPalette::Window},             // menu bar
};

}  // namespace

bool SystemColorRole(int index, QPalette::ColorGroup* group, QPalette::ColorRole* role) {
    for (const RoleOf& r : kRoles) {
        if (r.index != index) continue;
        *group = r.group;
        *role = r.role;
        return true;
    }
    *group = QPalette::Active;
    *role = QPalette::Window;
    return false;
}

// Grey text is the desktop's dark grey (109, 109, 109), not the palette's disabled-text grey,
// which is so light that the yellow captions on it could not be read (contrast about 1.7:1;
// this grey gives 4.8:1 under yellow and 5.4:1 over white).
namespace {
constexpr int kGrayTextIndex = 17;
constexpr QRgb kGrayText = qRgb(109, 109, 109);
}  // namespace

QColor ToQColor(TColor color, const QPalette& palette) {
    if (IsSystemColor(color) && SystemColorIndex(color) == kGrayTextIndex) return QColor::fromRgb(kGrayText);
    if (IsSystemColor(color)) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        SystemColorRole(SystemColorIndex(color), &group, &role);
        return palette.color(group, role);
    }
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

QColor ToQColor(TColor color) {
    return ToQColor(color, QGuiApplication::palette());
}

QFont ToQFont(const TFont& font) {
    QFont out = QGuiApplication::font();
    out.setFamilies(
        {font.name.empty() ? QString::fromLatin1(kProgramFace) : QString::fromStdString(font.name)});
    out.setPixelSize(font.Height());
    out.setBold((font.style & fsBold) != 0);
    out.setItalic((font.style & fsItalic) != 0);
    out.setUnderline((font.style & fsUnderline) != 0);
    out.setStrikeOut((font.style & fsStrikeOut) != 0);
    switch (font.pitch) {
        case TFontPitch::fpFixed:
            out.setFixedPitch(true);
            out.setStyleHint(QFont::TypeWriter);
            break;
        case TFontPitch::fpVariable:
            out.setFixedPitch(false);
            break;
        case TFontPitch::fpDefault:
            break;
    }
    return out;
}
