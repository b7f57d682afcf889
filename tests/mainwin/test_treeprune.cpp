// The model's listener on the settings tree: coalesced refresh requests, the branches dropped
// for the modes and options that are off, the bank nodes and their sheets, the selection
// after a prune and the events that end it.
#include <gtest/gtest.h>

#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <set>

#include "cells/editname.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "image/imageops.h"
#include "tests/mainwin/mainrig.h"

namespace {

// Checks what the settings tree looks like after an update event has pruned it, and which events
// that update sends. A test usually builds a rig, makes the form so that the tree exists, sets
// options, modes or bank channel counts, and sends the update. It then reads the tree or a log of
// event codes. The update runs inside the send, so results can be read on the next line, whereas a
// rerun request waits for a tick of the event hub. Settings must therefore be in place before the
// update goes out.
constexpr uint32_t kEveryOption = 0x7FF;

// The flag names of the cells' FlagX attributes with their numbers.
struct FlagName {
    const char* name;
    int number;
};
// The names are single characters: digits stand for themselves, letters count on from A = 10,
// there is no entry for 9, and Z follows T directly as 30.
constexpr FlagName kFlags[] = {
    {"0", 0},  {"1", 1},  {"2", 2},  {"3", 3},  {"4", 4},  {"5", 5},  {"6", 6},  {"7", 7},  {"8", 8},
    {"A", 10}, {"B", 11}, {"C", 12}, {"D", 13}, {"E", 14}, {"F", 15}, {"G", 16}, {"H", 17}, {"I", 18},
    {"J", 19}, {"K", 20}, {"L", 21}, {"M", 22}, {"N", 23}, {"O", 24}, {"P", 25}, {"Q", 26}, {"R", 27},
    {"S", 28}, {"T", 29}, {"Z", 30},
};

// Adds one node for each flag under the root (caption: the flag's name), prunes, and answers
// the names of the flags whose nodes went.
std::set<std::string> FlagsPruned(MainRig& rig) {
    cuiTree& tree = *rig.Main().Tree;
    QTreeWidgetItem* root = tree.View()->topLevelItem(0);
    for (const FlagName& f : kFlags)
        tree.AddNode(root, std::string(" +") + f.name + "{(%CT_Null.CallSheet:GI_Sheet_TreeTop)(Flag" + f.name + "=1)}");
    TheEvMan().Send(ev::UpdateTree);
    std::set<std::string> pruned;
    // Starts with every flag counted as pruned and strikes out each caption still found in the
    // tree, so what remains is what the update removed.
    for (const FlagName& f : kFlags) pruned.insert(f.name);
    for (QTreeWidgetItem* node : tree.Nodes()) pruned.erase(node->text(0).toStdString());
    return pruned;
}

TEST(TreePrune, RefreshRequestsInOneTickGiveOneUpdate) {
    MainRig rig;
    rig.MakeForm();
    TheEvMan().Send(ev::UpdateTree);
    // The log starts after the first update, so that one is not counted below.
    CodeLog log;
    TheEvMan().Send(ev::RerunTreeUpdate);
    TheEvMan().Send(ev::RerunTreeUpdate);
    TheEvMan().Send(ev::RerunTreeUpdate);
    EXPECT_EQ(log.Count(ev::UpdateTree), 0);
    TheEvMan().Tick();
    // The second tick would show an update that the three requests had left queued.
    TheEvMan().Tick();
    EXPECT_EQ(log.Count(ev::UpdateTree), 1);
    // The update marked a refresh pending again: one more request, one more update.
    TheEvMan().Send(ev::RerunTreeUpdate);
    TheEvMan().Tick();
    EXPECT_EQ(log.Count(ev::UpdateTree), 2);
}

TEST(TreePrune, BranchesOfModesAndOptionsThatAreOff) {
    struct Case {
        const char* what;
        uint32_t options;
        int view_type;
        bool modes, roam, security;
        std::set<std::string> pruned;
    };
    // Each row differs from the first in what it switches off or selects. Clearing bit 3 turns
    // 0x7FF into 0x7F7, which costs flags 3 and A; view type 4 keeps O and Q but drops N and P.
    // With everything off, only 1, 2, 5, 7, 8, N and P stay. R, S, T and Z go in every row.
    const Case cases[] = {
        {"everything on", kEveryOption, 0, true, true, true, {"O", "Q", "R", "S", "T", "Z"}},
        {"roaming edit off", kEveryOption, 0, true, false, true, {"3", "O", "Q", "R", "S", "T", "Z"}},
        {"multi-site off", kEveryOption & ~0x8u, 0, true, true, true, {"3", "A", "O", "Q", "R", "S", "T", "Z"}},
        {"mobile variant", kEveryOption, 4, true, true, true, {"N", "P", "R", "S", "T", "Z"}},
        {"everything off",
         0,
         0,
         false,
         false,
         false,
         {"0", "3", "4", "6", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "O", "Q", "R", "S", "T",
          "Z"}},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case keeps the flag nodes and settings of one case out of the next.
        MainRig rig;
        rig.Settings().ModelOptionFlags = c.options;
        rig.Settings().ViewType = c.view_type;
        rig.MakeForm();
        rig.Main().MakerModeOn = c.modes;
        rig.Main().AdjustDataShown = c.modes;
        rig.Main().RoamEdit = c.roam;
        rig.Main().SecurityEditOn = c.security;
        EXPECT_EQ(FlagsPruned(rig), c.pruned) << c.what;
    }
}

TEST(TreePrune, OneNodeForEachBankWithChannelsAfterTheBankSettings) {
    MainRig rig;
    rig.MakeForm();
    // Banks 1, 4 and 7 leave remainder 1 and get no channels; 0, 2, 3, 5 and 6 get two each.
    for (int bank = 0; bank < 8; ++bank) SetBankChannelCount(bank, bank % 3 == 1 ? 0 : 2);
    TheEvMan().Send(ev::UpdateTree);
    QTreeWidgetItem* channels = rig.Main().Tree->FindNodeByName("GI_Sheet_Memory_CH_Top");
    ASSERT_NE(channels, nullptr);
    std::vector<std::string> names, captions;
    for (int i = 0; i < channels->childCount(); ++i) {
        const cmcCellObj* cell = cuiTree::CellOf(channels->child(i));
        // A node without a cell or name gives an empty string, so it fails the comparison below
        // instead of being dereferenced.
        names.push_back(cell && cell->Name ? *cell->Name : "");
        captions.push_back(channels->child(i)->text(0).toStdString());
    }
    const std::vector<std::string> banks = {"0", "2", "3", "5", "6"};
    // Stops here on a wrong count, because the loop below indexes both lists up to banks.size():
    // one bank settings node plus five banks makes six.
    ASSERT_EQ(names.size(), 1 + banks.size());
    EXPECT_EQ(names[0], "[St_Bank]GI_Sheet_BankOp,Bank 0");
    for (size_t i = 0; i < banks.size(); ++i) {
        EXPECT_EQ(names[i + 1], "[St_ChBank]GI_Sheet_Mch_Lmr,Bank " + banks[i]);
        EXPECT_EQ(captions[i + 1], FormatBankCaption(rig.Main().Document, std::stoi(banks[i])));
    }
    // Another prune builds the same nodes again, not twice.
    TheEvMan().Send(ev::UpdateTree);
    EXPECT_EQ(channels->childCount(), 1 + static_cast<int>(banks.size()));
}

TEST(TreePrune, TheSecondModelNamesItsBankSheets) {
    // The model type is set through the rig's settings callback, before the form is made; the bank
    // sheet's name then ends in Pmr where the other tests find Lmr.
    MainRig rig({}, {}, [](indEnviron& s) { s.ModelType = 1; });
    rig.MakeForm();
    SetBankChannelCount(4, 1);
    TheEvMan().Send(ev::UpdateTree);
    EXPECT_NE(rig.Main().Tree->FindNodeByName("[St_ChBank]GI_Sheet_Mch_Pmr,Bank 4"), nullptr);
}

// The bank nodes open their bank sheets through the tree.
TEST(TreePrune, BankNodesOpenTheirSheets) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    SetBankChannelCount(0, 3);
    SetBankChannelCount(7, 1);
    TheEvMan().Send(ev::UpdateTree);
    QTreeWidgetItem* channels = rig.Main().Tree->FindNodeByName("GI_Sheet_Memory_CH_Top");
    ASSERT_NE(channels, nullptr);
    int opened = 0;
    for (int i = 0; i < channels->childCount(); ++i) {
        const cmcCellObj* cell = cuiTree::CellOf(channels->child(i));
        ASSERT_TRUE(cell && cell->Name);
        // Searching backwards from position 0 can match only at the very start, so this skips
        // nodes of another kind, such as the bank settings node.
        if (cell->Name->rfind("[St_ChBank]", 0) != 0) continue;
        ASSERT_NO_THROW(rig.Select(channels->child(i))) << *cell->Name;
        EXPECT_EQ(rig.SheetSpec(), *cell->Name);
        EXPECT_TRUE(rig.Main().CurrentSheet && rig.Main().CurrentSheet->Grid()) << *cell->Name;
        ++opened;
    }
    // Without this count the test would also pass if the loop had met no bank node at all.
    EXPECT_EQ(opened, 2);
}

TEST(TreePrune, ASelectionThatWentMovesOnToTheFollowingNode) {
    MainRig rig;
    rig.MakeForm();
    SetBankChannelCount(0, 2);
    SetBankChannelCount(1, 2);
    TheEvMan().Send(ev::UpdateTree);
    cuiTree& tree = *rig.Main().Tree;
    QTreeWidgetItem* bank1 = tree.FindNodeByName("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 1");
    ASSERT_NE(bank1, nullptr);
    rig.TreeView()->setCurrentItem(bank1);
    // Bank 1 empties: its node goes, and the selection ends on the node after the one the
    // view put in its place (the memory-channel node), its first child.
    SetBankChannelCount(1, 0);
    TheEvMan().Send(ev::UpdateTree);
    const cmcCellObj* selected = tree.GetSelectedCell();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(*selected->Name, "[St_Bank]GI_Sheet_BankOp,Bank 0");
    // A selection that stays is kept.
    QTreeWidgetItem* bank0 = tree.FindNodeByName("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
    // The bank that still has channels must keep a node after the other one went.
    ASSERT_NE(bank0, nullptr);
    rig.TreeView()->setCurrentItem(tree.FindNodeByName("GI_Sheet_CallList"));
    TheEvMan().Send(ev::UpdateTree);
    EXPECT_EQ(*tree.GetSelectedCell()->Name, "GI_Sheet_CallList");
}

TEST(TreePrune, EndsWithTheListSheetRefreshes) {
    MainRig rig;
    rig.MakeForm();
    CodeLog log;
    TheEvMan().Send(ev::UpdateTree);
    // Three codes at least, so that the first one and the last two checked below are separate
    // entries.
    ASSERT_GE(log.codes.size(), 3u);
    EXPECT_EQ(log.codes.front(), ev::UpdateTree);
    EXPECT_EQ(std::vector<int>(log.codes.end() - 2, log.codes.end()),
              (std::vector<int>{ev::RewriteSheetTitle, ev::TreeUpdated}));
}

TEST(TreePrune, WithoutATreeOnlyMarksTheRefreshPending) {
    MainRig rig;
    // Cleared first, so that the 1 below can only come from the update. The form is never made
    // here, so there is no tree to prune and no closing event is sent.
    rig.Main().TreeRebuildPending = 0;
    CodeLog log;
    TheEvMan().Send(ev::UpdateTree);
    EXPECT_EQ(rig.Main().TreeRebuildPending, 1);
    EXPECT_EQ(log.Count(ev::TreeUpdated), 0);
}

TEST(TreePrune, ATrunkTopNodeInTheTreeIsADefect) {
    for (const char* name : {"GI_Sheet_Trunk_Top", "GI_Sheet_Mode3_TrunkTop"}) {
        // A new rig for each name, since the throw breaks off the update of the one before.
        MainRig rig;
        rig.MakeForm();
        cuiTree& tree = *rig.Main().Tree;
        tree.AddNode(tree.View()->topLevelItem(0), std::string(" +Trunk{(%CT_Null.CallSheet:") + name + ")}");
        // Only the send is expected to throw: adding the node is accepted, and the defect comes
        // out of the update through the event hub to the sender.
        EXPECT_THROW(TheEvMan().Send(ev::UpdateTree), FatalDefectError) << name;
    }
}

}  // namespace
