/*
 * Draws pictures into cells and runs the clone-password cell. The drawing functions use the
 * capsule's canvas and do nothing without one. EditClonePassword works on two byte spans: it first
 * fills `fresh` from `current`, then replaces those bytes if the dialog is confirmed.
 */
#include "cells/editpicture.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cells/cellcanvas.h"
#include "cells/cellcapsule.h"
#include "cells/cellhost.h"
#include "cells/editsupport.h"
#include "common/fontcolor.h"

namespace {

constexpr size_t kMaxPasswordBytes = 16;

}  // namespace

void DrawCellPicture(cmcCellCapsule& capsule, const QImage& picture, const WinRect& rect) {
    CellCanvas* canvas = capsule.Canvas;
    if (canvas == nullptr || picture.isNull()) return;
    const TColor saved = canvas->BrushColor();
    TColor brush = canvas->FontColor();
    if (capsule.IsPrinting) brush = brush == clWhite ? clWhite : clBlack;
    canvas->SetBrushColor(brush);
    canvas->StretchDraw(rect, picture);
    canvas->SetBrushColor(saved);
}

void DrawEqualizerPicture(cmcCellCapsule& capsule) {
    CellCanvas* canvas = capsule.Canvas;
    if (canvas == nullptr) return;
    const QImage picture = TheCellHost().Picture("Res_EqualImgBase");
    if (picture.isNull()) return;
    // Only the top right corner is fixed: with the cell's right edge at 200 and a picture 48 wide,
    // drawing starts at 152. A picture wider than the cell starts left of it.
    canvas->Draw(capsule.CellRect.right - picture.width(), capsule.CellRect.top, picture);
}

int EditClonePassword(cmcCellCapsule& capsule, std::span<const uint8_t> current, std::span<uint8_t> fresh,
                      int* /*out*/) {
    // The smallest of the three sizes bounds both copies, so neither span nor the dialog's 16
    // bytes is overrun. Bytes of `fresh` beyond n stay as they came.
    const size_t n = std::min({current.size(), fresh.size(), kMaxPasswordBytes});
    std::copy_n(current.begin(), n, fresh.begin());
    // The password is never shown.
    capsule.Text.clear();
    capsule.SelStart = 0;
    capsule.SelLength = 0;
    if (!HasGrid(capsule)) return 0;

    // Backspace becomes Enter in a local copy only; capsule.Key keeps its value.
    const int key = capsule.Key == kKeyBack ? kKeyEnter : capsule.Key;
    if (key != kKeyEnter && !(key >= 32 && key <= 126)) return 0;
    // The dialog starts empty: no password editor shows the stored password.
    const std::array<uint8_t, kMaxPasswordBytes + 1> entry{};
    const std::optional<std::array<uint8_t, kMaxPasswordBytes>> confirmed = TheCellHost().AskRdWrPassword(entry);
    if (!confirmed) return 0;
    std::copy_n(confirmed->begin(), n, fresh.begin());
    return 1;
}
