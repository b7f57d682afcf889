/*
 * Turns the lines of a text-table description into a tree of QActions, each tied by a property to
 * a parsed cell that this menu owns. Build and event 11 make items through BuildLevel and AddItem.
 * A refresh walks the tree, lets the engine set flags on the cells and copies them to the actions;
 * a click goes through Click to the handler. Engine calls can change the menu while it is being
 * walked, so the walks use guarded lists and test items again after a call. The menu listens to
 * the event hub from construction to destruction.
 */
#include "sheets/cuiMenu.h"

#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <set>
#include <unordered_set>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "platform/panel.h"
#include "platform/shortcuttext.h"

namespace {

constexpr char kCellProp[] = "pqCell";
constexpr char kOwnerProp[] = "pqOwner";
// Set only on the direct sub-items that event 11 adds. Items made by Build lack it, so
// HoldsItemsOf does not match them.
constexpr char kBodyKeyProp[] = "pqBodyKey";
constexpr char kPictureProp[] = "pqPicture";
constexpr char kShortcutTextProp[] = "pqShortcutText";

// The menus alive now: event 11 names its source menu by address.
std::set<const cuiMenu*>& LiveMenus() {
    static std::set<const cuiMenu*> menus;
    return menus;
}

intptr_t AddressOf(const QObject* object) {
    return reinterpret_cast<intptr_t>(object);
}

// A refresh runs engine code that may delete items; a guarded entry turns null then instead of
// dangling.
QList<QPointer<QAction>> Guarded(const QList<QAction*>& items) {
    QList<QPointer<QAction>> guarded;
    for (QAction* item : items) guarded.append(item);
    return guarded;
}

}  // namespace

// The capsule points at the cell beside it, so a context is shared by pointer and not copied.
struct cuiMenu::Context {
    cmcCellObj cell;
    cmcCellCapsule capsule;
};

cuiMenu::cuiMenu(QWidget* owner, QWidget* root, cmcGTex& texts, std::string_view key, ClickFn click)
    : owner_(owner), texts_(&texts), key_(key), root_(root), click_(std::move(click)) {
    LiveMenus().insert(this);
    hub_ = &TheEvMan();
    hub_->AddListener(&cuiMenu::OnEventThunk, this);
}

cuiMenu::~cuiMenu() {
    // Leaving the registry and the hub comes first, so no event finds the menu while its items are
    // being taken down.
    LiveMenus().erase(this);
    if (hub_) hub_->RemoveListener(&cuiMenu::OnEventThunk, this);
    // Items of this menu would otherwise keep pointing at the cells freed here.
    if (root_)
        for (QAction* item : SubItems(nullptr)) DeleteItem(item);
}

// Only stores the source: existing items stay until Build runs. The table is kept by pointer and
// must outlive the menu's use of it; event 11 reads its descriptions from this table too.
void cuiMenu::SetSource(cmcGTex& texts, std::string_view key) {
    texts_ = &texts;
    key_ = std::string(key);
}

void cuiMenu::Build() {
    ClearItems(nullptr);
    basic_cell_ = LoadItemsBasicCell(*texts_, key_);
    BuildLevel(nullptr, key_, 0, nullptr);
}

cmcCellObj* cuiMenu::CellOf(const QAction* item) {
    if (!item) return nullptr;
    return reinterpret_cast<cmcCellObj*>(item->property(kCellProp).value<quintptr>());
}

intptr_t cuiMenu::OwnerIdOf(const QAction* item) {
    return item ? static_cast<intptr_t>(item->property(kOwnerProp).value<quintptr>()) : 0;
}

QList<QAction*> cuiMenu::SubItems(QAction* item) const {
    if (!item) return root_ ? root_->actions() : QList<QAction*>();
    QMenu* menu = item->menu();
    return menu ? menu->actions() : QList<QAction*>();
}

// A new sub-menu takes the item's own parent. For a copied item that is the source's root, so both
// go when that root goes.
QMenu* cuiMenu::SubMenuOf(QAction* item) {
    if (QMenu* menu = item->menu()) return menu;
    auto* parent = qobject_cast<QWidget*>(item->parent());
    auto* menu = new QMenu(parent ? parent : root_.data());
    item->setMenu(menu);
    return menu;
}

int cuiMenu::BuildLevel(QAction* parent, const std::string& key, int first, cuiMenu* source) {
    auto add = [this, source](QAction* under, std::string_view line) { return AddItem(under, line, source); };
    return BuildBodyLevel(*texts_, key + "_Body", first, parent, add);
}

// Trailing tabs are dropped so that a single tab separates caption and shortcut: a caption "Copy"
// ending in a tab, with the name "Ctrl+C", gives "Copy", one tab, "Ctrl+C".
std::string cuiMenu::ItemText(const cmcCellObj& cell, bool shortcut_as_text) const {
    std::string text = cell.GetCaption();
    while (!text.empty() && text.back() == '\t') text.pop_back();
    if (shortcut_as_text && cell.Name) text += "\t" + *cell.Name;
    return text;
}

QAction* cuiMenu::AddItem(QAction* parent, std::string_view line, cuiMenu* source) {
    // The action stores the cell's raw address, so each cell has its own allocation that does not
    // move as the list changes.
    item_cells_.push_back(std::make_unique<cmcCellObj>());
    cmcCellObj& cell = *item_cells_.back();
    const std::string definition(BodyLineDefinition(line));
    ParseCellDefinition(cell, definition, nullptr, basic_cell_.get());

    // A copy is a child of the source's root and vanishes with it, but its cell belongs to this
    // menu and stays in item_cells_ until the next FreeUnusedCells.
    const bool copy = source && source != this;
    QWidget* object_parent = copy ? source->root_.data() : root_.data();
    auto* item = new QAction(object_parent);
    item->setProperty(kCellProp, QVariant::fromValue(reinterpret_cast<quintptr>(&cell)));
    const intptr_t owner = copy ? AddressOf(source->root_.data()) : parent ? AddressOf(parent) : AddressOf(root_.data());
    item->setProperty(kOwnerProp, QVariant::fromValue(static_cast<quintptr>(owner)));

    if (cell.GetCaption() == "-") {
        item->setSeparator(true);
    } else {
        const QList<QKeySequence> keys = cell.Name ? ShortCutFromText(*cell.Name) : QList<QKeySequence>();
        const bool in_bar = !parent && qobject_cast<QMenuBar*>(root_.data());
        const bool shortcut_text = !keys.isEmpty() && !in_bar;
        item->setProperty(kShortcutTextProp, shortcut_text);
        item->setText(QString::fromStdString(ItemText(cell, shortcut_text)));
        if (!keys.isEmpty() && !copy) {
            item->setShortcuts(keys);
            if (qobject_cast<QMenu*>(root_.data()) && owner_) {
                // A pop-up's shortcuts work while its owner (the grid) has the focus.
                item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                // This shortcut context goes by the widgets an action was added to, so without
                // this call the grid's focus would not activate the key. DeleteItem takes the
                // action off the grid again.
                owner_->addAction(item);
            }
        }
    }
    item->setProperty(kPictureProp, cell.ImageIndex);
    if (images_ && cell.ImageIndex >= 0)
        item->setIcon(QIcon(QPixmap::fromImage(images_->Picture(cell.ImageIndex))));

    // The source's guard is the connection context, so clicks on a copy stop reaching the source
    // menu once that menu is gone.
    cuiMenu* handler = copy ? source : this;
    QObject::connect(item, &QAction::triggered, handler->guard_.get(), [handler, item] { handler->Click(item); });

    QWidget* container = parent ? static_cast<QWidget*>(SubMenuOf(parent)) : root_.data();
    if (container) container->addAction(item);
    return item;
}

void cuiMenu::Click(QAction* item) {
    if (click_)
        click_(item);
    else
        OnItemClick(item);
}

void cuiMenu::OnItemClick(QAction* item) {
    cmcCellObj* cell = CellOf(item);
    if (!cell) return;
    // The command may destroy this menu. guard_ dies with it, so the pointer tells whether members
    // may still be touched.
    QPointer<QObject> alive(guard_.get());
    RunItemCommand(engine_, owner_, cell);
    if (alive) RefreshItems(nullptr);
}

QAction* cuiMenu::FindItemByCell(QAction* start, int cell_id) const {
    if (start) {
        if (const cmcCellObj* cell = CellOf(start); cell && cell->CellId == cell_id) return start;
    }
    for (QAction* sub : SubItems(start))
        if (QAction* found = FindItemByCell(sub, cell_id)) return found;
    return nullptr;
}

// Takes the item and its sub-tree out at once but deletes the actions later. Removing it from
// every associated widget covers the owner grid as well as the menu, which also ends its shortcut.
void cuiMenu::DeleteItem(QAction* item) {
    for (QAction* sub : SubItems(item)) DeleteItem(sub);
    QMenu* menu = item->menu();
    if (menu) item->setMenu(static_cast<QMenu*>(nullptr));
    for (QObject* object : item->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(object)) widget->removeAction(item);
    // The cell may be freed before the deferred deletion happens, so the link to it is cut now.
    item->setProperty(kCellProp, QVariant());
    QObject::disconnect(item, nullptr, nullptr, nullptr);
    // Later: the item may be the one whose click is being handled.
    item->deleteLater();
    if (menu) menu->deleteLater();
}

// Keeps just the cells still reached from the root. Call it after items are unlinked, as
// ClearItems does; it also drops cells whose copied actions vanished with their source's root.
void cuiMenu::FreeUnusedCells() {
    std::unordered_set<const cmcCellObj*> used;
    std::function<void(QAction*)> collect = [&](QAction* item) {
        for (QAction* sub : SubItems(item)) {
            if (const cmcCellObj* cell = CellOf(sub)) used.insert(cell);
            collect(sub);
        }
    };
    collect(nullptr);
    item_cells_.remove_if([&](const std::unique_ptr<cmcCellObj>& cell) { return !used.count(cell.get()); });
}

void cuiMenu::ClearItems(QAction* item) {
    for (QAction* sub : SubItems(item)) DeleteItem(sub);
    FreeUnusedCells();
}

bool cuiMenu::HoldsItemsOf(QAction* item, const std::string& key) const {
    for (QAction* sub : SubItems(item))
        if (sub->property(kBodyKeyProp).toString().toStdString() == key) return true;
    return false;
}

// Forgetting the cached context makes the walk ask for the current cell anew instead of using that
// of an earlier refresh.
void cuiMenu::RefreshItems(QAction* item) {
    context_owner_ = 0;
    context_.reset();
    if (item) RefreshItem(item);
    else
        for (const QPointer<QAction>& sub : Guarded(SubItems(nullptr)))
            if (sub) RefreshItem(sub);
}

void cuiMenu::RefreshItem(QAction* item) {
    cmcCellObj* cell = CellOf(item);
    const intptr_t owner = OwnerIdOf(item);
    // Only the last owner's answer is kept. For root items A and B, where A has a sub-item, the
    // hub is asked for the root, then for A, then for the root again; neighbours with one owner
    // share an answer.
    if (owner != context_owner_) {
        context_.reset();
        if (const cmcEvAns* answer = hub_->Ask(ev::CurrentCell, owner, 0)) {
            if (const cmcCellObj* current = answer->Object<cmcCellObj>()) {
                auto context = std::make_shared<Context>();
                context->cell = *current;
                context->capsule.Cell = &context->cell;
                context_ = std::move(context);
            }
        }
        // Recorded even when nobody answered, so siblings do not repeat a question that had no
        // result.
        context_owner_ = owner;
    }
    if (cell) {
        // Held for the call: a nested refresh may replace the menu's context meanwhile.
        const std::shared_ptr<Context> context = context_;
        cmcCellCapsule capsule;
        capsule.Owner = owner_;
        capsule.Cell = cell;
        if (context) capsule.Answer = &context->capsule;
        // The flags live in the cell between refreshes; without clearing, a check mark from the
        // last time would remain when the engine no longer sets it.
        for (int flag = kFlag0; flag <= kFlag4; ++flag) cell->SetFlag(flag, false);
        QPointer<QAction> alive(item);
        // The local copy stays valid if the call replaces engine_.
        CellItemEngine engine = engine_;
        engine(capsule, 0);
        // Both tests are needed: DeleteItem clears the cell property at once, while the action
        // itself lives on until its deferred deletion.
        if (!alive || CellOf(item) != cell) return;
        // With no flag set an item is visible, enabled and unchecked, since flags 1 and 2 state
        // the negative.
        item->setCheckable(cell->Flag(kFlag0));
        item->setChecked(cell->Flag(kFlag0));
        item->setVisible(!cell->Flag(kFlag1));
        item->setEnabled(!cell->Flag(kFlag2));
        if (cell->Flag(kFlag3) && !item->isSeparator()) {
            const QString text =
                QString::fromStdString(ItemText(*cell, item->property(kShortcutTextProp).toBool()));
            if (text != item->text()) item->setText(text);
        }
        // The property holds the index now shown, so the icon is made again only on a change;
        // going from 3 to -1 clears it.
        if (item->property(kPictureProp).toInt() != cell->ImageIndex) {
            item->setProperty(kPictureProp, cell->ImageIndex);
            item->setIcon(images_ && cell->ImageIndex >= 0 ? QIcon(QPixmap::fromImage(images_->Picture(cell->ImageIndex)))
                                                           : QIcon());
        }
    } else {
        item->setChecked(false);
    }
    // The sub-items are read after the engine call, so those it added or removed are taken into
    // account.
    for (const QPointer<QAction>& sub : Guarded(SubItems(item)))
        if (sub) RefreshItem(sub);
}

void cuiMenu::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<cuiMenu*>(self)->OnEvent(event);
}

void cuiMenu::OnEvent(const cmcEvRec& event) {
    switch (event.code) {
    case ev::RebuildMenus:
        RefreshItems(nullptr);
        break;
    case ev::ClearMenuItems:
        if (QAction* item = FindItemByCell(nullptr, static_cast<int>(event.b))) ClearItems(item);
        break;
    case ev::BuildMenuItems: {
        cuiMenu* source = nullptr;
        if (event.a != 0) {
            auto* named = reinterpret_cast<cuiMenu*>(event.a);
            // The address is looked up among the live menus before it is dereferenced; an event
            // naming a destroyed menu is dropped.
            if (!LiveMenus().count(named) || !named->root_) break;
            source = named;
        }
        QAction* item = FindItemByCell(nullptr, static_cast<int>(event.b));
        const std::string key = event.Text();
        if (!item || key.empty() || HoldsItemsOf(item, key)) break;
        // New items are appended, so the old count marks where they start: with one placeholder
        // and three new items, indices 1 to 3 get the key.
        const int before = static_cast<int>(SubItems(item).size());
        BuildLevel(item, key, 0, source);
        const QList<QAction*> subs = SubItems(item);
        for (int i = before; i < subs.size(); ++i) subs[i]->setProperty(kBodyKeyProp, QString::fromStdString(key));
        // The new items show their states at once, and the items already there answer again
        // (the placeholder of an empty menu hides once it has company).
        context_owner_ = 0;
        context_.reset();
        for (const QPointer<QAction>& sub : Guarded(SubItems(item)))
            if (sub) RefreshItem(sub);
        break;
    }
    default:
        break;
    }
}
