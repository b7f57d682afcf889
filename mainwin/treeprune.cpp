// The model's event listener: tree rebuilds, the pruning of the settings tree by the modes and
// model options that are on, and the bank nodes under the memory-channel node.
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>

#include "cells/cellobj.h"
#include "cells/editname.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "common/textutil.h"
#include "image/imageops.h"
#include "image/indCloneMan.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"

namespace {

// The nodes whose children event 27 builds anew (the bank nodes) or drops (the trunk-network
// lists, whose entries the sheets show).
constexpr const char* kRebuiltParents[] = {
    "GI_Sheet_Memory_CH_Top",
    "GI_Sheet_Trunk_AA_Top",     // not-a-text-key until the trunk pages ship
    "GI_Sheet_Trunk_ChId_Top",   // not-a-text-key until the trunk pages ship
    "GI_Sheet_Trunk_SHunt_Top",  // not-a-text-key until the trunk pages ship
    "GI_Sheet_Trunk_Phone_Top",  // not-a-text-key until the trunk pages ship
};

// Nodes the tree description must never hold: their pages are reached through other nodes.
constexpr const char* kForbiddenNodes[] = {
    "GI_Sheet_Trunk_Top",
    "GI_Sheet_Mode3_TrunkTop",  // not-a-text-key until the mode-3 pages ship
};

// The option-ruled flags in the order their branches are dropped.
constexpr int kOptionFlagOrder[] = {kFlagA, kFlagB, kFlagC, kFlagD, kFlagR, kFlagS, kFlagT, kFlagE, kFlagF, kFlagG,
                                    kFlagH, kFlagI, kFlagJ, kFlagK, kFlagL, kFlagM, kFlagN, kFlagO, kFlagP, kFlagQ};

// The node after `node` in the tree's whole pre-order (collapsed branches included).
QTreeWidgetItem* NodeAfter(QTreeWidgetItem* node) {
    QTreeWidgetItemIterator it(node);
    ++it;
    return *it;
}

}  // namespace

void indMain::OnModelEvent(const cmcEvRec& event) {
    if (!(clone_man_ && (clone_man_->IsAdjustPending() || clone_man_->IsBusy()))) SendAdjustChannel();
    switch (event.code) {
    case ev::RebuildTree:
        RebuildTree();
        break;
    case ev::UpdateTree:
        PruneTree();
        break;
    case ev::RerunTreeUpdate:
        if (TreeRebuildPending) {
            TreeRebuildPending = 0;
            TheEvMan().Post(ev::UpdateTree);
        }
        break;
    default:
        RunPaneCommand(event);
        break;
    }
}

void indMain::PruneTree() {
    TreeRebuildPending = 1;
    if (!Tree || !Tree->View()) return;
    cuiTree& tree = *Tree;
    QTreeWidget* view = tree.View();

    const cmcCellObj* selected = tree.GetSelectedCell();
    const std::string selected_name = selected && selected->Name ? *selected->Name : std::string();

    // The branches of the modes that are off.
    if (AdjustDataShown == 0) RemoveTreeNodesWithFlag(tree, kFlag6);
    if (MakerModeOn == 0) RemoveTreeNodesWithFlag(tree, kFlag0);

    for (const char* name : kRebuiltParents) tree.DeleteChildren(tree.FindNodeByName(name));

    // The bank-operation node, then one node for each bank that holds channels.
    if (QTreeWidgetItem* channels = tree.FindNodeByName("GI_Sheet_Memory_CH_Top")) {
        tree.AddNode(channels, LookupText("GI_Tree_Branch_Mch_BankOperation", 1));
        const std::string bank_line = LookupText("GI_Tree_Branch_Mch_Bank", 0);
        const std::string model = ModelType() == 1 ? "Pmr" : "Lmr";
        for (int bank = 0; bank < 8; ++bank) {
            if (BankChannelCount(bank) <= 0) continue;
            const std::string line = FormatTextArgs(bank_line, {model, std::to_string(bank)});
            QTreeWidgetItem* node = tree.AddNode(channels, line);
            if (node) node->setText(0, QString::fromStdString(FormatBankCaption(Document, bank)));
        }
    }

    for (const char* name : kForbiddenNodes)
        if (tree.FindNodeByName(name))
            FatalDefect(std::string("The settings tree \"GI_Tree_Main\" holds the node ") + name + ".");

    // The branches of the options that are off, the never-shown ones, and the roaming and
    // security settings while their editing is off.
    for (int flag : kOptionFlagOrder)
        if (IsFlagHidden(flag)) RemoveTreeNodesWithFlag(tree, flag);
    RemoveTreeNodesWithFlag(tree, kFlagZ);
    if (!CurrentModelOptions().OptNxdnMst || RoamEdit == 0) RemoveTreeNodesWithFlag(tree, kFlag3);
    if (SecurityEditOn == 0) RemoveTreeNodesWithFlag(tree, kFlag4);

    // A selection that moved because its node went: on to the node after the one now selected.
    const cmcCellObj* now = tree.GetSelectedCell();
    if (now && (now->Name ? *now->Name : std::string()) != selected_name && view->currentItem()) {
        if (QTreeWidgetItem* next = NodeAfter(view->currentItem())) view->setCurrentItem(next);
    }

    // The nodes made anew (the banks) and the ancestors of the nodes that went take their marks
    // now: the check of the rebuild ran before the bank nodes were there.
    CheckWarnings(nullptr, nullptr);

    TheEvMan().Send(ev::RewriteSheetTitle);
    TheEvMan().Send(ev::TreeUpdated);
}
