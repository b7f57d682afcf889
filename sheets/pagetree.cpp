// The page tree of the top pages: a large-print copy of the settings tree's selected branch.
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <optional>
#include <sstream>
#include <vector>

#include "cells/cellhost.h"
#include "common/cmcGTex.h"
#include "platform/panel.h"
#include "sheets/cuiSheet.h"
#include "sheets/cuiTree.h"
#include "sheets/sheethost.h"

namespace {

// Holds the settings-tree node of an item as a qlonglong. An item without this value reads back as
// 0, which stands for no page.
constexpr int kPageNodeRole = Qt::UserRole;
constexpr int kPageFontPoints = 32;
// The line of the model-option texts that names the trunk-network branch of the settings tree.
constexpr int kTrunkNetworkLine = 11;

// Hands Enter and Right on the page tree to its sheet.
class PageKeyFilter : public QObject {
public:
    // The filter is a child of the page tree and goes with it; sheet_ is only borrowed and must
    // stay valid as long as the filter gets events.
    PageKeyFilter(QObject* parent, cuiSheet* sheet) : QObject(parent), sheet_(sheet) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The sheet's answer is the filter result: true swallows the key, false passes it on to
        // the tree, so Up and Down still move the current item.
        if (event->type() == QEvent::KeyPress) return sheet_->OnPageKeyDown(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }

private:
    cuiSheet* sheet_;
};

// Line n of a key's lines; none past the key's last line.
std::optional<std::string> KeyLine(cmcGTex& texts, std::string_view key, int n) {
    // Lines count from 0, so kTrunkNetworkLine (11) asks for the twelfth line, and a block of
    // eleven lines gives nullopt.
    std::istringstream lines(LookupTextBlock(texts, key));
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i)
        if (i == n) return line;
    return std::nullopt;
}

}  // namespace

// The overlay a page shows for its whole branch. A collapsed node answers with its own index; an
// expanded one is worked out from its children, recursing into those that have children. Leaf
// children with overlays 3 and -1 give 3, since a leaf without an overlay does not replace an
// earlier value.
int cuiSheet::GetPageOverlay(CellTreeNode node) {
    const CellHost& host = TheCellHost();
    if (!host.TreeNodeExpanded(node)) return host.TreeNodeOverlayIndex(node);
    const std::vector<CellTreeNode> children = host.TreeChildren(node);
    if (children.empty()) return -1;
    int value = -1;
    for (CellTreeNode child : children) {
        if (!host.TreeChildren(child).empty()) {
            value = GetPageOverlay(child);
        } else {
            const int own = host.TreeNodeOverlayIndex(child);
            if (own >= 0) value = own;
        }
        // An error ends the search so that no later sibling can replace it; the callers up the
        // recursion stop on it in the same way.
        if (value == kOverlayError) break;
    }
    return value;
}

// Creates the panel and tree on the first call and reuses them afterwards; each call refills the
// tree from the node now selected in the settings tree, one level deep.
void cuiSheet::BuildPageTree() {
    if (!owner_) return;
    if (!page_panel_) {
        page_panel_ = new TPanel(owner_);
        page_panel_->SetBevel(TBevel::None, 0);
        SetControlAlign(page_panel_, TAlign::Client);
        page_tree_ = new QTreeWidget(page_panel_);
        SetControlAlign(page_tree_, TAlign::Client);
        page_tree_->setColumnCount(1);
        page_tree_->header()->hide();
        page_tree_->setRootIsDecorated(false);
        page_tree_->setItemsExpandable(false);  // no node collapses
        page_tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QFont font = page_tree_->font();
        font.setPointSize(kPageFontPoints);
        page_tree_->setFont(font);
        // A click or key acts on the node remembered here, not on an item passed along, so the
        // change of current item has to be recorded first.
        QObject::connect(page_tree_, &QTreeWidget::currentItemChanged, page_tree_,
                         [this](QTreeWidgetItem* node) { OnPageChange(node); });
        QObject::connect(page_tree_, &QTreeWidget::itemClicked, page_tree_, [this] { OnPageClick(); });
        page_tree_->installEventFilter(new PageKeyFilter(page_tree_, this));
    }
    // OnPageClick disables the panel when a page is chosen; a reused panel would otherwise stay
    // dead.
    page_panel_->setEnabled(true);
    // Made after its owner was shown, the panel stays hidden until it is shown itself.
    page_panel_->show();
    page_panel_->raise();
    page_tree_->hide();
    // Forgets the page of the previous branch, so that a key pressed before a new item becomes
    // current opens nothing.
    page_node_ = 0;
    page_tree_->clear();

    TCustomImageList* images = TheSheetHost().TreeImages();
    SetTreeOverlays(images);
    page_icons_.SetImages(images);
    // With no image list or an empty one, the tree keeps its default icon size.
    const QSize picture = images && images->Count() > 0 ? images->Picture(0).size() : QSize();
    if (picture.isValid()) page_tree_->setIconSize(picture);

    const CellHost& host = TheCellHost();
    const CellTreeNode selected = host.SelectedTreeNode();
    auto make = [&](QTreeWidgetItem* node, CellTreeNode source, int overlay) {
        node->setText(0, QString::fromStdString(host.TreeNodeText(source)));
        node->setData(0, kPageNodeRole, QVariant::fromValue(static_cast<qlonglong>(source)));
        node->setIcon(0, page_icons_.Icon(host.TreeNodeImageIndex(source), overlay));
    };
    if (selected) {
        auto* first = new QTreeWidgetItem(page_tree_.data());
        // The selected node heads the list, without an overlay. Choosing it opens no page, since
        // OnPageClick accepts only the children of that node.
        make(first, selected, -1);
        const std::vector<CellTreeNode> children = host.TreeChildren(selected);
        for (CellTreeNode child : children) make(new QTreeWidgetItem(first), child, GetPageOverlay(child));
        // A node without pages says what it groups (the lines of its "_Empty" text, one tree
        // line each), when the text table has that text.
        if (children.empty() && texts_->TryLookup(key_ + "_Empty", 0)) {
            std::istringstream lines(LookupTextBlock(*texts_, key_ + "_Empty"));
            for (std::string line; std::getline(lines, line);) {
                auto* note = new QTreeWidgetItem(first);
                note->setText(0, QString::fromStdString(line));
                // Enabled but not selectable, and without a kPageNodeRole value: a note is text to
                // read, not a page to open.
                note->setFlags(Qt::ItemIsEnabled);
            }
        }
        // The user cannot expand items in this tree, so without this call the pages would stay
        // hidden under the heading.
        first->setExpanded(true);
    }
    AlignChildren(owner_);
    page_tree_->show();
}

void cuiSheet::OnPageChange(QTreeWidgetItem* node) {
    page_node_ = node ? static_cast<CellTreeNode>(node->data(0, kPageNodeRole).toLongLong()) : 0;
}

// Opens the remembered page. The node is looked up among the present children of the selected
// node, so a stale one gives no target; the trunk check and the focus change still take place.
void cuiSheet::OnPageClick() {
    const CellHost& host = TheCellHost();
    const CellTreeNode selected = host.SelectedTreeNode();
    CellTreeNode target = 0;
    if (page_node_ != 0)
        for (CellTreeNode child : host.TreeChildren(selected))
            if (child == page_node_) {
                target = child;
                break;
            }
    const std::optional<std::string> trunk_text = KeyLine(*texts_, "GI_AppInd_ModelOption_CheckBoxText", kTrunkNetworkLine);
    // Compared now, while the branch being left is still selected; the queued call would see the
    // new node. A missing text line counts as no match.
    const bool trunk_check = trunk_text && host.TreeNodeText(selected) == *trunk_text;
    // Keeps further clicks and keys from queuing a second selection before the first one runs.
    if (target && page_panel_) page_panel_->setEnabled(false);
    // Selecting the node frees this sheet: the work runs after this handler returned.
    QMetaObject::invokeMethod(
        qApp,
        [target, trunk_check] {
            // The lambda captures plain values and not this, and qApp is its context, because the
            // sheet may be gone once the node is selected.
            if (target) TheCellHost().SelectTreeNode(target);
            if (trunk_check) TheSheetHost().CheckTrunkNetworkAccess();
            TheSheetHost().FocusSettingsTree();
        },
        Qt::QueuedConnection);
}

bool cuiSheet::OnPageKeyDown(int key) {
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Right) return false;
    OnPageClick();
    return true;
}
