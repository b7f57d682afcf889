/*
 * Reads item descriptions from the text table, splits their lines into depth and definition, and
 * runs an item's cell through an engine.
 */
#include "sheets/cellitems.h"

#include "cells/cellengine.h"
#include "cells/cellsupport.h"

CellItemEngine FreshCellEngine() {
    // The lambda captures nothing, so copies of the engine share no state.
    return [](cmcCellCapsule& capsule, int notify) {
        cells::indActiveCell active;
        return cells::ProcessCell(active, capsule, notify);
    };
}

int RunItemCommand(CellItemEngine engine, QWidget* owner, const cmcCellObj* cell) {
    cmcCellCapsule capsule;
    capsule.Owner = owner;
    capsule.Cell = cell;
    capsule.Key = kKeyEnter;
    return engine(capsule, 0);
}

std::unique_ptr<cmcCellObj> LoadItemsBasicCell(cmcGTex& texts, const std::string& key) {
    auto cell = std::make_unique<cmcCellObj>();
    ParseCellDefinition(*cell, LookupText(texts, key + "_BasicCell", 0), nullptr, nullptr);
    return cell;
}

// For "--+Open" the depth is 2 and BodyLineDefinition gives "Open".
int BodyLineDepth(std::string_view line) {
    const size_t plus = line.find('+');
    return static_cast<int>(plus == std::string_view::npos ? line.size() : plus);
}

// The result points into `line`, whose text must outlive it.
std::string_view BodyLineDefinition(std::string_view line) {
    const size_t plus = line.find('+');
    return plus == std::string_view::npos ? std::string_view() : line.substr(plus + 1);
}

int CountBodyLines(cmcGTex& texts, const std::string& key) {
    // An empty line does not end the body and is counted.
    int n = 0;
    while (!IsBodyEnd(LookupText(texts, key + "_Body", n))) ++n;
    return n;
}
