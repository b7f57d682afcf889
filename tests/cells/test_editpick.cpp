/*
 * Drives the pick-list cell editors through EditorCalls, which runs an editor lambda as a display,
 * a key press, a typed commit or a pick and returns its result, out value and texts. The option
 * lists come from PickTexts and are found by sheet key, so GI_Sel_Pick names the lines under
 * #GI_Sel_Pick_Cells. In these cases result 1 marks an accepted value, out 1 a chooser request and
 * out 2 the start of text editing. Requests pile up in bench.port.requests during a test, so their
 * number is asserted before one is read.
 */
#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "cells/editpick.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "tests/cells/calllist_bench.h"
#include "tests/cells/editor_calls.h"
#include "tests/support/commalocale.h"

namespace {

using cells::Flex0;
using cells::Flex1;
using cells::FlexMark;
constexpr int kUntouched = EditorOutcome::kUntouched;

// A '#' line ends the entry before it, so #GI_Sel_Next closes the last list and
// #GI_Sel_Empty_Cells has no options. A '|' separates options on one line. The number in brackets
// is the value that gets stored, not a position: GI_Sel_Pick runs 3, 5, 1, which tells stepping
// through the list from counting up.
std::vector<std::string> PickTexts() {
    return {"#GI_Sel_Pick_Cells",
            "{(%Flex0[3])}Three",
            "{(%Flex0[5])}Five",
            "{(%Flex0[1])}One",
            "#GI_Sel_Mark_Cells",
            "{(%FlexMark[7])}Seven|{(%FlexMark[9])}Nine",
            "#GI_Sel_Numbers_Cells",
            "{(%Flex0[0])}10 ms|{(%Flex1[5])}15",
            "{(%Flex0[1])}20 ms",
            "{(%Flex0[2]:30)}Thirty",
            "#GI_Sel_Empty_Cells",
            "#GI_Sel_Levels_Cells",
            "{(%Flex0[4])}Four|{(%Flex0[9])}Nine|{(%Flex0[16])}Sixteen",
            "",
            "{(%Flex0[2])}Two|{(%Flex0[30])}Thirty",
            "{(%Flex1[40])}Other kind",
            "#GI_Sheet_Sel_Misc_OnOff_Cells",
            "{(%Flex0[0])}Off",
            "{(%Flex0[1])}On",
            "#GI_Sheet_Sel_Mch_Atr_Cells",
            "{(%Flex0[1])}A|{(%Flex0[2])}B|{(%Flex0[3])}E on|{(%Flex0[4])}E off|{(%Flex0[6])}Bit 5",
            "#GI_Sheet_Sel_Trunk_System_Cells",
            "{(%Flex_Trunk_SysList[0])}No system",
            "#GI_OffChTitle",
            "Off",
            "#GI_Sel_Next"};
}

class PickTest : public ::testing::Test {
protected:
    PickTest() : bench(PickTexts()), calls(bench, bench.Parse("{(%CL_Mch_RxNac[0])}")) {}

    cmcCellObj& Option(int cell_id, int index) {
        return bench.Parse("{(%" + std::string(cells::CellIdName(cell_id)) + "[" + std::to_string(index) + "])}");
    }

    // Must stay ahead of calls: members are initialised in declaration order, and calls is built
    // from the bench.
    CellBench bench;
    EditorCalls calls;
};

}  // namespace

// Steps follow the list order 3, 5, 1: Space goes from 5 to 1 and wraps to 3, then Backspace wraps
// back to 1.
TEST_F(PickTest, PickShowsStepsAndOpensTheChooserOnTheStart) {
    int32_t v = 5;
    auto editor = [&](cmcCellCapsule& cap, int* out) { return EditListPick(cap, "GI_Sel_Pick", Flex0, &v, 9, out); };
    EXPECT_EQ(calls.Show(editor).text, "Five");
    EXPECT_EQ(calls.Key(editor, kKeySpace).result, 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(calls.Key(editor, kKeySpace).result, 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(calls.Key(editor, kKeyBack).result, 1);
    EXPECT_EQ(v, 1);
    v = 8;
    EXPECT_EQ(calls.Show(editor).text, "error");
    // Without a grid keys do nothing.
    EditorOutcome o = calls.Key(editor, 'x');
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, kUntouched);
    o = calls.Key(editor, kKeyEnter);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 1);
    // One request in all, so the display, the steps and 'x' opened nothing. It starts at the
    // separate argument 9, not at the value 8, which is no option of the list.
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].kind, FakeCellUiPort::Kind::OptionChooser);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sel_Pick");
    EXPECT_EQ(bench.port.requests[0].start_cell_id, Flex0);
    EXPECT_EQ(bench.port.requests[0].start_index, 9);
    EXPECT_EQ(v, 8);

    // An empty list has nothing to step to.
    v = 2;
    EXPECT_EQ(calls.Key([&](cmcCellCapsule& cap, int* out) { return EditListPick(cap, "GI_Sel_Empty", Flex0, &v, v, out); },
                        kKeySpace).result,
              0);
    EXPECT_EQ(v, 2);
}

TEST_F(PickTest, ShortFormsOpenTheChooserOnTheValue) {
    const struct {
        const char* name;
        std::function<int(cmcCellCapsule&, int32_t*, int*)> editor;
        const char* key;
        int cell_id;
        int32_t value;
        const char* shown;
    } cases[] = {
        {"Flex0", [](cmcCellCapsule& c, int32_t* v, int* o) { return EditListPickFlex0(c, "GI_Sel_Pick", v, o); },
         "GI_Sel_Pick", Flex0, 3, "Three"},
        {"Mark", [](cmcCellCapsule& c, int32_t* v, int* o) { return EditListPickMark(c, "GI_Sel_Mark", v, o); },
         "GI_Sel_Mark", FlexMark, 9, "Nine"},
        {"ShownFlex0",
         [](cmcCellCapsule& c, int32_t* v, int* o) { return EditListPickShownFlex0(c, "GI_Sel_Pick", v, o); },
         "GI_Sel_Pick", Flex0, 1, "One"},
        {"ShownMark",
         [](cmcCellCapsule& c, int32_t* v, int* o) { return EditListPickShownMark(c, "GI_Sel_Mark", v, o); },
         "GI_Sel_Mark", FlexMark, 7, "Seven"},
    };
    for (const auto& c : cases) {
        bench.port.requests.clear();
        int32_t v = c.value;
        auto editor = [&](cmcCellCapsule& cap, int* out) { return c.editor(cap, &v, out); };
        EXPECT_EQ(calls.Show(editor).text, c.shown) << c.name;
        EXPECT_EQ(calls.Key(editor, kKeyEnter).out, 1) << c.name;
        ASSERT_EQ(bench.port.requests.size(), 1u) << c.name;
        EXPECT_EQ(bench.port.requests[0].start_cell_id, c.cell_id) << c.name;
        EXPECT_EQ(bench.port.requests[0].start_index, c.value) << c.name;
        EXPECT_EQ(bench.port.requests[0].sheet_key, c.key) << c.name;
        // A pick of the list is taken.
        EXPECT_EQ(calls.Pick(editor, Option(c.cell_id, 42)).result, 1) << c.name;
        // 42 is in neither list: a pick is matched by its cell id, and its index is stored without
        // a lookup.
        EXPECT_EQ(v, 42) << c.name;
    }
}

TEST_F(PickTest, ForeignAnswersKeepTheTextOrShowTheOption) {
    int32_t v = 3;
    cmcCellObj& foreign = Option(Flex1, 5);
    // The plain form answers 0 and leaves the text as the caller set it.
    EditorOutcome o = calls.Pick([&](cmcCellCapsule& cap, int* out) {
        cap.Text = "caller";
        return EditListPick(cap, "GI_Sel_Pick", Flex0, &v, v, out);
    }, foreign);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, "caller");
    EXPECT_EQ(v, 3);
    // The shown form shows the option and handles its key as if no answer had come.
    o = calls.Pick([&](cmcCellCapsule& cap, int* out) {
        cap.Text = "caller";
        return EditListPickShown(cap, "GI_Sel_Pick", Flex0, &v, v, out);
    }, foreign, kModeDisplay, kKeySpace);
    // The text belongs to the value before the step: 3 shows as Three, then Space moves on to the
    // next option, 5. The plain form above stopped at the foreign answer instead.
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.text, "Three");
    EXPECT_EQ(v, 5);
    // A right answer outside mode 2 gives nothing in either form.
    for (bool shown : {false, true}) {
        o = calls.Pick([&](cmcCellCapsule& cap, int* out) {
            return shown ? EditListPickShown(cap, "GI_Sel_Pick", Flex0, &v, v, out)
                         : EditListPick(cap, "GI_Sel_Pick", Flex0, &v, v, out);
        }, Option(Flex0, 1), kModeDisplay);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(v, 5);
    }
}

// Neither 0x0102 nor its low byte 2 is an option of GI_Sel_Pick, hence the text error. Displaying
// leaves the word whole, but a change rewrites all of it with a value cut to one byte: Space goes
// to the first option and gives 0x0003, and the pick of 0x1234 gives 0x0034.
TEST_F(PickTest, WordAndByteFormsWriteTheirFieldOnlyOnAChange) {
    uint16_t word = 0x0102;
    auto word_editor = [&](cmcCellCapsule& cap, int* out) { return EditListPickWord(cap, "GI_Sel_Pick", &word, out); };
    EXPECT_EQ(calls.Show(word_editor).text, "error");
    EXPECT_EQ(word, 0x0102);
    EXPECT_EQ(calls.Key(word_editor, kKeySpace).result, 1);
    EXPECT_EQ(word, 0x0003);
    EXPECT_EQ(calls.Pick(word_editor, Option(Flex0, 0x1234)).result, 1);
    EXPECT_EQ(word, 0x0034);

    uint8_t byte = 7;
    auto byte_editor = [&](cmcCellCapsule& cap, int* out) { return EditListPickByte(cap, "GI_Sel_Mark", &byte, out); };
    EXPECT_EQ(calls.Show(byte_editor).text, "Seven");
    // 7 and 9 share a line of the list, so a step also moves between options separated by '|'.
    EXPECT_EQ(calls.Key(byte_editor, kKeySpace).result, 1);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(calls.Pick(byte_editor, Option(Flex0, 1)).result, 0);
    EXPECT_EQ(byte, 9);
}

TEST_F(PickTest, RefPickOpensTheRowChooserAtTheCountOfUsableEntries) {
    // The flagged entries 1 and 4 do not count. With the value 4 the entries 0 to 3 are looked at,
    // and 0, 2 and 3 make the start index 3 expected below.
    MakeCallList(bench.document.document, {{}, {true}, {}, {}, {true}});
    int32_t v = 4;
    auto editor = [&](cmcCellCapsule& cap, int* out) {
        return EditRefPick(cap, "GI_Sheet_Sel_Language", cells::Flex_Language_ChNo, &v, 1, "Y", out);
    };
    EditorOutcome o = calls.Key(editor, kKeyEnter);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    const FakeCellUiPort::Request& r = bench.port.requests[0];
    EXPECT_EQ(r.kind, FakeCellUiPort::Kind::RowChooser);
    EXPECT_EQ(r.param, "Y");
    EXPECT_EQ(r.sheet_key, "GI_Sheet_Sel_Language");
    EXPECT_EQ(r.start_cell_id, cells::Flex_Language_ChNo);
    EXPECT_EQ(r.start_index, 3);  // talk groups among the first four entries
    // List type 0 starts at the top; Space neither steps nor writes a text.
    o = calls.Key([&](cmcCellCapsule& cap, int* out) {
        cap.Text = "caller";
        return EditRefPick(cap, "GI_Sheet_Sel_Language", cells::Flex_Language_ChNo, &v, 0, "Y", out);
    }, kKeySpace);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, "caller");
    calls.Key([&](cmcCellCapsule& cap, int* out) {
        return EditRefPick(cap, "GI_Sheet_Sel_Language", cells::Flex_Language_ChNo, &v, 0, "Y", out);
    }, kKeyEnter);
    ASSERT_EQ(bench.port.requests.size(), 2u);
    EXPECT_EQ(bench.port.requests[1].start_index, 0);
    EXPECT_EQ(calls.Pick(editor, Option(cells::Flex_Language_ChNo, 2)).result, 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(calls.Pick(editor, Option(Flex0, 7)).result, 0);
    EXPECT_EQ(v, 2);
}

TEST_F(PickTest, TypedNumberPicksTheNearestOption) {
    // With a decimal comma in force, 3.4 and 15.5 show that typed numbers are read with a dot
    // whatever the locale.
    ScopedCommaLocale comma;
    // A count of 5 gives the list the indexes 0 to 4, whose numbers run from 1. So 7 lands on the
    // last index, 4, and 3.4 is nearest to number 3, index 2.
    imgbits::SetBE16(bench.document.document, places::kDigIndListCount, 5);
    struct Case {
        const char* key;
        int cell_id;
        const char* typed;
        int result, want;
    };
    // GI_Sel_Numbers offers 10, 20 and 30 under Flex0. 15 is 5 away from both 10 and 20 and the
    // earlier one wins, while the option captioned 15 belongs to Flex1 and is passed over. 15.5 is
    // 4.5 from 20 and 5.5 from 10, so it takes index 1. 1e9 is read with its exponent and ends at
    // 30. Off needs at least two letters: " Of" works, "O" does not.
    const Case cases[] = {
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "7", 1, 4},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "0", 1, 0},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "off", 1, 0},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, " Of", 1, 0},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "ox", 0, 9},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "O", 0, 9},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "", 0, 9},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "3.4", 1, 2},
        {"GI_Sheet_Sel_IndList", cells::Flex_InvIDList_ChNo, "-20", 1, 0},
        {"GI_Sel_Numbers", Flex0, "15", 1, 0},
        {"GI_Sel_Numbers", Flex0, "15.5", 1, 1},
        {"GI_Sel_Numbers", Flex0, "26", 1, 2},  // the name "30" counts, not the caption
        {"GI_Sel_Numbers", Flex0, "1e9", 1, 2},
        {"GI_Sel_Empty", Flex0, "3", 0, 9},
    };
    for (const Case& c : cases) {
        // 9 is no index of these lists, so finding it afterwards proves that nothing was written.
        int32_t v = 9;
        const EditorOutcome o = calls.Typed([&](cmcCellCapsule& cap, int* out) {
            return EditListTyped(cap, c.key, c.cell_id, &v, out);
        }, c.typed);
        EXPECT_EQ(o.result, c.result) << c.key << " \"" << c.typed << '"';
        EXPECT_EQ(v, c.want) << c.key << " \"" << c.typed << '"';
    }
}

TEST_F(PickTest, TypedPickListBeginsEditingOrActsAsAPickList) {
    int32_t v = 1;
    auto editor = [&](cmcCellCapsule& cap, int* out) { return EditListTyped(cap, "GI_Sel_Numbers", Flex0, &v, out); };
    EXPECT_EQ(calls.Show(editor).text, "20 ms");
    // A digit or the first letter of off becomes the editor's text, with the caret behind it and
    // nothing selected. The value is left alone, as the step from 1 to 2 below shows.
    for (int key : {'4', 'o', 'O'}) {
        const EditorOutcome o = calls.Key(editor, key);
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, std::string(1, static_cast<char>(key)));
        EXPECT_EQ(o.sel_start, 1);
        EXPECT_EQ(o.sel_length, 0);
    }
    EXPECT_EQ(calls.Key(editor, kKeySpace).result, 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(calls.Key(editor, kKeyEnter).out, 1);
    EXPECT_EQ(calls.Pick(editor, Option(Flex0, 0)).result, 1);
    EXPECT_EQ(v, 0);
    // A commit after the sheet has begun editing again is not taken.
    auto capsule = bench.MakeCapsule(bench.Parse("{(%CL_Mch_RxNac[0])}"));
    capsule->Mode = kModeTyped;
    capsule->InputText = "30";
    // The editor reads out before it commits: 2 on entry says that editing has begun, so 30, which
    // would choose index 2, leaves v at 0.
    int out = 2;
    EXPECT_EQ(EditListTyped(*capsule, "GI_Sel_Numbers", Flex0, &v, &out), 0);
    EXPECT_EQ(v, 0);
}

TEST_F(PickTest, TrunkSystemHasNoSystemsInThisModel) {
    int32_t v = 0;
    auto editor = [&](cmcCellCapsule& cap, int* out) { return EditTrunkSystem(cap, &v, out); };
    EXPECT_EQ(calls.Show(editor).text, "Off");
    EXPECT_EQ(calls.Key(editor, 'x').text, "No system");
    // The list has the single index 0, so the numbers 5 and -3 and the word off all lead there.
    // Starting from 3 makes the write visible.
    for (const char* typed : {"5", "off", "-3"}) {
        v = 3;
        EXPECT_EQ(calls.Typed(editor, typed).result, 1) << typed;
        EXPECT_EQ(v, 0) << typed;
    }
    v = 3;
    EXPECT_EQ(calls.Typed(editor, "ox").result, 0);
    EXPECT_EQ(calls.Typed(editor, "abc").result, 0);
    EXPECT_EQ(v, 3);
    v = 0;
    for (int key : {int(kKeySpace), int(kKeyBack)}) {
        // A list of one option wraps onto itself, so the step reports 1 although v stays 0. An
        // empty list reports 0.
        EXPECT_EQ(calls.Key(editor, key).result, 1);
        EXPECT_EQ(v, 0);
    }
    EditorOutcome o = calls.Key(editor, '1');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "1");
    o = calls.Key(editor, kKeyEnter);
    EXPECT_EQ(o.out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_Trunk_System");
    EXPECT_EQ(bench.port.requests[0].start_cell_id, cells::Flex_Trunk_SysList);
    v = 4;
    EXPECT_EQ(calls.Pick(editor, Option(cells::Flex_Trunk_SysList, 0)).result, 1);
    EXPECT_EQ(v, 0);
}

TEST_F(PickTest, ChannelAttributeLettersAndPicks) {
    // kEOff is a bit of its own that hides the E even when kE is set, so kB | kE | kEOff shows B.
    // The high byte has no part in the text: 0xFF00 | kE shows E.
    constexpr uint16_t kA = 1, kB = 2, kE = 4, kEOff = 8, kBit5 = 32;
    const struct {
        uint16_t flags;
        const char* shown;
    } shows[] = {{0, ""}, {kA | kEOff, "A"}, {kA | kB | kE, "ABE"}, {kB | kE | kEOff, "B"}, {0xFF00 | kE, "E"}};
    for (const auto& s : shows) {
        uint16_t f = s.flags;
        EXPECT_EQ(calls.Show([&](cmcCellCapsule& cap, int* out) {
            return EditChannelAttribute(cap, "GI_Sheet_Sel_Mch_Atr", &f, out);
        }).text, s.shown);
    }
    // Options 3 and 4 switch a pair of bits: 3 sets kE and clears kEOff, turning 9 into 5, and 4
    // does the reverse, turning 4 into 8. Option 6 flips its bit both ways. Option 5 is not in the
    // list and is refused, as is a pick under Flex1. The result 0x0101 shows that the high byte is
    // kept.
    const struct {
        uint16_t flags;
        int cell_id, pick, result;
        uint16_t want;
    } picks[] = {
        {kA | kEOff, Flex0, 3, 1, kA | kE}, {kA | kEOff, Flex0, 5, 0, kA | kEOff}, {0, Flex0, 1, 1, kA},
        {kA, Flex0, 2, 1, kA | kB},         {kE, Flex0, 4, 1, kEOff},             {kBit5, Flex0, 6, 1, 0},
        {0, Flex0, 6, 1, kBit5},            {0x0100, Flex0, 1, 1, 0x0101},        {0, Flex1, 1, 0, 0},
    };
    for (const auto& p : picks) {
        bench.events.Clear();
        uint16_t f = p.flags;
        const EditorOutcome o = calls.Pick([&](cmcCellCapsule& cap, int* out) {
            return EditChannelAttribute(cap, "GI_Sheet_Sel_Mch_Atr", &f, out);
        }, Option(p.cell_id, p.pick));
        EXPECT_EQ(o.result, p.result) << p.pick;
        EXPECT_EQ(f, p.want) << p.pick;
        // The events are read after a tick: an accepted pick gives exactly one RefreshTreeIcons
        // and a refused one none. Clearing them at the top of the loop keeps earlier cases out of
        // the count.
        bench.Tick();
        const auto events = bench.events.EventsOf(ev::RefreshTreeIcons);
        ASSERT_EQ(events.size(), p.result == 1 ? 1u : 0u) << p.pick;
        if (p.result == 1) {
            EXPECT_EQ(events[0].a, 0);
            EXPECT_EQ(events[0].b, 0);
        }
    }
    uint16_t f = kA | kE;
    const EditorOutcome o = calls.Key([&](cmcCellCapsule& cap, int* out) {
        return EditChannelAttribute(cap, "GI_Sheet_Sel_Mch_Atr", &f, out);
    }, kKeyEnter);
    EXPECT_EQ(o.text, "AE");
    EXPECT_EQ(o.out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].start_cell_id, Flex0);
    EXPECT_EQ(bench.port.requests[0].start_index, 0);
}

TEST_F(PickTest, BitOnOffWritesOnlyItsBitAndNothingBeyondTheBytes) {
    // Bit 0 is the top bit of byte 0, and the numbers run on through the bytes. Bit 15 is thus the
    // lowest bit of byte 1, 0xFF becoming 0xFE, and bit 18 is mask 0x20 in byte 2, 0x5A becoming
    // 0x7A.
    uint8_t bytes[3] = {0x00, 0xFF, 0x5A};
    auto bit_editor = [&](int bit, int n) {
        // bit and n are captured by value because they are gone once bit_editor returns, while
        // bytes is captured by reference so that the writes reach the array.
        return [&bytes, bit, n](cmcCellCapsule& cap, int* out) {
            EditBitOnOff(cap, bytes, n, bit, out);
            return 0;
        };
    };
    EXPECT_EQ(calls.Show(bit_editor(0, 3)).text, "Off");
    EXPECT_EQ(calls.Show(bit_editor(8, 3)).text, "On");
    calls.Key(bit_editor(0, 3), kKeySpace);
    EXPECT_EQ(bytes[0], 0x80);
    calls.Pick(bit_editor(15, 3), Option(Flex0, 0));
    EXPECT_EQ(bytes[1], 0xFE);
    calls.Pick(bit_editor(18, 3), Option(Flex0, 1));
    EXPECT_EQ(bytes[2], 0x7A);
    // Past the n bytes: no write, no text.
    const EditorOutcome o = calls.Pick([&](cmcCellCapsule& cap, int* out) {
        cap.Text = "caller";
        // Two bytes hold the bits 0 to 15, so 16 is the first out of range. The array does have a
        // third byte, and a stray write would turn its 0x7A into 0xFA.
        EditBitOnOff(cap, bytes, 2, 16, out);
        return 0;
    }, Option(Flex0, 1));
    EXPECT_EQ(o.text, "caller");
    EXPECT_EQ(calls.Key(bit_editor(-1, 3), kKeySpace).text, "");
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], 0x7A);
}

TEST_F(PickTest, OptionLineReaders) {
    // On each line the first option above the highest so far counts; an empty line is passed
    // over.
    EXPECT_EQ(HighestOptionIndex("GI_Sel_Levels", Flex0), 30);
    // The last line with an option of the cell id decides, by its first such option: for Flex0 the
    // line with 2 and 30 gives 2. The same line gives the highest index 30, because its 2 does not
    // exceed the 4 taken from the first line.
    EXPECT_EQ(LastLineOptionIndex("GI_Sel_Levels", Flex0), 2);
    EXPECT_EQ(HighestOptionIndex("GI_Sel_Pick", Flex0), 5);
    EXPECT_EQ(LastLineOptionIndex("GI_Sel_Pick", Flex0), 1);
    EXPECT_EQ(HighestOptionIndex("GI_Sel_Empty", Flex0), 0);
    EXPECT_EQ(LastLineOptionIndex("GI_Sel_Levels", FlexMark), 0);
    EXPECT_EQ(LastLineOptionIndex("GI_Sel_Levels", Flex1), 40);
    // A list without options gives 0, as above, but a sheet key that has no list at all is a fatal
    // defect.
    EXPECT_THROW(HighestOptionIndex("GI_Sel_Missing", Flex0), FatalDefectError);
}
