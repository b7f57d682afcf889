// Row-number, decoration and utility cells.
#include <gtest/gtest.h>

#include <string>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// Runs single cells through a CellBench and checks the text, colours, shapes, events and image
// bytes that come back. A test takes a cell from the fixture's helpers, prepares the image or the
// answers it depends on, then draws it, sends it a key or picks an option for it. gtest builds a
// new fixture, and so a new bench, for each test, while calls within one test share the document
// and see each other's writes. Several tests rely on that order, writing first and reading back
// later.
class MiscCells : public ::testing::Test {
protected:
    // Category and Index are set after parsing, so they replace whatever the text gave: the
    // CT_Null in the string does not limit which category a test can use.
    cmcCellObj& Cell(int cell_id, int index = 0, int category = CT_Null) {
        cmcCellObj& c = bench.Parse("{(%CT_Null." + std::string(CellIdName(cell_id)) + "[0])}");
        c.Category = category;
        c.Index = index;
        return c;
    }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // Returns a reference into the image's own bytes, so assigning to it changes the document
    // directly, without any cell's editing rules.
    uint8_t& Byte(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }

    CellBench bench{{"#GI_NewChTitle", "New"}};
};

TEST_F(MiscCells, RowNumbers) {
    EXPECT_EQ(bench.Draw(Cell(CL_Misc_ChNo_0Base, 7)).text, "7");
    EXPECT_EQ(bench.Draw(Cell(CL_Misc_ChNo_1Base, 7)).text, "8");
    EXPECT_EQ(bench.Draw(Cell(CL_Misc_ChNo_1Base, 0)).text, "1");
}

TEST_F(MiscCells, MemoryChannelWindowRowLabel) {
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 3);
    cmcCellObj& cell = Cell(CL_MchWin_No);
    struct Case {
        int bank, channel;
        const char* text;
    } cases[] = {
        {0, GetBankRange(0).First, "1-  1"},
        {0, GetBankRange(0).First + 1, "1-  2"},
        {0, GetBankRange(0).Last + 1, "1- New"},
        {1, GetBankRange(1).First + 2, "2-  3"},
    };
    for (const Case& c : cases) {
        // The cell learns its bank and channel from this answer, so it has to be set before the
        // draw. For bank 0 and its second channel the label is the bank plus one, then the
        // one-based place in the bank padded to three: "1-  2".
        bench.SetAnswer(ev::AskMchContext, c.bank, c.channel);
        EXPECT_EQ(bench.Draw(cell).text, c.text) << c.bank << " " << c.channel;
    }
}

TEST_F(MiscCells, QuarterPillarFillsTheLowestTenths) {
    cmcCellObj& cell = Cell(CL_Misc_QuarterPillar);
    RecordingCanvas canvas;
    auto capsule = bench.MakeCapsule(cell, false);
    capsule->Canvas = &canvas;
    // Covers columns 10 to 49 and rows 100 to 120. A height of 21 does not divide by ten, so the
    // expected box also pins the rounding: 63 / 10 gives 6 rows, and the top edge is 121 - 6 =
    // 115.
    capsule->CellRect = WinRect::FromSize(10, 100, 40, 21);
    const CellCall drawn = bench.Run(*capsule, 0);
    ASSERT_EQ(canvas.calls.size(), 1u);
    const RecordingCanvas::Call& fill = canvas.calls[0];
    EXPECT_EQ(fill.op, RecordingCanvas::Op::FillPolygon);
    EXPECT_EQ(fill.brush, clGray);
    // Rows 115..120: the lowest 6 of 21 (3 x 21 / 10), the cell's full width.
    const std::vector<CellPoint> box = {{10, 115}, {49, 115}, {49, 120}, {10, 120}};
    EXPECT_EQ(fill.points, box);
    EXPECT_EQ(drawn.text, "");
    EXPECT_EQ(canvas.brush_color, clWindow);  // brush restored

    // A state query without a canvas draws nothing and shows nothing.
    auto query = bench.MakeCapsule(cell, false);
    const CellCall asked = bench.Run(*query, 0);
    EXPECT_EQ(asked.text, "");
    EXPECT_TRUE(asked.shapes.empty());
}

TEST_F(MiscCells, NonModifiableCustomDisplayCells) {
    for (int id : {CL_CustDisp_Non_Modify_ViewEng, CL_CustDisp_Non_Modify_ViewOth, CL_CustDisp_Non_Modify_KeyEng,
                   CL_CustDisp_Non_Modify_KeyOth}) {
        const CellCall drawn = bench.Draw(Cell(id));
        EXPECT_EQ(drawn.text, "-----") << id;
        EXPECT_EQ(drawn.font_color, clSilver) << id;
        EXPECT_EQ(bench.Key(Cell(id), 13).result, 0) << id;
    }
}

TEST_F(MiscCells, VoxGainAndDelayKeepEachOthersNibble) {
    // Both settings share this byte, gain in the low nibble and delay in the high one. Picking
    // gain 3 turns 0x5A into 0x53, and picking delay 2 then gives 0x23. The gain pick's result is
    // 0 although the byte changed.
    Byte(72146) = 0x5A;
    EXPECT_EQ(bench.Pick(Cell(CL_Utility_VOXGain), Option(3)).result, 0);
    EXPECT_EQ(Byte(72146), 0x53);
    bench.Pick(Cell(CL_Utility_VOXDelay), Option(2));
    EXPECT_EQ(Byte(72146), 0x23);
    EXPECT_EQ(bench.Draw(Cell(CL_Utility_VOXGain)).text, "3");
    EXPECT_EQ(bench.Draw(Cell(CL_Utility_VOXDelay)).text, "1.5 s");
}

TEST_F(MiscCells, MicGainWritesItsLowByteBack) {
    Byte(72145) = 4;
    EXPECT_EQ(bench.Draw(Cell(CL_Utility_MICGain)).text, "4");
    EXPECT_EQ(Byte(72145), 4);
    bench.Pick(Cell(CL_Utility_MICGain), Option(7));
    EXPECT_EQ(Byte(72145), 7);
}

TEST_F(MiscCells, BankFreeChoiceLeavesTheImageAndUpdatesTheTree) {
    cmcCellObj& cell = Cell(CL_Bank_SelBankFree);
    EXPECT_EQ(bench.Draw(cell).text, "Not used");
    // A copy taken before the pick; a reference would follow the document and make the comparison
    // below meaningless.
    const cmcEeprom before = bench.document.DocumentImage();
    const CellCall picked = bench.Pick(cell, Option(1));
    EXPECT_TRUE(bench.document.DocumentImage().Equals(before));
    ASSERT_EQ(picked.EventsOf(27).size(), 1u);
    ASSERT_FALSE(picked.hook_flags.empty());
    EXPECT_NE(picked.hook_flags.back() & RefreshAll, 0);
    // Another list's answer changes nothing and sends nothing.
    const CellCall foreign = bench.Pick(cell, bench.Parse("{(%Flex1[1])}"));
    EXPECT_TRUE(foreign.EventsOf(27).empty());
}

TEST_F(MiscCells, EqualizerBasePictureOnlyWhenDrawn) {
    bench.host.pictures["Res_EqualImgBase"] = QImage(10, 4, QImage::Format_RGB32);
    cmcCellObj& cell = Cell(CL_Equalizer_BandImgBase);
    const CellCall drawn = bench.Draw(cell);
    ASSERT_EQ(drawn.shapes.size(), 1u);
    EXPECT_EQ(drawn.shapes[0].op, RecordingCanvas::Op::Draw);
    EXPECT_EQ(drawn.text, "");
    auto query = bench.MakeCapsule(cell, false);
    EXPECT_TRUE(bench.Run(*query, 0).shapes.empty());
}

TEST_F(MiscCells, CustomEditPatternIsStoredInItsRecord) {
    cmcCellObj& cell = Cell(CL_CEdit, 2, CT_CEdit);
    auto capsule = bench.MakeCapsule(cell, true);
    capsule->Mode = kModePick;
    // 15384 is 0x3C18 and fits the 16-bit word. The 70000 tried below does not, and must leave the
    // stored word as it was instead of keeping its low bits, 0x1170.
    capsule->InputText = "15384";
    bench.Run(*capsule, 1);
    EXPECT_EQ(bench.Record(static_cast<ChKind>(CategoryRecordKind(CT_CEdit)), 2).CEditWord, 0x3C18);

    auto bad = bench.MakeCapsule(cell, true);
    bad->Mode = kModePick;
    bad->InputText = "70000";
    bench.Run(*bad, 1);
    EXPECT_EQ(bench.Record(static_cast<ChKind>(CategoryRecordKind(CT_CEdit)), 2).CEditWord, 0x3C18);
}

}  // namespace
