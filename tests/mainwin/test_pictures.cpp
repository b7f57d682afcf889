// The program's pictures and the focused-cell mark: the radio picture slots and their sizes,
// the integrity of the mark tables, the marks as they land on a stand-in model-image picture,
// the pictures handed to the cells, the page trees and the tools.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <map>
#include <set>
#include <string>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "mainwin/radiomarks.h"
#include "sheets/cuiGrid.h"
#include "mainwin/resourcepictures.h"
#include "tests/mainwin/mainrig.h"

using namespace cells;

namespace {

// The picture sizes by slot, as the radio's pictures are made.
std::map<int, QSize> ExpectedSizes() {
    // The ranges below cover slots 13 to 88 without a gap or an overlap, so the map ends with 88 -
    // 13 + 1 = 76 entries. Other tests call at() on it for every slot in that span, and a missing
    // slot would throw there.
    std::map<int, QSize> sizes;
    // Both ends are included: range(14, 17, 23, 21) fills four slots.
    auto range = [&](int first, int last, int w, int h) {
        for (int slot = first; slot <= last; ++slot) sizes[slot] = QSize(w, h);
    };
    range(13, 13, 180, 391);
    range(14, 17, 23, 21);
    range(18, 29, 30, 18);
    range(30, 30, 180, 391);
    range(31, 34, 23, 21);
    range(35, 37, 180, 391);
    range(38, 39, 18, 14);
    range(40, 40, 24, 60);
    range(41, 41, 43, 44);
    range(42, 42, 16, 16);
    range(43, 43, 420, 120);
    range(44, 45, 45, 17);
    range(46, 49, 21, 21);
    range(50, 51, 42, 21);
    range(52, 53, 18, 25);
    range(54, 54, 420, 120);
    range(55, 57, 34, 17);
    range(58, 59, 24, 36);
    range(60, 61, 18, 25);
    range(62, 62, 180, 391);
    range(63, 64, 37, 27);
    range(65, 68, 21, 21);
    range(69, 70, 35, 27);
    range(71, 82, 37, 22);
    range(83, 83, 180, 391);
    range(84, 84, 20, 20);
    range(85, 85, 30, 19);
    range(86, 86, 28, 20);
    range(87, 87, 28, 21);
    range(88, 88, 31, 64);
    return sizes;
}

// One set is shared by the tests that call this. Loading is tried again on a later call as long as
// Loaded() is false.
const ResourcePictures& LoadedPictures() {
    static ResourcePictures pictures;
    if (!pictures.Loaded()) pictures.Load();
    return pictures;
}

// The cells that name a key (the four per key and the key-pad editing cells) and the other
// cells with entries of their own, found by name in the cell vocabulary.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
// The key cells match by prefix, the two timeout cells by their whole name. "Tenkey_Select" names
// are therefore not key cells and reach their own branch in the table test.
bool IsKeyCell(std::string_view name) {
    for (std::string_view p : {"CL_KDisp_Key_Conv_", "CL_KDisp_Key_Shift_", "CL_MdlImgDisp_Key_Conv_",
                               "CL_MdlImgDisp_Key_Shift_", "CL_KDisp_KCEdit_KeyPad_", "CL_MdlImgDisp_KCEdit_KeyPad_"})
        if (StartsWith(name, p)) return true;
    return name == "CL_KDisp_Tenkey_Timeout" || name == "CL_MdlImgDisp_Tenkey_Timeout";
}
// Strips the prefix: "CL_KDisp_Key_Conv_P0" gives "P0". The key-pad editing and timeout cells give
// an empty string, so they can never match a name in the list of keys that variant 1 lacks.
std::string KeyOf(std::string_view name) {
    for (std::string_view p : {"CL_KDisp_Key_Conv_", "CL_KDisp_Key_Shift_", "CL_MdlImgDisp_Key_Conv_",
                               "CL_MdlImgDisp_Key_Shift_"})
        if (StartsWith(name, p)) return std::string(name.substr(p.size()));
    return {};
}

}  // namespace

TEST(RadioPictures, SlotsHaveTheirNamesAndSizes) {
    const std::map<int, QSize> sizes = ExpectedSizes();
    ASSERT_EQ(sizes.size(), 76u);
    const ResourcePictures& pictures = LoadedPictures();
    // A set drops duplicates, so its size stays at 76 only if no two slots share a name.
    std::set<std::string> names;
    for (const auto& [slot, size] : sizes) {
        EXPECT_EQ(ResourcePictures::RadioPictureSize(slot), size) << slot;
        const QImage picture = pictures.RadioPicture(slot);
        EXPECT_EQ(picture.size(), size) << slot;
        names.insert(std::string(ResourcePictures::RadioPictureName(slot)));
    }
    EXPECT_EQ(names.size(), 76u);
    EXPECT_EQ(ResourcePictures::RadioPictureName(13), "Frontview_10KeyRadio");
    EXPECT_EQ(ResourcePictures::RadioPictureName(29), "Frontview_10KeyRadio_KeySharp");
    EXPECT_EQ(ResourcePictures::RadioPictureName(63), "Comannd_P1");
    EXPECT_EQ(ResourcePictures::RadioPictureName(88), "Command_PTT");
    // 12 and 89 lie just outside the slot range. An unknown slot answers with a null picture and
    // an empty name.
    for (int slot : {12, 89, 0, -1}) {
        EXPECT_TRUE(pictures.RadioPicture(slot).isNull()) << slot;
        EXPECT_TRUE(ResourcePictures::RadioPictureName(slot).empty()) << slot;
    }
    // The base pictures are opaque, so a new mark covers the old one.
    for (int base : {13, 30, 35, 36, 37, 43, 54, 62, 83}) {
        // Two opposite corners are sampled. A transparent one would let an earlier mark show
        // through, because marking draws over the old picture without clearing it.
        const QImage picture = pictures.RadioPicture(base).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 255) << base;
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, picture.height() - 1)), 255) << base;
    }
}

TEST(RadioPictures, OtherPicturesByName) {
    const ResourcePictures& pictures = LoadedPictures();
    const std::pair<const char*, QSize> cases[] = {
        {"Res_AppImageLogo", {100, 96}},  {"Res_AppImageSpace", {51, 96}}, {"Res_AppImageName", {300, 96}},
        {"Res_AppImageNameDP", {300, 96}}, {"Res_EqualImg1", {70, 109}},  {"Res_EqualImg11", {70, 109}},
        {"Res_EqualImgBase", {39, 109}},  {"Frontview_TFT", {420, 120}},  {"imgIcon_TreeR_Rig", {48, 48}},
        {"imgIcon_TreeR_ADJTree_Rig", {48, 48}},
    };
    for (const auto& [name, size] : cases) EXPECT_EQ(pictures.Picture(name).size(), size) << name;
    // The numbered pictures tested above go up to 11. An unknown name and an empty one both give a
    // null picture.
    EXPECT_TRUE(pictures.Picture("Res_EqualImg12").isNull());
    EXPECT_TRUE(pictures.Picture("").isNull());
}

TEST(RadioMarks, EveryKeyPlaceLiesInsideItsBase) {
    const std::map<int, QSize> sizes = ExpectedSizes();
    int places = 0;
    for (int base : {13, 30, 35, 36, 37, 43, 54, 62, 83}) {
        for (int key = 13; key <= 88; ++key) {
            QPoint at;
            // The place in `at` is used only when the call returns true; a false return means this
            // base does not show the key.
            if (!KeyPlaceOnBase(base, key, &at)) continue;
            ++places;
            // Places here count from the base's own corner. Slot 63, for example, is drawn at x
            // 459 beside a base drawn at x 421, which is 38 within that base, and 38 + 37 still
            // fits into its width of 180.
            EXPECT_TRUE(QRect(QPoint(0, 0), sizes.at(base)).contains(QRect(at, sizes.at(key)))) << base << " " << key;
        }
    }
    // Every key picture has a place on a base that shows it.
    for (int key = 13; key <= 88; ++key) {
        // Width tells bases from keys: the nine bases are 180 or 420 wide, while the widest key
        // picture is 45.
        if (sizes.at(key).width() >= 180) continue;
        bool placed = false;
        // Null is passed for the place because only the answer counts here. Once one base has
        // matched, the short circuit skips the rest.
        for (int base : {13, 30, 35, 36, 37, 43, 54, 62, 83}) placed = placed || KeyPlaceOnBase(base, key, nullptr);
        EXPECT_TRUE(placed) << key;
    }
    // A lower bound on the pairs found, so the containment check above cannot pass by having had
    // almost nothing to check.
    EXPECT_GT(places, 60);
}

TEST(RadioMarks, TablesFollowTheEntryRules) {
    // Key names as KeyOf returns them, without the cell prefix.
    const std::set<std::string> no_entry_in_variant1 = {"Upper", "Lower", "LeftUp", "LeftDn", "DialCcw", "Setting"};
    // The first bases each variant may use. The lookup below uses at(), so a variant added to the
    // count needs a row here or the test throws.
    const std::map<int, std::set<int>> variant_bases = {
        {0, {13, 37}}, {1, {30, 36}}, {2, {35, 36}}, {3, {43}}, {4, {54}}};
    for (int variant = 0; variant < kRadioVariantCount; ++variant) {
        SCOPED_TRACE(variant);
        // Holds the cells met so far in this variant's table. insert() reports false for a repeat,
        // so a cell may have one entry per variant.
        std::set<int> seen;
        for (const RadioMark& mark : RadioMarkTable(variant)) {
            EXPECT_TRUE(seen.insert(mark.cell).second) << GetCellIdName(mark.cell) << " twice";
            // The bases are the variant's; a mobile's second base is the microphone.
            EXPECT_TRUE(variant_bases.at(variant).count(mark.bases[0])) << GetCellIdName(mark.cell);
            // A second base of 0 means there is none. Only variant 3 draws two bases side by side.
            if (variant == 3)
                EXPECT_TRUE(mark.bases[1] == 62 || mark.bases[1] == 83) << GetCellIdName(mark.cell);
            else
                EXPECT_EQ(mark.bases[1], 0) << GetCellIdName(mark.cell);
            // Every key picture lands on one of the entry's bases.
            size_t keys = 0;
            while (keys < mark.keys.size() && mark.keys[keys] != 0) ++keys;
            // The key list ends at its first 0 or at its full length. The drawing holds the bases
            // plus one placement per key: P1 in variant 3 has two bases and two keys, so four. A
            // key that found no place on the entry's bases would leave the count short.
            EXPECT_EQ(RadioMarkDrawing(mark).size(), keys + (mark.bases[1] ? 2 : 1)) << GetCellIdName(mark.cell);
        }
        // The reverse check: the loop above looked at the entries that exist, this one asks for
        // every named cell whether it should have one. A stray entry and a forgotten one both
        // fail.
        for (int id = 0; id < kCellIdCount; ++id) {
            const std::string name = GetCellIdName(id);
            if (name.empty()) continue;
            const bool has = FindRadioMark(variant, id) != nullptr;
            if (IsKeyCell(name)) {
                // Variants other than 1 have an entry for every key cell, even where the key has
                // no picture of its own and only the base is drawn.
                const bool wanted = variant != 1 || !no_entry_in_variant1.count(KeyOf(name));
                EXPECT_EQ(has, wanted) << name;
            } else if (name.find("RotarySelStat") != std::string::npos || name.find("ShiftSW") != std::string::npos) {
                EXPECT_EQ(has, variant <= 2) << name;
            } else if (name.find("Tenkey_Select") != std::string::npos) {
                EXPECT_EQ(has, variant == 0) << name;
            } else {
                EXPECT_FALSE(has) << name;
            }
        }
    }
    EXPECT_TRUE(RadioMarkTable(5).empty());
    EXPECT_TRUE(RadioMarkTable(-1).empty());
}

TEST(RadioMarks, TheRowsOfEachVariant) {
    using P = RadioPicturePlacement;
    // `drawn` is compared as a whole vector, so the order of the placements counts as well as
    // their slots and positions.
    struct Case {
        int variant;
        int cell;
        std::vector<P> drawn;
    };
    // The base comes first, because keys drawn before it would be covered. In variant 3 both bases
    // come before the keys, and the microphone starts at x 421, one pixel past the 420-wide radio.
    // Rows holding a base alone belong to cells that have an entry but light no key.
    const Case cases[] = {
        {1, CL_KDisp_Key_Conv_P0, {{30, {0, 0}}, {31, {46, 259}}}},
        {1, CL_MdlImgDisp_Key_Shift_P3, {{30, {0, 0}}, {34, {118, 259}}}},
        {1, CL_KDisp_Key_Shift_RightUp, {{36, {0, 0}}, {38, {98, 297}}}},
        {1, CL_MdlImgDisp_Key_Conv_RightDn, {{36, {0, 0}}, {39, {98, 322}}}},
        {1, CL_KDisp_Key_Conv_Opf0, {{36, {0, 0}}, {42, {105, 66}}}},
        {1, CL_MdlImgDisp_RotarySelStat, {{36, {0, 0}}, {41, {69, 30}}}},
        {1, CL_KDisp_KCEdit_KeyPad_updn, {{36, {0, 0}}}},
        {1, CL_MdlImgDisp_Tenkey_Timeout, {{30, {0, 0}}}},
        {1, CL_KDisp_Key_Conv_10Key_Dkey, {{30, {0, 0}}}},
        {0, CL_KDisp_Key_Conv_10Key_1, {{13, {0, 0}}, {18, {47, 286}}}},
        {0, CL_MdlImgDisp_KCEdit_KeyPad_1, {{13, {0, 0}}, {18, {47, 286}}}},
        {0, CL_KDisp_Key_Shift_10Key_0, {{13, {0, 0}}, {27, {78, 346}}}},
        {2, CL_KDisp_Key_Conv_Upper, {{36, {0, 0}}, {38, {98, 297}}}},
        {2, CL_MdlImgDisp_Key_Shift_Lower, {{36, {0, 0}}, {39, {98, 322}}}},
        {2, CL_KDisp_Key_Conv_RightUp, {{35, {0, 0}}}},
        {2, CL_KDisp_Key_Shift_RightDn, {{35, {0, 0}}}},
        {3, CL_KDisp_Key_Conv_P1, {{43, {0, 0}}, {62, {421, 0}}, {44, {120, 87}}, {63, {459, 160}}}},
        {3, CL_MdlImgDisp_Key_Conv_RightUp, {{43, {0, 0}}, {83, {421, 0}}, {86, {503, 292}}}},
        {3, CL_MdlImgDisp_KCEdit_KeyPad_updn,
         {{43, {0, 0}}, {62, {421, 0}}, {46, {242, 36}}, {65, {501, 164}}, {47, {242, 62}}, {66, {501, 191}}}},
        {4, CL_KDisp_Key_Conv_P4, {{54, {0, 0}}, {55, {109, 82}}}},
        {4, CL_MdlImgDisp_Key_Shift_RightUp, {{54, {0, 0}}, {56, {141, 82}}}},
        {4, CL_KDisp_Key_Conv_RightDn, {{54, {0, 0}}, {57, {172, 82}}}},
    };
    for (const Case& c : cases) {
        const RadioMark* mark = FindRadioMark(c.variant, c.cell);
        // Fatal, since the next line dereferences the mark.
        ASSERT_NE(mark, nullptr) << c.variant << " " << GetCellIdName(c.cell);
        EXPECT_EQ(RadioMarkDrawing(*mark), c.drawn) << c.variant << " " << GetCellIdName(c.cell);
    }
    // The ten-key select cells light all twelve ten-keys.
    const RadioMark* select = FindRadioMark(0, CL_MdlImgDisp_Tenkey_Select);
    ASSERT_NE(select, nullptr);
    const std::vector<RadioPicturePlacement> drawn = RadioMarkDrawing(*select);
    ASSERT_EQ(drawn.size(), 13u);
    // The extra parentheses keep the preprocessor from splitting the braced value at its commas.
    EXPECT_EQ(drawn[0], (P{13, {0, 0}}));
    // Index 0 is the base, so key i sits at i + 1: drawn[10] is i = 9, slot 27.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(drawn[i + 1].slot, 18 + i);
    EXPECT_EQ(drawn[1], (P{18, {47, 286}}));
    EXPECT_EQ(drawn[10], (P{27, {78, 346}}));
    for (int variant : {1, 2, 3, 4}) EXPECT_EQ(FindRadioMark(variant, CL_KDisp_Tenkey_Select), nullptr);
}

// ---- The mark on a stand-in model-image picture ----

namespace {

// Puts a label in place of the model-image picture. A test calls Open() to connect it, Mark() to
// move the mark, then compares Shown() with Expected(). Leaving out Open() gives the case of a
// closed window.
struct MarkRig {
    MarkRig() {
        // No main form is made in this rig, and it is the form that otherwise loads the pictures,
        // so they are loaded here.
        rig.Main().LoadResourcePictures();
        // Wide enough for the mobile: the microphone starts at 421 and is 180 wide, which makes
        // 601. The height is that of the tallest base.
        picture.resize(601, 391);
        Clear();
    }
    void Open() {
        rig.Settings().View.ModelImageWindowForm = &window;
        rig.Settings().View.ModelImagePicture = &picture;
    }
    void Clear() {
        // The fill shows through wherever nothing is drawn, for instance below the 120-high radio,
        // so painting outside the expected places makes a comparison fail.
        QPixmap blank(601, 391);
        blank.fill(Qt::green);
        picture.setPixmap(blank);
    }
    void Mark(int variant, int cell) {
        // The variant is set on each call, so one rig can step through several. It stays set
        // afterwards.
        rig.Settings().ViewType = variant;
        cmcCellObj obj;
        obj.CellId = cell;
        cmcCellCapsule capsule;
        capsule.Cell = &obj;
        rig.Main().MarkRadioPicture(capsule);
    }
    // Both sides of a comparison are brought to RGB32, since images in different formats do not
    // compare as equal.
    QImage Shown() const { return picture.pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
    // The picture as it should look: `before` with the pictures drawn over it.
    QImage Expected(const QImage& before, const std::vector<RadioPicturePlacement>& drawn) {
        // Draws on a copy, so the caller can use the same `before` for several expectations.
        QImage expected = before.copy();
        QPainter p(&expected);
        for (const RadioPicturePlacement& d : drawn) p.drawImage(d.at, rig.Main().Pictures().RadioPicture(d.slot));
        p.end();
        return expected.convertToFormat(QImage::Format_RGB32);
    }

    MainRig rig;
    QWidget window;
    QLabel picture;
};

}  // namespace

TEST(RadioMarkOnPicture, NothingWithoutTheModelImageWindow) {
    MarkRig m;
    // Open() has not been called, so the settings hold neither the window nor the picture.
    const QImage before = m.Shown();
    m.Mark(1, CL_KDisp_Key_Conv_P0);
    EXPECT_EQ(m.Shown(), before);
    // A picture without its window draws nothing either.
    m.rig.Settings().View.ModelImagePicture = &m.picture;
    m.Mark(1, CL_KDisp_Key_Conv_P0);
    EXPECT_EQ(m.Shown(), before);
}

TEST(RadioMarkOnPicture, MovingTheCursorRedrawsTheBaseWithTheNewKey) {
    MarkRig m;
    m.Open();
    const QImage blank = m.Shown();
    m.Mark(1, CL_KDisp_Key_Conv_P0);
    const QImage with_p0 = m.Shown();
    EXPECT_EQ(with_p0, m.Expected(blank, {{30, {0, 0}}, {31, {46, 259}}}));
    // The point lies inside the P0 picture, which covers x 46 to 68 and y 259 to 279. It proves
    // that the key changes the base there, so the equality above really depends on it.
    EXPECT_NE(with_p0.pixel(50, 265), m.Expected(blank, {{30, {0, 0}}}).pixel(50, 265));  // P0 shows lit

    m.Mark(1, CL_MdlImgDisp_Key_Conv_RightUp);
    const QImage side = m.Shown();
    // The expectation starts from the blank picture, not from the one with P0. Both bases are 180
    // by 391 at the corner, so the new base must wipe out the old key completely.
    EXPECT_EQ(side, m.Expected(blank, {{36, {0, 0}}, {38, {98, 297}}}));
    // P0's mark is gone: its place shows the side view.
    const QImage side_base = m.rig.Main().Pictures().RadioPicture(36).convertToFormat(QImage::Format_RGB32);
    // The new key begins at (98, 297), so this point shows the bare base.
    EXPECT_EQ(side.pixel(50, 265), side_base.pixel(50, 265));
}

TEST(RadioMarkOnPicture, VariantsKeysBasesAndCellsWithoutEntry) {
    MarkRig m;
    m.Open();
    const QImage blank = m.Shown();
    // The mobile: radio, microphone, one key on each.
    m.Mark(3, CL_KDisp_Key_Shift_P1);
    EXPECT_EQ(m.Shown(), m.Expected(blank, {{43, {0, 0}}, {62, {421, 0}}, {44, {120, 87}}, {63, {459, 160}}}));
    // The ten-key select: the ten-key front with all twelve keys lit.
    m.Clear();
    // The clearing before this matters: base 13 covers only the left 180 pixels, and the
    // microphone from the mobile's mark would otherwise remain to its right.
    m.Mark(0, CL_KDisp_Tenkey_Select);
    EXPECT_EQ(m.Shown(), m.Expected(blank, RadioMarkDrawing(*FindRadioMark(0, CL_KDisp_Tenkey_Select))));
    // A key the variant lacks: the plain base.
    m.Clear();
    m.Mark(2, CL_KDisp_Key_Conv_RightUp);
    EXPECT_EQ(m.Shown(), m.Expected(blank, {{35, {0, 0}}}));
    // A cell without entry and a variant outside 0..4 leave the picture as it is.
    const QImage before = m.Shown();
    // Variant 1 has no entry for this key, although variants 0 and 2 do.
    m.Mark(1, CL_KDisp_Key_Conv_Upper);
    EXPECT_EQ(m.Shown(), before);
    m.Mark(1, CL_KDisp_Backlight);
    EXPECT_EQ(m.Shown(), before);
    m.Mark(5, CL_KDisp_Key_Conv_P0);
    EXPECT_EQ(m.Shown(), before);
    // A capsule without a cell is no key either.
    cmcCellCapsule empty;
    // The last Mark() left the variant at 5, which draws nothing for any cell. Setting 1 again
    // makes the missing cell the reason that nothing is drawn.
    m.rig.Settings().ViewType = 1;
    m.rig.Main().MarkRadioPicture(empty);
    EXPECT_EQ(m.Shown(), before);
}

TEST(RadioMarkOnPicture, APictureWithoutPixmapGetsOne) {
    MarkRig m;
    m.Open();
    m.picture.setPixmap(QPixmap());
    // With no pixmap to draw on, the label's size decides that of the new one: 180 by 391 is
    // expected even though the base of variant 4 is 420 by 120.
    m.picture.resize(180, 391);
    m.Mark(4, CL_KDisp_Key_Conv_P4);
    ASSERT_FALSE(m.picture.pixmap().isNull());
    EXPECT_EQ(m.picture.pixmap().size(), QSize(180, 391));
}

// ---- What the controller hands out ----

TEST(ResourcePicturesOfTheController, CellsPageTreesAndTools) {
    MainRig rig;
    rig.MakeForm();
    indMain& main = rig.Main();
    // Loaded by the main form before its window.
    EXPECT_EQ(main.Picture("Res_EqualImgBase").size(), QSize(39, 109));
    EXPECT_EQ(main.Picture("Res_EqualImg7").size(), QSize(70, 109));
    EXPECT_EQ(main.RadioPicture(43).size(), QSize(420, 120));
    EXPECT_TRUE(main.RadioPicture(89).isNull());
    // The page trees get the 48-pixel tree pictures in the main tree's order, with its overlays.
    TCustomImageList* large = static_cast<SheetHost&>(main).TreeImages();
    ASSERT_NE(large, nullptr);
    // The page trees have a list of their own, apart from the one the main form's tree uses.
    EXPECT_NE(large, &rig.form->TreeImages());
    ASSERT_EQ(large->Count(), TForm1::kTreePictures);
    for (int i = 0; i < large->Count(); ++i) EXPECT_EQ(large->Picture(i).size(), QSize(48, 48)) << i;
    // An overlay number leads to a picture index in the same list: overlay 0 is picture 13 and
    // overlay 1 is picture 12.
    EXPECT_EQ(large->OverlayPicture(0), 13);
    EXPECT_EQ(large->OverlayPicture(1), 12);
    // One pixel in the middle stands for the whole picture, to show that entry 5 holds the first
    // bank's icon.
    EXPECT_EQ(large->Picture(5).pixel(24, 24), main.Picture("imgIcon_TreeR_Bank1").pixel(24, 24));
}

// Saves each variant's base with one key marked (build/tests/radio-mark-<variant>.png) for a
// person to look at.
TEST(RadioMarkOnPicture, SavesOneMarkPerVariant) {
    MarkRig m;
    m.Open();
    const std::pair<int, int> marks[] = {
        {0, CL_KDisp_Key_Conv_10Key_5},
        {1, CL_KDisp_Key_Conv_P0},
        {2, CL_KDisp_Key_Conv_Upper},
        {3, CL_KDisp_Key_Conv_P1},
        {4, CL_KDisp_Key_Conv_RightUp},
    };
    for (const auto& [variant, cell] : marks) {
        // The blank takes the size of the variant's drawing: 601 by 391 for the mobile with its
        // microphone, 420 by 120 for variant 4 and 180 by 391 for the others.
        QPixmap blank(variant == 3 ? 601 : variant == 4 ? 420 : 180, variant == 4 ? 120 : 391);
        blank.fill(Qt::white);
        m.picture.setPixmap(blank);
        m.Mark(variant, cell);
        const QImage shown = m.Shown();
        // Only checks that something was drawn; the exact places are covered by the tests above.
        EXPECT_NE(shown, blank.toImage().convertToFormat(QImage::Format_RGB32)) << variant;
        // save() does not create folders, so the tests folder beside the binary folder must exist
        // or this fails.
        EXPECT_TRUE(shown.save(QString::fromStdString(std::string(PQ_BIN_DIR) + "/../tests/radio-mark-" +
                                                      std::to_string(variant) + ".png")));
    }
}

// The key sheet's cursor on P0's cell marks P0 through the sheet's own call.
TEST(RadioMarkOnPicture, FromTheKeySheet) {
    MainRig rig;
    rig.MakeForm();
    rig.StopTreeChangeDelay();
    indMain& main = rig.Main();
    QWidget window;
    QLabel picture;
    QPixmap blank(180, 391);
    blank.fill(Qt::white);
    picture.setPixmap(blank);
    rig.Settings().View.ModelImageWindowForm = &window;
    rig.Settings().View.ModelImagePicture = &picture;
    rig.Settings().ViewType = 1;
    main.ShowSheet("[St_Common]GI_Sheet_KeyAssign");
    rig.Settle();
    ASSERT_TRUE(main.CurrentSheet);
    // The cursor arrives on P0's plain function by the keyboard; the key's release marks it.
    cuiGrid* grid = main.CurrentSheet->Grid();
    grid->SetCol(1);
    grid->SetRow(5);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the picture can be compared right away
    // without waiting for the event loop.
    QApplication::sendEvent(grid, &release);
    QImage expected = blank.toImage().convertToFormat(QImage::Format_RGB32);
    {
        // The block ends the painter before the image is read for the comparison.
        QPainter p(&expected);
        p.drawImage(0, 0, main.Pictures().RadioPicture(30));
        p.drawImage(46, 259, main.Pictures().RadioPicture(31));
    }
    EXPECT_EQ(picture.pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              expected.convertToFormat(QImage::Format_RGB32));
    // The label and the window were declared after the rig and are destroyed before it, so the
    // settings must let go of them first.
    rig.Settings().View.ModelImagePicture = nullptr;
    rig.Settings().View.ModelImageWindowForm = nullptr;
}
