// The cells of the radio's segment display: names and messages drawn in the segment font and
// edited in the segment-text editor, and the user-character pattern edited in the segment-
// pattern editor. Both editors commit in mode 2 through the capsule's InputText.
#pragma once

#include <cstdint>
#include <span>

#include "cells/segfont.h"

class cmcCellCapsule;

// A text field of field.size() bytes (blank-padded; a 0 byte ends the text), 8 characters a
// row (narrow: names) or 25 (wide: messages). Modes 1 and 2 unescape the InputText, fill it up
// with blanks and store its first n bytes (answer 1). Shown: the field up to the first 0,
// without trailing blanks, percent-escaped; drawn in the segment font when there is a canvas
// (the text is then ""). In a grid, Enter or Backspace opens the segment-text editor with the
// shown bytes all selected, a printable character opens it with that character alone (out
// flag 1).
int EditSegTextNarrow(cmcCellCapsule& capsule, std::span<uint8_t> field, const SegUserGlyphs& user_glyphs,
                      int* out);
int EditSegTextWide(cmcCellCapsule& capsule, std::span<uint8_t> field, const SegUserGlyphs& user_glyphs,
                    int* out);

// The user-character cell: a 16-bit pattern, high byte first. Mode 2 takes a decimal
// 0..65535 (answer 1); drawn as the one character it makes; in a grid Enter opens the
// segment-pattern editor (out flag 1).
int EditSegPattern(cmcCellCapsule& capsule, std::span<uint8_t, 2> pattern, int* out);
