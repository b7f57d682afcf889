// The cell vocabulary: the integrity of the compiled-in tables and the lookups by name and
// number.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cells/cellvocab.h"
#include "common/fatal.h"
#include "tests/support/fakedocument.h"
#include "tests/support/testutil.h"

using namespace cells;

// The numbers are pinned at compile time, so an entry inserted or dropped in the enums breaks the
// build before a test runs. CL_Comm_DSub25_Mode and CL_Comm_DSUB25_Mode differ only in letter case
// and are separate cells, 1757 and 1759, so names must not be folded to one case.
static_assert(CL_Menu_File_New == 110);
static_assert(CallSheet == 173);
static_assert(CL_Langage_Select == 268);
static_assert(CL_Mch_FreqR == 359);
static_assert(CL_Comm_DSub25_Mode == 1757);
static_assert(CL_Comm_DSUB25_Mode == 1759);
static_assert(CL_WinDA_RXLVA_Vt == 2929);
static_assert(CT_Null == 0 && CT_Mch == 2 && CT_MDC_Emg == 83);

namespace {

// One row in the form the tests compare against the lookups. CategoryLines fills in the kind and
// leaves case_class at Own, while CellIdLines fills in the case class and leaves the kind at 0, so
// neither field means anything for the other list.
struct Entry {
    int number;
    std::string name;  // "" for a position without a name
    CellCaseClass case_class = CellCaseClass::Own;
    int kind = 0;
};

// The tables as the .def files list them, line by line. The raw rows are plain constants (a
// large initializer of std::string objects takes the compiler minutes).
struct RawEntry {
    int number;
    const char* name;
    CellCaseClass case_class;
    int kind;
};

// Each name becomes an owned std::string here, which needs a real C string: rows without a name
// therefore carry "" and not a null pointer.
std::vector<Entry> ToEntries(const RawEntry* rows, size_t count) {
    std::vector<Entry> lines;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i)
        lines.push_back({rows[i].number, rows[i].name, rows[i].case_class, rows[i].kind});
    return lines;
}

// The .def file is included in the middle of the array initializer, and the two macros turn each
// of its lines into one row. Because #name makes the string from the very token in the list, the
// expected names cannot drift from it.
std::vector<Entry> CategoryLines() {
    // The rows expand inside this function, so a record kind written as PQ_KIND_OF_MODEL in the
    // list resolves to this local constant. It has to stand before the include.
    constexpr int PQ_KIND_OF_MODEL = kKindOfModel;
    static constexpr RawEntry kRows[] = {
#define PQ_CATEGORY(number, name, record_kind) {number, #name, CellCaseClass::Own, record_kind},
#define PQ_CATEGORY_NONAME(number, record_kind) {number, "", CellCaseClass::Own, record_kind},
#include "cells/categories.def"
#undef PQ_CATEGORY
#undef PQ_CATEGORY_NONAME
    };
    return ToEntries(kRows, std::size(kRows));
}

// Works like CategoryLines, but the second column is put behind CellCaseClass::, so a row that
// names a class the enum does not have fails to compile.
std::vector<Entry> CellIdLines() {
    static constexpr RawEntry kRows[] = {
#define PQ_CELLID(number, name, case_class) {number, #name, CellCaseClass::case_class, 0},
#define PQ_CELLID_NONAME(number, case_class) {number, "", CellCaseClass::case_class, 0},
#include "cells/cellids.def"
#undef PQ_CELLID
#undef PQ_CELLID_NONAME
    };
    return ToEntries(kRows, std::size(kRows));
}

// The casts to unsigned char are needed because isalpha and isalnum are undefined for negative
// values, which a plain char can hold. The empty string is refused before s[0] is judged; "CL_Null
// " would fail at its trailing blank.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

}  // namespace

TEST(CellVocabTables, CategoriesAreContiguousWithOneKindEach) {
    const std::vector<Entry> lines = CategoryLines();
    // This has to be an ASSERT: the loops below index lines up to 84 and would read past the end
    // of a shorter list.
    ASSERT_EQ(lines.size(), 85u);  // 84 named categories and "none", each with its kind
    for (int n = 0; n < 85; ++n) {
        EXPECT_EQ(lines[n].number, n);
        if (n < 84) {
            EXPECT_TRUE(lines[n].name.rfind("CT_", 0) == 0) << lines[n].name;
            EXPECT_EQ(CategoryName(n), lines[n].name);
        }
    }
    EXPECT_EQ(lines[84].name, "");
    EXPECT_EQ(lines[84].kind, 0);
    EXPECT_EQ(CategoryName(84), "");
    // Exactly the categories 2 to 4 take their kind from the model. The lower bound is relaxed to
    // kKindOfModel for those three, and the others must lie between 0 and 67.
    for (int n = 0; n < 85; ++n) {
        EXPECT_EQ(lines[n].kind == kKindOfModel, n >= 2 && n <= 4) << n;
        EXPECT_GE(lines[n].kind, n >= 2 && n <= 4 ? kKindOfModel : 0) << n;
        EXPECT_LE(lines[n].kind, 67) << n;
    }
}

TEST(CellVocabTables, CellIdsAreAscendingWithTheKnownGaps) {
    const std::vector<Entry> lines = CellIdLines();
    ASSERT_EQ(lines.size(), 2931u);
    std::set<int> unnamed;
    int named = 0;
    // Starting at -1 lets cell 0 pass the strict comparison. Since 2931 rows rise strictly from 0
    // or more and end at 2930, each number in between occurs exactly once: the gaps are missing
    // names, not missing numbers.
    int previous = -1;
    for (const Entry& e : lines) {
        EXPECT_GT(e.number, previous);
        previous = e.number;
        if (e.name.empty()) {
            unnamed.insert(e.number);
        } else {
            ++named;
        }
        EXPECT_EQ(CellIdName(e.number), e.name);
    }
    EXPECT_EQ(previous, 2930);
    EXPECT_EQ(named, 2927);
    EXPECT_EQ(unnamed, (std::set<int>{152, 266, 267, 2930}));
}

TEST(CellVocabTables, NamesAreUniqueIdentifiersWithTheirPrefixes) {
    // One set serves both lists, so a name used for a category and again for a cell is caught as
    // well as a repeat within one list. The final size, 84 + 2927 = 3011, confirms that no row was
    // skipped by mistake.
    std::set<std::string> seen;
    for (const Entry& e : CategoryLines()) {
        if (!e.name.empty()) {
            EXPECT_TRUE(seen.insert(e.name).second) << e.name;
        }
    }
    for (const Entry& e : CellIdLines()) {
        if (e.name.empty()) continue;
        EXPECT_TRUE(seen.insert(e.name).second) << e.name;
        EXPECT_TRUE(IsIdentifier(e.name)) << e.name;
        const bool prefixed = e.name.rfind("CL_", 0) == 0 || e.name.rfind("Flex", 0) == 0;
        EXPECT_TRUE(prefixed || e.name == "CallSheet") << e.name;
    }
    EXPECT_EQ(seen.size(), 84u + 2927u);
}

TEST(CellVocabTables, CaseClasses) {
    int not_built = 0, empty = 0;
    std::set<int> refused, unnamed;
    for (const Entry& e : CellIdLines()) {
        EXPECT_EQ(CellCaseClassOf(e.number), e.case_class) << e.number;
        // Own rows are not tallied, only required to have a name. The other four classes add up to
        // 684 + 652 + 1 + 3 = 1340 of the 2931 rows, so a row that moves to Own shows up as one of
        // those tallies falling short.
        switch (e.case_class) {
            case CellCaseClass::NotBuilt:
                ++not_built;
                break;
            case CellCaseClass::Empty:
                ++empty;
                break;
            case CellCaseClass::Refused:
                refused.insert(e.number);
                break;
            case CellCaseClass::Unnamed:
                unnamed.insert(e.number);
                EXPECT_EQ(e.name, "");
                break;
            case CellCaseClass::Own:
                EXPECT_NE(e.name, "") << e.number;
                break;
        }
    }
    EXPECT_EQ(not_built, 684);
    // 650 listed, and the two dPMR typing cells of the call list, whose IDs this model's
    // record does not keep.
    EXPECT_EQ(empty, 652);
    EXPECT_EQ(CellCaseClassOf(CL_CallList_dPMR_Id_InpD), CellCaseClass::Empty);
    EXPECT_EQ(CellCaseClassOf(kNoCellId), CellCaseClass::Empty);
    EXPECT_EQ(refused, std::set<int>{CL_Mch_Conv_Trunk});
    // Cell 2930 has no name either but is not in this set: lacking a name and being of class
    // Unnamed are different things, and code must not derive one from the other.
    EXPECT_EQ(unnamed, (std::set<int>{152, 266, 267}));
    // Spot values of the lists, and the default case beyond the table.
    EXPECT_EQ(CellCaseClassOf(9), CellCaseClass::NotBuilt);
    EXPECT_EQ(CellCaseClassOf(2899), CellCaseClass::NotBuilt);
    EXPECT_EQ(CellCaseClassOf(0), CellCaseClass::Empty);
    EXPECT_EQ(CellCaseClassOf(CL_Mch_FreqR), CellCaseClass::Own);
    // 2931 is the first number past the table and -1 the last before it. Both get an answer
    // instead of a fatal error, so callers may ask about a number without checking its range.
    EXPECT_EQ(CellCaseClassOf(2931), CellCaseClass::NotBuilt);
    EXPECT_EQ(CellCaseClassOf(-1), CellCaseClass::NotBuilt);
}

TEST(CellVocabLookups, EmptyNamesGiveNoneWithoutFillingTheIndex) {
    // Run alone (as ctest does), the index is still empty here.
    const bool categories_before = CategoryNamesIndexed();
    // The state is compared before and after, not with false, because an earlier test in the same
    // process may already have filled the index.
    const bool cells_before = CellNamesIndexed();
    EXPECT_EQ(CellCategoryOfName(""), kNoCategory);
    EXPECT_EQ(CellIdOfName(""), kNoCellId);
    EXPECT_EQ(CategoryNamesIndexed(), categories_before);
    EXPECT_EQ(CellNamesIndexed(), cells_before);
}

TEST(CellVocabLookups, EveryNameRoundTrips) {
    for (int n = 0; n < kCategoryCount; ++n) {
        EXPECT_EQ(CellCategoryOfName(CategoryName(n)), n);
    }
    EXPECT_TRUE(CategoryNamesIndexed());
    int named = 0;
    for (int n = 0; n < kCellIdCount; ++n) {
        const std::string name = GetCellIdName(n);
        // Nameless cells have to be skipped: the empty name gives kNoCellId for all of them, so
        // 152, for example, could not come back as 152.
        if (name.empty()) continue;
        ++named;
        // ASSERT stops at the first mismatch, where EXPECT could report thousands of them if the
        // index were shifted.
        ASSERT_EQ(CellIdOfName(name), n) << name;
    }
    EXPECT_EQ(named, 2927);
    EXPECT_TRUE(CellNamesIndexed());
    EXPECT_EQ(CellIdOfName("CL_Comm_DSub25_Mode"), 1757);
    EXPECT_EQ(CellIdOfName("CL_Comm_DSUB25_Mode"), 1759);
    EXPECT_EQ(CellIdOfName("CL_CHeck_Trunk_System"), 206);
    EXPECT_EQ(CellCategoryOfName("CT_Mch_Win"), CT_Mch_Win);
}

// Names must match exactly: other letter case or a trailing blank is refused, and the message
// quotes the name unchanged. For record kinds the valid numbers are 0 to 84, the last being the
// nameless category, so 85 and -1 are the nearest refused values on either side.
TEST(CellVocabLookups, UnknownNamesAndNumbersAreDefects) {
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {[] { CellIdOfName("CL_NULL"); }, "Cannot use the specified cell.\n'CL_NULL'"},
        {[] { CellIdOfName("cl_null"); }, "Cannot use the specified cell.\n'cl_null'"},
        {[] { CellIdOfName("CL_Null "); }, "Cannot use the specified cell.\n'CL_Null '"},
        {[] { CellIdOfName("CL_No_Such_Cell"); }, "Cannot use the specified cell.\n'CL_No_Such_Cell'"},
        // A category name is no cell name, and the other way round, though one index holds both.
        {[] { CellIdOfName("CT_Mch"); }, "Cannot use the specified cell.\n'CT_Mch'"},
        {[] { CellCategoryOfName("CL_Null"); }, "Cannot use the specified category.\n'CL_Null'"},
        {[] { CellCategoryOfName("ct_mch"); }, "Cannot use the specified category.\n'ct_mch'"},
        {[] { CellCategoryOfName("CT_None"); }, "Cannot use the specified category.\n'CT_None'"},
        {[] { CategoryRecordKind(85); }, "Unknown Cell Category. (85)"},
        {[] { CategoryRecordKind(-1); }, "Unknown Cell Category. (-1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FatalMessageOf(c.call), c.message);
    // Looking a cell name up fills the cell table; the category lookup still refuses it.
    EXPECT_EQ(CellIdOfName("CL_Null"), 0);
    EXPECT_EQ(FatalMessageOf([] { CellCategoryOfName("CL_Null"); }),
              "Cannot use the specified category.\n'CL_Null'");
}

TEST(CellVocabLookups, NamesOfNumbers) {
    EXPECT_EQ(GetCellIdName(0), "CL_Null");
    EXPECT_EQ(GetCellIdName(CL_Mch_FreqR), "CL_Mch_FreqR");
    EXPECT_EQ(GetCellIdName(2929), "CL_WinDA_RXLVA_Vt");
    // Unlike CategoryRecordKind, which is fatal outside its range, this lookup answers "" both for
    // nameless cells and for numbers outside the table.
    for (int n : {152, 266, 267, 2930, 2931, -1}) EXPECT_EQ(GetCellIdName(n), "") << n;
}

TEST(CellVocabLookups, CategoryRecordKinds) {
    // CategoryRecordKind takes only the category; the model type reaches it through this document.
    // The fake must therefore exist before the lookups, and changing model_type below changes the
    // answer at once, so the kind of a channel category must not be cached across models.
    FakeDocument doc;
    const std::pair<int, int> spots[] = {{CT_Null, 0},        {CT_PopupMenu, 0}, {CT_CallList, 3},
                                         {CT_2Tone_Code, 12}, {CT_UserTone, 11}, {CT_DIG_CcCh, 22},
                                         {CT_DIG_NacCh, 21},  {CT_Ltr_Op, 0},    {CT_RingerProgWin, 34},
                                         {CT_CHGRP_Mob, 67},  {CT_MDC_Emg, 0},   {kNoCategory, 0}};
    for (const auto& [category, kind] : spots) EXPECT_EQ(CategoryRecordKind(category), kind) << category;
    for (int model_type : {0, 1}) {
        doc.model_type = model_type;
        for (int category : {CT_Mch, CT_Mch_Check, CT_Mch_Win}) {
            EXPECT_EQ(CategoryRecordKind(category), model_type == 1 ? 2 : 1) << category;
        }
    }
}
