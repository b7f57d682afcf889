#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "cells/editstatus.h"
#include "common/fatal.h"
#include "image/listops.h"
#include "tests/cells/editor_calls.h"

namespace {

constexpr int kStunChooser = cells::Flex_StatusList_ChNo_StatusDigit_Stun;
constexpr int kLastChooser = cells::Flex_StatusList_ChNo_LastStatus;

class StatusTest : public ::testing::Test {
protected:
    StatusTest()
        : bench({"#GI_StatusList_Disable", "No status", "#GI_StatusList_LastStatus", "Last"}),
          calls(bench, bench.Parse("{(%CL_Mch_RxNac[0])}")) {
        // Every entry may be sent and none is received-only.
        for (int i = 0; i < 100; ++i) Entry(i + 1, 1, 0);
    }

    // Status entry `number` (1..100) with its transmit and receive switches.
    void Entry(int number, int tx, int rx) {
        bench.EditRecord(kKindDigStatus, number - 1, [&](datCh& s) {
            s.DsTx = tx;
            s.DsRx = rx;
        });
    }

    EditorFn Editor(int32_t& v, int type, int chooser = kStunChooser) {
        return [this, &v, type, chooser](cmcCellCapsule& cap, int* out) {
            return EditStatusSelection(cap, "GI_Sheet_Sel_Dig_Status_Sel_Stun", chooser, &v, bench.document.document,
                                       type, out);
        };
    }

    CellBench bench;
    EditorCalls calls;
};

}  // namespace

TEST_F(StatusTest, SpecialSelectionTakesNumbersAndOff) {
    struct Case {
        const char* typed;
        int result, want;
    };
    const Case cases[] = {
        {"5", 1, 5}, {"off", 1, 0}, {"OF", 1, 0},   {"0", 1, 0},  {"12.9", 1, 12}, {"100", 1, 100},
        {"101", 0, 4}, {"-3", 0, 4}, {"ox", 0, 4}, {"O", 0, 4}, {"", 0, 4},      {"abc", 0, 4},
    };
    for (const Case& c : cases) {
        int32_t v = 4;
        const EditorOutcome o = calls.Typed(Editor(v, 1), c.typed);
        EXPECT_EQ(o.result, c.result) << '"' << c.typed << '"';
        EXPECT_EQ(v, c.want) << '"' << c.typed << '"';
    }
    int32_t v = 0;
    EXPECT_EQ(calls.Show(Editor(v, 1)).text, "No status");
    v = 4;
    EXPECT_EQ(calls.Show(Editor(v, 1)).text, "4");
    // A special selection is never blocked: Space from 4 gives 5.
    EXPECT_EQ(calls.Key(Editor(v, 1), kKeySpace).result, 1);
    EXPECT_EQ(v, 5);
    for (int key : {'7', 'o', 'O'}) {
        const EditorOutcome o = calls.Key(Editor(v, 1), key);
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, std::string(1, static_cast<char>(key)));
    }
    // A commit after editing began again is not taken.
    auto capsule = bench.MakeCapsule(bench.Parse("{(%CL_Mch_RxNac[0])}"));
    capsule->Mode = kModeTyped;
    capsule->InputText = "9";
    int out = 2;
    EXPECT_EQ(Editor(v, 1)(*capsule, &out), 0);
    EXPECT_EQ(v, 5);
}

TEST_F(StatusTest, BlockedEntriesAreSkippedAndKeepTheValueWhenTyped) {
    Entry(5, 0, 0);  // not sent: blocked for the transmit types
    int32_t v = 0;
    EXPECT_EQ(calls.Show(Editor(v, 2, kLastChooser)).text, "Last");
    v = 4;
    EXPECT_EQ(calls.Typed(Editor(v, 2, kLastChooser), "5").result, 1);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(calls.Key(Editor(v, 2, kLastChooser), kKeySpace).result, 1);
    EXPECT_EQ(v, 6);
    EXPECT_EQ(calls.Key(Editor(v, 2, kLastChooser), kKeyBack).result, 1);
    EXPECT_EQ(v, 4);
    // The lead item and the wrap: Backspace from 1 gives 0, again gives 100.
    v = 1;
    calls.Key(Editor(v, 0), kKeyBack);
    EXPECT_EQ(v, 0);
    calls.Key(Editor(v, 0), kKeyBack);
    EXPECT_EQ(v, 100);
    // Receive status: entries with a receive switch are blocked.
    Entry(8, 1, 1);
    v = 7;
    calls.Key(Editor(v, 3), kKeySpace);
    EXPECT_EQ(v, 9);
}

TEST_F(StatusTest, StepsComeBackToTheStartWhenEverythingIsBlocked) {
    for (int n = 1; n <= 100; ++n) Entry(n, 0, 0);
    for (int key : {int(kKeySpace), int(kKeyBack)}) {
        int32_t v = 0;
        EXPECT_EQ(calls.Key(Editor(v, 0), key).result, 1);
        EXPECT_EQ(v, 0);
        // From a blocked entry the only stop is the lead item.
        v = 7;
        EXPECT_EQ(calls.Key(Editor(v, 0), key).result, 1);
        EXPECT_EQ(v, 0);
    }
}

TEST_F(StatusTest, ChooserOpensAtTheUsableCountAndPicksTheNthUsableEntry) {
    Entry(5, 0, 0);
    int32_t v = 7;
    const EditorOutcome o = calls.Key(Editor(v, 2, kLastChooser), kKeyEnter);
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(o.result, 0);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    const FakeCellUiPort::Request& r = bench.port.requests[0];
    EXPECT_EQ(r.kind, FakeCellUiPort::Kind::RowChooser);
    EXPECT_EQ(r.param, "T");
    EXPECT_EQ(r.start_cell_id, kLastChooser);
    EXPECT_EQ(r.start_index, 6);  // 0, 1, 2, 3, 4, 6 come before 7
    EXPECT_EQ(r.sheet_key, "GI_Sheet_Sel_Dig_Status_Sel_Stun");

    const struct {
        int type;
        const char* letter;
    } letters[] = {{0, "U"}, {1, "u"}, {3, "t"}};
    for (const auto& l : letters) {
        calls.Key(Editor(v, l.type), kKeyEnter);
        EXPECT_EQ(bench.port.requests.back().param, l.letter);
    }

    cmcCellObj& picked = bench.Parse("{(%Flex_StatusList_ChNo_LastStatus[5])}");
    EXPECT_EQ(calls.Pick(Editor(v, 2, kLastChooser), picked).result, 1);
    EXPECT_EQ(v, 6);
    cmcCellObj& lead = bench.Parse("{(%Flex_StatusList_ChNo_LastStatus[0])}");
    EXPECT_EQ(calls.Pick(Editor(v, 2, kLastChooser), lead).result, 1);
    EXPECT_EQ(v, 0);
    // A pick of another list changes nothing.
    v = 3;
    EXPECT_EQ(calls.Pick(Editor(v, 2), picked).result, 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(calls.Pick(Editor(v, 2, kLastChooser), picked, kModeDisplay).result, 0);
    EXPECT_EQ(v, 3);
}

TEST_F(StatusTest, SelectionTypeFourIsNotACellType) {
    int32_t v = 0;
    EXPECT_THROW(calls.Show(Editor(v, 4)), FatalDefectError);
}

TEST_F(StatusTest, SpecialUseHelpersAndSavedSets) {
    cmcEeprom& image = bench.document.document;
    EXPECT_EQ(GetStatusListCapacity(), 100);
    // This model keeps no use field: no entry serves a use, the first serves none.
    EXPECT_EQ(FindDigStatusByUse(image, kDigStatusUseStun), 0);
    EXPECT_EQ(FindDigStatusByUse(image, kDigStatusUseNone), 1);
    SetDigStatusUse(image, 3, kDigStatusUseStun);
    EXPECT_EQ(FindDigStatusByUse(image, kDigStatusUseStun), 0);
    SetDigStatusUse(image, 0, kDigStatusUseStun);    // outside the list: nothing
    SetDigStatusUse(image, 101, kDigStatusUseStun);

    // After a fresh start of the saved sets, giving entry 3 a special use swaps the template in,
    // and giving it up swaps its own fields back.
    bench.EditRecord(kKindDigStatus, 2, [](datCh& s) {
        s.DsTx = 0;
        s.DsRx = 1;
        s.DsDecExo = 1;
    });
    for (int use : {int(kDigStatusUseStun), int(kDigStatusUseRevive), int(kDigStatusUseKill),
                    int(kDigStatusUseAmbienceListening)}) {
        InitDigStatusSavedFields();
        // The engine's sequence for a new special selection: claim the entry, swap its fields.
        SetDigStatusUse(image, 3, use);
        SwapDigStatusSavedFields(use, 2);
        datCh s = bench.Record(kKindDigStatus, 2);
        EXPECT_EQ(s.DsTx, 1) << use;
        EXPECT_EQ(s.DsRx, 0) << use;
        EXPECT_EQ(s.DsBeep, 2) << use;
        EXPECT_EQ(s.DsDecExo, 0) << use;
        EXPECT_EQ(s.DsAux, 0) << use;
        EXPECT_EQ(s.DsAux2, 0) << use;
        SwapDigStatusSavedFields(use, 2);
        SetDigStatusUse(image, 3, kDigStatusUseNone);
        s = bench.Record(kKindDigStatus, 2);
        EXPECT_EQ(s.DsTx, 0) << use;
        EXPECT_EQ(s.DsRx, 1) << use;
        EXPECT_EQ(s.DsDecExo, 1) << use;
    }
    // Other uses and indices do nothing.
    SwapDigStatusSavedFields(kDigStatusUseNone, 2);
    SwapDigStatusSavedFields(1, 2);
    SwapDigStatusSavedFields(kDigStatusUseStun, 100);
    SwapDigStatusSavedFields(kDigStatusUseStun, -1);
    EXPECT_EQ(bench.Record(kKindDigStatus, 2).DsTx, 0);
}
