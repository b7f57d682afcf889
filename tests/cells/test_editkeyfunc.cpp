/*
 * Checks how a function code is assigned to a key: which codes the model options and the view type
 * rule out, how Space and Back step, and how Enter and picks lead from a top list to a category
 * list and on to a code. The editor changes the code through a pointer, while CellBench holds the
 * options and view state and records the sheets asked for. Fixture tests start with options 0 to
 * 10 on and clear what they need, so later expectations in a test build on earlier changes. The
 * tests outside the fixture cover the code tables, lists where no step can succeed, and the
 * shipped lists.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cells/cellvocab.h"
#include "cells/editkeyfunc.h"
#include "cells/fcache.h"
#include "common/indEnviron.h"
#include "tests/cells/editor_calls.h"

namespace {

// Bit numbers for SetOption. The fixture's loop over 0 to 10 covers them, so they are on until a
// test clears one.
constexpr int kOptDigital = 0;
constexpr int kOpt5Tone = 7;
constexpr int kOpt2T5T = 10;

class KeyFunctionTest : public ::testing::Test {
protected:
    KeyFunctionTest() {
        for (int bit = 0; bit < 11; ++bit) bench.document.SetOption(bit, true);
    }
    // The lambda keeps the pointer, not the code, so successive calls work on the caller's
    // variable, which has to outlive the returned function.
    EditorFn Editor(uint16_t* code) {
        return [code](cmcCellCapsule& cap, int* out) { return EditKeyFunction(cap, code, out); };
    }
    // The codes that Space reaches from `code`, until it comes back or 200 steps.
    std::set<int> Reached(uint16_t code, int key) {
        // The start is not entered up front; it is in the result only if stepping comes back to
        // it. From 0 over 80, 94 and 99 back to 0, the loop ends at the fourth step with all four
        // codes.
        std::set<int> seen;
        const uint16_t start = code;
        for (int i = 0; i < 200; ++i) {
            calls.Key(Editor(&code), key);
            // The insert runs before the comparison, so a returning start still gets into the set.
            // The first condition ends a cycle that no longer passes through the start.
            if (!seen.insert(code).second || code == start) break;
        }
        return seen;
    }

    // Must stay the first member: the cell references and calls below are built from it, in the
    // order of declaration.
    CellBench bench;
    const cmcCellObj& plain_key = bench.Parse("{(%CL_KDisp_Key_Conv_P1[0])}");
    const cmcCellObj& option_key = bench.Parse("{(%CL_KDisp_Key_Conv_Opf0[0])}");
    EditorCalls calls{bench, plain_key};
};

TEST(KeyFunctionTables, CategoriesAndTopLevelCodes) {
    // A top-level code is its own category (80 gives 80), while a function from a category list
    // gives the number of that list (22 gives 4).
    const struct {
        int code, category;
    } cases[] = {{0, 0},  {1, 3},  {5, 0},   {14, 3}, {15, 6},  {18, 0},   {21, 3},  {22, 4}, {27, 0},
                 {39, 4}, {68, 3}, {80, 80}, {85, 4}, {94, 94}, {99, 99}, {103, 4}, {107, 7}, {255, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetKeyFunctionCategory(c.code), c.category) << c.code;
    for (int category : {0, 80, 94, 99}) EXPECT_TRUE(IsTopLevelKeyFunction(category));
    // 5 is none of the categories in the table above and must not count as top-level either.
    for (int category : {3, 4, 6, 7, 5}) EXPECT_FALSE(IsTopLevelKeyFunction(category));
}

TEST_F(KeyFunctionTest, UnavailableByTheModelOptions) {
    EXPECT_FALSE(IsKeyFunctionUnavailable(64));
    // Digital stays off from here to the end of the test. Code 29 survives this step and is lost
    // only once kOpt2T5T is off as well.
    bench.document.SetOption(kOptDigital, false);
    for (int code : {21, 64, 65, 69, 70, 83, 101, 102, 103}) EXPECT_TRUE(IsKeyFunctionUnavailable(code)) << code;
    EXPECT_FALSE(IsKeyFunctionUnavailable(29));  // still offered with 2-tone/5-tone
    bench.document.SetOption(kOpt2T5T, false);
    for (int code : {24, 25, 26, 29, 30, 31, 32, 39}) EXPECT_TRUE(IsKeyFunctionUnavailable(code)) << code;
    bench.document.SetOption(kOpt2T5T, true);
    bench.document.SetOption(kOpt5Tone, false);
    // 32 depends on both options: it was lost above without kOpt2T5T and is lost here without
    // kOpt5Tone, whereas 24 is back as soon as kOpt2T5T is.
    EXPECT_TRUE(IsKeyFunctionUnavailable(32));
    EXPECT_FALSE(IsKeyFunctionUnavailable(24));
    EXPECT_FALSE(IsKeyFunctionUnavailable(22));
}

TEST_F(KeyFunctionTest, HiddenByTheViewType) {
    bench.SetViewType(2);
    EXPECT_TRUE(IsKeyFunctionHidden(99));
    // 22 and 23 share category 4 but differ in view type 2, so hiding goes by the single code and
    // not by its category.
    EXPECT_TRUE(IsKeyFunctionHidden(22));
    EXPECT_FALSE(IsKeyFunctionHidden(23));
    bench.SetViewType(0);
    EXPECT_FALSE(IsKeyFunctionHidden(99));
    bench.SetViewType(7);  // outside 0..4: every code up to 111
    EXPECT_TRUE(IsKeyFunctionHidden(0));
    EXPECT_TRUE(IsKeyFunctionHidden(111));
    EXPECT_FALSE(IsKeyFunctionHidden(112));
}

TEST_F(KeyFunctionTest, SteppingPassesOverUnavailableFunctions) {
    bench.document.SetOption(kOptDigital, false);
    const std::set<int> forward = Reached(22, kKeySpace);
    const std::set<int> backward = Reached(22, kKeyBack);
    for (int code : {64, 65, 69, 70, 83, 101, 102, 103}) {
        EXPECT_EQ(forward.count(code), 0u) << code;
        EXPECT_EQ(backward.count(code), 0u) << code;
    }
    // Shows that the walk really moved: a set holding just 22 would pass the absence checks above.
    EXPECT_EQ(forward.count(23), 1u);
    EXPECT_EQ(forward.count(85), 1u);
    for (int code : forward) EXPECT_EQ(GetKeyFunctionCategory(code), 4) << code;
}

TEST_F(KeyFunctionTest, TheTopListStepsOverCategoriesAndSkips99InViewType2) {
    // The shipped top list also offers 3, 4, 6 and 7. Those open a category list and are no
    // functions themselves, so a step has to pass over them to the next top-level code.
    const std::set<int> all = Reached(0, kKeySpace);
    EXPECT_EQ(all, (std::set<int>{0, 80, 94, 99}));
    bench.SetViewType(2);
    const std::set<int> view2 = Reached(0, kKeySpace);
    EXPECT_EQ(view2, (std::set<int>{0, 80, 94}));
    // With 99 hidden, 94 is the last code left, so Space has to wrap to 0.
    uint16_t code = 94;
    EXPECT_EQ(calls.Key(Editor(&code), kKeySpace).result, 1);
    EXPECT_EQ(code, 0);
}

TEST_F(KeyFunctionTest, EnterOpensTheTopListOnTheCategoryAndACategoryPickOpensItsList) {
    // 22 lies in category 4, so Enter asks for the top list with the mark on index 4, not 22.
    // Result 0 with out 1 means that a sheet was asked for and the code is unchanged.
    uint16_t code = 22;
    EditorOutcome o = calls.Key(Editor(&code), kKeyEnter);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_Keys_Conv_Lmr");
    EXPECT_EQ(bench.port.requests[0].start_cell_id, cells::Flexkey_Mark);
    EXPECT_EQ(bench.port.requests[0].start_index, 4);

    o = calls.Pick(Editor(&code), bench.Parse("{(%Flexkey_Mark[4])}"));
    EXPECT_EQ(o.result, 0);  // the code stays until a pick in the category list
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(code, 22);
    // The second sheet belongs to the picked category, and its mark starts on the current code,
    // 22.
    ASSERT_EQ(bench.port.requests.size(), 2u);
    EXPECT_EQ(bench.port.requests[1].sheet_key, "GI_Sheet_Sel_Keys_Conv_Sig_Lmr");
    EXPECT_EQ(bench.port.requests[1].start_cell_id, cells::FlexMark);
    EXPECT_EQ(bench.port.requests[1].start_index, 22);

    calls.SetCell(option_key);  // the first option key has the emergency set
    calls.Pick(Editor(&code), bench.Parse("{(%Flexkey_Mark[4])}"));
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sheet_Sel_Keys_Conv_Sig_Lmr_ExistEmergency");
    // The emergency editor has its own top list, but picking category 4 there leads to the same
    // ExistEmergency list as on the option key.
    uint16_t emergency_code = 22;
    calls.SetCell(bench.Parse("{(%CL_KDisp_Key_Conv_ExtEmr[0])}"));
    calls.Key([&](cmcCellCapsule& cap, int* out) { return EditEmergencyKeyFunction(cap, &emergency_code, out); },
              kKeyEnter);
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sheet_Sel_Keys_Conv_Lmr_Ext_Emer");
    calls.Pick([&](cmcCellCapsule& cap, int* out) { return EditEmergencyKeyFunction(cap, &emergency_code, out); },
               bench.Parse("{(%Flexkey_Mark[4])}"));
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sheet_Sel_Keys_Conv_Sig_Lmr_ExistEmergency");

    calls.SetCell(plain_key);
    // Cleared before each pick, so that a 1 afterwards can only come from that pick.
    bench.View().HelpRefreshPending = 0;
    o = calls.Pick(Editor(&code), bench.Parse("{(%FlexMark[85])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(code, 85);
    EXPECT_EQ(bench.View().HelpRefreshPending, 1);

    bench.View().HelpRefreshPending = 0;
    // 80 is a top-level code, so a pick in the top list stores it at once, with no category list
    // in between.
    o = calls.Pick(Editor(&code), bench.Parse("{(%Flexkey_Mark[80])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(code, 80);
    EXPECT_EQ(bench.View().HelpRefreshPending, 1);

    // A cell of another kind is no choice for this editor; its index 3 must not be taken for
    // category 3.
    EXPECT_EQ(calls.Pick(Editor(&code), bench.Parse("{(%Flex0[3])}")).result, 0);
    EXPECT_EQ(code, 80);
}

TEST_F(KeyFunctionTest, TextsComeFromTheTopListOrTheCategoryList) {
    // 80 is its own category, so its text is looked up in the top list under Flexkey_Mark. 15
    // belongs to category 6 and is looked up in the Func list under FlexMark.
    uint16_t code = 80;
    EXPECT_EQ(calls.Show(Editor(&code)).text, TheFCache().OptionText("GI_Sheet_Sel_Keys_Conv_Lmr", cells::Flexkey_Mark, 80));
    code = 15;
    EXPECT_EQ(calls.Show(Editor(&code)).text, TheFCache().OptionText("GI_Sheet_Sel_Keys_Conv_Func_Lmr", cells::FlexMark, 15));
    code = 200;  // no list offers it
    EXPECT_EQ(calls.Show(Editor(&code)).text, "error");
    bench.SetModelType(1);
    code = 0;
    calls.Key(Editor(&code), kKeyEnter);
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sheet_Sel_Keys_Conv_Pmr");
}

TEST(KeyFunctionLists, ATopListWithoutATopLevelEntryEnds) {
    // This top list holds just categories 3 and 4, where a step may not stop. Space has to give up
    // with result 0 and leave the code alone, or the search would go round forever.
    CellBench bench({"#GI_Test_Top_Cells", "{(%Flexkey_Mark[3])}Scan", "{(%Flexkey_Mark[4])}Signalling"});
    EditorCalls calls(bench, bench.Parse("{(%CL_KDisp_Key_Conv_P1[0])}"));
    uint16_t code = 0;
    auto editor = [&](cmcCellCapsule& cap, int* out) { return EditKeyFunctionPlain(cap, &code, "GI_Test_Top", out); };
    EXPECT_EQ(calls.Key(editor, kKeySpace).result, 0);
    EXPECT_EQ(code, 0);
}

TEST(KeyFunctionLists, EveryCandidateRuledOutEndsAfterTheLastPass) {
    CellBench bench;
    for (int bit = 0; bit < 11; ++bit) bench.document.SetOption(bit, false);
    EditorCalls calls(bench, bench.Parse("{(%CL_KDisp_Key_Conv_P1[0])}"));
    uint16_t code = 64;  // in a list where only unavailable functions would remain
    // The search has to end even though options and view type both rule candidates out. It then
    // reports a change, and the code it stops on must still be of category 4.
    bench.SetViewType(9);  // every function hidden
    const EditorOutcome o =
        calls.Key([&](cmcCellCapsule& cap, int* out) { return EditKeyFunction(cap, &code, out); }, kKeySpace);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(GetKeyFunctionCategory(code), 4);
}

TEST(KeyFunctionLists, ShippedListsHoldTheCodesOfTheirCategory) {
    CellBench bench;
    const struct {
        const char* key;
        int kind;
        int category;
    } lists[] = {{"GI_Sheet_Sel_Keys_Conv_Scan_Lmr", cells::FlexMark, 3},
                 {"GI_Sheet_Sel_Keys_Conv_Sig_Lmr", cells::FlexMark, 4},
                 {"GI_Sheet_Sel_Keys_Conv_Sig_Lmr_ExistEmergency", cells::FlexMark, 4},
                 {"GI_Sheet_Sel_Keys_Conv_Func_Lmr", cells::FlexMark, 6},
                 {"GI_Sheet_Sel_Keys_Conv_GPS_Lmr", cells::FlexMark, 7}};
    for (const auto& l : lists) {
        int count = 0;
        // Checked in both directions: 85, of category 4, must be in both Sig lists and in no
        // other, and 80, its own category, in none of the five.
        for (int code = 0; code < 256; ++code) {
            const bool listed = TheFCache().OptionText(l.key, l.kind, code) != "error";
            EXPECT_EQ(listed, GetKeyFunctionCategory(code) == l.category) << l.key << " " << code;
            count += listed;
        }
        // Without this, a category that no code belongs to would match an empty list and pass.
        EXPECT_GT(count, 0) << l.key;
    }
    for (const char* top : {"GI_Sheet_Sel_Keys_Conv_Lmr", "GI_Sheet_Sel_Keys_Conv_Pmr",
                            "GI_Sheet_Sel_Keys_Conv_Lmr_Ext_Emer", "GI_Sheet_Sel_Keys_Conv_Pmr_Ext_Emer"}) {
        for (int v = 0; v < 256; ++v) {
            const bool listed = TheFCache().OptionText(top, cells::Flexkey_Mark, v) != "error";
            // A top list mixes two sorts of index: 3, 4, 6 and 7 open category lists, while 0, 80,
            // 94 and 99 are codes in their own right.
            const bool expected = v == 0 || v == 3 || v == 4 || v == 6 || v == 7 || v == 80 || v == 94 || v == 99;
            EXPECT_EQ(listed, expected) << top << " " << v;
        }
    }
}

}  // namespace
