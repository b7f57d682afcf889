// A menu of cells: the items under one root (a menu bar or a pop-up menu) built from a
// description in the text table (see sheets/cellitems.h). Every item carries a cell
// definition: its caption, picture and shortcut come from the cell, its state (checked,
// hidden, disabled, a new caption) is asked from the engine whenever the menu is refreshed,
// and choosing it hands the cell to the click handler, by default the engine with key 13.
//
// Items are QActions. A caption "-" makes a separator, '&' marks the accelerator as written,
// a cell name is read as the item's shortcut. An item is checkable only while the engine
// reports it checked.
//
// The main menu mirrors the items of the focused sheet's pop-up menu under one of its items
// (event 11). The pop-up's own items carry the real shortcuts, active while the grid that owns
// the pop-up has the focus; the copies show the shortcut as text after a tab and carry none,
// so one key never belongs to two enabled actions.
//
// Events: 9 refresh every item; 10 (b = cell id) remove the sub-items of the item with that
// cell id; 11 (a = the source cuiMenu, b = cell id, text = a description key) add the items of
// that description under the item, owned by the source menu's root and clicked through the
// source menu's handler, unless the item holds that key's items already.
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "sheets/cellitems.h"

class cmcGTex;
struct cmcEvRec;
class cmcEvMan;
class TCustomImageList;
class QMenu;

class cuiMenu {
public:
    // The click handler of the items; an empty function selects OnItemClick.
    using ClickFn = std::function<void(QAction* item)>;

    // `owner`: the window or grid put into every call context as owner; `root`: the menu bar
    // or pop-up menu whose items the menu makes.
    cuiMenu(QWidget* owner, QWidget* root, cmcGTex& texts, std::string_view key, ClickFn click = {});
    ~cuiMenu();
    cuiMenu(const cuiMenu&) = delete;
    cuiMenu& operator=(const cuiMenu&) = delete;

    // The engine that answers the items' state and, for the default click, runs the command.
    void SetCellEngine(CellItemEngine engine) { engine_ = std::move(engine); }
    // The pictures of the items (none: no pictures).
    void SetImages(TCustomImageList* images) { images_ = images; }

    void SetSource(cmcGTex& texts, std::string_view key);
    // Removes every item under the root, parses the basic cell anew and adds the items of the
    // description.
    void Build();
    // The first item, depth first from `start` itself (null: the root's items), whose cell has
    // that cell id; null when none.
    QAction* FindItemByCell(QAction* start, int cell_id) const;
    // Re-evaluates the item and everything below it (null: every item).
    void RefreshItems(QAction* item);
    // The default click handler.
    void OnItemClick(QAction* item);

    QWidget* Root() const { return root_; }
    QWidget* OwnerComponent() const { return owner_; }
    const std::string& Key() const { return key_; }
    const cmcCellObj* BasicCell() const { return basic_cell_.get(); }

    // The item's cell; null for an action that is no cell item.
    static cmcCellObj* CellOf(const QAction* item);
    // The sub-items of an item (null: the root's items).
    QList<QAction*> SubItems(QAction* item) const;
    // The identity that event 12 asks with for an item: the address of the menu root that
    // made it for a copy from a pop-up menu, else its parent item or the root.
    static intptr_t OwnerIdOf(const QAction* item);

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    int BuildLevel(QAction* parent, const std::string& key, int first, cuiMenu* source);
    QAction* AddItem(QAction* parent, std::string_view line, cuiMenu* source);
    void ClearItems(QAction* item);
    void DeleteItem(QAction* item);
    void FreeUnusedCells();
    void RefreshItem(QAction* item);
    QMenu* SubMenuOf(QAction* item);
    void Click(QAction* item);
    std::string ItemText(const cmcCellObj& cell, bool shortcut_as_text) const;
    bool HoldsItemsOf(QAction* item, const std::string& key) const;

    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::string key_;
    QPointer<QWidget> root_;
    ClickFn click_;
    CellItemEngine engine_ = FreshCellEngine();
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<cmcCellObj> basic_cell_;
    std::list<std::unique_ptr<cmcCellObj>> item_cells_;
    // The owner whose context was asked last (0: none) and the answer: a copy of the current
    // cell of the sheet that owns the items, held in a capsule that becomes the answer capsule
    // of their evaluations.
    struct Context;
    intptr_t context_owner_ = 0;
    std::shared_ptr<Context> context_;
    // Connections of the items this menu's handler serves end with it.
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
    cmcEvMan* hub_ = nullptr;
};
