// The top pages of the settings tree ("Memory channels", "Settings", "Trunking", "Radio
// menu") show, in place of their grid, a page tree: the node's line and one line for each child
// node with its picture, or, for a node without children, the lines of the page's "_Empty"
// text. These checks read that tree from the screen: each line where the window last painted
// it, whole (not cut), the child lines with their pictures.
#pragma once

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTreeWidget>
#include <sstream>
#include <string>
#include <vector>

#include "common/cmcGTex.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"
#include "sheets/cuiSheet.h"
#include "tests/support/drawnpixels.h"

// The sheet keys of the top pages.
inline bool IsTopPageKey(const std::string& key) {
    return key == "GI_Sheet_Memory_CH_Top" || key == "GI_Sheet_TreeTop" || key == "GI_Sheet_Trunk_Top" ||
           key == "GI_Sheet_Menu_Top";
}

// The lines the top page of the selected node of the settings tree is to show.
inline std::vector<std::string> ExpectedTopPageLines(indMain& main, const std::string& key) {
    std::vector<std::string> lines;
    QTreeWidgetItem* node = main.Tree && main.Tree->View() ? main.Tree->View()->currentItem() : nullptr;
    if (!node) return lines;
    lines.push_back(node->text(0).toStdString());
    for (int i = 0; i < node->childCount(); ++i) lines.push_back(node->child(i)->text(0).toStdString());
    if (node->childCount() == 0 && TheGTex().TryLookup(key + "_Empty", 0)) {
        std::istringstream text(LookupTextBlock(key + "_Empty"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
    }
    return lines;
}

// What is wrong with the page tree of the top page on show, one text per fault.
inline std::vector<std::string> TopPageFaults(indMain& main) {
    std::vector<std::string> faults;
    cuiSheet* sheet = main.CurrentSheet.get();
    if (!sheet) return {"no page on show"};
    QTreeWidget* tree = sheet->PageTree();
    if (!tree || !tree->isVisible()) return {"the page tree is not on the screen"};
    std::vector<QTreeWidgetItem*> items;
    if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
        items.push_back(first);
        for (int i = 0; i < first->childCount(); ++i) items.push_back(first->child(i));
    }
    std::vector<std::string> shown;
    for (QTreeWidgetItem* item : items) shown.push_back(item->text(0).toStdString());
    const std::vector<std::string> expected = ExpectedTopPageLines(main, sheet->Key());
    if (shown != expected) {
        std::string text = "lines shown:";
        for (const std::string& s : shown) text += " [" + s + "]";
        faults.push_back(text);
    }
    const QTreeWidgetItem* node = main.Tree->View()->currentItem();
    const bool node_has_children = node && node->childCount() > 0;
    QWidget* view = tree->viewport();
    const QFontMetrics metrics(tree->font());
    const int icon = tree->iconSize().width();
    for (QTreeWidgetItem* item : items) {
        const std::string text = item->text(0).toStdString();
        // A long list scrolls: each line is read where scrolling brings it into view.
        tree->scrollToItem(item);
        QCoreApplication::processEvents();
        const QRect row = tree->visualItemRect(item);
        if (row.isEmpty() || !view->rect().contains(row.topLeft()) || row.bottom() >= view->height()) {
            faults.push_back("[" + text + "] lies outside the page");
            continue;
        }
        if (!ShowsCurrentPixels(view, row)) faults.push_back("[" + text + "] is not on the screen");
        const QImage pixels = RenderedPixels(view, row);
        // Every line of a node has its picture; the lines of the "_Empty" text have none.
        const bool note = item != items.front() && !node_has_children;
        const bool has_picture = !item->icon(0).isNull();
        if (!note && !has_picture) faults.push_back("[" + text + "] has no picture");
        if (has_picture && InkPixels(pixels.copy(0, 0, icon + 8, pixels.height()), 160) == 0)
            faults.push_back("[" + text + "] draws no picture");
        // The text: its first dark pixel right of the picture, and room for its whole width.
        const int from = has_picture ? icon + 4 : 0;
        int first = -1, last = -1;
        for (int x = from; x < pixels.width(); ++x)
            if (InkPixels(pixels.copy(x, 0, 1, pixels.height())) > 0) {
                if (first < 0) first = x;
                last = x;
            }
        const int width = metrics.horizontalAdvance(item->text(0).trimmed());
        if (first < 0)
            faults.push_back("[" + text + "] draws no text");
        else if (row.left() + first + width > view->width() ||
                 last - first + 1 < width - 2 * metrics.averageCharWidth())
            faults.push_back("[" + text + "] is cut: " + std::to_string(last - first + 1) + " of " +
                             std::to_string(width) + " pixels drawn");
    }
    return faults;
}
