/*
 * Exercises the helpers that cell editors share: picks, text display, digit entry, message boxes,
 * the read-only state, list growth and the event that follows the focused channel. A test parses a
 * cell, wraps it in a capsule, sets the input (Mode with InputText or Answer, or Key) and calls
 * the helper directly. It then compares the result, the caller's value, the out flag and the
 * capsule text, and looks at what the bench's port, message boxes and event log recorded. Those
 * records pile up within a test, so expected counts can include earlier calls.
 */
#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "image/layout.h"
#include "image/listops.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/commalocale.h"

namespace {

// Start value for out flags. The tests here expect 1 or 2 from a call that sets the flag, so -1
// shows that it was left alone.
constexpr int kUntouched = -1;

std::vector<std::string> SupportTexts() {
    std::vector<std::string> lines = CallListTexts();
    // Each # line names a list that runs to the next # line, so these go in as whole groups.
    // GI_Sel_Pick is looked up as GI_Sel_Pick_Cells, and its one line holds two options parted by
    // a bar.
    for (const char* line : {"#GI_Sel_Pick_Cells", "{(%Flex0[0])}Low|{(%Flex0[1])}High", "#GI_Ask_Key", "Line one",
                             "Line two"})
        lines.push_back(line);
    return lines;
}

class SupportTest : public ::testing::Test {
protected:
    SupportTest() : bench(SupportTexts()) {}

    // Has to stay above the two references: members are initialised in declaration order, and both
    // cells are parsed by the bench.
    CellBench bench;
    cmcCellObj& int_cell = bench.Parse("{(%CL_Mch_RxNac[0])}");
    cmcCellObj& pick_cell = bench.Parse("{(%CL_CallList_NXDN_Id_Type[0])}");
};

// A pick-list editor made of the shared rules only (the option-list editors are built the same
// way): pick, display through the option cache, Space/Backspace through it, Enter opens the
// chooser.
int PickEditor(cmcCellCapsule& capsule, int32_t* value, int* out) {
    // An answer is settled first and ends the call, so a pick neither renews the text nor looks at
    // the key.
    if (capsule.Answer != nullptr) return AcceptPick(capsule, cells::Flex0, value);
    // Set before any step, so a stepping call shows the old value: Space on 1 leaves "High" in the
    // capsule while the value becomes 0.
    capsule.Text = TheFCache().OptionText("GI_Sel_Pick", cells::Flex0, *value);
    if (!HasGrid(capsule)) return 0;
    if (capsule.Key == kKeySpace || capsule.Key == kKeyBack) {
        TheFCache().StepValue("GI_Sel_Pick", cells::Flex0, *value, capsule.Key == kKeySpace ? 1 : -1, *value);
        return 1;
    }
    if (capsule.Key == kKeyEnter) {
        TheCellUiPort().OpenOptionChooser(capsule, cells::Flex0, *value, "GI_Sel_Pick");
        // Opening the chooser changes no value, hence the 0 below; the choice comes back in a
        // later call through Answer.
        SetOutFlag(out, 1);
    }
    return 0;
}

}  // namespace

TEST_F(SupportTest, ADisplayCallChangesNothing) {
    for (bool grid : {true, false}) {
        int32_t v = 1;
        int out = kUntouched;
        auto capsule = bench.MakeCapsule(pick_cell, grid);
        EXPECT_EQ(PickEditor(*capsule, &v, &out), 0);
        EXPECT_EQ(capsule->Text, "High");
        capsule = bench.MakeCapsule(int_cell, grid);
        EXPECT_EQ(EditInt(*capsule, &v, 0, 9, &out), 0);
        EXPECT_EQ(capsule->Text, "1");
        EXPECT_EQ(v, 1);
        EXPECT_EQ(out, kUntouched);
    }
}

TEST_F(SupportTest, PicksOfAnotherListAreIgnored) {
    int32_t v = 0;
    int out = kUntouched;
    cmcCellObj& picked = bench.Parse("{(%Flex0[1])}High");
    cmcCellObj& other = bench.Parse("{(%Flex1[1])}Other");
    // The foreign pick has to come first. It must leave v at 0, and the matching pick then takes
    // it to 1; in the other order v would already be 1 when the foreign pick is checked.
    for (cmcCellObj* answer_cell : {&other, &picked}) {
        auto answer = bench.MakeCapsule(*answer_cell);
        auto capsule = bench.MakeCapsule(pick_cell);
        capsule->Mode = kModePick;
        capsule->Answer = answer.get();
        const int result = PickEditor(*capsule, &v, &out);
        EXPECT_EQ(result, answer_cell == &picked ? 1 : 0);
        EXPECT_EQ(v, answer_cell == &picked ? 1 : 0);
    }
    // Space wraps through the options; Enter opens the chooser on the current value.
    auto capsule = bench.MakeCapsule(pick_cell);
    capsule->Key = kKeySpace;
    // v is 1 from the pick above, the last of the two options, so one step forward wraps to 0.
    EXPECT_EQ(PickEditor(*capsule, &v, &out), 1);
    EXPECT_EQ(v, 0);
    capsule = bench.MakeCapsule(pick_cell);
    capsule->Key = kKeyEnter;
    EXPECT_EQ(PickEditor(*capsule, &v, &out), 0);
    EXPECT_EQ(out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sel_Pick");
    EXPECT_EQ(bench.port.requests[0].start_index, 0);
}

TEST_F(SupportTest, FiltersAndDigitStringsIgnoreTheLocale) {
    // With a comma as decimal separator, locale-aware parsing could read "1,5" as one and a half;
    // here the comma is dropped and the digits close up to 15.
    ScopedCommaLocale comma;
    std::string text = "-1.5e3";
    // The second argument lists the characters kept besides digits, so the e goes and -1.5e3
    // becomes -1.53. The string passed in is changed as well as returned.
    EXPECT_EQ(FilterDigits(text, ".-"), "-1.53");
    EXPECT_EQ(text, "-1.53");
    EXPECT_EQ(FilterDigitsText("1,5 kHz", ""), "15");

    struct Case {
        const char* typed;
        bool hex;
        // Typed digits are right-aligned and padded with zeros. Past six digits the first six
        // stay, so 1234567 loses its 7. In hex mode the letters count 10 to 15; otherwise they are
        // filtered out, which leaves 1f as 1.
        std::array<int32_t, 6> want;
        const char* shown;
    };
    const Case cases[] = {
        {"42", false, {0, 0, 0, 0, 4, 2}, "000042"},
        {"1234567", false, {1, 2, 3, 4, 5, 6}, "123456"},
        {"1,5", false, {0, 0, 0, 0, 1, 5}, "000015"},
        {"1f-a", true, {0, 0, 0, 1, 15, 10}, "0001FA"},
        {"1f", false, {0, 0, 0, 0, 0, 1}, "000001"},
    };
    for (const Case& c : cases) {
        // Filled with 9 so that leading zeros in the result must have been written by the call.
        std::array<int32_t, 6> digits{9, 9, 9, 9, 9, 9};
        int out = kUntouched;
        auto capsule = bench.MakeCapsule(int_cell);
        capsule->Mode = kModeTyped;
        capsule->InputText = c.typed;
        EXPECT_EQ(EditDigitString(*capsule, digits.data(), 6, c.hex, &out), 1);
        EXPECT_EQ(digits, c.want) << c.typed;
        EXPECT_EQ(capsule->Text, c.shown);
        EXPECT_EQ(out, kUntouched);
    }
}

TEST_F(SupportTest, DigitStringKeys) {
    std::array<int32_t, 6> digits{0, 0, 1, 2, 3, 4};
    struct Case {
        int key;
        bool hex;
        int out;
        const char* text;
    };
    // A key that fits the number base opens typing with out 2 and becomes the text. Space and
    // Backspace open it too but keep the shown digits. A in decimal mode and g in hex mode are
    // ignored. The result is 0 throughout, as no digit is stored yet.
    const Case cases[] = {{'A', false, kUntouched, "001234"}, {'A', true, 2, "A"},      {'7', false, 2, "7"},
                          {kKeySpace, false, 2, "001234"},    {kKeyBack, true, 2, "001234"}, {'g', true, kUntouched, "001234"}};
    for (const Case& c : cases) {
        int out = kUntouched;
        auto capsule = bench.MakeCapsule(int_cell);
        capsule->Key = c.key;
        EXPECT_EQ(EditDigitString(*capsule, digits.data(), 6, c.hex, &out), 0);
        EXPECT_EQ(out, c.out) << c.key;
        EXPECT_EQ(capsule->Text, c.text);
    }
}

TEST_F(SupportTest, AskOkCancelOwnerAndText) {
    bench.message_boxes.Answer(kIdCancel);
    EXPECT_EQ(AskOkCancel("GI_Ask_Key"), kIdCancel);
    QWidget repeater;
    // Once a repeater window is set it becomes the owner of the box; the last check holds this
    // against the first box.
    bench.View().RepeaterWindowForm = &repeater;
    EXPECT_EQ(AskOkCancel("GI_Ask_Key"), kIdOk);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 2u);
    const MessageBoxRequest& box = bench.message_boxes.Shown()[1];
    EXPECT_EQ(box.text, "Line one\nLine two");
    EXPECT_EQ(box.caption, "Title");
    EXPECT_EQ(box.flags, mb::kOkCancel | mb::kIconWarning | mb::kTopmost);
    EXPECT_EQ(box.owner, &repeater);
    EXPECT_NE(bench.message_boxes.Shown()[0].owner, &repeater);
}

TEST_F(SupportTest, ReadOnlyCellsShowButDoNotChange) {
    RecordingCanvas canvas;
    auto capsule = bench.MakeCapsule(int_cell);
    capsule->Canvas = &canvas;
    capsule->Key = kKeySpace;
    // A nonzero second argument leaves the key in place; 0 makes the cell read-only.
    MakeCellReadOnly(capsule.get(), 1);
    EXPECT_EQ(capsule->Key, kKeySpace);
    MakeCellReadOnly(capsule.get(), 0);
    EXPECT_EQ(canvas.font_color, clOlive);
    int32_t v = 3;
    int out = kUntouched;
    EXPECT_EQ(EditInt(*capsule, &v, 0, 9, &out), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(capsule->Text, "3");
    MakeCellReadOnly(nullptr, 0);
}

// ---- Growing a list from the row after its last entry ----

class GrowTest : public SupportTest {
protected:
    // The bench carries out the list events; the document starts unpacked.
    GrowTest() { imgbits::SetBE16(bench.document.document, layout::kHdrSecondGroup, 0); }
    struct Grown {
        // Both start at -1, so a test can tell that the grow call wrote them. keep turns 0 when a
        // row was added and is 1 when an existing row or a full list is left as it is; skip is 1
        // when the list cannot take the row.
        int skip = -1, keep = -1;
    };
    Grown Grow(bool call_list, int kind, int row, bool edit_key = true) {
        Grown g;
        datCh record(&bench.document.document);
        record.Decode(kind, row);
        auto capsule = bench.MakeCapsule(int_cell);
        if (call_list)
            GrowCallListForRow(&g.skip, &g.keep, capsule.get(), record, bench.document.document, edit_key, kind, row);
        else
            GrowProfileListForRow(&g.skip, &g.keep, capsule.get(), record, bench.document.document, edit_key, kind,
                                  row);
        return g;
    }
    bool Packed() { return imgbits::GetBE16(bench.document.document, layout::kHdrSecondGroup) != 0; }
};

TEST_F(GrowTest, EnterAfterTheLastCallListEntryAddsOne) {
    MakeCallList(bench.document.document, {{}, {}});
    EditEntry(bench.document.document, 1, {});
    // The growth below must be what packs the document, so it has to be unpacked up to here.
    ASSERT_FALSE(Packed());
    // An existing row, or a key that does not edit: nothing.
    Grown g = Grow(true, kKindCallList, 1);
    EXPECT_EQ(g.skip, 0);
    EXPECT_EQ(g.keep, 1);
    g = Grow(true, kKindCallList, 2, false);
    EXPECT_EQ(g.keep, 1);
    EXPECT_TRUE(bench.events.EventsOf(ev::InsertCallListEntry).empty());

    g = Grow(true, kKindCallList, 2);
    EXPECT_EQ(g.skip, 0);
    EXPECT_EQ(g.keep, 0);
    EXPECT_EQ(GetListCount(kKindCallList), 3);
    const auto sent = bench.events.EventsOf(ev::InsertCallListEntry);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a, 0);
    // b is the new row, equal to the count before the insert.
    EXPECT_EQ(sent[0].b, 2);
    datCh entry(&bench.document.document);
    entry.Decode(kKindCallList, 2);
    EXPECT_EQ(entry.Sel, 0);
    EXPECT_TRUE(Packed());
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
}

TEST_F(GrowTest, AFullCallListShowsTheOverflowBox) {
    std::vector<EntryShape> entries(500);
    MakeCallList(bench.document.document, entries);
    EXPECT_EQ(Grow(true, kKindCallList, 499).skip, 0);  // an existing row
    // Rows 0 to 499 exist, so row 500 would be entry 501.
    const Grown full = Grow(true, kKindCallList, 500);
    EXPECT_EQ(full.skip, 1);
    EXPECT_EQ(full.keep, 1);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "Full.");
    EXPECT_TRUE(bench.events.EventsOf(ev::InsertCallListEntry).empty());
}

TEST_F(GrowTest, ARowTheListCannotReachIsLeftAlone) {
    MakeCallList(bench.document.document, {{}});
    // With one entry the next free row is 1; row 5 would leave a gap.
    const Grown g = Grow(true, kKindCallList, 5);
    EXPECT_EQ(g.skip, 1);
    EXPECT_EQ(GetListCount(kKindCallList), 1);
}

TEST_F(GrowTest, ProfileLists) {
    for (ChKind kind : {kKindDigiProfConv, kKindAnaProfCommon}) {
        const int count = GetProfileCount(kind);
        const Grown g = Grow(false, kind, count);
        EXPECT_EQ(g.keep, 0) << kind;
        EXPECT_EQ(GetProfileCount(kind), count + 1);
        const auto sent = bench.events.EventsOf(ev::InsertProfileEntry);
        // The log still holds the events of the kind before, so the checks read its last one.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().a, kind);
        EXPECT_EQ(sent.back().b, count);
    }
    // Full lists and kinds that cannot grow show the overflow box.
    SetProfileCount(32, kKindAnaProfCommon);
    EXPECT_EQ(Grow(false, kKindAnaProfCommon, 32).skip, 1);
    EXPECT_EQ(Grow(false, kKindCallList, 0).skip, 1);
    // One box for each refused call, which also shows that the growths above raised none.
    EXPECT_EQ(bench.message_boxes.Shown().size(), 2u);
}

// ---- Following the focused memory channel ----

TEST_F(SupportTest, ChannelProfileFollowsTheBankType) {
    // Bank 0 plain (channels 0, 1), bank 1 VEXA (2, 3), bank 2 repeater bank (4, 5).
    for (int b = 0; b < 3; ++b) SetBankChannelCount(b, 2);
    SetVEXABank(1, true);
    SetRptBank(2, true);
    struct Case {
        int index;
        bool conv_option;
        int in_use, sig_type, vexa_use, grp_rx, cell_id, current;
        int want;  // 0: nothing sent
    };
    using namespace cells;
    // In bank 0 the sheet depends on InUse and SigType: 2 and 3 lead to CL_DigiProConv_ProfListSel
    // if the option is on, 1 to CL_AnaPro_SigListSel. Bank 1 goes by VexaTrkUse and bank 2 by
    // GrpRxId, even with InUse at 0. A cell id of CL_AnaPro_SigListSel brings up that sheet for a
    // channel not in use, and the capsule that is not current sends nothing.
    const Case cases[] = {
        {0, true, 1, 3, 0, 0, 0, 1, CL_DigiProConv_ProfListSel},
        {0, true, 1, 2, 0, 0, 0, 1, CL_DigiProConv_ProfListSel},
        {0, false, 1, 3, 0, 0, 0, 1, 0},
        {1, false, 1, 1, 0, 0, 0, 1, CL_AnaPro_SigListSel},
        {0, true, 0, 0, 0, 0, 0, 1, 0},
        {2, true, 0, 3, 1, 0, 0, 1, CL_DigiProSst_ProfListSel},
        {3, true, 1, 3, 0, 0, 0, 1, 0},
        {4, true, 0, 0, 0, 7, 0, 1, CL_AnaPro_ComListSel},
        {5, true, 1, 0, 0, 0, 0, 1, 0},
        {0, true, 0, 0, 0, 0, CL_AnaPro_SigListSel, 1, CL_AnaPro_SigListSel},
        {0, true, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        bench.document.SetOption(1, c.conv_option);
        bench.events.Clear();
        datCh record;
        record.Kind = kKindMch;
        record.InUse = c.in_use;
        record.SigType = c.sig_type;
        record.VexaTrkUse = c.vexa_use;
        record.GrpRxId = c.grp_rx;
        record.AnaSig = 3;
        auto capsule = bench.MakeCapsule(int_cell);
        capsule->IsCurrent = c.current;
        PostChannelProfileFollow(*capsule, record, c.index, c.cell_id);
        const auto sent = bench.events.EventsOf(ev::ShowProfileSheet);
        if (c.want == 0) {
            EXPECT_TRUE(sent.empty()) << "channel " << c.index;
        } else {
            ASSERT_EQ(sent.size(), 1u) << "channel " << c.index;
            // AnaSig comes back as a for each kind of sheet, whatever SigType holds.
            EXPECT_EQ(sent[0].a, 3);
            EXPECT_EQ(sent[0].b, c.want);
        }
    }
}

TEST(EditSupport, SmallAnswers) {
    EXPECT_FALSE(IsConvTrunkMode());
    EXPECT_TRUE(IsPrintEnabled());
    int32_t v = 12;
    // The result tells whether the value was changed: 12 is cut to 9 and gives 1, then 9 is in
    // range and gives 0.
    EXPECT_EQ(ClampToRange(0, 9, &v), 1);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(ClampToRange(0, 9, &v), 0);
    // Counts characters, not bytes: in UTF-8 the é takes two bytes, so the string has five.
    EXPECT_EQ(TextCharCount("Zoné"), 4);
}
