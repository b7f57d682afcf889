#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "cells/fcache.h"
#include "common/fatal.h"
#include "image/imagebits.h"
#include "image/imageplaces.h"
#include "tests/support/cellbench.h"

namespace {

using cells::Flex0;
using cells::Flex1;

// Option lists of the tests: two columns, options with model flags, an empty list.
std::vector<std::string> ListTexts(const std::string& a1 = "A1") {
    return {"#GI_Sel_Two_Cells",
            "{(%Flex0[1])}" + a1 + "|{(%Flex0[2])}B1",
            "{(%Flex0[3])}A2|{(%Flex0[4])}B2",
            "#GI_Sel_Hidden_Cells",
            "{(%Flex0[1])(FlagC=1)}First|{(%Flex0[2])}Second|{(%Flex0[3])}Third|{(%Flex0[4])(FlagB=1)}Fourth",
            "#GI_Sel_AllHidden_Cells",
            "{(%Flex0[1])(FlagA=1)}One|{(%Flex0[2])(FlagA=1)}Two",
            "#GI_Sel_Named_Cells",
            "{(%Flex0[7]:Named)}Caption|{(%Flex1[9])}Other kind|Plain text",
            "#GI_Sel_Next"};
}

class FCacheTest : public ::testing::Test {
protected:
    FCacheTest() : bench(ListTexts()) { previous_ = SetTheFCache(&cache); }
    ~FCacheTest() override { SetTheFCache(previous_); }

    std::vector<int> Steps(std::string_view key, int from, int step, int n) {
        std::vector<int> seen;
        int v = from;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(cache.StepValue(key, Flex0, v, step, v));
            seen.push_back(v);
        }
        return seen;
    }

    CellBench bench;
    cmcFCache cache;
    cmcFCache* previous_ = nullptr;  // the bench's
};

}  // namespace

TEST_F(FCacheTest, TwoColumnsStepColumnByColumnBothWays) {
    EXPECT_EQ(cache.OptionText("GI_Sel_Two", Flex0, 3), "A2");
    EXPECT_EQ(Steps("GI_Sel_Two", 1, 1, 4), (std::vector<int>{3, 2, 4, 1}));
    EXPECT_EQ(Steps("GI_Sel_Two", 1, -1, 4), (std::vector<int>{4, 2, 3, 1}));
}

TEST_F(FCacheTest, TextsOfValues) {
    EXPECT_EQ(cache.OptionText("GI_Sel_Two", Flex0, 4), "B2");
    EXPECT_EQ(cache.OptionText("GI_Sel_Two", Flex0, 99), "error");
    // The name wins over the caption; other kinds and plain text cells are no options.
    EXPECT_EQ(cache.OptionText("GI_Sel_Named", Flex0, 7), "Named");
    EXPECT_EQ(cache.OptionCount("GI_Sel_Named", Flex0), 1);
    EXPECT_EQ(cache.OptionText("GI_Sel_Named", Flex1, 9), "Other kind");
    // A kind without options: every value is an error, stepping has nothing to step to.
    EXPECT_EQ(cache.OptionText("GI_Sel_Two", Flex1, 1), "error");
    int v = 5;
    EXPECT_FALSE(cache.StepValue("GI_Sel_Two", Flex1, 1, 1, v));
    EXPECT_EQ(v, 1);
    // FindText does not load.
    std::string text;
    EXPECT_FALSE(cache.FindText("GI_Sel_Hidden", Flex0, 2, text));
    EXPECT_EQ(cache.OptionCount("GI_Sel_Hidden", Flex0), -1);
}

TEST_F(FCacheTest, AValueOutsideTheListStartsBeforePositionZero) {
    EXPECT_EQ(Steps("GI_Sel_Two", 99, 1, 1), (std::vector<int>{1}));
    EXPECT_EQ(Steps("GI_Sel_Two", 99, -1, 1), (std::vector<int>{1}));
}

TEST_F(FCacheTest, HiddenOptionsAreSkippedButNamed) {
    // No options: FlagC (conventional) and FlagB (single-site) are hidden.
    EXPECT_EQ(cache.OptionText("GI_Sel_Hidden", Flex0, 1), "First");
    EXPECT_EQ(Steps("GI_Sel_Hidden", 2, 1, 3), (std::vector<int>{3, 2, 3}));
    // From outside the list: Space goes on to the next enabled, Backspace to the last enabled.
    EXPECT_EQ(Steps("GI_Sel_Hidden", 0, 1, 1), (std::vector<int>{2}));
    EXPECT_EQ(Steps("GI_Sel_Hidden", 0, -1, 1), (std::vector<int>{3}));
    // With the conventional option the first option is offered again.
    bench.document.SetOption(1, true);
    EXPECT_EQ(Steps("GI_Sel_Hidden", 3, 1, 2), (std::vector<int>{1, 2}));
}

TEST_F(FCacheTest, EveryOptionHiddenKeepsTheValue) {
    int v = 0;
    EXPECT_FALSE(cache.StepValue("GI_Sel_AllHidden", Flex0, 2, 1, v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(cache.StepValue("GI_Sel_AllHidden", Flex0, 2, -1, v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(cache.OptionText("GI_Sel_AllHidden", Flex0, 2), "Two");
}

TEST_F(FCacheTest, NumberedListsFollowTheDocumentCount) {
    const char* key = "GI_Sheet_Sel_IndList";
    imgbits::SetBE16(bench.document.document, places::kDigIndListCount, 3);
    EXPECT_EQ(cache.OptionText(key, cells::Flex_InvIDList_ChNo, 7), "8");
    int v = 0;
    ASSERT_TRUE(cache.StepValue(key, cells::Flex_InvIDList_ChNo, 2, 1, v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(cache.StepValue(key, cells::Flex_InvIDList_ChNo, 0, -1, v));
    EXPECT_EQ(v, 2);
    // The generated entry behind the options has no text.
    EXPECT_EQ(cache.OptionText(key, cells::Flex_InvIDList_ChNo, 499), "500");
    EXPECT_EQ(cache.OptionText(key, cells::Flex_InvIDList_ChNo, 500), "error");

    // A count above the generated entries steps over those only.
    imgbits::SetBE16(bench.document.document, places::kDigIndListCount, 700);
    ASSERT_TRUE(cache.StepValue(key, cells::Flex_InvIDList_ChNo, 499, 1, v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(cache.StepValue(key, cells::Flex_InvIDList_ChNo, 0, -1, v));
    EXPECT_EQ(v, 499);
    ASSERT_TRUE(cache.StepValue(key, cells::Flex_InvIDList_ChNo, 500, -1, v));
    EXPECT_EQ(v, 499);

    // The talk-group list has no count: nothing to step to.
    v = 4;
    EXPECT_FALSE(cache.StepValue("GI_Sheet_Sel_TGList", cells::Flex_TgIDList_ChNo, 4, 1, v));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(cache.OptionText("GI_Sheet_Sel_TGList", cells::Flex_TgIDList_ChNo, 0), "1");
}

TEST_F(FCacheTest, StepValueLoadsTheList) {
    int v = 0;
    ASSERT_TRUE(cache.StepValue("GI_Sel_Two", Flex0, 3, 1, v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(cache.OptionCount("GI_Sel_Two", Flex0), 4);
}

TEST_F(FCacheTest, AReplacedCacheReadsTheNewWording) {
    EXPECT_EQ(cache.OptionText("GI_Sel_Two", Flex0, 1), "A1");
    bench.SetTexts(ListTexts("Erste"));
    // The loaded list keeps its texts until the cache is replaced (a language switch).
    EXPECT_EQ(cache.OptionText("GI_Sel_Two", Flex0, 1), "A1");
    SetTheFCache(previous_);
    bench.ResetOptionCache();
    EXPECT_EQ(TheFCache().OptionText("GI_Sel_Two", Flex0, 1), "Erste");
    EXPECT_EQ(&TheFCache(), bench.option_cache.get());
    previous_ = SetTheFCache(&cache);
}

TEST_F(FCacheTest, MissingListsAndCacheAreDefects) {
    EXPECT_THROW(cache.OptionText("GI_Sel_Missing", Flex0, 0), FatalDefectError);
    cmcFCache* old = SetTheFCache(nullptr);
    EXPECT_THROW(TheFCache(), FatalDefectError);
    SetTheFCache(old);
}

TEST(FCacheName, ListNameIsKeyHashKind) {
    EXPECT_EQ(cmcFCache::ListName("GI_Sel_Two", 46), "GI_Sel_Two#46");
    EXPECT_EQ(cmcFCache::ListName("K", -1), "K#-1");
}
