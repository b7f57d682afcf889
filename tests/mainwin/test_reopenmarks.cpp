// The marks of a new document through save and reopen, made as a technician makes it through
// the real main window: the first-start dialog with every box ticked (either tone; also the
// first start's default word), File > New, on the bank page bank 1 named "FIRE" with three
// channels, on the bank's channel page their receive frequencies typed, channel 1 made analog
// and channels 2 and 3 digital through the signal-type cell; then saved, File > New, and the
// file opened again. Before the save and after the reopen the settings tree and the bank's
// channel page show the same marks; with every box ticked neither the tree nor the cells that
// the bank's check reads carry a mark. (That the tree shows the check's marks at once after an
// open, before the check's later run, is the tree-mark tests' part.)
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cells/cellvocab.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/pagemarks.h"
#include "tools/modeloptiondialog.h"

namespace {

// The cells of a channel row that the bank's warning check reads.
const std::set<int> kBankCheckCells = {
    cells::CL_Mch_Dig_Sig, cells::CL_Mch_Atr, cells::CL_Mch_WNM, cells::CL_Mch_TxNac,
    cells::CL_DigiProConv_ProfListSel, cells::CL_DigiProSst_ProfListSel, cells::CL_AnaPro_SigListSel,
    cells::CL_Mch_FreqR, cells::CL_Mch_FreqT, cells::CL_Mch_Encryption_No,
};

struct Marks {
    std::map<std::string, int> tree;  // node text -> its overlay, for the marked nodes
    std::vector<std::string> page;    // "E|W cell name, channel n" of the page's marked cells
    std::vector<std::string> checked;  // those of them that the bank's check reads
    int errors = 0, warnings = 0;      // of the warning check
    bool operator==(const Marks&) const = default;
};

void PrintTo(const Marks& m, std::ostream* out) {
    *out << "tree:";
    for (const auto& [node, overlay] : m.tree) *out << " [" << node << " " << overlay << "]";
    *out << "; page:";
    for (const std::string& cell : m.page) *out << " [" << cell << "]";
    *out << "; check " << m.errors << " errors, " << m.warnings << " warnings";
}

struct RecipeRig : MainRig {
    std::string bank_page, channel_page;

    RecipeRig() {
        MakeForm();
        Show();
        const char* model = Settings().ModelType == 1 ? "Pmr" : "Lmr";
        bank_page = "[St_Bank]GI_Sheet_BankOp,Bank 0";
        channel_page = std::string("[St_ChBank]GI_Sheet_Mch_") + model + ",Bank 0";
    }
    // The first-start dialog with every shown box ticked and the tone chosen, stored as its OK
    // stores it.
    void TickEveryBox(bool five_tone) {
        TForm2 dialog(form.get());
        dialog.LoadOptionBoxes();
        dialog.CheckBox11->setChecked(true);
        (five_tone ? dialog.RadioButton2 : dialog.RadioButton1)->setChecked(true);
        for (QCheckBox* box : {dialog.CheckBox2, dialog.CheckBox3, dialog.CheckBox9, dialog.CheckBox10})
            box->setChecked(true);
        dialog.StoreOptionBoxes();
    }
    void Open(const std::string& spec) {
        QTreeWidgetItem* node = Main().Tree->FindNodeByName(spec);
        ASSERT_NE(node, nullptr) << spec;
        Select(node);
        ASSERT_NE(Main().CurrentSheet, nullptr) << spec;
    }
    // The grid place of the cell of that id and index on the page on show.
    bool Find(int cell_id, int index, int& col, int& row) {
        cuiSheet& sheet = *Main().CurrentSheet;
        for (row = 0; row < sheet.RowsBuilt(); ++row)
            for (col = 0; col < sheet.ColsBuilt(); ++col)
                if (sheet.GetCellAt(col, row).CellId == cell_id && sheet.GetCellAt(col, row).Index == index)
                    return true;
        return false;
    }
    // Text typed into the cell, committed as its editor commits it.
    void Type(int cell_id, int index, const std::string& text) {
        int col = 0, row = 0;
        ASSERT_TRUE(Find(cell_id, index, col, row)) << cells::CellIdName(cell_id) << " " << index;
        Main().CurrentSheet->SendKey(col, row, 0, 0, &text);
        Deliver();
    }
    // Space on the signal-type cell of the channel until the channel has that signal type.
    void StepSignalType(int channel, int wanted) {
        int col = 0, row = 0;
        ASSERT_TRUE(Find(cells::CL_Mch_Dig_Sig, channel, col, row));
        for (int press = 0; press < 4 && SignalType(channel) != wanted; ++press) {
            Main().CurrentSheet->SendKey(col, row, ' ', 0, nullptr);
            Deliver();
        }
        ASSERT_EQ(SignalType(channel), wanted) << "channel " << channel + 1;
    }
    int SignalType(int channel) {
        datCh record(&Main().Document);
        record.Decode(GetChannelKind(), channel);
        return record.SigType;
    }

    // The marks with the bank's channel page on show (its branch open) once the warning check
    // has run, as it runs a moment after the last edit.
    Marks Read() {
        Marks m;
        Open(channel_page);
        Deliver();
        Main().CheckWarnings(&m.errors, &m.warnings);
        for (QTreeWidgetItem* node : Main().Tree->Nodes())
            if (cuiTree::OverlayOf(node) >= 0) m.tree[node->text(0).toStdString()] = cuiTree::OverlayOf(node);
        for (const CellMark& mark : MarkedCells(*Main().CurrentSheet)) {
            const std::string text = std::string(mark.error ? "E " : "W ") +
                                     std::string(cells::CellIdName(mark.cell->CellId)) + ", channel " +
                                     std::to_string(mark.cell->Index + 1);
            m.page.push_back(text);
            if (kBankCheckCells.count(mark.cell->CellId)) m.checked.push_back(text);
        }
        return m;
    }
};

TEST(ReopenMarks, ANewDocumentKeepsItsMarksThroughSaveAndReopen) {
    struct Case {
        const char* words;
        std::function<void(RecipeRig&)> choose;
        bool clean;  // else digital channels under a word without NXDN conventional: warnings
    } cases[] = {
        {"every box, 2-tone", [](RecipeRig& r) { r.TickEveryBox(false); }, true},
        {"every box, 5-tone", [](RecipeRig& r) { r.TickEveryBox(true); }, true},
        {"default", [](RecipeRig& r) { r.Settings().ModelOptionFlags = 0x040; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        RecipeRig rig;
        c.choose(rig);
        rig.Main().NewDocumentOp();
        rig.Deliver();

        rig.Open(rig.bank_page);
        rig.Type(cells::CL_Mch_BankText, 0, "FIRE");
        rig.Type(cells::CL_Mch_Bank, 0, "3");
        rig.Open(rig.channel_page);
        for (int channel = 0; channel < 3; ++channel) rig.Type(cells::CL_Mch_FreqR, channel, "151.5");
        rig.StepSignalType(0, 0);  // analog
        for (int channel : {1, 2}) rig.StepSignalType(channel, 3);  // digital
        if (testing::Test::HasFatalFailure()) return;
        QTreeWidgetItem* bank = rig.Main().Tree->FindNodeByName(rig.channel_page);
        ASSERT_NE(bank, nullptr);
        ASSERT_NE(bank->text(0).toStdString().find("FIRE"), std::string::npos);

        const Marks before = rig.Read();
        const std::string path = rig.dir.path().toStdString() + "/fire.kpd";
        ASSERT_EQ(rig.Main().SaveDocumentOp(path), 0);
        rig.Main().NewDocumentOp();
        rig.Deliver();
        ASSERT_EQ(rig.Main().OpenDocumentOp(path, false), 0);
        const Marks after = rig.Read();

        EXPECT_EQ(before, after);
        if (!c.clean) continue;
        for (const Marks* m : {&before, &after}) {
            EXPECT_TRUE(m->tree.empty()) << testing::PrintToString(*m);
            EXPECT_TRUE(m->checked.empty()) << testing::PrintToString(*m);
            EXPECT_TRUE(m->page.empty()) << testing::PrintToString(*m);
            EXPECT_EQ(m->errors + m->warnings, 0) << testing::PrintToString(*m);
        }
    }
}

}  // namespace
