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

// The face of a font that names none. The pages are laid out for it: their columns are
// measured from captions padded with blanks, which hold the values only in a face whose blank
// is as wide against its letters as this one's (in Noto Sans or Cantarell the values overrun
// them), so the program takes it whatever face the desktop gives.
inline constexpr char kProgramFace[] = "DejaVu Sans";

// Face (kProgramFace when empty), pixel height, style and pitch; the rest as the application's
// font has it. The charset has no meaning for Qt's Unicode text and is left out; the colour is
// the font's `color`, painted with ToQColor.
QFont ToQFont(const TFont& font);
