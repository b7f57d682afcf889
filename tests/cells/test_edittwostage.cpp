/*
 * Runs the editors that pick a value in two stages: a call-list choice keeps a list type and an
 * entry, and a code pick keeps one number that two option lists share. EditorCalls feeds an editor
 * one pick, key, typed text or plain display at a time and returns its result, out flag and text.
 * The edited values live in the fixture and carry over from call to call, so a step can start from
 * what the one before left.
 */
#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "cells/edittwostage.h"
#include "tests/cells/editor_calls.h"

namespace {

using cells::Flex0;
using cells::Flex1;
constexpr int kUntouched = EditorOutcome::kUntouched;

// The order of the lines matters. The first option on the last line of the first list, 1, is the
// one that leads to the second list, and the last value of the second list, 16, is the limit for
// typed numbers.
std::vector<std::string> TwoStageTexts() {
    return {"#GI_Sel_First_Pmr_Cells",
            "{(%Flex0[0])}None",
            "{(%Flex0[1])}Five-tone",
            "{(%Flex0[2])}MSK",
            "#GI_Sel_Code_First_Cells",
            "{(%Flex0[0])}Off",
            "{(%Flex0[17])}Fixed",
            "{(%Flex0[1])}Code",
            "#GI_Sel_Code_Second_Cells",
            "{(%Flex1[1])}1",
            "{(%Flex1[8])}8",
            "{(%Flex1[16])}16",
            "#GI_Sel_Next"};
}

class TwoStageTest : public ::testing::Test {
protected:
    TwoStageTest() : bench(TwoStageTexts()), calls(bench, bench.Parse("{(%CL_Mch_RxNac[0])}")) {}

    cmcCellObj& Option(int cell_id, int index) {
        return bench.Parse("{(%" + std::string(cells::CellIdName(cell_id)) + "[" + std::to_string(index) + "])}");
    }
    // Captures this, so each call works on the fixture's list_type, entry and refresh.
    EditorFn Choice() {
        return [this](cmcCellCapsule& cap, int* out) {
            return EditCallListChoice(cap, "GI_Sel_First_Pmr", &list_type, &entry, &refresh, out);
        };
    }
    EditorFn Code(bool off_allowed = true) {
        return [this, off_allowed](cmcCellCapsule& cap, int* out) {
            return EditTwoStagePick(cap, "GI_Sel_Code_First", "GI_Sel_Code_Second", Flex0, Flex1, &code, off_allowed,
                                    &refresh, out);
        };
    }

    // Must come before calls, which is built from it.
    CellBench bench;
    EditorCalls calls;
    int32_t list_type = 0;
    int32_t entry = 0;
    int32_t code = 0;
    int refresh = 0;
};

}  // namespace

TEST_F(TwoStageTest, CallListChoiceOpensTheCallListOfTheCategory) {
    entry = 6;
    EditorOutcome o = calls.Pick(Choice(), Option(Flex0, 2));
    EXPECT_EQ(o.result, 1);
    // Result 1 is for the changed list type, out 1 for the chooser that opened.
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(list_type, 2);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    const FakeCellUiPort::Request& r = bench.port.requests[0];
    EXPECT_EQ(r.kind, FakeCellUiPort::Kind::RowChooser);
    EXPECT_EQ(r.sheet_key, "GI_Sheet_Sel_CallList_MSK");
    EXPECT_EQ(r.param, "x");
    EXPECT_EQ(r.start_cell_id, cells::Flex_CallList_ChNo);
    // The chooser opens on the entry held before the pick.
    EXPECT_EQ(r.start_index, 6);
    o = calls.Pick(Choice(), Option(Flex0, 1));
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sheet_Sel_CallList_5T");
    EXPECT_EQ(list_type, 1);

    // The call-list pick sets the entry; 0x7FFF clears both.
    EXPECT_EQ(calls.Pick(Choice(), Option(cells::Flex_CallList_ChNo, 9)).result, 1);
    EXPECT_EQ(list_type, 1);
    EXPECT_EQ(entry, 9);
    // Entries count from 0 but are shown from 1, so 9 reads as 10.
    EXPECT_EQ(calls.Show(Choice()).text, "5-Tone: 10");
    list_type = 2;
    EXPECT_EQ(calls.Show(Choice()).text, "MSK Code: 10");
    EXPECT_EQ(calls.Pick(Choice(), Option(cells::Flex_CallList_ChNo, 0x7FFF)).result, 1);
    EXPECT_EQ(list_type, 0);
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(calls.Show(Choice()).text, "None");

    // A pick of the first stage without a call list clears the entry; other picks nothing.
    list_type = 2;
    entry = 4;
    EXPECT_EQ(calls.Pick(Choice(), Option(Flex0, 0)).result, 1);
    EXPECT_EQ(list_type, 0);
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(calls.Pick(Choice(), Option(Flex1, 2)).result, 0);
    EXPECT_EQ(refresh, 0);
}

TEST_F(TwoStageTest, CallListChoiceStepsResetTheEntryAndTypingOnlyTakesOff) {
    list_type = 1;
    entry = 7;
    EditorOutcome o = calls.Key(Choice(), kKeySpace);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.text, "5-Tone: 8");  // shown before the step
    EXPECT_EQ(list_type, 2);
    // A step changes the list type, so the old entry would point into another list; it goes back
    // to 0.
    EXPECT_EQ(entry, 0);
    calls.Key(Choice(), kKeySpace);
    EXPECT_EQ(list_type, 0);
    calls.Key(Choice(), kKeyBack);
    EXPECT_EQ(list_type, 2);
    // A type the list does not hold first lands on position 0.
    list_type = 9;
    calls.Key(Choice(), kKeySpace);
    EXPECT_EQ(list_type, 0);

    list_type = 2;
    entry = 3;
    // Typed digits change nothing here; Off clears type and entry together.
    o = calls.Typed(Choice(), "12");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(list_type, 2);
    EXPECT_EQ(entry, 3);
    o = calls.Typed(Choice(), "Off");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(list_type, 0);
    EXPECT_EQ(entry, 0);
    o = calls.Key(Choice(), kKeyEnter);
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(bench.port.requests.back().kind, FakeCellUiPort::Kind::OptionChooser);
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sel_First_Pmr");
}

TEST_F(TwoStageTest, TwoStagePickTypedNumbersAreClampedToTheSecondList) {
    // g = 1 (the first option of the first list's last line), d = 16.
    const struct {
        const char* typed;
        bool off_allowed;
        int result, want;
    } cases[] = {
        {"40", true, 1, 16}, {"0", true, 1, 0},   {"off", true, 1, 0},   {"7", true, 1, 7},
        {"0", false, 1, 1},  {"off", false, 0, 5}, {"abc", true, 0, 5},  {"99999999999999", true, 1, 16},
        {"1.5", true, 1, 15},
    };
    // 40 and the very long number end at 16. 0 is kept while off is allowed and is otherwise
    // raised to 1. The point in 1.5 is filtered out, which gives 15.
    for (const auto& c : cases) {
        // Set anew for each case, since a refused text must leave 5 in place.
        code = 5;
        const EditorOutcome o = calls.Typed(Code(c.off_allowed), c.typed);
        EXPECT_EQ(o.result, c.result) << c.typed << ' ' << c.off_allowed;
        EXPECT_EQ(code, c.want) << c.typed << ' ' << c.off_allowed;
    }
}

TEST_F(TwoStageTest, TwoStagePickOpensTheSecondListFromTheFirstAndStepsPastIt) {
    code = 8;
    // 8 is missing from the first list, so its text comes from the second; 17 is found in the
    // first.
    EXPECT_EQ(calls.Show(Code()).text, "8");
    code = 17;
    EXPECT_EQ(calls.Show(Code()).text, "Fixed");
    // Picking g opens the second chooser on the value.
    EditorOutcome o = calls.Pick(Code(), Option(Flex0, 1));
    // The value stays 17 until the second chooser answers, hence result 0 with out 1.
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sel_Code_Second");
    EXPECT_EQ(bench.port.requests[0].start_cell_id, Flex1);
    EXPECT_EQ(bench.port.requests[0].start_index, 17);
    EXPECT_EQ(calls.Pick(Code(), Option(Flex1, 8)).result, 1);
    EXPECT_EQ(code, 8);
    EXPECT_EQ(calls.Pick(Code(), Option(Flex0, 17)).result, 1);
    EXPECT_EQ(code, 17);
    // The first chooser starts on g while the value is in the second list.
    code = 8;
    calls.Key(Code(), kKeyEnter);
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sel_Code_First");
    EXPECT_EQ(bench.port.requests.back().start_index, 1);

    // Steps run 0, 17, (1 passed over), 0 ...
    code = 0;
    std::vector<int> seen;
    // Four steps make two full rounds, so the wrap from 17 past 1 to 0 is checked twice.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls.Key(Code(), kKeySpace).result, 1);
        seen.push_back(code);
    }
    EXPECT_EQ(seen, (std::vector<int>{17, 0, 17, 0}));
    calls.Key(Code(), kKeyBack);
    EXPECT_EQ(code, 17);
    // Out 2 opens typing with the key as its text: a digit, the point, or the o that begins off; x
    // starts nothing.
    for (int key : {'3', '.', 'o'}) {
        o = calls.Key(Code(), key);
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, std::string(1, static_cast<char>(key)));
    }
    EXPECT_EQ(calls.Key(Code(), 'x').out, kUntouched);
}

TEST_F(TwoStageTest, MskFormAnswersOneOrZero) {
    code = 3;
    // Takes no cell kinds and no off flag; the calls below show it working with Flex0 and Flex1
    // and accepting off.
    auto editor = [this](cmcCellCapsule& cap, int* out) {
        return EditTwoStagePickMsk(cap, "GI_Sel_Code_First", "GI_Sel_Code_Second", &code, &refresh, out);
    };
    EXPECT_EQ(calls.Typed(editor, "off").result, 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(calls.Pick(editor, Option(Flex0, 1)).result, 0);
    EXPECT_EQ(calls.Pick(editor, Option(Flex1, 16)).result, 1);
    EXPECT_EQ(code, 16);
}
