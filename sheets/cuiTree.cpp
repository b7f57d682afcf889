/*
 * Builds a tree view from description lines and decorates its nodes with pictures and overlay
 * marks. AddNode parses a line into a cell owned by node_cells_ and stores the cell's address,
 * picture and overlay in the item's data roles, which the static getters read back. Changes to a
 * picture or overlay go through SetPicture and SetOverlay, which redraw the icon from both values.
 * The view can disappear before this object does, when the owner window closes, so methods that
 * need it test view_ first.
 */
#include "sheets/cuiTree.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <unordered_set>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/qtfontcolor.h"
#include "image/document.h"
#include "platform/panel.h"

namespace {

// The item data roles, on column 0, begin at Qt::UserRole so they do not collide with the roles Qt
// itself uses for text and icon.
constexpr int kCellRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kOverlayRole = Qt::UserRole + 2;

// The hand-held radio picture and the mobile radio picture of the tree image list.
constexpr int kHandheldPicture = 0;
constexpr int kMobilePicture = 36;
constexpr int kFirstMobileVariant = 3;

// Items without a parent are looked up among the view's top-level items. The last sibling gives
// null, and so does a parentless item that is in no view.
QTreeWidgetItem* NextSibling(QTreeWidgetItem* node) {
    if (QTreeWidgetItem* parent = node->parent()) {
        const int i = parent->indexOfChild(node);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    QTreeWidget* view = node->treeWidget();
    if (!view) return nullptr;
    const int i = view->indexOfTopLevelItem(node);
    return i + 1 < view->topLevelItemCount() ? view->topLevelItem(i + 1) : nullptr;
}

}  // namespace

// Copies the active highlight colours to the inactive group, so the selected node looks the same
// when its window is not the active one.
void KeepSelectionVisible(QTreeWidget* view) {
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}

cuiTree::cuiTree(QWidget* owner, cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : owner_(owner), texts_(&texts), key_(key), images_(images), icons_(images) {
    view_ = new QTreeWidget(owner);
    view_->setColumnCount(1);
    view_->header()->hide();
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    hub_ = &TheEvMan();
    hub_->AddListener(&cuiTree::OnEventThunk, this);
}

cuiTree::~cuiTree() {
    // hub_ is null when OnEvent has already unregistered the tree, and view_ is null once the view
    // has been deleted, so neither step is done twice.
    if (hub_) hub_->RemoveListener(&cuiTree::OnEventThunk, this);
    if (view_) {
        view_->hide();
        delete view_;
    }
}

// Only picture 0 is exchanged: with view type 3 it becomes 36, with view type 2 it stays 0, and
// picture 5 stays 5 for any view type.
int cuiTree::NodePicture(int image_index, int view_type) {
    return image_index == kHandheldPicture && view_type >= kFirstMobileVariant ? kMobilePicture : image_index;
}

cmcCellObj* cuiTree::CellOf(const QTreeWidgetItem* node) {
    // The item stores the address as an integer and owns nothing; the result is valid only as long
    // as node_cells_ keeps the cell.
    return node ? reinterpret_cast<cmcCellObj*>(node->data(0, kCellRole).value<quintptr>()) : nullptr;
}

int cuiTree::OverlayOf(const QTreeWidgetItem* node) {
    const QVariant v = node ? node->data(0, kOverlayRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

int cuiTree::PictureOf(const QTreeWidgetItem* node) {
    const QVariant v = node ? node->data(0, kPictureRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void cuiTree::UpdateIcon(QTreeWidgetItem* node) {
    node->setIcon(0, icons_.Icon(PictureOf(node), OverlayOf(node)));
}

void cuiTree::SetOverlay(QTreeWidgetItem* node, int overlay) {
    // An unchanged overlay returns before the icon is made again, so clearing marks on unmarked
    // nodes costs little.
    if (!node || OverlayOf(node) == overlay) return;
    node->setData(0, kOverlayRole, overlay);
    UpdateIcon(node);
}

void cuiTree::SetPicture(QTreeWidgetItem* node, int picture) {
    if (!node) return;
    node->setData(0, kPictureRole, picture);
    UpdateIcon(node);
}

void cuiTree::Build() {
    // The basic cell is loaded first because it supplies the view's font and background here and
    // is passed to the parsing of every node in AddNode.
    basic_cell_ = LoadItemsBasicCell(*texts_, key_);
    if (!view_) return;
    if (basic_cell_->Font) view_->setFont(ToQFont(*basic_cell_->Font));
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, ToQColor(basic_cell_->Color, palette));
    view_->setPalette(palette);
    auto add = [this](QTreeWidgetItem* parent, std::string_view line) { return AddNode(parent, line); };
    // The null parent makes AddNode create top-level items for the outermost level.
    BuildBodyLevel(*texts_, key_ + "_Body", 0, static_cast<QTreeWidgetItem*>(nullptr), add);
    if (QTreeWidgetItem* first = view_->topLevelItem(0)) first->setExpanded(true);
    SetTreeOverlays(images_);
    KeepSelectionVisible(view_);
}

QTreeWidgetItem* cuiTree::AddNode(QTreeWidgetItem* parent, std::string_view line) {
    if (!view_) return nullptr;
    node_cells_.push_back(std::make_unique<cmcCellObj>());
    cmcCellObj& cell = *node_cells_.back();
    const std::string definition(BodyLineDefinition(line));
    ParseCellDefinition(cell, definition, nullptr, basic_cell_.get());
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view_.data());
    node->setText(0, QString::fromStdString(cell.GetCaption()));
    node->setData(0, kCellRole, QVariant::fromValue(reinterpret_cast<quintptr>(&cell)));
    node->setData(0, kOverlayRole, -1);
    // Comes after the overlay is stored, since SetPicture also builds the icon and reads both
    // roles for it.
    SetPicture(node, NodePicture(cell.ImageIndex, CurrentViewType()));
    return node;
}

std::vector<QTreeWidgetItem*> cuiTree::Nodes() const {
    std::vector<QTreeWidgetItem*> nodes;
    if (!view_) return nodes;
    for (QTreeWidgetItemIterator it(view_.data()); *it; ++it) nodes.push_back(*it);
    return nodes;
}

// Keeps just the cells that some item in the view still refers to. Items must be deleted or
// detached beforehand, or their cells count as used; with the view gone, every cell is freed.
void cuiTree::FreeUnusedCells() {
    std::unordered_set<const cmcCellObj*> used;
    for (QTreeWidgetItem* node : Nodes()) used.insert(CellOf(node));
    node_cells_.remove_if([&](const std::unique_ptr<cmcCellObj>& cell) { return !used.count(cell.get()); });
}

void cuiTree::DeleteChildren(QTreeWidgetItem* node) {
    if (!node) return;
    // Taking the children off the node first removes them from what Nodes walks. Deleting them
    // also deletes their own descendants, and only then are the cells released; the node itself
    // and its cell stay.
    const QList<QTreeWidgetItem*> children = node->takeChildren();
    qDeleteAll(children);
    FreeUnusedCells();
}

// Compares the cell's Name, not the caption shown. Cells without a name are passed over, and with
// duplicate names the first node in top-down tree order wins.
QTreeWidgetItem* cuiTree::FindNodeByName(std::string_view name) const {
    for (QTreeWidgetItem* node : Nodes()) {
        const cmcCellObj* cell = CellOf(node);
        if (cell && cell->Name && *cell->Name == name) return node;
    }
    return nullptr;
}

cmcCellObj* cuiTree::GetSelectedCell() const {
    return view_ ? CellOf(view_->currentItem()) : nullptr;
}

std::vector<QTreeWidgetItem*> cuiTree::Range(QTreeWidgetItem* node) const {
    std::vector<QTreeWidgetItem*> range;
    // A null node, a missing view or a node of another view gives an empty list, so ClearMarks
    // does nothing and MarkNodesInList returns 0.
    if (!node || !view_ || node->treeWidget() != view_) return range;
    const QTreeWidgetItem* stop = NextSibling(node);
    for (QTreeWidgetItemIterator it(node); *it && *it != stop; ++it) range.push_back(*it);
    return range;
}

void cuiTree::ClearMarks(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n : Range(node)) SetOverlay(n, -1);
}

// Returns the number of nodes whose name is listed, not the number of overlays set. Existing
// overlays are not cleared first, so ClearMarks has to be called when old marks should go.
int cuiTree::MarkNodesInList(QTreeWidgetItem* node, const std::vector<std::string>& names, int overlay) {
    int count = 0;
    for (QTreeWidgetItem* n : Range(node)) {
        const cmcCellObj* cell = CellOf(n);
        if (!cell || !cell->Name || std::find(names.begin(), names.end(), *cell->Name) == names.end()) continue;
        SetOverlay(n, overlay);
        // The climb ends after node itself has been looked at. If a match C lies in an expanded B
        // inside a collapsed node A, then C and A get the overlay, B does not, and the count rises
        // by 1.
        ++count;
        // A closed branch shows the mark of what it hides.
        for (QTreeWidgetItem* up = n; up != node;) {
            up = up->parent();
            if (!up) break;
            if (!up->isExpanded()) SetOverlay(up, overlay);
        }
    }
    return count;
}

void cuiTree::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<cuiTree*>(self)->OnEvent(event);
}

void cuiTree::OnEvent(const cmcEvRec& event) {
    // The event's b value carries the address of the closed window, so the closing of other
    // windows is ignored.
    if (event.code != ev::WindowClosed || !owner_ || event.b != reinterpret_cast<intptr_t>(owner_.data())) return;
    // The owner window goes: the view goes with it; the holder of the tree frees the tree.
    if (view_) {
        view_->hide();
        delete view_;
    }
    if (hub_) hub_->RemoveListener(&cuiTree::OnEventThunk, this);
    // Tells the destructor that the listener is already removed. The cells stay in node_cells_
    // until the tree is freed, though GetSelectedCell and Nodes now find nothing.
    hub_ = nullptr;
}
