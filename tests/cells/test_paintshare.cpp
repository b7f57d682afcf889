// Sharing within one paint: drawn cells of a paint reuse the row's record and the ranges that
// an earlier cell read. A shared draw answers what an unshared one answers, the cases open to
// the share leave the image alone while drawn, and no store (an edit, a case that writes while
// drawn, a write outside the engine followed by event processing) leaves a stale record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/cells/calllist_bench.h"

using namespace cells;

namespace {

// Option word bits (ModelOptionFlags order).
constexpr int kNxdnConv = 1, kNxdnSst = 2, kNxdnMst = 3, k2Tone = 6, k5Tone = 7, kTolq = 8, kMdc = 9, k2T5T = 10;

std::vector<uint8_t> Bytes(const cmcEeprom& image) { return {image.Bytes(), image.Bytes() + image.Size()}; }

// The cell ids open to the share.
std::vector<int> SharedIds() {
    std::vector<int> ids;
    for (int id = 0; id < kDispatchSize; ++id)
        if (DrawLeavesImage(id)) ids.push_back(id);
    return ids;
}

// What a drawn cell shows.
struct Shown {
    int result = 0;
    std::string text;
    bool warning = false, error = false;
    int mark_pos = 0;
    TColor font = 0;
    int h_align = 0, v_align = 0;
    int move_request = 0, move_cell_id = 0, move_index = 0, next_key = 0;
    size_t shapes = 0, boxes = 0;
    bool operator==(const Shown&) const = default;
};

Shown Of(const CellCall& c) {
    return {c.result,     c.text,         c.warning,       c.error,          c.mark_pos,  c.font_color,
            c.h_align,    c.v_align,      c.move_request,  c.move_cell_id,   c.move_index, c.next_key,
            c.shapes.size(), c.boxes.size()};
}

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.result << " '" << s.text << "' w" << s.warning << " e" << s.error << " p" << s.mark_pos
              << " f" << s.font << " a" << s.h_align << "/" << s.v_align << " m" << s.move_request << ":"
              << s.move_cell_id << ":" << s.move_index << " k" << s.next_key << " s" << s.shapes << " b" << s.boxes
              << "}";
}

class PaintShareTest : public ::testing::Test {
protected:
    PaintShareTest() : bench(CallListTexts()) {}

    cmcCellObj& Cell(int cell_id, int index, const std::string& category) {
        cmcCellObj& c = bench.Parse("{(%" + category + "." + std::string(CellIdName(cell_id)) + "[0])}");
        c.Index = index;
        return c;
    }
    void Options(std::initializer_list<int> bits) {
        bench.document.option_word = 0;
        for (int bit : bits) bench.document.SetOption(bit, true);
    }
    cmcEeprom& Img() { return bench.document.DocumentImage(); }

    // Draws every shared id on rows 0..rows-1 of the category, row after row: once each cell on
    // its own, then all of them in one paint. Both answer the same, and the image stays as it was.
    void CheckRows(const std::string& category, int rows) {
        const std::vector<int> ids = SharedIds();
        std::vector<cmcCellObj*> cells;
        for (int id : ids) cells.push_back(&Cell(id, 0, category));
        const std::vector<uint8_t> before = Bytes(Img());
        std::vector<Shown> alone;
        for (int row = 0; row < rows; ++row)
            for (cmcCellObj* cell : cells) {
                cell->Index = row;
                alone.push_back(Of(bench.Draw(*cell)));
            }
        ASSERT_TRUE(Bytes(Img()) == before) << category << ": a draw wrote the image";
        size_t k = 0;
        const PaintScope paint(this, ++paints_);
        for (int row = 0; row < rows; ++row)
            for (size_t i = 0; i < cells.size(); ++i, ++k) {
                cells[i]->Index = row;
                const Shown shared = Of(bench.Draw(*cells[i]));
                EXPECT_EQ(shared, alone[k]) << category << " row " << row << " " << CellIdName(ids[i]);
            }
        EXPECT_TRUE(Bytes(Img()) == before) << category << ": a shared draw wrote the image";
    }

    CellBench bench;
    unsigned long long paints_ = 0;
};

TEST_F(PaintShareTest, TheSharedCasesAreTheCallListAndChannelCellsOfTheSheets) {
    const std::vector<int> ids = SharedIds();
    EXPECT_EQ(ids.size(), 49u);
    for (int id : {CL_CallList_Name, CL_CallList_10T_Code, CL_CallList_Index, CL_Mch_FreqR, CL_Mch_Dig_Sig, CL_Mch_No})
        EXPECT_TRUE(DrawLeavesImage(id)) << CellIdName(id);
    // The selection cell repairs the alphabetical index while drawn; the profile cells may
    // store a default profile.
    for (int id : {int(CL_CallList_Sel), int(CL_DigiProConv_ProfListSel), -1, kDispatchSize})
        EXPECT_FALSE(DrawLeavesImage(id)) << id;
}

TEST_F(PaintShareTest, SharedDrawsOfCallListRowsAnswerAsUnsharedOnes) {
    const std::vector<EntryShape> shapes = {
        {},
        {.individual = true},
        {.conv_off = true, .single_off = true},
        {.individual = true, .multi_off = true, .two_tone_off = true},
        {.conv_off = true, .single_off = true, .multi_off = true, .two_tone_off = true},
    };
    const std::vector<std::vector<int>> option_sets = {
        {}, {kNxdnConv}, {kNxdnConv, kNxdnSst, kNxdnMst, kMdc, k2T5T, k2Tone}, {kNxdnSst, k2T5T, k5Tone, kTolq}};
    for (const auto& options : option_sets) {
        SCOPED_TRACE(testing::Message() << "options " << options.size());
        bench.document.option_word = 0;
        for (int bit : options) bench.document.SetOption(bit, true);
        MakeCallList(Img(), shapes);
        // Two rows past the last entry: the empty rows draw through the share as well.
        for (const char* category : {"CT_CallList", "CT_Mch"}) CheckRows(category, 7);
    }
}

TEST_F(PaintShareTest, SharedDrawsOfChannelRowsAnswerAsUnsharedOnes) {
    bench.AddChannels(0, 6, [](datCh& r, int i) {
        r.RxFreq = i == 5 ? 0 : 150'000'000 + 12'500 * i;
        r.TxFreq = r.RxFreq + (i % 2) * 5'000'000;
        r.SigType = i % 4 == 1 ? 3 : 0;
        r.AnaSig = i % 4;
        r.Nar = i % 2;
        r.ScanAdd = i * 0x1111;
    });
    bench.AddChannels(1, 2, [](datCh& r, int) { r.RxFreq = 160'000'000; });
    for (const auto& options : std::vector<std::vector<int>>{{}, {kNxdnConv, kMdc, k2T5T, k2Tone}, {kNxdnSst, kTolq}}) {
        SCOPED_TRACE(testing::Message() << "options " << options.size());
        bench.document.option_word = 0;
        for (int bit : options) bench.document.SetOption(bit, true);
        bench.OpenBankSheet(0);
        for (const char* category : {"CT_Mch", "CT_Mch_Win", "CT_BankOp"}) CheckRows(category, 10);
        bench.ClearAnswer(61);
        CheckRows("CT_Mch", 3);
    }
}

TEST_F(PaintShareTest, AStoreDuringAPaintIsSeenByTheRowsNextDraw) {
    Options({kNxdnConv});
    MakeCallList(Img(), {{}, {}});
    cmcCellObj& id = Cell(CL_CallList_NXDN_Id_Conv, 0, "CT_CallList");
    cmcCellObj& name = Cell(CL_CallList_Name, 0, "CT_CallList");
    const PaintScope paint(this, 1);
    const std::string first = bench.Draw(id).text;

    // An edit on a cell of the row (typed text) stores the record.
    bench.Typed(id, "1234");
    ASSERT_EQ(bench.Record(kKindCallList, 0).NxdnIdConv, 1234);
    const std::string edited = bench.Draw(id).text;
    EXPECT_NE(edited, first);
    EXPECT_NE(edited.find("1234"), std::string::npos) << edited;

    // A case that writes the row's record while drawn (it is not open to the share).
    const ScopedCellCase writer(CL_CallList_Mdc_Strip, [](CellFrame& f) {
        f.Rec.NxdnIdConv = 4321;
        f.Rec.StoreAndReload();
    });
    EXPECT_FALSE(DrawLeavesImage(CL_CallList_Mdc_Strip));
    bench.Draw(name);
    cmcCellObj& strip = Cell(CL_CallList_Mdc_Strip, 0, "CT_CallList");
    bench.Draw(strip);
    const std::string written = bench.Draw(id).text;
    EXPECT_NE(written.find("4321"), std::string::npos) << written;

    // A write outside the engine, then event processing (as under a box shown from a cell).
    bench.EditRecord(kKindCallList, 0, [](datCh& r) { r.NxdnIdConv = 2222; });
    QCoreApplication::processEvents();
    const std::string outside = bench.Draw(id).text;
    EXPECT_NE(outside.find("2222"), std::string::npos) << outside;

    // The same after an explicit forget.
    bench.EditRecord(kKindCallList, 0, [](datCh& r) { r.NxdnIdConv = 3333; });
    ForgetPaintShare();
    EXPECT_NE(bench.Draw(id).text.find("3333"), std::string::npos);
}

TEST_F(PaintShareTest, ARecordIsSharedOnlyWithinItsPaintAndRow) {
    Options({kNxdnConv});
    MakeCallList(Img(), {{}, {}});
    bench.EditRecord(kKindCallList, 1, [](datCh& r) { r.NxdnIdConv = 1111; });
    cmcCellObj& id = Cell(CL_CallList_NXDN_Id_Conv, 0, "CT_CallList");
    {
        const PaintScope paint(this, 1);
        bench.Draw(id);
        id.Index = 1;
        EXPECT_NE(bench.Draw(id).text.find("1111"), std::string::npos);
    }
    // Between two paints the image changes without the engine: the next paint reads it anew.
    bench.EditRecord(kKindCallList, 1, [](datCh& r) { r.NxdnIdConv = 5555; });
    const PaintScope next(this, 2);
    EXPECT_NE(bench.Draw(id).text.find("5555"), std::string::npos);
}

TEST_F(PaintShareTest, ScopedCasesLeaveTheDeclarationAsTheyFoundIt) {
    {
        const ScopedCellCase other(CL_CallList_Name, &EmptyCase);
        EXPECT_FALSE(DrawLeavesImage(CL_CallList_Name));
    }
    EXPECT_TRUE(DrawLeavesImage(CL_CallList_Name));
}

}  // namespace
