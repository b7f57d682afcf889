// The bank pages and a bank's channel page through the real main window: their rows are as
// high as a line of text, the pick cells of a channel store what Space picks, the page paints
// with the memory-channel window open, and an edit in the page or in the memory-channel pane
// shows in the other at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "cells/cellvocab.h"
#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "mainwin/cuiMain.h"
#include "sheets/cuiFlector.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiTree.h"
#include "platform/messagebox.h"
#include "platform/statusbar.h"
#include "platform/workarea.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/toppages.h"
#include "tests/support/drawnpixels.h"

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
    // Opens the memory-channel window beside the page on show (View > Memory channel window).
    void OpenMchWindow() {
        if (Settings().MchWinWanted == 1) Click("CL_Menu_View_MchWin");
        Click("CL_Menu_View_MchWin");
        ASSERT_TRUE(Settings().View.MchWindowForm && Settings().View.MchWindowForm->isVisible());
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

// Enter on a channel's talk-group list cell opens its chooser (the numbered list, with no
// talk-group entries in this model only its "(New)" row), and Enter in the chooser stores the
// picked row's value; the program goes on.
TEST(BankPages, EnterOnTheTalkGroupListCellOpensItsChooserAndAPickStores) {
    BankRig rig;
    rig.AddChannels(0, 1);
    const int channel = BankFirstChannel(0);
    {
        datCh c(&rig.Main().Document);
        c.Decode(GetChannelKind(), channel);
        c.TgList = 7;
        c.StoreAndReload();
    }
    rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    cuiSheet& sheet = *rig.Main().CurrentSheet;
    const int row = 1;
    const int col = rig.ColumnOf(cells::CL_Mch_TG_List, row);
    ASSERT_GE(col, 0);
    sheet.Grid()->MoveCursorTo(col, row, true, true);
    sheet.SendKey(col, row, kKeyEnter, 0, nullptr);
    rig.Deliver();
    PopupChooser* chooser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && PopupChooser::OfForm(w)) chooser = PopupChooser::OfForm(w);
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(chooser->Sheet(), nullptr);
    EXPECT_EQ(chooser->Sheet()->Key(), "GI_Sheet_Sel_TGList");
    cuiGrid* list = chooser->Sheet()->Grid();
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(chooser->Sheet()->GetCellAt(0, 0).CellId, cells::Flex_TgIDList_ChNo);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(list, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(list, &up);
    rig.Deliver();
    datCh record(&rig.Main().Document);
    record.Decode(GetChannelKind(), channel);
    EXPECT_EQ(record.TgList, 0);
    EXPECT_EQ(rig.SheetSpec(), "[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
}

// A bank's channel page with the memory-channel window open paints inside paint events only:
// the title line written while the window opens the page waits for the next paint.
TEST(BankPages, ChannelPagePaintsWithTheMemoryChannelWindowOpen) {
    BankRig rig;
    rig.AddChannels(0, 4);
    rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    rig.OpenMchWindow();
    for (int i = 0; i < 3; ++i) {
        rig.Open("[St_Bank]GI_Sheet_BankOp,Bank 0");
        rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
        rig.form->repaint();
        rig.Deliver();
    }
    rig.form->grab().save(QString::fromStdString(Picture("channel-page-mchwin")));
    EXPECT_NE(rig.Main().CurrentSheet, nullptr);
}

// Types `text` into the current cell of `grid` as a user does: the first character opens the
// cell's editor, which takes the keyboard focus; the rest and Enter go where the focus is.
void TypeInto(cuiGrid* grid, const QString& text) {
    auto press = [](QWidget* w, int key, const QString& typed) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(w, &up);
    };
    grid->window()->activateWindow();
    QApplication::processEvents();
    grid->setFocus();
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        press(focus, c.unicode(), QString(c));
    }
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    press(focus, Qt::Key_Return, QString("\r"));
}

// The grid of the memory-channel pane.
cuiGrid* PaneGrid(BankRig& rig) {
    QWidget* pane = rig.Settings().View.ChannelPane;
    if (!pane) return nullptr;
    for (cuiGrid* grid : pane->findChildren<cuiGrid*>())
        if (grid->isVisible()) return grid;
    return nullptr;
}

// The row of the sheet whose cell in column `col` is the cell of that id and index; -1 when
// none.
int RowOf(cuiSheet& sheet, int col, int cell_id, int index) {
    for (int r = 0; r < sheet.Grid()->RowCount(); ++r)
        if (sheet.GetCellAt(col, r).CellId == cell_id && sheet.GetCellAt(col, r).Index == index) return r;
    return -1;
}

// New document, four unused channels in bank 1, its page open with the memory-channel pane: a
// receive frequency typed in the pane shows in the bank's grid at once (the cell stores the
// channel without the notice that makes the other view repaint).
TEST(BankPages, AFrequencyTypedInTheMemoryChannelPaneShowsInTheBankGrid) {
    BankRig rig;
    for (int i = 0; i < 4; ++i) TheEvMan().Send(ev::InsertChannel, 0, BankFirstChannel(0));
    TheEvMan().Send(ev::UpdateTree);
    rig.Deliver();
    rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    rig.OpenMchWindow();
    cuiSheet& bank = *rig.Main().CurrentSheet;
    const int rx_col = rig.ColumnOf(cells::CL_Mch_FreqR, 1);
    ASSERT_GE(rx_col, 0);
    // The pane shows the bank's first channel and, the channel being unused, its channel sheet
    // ("GI_Sheet_None", RX MHz in row 1 of its value column).
    const int channel = BankFirstChannel(0);
    const int row = RowOf(bank, rx_col, cells::CL_Mch_FreqR, channel);
    ASSERT_GE(row, 0);
    cuiGrid* pane = PaneGrid(rig);
    ASSERT_NE(pane, nullptr);
    pane->MoveCursorTo(1, 1, true, true);
    TypeInto(pane, "451.125");
    if (testing::Test::HasFatalFailure()) return;
    rig.Deliver();
    datCh record(&rig.Main().Document);
    record.Decode(GetChannelKind(), channel);
    ASSERT_EQ(record.RxFreq, 451'125'000);
    const QRect cell = ToQRect(bank.Grid()->CellRect(rx_col, row));
    EXPECT_GT(InkPixels(RenderedPixels(bank.Grid()->viewport(), cell)), 0);
    EXPECT_TRUE(ShowsCurrentPixels(bank.Grid()->viewport(), cell)) << "the bank grid still shows no frequency";
}

// The reverse: a channel stored through the grid has the pane repaint what it shows (with a
// used channel under the cursor that is the channel's profile list); a change of another
// record does not.
TEST(BankPages, AChannelStoredThroughTheGridRepaintsTheMemoryChannelPane) {
    BankRig rig;
    rig.AddChannels(0, 2);
    rig.Open("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    rig.OpenMchWindow();
    cuiSheet& bank = *rig.Main().CurrentSheet;
    const int rx_col = rig.ColumnOf(cells::CL_Mch_FreqR, 1);
    ASSERT_GE(rx_col, 0);
    const int row = RowOf(bank, rx_col, cells::CL_Mch_FreqR, BankFirstChannel(0));
    ASSERT_GE(row, 0);
    struct Case {
        const char* typed;
        int repaints;
    } cases[] = {{"152.5", 1}, {"152.5", 0}};  // the second stores the same value: no change
    for (const Case& c : cases) {
        CodeLog log;
        const std::string typed = c.typed;
        bank.SendKey(rx_col, row, 0, 0, &typed);  // as the cell's editor commits it
        EXPECT_EQ(log.Count(ev::RepaintMchWindow), c.repaints) << c.typed;
    }
}

// The top pages show their page tree on the screen: the node's line and a line with its
// picture for each child; "Radio menu", which groups no pages in this model, the lines of its
// "_Empty" text; "Trunking" opens its own page.
TEST(BankPages, TopPagesShowTheirPageTree) {
    BankRig rig;
    rig.AddChannels(0, 1);
    std::vector<QTreeWidgetItem*> tops;
    QTreeWidgetItem* root = rig.TreeView()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < root->childCount(); ++i) {
        const cmcCellObj* cell = cuiTree::CellOf(root->child(i));
        if (cell && cell->Name && IsTopPageKey(SplitSheetSpec(*cell->Name).key)) tops.push_back(root->child(i));
    }
    ASSERT_EQ(tops.size(), 4u);
    for (QTreeWidgetItem* node : tops) {
        const std::string text = node->text(0).toStdString();
        SCOPED_TRACE(text);
        rig.Select(node);
        rig.Deliver();
        ASSERT_NE(rig.Main().CurrentSheet, nullptr);
        for (const std::string& fault : TopPageFaults(rig.Main())) ADD_FAILURE() << fault;
        if (text == LookupText("GI_AppInd_ModelOption_CheckBoxText", 11)) {  // the trunk-network node
            EXPECT_EQ(rig.Main().CurrentSheet->Key(), "GI_Sheet_Trunk_Top");
        }
        rig.form->grab().save(QString::fromStdString(Picture(("top-page-" + rig.Main().CurrentSheet->Key()).c_str())));
    }
}

// The document saved as a clone file that another packer wrote: the free space of its packed
// area holds 0xFF, as a radio's memory leaves it, where ours holds zeros.
void SaveAsForeignPacked(BankRig& rig, const std::string& path) {
    cuiMain& main = rig.Main();
    ASSERT_EQ(main.SaveDocumentOp(path), 0);
    cmcEeprom image;
    image.SetSize(cuiMain::kDocumentSize);
    cmcKpdFile file;
    main.SetUpCloneFile(file, &image);
    ASSERT_EQ(file.Read(path, nullptr), kKpdOk);
    for (int a = layout::GetWord(image, layout::kHdrPackedEnd); a <= layout::kPackedEnd; ++a)
        image.SetByte(a, 0xFF);
    ASSERT_EQ(file.Write(path, main.NewAddressRanges(2)), kKpdOk);
}

// The push button of the form with that caption; nullptr when none.
QPushButton* ButtonOf(QWidget* form, const std::string& caption) {
    for (QPushButton* button : form->findChildren<QPushButton*>())
        if (button->text().toStdString() == caption) return button;
    return nullptr;
}

// A file whose bank 1 has digital channels, bank 2 is an LTR bank and bank 3 a VEXA bank, opened
// (or the initial document); the Banks page; Enter on a bank's cell that opens a list window;
// the window closed untouched by its close box or by OK. The document is not modified and a
// quit asks nothing. The page's cells pack the document as they draw: an opened file whose
// packing is not ours must not count as changed for that.
TEST(BankPages, AListWindowClosedUntouchedLeavesTheDocumentUnmodified) {
    struct Case {
        bool opened_file;  // else the initial document
        int cell_id;
        int bank;
        bool talk_groups;  // the talk-group list (OK only), else a repeater list
    } cases[] = {
        {true, cells::CL_Zone_Digital_RXTalkgroup, 0, true},
        {true, cells::CL_Mch_Rpt, 1, false},
        {true, cells::CL_Mch_Rpt, 2, false},
        {false, cells::CL_Zone_Digital_RXTalkgroup, 0, true},
    };
    for (const Case& c : cases) {
        for (const bool by_ok : {false, true}) {
            SCOPED_TRACE(std::string(cells::CellIdName(c.cell_id)) + " of bank " +
                         std::to_string(c.bank + 1) +
                         (c.opened_file ? " in an opened file" : " in the initial document") +
                         (by_ok ? ", closed by OK" : ", closed by the close box"));
            BankRig rig;
            const std::string ok = LookupText("GI_AppInd_Button_OkCancel", 0);
            const std::string cancel = LookupText("GI_AppInd_Button_OkCancel", 1);
            if (c.opened_file) {
                rig.AddChannels(0, 2);
                SetRptBank(1, true);
                SetVEXABank(2, true);
                const std::string path = rig.dir.path().toStdString() + "/zones.kpd";
                SaveAsForeignPacked(rig, path);
                if (testing::Test::HasFatalFailure()) return;
                ASSERT_EQ(rig.Main().OpenDocumentOp(path, false), 0);
                rig.Deliver();
            }
            rig.Open("[St_Bank]GI_Sheet_BankOp,Bank 0");
            rig.Deliver();
            cuiSheet& sheet = *rig.Main().CurrentSheet;
            int col = -1, row = -1;
            for (int k = 0; k < sheet.Grid()->ColCount() && row < 0; ++k) {
                col = k;
                row = RowOf(sheet, k, c.cell_id, c.bank);
            }
            ASSERT_GE(row, 0);
            sheet.Grid()->MoveCursorTo(col, row, true, true);
            sheet.SendKey(col, row, kKeyEnter, 0, nullptr);
            rig.Deliver();
            const QPointer<QWidget> form = rig.Settings().View.RepeaterWindowForm;
            ASSERT_TRUE(form);
            EXPECT_EQ(ButtonOf(form, cancel) == nullptr, c.talk_groups);
            if (by_ok) {
                QPushButton* button = ButtonOf(form, ok);
                ASSERT_NE(button, nullptr);
                button->click();
            } else {
                form->close();
            }
            rig.Deliver();
            EXPECT_FALSE(form);
            EXPECT_FALSE(rig.Main().IsModified());
            EXPECT_EQ(rig.Main().AskSaveChanges(false), kIdYes);
            EXPECT_TRUE(rig.boxes.Shown().empty());
        }
    }
}

}  // namespace
