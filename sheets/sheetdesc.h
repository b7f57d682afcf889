// The small records of a sheet and the reading rules of its description in the text table:
//   - clsSheetCellId: one grid position (its cell definition and its selection flags),
//   - clsSheeRowAtr: one entry per grid row (the description line it was built from and
//     whether it may join a multi-row selection),
//   - cmcScrBlock: a sheet parameter split into a head word and ','-separated items,
//   - SplitSheetSpec: "[tag]key,param" into its three parts,
//   - ForEachParenItem: the "(...)" items of a style line or a directive line,
//   - ReadDecimal: numbers as the descriptions write them (no locale),
//   - the row conditions ("Only_...") that drop the lines after a directive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cellobj.h"
#include "image/document.h"

// One position of a sheet's grid.
class clsSheetCellId {
public:
    enum : uint8_t {
        kMayJoin = 1,   // may join a multi-row selection
        kSelected = 2,  // selected in a multi-row selection
        kLineMark = 4,  // its row is line-marked
    };
    clsSheetCellId() = default;

    cmcCellObj& Cell() { return *cell_; }
    const cmcCellObj& Cell() const { return *cell_; }
    uint8_t Flags = kMayJoin;

    bool MayJoin() const { return (Flags & kMayJoin) != 0; }
    bool IsSelected() const { return (Flags & kSelected) != 0; }
    bool IsLineMarked() const { return (Flags & kLineMark) != 0; }
    void SetFlag(uint8_t bit, bool on) { Flags = on ? uint8_t(Flags | bit) : uint8_t(Flags & ~bit); }

private:
    // Held by pointer so the cell's address stays put while the position array is rebuilt.
    std::unique_ptr<cmcCellObj> cell_ = std::make_unique<cmcCellObj>();
};

// The row attributes of a sheet: one entry per grid row.
class clsSheeRowAtr {
public:
    struct Entry {
        int32_t line = 0;   // index of the description line the row was built from
        uint32_t flags = 1;  // bit 0: the row may join a multi-row selection
    };
    // Nothing when row < Count(); otherwise the array grows to row + row / 2 + 1 entries, the
    // new ones {line 0, bit 0 set}.
    void Grow(int row);
    int Count() const { return static_cast<int>(entries_.size()); }
    Entry& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
    const Entry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

// A sheet parameter such as "Bank 3,2,0": head "Bank", items "3", "2", "0".
class cmcScrBlock {
public:
    explicit cmcScrBlock(std::string_view text);
    const std::string& GetHead() const { return head_; }
    // Item i, or "" for an index out of range.
    std::string GetItem(int i) const;
    int ItemCount() const { return static_cast<int>(items_.size()); }

private:
    std::string head_;
    std::vector<std::string> items_;
};

// The three parts of a sheet reference "[tag]key,param" (text before '[' is dropped; without a
// bracket pair the tag is "" and the key the whole head; without ',' the param is "").
struct SheetSpecParts {
    std::string tag;
    std::string key;
    std::string param;
};
SheetSpecParts SplitSheetSpec(std::string_view sheet_ref);
// The tag of a sheet reference alone, as SplitSheetSpec finds it (a view into `sheet_ref`).
std::string_view SheetSpecTag(std::string_view sheet_ref);

// Calls `item` with the text of every "(...)" item of `line`, in order. Only single-byte
// parentheses count (a double-byte character never opens or closes an item); items do not
// nest: an item ends at the first ')'. Text outside items and an unclosed item are ignored.
void ForEachParenItem(std::string_view line, const std::function<void(std::string_view)>& item);

// A decimal integer: leading blanks skipped, an optional sign, digits up to the first other
// character; no digits gives 0. Saturates at the 32-bit limits.
int32_t ReadDecimal(std::string_view text);

// True when `text` begins with `keyword`.
inline bool BeginsWith(std::string_view text, std::string_view keyword) {
    return text.substr(0, keyword.size()) == keyword;
}

// The number of a directive: the text after its first blank (decimal). `has_number` is false
// when there is no blank or nothing after it.
int32_t DirectiveNumber(std::string_view directive, bool* has_number);

// What the row conditions read.
struct RowConditionInputs {
    ModelOptionFlags options;
    int view_type = 0;
    uint8_t image_byte_184 = 0;      // byte 184 of the document image
    uint8_t model_info_byte_53 = 0;  // bytes 53 and 54 of the stored model information
    uint8_t model_info_byte_54 = 0;
};
// The inputs of the document now in place (all zero without a document).
RowConditionInputs CurrentRowConditionInputs();

// True when some condition whose keyword the directive begins with rules its rows out.
bool IsRowConditionSkipped(std::string_view directive, const RowConditionInputs& in);
// Whether the rows of the condition named exactly `keyword` stay; none for a name that is no
// condition.
std::optional<bool> RowConditionStays(std::string_view keyword, const RowConditionInputs& in);
// The number of condition keywords (for tests that go over all of them).
int RowConditionCount();
std::string_view RowConditionKeyword(int i);
