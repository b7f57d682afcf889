// The sheet records and the reading rules of descriptions, as plain tables.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "sheets/sheetdesc.h"

// Both sizes fit n + n/2 + 1: 2 + 1 + 1 = 4 and 10 + 5 + 1 = 16. A request within the present
// count changes nothing, and growing keeps the records already there.
TEST(SheetRecords, GrowAddsHalfAgainWithJoinableRows) {
    clsSheeRowAtr rows;
    rows.Grow(2);
    ASSERT_EQ(rows.Count(), 4);
    for (int i = 0; i < 4; ++i) rows[i] = {7, 0};
    rows.Grow(3);  // inside: nothing
    EXPECT_EQ(rows.Count(), 4);
    rows.Grow(10);
    ASSERT_EQ(rows.Count(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rows[i].line, i < 4 ? 7 : 0) << i;
        EXPECT_EQ(rows[i].flags, i < 4 ? 0u : 1u) << i;
    }
}

TEST(SheetRecords, PositionStartsJoinableAndUnmarked) {
    clsSheetCellId id;
    EXPECT_TRUE(id.MayJoin());
    EXPECT_FALSE(id.IsSelected());
    EXPECT_FALSE(id.IsLineMarked());
    EXPECT_EQ(id.Cell().CellId, cells::kNoCellId);
}

TEST(SheetRecords, ParameterBlocks) {
    struct Case {
        const char* text;
        const char* head;
        std::vector<std::string> items;
    };
    // The head runs to the first blank and the items after it are split at commas and trimmed.
    // "AA,3" has no blank, so all of it is the head. A comma at the end opens one more, empty
    // item: "7 , x ," gives three.
    const Case cases[] = {
        {"Bank 3,2,0", "Bank", {"3", "2", "0"}},
        {"Bank", "Bank", {}},
        {"AA,3", "AA,3", {}},
        {"Bank ", "Bank", {}},
        {"Bank  7 , x ,", "Bank", {"7", "x", ""}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        const cmcScrBlock block(c.text);
        EXPECT_EQ(block.GetHead(), c.head) << c.text;
        ASSERT_EQ(block.ItemCount(), int(c.items.size())) << c.text;
        for (int i = 0; i < block.ItemCount(); ++i) EXPECT_EQ(block.GetItem(i), c.items[size_t(i)]) << c.text;
        // An index just outside either end yields an empty text, so callers can ask for an
        // optional item without checking the count first.
        EXPECT_EQ(block.GetItem(-1), "") << c.text;
        EXPECT_EQ(block.GetItem(block.ItemCount()), "") << c.text;
    }
}

TEST(SheetRecords, SplitSheetSpec) {
    struct Case {
        const char* sheet_ref;
        const char* tag;
        const char* key;
        const char* param;
    };
    // The key ends at the first comma and the param keeps any later ones, as in "Bank 3,2,0". A
    // tag needs both brackets before that comma: "[Open Key" stays whole as the key, and in
    // "A,[T]B" the brackets belong to the param. Text in front of a tag is dropped.
    const Case cases[] = {
        {"[St_Bank]GI_Sheet_BankOpLtr,Bank 3,2,0", "St_Bank", "GI_Sheet_BankOpLtr", "Bank 3,2,0"},
        {"[St_MenuCate]GI_Sheet_Sel_MenuCateList", "St_MenuCate", "GI_Sheet_Sel_MenuCateList", ""},
        {"GI_Sheet_CallList", "", "GI_Sheet_CallList", ""},
        {"front[T]Key,p", "T", "Key", "p"},
        {"[Open Key", "", "[Open Key", ""},
        {"A,[T]B", "", "A", "[T]B"},
        {"[]Key,", "", "Key", ""},
    };
    for (const Case& c : cases) {
        const SheetSpecParts parts = SplitSheetSpec(c.sheet_ref);
        EXPECT_EQ(parts.tag, c.tag) << c.sheet_ref;
        EXPECT_EQ(parts.key, c.key) << c.sheet_ref;
        EXPECT_EQ(parts.param, c.param) << c.sheet_ref;
    }
}

TEST(SheetRecords, ParenthesisedItemsAndNumbers) {
    struct Case {
        const char* line;
        std::vector<std::string> items;
    };
    // An item ends at the first closing parenthesis, without nesting, so "((x)y)" gives "(x". An
    // unclosed "(d" gives nothing, while "()" still counts as an empty item.
    const Case cases[] = {
        {"(a)(b c) x (d", {"a", "b c"}},
        {"((x)y)", {"(x"}},
        {"text only", {}},
        {"()(LoopFrom 3)", {"", "LoopFrom 3"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        ForEachParenItem(c.line, [&](std::string_view item) { got.emplace_back(item); });
        EXPECT_EQ(got, c.items) << c.line;
    }
    // Leading blanks are skipped and reading stops at the first character that is no digit; a text
    // without a number gives 0, and a value too large is held at INT32_MAX.
    EXPECT_EQ(ReadDecimal("  12ab"), 12);
    EXPECT_EQ(ReadDecimal("-5"), -5);
    EXPECT_EQ(ReadDecimal("x1"), 0);
    EXPECT_EQ(ReadDecimal("99999999999"), INT32_MAX);
    // Starts as true so that the next call has to write false itself. The flag is what tells a
    // missing number from a written 0, as both return 0.
    bool has = true;
    EXPECT_EQ(DirectiveNumber("LoopFrom", &has), 0);
    EXPECT_FALSE(has);
    EXPECT_EQ(DirectiveNumber("LoopFrom ", &has), 0);
    EXPECT_FALSE(has);
    EXPECT_EQ(DirectiveNumber("Only_FlagA 2", &has), 2);
    EXPECT_TRUE(has);
}

// Variant conditions with every option off: 'k' keeps the rows, 's' skips them, for ViewType 0..4.
TEST(RowConditions, Variants) {
    struct Case {
        const char* keyword;
        const char* by_variant;
    };
    // Read by position: "kksks" keeps the rows for variants 0, 1 and 3 and skips them for 2 and 4;
    // Only_NOLCD is its exact reverse. A keyword that is no condition keeps its rows.
    const Case cases[] = {
        {"Only_HH", "kkkss"},         {"Only_MOB", "ssskk"},        {"Only_LCD", "kksks"},
        {"Only_NOLCD", "ssksk"},      {"Only_TKEY", "ksskk"},       {"Only_HH_RSEL", "sskss"},
        {"Only_HH_ENCODER", "kksss"}, {"Only_Not_HH_DB", "kkskk"},  {"Only_HH_DB", "sskss"},
        {"Only_MOB_DD", "sssks"},     {"Only_MOB_DS", "ssssk"},     {"Only_Not_MOB_DS", "kkkks"},
        {"Only_Conv_Trunk", "kkkkk"}, {"Only_DgStatus", "kkkkk"},   {"Only_ShiftKey_OFF", "kkkkk"},
        {"Only_FlagR", "sssss"},      {"Only_FlagS", "sssss"},      {"Only_FlagT", "sssss"},
        {"Only_FlagU", "sssss"},      {"Only_Model_Dpmr", "sssss"}, {"Only_Model_NOT_ALL", "kkkkk"},
        {"Unknown_Directive", "kkkkk"},
    };
    for (const Case& c : cases)
        for (int v = 0; v < 5; ++v) {
            RowConditionInputs in;
            in.view_type = v;
            EXPECT_EQ(IsRowConditionSkipped(c.keyword, in), c.by_variant[v] == 's') << c.keyword << " variant " << v;
        }
}

// Option and byte conditions: the rows stay only with the listed inputs.
TEST(RowConditions, OptionsAndBytes) {
    using O = ModelOptionFlags;
    struct Case {
        const char* keyword;
        std::function<void(RowConditionInputs&)> set;
        bool skipped;
    };
    // Builds a setter that turns on one or two option flags, given as member pointers. They are
    // captured by value because the setter is called after this lambda has returned; a null second
    // pointer means one flag.
    auto opt = [](bool O::*a, bool O::*b = nullptr) {
        return [a, b](RowConditionInputs& in) {
            in.options.*a = true;
            if (b) in.options.*b = true;
        };
    };
    auto none = [](RowConditionInputs&) {};
    // Pairs show how options combine. Only_FlagG needs Opt2T5T and Opt2Tone together, while
    // Only_Model_MST loses its rows again once OptLtr joins OptNxdnMst. The byte cases test single
    // bits: 0x20 keeps the OverVolt rows, and 0xDF, which is every bit but that one, skips them.
    const std::vector<Case> cases = {
        {"Only_FlagA", none, true},
        {"Only_FlagA", opt(&O::OptNxdnMst), false},
        {"Only_FlagB", opt(&O::OptNxdnSst), false},
        {"Only_FlagB", opt(&O::OptNxdnMst), true},
        {"Only_FlagC", opt(&O::OptNxdnConv), false},
        {"Only_FlagD", opt(&O::OptDigital), false},
        {"Only_FlagD", none, true},
        {"Only_FlagE", opt(&O::OptLtr), false},
        {"Only_FlagF", opt(&O::OptAnalogSig), false},
        {"Only_FlagF", opt(&O::OptLtr), false},
        {"Only_FlagF", none, true},
        {"Only_FlagG", opt(&O::Opt2T5T), true},
        {"Only_FlagG", opt(&O::Opt2T5T, &O::Opt2Tone), false},
        {"Only_FlagH", opt(&O::Opt5Tone), true},
        {"Only_FlagH", opt(&O::Opt2T5T, &O::Opt5Tone), false},
        {"Only_FlagI", opt(&O::OptTolq), false},
        {"Only_FlagJ", opt(&O::OptMdc), false},
        {"Only_FlagJ", none, true},
        {"Only_FlagK", opt(&O::OptTolq), false},
        {"Only_FlagK", opt(&O::OptDigital), false},
        {"Only_FlagK", none, true},
        {"Only_FlagL", opt(&O::OptNxdnSst), false},
        {"Only_FlagL", opt(&O::OptLtr), true},
        {"Only_FlagM", opt(&O::OptLtr), false},
        {"Only_FlagM", none, true},
        {"Only_Model_LTR", opt(&O::OptLtr), false},
        {"Only_Model_LTR", none, true},
        {"Only_Model_MST", opt(&O::OptNxdnMst), false},
        {"Only_Model_MST", opt(&O::OptNxdnMst, &O::OptLtr), true},
        {"Only_Model_Conv_SST", opt(&O::OptNxdnConv), false},
        {"Only_Model_Conv_SST", opt(&O::OptNxdnSst, &O::OptNxdnMst), true},
        {"Only_Model_Conv_SST", none, true},
        {"Only_Model_NOT_ALL", opt(&O::OptNxdnSst), true},
        {"Only_Model_NOT_ALL", opt(&O::OptDigital), false},
        {"Only_Model_2Tone", opt(&O::Opt2Tone), false},
        {"Only_Model_2Tone", none, true},
        {"Only_Model_5Tone", opt(&O::Opt5Tone), false},
        {"Only_2T_5T", opt(&O::Opt2T5T), false},
        {"Only_2T_5T", none, true},
        {"Only_Digi_2T_5T", opt(&O::OptDigital), false},
        {"Only_Digi_2T_5T", opt(&O::Opt2T5T), false},
        {"Only_Digi_2T_5T", none, true},
        {"Only_SACC", [](RowConditionInputs& in) { in.image_byte_184 = 0x80; }, false},
        {"Only_SACC", [](RowConditionInputs& in) { in.image_byte_184 = 0x7F; }, true},
        {"Only_CloneInfo_StunKill", [](RowConditionInputs& in) { in.model_info_byte_54 = 0x01; }, false},
        {"Only_CloneInfo_StunKill", [](RowConditionInputs& in) { in.model_info_byte_54 = 0xF0; }, true},
        {"Only_CloneInfo_OverVolt", [](RowConditionInputs& in) { in.model_info_byte_53 = 0x20; }, false},
        {"Only_CloneInfo_OverVolt", [](RowConditionInputs& in) { in.model_info_byte_53 = 0xDF; }, true},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        RowConditionInputs in;
        c.set(in);
        // The number added to the keyword shows that a condition is recognised with an argument
        // behind it; the variant table passes the bare keyword.
        EXPECT_EQ(IsRowConditionSkipped(std::string(c.keyword) + " 1", in), c.skipped) << c.keyword;
        covered.insert(c.keyword);
    }
    // Together with the variant table, every condition is pinned.
    for (const char* k : {"Only_HH", "Only_MOB", "Only_LCD", "Only_NOLCD", "Only_TKEY", "Only_HH_RSEL",
                          "Only_HH_ENCODER", "Only_Not_HH_DB", "Only_HH_DB", "Only_MOB_DD", "Only_MOB_DS",
                          "Only_Not_MOB_DS", "Only_Conv_Trunk", "Only_DgStatus", "Only_ShiftKey_OFF", "Only_FlagR",
                          "Only_FlagS", "Only_FlagT", "Only_FlagU", "Only_Model_Dpmr"})
        covered.insert(k);
    // Walks the implementation's own list, so a condition added there without a case here fails by
    // name. Keywords pinned by the variant table are entered by hand above and must be kept in
    // step with it.
    for (int i = 0; i < RowConditionCount(); ++i)
        EXPECT_TRUE(covered.count(std::string(RowConditionKeyword(i)))) << RowConditionKeyword(i);
}
