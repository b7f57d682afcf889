/*
 * Loads option lists from text-table lines, or generates the numbered ones, and then answers
 * lookups from memory. Each list is held in two orders: by value for the binary search of
 * FindText, and by position for StepValue. FindText and OptionCount only look, while OptionText
 * and StepValue call LoadList for a missing list. Callers reach the cache through one global
 * pointer, which SetTheFCache must have set before TheFCache is used.
 */
#include "cells/fcache.h"

#include <algorithm>

#include "cells/cellobj.h"
#include "cells/cellsupport.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"

namespace {

// Not owned here: replacing it deletes nothing.
cmcFCache* g_cache = nullptr;

constexpr const char* kNoOption = "error";

}  // namespace

cmcFCache::cmcFCache() = default;
cmcFCache::~cmcFCache() = default;

std::string cmcFCache::ListName(std::string_view key, int kind) {
    std::string name(key);
    name += '#';
    name += std::to_string(kind);
    return name;
}

// The index holds plain pointers and `lists_` owns the lists. They stay valid when `lists_` grows,
// because only the unique_ptrs move.
cmcFCache::OptionList* cmcFCache::Find(std::string_view key, int kind) const {
    const auto* node = index_.Find(ListName(key, kind));
    return node != nullptr ? static_cast<OptionList*>(node->value) : nullptr;
}

// Does not check for a list already loaded, so callers must have tried Find or FindText first.
cmcFCache::OptionList* cmcFCache::LoadList(std::string_view key, int kind) {
    auto list = std::make_unique<OptionList>();
    OptionList& l = *list;
    if (cells::IsNumberedListKey(key)) {
        // Value v shows v + 1; one more generated entry stands behind the options.
        l.numbered = true;
        l.lines = kNumberedOptions;
        l.count = kNumberedOptions;
        // The loop runs to 500 inclusive and makes 501 entries, while `count` stays 500. FindText
        // therefore does not see the last one, but StepValue may read position 500.
        for (int v = 0; v <= kNumberedOptions; ++v) l.by_value.push_back({v, v, v, 0, std::to_string(v + 1)});
        l.by_position = l.by_value;
    } else {
        const std::string cells_key = std::string(key) + "_Cells";
        // One parse of each definition, with the loop counters zeroed once for the whole list.
        CellLoopCounters counters{};
        for (int n = 0;; ++n) {
            const std::string line = LookupText(cells_key, n);
            // A line starting with '#' is the only end of this loop, so each text list needs one.
            // An empty line adds no option but still counts as a line.
            if (!line.empty() && line[0] == '#') {
                l.lines = n;
                break;
            }
            std::string_view text = line;
            for (int column = 0; !text.empty(); ++column) {
                cmcCellObj cell;
                text = ParseCellDefinition(cell, text, &counters, nullptr);
                // Definitions of other kinds are skipped but still use up a column, so the
                // stepping order follows the full layout.
                if (static_cast<int>(cell.CellId) != kind) continue;
                std::string option = cell.Name ? *cell.Name : cell.GetCaption();
                l.by_value.push_back({n, column, cell.Index, IndexOfFirstCellFlag(cell), std::move(option)});
            }
        }
        l.count = static_cast<int>(l.by_value.size());
        std::stable_sort(l.by_value.begin(), l.by_value.end(),
                         [](const Entry& a, const Entry& b) { return a.value < b.value; });
        l.by_position = l.by_value;
        const int lines = l.lines;
        std::stable_sort(l.by_position.begin(), l.by_position.end(), [lines](const Entry& a, const Entry& b) {
            return a.line + static_cast<long>(lines) * a.column < b.line + static_cast<long>(lines) * b.column;
        });
    }
    index_.Add(ListName(key, kind), &l);
    lists_.push_back(std::move(list));
    return &l;
}

bool cmcFCache::FindText(std::string_view key, int kind, int value, std::string& text) const {
    const OptionList* l = Find(key, kind);
    if (l == nullptr) return false;
    const auto end = l->by_value.begin() + l->count;
    // Among options of equal value this finds the one defined first, since the sort was stable. A
    // loaded list without the value still answers true, with the text "error".
    const auto it = std::lower_bound(l->by_value.begin(), end, value,
                                     [](const Entry& e, int v) { return e.value < v; });
    text = it != end && it->value == value ? it->text : kNoOption;
    return true;
}

std::string cmcFCache::OptionText(std::string_view key, int kind, int value) {
    std::string text;
    if (!FindText(key, kind, value, text)) {
        LoadList(key, kind);
        FindText(key, kind, value, text);
    }
    return text;
}

int cmcFCache::OptionCount(std::string_view key, int kind) const {
    const OptionList* l = Find(key, kind);
    return l != nullptr ? l->count : -1;
}

bool cmcFCache::StepValue(std::string_view key, int kind, int value, int step, int& out) {
    // Set first, so each false return leaves the caller with the value it came with.
    out = value;
    OptionList* l = Find(key, kind);
    if (l == nullptr) l = LoadList(key, kind);
    // The range: the options, or for a numbered list the entries the document holds (never
    // more than were generated).
    const int range = l->numbered ? std::clamp(cells::NumberedListCount(key), 0, kNumberedOptions) : l->count;
    if (range <= 0) return false;
    // Only a numbered list has an entry at position `range`.
    const int last_searched = l->numbered ? range : range - 1;
    // Marks a value that is not in the list. Adding +1 or -1 still leaves p at or above `range`,
    // so the first step lands on position 0 in both directions.
    int p = range + 1;
    for (int i = 0; i <= last_searched; ++i) {
        if (l->by_position[i].value == value) {
            p = i;
            break;
        }
    }
    step = step < 0 ? -1 : 1;
    // One cycle at most: when every option is hidden the value stays.
    for (int tries = 0; tries < range; ++tries) {
        // With a range of 3, a step on from 2 wraps to 0 and a step back from 0 wraps to 2. A full
        // cycle ends on the start, so a lone visible option is returned as itself, with true.
        p += step;
        if (p >= range) p = 0;
        if (p < 0) p = range - 1;
        if (!IsFlagHidden(l->by_position[p].flag)) {
            out = l->by_position[p].value;
            return true;
        }
    }
    return false;
}

cmcFCache& TheFCache() {
    if (g_cache == nullptr) FatalDefect("The option cache is not in place.");
    return *g_cache;
}

cmcFCache* SetTheFCache(cmcFCache* cache) {
    cmcFCache* old = g_cache;
    // The loaded lists belong to the cache object, so a new cache starts empty and reads its texts
    // again on first use.
    g_cache = cache;
    return old;
}
