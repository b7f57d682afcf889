/*
 * Listens on the shared event hub for as long as the tree exists and turns icon and caption events
 * into edits of tree items. An event enters through a static thunk and is matched by its code; the
 * handler then walks the items from the first top-level one, splits each cell's Name into a tag
 * and a parameter, and finds its node by the number in the parameter. Icons are worked out from
 * the bank's present state, while captions come with the event or are formatted from the open
 * image.
 */
#include "mainwin/iuiTree.h"

#include <cctype>

#include "cells/editname.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/document.h"
#include "image/imageops.h"
#include "sheets/sheetdesc.h"

namespace {

// The number a bank or category node's parameter carries from its sixth character on
// (surrounding blanks removed); -1 when the parameter is shorter or holds no number.
int NumberAfterFive(const std::string& param) {
    if (param.size() <= 5) return -1;
    // "Bank 12" is read from index 5, the '1', and gives 12; "Bank5" has only five characters and
    // has already given -1.
    size_t i = 5;
    while (i < param.size() && param[i] == ' ') ++i;
    if (i >= param.size() || !std::isdigit(static_cast<unsigned char>(param[i]))) return -1;
    return ReadDecimal(std::string_view(param).substr(i));
}

}  // namespace

iuiTree::iuiTree(QWidget* owner, cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : cuiTree(owner, texts, key, images), hub_(&TheEvMan()) {
    hub_->AddListener(&iuiTree::OnEventThunk, this);
}

// The hub holds a bare `this`, so the same thunk and object pair must be taken off before the tree
// is gone.
iuiTree::~iuiTree() { hub_->RemoveListener(&iuiTree::OnEventThunk, this); }

void iuiTree::OnEventThunk(void* self, const cmcEvRec& event) { static_cast<iuiTree*>(self)->OnEvent(event); }

int iuiTree::BankIcon(int bank) {
    int icon = 4;
    // The order decides: a bank that passes this test keeps 8 even if a later test would hold too.
    if (IsRptBank(bank))
        icon = 8;
    else if (IsBankTypeE(bank))
        icon = 6;
    else if (IsVEXABank(bank) || IsBankTypeF(bank))
        icon = 10;
    // The base values are even, so the odd number after each is free: a type E bank with channels
    // gives 7.
    if (BankChannelCount(bank) > 0) ++icon;
    return icon;
}

void iuiTree::UpdateBankIcons(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n : Range(node)) {
        const cmcCellObj* cell = CellOf(n);
        if (!cell || !cell->Name) continue;
        const SheetSpecParts sheet_ref = SplitSheetSpec(*cell->Name);
        if (sheet_ref.tag != "St_ChBank" || sheet_ref.param.rfind("Bank", 0) != 0) continue;
        std::string rest = sheet_ref.param.substr(4);
        while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) continue;
        const int bank = ReadDecimal(rest);
        if (bank < 0 || bank >= 8) continue;
        const int icon = BankIcon(bank);
        // An icon that is already right is not set again.
        if (icon != PictureOf(n)) SetPicture(n, icon);
    }
}

bool iuiTree::RenameTagged(QTreeWidgetItem* node, std::string_view tag, int number, const std::string& text) {
    for (QTreeWidgetItem* n : Range(node)) {
        const cmcCellObj* cell = CellOf(n);
        if (!cell || !cell->Name) continue;
        const SheetSpecParts sheet_ref = SplitSheetSpec(*cell->Name);
        if (sheet_ref.tag != tag || NumberAfterFive(sheet_ref.param) != number) continue;
        n->setText(0, QString::fromStdString(text));
        return true;
    }
    return false;
}

bool iuiTree::RenameBankNode(QTreeWidgetItem* node, int bank, const std::string& text) {
    return RenameTagged(node, "St_ChBank", bank, text);
}

bool iuiTree::RenameMenuCategoryNode(QTreeWidgetItem* node, int number, const std::string& text) {
    return RenameTagged(node, "St_MenuCate", number, text);
}

void iuiTree::OnEvent(const cmcEvRec& event) {
    if (!View()) return;
    QTreeWidgetItem* first = View()->topLevelItem(0);
    if (!first) return;
    switch (event.code) {
    case ev::RefreshTreeIcons:
        UpdateBankIcons(first);
        break;
    case ev::SetNodeCaption:
        RenameBankNode(first, static_cast<int>(event.b), event.Text());
        break;
    case ev::SetBankNodeCaption: {
        cmcEeprom* image = DocumentImageOrNull();
        const int bank = static_cast<int>(event.b);
        // The caption is built from the image, so without one the node keeps its text.
        if (image && bank >= 0 && bank < 8) RenameBankNode(first, bank, FormatBankCaption(*image, bank));
        break;
    }
    case ev::SetNodeCaption2:
        RenameMenuCategoryNode(first, static_cast<int>(event.b), event.Text());
        break;
    default:
        break;
    }
}
