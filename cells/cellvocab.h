// The cell vocabulary: every cell category and cell id by number and name, compiled in from
// cells/categories.def and cells/cellids.def.
//
// Cell definitions in the text table name categories and cell ids ("CT_Mch",
// "CL_Menu_File_Open"); CellCategoryOfName and CellIdOfName turn those names into numbers
// through one name index, filled lazily per table. Code names them through the enums below,
// so that a case reads `case CL_Mch_FreqR:`.
#pragma once

#include <string>
#include <string_view>

namespace cells {

// Categories 0..83 by name; kNoCategory (84) means "no category" and has no name.
enum CellCategory : int {
#define PQ_CATEGORY(number, name, record_kind) name = number,
#define PQ_CATEGORY_NONAME(number, record_kind)
#include "cells/categories.def"
#undef PQ_CATEGORY
#undef PQ_CATEGORY_NONAME
};

// Cell ids 0..2929 by name; a few positions have no name, and kNoCellId (2930) means "no cell".
enum CellId : int {
#define PQ_CELLID(number, name, case_class) name = number,
#define PQ_CELLID_NONAME(number, case_class)
#include "cells/cellids.def"
#undef PQ_CELLID
#undef PQ_CELLID_NONAME
};

inline constexpr int kNoCategory = 84;
inline constexpr int kCategoryCount = 84;  // named categories 0..83
inline constexpr int kNoCellId = 2930;
inline constexpr int kCellIdCount = 2930;  // cell ids 0..2929

// What the cell engine does for a cell id (its dispatch column).
enum class CellCaseClass {
    Own,       // the id runs a case of its own
    NotBuilt,  // the shared case that shows "<id> *Yet*"
    Empty,     // the shared case that does nothing (empty text, keys ignored)
    Refused,   // a mode this model does not have: no case runs
    Unnamed,   // a position of the list without a name
};

// The case class of a cell id 0..2930; any other id gets the default case, NotBuilt.
CellCaseClass CellCaseClassOf(int cell_id);

// The record-kind marker of the categories whose kind is the channel kind of the model.
inline constexpr int kKindOfModel = -1;

// The name of a category 0..83, or "" for any other number.
std::string_view CategoryName(int category);
// The name of a cell id 0..2929, or "" for an unnamed position or any other number.
std::string_view CellIdName(int cell_id);
// The record kind listed for a category 0..84 (kKindOfModel for 2, 3 and 4); 0 outside.
int ListedCategoryRecordKind(int category);

// A category name -> its number; "" gives kNoCategory. Any other name ends the program
// ("Cannot use the specified category.\n'<name>'"). Exact, case-sensitive match.
int CellCategoryOfName(std::string_view name);
// A cell name -> its id; "" gives kNoCellId. Any other name ends the program ("Cannot use
// the specified cell.\n'<name>'"). Exact, case-sensitive match.
int CellIdOfName(std::string_view name);
// The name of a cell id; "" for an id outside 0..2929 or without a name.
std::string GetCellIdName(int cell_id);
// The record kind (ChKind) of the records a category's cells show; 0 for none. Categories 2,
// 3 and 4 give the channel kind of the current model (GetChannelKind). A category outside
// 0..84 ends the program ("Unknown Cell Category. (<n>)").
int CategoryRecordKind(int category);

// Whether a table's names are in the name index yet (the first lookup of a name adds them).
bool CategoryNamesIndexed();
bool CellNamesIndexed();

}  // namespace cells
