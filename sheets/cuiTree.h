// A tree of cells: a tree view built from a description in the text table (see
// sheets/cellitems.h). Each node carries a cell definition whose caption is the node's text
// and whose picture is the node's icon (picture 0, the hand-held radio, shows the mobile radio
// 36 on the mobile variants). A node may carry an overlay: 0 the error mark, 1 the warning
// mark, which the warning check sets over ranges of nodes. Node order is pre-order (a node,
// then its children, then its next sibling).
//
// The tree never deletes itself: on event 1 naming its owner it drops its view and stops
// listening, and whoever holds the tree frees it.
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/cellitems.h"
#include "sheets/treeicons.h"

class cmcGTex;
struct cmcEvRec;
class cmcEvMan;
class TCustomImageList;

class cuiTree {
public:
    // Makes the read-only tree view on `owner`.
    cuiTree(QWidget* owner, cmcGTex& texts, std::string_view key, TCustomImageList* images);
    virtual ~cuiTree();
    cuiTree(const cuiTree&) = delete;
    cuiTree& operator=(const cuiTree&) = delete;

    // Parses the basic cell (the view takes its font and colour), adds the nodes of the
    // description, expands the first node, sets the two overlays of the image list and keeps
    // the selection visible while the view has no focus. Run once on a new tree.
    void Build();
    // Adds a node for one description line under `parent` (null: at the top level), after the
    // last node there.
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, std::string_view line);
    // Deletes the children of the node and frees the cells no node carries any more.
    void DeleteChildren(QTreeWidgetItem* node);
    // The first node, in node order, whose cell's name is the text; null when none.
    QTreeWidgetItem* FindNodeByName(std::string_view name) const;
    // The selected node's cell; null when none.
    cmcCellObj* GetSelectedCell() const;
    // Removes the overlay of the node and of every node after it up to its next sibling (to
    // the end of the tree when it has none).
    void ClearMarks(QTreeWidgetItem* node);
    // Over the same range: each node whose cell's name is in the list gets the overlay, and so
    // does every collapsed node on its way up to the start node. Answers the matched nodes.
    int MarkNodesInList(QTreeWidgetItem* node, const std::vector<std::string>& names, int overlay);

    QTreeWidget* View() const { return view_; }
    QWidget* OwnerComponent() const { return owner_; }
    static cmcCellObj* CellOf(const QTreeWidgetItem* node);
    static int OverlayOf(const QTreeWidgetItem* node);
    static int PictureOf(const QTreeWidgetItem* node);
    void SetOverlay(QTreeWidgetItem* node, int overlay);
    void SetPicture(QTreeWidgetItem* node, int picture);
    // Every node in node order.
    std::vector<QTreeWidgetItem*> Nodes() const;

    // The picture a cell's image index shows on a radio variant.
    static int NodePicture(int image_index, int view_type);

protected:
    // The nodes from `node` up to its next sibling, in node order.
    std::vector<QTreeWidgetItem*> Range(QTreeWidgetItem* node) const;

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    void UpdateIcon(QTreeWidgetItem* node);
    void FreeUnusedCells();

    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::string key_;
    TCustomImageList* images_ = nullptr;
    QPointer<QTreeWidget> view_;
    std::unique_ptr<cmcCellObj> basic_cell_;
    std::list<std::unique_ptr<cmcCellObj>> node_cells_;
    TreeIconCache icons_;
    cmcEvMan* hub_ = nullptr;
};

// Keeps the view's selection drawn as while it has the focus.
void KeepSelectionVisible(QTreeWidget* view);
