/*
 * Finds the radio pictures that belong to a settings cell and paints them with the cell's keys
 * lit. Each radio variant has a constant table that maps cells to one or two base pictures and the
 * key pictures to light; FindRadioMark searches it, RadioMarkDrawing turns the row found into a
 * list of pictures with positions, and PaintRadioMark draws that list in order. Key positions come
 * from radiopictures.def and not from the tables, so a row names only slots. In a row, slot 0
 * stands for an unused entry. Nothing here changes after start-up, so the functions share only
 * constant data.
 */
#include "mainwin/radiomarks.h"

#include <QPainter>

#include "cells/cellvocab.h"
#include "mainwin/resourcepictures.h"

using namespace cells;

namespace {

// A key picture's upper left corner on a base picture, counted from that base's own corner. The
// shift for a second base is added later, in RadioMarkDrawing.
struct KeyPlace {
    int base, key, x, y;
};
// Built from the same rows that the drawing tool uses to put the unlit keys on the bases. Moving a
// key in the definition file therefore means drawing the pictures again, or the lit key would land
// beside the unlit one.
constexpr KeyPlace kKeyPlaces[] = {
#define PQ_KEY_PLACE(base, key, x, y) {base, key, x, y},
#include "mainwin/pictures/radiopictures.def"
};

// The four cells of one physical key: the key-display cells and the model-image cells, each
// for the plain and the shifted function.
#define PQ_KEY4(key, ...)                                                                      \
    {CL_KDisp_Key_Conv_##key, __VA_ARGS__}, {CL_KDisp_Key_Shift_##key, __VA_ARGS__},           \
        {CL_MdlImgDisp_Key_Conv_##key, __VA_ARGS__}, {CL_MdlImgDisp_Key_Shift_##key, __VA_ARGS__}
// A key that only the key-display sheet shows.
#define PQ_KEY2(key, ...) {CL_KDisp_Key_Conv_##key, __VA_ARGS__}, {CL_KDisp_Key_Shift_##key, __VA_ARGS__}
// A key without shifted function.
#define PQ_KEYCONV(key, ...) {CL_KDisp_Key_Conv_##key, __VA_ARGS__}, {CL_MdlImgDisp_Key_Conv_##key, __VA_ARGS__}
// A pair of cells of the key-display and the model-image sheets.
#define PQ_PAIR(name, ...) {CL_KDisp_##name, __VA_ARGS__}, {CL_MdlImgDisp_##name, __VA_ARGS__}
// A ten-key: its four key cells and its two key-pad editing cells.
#define PQ_TENKEY(key, pad, ...) PQ_KEY4(10Key_##key, __VA_ARGS__), PQ_PAIR(KCEdit_KeyPad_##pad, __VA_ARGS__)

// The keys every variant lists (each variant adds the ten-keys, P0..P4 and its own keys).
#define PQ_OTHER_KEYS(...)                                                                     \
    PQ_KEY4(DialCw, __VA_ARGS__), PQ_KEY4(DialCcw, __VA_ARGS__), PQ_KEY4(ExtEmr, __VA_ARGS__), \
        PQ_KEY4(Opf1, __VA_ARGS__), PQ_KEY4(Opf2, __VA_ARGS__), PQ_KEY2(Opf, __VA_ARGS__),     \
        PQ_KEYCONV(Setting, __VA_ARGS__), PQ_KEY4(10Key_Akey, __VA_ARGS__),                       \
        PQ_KEY4(10Key_Bkey, __VA_ARGS__), PQ_KEY4(10Key_Ckey, __VA_ARGS__),                    \
        PQ_KEY4(10Key_Dkey, __VA_ARGS__)

// Variant 0: hand-held with the ten-key pad (front 13, side 37).
constexpr RadioMark kVariant0[] = {
    PQ_KEY4(RightUp, {37}, {38}),
    PQ_KEY4(RightDn, {37}, {39}),
    PQ_KEY4(Opf0, {37}, {42}),
    PQ_PAIR(RotarySelStat, {37}, {41}),
    PQ_PAIR(KCEdit_KeyPad_updn, {37}, {}),
    PQ_KEY4(P0, {13}, {14}),
    PQ_KEY4(P1, {13}, {15}),
    PQ_KEY4(P2, {13}, {16}),
    PQ_KEY4(P3, {13}, {17}),
    PQ_TENKEY(1, 1, {13}, {18}),
    PQ_TENKEY(2, 2, {13}, {19}),
    PQ_TENKEY(3, 3, {13}, {20}),
    PQ_TENKEY(4, 4, {13}, {21}),
    PQ_TENKEY(5, 5, {13}, {22}),
    PQ_TENKEY(6, 6, {13}, {23}),
    PQ_TENKEY(7, 7, {13}, {24}),
    PQ_TENKEY(8, 8, {13}, {25}),
    PQ_TENKEY(9, 9, {13}, {26}),
    PQ_TENKEY(0, 0, {13}, {27}),
    PQ_TENKEY(A, aster, {13}, {28}),
    PQ_TENKEY(S, sharp, {13}, {29}),
    PQ_PAIR(Tenkey_Select, {13}, {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}),
    PQ_PAIR(Tenkey_Timeout, {13}, {}),
    PQ_PAIR(ShiftSW, {13}, {}),
    PQ_KEY4(P4, {13}, {}),
    PQ_KEY4(Up, {13}, {}),
    PQ_KEY4(Down, {13}, {}),
    PQ_KEY4(Select, {13}, {}),
    PQ_KEY4(Upper, {13}, {}),
    PQ_KEY4(Lower, {13}, {}),
    PQ_KEY4(LeftUp, {13}, {}),
    PQ_KEY4(LeftDn, {13}, {}),
    PQ_OTHER_KEYS({13}, {}),
};

// Variant 1: hand-held with four keys (front 30, side 36). The keys Upper, Lower, LeftUp,
// LeftDn, DialCcw and Setting have no entry.
constexpr RadioMark kVariant1[] = {
    PQ_KEY4(RightUp, {36}, {38}),
    PQ_KEY4(RightDn, {36}, {39}),
    PQ_KEY4(P0, {30}, {31}),
    PQ_KEY4(P1, {30}, {32}),
    PQ_KEY4(P2, {30}, {33}),
    PQ_KEY4(P3, {30}, {34}),
    PQ_KEY4(Opf0, {36}, {42}),
    PQ_PAIR(RotarySelStat, {36}, {41}),
    PQ_PAIR(KCEdit_KeyPad_updn, {36}, {}),
    PQ_KEY4(DialCw, {30}, {}),
    PQ_KEY4(P4, {30}, {}),
    PQ_KEY4(Opf1, {30}, {}),
    PQ_KEY4(Opf2, {30}, {}),
    PQ_KEY4(ExtEmr, {30}, {}),
    PQ_KEY2(Opf, {30}, {}),
    PQ_KEY4(Up, {30}, {}),
    PQ_KEY4(Down, {30}, {}),
    PQ_KEY4(Select, {30}, {}),
    PQ_TENKEY(1, 1, {30}, {}),
    PQ_TENKEY(2, 2, {30}, {}),
    PQ_TENKEY(3, 3, {30}, {}),
    PQ_TENKEY(4, 4, {30}, {}),
    PQ_TENKEY(5, 5, {30}, {}),
    PQ_TENKEY(6, 6, {30}, {}),
    PQ_TENKEY(7, 7, {30}, {}),
    PQ_TENKEY(8, 8, {30}, {}),
    PQ_TENKEY(9, 9, {30}, {}),
    PQ_TENKEY(0, 0, {30}, {}),
    PQ_TENKEY(A, aster, {30}, {}),
    PQ_TENKEY(S, sharp, {30}, {}),
    PQ_KEY4(10Key_Akey, {30}, {}),
    PQ_KEY4(10Key_Bkey, {30}, {}),
    PQ_KEY4(10Key_Ckey, {30}, {}),
    PQ_KEY4(10Key_Dkey, {30}, {}),
    PQ_PAIR(Tenkey_Timeout, {30}, {}),
    PQ_PAIR(ShiftSW, {30}, {}),
};

// Variant 2: basic hand-held (front 35, side 36); its side keys are Upper and Lower.
constexpr RadioMark kVariant2[] = {
    PQ_KEY4(Upper, {36}, {38}),
    PQ_KEY4(Lower, {36}, {39}),
    PQ_KEY4(Opf0, {36}, {42}),
    PQ_PAIR(RotarySelStat, {36}, {41}),
    PQ_PAIR(KCEdit_KeyPad_updn, {36}, {}),
    PQ_KEY4(RightUp, {35}, {}),
    PQ_KEY4(RightDn, {35}, {}),
    PQ_KEY4(P0, {35}, {}),
    PQ_KEY4(P1, {35}, {}),
    PQ_KEY4(P2, {35}, {}),
    PQ_KEY4(P3, {35}, {}),
    PQ_KEY4(P4, {35}, {}),
    PQ_KEY4(Up, {35}, {}),
    PQ_KEY4(Down, {35}, {}),
    PQ_KEY4(Select, {35}, {}),
    PQ_KEY4(LeftUp, {35}, {}),
    PQ_KEY4(LeftDn, {35}, {}),
    PQ_TENKEY(1, 1, {35}, {}),
    PQ_TENKEY(2, 2, {35}, {}),
    PQ_TENKEY(3, 3, {35}, {}),
    PQ_TENKEY(4, 4, {35}, {}),
    PQ_TENKEY(5, 5, {35}, {}),
    PQ_TENKEY(6, 6, {35}, {}),
    PQ_TENKEY(7, 7, {35}, {}),
    PQ_TENKEY(8, 8, {35}, {}),
    PQ_TENKEY(9, 9, {35}, {}),
    PQ_TENKEY(0, 0, {35}, {}),
    PQ_TENKEY(A, aster, {35}, {}),
    PQ_TENKEY(S, sharp, {35}, {}),
    PQ_PAIR(Tenkey_Timeout, {35}, {}),
    PQ_PAIR(ShiftSW, {35}, {}),
    PQ_OTHER_KEYS({35}, {}),
};

// Variant 3: mobile with the colour display (43) and the command microphone beside it, front
// (62) or side (83). A key of both shows lit on each.
constexpr RadioMark kVariant3[] = {
    PQ_KEY4(P1, {43, 62}, {44, 63}),
    PQ_KEY4(P2, {43, 62}, {45, 64}),
    PQ_KEY4(Up, {43, 62}, {46, 65}),
    PQ_KEY4(Down, {43, 62}, {47, 66}),
    PQ_KEY4(P3, {43, 62}, {48, 67}),
    PQ_KEY4(P4, {43, 62}, {49, 68}),
    PQ_KEY4(Select, {43, 62}, {50, 69}),
    PQ_KEY4(P0, {43, 62}, {51, 70}),
    PQ_KEY4(Opf0, {43, 83}, {52, 84}),
    PQ_KEY4(LeftUp, {43, 83}, {85}),
    PQ_KEY4(RightUp, {43, 83}, {86}),
    PQ_KEY4(RightDn, {43, 83}, {87}),
    PQ_PAIR(KCEdit_KeyPad_updn, {43, 62}, {46, 65, 47, 66}),
    PQ_TENKEY(1, 1, {43, 62}, {71}),
    PQ_TENKEY(2, 2, {43, 62}, {72}),
    PQ_TENKEY(3, 3, {43, 62}, {73}),
    PQ_TENKEY(4, 4, {43, 62}, {74}),
    PQ_TENKEY(5, 5, {43, 62}, {75}),
    PQ_TENKEY(6, 6, {43, 62}, {76}),
    PQ_TENKEY(7, 7, {43, 62}, {77}),
    PQ_TENKEY(8, 8, {43, 62}, {78}),
    PQ_TENKEY(9, 9, {43, 62}, {79}),
    PQ_TENKEY(0, 0, {43, 62}, {80}),
    PQ_TENKEY(A, aster, {43, 62}, {81}),
    PQ_TENKEY(S, sharp, {43, 62}, {82}),
    PQ_PAIR(Tenkey_Timeout, {43, 62}, {}),
    PQ_KEY4(Upper, {43, 62}, {}),
    PQ_KEY4(Lower, {43, 62}, {}),
    PQ_KEY4(LeftDn, {43, 62}, {}),
    PQ_OTHER_KEYS({43, 62}, {}),
};

// Variant 4: mobile with the segment display (54).
constexpr RadioMark kVariant4[] = {
    PQ_KEY4(P4, {54}, {55}),
    PQ_KEY4(RightUp, {54}, {56}),
    PQ_KEY4(RightDn, {54}, {57}),
    PQ_KEY4(Up, {54}, {58}),
    PQ_KEY4(Down, {54}, {59}),
    PQ_KEY4(Opf0, {54}, {60}),
    PQ_PAIR(KCEdit_KeyPad_updn, {54}, {58, 59}),
    PQ_KEY4(P0, {54}, {}),
    PQ_KEY4(P1, {54}, {}),
    PQ_KEY4(P2, {54}, {}),
    PQ_KEY4(P3, {54}, {}),
    PQ_KEY4(Select, {54}, {}),
    PQ_KEY4(Upper, {54}, {}),
    PQ_KEY4(Lower, {54}, {}),
    PQ_KEY4(LeftUp, {54}, {}),
    PQ_KEY4(LeftDn, {54}, {}),
    PQ_TENKEY(1, 1, {54}, {}),
    PQ_TENKEY(2, 2, {54}, {}),
    PQ_TENKEY(3, 3, {54}, {}),
    PQ_TENKEY(4, 4, {54}, {}),
    PQ_TENKEY(5, 5, {54}, {}),
    PQ_TENKEY(6, 6, {54}, {}),
    PQ_TENKEY(7, 7, {54}, {}),
    PQ_TENKEY(8, 8, {54}, {}),
    PQ_TENKEY(9, 9, {54}, {}),
    PQ_TENKEY(0, 0, {54}, {}),
    PQ_TENKEY(A, aster, {54}, {}),
    PQ_TENKEY(S, sharp, {54}, {}),
    PQ_PAIR(Tenkey_Timeout, {54}, {}),
    PQ_OTHER_KEYS({54}, {}),
};

#undef PQ_KEY4
#undef PQ_KEY2
#undef PQ_KEYCONV
#undef PQ_PAIR
#undef PQ_TENKEY
#undef PQ_OTHER_KEYS

}  // namespace

// The span refers to constant tables that live as long as the program, so callers may keep it or
// pointers into it. The variant number is the only link to a table, and the order of the cases
// must match the numbers that callers use.
std::span<const RadioMark> RadioMarkTable(int variant) {
    switch (variant) {
    case 0: return kVariant0;
    case 1: return kVariant1;
    case 2: return kVariant2;
    case 3: return kVariant3;
    case 4: return kVariant4;
    // An unknown variant gives an empty table instead of an error, so a search in it simply finds
    // nothing.
    default: return {};
    }
}

// Searches from the top, so the first row would win if a cell were listed twice. The result points
// into the constant table and must not be freed. For variant 0 and the shifted cell of key P1 it
// gives the row with base 13 and key 15.
const RadioMark* FindRadioMark(int variant, int cell_id) {
    for (const RadioMark& mark : RadioMarkTable(variant))
        if (mark.cell == cell_id) return &mark;
    // Null means that the cell has no row for this variant, as with the Upper key of variant 1.
    // That differs from a row with an empty key list, which still shows its base picture with
    // nothing lit.
    return nullptr;
}

// Tells whether a key is on a base and, if so, where. The position may be null when only the
// answer matters, and it is left untouched when the key is not there.
bool KeyPlaceOnBase(int base_slot, int key_slot, QPoint* at) {
    for (const KeyPlace& place : kKeyPlaces) {
        if (place.base != base_slot || place.key != key_slot) continue;
        if (at) *at = QPoint(place.x, place.y);
        return true;
    }
    return false;
}

// Lists the bases first and the keys after them, because later pictures are painted over earlier
// ones. For key P1 of variant 3 the row has bases 43 and 62 and keys 44 and 63: base 43 goes to
// the left edge and 62 to kSecondBaseLeft, then each key goes to its place on the base that has
// it.
std::vector<RadioPicturePlacement> RadioMarkDrawing(const RadioMark& mark) {
    std::vector<RadioPicturePlacement> drawing;
    // The index in the row, not the count of bases placed so far, decides the column, so a second
    // base keeps its offset even if the first entry is 0.
    for (size_t i = 0; i < mark.bases.size(); ++i)
        if (mark.bases[i] != 0) drawing.push_back({mark.bases[i], QPoint(i == 0 ? 0 : kSecondBaseLeft, 0)});
    for (const uint8_t key : mark.keys) {
        // The first 0 ends the key list, so a row must not have a gap before further keys.
        if (key == 0) break;
        // A row does not say which base a key belongs to, so the bases are tried in order. For
        // LeftUp of variant 3, key 85 is looked for on base 43 first and then on 83, where the
        // offset of the second base is added.
        for (size_t i = 0; i < mark.bases.size(); ++i) {
            QPoint at;
            if (mark.bases[i] == 0 || !KeyPlaceOnBase(mark.bases[i], key, &at)) continue;
            drawing.push_back({key, at + QPoint(i == 0 ? 0 : kSecondBaseLeft, 0)});
            // One placement per key: the first base that has a place for it wins. A key that fits
            // none of the row's bases is left out without notice.
            break;
        }
    }
    return drawing;
}

// Paints at the painter's current origin, which becomes the upper left corner of the first base. A
// caller that wants the drawing elsewhere or in another size has to set up the painter beforehand.
void PaintRadioMark(QPainter& painter, const RadioMark& mark, const ResourcePictures& pictures) {
    for (const RadioPicturePlacement& p : RadioMarkDrawing(mark)) {
        const QImage picture = pictures.RadioPicture(p.slot);
        // A picture that could not be supplied is skipped and the rest is still drawn, so a
        // missing key picture leaves the key unlit on its base.
        if (!picture.isNull()) painter.drawImage(p.at, picture);
    }
}
