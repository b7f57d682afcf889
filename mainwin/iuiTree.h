// The settings tree of the main window: a tree of cells whose node cells name sheet references,
// with the listener that keeps the channel-bank nodes' icons and captions and the
// menu-category nodes' captions in step (events 83 to 86).
#pragma once

#include <string>
#include <string_view>

#include "sheets/cuiTree.h"

class cmcEeprom;

class iuiTree : public cuiTree {
public:
    iuiTree(QWidget* owner, cmcGTex& texts, std::string_view key, TCustomImageList* images);
    ~iuiTree() override;

    // The icon of a bank's node: 8 repeater list, 6 type E, 10 VEXA list or type F, else 4;
    // one more when the bank has channels.
    static int BankIcon(int bank);
    // From `node` up to its next sibling: each bank node whose icon differs gets its icon.
    void UpdateBankIcons(QTreeWidgetItem* node);
    // The first bank node (or menu-category node) of that number over the same range gets the
    // text; false when none matches.
    bool RenameBankNode(QTreeWidgetItem* node, int bank, const std::string& text);
    bool RenameMenuCategoryNode(QTreeWidgetItem* node, int number, const std::string& text);

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    bool RenameTagged(QTreeWidgetItem* node, std::string_view tag, int number, const std::string& text);
    cmcEvMan* hub_ = nullptr;
};
