// The build-time drawing tool of the program's pictures: the radio pictures with their keys,
// the About pictures, the equalizer pictures and the 48-pixel tree pictures, written as PNG
// files with a Qt resource list (pictures.qrc, prefix "/pictures") into the folder it is given.
//
// Every base picture draws its keys unlit at the places of radiopictures.def; every key picture
// is the same key lit, so a key picture drawn at its place covers the key on the base exactly.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/qtfontcolor.h"
#include "mainwin/pictures/iconshapes.h"

namespace {

// One row of radiopictures.def. The name is the stem of the PNG file that is written, and the slot
// is the number by which the drawing code picks what to draw; resource pictures have no slot and
// carry 0, as they are told apart by name.
struct Picture {
    int slot;
    const char* name;
    int width, height;
};
// A key's upper left corner in pixels on one base picture. A base with several keys has a row for
// each, and the key's size is not repeated here but comes from its own picture row.
struct Place {
    int base, key, x, y;
};

// The definition file is included once for each kind of row, with only that kind's macro defined
// here, so it has to let the other kinds of row expand to nothing.
const Picture kRadio[] = {
#define PQ_RADIO_PICTURE(slot, name, width, height) {slot, #name, width, height},
#include "mainwin/pictures/radiopictures.def"
};
const Place kPlaces[] = {
#define PQ_KEY_PLACE(base, key, x, y) {base, key, x, y},
#include "mainwin/pictures/radiopictures.def"
};
const Picture kResources[] = {
#define PQ_RESOURCE_PICTURE(name, width, height) {0, #name, width, height},
#include "mainwin/pictures/radiopictures.def"
};

// Looks a slot up by position, not by search: slot 13 is element 0 and slot 14 is element 1. The
// picture rows must therefore run on from slot 13 without gaps and in order, and the caller must
// pass a slot that has a row, as the index is not checked.
const Picture& RadioPicture(int slot) { return kRadio[slot - 13]; }

// What a key shows and how it is shaped.
enum class KeyKind { Button, Round, Knob, Emergency, Power, Side };
// The label is UTF-8 text; an empty one leaves the key blank.
struct KeyLook {
    const char* label;
    KeyKind kind;
};

// The table holds the key slots only. The slots it leaves out, such as 13, 43 or 83, are base
// pictures, which DrawRadio sends to their own drawing functions. A new key needs an entry here,
// or it comes out as a blank button.
KeyLook LookOf(int slot) {
    static const std::map<int, KeyLook> looks = {
        {14, {"P0", KeyKind::Button}}, {15, {"P1", KeyKind::Button}}, {16, {"P2", KeyKind::Button}},
        {17, {"P3", KeyKind::Button}}, {18, {"1", KeyKind::Button}}, {19, {"2", KeyKind::Button}},
        {20, {"3", KeyKind::Button}}, {21, {"4", KeyKind::Button}}, {22, {"5", KeyKind::Button}},
        {23, {"6", KeyKind::Button}}, {24, {"7", KeyKind::Button}}, {25, {"8", KeyKind::Button}},
        {26, {"9", KeyKind::Button}}, {27, {"0", KeyKind::Button}}, {28, {"*", KeyKind::Button}},
        {29, {"#", KeyKind::Button}}, {31, {"P0", KeyKind::Button}}, {32, {"P1", KeyKind::Button}},
        {33, {"P2", KeyKind::Button}}, {34, {"P3", KeyKind::Button}}, {38, {"", KeyKind::Side}},
        {39, {"", KeyKind::Side}}, {40, {"PTT", KeyKind::Side}}, {41, {"", KeyKind::Knob}},
        {42, {"", KeyKind::Emergency}}, {44, {"P1", KeyKind::Button}}, {45, {"P2", KeyKind::Button}},
        {46, {"\u25B2", KeyKind::Round}}, {47, {"\u25BC", KeyKind::Round}}, {48, {"\u25C0", KeyKind::Round}},
        {49, {"\u25B6", KeyKind::Round}}, {50, {"OK", KeyKind::Button}}, {51, {"HOME", KeyKind::Button}},
        {52, {"", KeyKind::Emergency}}, {53, {"", KeyKind::Power}}, {55, {"F1", KeyKind::Button}},
        {56, {"F2", KeyKind::Button}}, {57, {"F3", KeyKind::Button}}, {58, {"\u25B2", KeyKind::Button}},
        {59, {"\u25BC", KeyKind::Button}}, {60, {"", KeyKind::Emergency}}, {61, {"", KeyKind::Power}},
        {63, {"P1", KeyKind::Button}}, {64, {"P2", KeyKind::Button}}, {65, {"\u25B2", KeyKind::Round}},
        {66, {"\u25BC", KeyKind::Round}}, {67, {"\u25C0", KeyKind::Round}}, {68, {"\u25B6", KeyKind::Round}},
        {69, {"OK", KeyKind::Button}}, {70, {"HOME", KeyKind::Button}}, {71, {"1", KeyKind::Button}},
        {72, {"2", KeyKind::Button}}, {73, {"3", KeyKind::Button}}, {74, {"4", KeyKind::Button}},
        {75, {"5", KeyKind::Button}}, {76, {"6", KeyKind::Button}}, {77, {"7", KeyKind::Button}},
        {78, {"8", KeyKind::Button}}, {79, {"9", KeyKind::Button}}, {80, {"0", KeyKind::Button}},
        {81, {"*", KeyKind::Button}}, {82, {"#", KeyKind::Button}}, {84, {"", KeyKind::Emergency}},
        {85, {"", KeyKind::Side}}, {86, {"", KeyKind::Side}}, {87, {"", KeyKind::Side}},
        {88, {"PTT", KeyKind::Side}},
    };
    // A slot without an entry gives an unlabelled button instead of an error.
    const auto it = looks.find(slot);
    return it == looks.end() ? KeyLook{"", KeyKind::Button} : it->second;
}

// The size is set in pixels, not points, so that text takes the same room in the pictures whatever
// resolution the platform reports.
QFont PixelFont(int pixels, bool bold = true) {
    QFont f(QString::fromLatin1(kProgramFace));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// One key in `r` (its own picture's size), unlit as on the base or lit as the mark.
void DrawKey(QPainter& p, const QRectF& r, int slot, bool lit) {
    const KeyLook look = LookOf(slot);
    // Half a pixel is taken off each side so that the one-pixel outline of an unlit key runs along
    // pixel centres and stays sharp inside the picture.
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill(70, 72, 78), edge(140, 142, 150), text(225, 225, 225);
    if (look.kind == KeyKind::Emergency) fill = QColor(225, 110, 20), edge = QColor(120, 50, 0), text = Qt::white;
    // This comes after the emergency colours on purpose: a lit key of whatever kind gets the same
    // yellow fill, red edge and black text.
    if (lit) fill = QColor(255, 200, 0), edge = QColor(220, 20, 20), text = Qt::black;
    p.setPen(QPen(edge, lit ? 2 : 1));
    p.setBrush(fill);
    switch (look.kind) {
    case KeyKind::Round:
        // A lit edge is two pixels wide, so the circle shrinks by another half pixel. Its line
        // then lies one pixel inside the picture and its outer rim just touches the border instead
        // of being cut off.
        p.drawEllipse(inner.adjusted(lit ? 0.5 : 0, lit ? 0.5 : 0, lit ? -0.5 : 0, lit ? -0.5 : 0));
        break;
    case KeyKind::Knob: {
        p.drawEllipse(inner.adjusted(2, 2, -2, -2));
        p.setPen(QPen(lit ? QColor(220, 20, 20) : QColor(30, 30, 30), 2));
        // Eight grip marks, 45 degrees apart. The origin moves to the knob's centre before the
        // turn so that the marks circle the centre, and save and restore keep one turn from adding
        // to the next. Each mark starts 4 pixels below the top of the inner square, which is 2
        // pixels inside the ellipse.
        for (int i = 0; i < 8; ++i) {
            const QPointF c = inner.center();
            p.save();
            p.translate(c);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -inner.height() / 2 + 4), QPointF(0, -inner.height() / 2 + 9));
            p.restore();
        }
        break;
    }
    case KeyKind::Power:
        p.drawRoundedRect(inner, 4, 4);
        p.setPen(QPen(text, 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 120 and sweeping 300 degrees ends at 60, which leaves a 60-degree gap at the
        // top for the upright stroke drawn next.
        p.drawArc(QRectF(r.center().x() - 5, r.center().y() - 4, 10, 10), 120 * 16, 300 * 16);
        p.drawLine(QPointF(r.center().x(), r.center().y() - 6), QPointF(r.center().x(), r.center().y()));
        return;
    default:
        p.drawRoundedRect(inner, 3, 3);
        break;
    }
    if (look.label[0] != '\0') {
        // Text is 4 pixels lower than the key, at most 11 pixels, or 9 when the label is longer
        // than two bytes, and never under 7. A key 14 high gives "P1" 10 pixels and "PTT" 9. The
        // length counts bytes, so a single arrow, three bytes in UTF-8, also falls under the limit
        // of 9.
        const int pixels = std::min<int>(static_cast<int>(r.height()) - 4, std::strlen(look.label) > 2 ? 9 : 11);
        p.setFont(PixelFont(std::max(pixels, 7)));
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(look.label));
    }
}

// Draws the base's keys unlit with the same DrawKey and the same picture sizes that make the lit
// pictures. Drawing a key here by other means would let its outline drift from the lit one laid
// over it. A base without places gets no keys.
void DrawKeysOf(QPainter& p, int base) {
    for (const Place& place : kPlaces) {
        if (place.base != base) continue;
        const Picture& key = RadioPicture(place.key);
        DrawKey(p, QRectF(place.x, place.y, key.width, key.height), place.key, false);
    }
}

// Both ends are included: a height of 160 with a step of 8 gives 21 lines. The step must be above
// zero or the loop would not end.
void Grille(QPainter& p, const QRectF& r, int step) {
    p.setPen(QPen(QColor(20, 20, 22), 2));
    for (qreal y = r.top(); y <= r.bottom(); y += step) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
}

// The colour display's blue screen.
QLinearGradient ColourScreen(const QRectF& r) {
    // The gradient runs between points in the painter's coordinates, not relative to the shape
    // being filled, so it must be made from the very rectangle that is then painted with it.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(40, 90, 170));
    g.setColorAt(1, QColor(10, 30, 80));
    return g;
}

// Leaves its own pen, brush and font set in the painter, so whatever is drawn afterwards has to
// choose its own. A line break in the text starts a second line, which the mobile's colour screen
// uses.
void Display(QPainter& p, const QRectF& r, const QBrush& back, const QColor& ink, const QString& text, int pixels) {
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.setBrush(back);
    p.drawRoundedRect(r, 3, 3);
    p.setFont(PixelFont(pixels));
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
}

// Shades from left to right, lighter on the left, to make the case look rounded. As with the
// screen gradient, the rectangle passed must be the one painted.
QLinearGradient BodyGradient(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(58, 60, 66));
    g.setColorAt(0.5, QColor(40, 42, 46));
    g.setColorAt(1, QColor(28, 29, 32));
    return g;
}

// The hand-held seen from the front: antenna, selector knob, display, keys, speaker.
void DrawHandheldFront(QPainter& p, int slot) {
    // The antenna and the knob go first because the body is painted over their lower ends: the
    // antenna reaches down to 96 and the body starts at 86, so no gap shows at the joint.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(25, 25, 25));
    p.drawRoundedRect(QRectF(48, 6, 14, 90), 5, 5);                   // antenna
    p.drawRoundedRect(QRectF(106, 48, 20, 42), 3, 3);                  // selector knob
    const QRectF body(34, 86, 112, 298);
    p.setBrush(BodyGradient(body));
    p.drawRoundedRect(body, 14, 14);
    Display(p, QRectF(48, 104, 84, 60), QColor(170, 196, 170), QColor(20, 40, 20), QStringLiteral("CH 001"), 14);
    // Slot 35 is the model without front keys, so its grille fills the room that the others leave
    // for them.
    if (slot == 35) {
        Grille(p, QRectF(56, 190, 68, 160), 8);
    } else {
        Grille(p, QRectF(56, 180, 68, 64), 7);
        DrawKeysOf(p, slot);
    }
}

// The hand-held seen from its side: selector knob and emergency key on top, the side keys.
void DrawHandheldSide(QPainter& p, int slot) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(25, 25, 25));
    p.drawRoundedRect(QRectF(50, 4, 14, 84), 5, 5);  // antenna
    p.drawRect(QRectF(80, 70, 22, 14));              // knob stem
    // The body hides the foot of the antenna and of the knob stem, while the belt clip comes later
    // and overlaps the body's left edge by 4 pixels.
    const QRectF body(44, 82, 58, 302);
    p.setBrush(BodyGradient(body));
    p.drawRoundedRect(body, 10, 10);
    p.setBrush(QColor(90, 92, 98));
    p.drawRoundedRect(QRectF(38, 120, 10, 240), 3, 3);  // belt clip
    if (slot == 37) {
        p.setBrush(QColor(60, 62, 68));
        p.drawRoundedRect(QRectF(100, 280, 6, 84), 2, 2);  // the ten-key pad's bulge
    }
    // Keys come last so that the case parts cannot cover them.
    DrawKeysOf(p, slot);
}

// The mobile radio's front panel.
void DrawMobile(QPainter& p, int slot) {
    const QRectF body(4, 6, 412, 108);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(BodyGradient(body));
    p.drawRoundedRect(body, 10, 10);
    if (slot == 43) {
        // The rectangle is kept in a variable because the display and its gradient have to share
        // it.
        const QRectF screen(56, 14, 150, 66);
        Display(p, screen, ColourScreen(screen), Qt::white, QStringLiteral("CH 001\nZONE 1"), 16);
    } else {
        Display(p, QRectF(100, 16, 130, 58), QColor(15, 15, 15), QColor(255, 80, 40), QStringLiteral("CH 01"), 24);
    }
    Grille(p, QRectF(352, 60, 50, 44), 6);
    DrawKeysOf(p, slot);
}

// The command microphone: front with display and keys, or side with its keys.
void DrawMicrophone(QPainter& p, int slot) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(25, 25, 25));
    // Slot 62 is the front view and the other slot the narrower side view, so the cord moves with
    // the body. It ends 4 pixels below the body's top edge and is covered there.
    p.drawRect(QRectF(slot == 62 ? 84 : 68, 0, 12, 44));  // cord
    const QRectF body = slot == 62 ? QRectF(20, 40, 140, 340) : QRectF(44, 40, 62, 340);
    p.setBrush(BodyGradient(body));
    p.drawRoundedRect(body, 24, 24);
    if (slot == 62) {
        const QRectF screen(36, 64, 108, 80);
        Display(p, screen, ColourScreen(screen), Qt::white, QStringLiteral("CH 001"), 13);
    }
    DrawKeysOf(p, slot);
}

// A new QImage holds undefined pixels, so it must be filled before anything is drawn. Transparent
// ground lets the base show through around the rounded corners of a key picture.
QImage NewPicture(const Picture& picture, bool opaque) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    image.fill(opaque ? QColor(Qt::white) : QColor(Qt::transparent));
    return image;
}

QImage DrawRadio(const Picture& picture) {
    // The width decides only the ground: 180 pixels or more counts as a base and is opaque. What
    // is drawn depends on the slot, so a new base needs both this width and a case below.
    const bool base = picture.width >= 180;
    QImage image = NewPicture(picture, base);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    switch (picture.slot) {
    case 13: case 30: case 35: DrawHandheldFront(p, picture.slot); break;
    case 36: case 37: DrawHandheldSide(p, picture.slot); break;
    case 43: case 54: DrawMobile(p, picture.slot); break;
    case 62: case 83: DrawMicrophone(p, picture.slot); break;
    // Slots not listed above are keys, drawn lit and filling their whole picture.
    default: DrawKey(p, QRectF(0, 0, picture.width, picture.height), picture.slot, true); break;
    }
    return image;
}

// The About pictures: a logo, a spacer band and the program's name on one blue ground.
QImage DrawResource(const Picture& picture) {
    const std::string name = picture.name;
    QImage image = NewPicture(picture, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF all(0, 0, picture.width, picture.height);
    if (name.rfind("Res_AppImage", 0) == 0) {
        QLinearGradient g(QPointF(0, 0), QPointF(0, picture.height));
        g.setColorAt(0, QColor(30, 70, 150));
        g.setColorAt(1, QColor(10, 30, 80));
        p.fillRect(all, g);
        if (name == "Res_AppImageLogo") {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(QColor(230, 232, 236));
            p.drawRoundedRect(QRectF(34, 30, 30, 56), 5, 5);
            p.drawRect(QRectF(38, 10, 6, 22));
            p.setBrush(QColor(120, 200, 140));
            p.drawRect(QRectF(39, 38, 20, 12));
            p.setPen(QPen(QColor(255, 200, 0), 3));
            p.setBrush(Qt::NoBrush);
            // Three arcs around the common centre (64, 16) with radii 12, 20 and 28: each step
            // moves the corner by 8 and widens the square by 16. They run from 30 degrees below to
            // 45 degrees above the horizontal on the right.
            for (int i = 0; i < 3; ++i) p.drawArc(QRectF(52 - i * 8, 4 - i * 8, 24 + i * 16, 24 + i * 16), -30 * 16, 75 * 16);
        } else if (name == "Res_AppImageSpace") {
            p.setPen(QPen(QColor(255, 200, 0), 2));
            p.drawLine(QPointF(25, 16), QPointF(25, 80));
        } else {
            // Takes the remaining About names, which differ only in the second line of text.
            p.setPen(Qt::white);
            p.setFont(PixelFont(34));
            p.drawText(QRectF(0, 8, picture.width, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PQ6110K"));
            p.setFont(PixelFont(15, false));
            p.drawText(QRectF(2, 56, picture.width, 30), Qt::AlignLeft | Qt::AlignVCenter,
                       name == "Res_AppImageNameDP" ? QStringLiteral("Programming Software  DP")
                                                    : QStringLiteral("Programming Software"));
        }
        return image;
    }
    // The equalizer: the scale of the bands, and a band's slider at level 1 (top) to 11.
    p.fillRect(all, QColor(245, 245, 245));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // The margin of 10 pixels leaves room for half a slider or half a label beyond the ends of the
    // scale.
    const qreal top = 10, bottom = picture.height - 10;
    if (name == "Res_EqualImgBase") {
        p.setFont(PixelFont(9, false));
        const char* labels[] = {"+10", "0", "-10"};
        for (int i = 0; i < 3; ++i) {
            const qreal y = top + (bottom - top) * i / 2.0;
            p.drawLine(QPointF(28, y), QPointF(38, y));
            p.drawText(QRectF(0, y - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(labels[i]));
        }
        // Eleven ticks, one for each level, so tick 0 stands at level 1 and tick 10 at level 11.
        // They line up with the sliders only while the scale and the band pictures have the same
        // height.
        for (int i = 0; i <= 10; ++i) {
            const qreal y = top + (bottom - top) * i / 10.0;
            p.drawLine(QPointF(33, y), QPointF(38, y));
        }
        return image;
    }
    // The level is the number after the fixed part of the name, whose length is skipped without a
    // check, so names reaching this point must begin with it. In a picture 120 high, level 7 puts
    // the slider at 10 + 100 * 6 / 10 = 70.
    const int level = std::atoi(name.c_str() + std::strlen("Res_EqualImg"));
    const qreal x = picture.width / 2.0;
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    const qreal y = top + (bottom - top) * (level - 1) / 10.0;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(40, 90, 190));
    p.drawRoundedRect(QRectF(x - 14, y - 5, 28, 10), 2, 2);
    return image;
}

// Turns "Tree_Rig" into "imgIcon_TreeR_Rig". Only a leading "Tree_" is dropped, so "ADJTree_Rig"
// becomes "imgIcon_TreeR_ADJTree_Rig" and does not overwrite the other.
std::string LargeTreeName(const std::string& name) {
    const std::string plain = name.rfind("Tree_", 0) == 0 ? name.substr(5) : name;
    return "imgIcon_TreeR_" + plain;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Must come before the application object, which picks its platform when constructed.
    // Offscreen lets the tool run on a build machine without a display, and a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) return 1;
    QStringList files;
    // Notes each file once it is written, so the resource list follows the order of saving. A
    // failed write ends the whole program with code 1, before the resource list is written.
    auto save = [&](const QImage& image, const std::string& name) {
        const QString file = QString::fromStdString(name) + QStringLiteral(".png");
        if (!image.save(folder + QLatin1Char('/') + file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            std::exit(1);
        }
        files << file;
    };
    for (const Picture& picture : kRadio) save(DrawRadio(picture), picture.name);
    for (const Picture& picture : kResources) save(DrawResource(picture), picture.name);
    for (const IconShape& shape : TreeIconShapes()) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Three times the 16-unit drawing space gives 48 pixels. Line widths and glyph sizes grow
        // with it.
        p.scale(3, 3);
        DrawIconShape(p, shape);
        // Drawing has to be finished before the image is saved.
        p.end();
        save(image, LargeTreeName(shape.name));
    }
    // Written last, when all pictures exist. The entries are bare file names, which Qt's resource
    // compiler resolves from the folder of the list itself, so the list has to stay beside the
    // pictures.
    QFile qrc(folder + QStringLiteral("/pictures.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    QTextStream out(&qrc);
    out << "<RCC>\n    <qresource prefix=\"/pictures\">\n";
    for (const QString& file : files) out << "        <file>" << file << "</file>\n";
    out << "    </qresource>\n</RCC>\n";
    return 0;
}
