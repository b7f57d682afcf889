// What menus, the tool bar and trees share: their descriptions in the text table and the
// engine they hand their cells to.
//
// A description is the key followed by "_BasicCell" (line 0: the parent cell of every item)
// and the key followed by "_Body" (one item per line up to the first line that starts with
// '#'). Menu and tree lines are an indentation, one '+' and a cell definition; the depth of a
// line is the number of characters before its first '+' (a line without '+' counts as deep as
// its length and has an empty definition). A deeper line opens a level under the item made
// just before it; a shallower line ends the level.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "common/cmcGTex.h"

// The engine an item's cell is handed to: called with the call context and the notify code.
using CellItemEngine = std::function<int(cmcCellCapsule& capsule, int notify)>;
// The cell engine, on a fresh active-cell record for each call.
CellItemEngine FreshCellEngine();

// Runs an item's command: a call context with the owner, the cell and key 13, handed to a copy
// of the engine (the engine may replace the item's own) with notify 0.
int RunItemCommand(CellItemEngine engine, QWidget* owner, const cmcCellObj* cell);

// The basic cell of a description: line 0 of key + "_BasicCell", parsed without a parent.
std::unique_ptr<cmcCellObj> LoadItemsBasicCell(cmcGTex& texts, const std::string& key);

// The depth of a body line and its definition text (after the first '+'; "" without one).
int BodyLineDepth(std::string_view line);
std::string_view BodyLineDefinition(std::string_view line);
// Line n of a body ends the body when it starts with '#'.
inline bool IsBodyEnd(std::string_view line) { return !line.empty() && line[0] == '#'; }
// The number of body lines of key + "_Body".
int CountBodyLines(cmcGTex& texts, const std::string& key);

// Builds one level of key + "_Body" from line `first` under `parent`: add(parent, line) makes
// one item and returns it; a deeper line builds a level under the item made last. Returns the
// number of lines used, so that the caller continues behind them.
template <class Node, class AddFn>
int BuildBodyLevel(cmcGTex& texts, const std::string& body_key, int first, Node parent, AddFn& add) {
    int used = 0;
    int depth = -1;
    Node last{};
    for (;;) {
        const std::string line = LookupText(texts, body_key, first + used);
        if (IsBodyEnd(line)) break;
        const int d = BodyLineDepth(line);
        if (depth < 0) depth = d;
        if (d < depth) break;
        if (d > depth && last) {
            used += BuildBodyLevel(texts, body_key, first + used, last, add);
            continue;
        }
        last = add(parent, line);
        ++used;
    }
    return used;
}
