/*
 * Compiles the category and cell-id lists into constant tables indexed by number, and answers
 * lookups in both directions. Number to name, kind or case class is a range test and an array
 * read. Name to number goes through one hash shared by both lists, which receives a list's names
 * at the first non-empty name lookup for that list. An empty name maps to the "none" number
 * without touching the hash, while an unknown name ends in FatalDefect.
 */
#include "cells/cellvocab.h"

#include <array>

#include "common/cmcHash.h"
#include "common/fatal.h"
#include "image/imageops.h"

namespace cells {
namespace {

// The tables hold one entry per number, in number order (the .def files list every number).
constexpr std::array<std::string_view, kNoCategory + 1> kCategoryNames = {
#define PQ_CATEGORY(number, name, record_kind) #name,
#define PQ_CATEGORY_NONAME(number, record_kind) "",
#include "cells/categories.def"
#undef PQ_CATEGORY
#undef PQ_CATEGORY_NONAME
};

constexpr int PQ_KIND_OF_MODEL = kKindOfModel;
constexpr std::array<int, kNoCategory + 1> kCategoryKinds = {
#define PQ_CATEGORY(number, name, record_kind) record_kind,
#define PQ_CATEGORY_NONAME(number, record_kind) record_kind,
#include "cells/categories.def"
#undef PQ_CATEGORY
#undef PQ_CATEGORY_NONAME
};

constexpr std::array<std::string_view, kNoCellId + 1> kCellIdNames = {
#define PQ_CELLID(number, name, case_class) #name,
#define PQ_CELLID_NONAME(number, case_class) "",
#include "cells/cellids.def"
#undef PQ_CELLID
#undef PQ_CELLID_NONAME
};

constexpr std::array<CellCaseClass, kNoCellId + 1> kCellCaseClasses = {
#define PQ_CELLID(number, name, case_class) CellCaseClass::case_class,
#define PQ_CELLID_NONAME(number, case_class) CellCaseClass::case_class,
#include "cells/cellids.def"
#undef PQ_CELLID
#undef PQ_CELLID_NONAME
};

// The .def files must list every number once, in order: the last entry of each table is the
// "none" number.
constexpr bool NumbersInOrder() {
    // Each entry compares its number with the running count: numbers 0, 1, 3 fail at the third
    // entry, where 3 meets an expected 2. Once ok is false the && stops evaluating, so a later
    // entry cannot make it true again.
    int expected = 0;
    bool ok = true;
#define PQ_CATEGORY(number, name, record_kind) ok = ok && (number) == expected++;
#define PQ_CATEGORY_NONAME(number, record_kind) ok = ok && (number) == expected++;
#include "cells/categories.def"
#undef PQ_CATEGORY
#undef PQ_CATEGORY_NONAME
    // The total needs its own test, because a list that stops early is still in order and
    // std::array would silently fill the remaining entries with empty values.
    ok = ok && expected == kNoCategory + 1;
    expected = 0;
#define PQ_CELLID(number, name, case_class) ok = ok && (number) == expected++;
#define PQ_CELLID_NONAME(number, case_class) ok = ok && (number) == expected++;
#include "cells/cellids.def"
#undef PQ_CELLID
#undef PQ_CELLID_NONAME
    return ok && expected == kNoCellId + 1;
}
static_assert(NumbersInOrder());

// One name index for both tables. A category is stored with a tag bit, so that a cell name
// asked for as a category (or the other way round) is not found.
constexpr int32_t kCategoryTag = 1 << 16;

// The two lists enter the shared hash independently, so each needs its own flag to keep its names
// from being added twice.
struct NameIndex {
    cmcHash hash;  // 1031 buckets
    bool categories_added = false;
    bool cells_added = false;
};

NameIndex& TheNameIndex() {
    static NameIndex index;
    return index;
}

void AddCategories(NameIndex& index) {
    if (index.categories_added) return;
    index.categories_added = true;
    // Cell ids end below 2930, far under bit 16, so the tag never collides with a number: category
    // 5 is stored as 65536 + 5 = 65541.
    for (int n = 0; n < kCategoryCount; ++n) index.hash.Add(kCategoryNames[n], kCategoryTag | n);
}

void AddCellIds(NameIndex& index) {
    if (index.cells_added) return;
    index.cells_added = true;
    for (int n = 0; n < kCellIdCount; ++n) {
        // Unnamed positions hold "" in the table and stay out of the index.
        if (!kCellIdNames[n].empty()) index.hash.Add(kCellIdNames[n], n);
    }
}

}  // namespace

CellCaseClass CellCaseClassOf(int cell_id) {
    // kNoCellId itself is accepted, since the table has one entry more than there are cell ids.
    if (cell_id < 0 || cell_id > kNoCellId) return CellCaseClass::NotBuilt;
    return kCellCaseClasses[cell_id];
}

std::string_view CategoryName(int category) {
    return category >= 0 && category < kCategoryCount ? kCategoryNames[category] : std::string_view();
}

std::string_view CellIdName(int cell_id) {
    return cell_id >= 0 && cell_id < kCellIdCount ? kCellIdNames[cell_id] : std::string_view();
}

int ListedCategoryRecordKind(int category) {
    return category >= 0 && category <= kNoCategory ? kCategoryKinds[category] : 0;
}

int CellCategoryOfName(std::string_view name) {
    if (name.empty()) return kNoCategory;
    NameIndex& index = TheNameIndex();
    AddCategories(index);
    const auto* node = index.hash.Find(name);
    // An untagged node is a cell name and is refused like an unknown one. The dereference below
    // relies on FatalDefect not returning.
    if (!node || !(node->value & kCategoryTag)) {
        FatalDefect("Cannot use the specified category.\n'" + std::string(name) + "'");
    }
    return node->value & ~kCategoryTag;
}

int CellIdOfName(std::string_view name) {
    if (name.empty()) return kNoCellId;
    NameIndex& index = TheNameIndex();
    AddCellIds(index);
    const auto* node = index.hash.Find(name);
    if (!node || (node->value & kCategoryTag)) {
        FatalDefect("Cannot use the specified cell.\n'" + std::string(name) + "'");
    }
    return node->value;
}

std::string GetCellIdName(int cell_id) {
    return std::string(CellIdName(cell_id));
}

int CategoryRecordKind(int category) {
    if (category < 0 || category > kNoCategory) {
        FatalDefect("Unknown Cell Category. (" + std::to_string(category) + ")");
    }
    // The model marker is resolved at each call instead of being stored, so the answer follows the
    // model that is current at that moment.
    const int kind = kCategoryKinds[category];
    return kind == kKindOfModel ? static_cast<int>(GetChannelKind()) : kind;
}

bool CategoryNamesIndexed() {
    return TheNameIndex().categories_added;
}

bool CellNamesIndexed() {
    return TheNameIndex().cells_added;
}

}  // namespace cells
