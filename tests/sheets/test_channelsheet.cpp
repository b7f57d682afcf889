// The shipped bank channel sheet drawn with the real channel cells (picture in build/tests), and
// its LTR group columns, shown for the channels of a repeater bank only.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QString>

#include <memory>

#include "cells/cellvocab.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "sheets/iuiSh_ChBank.h"
#include "tests/support/sheetbench.h"
#include "tests/support/shippedtexts.h"

namespace {

TEST(ChannelSheet, ShippedBankSheetDrawsItsChannels) {
    SheetBench bench;
    ScopedShippedTexts shipped;
    bench.document.option_word = 0x7FF;
    bench.AddChannels(0, 4, [](datCh& r, int i) {
        r.RxFreq = 150'000'000 + 12'500 * i;
        r.TxFreq = r.RxFreq;
        r.SigType = i % 4;
        r.AnaSig = i % 3;
    });
    bench.OpenBankSheet(0);
    bench.owner.resize(1200, 220);
    cuiSheet sheet(&bench.owner, nullptr, 0, 0, shipped.Table(), "GI_Sheet_Mch_Lmr", nullptr);
    sheet.Show();
    bench.owner.show();
    ASSERT_NE(sheet.Grid(), nullptr);
    EXPECT_GE(sheet.Grid()->ColCount(), 60);
    const QImage picture = bench.owner.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(BinDir()) + "/../tests/channel-sheet.png");
}

using namespace cells;

// The shipped channel sheet of one bank with the cell engine behind it.
struct LmrBankSheet {
    LmrBankSheet(SheetBench& bench, ScopedShippedTexts& shipped, int bank) {
        sheet = std::make_unique<iuiSh_ChBank>(&bench.owner, nullptr, 0, 0, shipped.Table(), "GI_Sheet_Mch_Lmr",
                                               nullptr);
        sheet->SetCellHandler(DefaultSheetCellHandler(active));
        sheet->SetSpec("[St_ChBank]GI_Sheet_Mch_Lmr,Bank " + std::to_string(bank));
        sheet->SetParam("Bank " + std::to_string(bank));
        sheet->Show();
    }
    // The grid column of a cell id in the channel rows.
    int Col(int cell_id) {
        for (int c = 0; c < sheet->Grid()->ColCount(); ++c)
            if (sheet->GetCellAt(c, sheet->LoopRow()).CellId == cell_id) return c;
        ADD_FAILURE() << CellIdName(cell_id) << " has no column";
        return 0;
    }
    int Width(int cell_id) { return sheet->Grid()->ColWidth(Col(cell_id)); }

    cells::indActiveCell active;
    std::unique_ptr<iuiSh_ChBank> sheet;
};

const int kGroupColumns[] = {CL_Grp_RxId, CL_Grp_TxId, CL_Grp_TxInh, CL_Grp_HomeRptCh, CL_Grp_PhonePriv};

TEST(ChannelSheet, GroupColumnsShowForARepeaterBankOnly) {
    SheetBench bench;
    ScopedShippedTexts shipped;
    bench.document.option_word = 0x7FF;
    SetRptBank(1, true);
    bench.AddChannels(0, 2, [](datCh& r, int i) { r.RxFreq = r.TxFreq = 150'000'000 + 12'500 * i; });
    bench.AddChannels(1, 2, [](datCh& r, int i) { r.GrpRxId = r.GrpTxId = 10 + i; });
    bench.owner.resize(1200, 220);

    LmrBankSheet ltr(bench, shipped, 1);
    for (int id : kGroupColumns) EXPECT_GT(ltr.Width(id), 0) << CellIdName(id);
    for (int id : {CL_Mch_FreqR, CL_Mch_FreqT, CL_Mch_TxInh}) EXPECT_EQ(ltr.Width(id), 0) << CellIdName(id);
    // The group cells of a row edit that row's channel.
    const int first_row = ltr.sheet->LoopRow();
    EXPECT_EQ(ltr.sheet->GetCellAt(ltr.Col(CL_Grp_RxId), first_row).Index, BankFirstChannel(1));
    EXPECT_EQ(ltr.sheet->GetCellAt(ltr.Col(CL_Grp_TxId), first_row + 1).Index, BankFirstChannel(1) + 1);

    LmrBankSheet conventional(bench, shipped, 0);
    for (int id : kGroupColumns) EXPECT_EQ(conventional.Width(id), 0) << CellIdName(id);
    EXPECT_GT(conventional.Width(CL_Mch_FreqR), 0);
    SetRptBank(1, false);
}

// Typing on a channel without a group, or on the new-channel row, of a repeater bank goes to the
// group's receive ID; on the new-channel row it adds the channel.
TEST(ChannelSheet, TypingInARepeaterBankStartsAtTheReceiveId) {
    SheetBench bench;
    ScopedShippedTexts shipped;
    bench.document.option_word = 0x7FF;
    SetRptBank(1, true);
    bench.AddChannels(1, 2, [](datCh& r, int i) { r.GrpRxId = r.GrpTxId = i == 0 ? 10 : 0; });
    bench.owner.resize(1200, 220);
    LmrBankSheet ltr(bench, shipped, 1);
    iuiSh_ChBank& sheet = *ltr.sheet;
    const int rx_col = ltr.Col(CL_Grp_RxId);
    const int row = sheet.LoopRow() + 1;  // the second channel: no group yet
    sheet.PlaceCursor(ltr.Col(CL_Mch_Text), row);
    sheet.SendKey(ltr.Col(CL_Mch_Text), row, '7', 0, nullptr);
    EXPECT_EQ(sheet.Grid()->Col(), rx_col);
    EXPECT_EQ(sheet.Grid()->Row(), row);
    sheet.HideEditor(false);

    const int new_row = sheet.LoopRow() + 2;
    ASSERT_EQ(BankChannelCount(1), 2);
    sheet.PlaceCursor(rx_col, new_row);
    sheet.SendKey(rx_col, new_row, '3', 0, nullptr);
    EXPECT_EQ(BankChannelCount(1), 3);
    sheet.HideEditor(false);
    SetRptBank(1, false);
}

}  // namespace
