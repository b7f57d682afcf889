// The bank pages and a bank's channel page through the real main window: their rows are as
// high as a line of text, the pick cells of a channel store what Space picks, and the page
// paints with the memory-channel window open.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>

#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiTree.h"
#include "platform/statusbar.h"
#include "tests/mainwin/mainrig.h"

namespace {

constexpr int kAllOptions = 0x7FF;  // every option of the model-option word: every page shows

struct BankRig : MainRig {
    BankRig() : MainRig({}, {}, [](indEnviron& env) { env.ModelOptionFlags = kAllOptions; }) {
        MakeForm();
        Show();
        form->resize(1100, 800);
        Settle();
    }
    // `count` used channels in `bank`, 150 MHz, digital and analog; the tree shows the bank.
    void AddChannels(int bank, int count) {
        for (int i = 0; i < count; ++i) TheEvMan().Send(ev::InsertChannel, bank, BankFirstChannel(bank));
        for (int i = 0; i < count; ++i) {
            datCh c(&Main().Document);
            c.Decode(GetChannelKind(), BankFirstChannel(bank) + i);
            c.RxFreq = 150'000'000;
            c.TxFreq = 150'000'000;
            c.SigType = 2;  // digital first, analog second
            c.StoreAndReload();
        }
        TheEvMan().Send(ev::UpdateTree);
        Deliver();
    }
    void Open(const std::string& spec) {
        QTreeWidgetItem* node = Main().Tree->FindNodeByName(spec);
        ASSERT_NE(node, nullptr) << spec;
        Select(node);
        ASSERT_NE(Main().CurrentSheet, nullptr) << spec;
        ASSERT_EQ(SheetSpec(), spec);
    }
    // The column of the cell id in a row of the current sheet; -1 when none.
    int ColumnOf(int cell_id, int row) {
        cuiSheet& sheet = *Main().CurrentSheet;
        for (int c = 0; c < sheet.Grid()->ColCount(); ++c)
            if (sheet.GetCellAt(c, row).CellId == cell_id) return c;
        return -1;
    }
};

std::string Picture(const char* name) { return BinDir() + "/../tests/" + name + ".png"; }

TEST(BankPages, DataRowsAreAsHighAsALineOfText) {
    BankRig rig;
    rig.AddChannels(0, 3);
    struct Page {
        const char* spec;
        const char* picture;
    } pages[] = {
        {"[St_Bank]GI_Sheet_BankOp,Bank 0", "bank-page"},
        {"[St_Bank]GI_Sheet_BankOpLtr,Bank 0,0,0", "trunking-bank-page"},
        {"[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0", "channel-page"},
    };
    for (const Page& page : pages) {
        rig.Open(page.spec);
        cuiSheet& sheet = *rig.Main().CurrentSheet;
        cuiGrid& grid = *sheet.Grid();
        const int line = QFontMetrics(grid.font()).height();
        ASSERT_GT(grid.RowCount(), 2) << page.spec;
        for (int r = 0; r < grid.RowCount(); ++r) EXPECT_GE(grid.RowHeight(r), line) << page.spec << " row " << r;
        EXPECT_GE(rig.Main().StatusBar->height(), QFontMetrics(rig.Main().StatusBar->font()).height()) << page.spec;
        rig.form->grab().save(QString::fromStdString(Picture(page.picture)));
    }
}

// The steps that ended the program: a channel in bank 1, its page open, Space on each pick
// cell whose accessors the cell table once lost; the program goes on with the page open.
TEST(BankPages, SpaceOnTheChannelPickCellsKeepsTheProgramRunning) {
    BankRig rig;
    rig.AddChannels(0, 1);
    SetVEXABank(0, true);  // the VEXA cells apply
    rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    const int row = 1;
    for (int cell_id : {cells::CL_Mch_SQL_Type, cells::CL_Mch_Encryption_Mode, cells::CL_Mch_VEXA_TxInh,
                        cells::CL_Mch_VEXA_MsgTrunking}) {
        cuiSheet& sheet = *rig.Main().CurrentSheet;
        const int col = rig.ColumnOf(cell_id, row);
        ASSERT_GE(col, 0) << cells::CellIdName(cell_id);
        sheet.Grid()->MoveCursorTo(col, row, true, true);
        sheet.SendKey(col, row, ' ', 0, nullptr);
        rig.Deliver();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        rig.Deliver();
    }
    EXPECT_EQ(rig.SheetSpec(), "[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
}

// A bank's channel page with the memory-channel window open paints inside paint events only:
// the title line written while the window opens the page waits for the next paint.
TEST(BankPages, ChannelPagePaintsWithTheMemoryChannelWindowOpen) {
    BankRig rig;
    rig.AddChannels(0, 4);
    rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    if (rig.Settings().MchWinWanted == 1) rig.Click("CL_Menu_View_MchWin");
    rig.Click("CL_Menu_View_MchWin");
    ASSERT_TRUE(rig.Settings().View.MchWindowForm && rig.Settings().View.MchWindowForm->isVisible());
    for (int i = 0; i < 3; ++i) {
        rig.Open("[St_Bank]GI_Sheet_BankOp,Bank 0");
        rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
        rig.form->repaint();
        rig.Deliver();
    }
    rig.form->grab().save(QString::fromStdString(Picture("channel-page-mchwin")));
    EXPECT_NE(rig.Main().CurrentSheet, nullptr);
}

// The "Radio menu" node groups no pages in this model: its page says so in one line.
TEST(BankPages, RadioMenuPageSaysWhatItGroups) {
    BankRig rig;
    rig.Open("GI_Sheet_Menu_Top");
    QStringList lines;
    for (QTreeWidget* tree : rig.form->findChildren<QTreeWidget*>())
        if (tree != rig.TreeView() && tree->topLevelItemCount() == 1)
            for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) lines << tree->topLevelItem(0)->child(i)->text(0);
    rig.form->grab().save(QString::fromStdString(Picture("radio-menu-page")));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toStdString(), LookupText("GI_Sheet_Menu_Top_Empty", 0));
}

}  // namespace
