// The focused-cell mark on the radio picture: one table per picture variant ("ViewType" 0..4),
// keyed by cell id. An entry names the base picture(s) that show the cell's key and the key
// picture(s) to draw lit over them; an entry without key pictures redraws the plain base; a
// cell without entry draws nothing. Key places come from mainwin/pictures/radiopictures.def.
#pragma once

#include <QPoint>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class QPainter;
class ResourcePictures;

struct RadioMark {
    int cell;
    std::array<uint8_t, 2> bases;  // the base slot at (0, 0) and, on a mobile, the microphone's; 0 none
    std::array<uint8_t, 12> keys;  // the lit key slots; 0 ends
};

// A picture slot and the place of its top-left corner on the picture control.
struct RadioPicturePlacement {
    int slot;
    QPoint at;
    bool operator==(const RadioPicturePlacement&) const = default;
};

// The left edge of a second base picture (the microphone beside the mobile radio).
inline constexpr int kSecondBaseLeft = 421;
inline constexpr int kRadioVariantCount = 5;

// The table of a variant 0..4; empty for any other value.
std::span<const RadioMark> RadioMarkTable(int variant);
// The entry of a cell in a variant's table; null when it has none.
const RadioMark* FindRadioMark(int variant, int cell_id);
// Where a key picture sits on a base picture (its own coordinates); false when that base does
// not show it.
bool KeyPlaceOnBase(int base_slot, int key_slot, QPoint* at);
// What an entry draws, in order: its bases, then its key pictures at their places on the
// picture control. A key that none of the bases shows is left out.
std::vector<RadioPicturePlacement> RadioMarkDrawing(const RadioMark& mark);
// Draws an entry's pictures with the painter.
void PaintRadioMark(QPainter& painter, const RadioMark& mark, const ResourcePictures& pictures);
