// Every shipped initial image, opened under each option word of the model-option dialog's
// typical choices: every page of the tree shows without an error mark on any cell, the warning
// check finds no error and no warning, no tree node carries a mark and showing the pages
// changes nothing.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/mainwin/channelerror.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/optionwords.h"
#include "tests/mainwin/pagemarks.h"

namespace {

// The main controller with the names the warning check files under errors.
class RecordingMain : public indMain {
public:
    using indMain::indMain;
    void EvaluateCheckCell(cmcCellObj& cell, const std::string& text, int index, std::vector<std::string>& errors,
                           std::vector<std::string>& warnings, int* error_count, int* warning_count) override {
        const size_t before = errors.size();
        indMain::EvaluateCheckCell(cell, text, index, errors, warnings, error_count, warning_count);
        error_names.insert(error_names.end(), errors.begin() + static_cast<long>(before), errors.end());
    }
    std::vector<std::string> error_names;
};

TEST(InitialImages, CleanAndUnchangedUnderEveryOptionWord) {
    for (const int model : {0, 1}) {
        for (const OptionWord& w : kWords) {
            // The second model's image differs only in its model byte: the default and the
            // fullest word cover it.
            if (model == 1 && w.word != 0x040 && w.word != 0x7FF) continue;
            SCOPED_TRACE(testing::Message() << "model " << model << ", " << w.what);
            MainRig rig(
                {}, [](const std::string& folder) { return std::make_unique<RecordingMain>(folder); },
                [&](indEnviron& s) {
                s.ModelType = model;
                s.ModelOptionFlags = static_cast<int32_t>(indMain::NormalisedOptionWord(w.word));
            });
            rig.MakeForm();
            rig.Show();
            indMain& main = rig.Main();
            ASSERT_NE(main.Tree, nullptr);
            std::ostringstream errors, changes;
            std::set<std::string> seen;
            EXPECT_FALSE(main.IsModified());
            std::vector<uint8_t> before(main.Document.Bytes(), main.Document.Bytes() + main.Document.Size());
            for (QTreeWidgetItem* node : main.Tree->Nodes()) {
                const cmcCellObj* cell = cuiTree::CellOf(node);
                if (!cell || !cell->Name || !seen.insert(*cell->Name).second) continue;
                rig.Select(node);
                if (!main.CurrentSheet) continue;
                for (const CellMark& mark : MarkedCells(*main.CurrentSheet))
                    if (mark.error)
                        errors << main.CurrentSheet->GetSpec() << " " << mark.row << "," << mark.col << " id "
                               << mark.cell->CellId << "\n";
                // The page that changed the document and the first byte it changed.
                const std::vector<uint8_t> after(main.Document.Bytes(), main.Document.Bytes() + main.Document.Size());
                const auto differ = std::mismatch(before.begin(), before.end(), after.begin());
                if (differ.first != before.end())
                    changes << main.CurrentSheet->GetSpec() << " byte " << (differ.first - before.begin()) << "\n";
                before = after;
            }
            EXPECT_EQ(errors.str(), "");
            EXPECT_EQ(changes.str(), "");
            int error_count = 0, warning_count = 0;
            auto& recording = static_cast<RecordingMain&>(main);
            recording.error_names.clear();
            main.CheckWarnings(&error_count, &warning_count);
            rig.Settle();
            EXPECT_EQ(error_count, 0);
            EXPECT_EQ(warning_count, 0);
            for (const std::string& name : recording.error_names) ADD_FAILURE() << "check error: " << name;
            // No mark at all: neither an error nor a warning.
            for (QTreeWidgetItem* node : main.Tree->Nodes())
                EXPECT_EQ(cuiTree::OverlayOf(node), -1) << node->text(0).toStdString();
            EXPECT_FALSE(main.IsModified());
        }
    }
}

// The node of the page that holds an error carries the mark, also after the tree was pruned
// again (as after a reopen), and a closed branch above it shows it too.
TEST(TreeMarks, TheBankNodeKeepsTheMarkOfItsChannel) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    PutAChannelOutsideTheBands(rig);
    rig.Settle();
    const std::string bank_name = "[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0";
    QTreeWidgetItem* bank = main.Tree->FindNodeByName(bank_name);
    ASSERT_NE(bank, nullptr);
    int errors = 0, warnings = 0;
    main.CheckWarnings(&errors, &warnings);
    ASSERT_GT(errors, 0);
    EXPECT_EQ(cuiTree::OverlayOf(bank), 0);
    // Pruned again: the bank's node is made anew and takes the mark with the next check.
    TheEvMan().Send(ev::UpdateTree);
    rig.Settle();
    bank = main.Tree->FindNodeByName(bank_name);
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(PumpEventsUntil([&] { return cuiTree::OverlayOf(bank) == 0; }, 10000));
    // Its closed branch shows it.
    QTreeWidgetItem* top = bank->parent();
    ASSERT_NE(top, nullptr);
    top->setExpanded(false);
    rig.Settle();
    EXPECT_EQ(cuiTree::OverlayOf(top), 0);
}

}  // namespace
