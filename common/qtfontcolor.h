// Turns our Qt-free colour and font descriptions into QColor and QFont where something is
// painted. System colours (0x80000000 + index) become roles of the application's palette.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "common/fontcolor.h"

// The palette group and role that stand for a system colour index; false for an index we do
// not know (such colours paint as the window background).
bool SystemColorRole(int index, QPalette::ColorGroup* group, QPalette::ColorRole* role);

// A fixed colour as it stands; a system colour from `palette`.
QColor ToQColor(TColor color, const QPalette& palette);
// The same with the application's palette.
QColor ToQColor(TColor color);

// Face (the application font's family when empty), pixel height, style and pitch. The
// charset has no meaning for Qt's Unicode text and is left out; the colour is the font's
// `color`, painted with ToQColor.
QFont ToQFont(const TFont& font);
