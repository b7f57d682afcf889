// The shapes of the tree and tool-bar pictures, drawn in a 16 x 16 space (scale the painter for
// larger pictures). Shared by scripts/drawicons.cpp (the 16-pixel pictures, drawn by hand) and
// the build-time drawing tool (the 48-pixel tree pictures).
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cstring>
#include <vector>

// One picture's recipe. The colour fills the shape and also gives its darker outline; the glyph is
// a short Latin-1 text over it, and null or empty means none. The struct keeps only pointers to
// its texts, so these must outlive it.
struct IconShape {
    const char* name;
    QColor color;
    char shape;  // r radio, m mobile, f folder, n note, b bank, w warn, g gear, c circle, s square doc, a arrow, p pen
    const char* glyph;
};

// Changes the painter's pen, brush, font and antialiasing and does not restore them. It paints no
// background, so the caller supplies a filled image. An unknown shape letter draws no outline,
// only the glyph if there is one.
inline void DrawIconShape(QPainter& p, const IconShape& s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor c = s.color, dark = c.darker(170);
    p.setPen(QPen(dark, 1));
    p.setBrush(c);
    switch (s.shape) {
    case 'r': p.drawRoundedRect(QRectF(5, 3, 6, 12), 1.5, 1.5); p.drawLine(QPointF(9, 3), QPointF(9, 0.5));
              p.setBrush(Qt::white); p.drawRect(QRectF(6.5, 5, 3, 3)); break;
    case 'm': p.drawRoundedRect(QRectF(1, 5, 14, 7), 1.5, 1.5); p.setBrush(Qt::white); p.drawRect(QRectF(3, 7, 6, 3)); break;
    case 'f': { QPainterPath path; path.moveTo(1,4); path.lineTo(6,4); path.lineTo(7.5,5.5); path.lineTo(15,5.5); path.lineTo(15,14); path.lineTo(1,14); path.closeSubpath(); p.drawPath(path); break; }
    // The sheet is white, and the picture's colour appears in its three text lines, at heights 5,
    // 8 and 11.
    case 'n':
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 1.5, 10, 13));
        p.setPen(QPen(c, 1));
        for (int y = 5; y <= 12; y += 3) p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case 'b': p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2); break;
    case 'w': { QPolygonF t; t << QPointF(8, 1) << QPointF(15, 14.5) << QPointF(1, 14.5); p.drawPolygon(t); break; }
    case 'c': p.drawEllipse(QRectF(1.5, 1.5, 13, 13)); break;
    case 's': p.drawRect(QRectF(2.5, 1.5, 11, 13)); break;
    case 'a': { QPolygonF t; t << QPointF(2, 6) << QPointF(9, 6) << QPointF(9, 2.5) << QPointF(15, 8) << QPointF(9, 13.5) << QPointF(9, 10) << QPointF(2, 10); p.drawPolygon(t); break; }
    case 'p': { QPolygonF t; t << QPointF(2, 14) << QPointF(3, 10) << QPointF(12, 1) << QPointF(15, 4) << QPointF(6, 13); p.drawPolygon(t); break; }
    case 'g': p.drawEllipse(QRectF(2, 2, 12, 12)); p.setBrush(Qt::white); p.drawEllipse(QRectF(6, 6, 4, 4)); break;
    }
    // The pointer is tested before the character it points to, so a null glyph is accepted.
    if (s.glyph && *s.glyph) {
        // Two letters such as "CH" need the smaller size to fit the circle. Sizes are in the
        // 16-unit space, so at three times the scale 7 becomes 21 pixels.
        QFont f("Sans"); f.setPixelSize(std::strlen(s.glyph) > 1 ? 7 : 9); f.setBold(true); p.setFont(f);
        // White text would vanish on the white note, so notes, and document sheets with them, take
        // the dark outline colour.
        p.setPen(s.shape == 'n' || s.shape == 's' ? dark : QColor(Qt::white));
        // The glyph is centred on the part of the shape that has room for it: below the tab of a
        // folder and in the wide lower part of the warning triangle.
        QRectF r = s.shape == 'f' ? QRectF(1, 6, 14, 8) : s.shape == 'w' ? QRectF(1, 5, 14, 10) : QRectF(0, 0, 16, 16);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(s.glyph));
    }
}

// The 37 tree pictures in the order of the text table's image numbers.
inline std::vector<IconShape> TreeIconShapes() {
    const QColor blue(40, 90, 190), green(40, 150, 70), orange(230, 140, 30), grey(120, 120, 120), red(200, 40, 40),
        yellow(240, 200, 40), teal(20, 140, 150), purple(130, 70, 170), brown(170, 120, 60);
    // The position of a row is its meaning, so a new picture inserted in the middle would shift
    // the number of each one after it. The eight bank rows form pairs with one letter: a light
    // grey picture first, then the coloured one.
    return {
        {"Tree_Rig", grey, 'r', ""}, {"Tree_Folder01", yellow, 'f', ""}, {"Tree_Note01", blue, 'n', ""},
        {"Tree_Note02", green, 'n', ""},
        {"Tree_Bank0", grey.lighter(130), 'b', "B"}, {"Tree_Bank1", blue, 'b', "B"},
        {"Tree_Bank2", grey.lighter(130), 'b', "E"}, {"Tree_Bank3", green, 'b', "E"},
        {"Tree_Bank4", grey.lighter(130), 'b', "R"}, {"Tree_Bank5", orange, 'b', "R"},
        {"Tree_Bank6", grey.lighter(130), 'b', "V"}, {"Tree_Bank7", purple, 'b', "V"},
        {"Tree_WarnW_RB", yellow, 'w', "!"}, {"Tree_WarnE_RB", red, 'w', "!"}, {"ADJTree_Rig", red, 'r', ""},
        {"Tree_Note03", orange, 'n', ""}, {"Tree_Channel", blue, 'c', "CH"}, {"Tree_Call", green, 'c', "C"},
        {"Tree_Trunking", purple, 'c', "T"}, {"Tree_Function", teal, 'c', "F"}, {"Tree_GPS", green, 'c', "G"},
        {"Tree_VoiceRec", red, 'c', "V"}, {"Tree_Audio", blue, 'c', "A"}, {"Tree_microSD", grey, 's', "SD"},
        {"Tree_Bluetooth", blue, 'c', "B"}, {"Tree_Clock", brown, 'c', "O"}, {"Tree_Vibration", orange, 'c', "~"},
        {"Tree_AccSensor", teal, 'c', "S"}, {"Tree_Utility", grey, 'g', ""}, {"Tree_Information", blue, 'c', "i"},
        {"Tree_Folder", yellow, 'f', ""}, {"Tree_Setting", teal, 'g', ""}, {"Tree_Scan", orange, 'c', "S"},
        {"Tree_Mail", brown, 's', "M"}, {"Tree_Screen", grey, 's', ""}, {"Tree_CallMail", green, 's', "CM"},
        {"Tree_Rig_Mob", grey, 'm', ""},
    };
}
