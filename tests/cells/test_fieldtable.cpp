// The image-field table: places, the runner's write rules and looks, and a walk over every
// registered row on a patterned image.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/fieldtable.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// The row the test case runs; the scoped case on a free cell id runs it.
const FieldRow* g_row = nullptr;
// The scoped case is given a plain function, which can capture nothing, so the row reaches it
// through g_row.
void RunTestRow(CellFrame& frame) { RunFieldRow(frame, *g_row); }

constexpr int kTestId = CL_Misc_ChNo_0Base;
// Well inside the image, which ends before 154380; the tests also use the bytes just behind it.
constexpr int kOffset = 72140;

class FieldTable : public ::testing::Test {
protected:
    cmcCellObj& Cell(int index = 0, int cell_id = kTestId) {
        cmcCellObj& c = bench.Parse("{(%CT_Null." + std::string(CellIdName(cell_id)) + "[0])}");
        c.Index = index;
        return c;
    }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    uint8_t& At(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    // Points g_row at the row first, then ties kTestId to RunTestRow while call runs, so the
    // engine reaches this row through its normal path. g_row keeps the address afterwards, but by
    // then the scoped case is gone.
    CellCall Use(const FieldRow& row, const std::function<CellCall(cmcCellObj&)>& call, int index = 0) {
        g_row = &row;
        ScopedCellCase scoped(kTestId, &RunTestRow);
        return call(Cell(index));
    }

    // 0 to 3 follow each other for stepping; 107 and 115 are values that LevelCode reads from a
    // byte with bit 6 set.
    CellBench bench{{"#GI_Sel_Test_Cells", "{(%Flex0[0])}Zero", "{(%Flex0[1])}One", "{(%Flex0[2])}Two",
                     "{(%Flex0[3])}Three", "{(%Flex0[107])}L7", "{(%Flex0[115])}L15"}};
};

TEST_F(FieldTable, PlacesReadAndWriteOnlyTheirBits) {
    // Each case gives two bytes, the value read from them, a value to write and the bytes expected
    // afterwards. Bits 7 to 4 of 0xA5 read as 0xA, and writing 3 gives 0x35. A list counts its
    // bits from the top of its first byte, so bit 9 is 0x40 of the second. A level code uses bit 6
    // for plus 100 and keeps bit 7: writing 107 over 0x8F gives 0x80 + 0x40 + 7 = 0xC7.
    struct Case {
        FieldPlace place;
        int index;
        uint8_t before[2];
        int32_t read;
        int32_t write;
        uint8_t after[2];
    } cases[] = {
        {Byte(kOffset), 0, {0xA5, 0x11}, 0xA5, 0x3C, {0x3C, 0x11}},
        {SignedByte(kOffset), 0, {0xFE, 0x11}, -2, -128, {0x80, 0x11}},
        {Bits(kOffset, 7, 4), 0, {0xA5, 0x11}, 0xA, 0x3, {0x35, 0x11}},
        {Bit(kOffset, 2), 0, {0xFF, 0x11}, 1, 0, {0xFB, 0x11}},
        {Be16(kOffset), 0, {0x12, 0x34}, 0x1234, 0xBEEF, {0xBE, 0xEF}},
        {ListBit(kOffset, 2, 9), 0, {0x00, 0x40}, 1, 0, {0x00, 0x00}},
        {ListBit(kOffset, 2, 0), 0, {0x00, 0x00}, 0, 1, {0x80, 0x00}},
        {LevelCode(kOffset), 0, {0x8F, 0x00}, 15, 107, {0xC7, 0x00}},
        {LevelCode(kOffset), 0, {0x47, 0x00}, 107, 15, {0x0F, 0x00}},
        {Strided(Byte(kOffset), 1), 1, {0x00, 0x42}, 0x42, 0x43, {0x00, 0x43}},
        {Bits(kOffset, 3, 0), 0, {0xF0, 0x00}, 0, 0x1F, {0xFF, 0x00}},  // cut to the bits
    };
    for (const Case& c : cases) {
        At(kOffset) = c.before[0];
        At(kOffset + 1) = c.before[1];
        // Checks through the engine that the runner hands the editor the value at the place.
        // Returning 0 reports no change, so the bytes are still as set for the direct read below.
        FieldRow row = Row(kTestId, c.place).Custom([](CellFrame& f, const FieldRow& r, int32_t* v) {
            EXPECT_EQ(ReadFieldPlace(f, r.place), *v);
            return 0;
        });
        Use(row, [&](cmcCellObj& cell) { return bench.Draw(cell); }, c.index);
        indActiveCell active;
        cmcCellCapsule capsule;
        cmcCellObj& cell = Cell(c.index);
        capsule.Cell = &cell;
        // Built by hand, without the engine, so Index has to be set here; a strided place with
        // stride 1 and index 1 lies one byte further on.
        CellFrame frame(active, capsule, 0);
        frame.Index = c.index;
        EXPECT_EQ(ReadFieldPlace(frame, c.place), c.read) << c.place.offset << " " << int(c.place.kind);
        EXPECT_TRUE(WriteFieldPlace(frame, c.place, c.write));
        EXPECT_EQ(At(kOffset), c.after[0]) << int(c.place.kind);
        // The second byte shows whether a neighbour was hit.
        EXPECT_EQ(At(kOffset + 1), c.after[1]) << int(c.place.kind);
    }
}

TEST_F(FieldTable, PlacesOutsideTheImageReadNothing) {
    indActiveCell active;
    cmcCellCapsule capsule;
    capsule.Cell = &Cell();
    CellFrame frame(active, capsule, 0);
    EXPECT_FALSE(ReadFieldPlace(frame, Byte(154380)));
    // A two-byte place fails when its second byte is outside.
    EXPECT_FALSE(ReadFieldPlace(frame, Be16(154379)));
    // Two bytes hold bits 0 to 15.
    EXPECT_FALSE(ReadFieldPlace(frame, ListBit(kOffset, 2, 16)));  // past the list
    frame.Index = 1;
    // Index 1 moves the place to 155000.
    EXPECT_FALSE(ReadFieldPlace(frame, Strided(Byte(154000), 1000)));
    EXPECT_FALSE(WriteFieldPlace(frame, Byte(-1), 1));
    EXPECT_FALSE(ReadFieldPlace(frame, FieldPlace{}));
}

TEST_F(FieldTable, WritesBackOnlyOnAChange) {
    static const FieldRow row = Row(kTestId, Bits(kOffset, 5, 4)).Pick("GI_Sel_Test");
    // 0xC1 has 00 in bits 5 and 4; 01 there gives 0xD1 and 11 gives 0xF1.
    At(kOffset) = 0xC1;  // value 0
    // Showing and an evaluation without a grid change nothing.
    EXPECT_EQ(Use(row, [&](cmcCellObj& c) { return bench.Draw(c); }).text, "Zero");
    auto no_grid = [&](cmcCellObj& c) {
        auto capsule = bench.MakeCapsule(c, false);
        capsule->Key = kKeySpace;
        return bench.Run(*capsule, 0);
    };
    Use(row, no_grid);
    EXPECT_EQ(At(kOffset), 0xC1);
    // Space steps to 1; the other bits stay.
    Use(row, [&](cmcCellObj& c) { return bench.Key(c, kKeySpace); });
    EXPECT_EQ(At(kOffset), 0xD1);
    EXPECT_EQ(Use(row, [&](cmcCellObj& c) { return bench.Draw(c); }).text, "One");
    // A pick of 3.
    Use(row, [&](cmcCellObj& c) { return bench.Pick(c, Option(3)); });
    EXPECT_EQ(At(kOffset), 0xF1);
}

TEST_F(FieldTable, LevelPickWritesAfterEveryCall) {
    // The low byte of the working copy goes back every call; an unchanged byte stays as it was.
    static const FieldRow row = Row(kTestId, Byte(kOffset)).LevelPick("GI_Sel_Test");
    At(kOffset) = 2;
    EXPECT_EQ(Use(row, [&](cmcCellObj& c) { return bench.Draw(c); }).text, "Two");
    EXPECT_EQ(At(kOffset), 2);
    Use(row, [&](cmcCellObj& c) { return bench.Key(c, kKeySpace); });
    EXPECT_EQ(At(kOffset), 3);
}

TEST_F(FieldTable, LevelCodeThroughAPickList) {
    static const FieldRow row = Row(kTestId, LevelCode(kOffset)).Pick("GI_Sel_Test");
    At(kOffset) = 0x4F;  // bit 6 and 15
    EXPECT_EQ(Use(row, [&](cmcCellObj& c) { return bench.Draw(c); }).text, "L15");
    At(kOffset) = 0x87;  // bit 7 kept, level 7
    Use(row, [&](cmcCellObj& c) { return bench.Pick(c, Option(107)); });
    EXPECT_EQ(At(kOffset), 0xC7);
}

TEST_F(FieldTable, GreyRefreshAndNotApplicable) {
    // Timer(10) divides by ten: 25 shows as 2.500, padded in front. The cell is grey while bit 5
    // of the next byte, 0x20, is clear.
    static const FieldRow grey = Row(kTestId, Byte(kOffset)).Timer(10).GreyUnless(kOffset + 1, 5);
    At(kOffset + 1) = 0x00;
    At(kOffset) = 25;
    CellCall drawn = Use(grey, [&](cmcCellObj& c) { return bench.Draw(c); });
    EXPECT_EQ(drawn.text, "  2.500");
    EXPECT_EQ(drawn.font_color, clSilver);
    At(kOffset + 1) = 0x20;
    EXPECT_EQ(Use(grey, [&](cmcCellObj& c) { return bench.Draw(c); }).font_color, clWindowText);
    // Greyed cells stay editable.
    At(kOffset + 1) = 0x00;
    Use(grey, [&](cmcCellObj& c) { return bench.Key(c, kKeySpace); });
    // Space adds one to the stored 25, not to the shown figure.
    EXPECT_EQ(At(kOffset), 26);

    static const FieldRow on_change = Row(kTestId, Bit(kOffset, 0)).OnOff().RefreshOnChange();
    // kKeyNone changes nothing and asks for RefreshSelf alone; the Space below flips the bit and
    // adds RefreshAll.
    EXPECT_EQ(Use(on_change, [&](cmcCellObj& c) { return bench.Key(c, kKeyNone); }).hook_flags,
              std::vector<int>{RefreshSelf});
    EXPECT_EQ(Use(on_change, [&](cmcCellObj& c) { return bench.Key(c, kKeySpace); }).hook_flags,
              std::vector<int>{RefreshSelf | RefreshAll});
    static const FieldRow always = Row(kTestId, Bit(kOffset, 0)).OnOff().RefreshAlways();
    EXPECT_EQ(Use(always, [&](cmcCellObj& c) { return bench.Key(c, kKeyNone); }).hook_flags,
              std::vector<int>{RefreshSelf | RefreshAll});

    // Not applicable at index 3: dashes on every call, nothing changes.
    static const FieldRow na = Row(kTestId, Strided(Byte(kOffset), 1))
                                   .Int(0, 255)
                                   .NotApplicableWhen({When([](const CellFrame& f) { return f.Index == 3; })});
    // A value that could be shown, so the dashes must come from the condition; index 2 below,
    // where it does not hold, reads its own byte.
    At(kOffset + 3) = 9;
    EXPECT_EQ(Use(na, [&](cmcCellObj& c) { return bench.Key(c, kKeySpace); }, 3).text, "----");
    EXPECT_EQ(At(kOffset + 3), 9);
    EXPECT_EQ(Use(na, [&](cmcCellObj& c) { return bench.Draw(c); }, 2).text, "0");

    // The header row: "----" at index 0 in the normal colour.
    static const FieldRow header = Row(kTestId, Strided(Byte(kOffset), 1)).Int(0, 255).HeaderRow();
    drawn = Use(header, [&](cmcCellObj& c) { return bench.Draw(c); }, 0);
    EXPECT_EQ(drawn.text, "----");
    EXPECT_EQ(drawn.font_color, clWindowText);
}

TEST_F(FieldTable, MirrorsTakeTheCommittedValue) {
    static const FieldRow row = Row(kTestId, Bits(kOffset, 3, 0))
                                    .Int(0, 15)
                                    .Mirror(Bits(kOffset + 1, 7, 4), Bits(kOffset + 1, 3, 0));
    At(kOffset) = 0x50;
    At(kOffset + 1) = 0x12;
    // 9 goes into the low half of 0x50 and then into both halves of the next byte, so 0x12 becomes
    // 0x99.
    Use(row, [&](cmcCellObj& c) { return bench.Typed(c, "9"); });
    EXPECT_EQ(At(kOffset), 0x59);
    EXPECT_EQ(At(kOffset + 1), 0x99);
}

// Every row of every registered table on a patterned image: a display call changes no byte;
// Space (a commit through the row's own editor) changes only the bits of the row's places.
TEST_F(FieldTable, EveryRegisteredRowTouchesOnlyItsOwnBits) {
    // The walk uses the rows' own cell ids, so each runs through its registered case rather than
    // RunTestRow.
    const std::vector<const FieldRow*> rows = AllFieldRows();
    cmcEeprom& image = bench.document.DocumentImage();
    auto fill = [&] {
        // Neighbouring bytes differ, and as 37 is odd each run of 256 bytes takes on all 256
        // values, so the places meet many bit patterns.
        for (int i = 0; i < image.Size(); ++i) image.Bytes()[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    };
    for (const FieldRow* row : rows) {
        if (row->place.kind == FieldPlaceKind::Record || row->place.kind == FieldPlaceKind::None) continue;
        // Index 1 moves strided places away from their base, so a wrong stride shows too.
        for (int index : {0, 1}) {
            // Refilled each time, as the row before may have changed bytes.
            fill();
            const std::vector<uint8_t> before(image.Bytes(), image.Bytes() + image.Size());
            cmcCellObj& cell = Cell(index, row->cell_id);
            bench.Draw(cell);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), image.Bytes()))
                << CellIdName(row->cell_id) << " changed the image while drawn";
            bench.Key(cell, kKeySpace);
            std::vector<uint8_t> allowed(image.Size(), 0);
            auto allow = [&](const FieldPlace& place) {
                // Places may share a byte, as two mirrors in the halves of one byte do, so the
                // masks are joined rather than replaced.
                for (const FieldByteMask& m : FieldPlaceMask(place, index)) allowed[m.offset] |= m.mask;
            };
            allow(row->place);
            for (const FieldPlace& mirror : row->mirrors) allow(mirror);
            for (int i = 0; i < image.Size(); ++i) {
                // Set bits are those that differ after Space. One outside the mask fails; a place
                // that Space left as it was passes.
                const uint8_t diff = before[i] ^ image.Bytes()[i];
                EXPECT_EQ(diff & ~allowed[i], 0) << CellIdName(row->cell_id) << " wrote byte " << i;
            }
        }
    }
}

}  // namespace
