#include <gtest/gtest.h>

#include "cells/calllistcover.h"
#include "cells/editsupport.h"
#include "image/listops.h"
#include "tests/cells/calllist_bench.h"

namespace {

constexpr int kConv = 1, kSst = 2, kMst = 3, k2Tone = 6, k2T5T = 10;

class CoverageTest : public ::testing::Test {
protected:
    CoverageTest() : bench(CallListTexts()) {}
    void Options(std::initializer_list<int> bits) {
        for (int bit : bits) bench.document.SetOption(bit, true);
    }
    cmcEeprom& Img() { return bench.document.document; }
    std::string Message(int first, int last, int deleting) {
        return CallListCoverageMessage(Img(), first, last, deleting);
    }
    CellBench bench;
};

EntryShape Tg() { return {}; }
EntryShape Ind() { return {.individual = true}; }

}  // namespace

TEST_F(CoverageTest, DeletingEveryRowIsRefusedWhateverTheOptions) {
    MakeCallList(Img(), {Tg(), Ind()});
    EXPECT_EQ(Message(0, 1, 1), "No list.");
    Options({kConv, kSst});
    EXPECT_EQ(Message(0, 1, 1), "No list.");
    EXPECT_EQ(CheckCallListCoverage(Img(), 0, 1, 1), 0);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "No list.");
    EXPECT_EQ(bench.message_boxes.Shown()[0].caption, "Title");
    EXPECT_EQ(bench.message_boxes.Shown()[0].flags, mb::kOk | mb::kIconError | mb::kTopmost);
    // An empty list has nothing left to keep either.
    MakeCallList(Img(), {});
    EXPECT_EQ(Message(0, 0, 1), "No list.");
}

TEST_F(CoverageTest, DeletingTheOnlyTalkGroupWithItsConventionalIdOn) {
    Options({kConv});
    MakeCallList(Img(), {Tg(), {.conv_off = true}, Ind(), Ind()});
    EXPECT_EQ(Message(0, 0, 1), "Cannot delete.\nHeader line 2\nL0");
    // Another individual keeps its ID on.
    EXPECT_EQ(Message(2, 2, 1), "");
    EXPECT_EQ(CheckCallListCoverage(Img(), 2, 2, 1), 1);
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
    // Without the option the conventional ID does not count.
    bench.document.SetOption(kConv, false);
    EXPECT_EQ(Message(0, 0, 1), "");
}

TEST_F(CoverageTest, TypeChanges) {
    Options({kConv});
    // The only individual entry, and no talk group at all: allowed in any case.
    MakeCallList(Img(), {Ind()});
    EXPECT_EQ(Message(0, 0, 0), "");
    // With a talk group, the only individual changing its type leaves no individual.
    MakeCallList(Img(), {Tg(), Ind()});
    EXPECT_EQ(Message(1, 1, 0), "Cannot change.\nL1");
    EXPECT_EQ(Message(0, 0, 0), "Cannot change.\nL0");
    MakeCallList(Img(), {Tg(), Tg(), Ind()});
    EXPECT_EQ(Message(0, 0, 0), "");
}

TEST_F(CoverageTest, FailingConditionsComeInTheirOrder) {
    Options({kConv, kSst, kMst, k2Tone, k2T5T});
    const EntryShape all_off{.conv_off = true, .single_off = true, .multi_off = true, .two_tone_off = true};
    EntryShape ind_off = all_off;
    ind_off.individual = true;
    MakeCallList(Img(), {Tg(), Ind(), all_off, ind_off});
    // Deleting both entries that have anything on fails every condition.
    EXPECT_EQ(Message(0, 1, 1), "Cannot delete.\nHeader line 2\nL0\nL1\nL3\nL4\nL5\nL6\nL2");
    // Only the 2-tone rule needs both options.
    bench.document.SetOption(k2T5T, false);
    EXPECT_EQ(Message(0, 1, 1), "Cannot delete.\nHeader line 2\nL0\nL1\nL3\nL4\nL5\nL6");
    // A type change still counts the entry's 2-tone code.
    bench.document.SetOption(k2T5T, true);
    EXPECT_EQ(Message(0, 0, 0), "Cannot change.\nL0\nL3\nL5");
}

TEST_F(CoverageTest, CountBeyondTheListIsCut) {
    Options({kConv});
    MakeCallList(Img(), {Tg(), Ind()});
    imgbits::SetBE16(Img(), places::kCallListCount, 60000);
    // 500 entries are read at most; the decoded extra entries are talk groups with IDs on.
    EXPECT_EQ(Message(1, 1, 1), "Cannot delete.\nHeader line 2\nL1");
}

TEST_F(CoverageTest, OtherEntriesWithAnIdOn) {
    Options({kConv, kSst, kMst, k2Tone, k2T5T});
    MakeCallList(Img(), {{.two_tone_off = true}, {.conv_off = true, .two_tone_off = true}, Ind(),
                         {.individual = true, .single_off = true, .two_tone_off = true}});
    // The only talk group with its conventional ID on: no OFF position for its editor.
    EXPECT_FALSE(HasOtherConvIdOn(Img(), 0));
    EXPECT_TRUE(HasOtherConvIdOn(Img(), 1));
    EXPECT_TRUE(HasOtherSingleIdOn(Img(), 0));
    EXPECT_FALSE(HasOtherSingleIdOn(Img(), 2));
    EXPECT_TRUE(HasOtherMultiIdOn(Img(), 3));
    // 2-tone codes count over both types: only the individual entry 2 has its code on.
    EXPECT_TRUE(HasOtherTwoToneOn(Img(), 0));
    EXPECT_FALSE(HasOtherTwoToneOn(Img(), 2));
}

TEST_F(CoverageTest, RowDeleteThroughTheImageLayerIsRefused) {
    Options({kConv});
    MakeCallList(Img(), {Tg(), Ind(), Ind()});
    RowCommandHost* previous = SetRowCommandHost(&CellsRowCommandHost());
    RowCommandState state;
    state.command = kRowDelete;
    state.selectionFlags = kSelRows;
    state.selFirst = 0;
    state.selLast = 0;
    datCh record(&Img());
    record.Decode(kKindCallList, 0);
    RunRowCommand(state, record, 0, 2, 0);
    SetRowCommandHost(previous);
    EXPECT_EQ(GetListCount(kKindCallList), 3);
    EXPECT_TRUE(bench.events.EventsOf(ev::DeleteCallListEntry).empty());
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "Cannot delete.\nHeader line 2\nL0");
}

TEST_F(CoverageTest, MessageStateBringsTheCallListSheetForward) {
    const CellTreeNode top = bench.host.AddTreeNode(0, "Radio");
    const CellTreeNode group = bench.host.AddTreeNode(top, "Lists", 1);
    bench.host.AddTreeNode(group, "Call List", 5);  // wrong picture
    const CellTreeNode wanted = bench.host.AddTreeNode(group, "Call List", 2);
    SetCallListMessageState(true);
    EXPECT_TRUE(IsCallListMessageShown());
    SetCallListMessageState(false);
    EXPECT_FALSE(IsCallListMessageShown());
    ASSERT_EQ(bench.host.selected_nodes.size(), 1u);
    EXPECT_EQ(bench.host.selected_nodes[0], wanted);
    EXPECT_EQ(bench.host.grid_focus_requests, 1);
}

TEST_F(CoverageTest, MessageStateClearsAlsoWithoutTheNode) {
    bench.host.AddTreeNode(0, "Radio");
    SetCallListMessageState(true);
    SetCallListMessageState(false);
    EXPECT_FALSE(IsCallListMessageShown());
    EXPECT_TRUE(bench.host.selected_nodes.empty());
}
