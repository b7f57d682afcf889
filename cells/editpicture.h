// Picture cells and the clone-password cell.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>

#include "platform/workarea.h"

class cmcCellCapsule;

// The picture stretched into the rectangle, with the canvas's font colour as the brush (when
// printing: white for a white font, else black); the brush is restored. Nothing without a
// canvas or a picture.
void DrawCellPicture(cmcCellCapsule& capsule, const QImage& picture, const WinRect& rect);
// The equalizer's base picture ("Res_EqualImgBase" of the cell host) at its natural size,
// its top right corner on the cell's.
void DrawEqualizerPicture(cmcCellCapsule& capsule);

// The clone password (current.size() bytes, at most 16 used): never shown (the text is always
// ""). In a grid, Enter, Backspace or a printable character run the read/write password
// dialog on an empty entry; when the user confirms, its bytes become `fresh` and the answer
// is 1; otherwise `fresh` holds the current bytes and the answer is 0.
int EditClonePassword(cmcCellCapsule& capsule, std::span<const uint8_t> current, std::span<uint8_t> fresh,
                      int* out);
