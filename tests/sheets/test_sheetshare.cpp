// A grid paint shares the engine's reads between the cells of a row; what the cells show stays
// what each would show on its own: a case that writes the row's record while drawn is seen by
// the cells after it in the same paint, and an edit is seen by the next paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <map>
#include <string>
#include <utility>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "sheets/iuiSh_ChBank.h"
#include "sheets/sheetfactory.h"
#include "tests/support/sheetbench.h"

using namespace cells;

namespace {

// No. | TX frequency | attribute | RX frequency | name, one row per channel of the open bank.
SheetDescription ShareSheet() {
    return Sheet("GI_Sheet_Share",
                 {"No.{^}|TX{^}|Atr{^}|RX{^}|Name{^}", ":(LoopFrom)",
                  "{S(%CT_Mch.CL_Mch_No[@ch0])}|{S(%CT_Mch.CL_Mch_FreqT[@ch0])}|{S(%CT_Mch.CL_Mch_Atr[@ch0])}|"
                  "{S(%CT_Mch.CL_Mch_FreqR[@ch0])}|{S(%CT_Mch.CL_Mch_Text[@ch0])}",
                  ":(End)"},
                 "(FixedRows=1)(MultiSelect=Line)");
}

class SheetShare : public ::testing::Test {
protected:
    SheetShare() : bench({ShareSheet()}) {
        bench.AddChannels(0, 4, [](datCh& r, int i) { r.RxFreq = r.TxFreq = 150'000'000 + 25'000 * i; });
        bench.handler.answer = [this](cmcCellCapsule& c, int notify) {
            const int result = ProcessCell(active, c, notify);
            if (c.Canvas && c.Cell) shown[{c.Cell->CellId, c.Cell->Index}] = c.Text;
            return result;
        };
        bench.owner.resize(900, 400);
        bench.owner.show();
        const SheetSpecParts parts = SplitSheetSpec("GI_Sheet_Share,Bank 0");
        sheet = std::make_unique<iuiSh_ChBank>(&bench.owner, nullptr, 0, 0, bench.Texts(), parts.key, nullptr);
        sheet->SetCellHandler(bench.handler.Handler());
        sheet->SetSpec("GI_Sheet_Share,Bank 0");
        sheet->SetParam(parts.param);
        sheet->Show();
        QApplication::processEvents();
    }

    void Repaint() {
        shown.clear();
        sheet->Grid()->viewport()->repaint();
    }
    // What the last paint showed in the cell.
    std::string Shown(int cell_id, int index) const {
        const auto it = shown.find({cell_id, index});
        return it == shown.end() ? "(not painted)" : it->second;
    }
    // What the cell shows drawn on its own, outside any paint.
    std::string Alone(int cell_id, int index) {
        cmcCellObj& c = bench.Parse("{(%CT_Mch." + std::string(CellIdName(cell_id)) + "[0])}");
        c.Index = index;
        return bench.Draw(c).text;
    }

    SheetBench bench;
    indActiveCell active;
    std::map<std::pair<int, int>, std::string> shown;
    std::unique_ptr<iuiSh_ChBank> sheet;
};

}  // namespace

TEST_F(SheetShare, ACaseThatWritesWhileDrawnIsSeenByTheCellsAfterItInThePaint) {
    Repaint();
    ASSERT_EQ(shown.count({CL_Mch_FreqR, 2}), 1u) << "the row was not painted";
    const std::string before = Shown(CL_Mch_FreqR, 2);
    EXPECT_EQ(before, Alone(CL_Mch_FreqR, 2));

    // The attribute cell, between the two frequencies, moves its channel's RX frequency.
    const ScopedCellCase writer(CL_Mch_Atr, [](CellFrame& f) {
        if (f.RowOutOfRange || !f.Drawing()) return;
        f.Rec.RxFreq = 160'000'000 + 25'000 * f.Index;
        f.Rec.StoreAndReload();
    });
    Repaint();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bench.Record(GetChannelKind(), i).RxFreq, 160'000'000 + 25'000 * i);
        EXPECT_EQ(Shown(CL_Mch_FreqR, i), Alone(CL_Mch_FreqR, i));
        EXPECT_NE(Shown(CL_Mch_FreqR, i), Shown(CL_Mch_FreqT, i));
    }
    EXPECT_NE(Shown(CL_Mch_FreqR, 2), before);
}

TEST_F(SheetShare, AnEditIsSeenByTheNextPaint) {
    Repaint();
    const std::string before = Shown(CL_Mch_FreqR, 1);
    cmcCellObj& rx = bench.Parse("{(%CT_Mch.CL_Mch_FreqR[0])}");
    rx.Index = 1;
    bench.Typed(rx, "146.5");
    ASSERT_NE(bench.Record(GetChannelKind(), 1).RxFreq, 150'025'000);
    Repaint();
    EXPECT_NE(Shown(CL_Mch_FreqR, 1), before);
    EXPECT_EQ(Shown(CL_Mch_FreqR, 1), Alone(CL_Mch_FreqR, 1));
    // The other cells of the row read the edited record too.
    EXPECT_EQ(Shown(CL_Mch_FreqT, 1), Alone(CL_Mch_FreqT, 1));
    EXPECT_EQ(Shown(CL_Mch_Text, 1), Alone(CL_Mch_Text, 1));
}
