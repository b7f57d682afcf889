/*
 * Checks the editors for packed ID strings and for references into the call list. MakeList or
 * MakeCallList writes entries into the bench image, Ref binds a list kind and a value to an editor
 * lambda, and the short helpers run that lambda as a key, a typed text, a display or a pick. A
 * zero-based reference stores the entry index and CallListRefOff for no entry, while a one-based
 * one stores the entry number and 0. The kind string decides which chooser opens, whether off is
 * accepted and whether the name is shown.
 */
#include <gtest/gtest.h>

#include <array>

#include "cells/cellvocab.h"
#include "cells/editref.h"
#include "cells/editsupport.h"
#include "common/cmcGLang.h"
#include "tests/cells/calllist_bench.h"
#include "tests/cells/editor_calls.h"

namespace {

constexpr int kUntouched = EditorOutcome::kUntouched;
using Outcome = EditorOutcome;

std::vector<std::string> RefTexts() {
    std::vector<std::string> lines = CallListTexts();
    lines.insert(lines.end(), {"#GI_AppInd_TimerOff", "Both off"});
    return lines;
}

class RefEditorTest : public ::testing::Test {
protected:
    RefEditorTest() : bench(RefTexts()) {}

    cmcEeprom& Img() { return bench.document.document; }

    // A list of n talk groups named "E<i>".
    void MakeList(int n) {
        MakeCallList(Img(), std::vector<EntryShape>(n));
        for (int i = 0; i < n; ++i) SetName(i, "E" + std::to_string(i));
    }
    void SetName(int i, const std::string& name) {
        bench.EditRecord(kKindCallList, i, [&](datCh& r) {
            // Zeroed first so that a shorter name leaves no tail of the one before it. Names
            // longer than 8 characters are cut.
            r.Name.fill(0);
            std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 8), r.Name.begin());
        });
    }

    using Editor = EditorFn;
    // The value is held by reference, so it must outlive the editor. This also makes Ref("5T", v =
    // 3) work: the assignment resets v and yields v itself, to which the editor is then bound.
    Editor Ref(const std::string& kind, int32_t& v, bool zero_based = true) {
        return [this, kind, &v, zero_based](cmcCellCapsule& c, int* out) {
            return EditCallListRef(c, Img(), kind, &v, zero_based, out);
        };
    }
    Outcome Key(const Editor& e, int key) { return calls.Key(e, key); }
    Outcome Typed(const Editor& e, const std::string& text) { return calls.Typed(e, text); }
    Outcome Show(const Editor& e) { return calls.Show(e); }
    Outcome Pick(const Editor& e, const cmcCellObj& picked) { return calls.Pick(e, picked); }
    // A call the engine does not make this way: a key without a grid, a text with a pick.
    Outcome Run(const Editor& e, int key, int mode, const std::string& typed, bool grid) {
        auto capsule = bench.MakeCapsule(*cell, grid);
        capsule->Key = key;
        capsule->Mode = mode;
        capsule->InputText = typed;
        Outcome o;
        o.result = e(*capsule, &o.out);
        o.text = capsule->Text;
        return o;
    }

    // The order matters: cell is parsed by bench, and calls needs both, so each member relies on
    // those declared before it.
    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CL_Mch_RxNac[0])}");
    EditorCalls calls{bench, *cell};
};

// ---- IDs ----

std::array<int, 8> Nibbles(const std::array<uint8_t, 4>& id) {
    std::array<int, 8> n{};
    // High nibble first, so the byte 0x12 gives 1 and 2. A wildcard is stored as 10.
    for (int i = 0; i < 8; ++i) n[i] = i % 2 == 0 ? id[i / 2] >> 4 : id[i / 2] & 15;
    return n;
}

struct IdCase {
    const char* typed;
    bool no_wildcards;
    int result;
    std::array<int, 8> want;  // nibbles after the call
};

TEST_F(RefEditorTest, IdStringPacksTypedDigitsAndWildcardsWithinItsRules) {
    // The limits have nine places, of which the ID stores the last seven in its upper seven
    // nibbles, leaving the eighth at 0. Low 000000001 is therefore stored as 0000001 and high
    // 009999900 as 9999900. The place numbers in the cases count from 0 over all nine, so the
    // stored digits are places 2 to 8.
    const std::array<uint8_t, 5> low{0x00, 0x00, 0x00, 0x00, 0x10};   // places 000000001
    const std::array<uint8_t, 5> high{0x00, 0x99, 0x99, 0x90, 0x00};  // places 009999900
    const std::array<int, 8> start{9, 9, 9, 9, 9, 9, 9, 9};
    // Short input is set to the right: 12 fills the last two stored places. Characters other than
    // digits and '*' are skipped, so 1a2b reads as 12. Limits are compared over nine places, which
    // is why 9999999 is cut to 9999900 and 123456789 ends there too. A typed text of wildcards
    // alone is stored as it is and not cut to the limits.
    const IdCase cases[] = {
        {"1234567", false, 1, {1, 2, 3, 4, 5, 6, 7, 0}},
        {"12", false, 1, {0, 0, 0, 0, 0, 1, 2, 0}},
        {"12*", false, 1, {0, 0, 0, 0, 1, 2, 10, 0}},
        {"12*45", false, 1, {0, 0, 1, 2, 10, 10, 10, 0}},  // digits after a '*' are wildcards
        {"1*", false, 1, {0, 0, 0, 0, 0, 1, 10, 0}},
        {"12*4567", false, 0, start},                      // first '*' on place 4
        {"1*34567", false, 1, {1, 10, 10, 10, 10, 10, 10, 0}},  // '*' on place 3 allows more
        {"*234567", false, 0, start},                      // '*' on place 2, digits after it
        {"*******", false, 1, {10, 10, 10, 10, 10, 10, 10, 0}},
        {"12*", true, 0, start},                           // no wildcards allowed
        {"0", false, 1, {0, 0, 0, 0, 0, 0, 1, 0}},         // below low: low
        {"0", true, 1, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"9999999", false, 1, {9, 9, 9, 9, 9, 0, 0, 0}},   // above high: high
        {"123456789", false, 1, {9, 9, 9, 9, 9, 0, 0, 0}}, // the unstored places count: high
        {"1a2b", false, 1, {0, 0, 0, 0, 0, 1, 2, 0}},
        {"ab", false, 0, start},                           // nothing typed
    };
    for (const IdCase& c : cases) {
        // All nines, last nibble included, so a refused text shows as the unchanged start value.
        std::array<uint8_t, 4> id{0x99, 0x99, 0x99, 0x99};
        const Outcome o = Typed([&](cmcCellCapsule& cap, int*) {
            return EditIdString(cap, id.data(), low.data(), high.data(), c.no_wildcards);
        }, c.typed);
        EXPECT_EQ(o.result, c.result) << c.typed;
        EXPECT_EQ(Nibbles(id), c.want) << c.typed;
    }
}

TEST_F(RefEditorTest, IdStringActsOnlyOnTypedText) {
    const std::array<uint8_t, 5> low{}, high{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<uint8_t, 4> id{0x12, 0x34, 0x56, 0x70};
    const auto edit = [&](cmcCellCapsule& cap, int*) { return EditIdString(cap, id.data(), low.data(), high.data(), false); };
    EXPECT_EQ(Key(edit, kKeySpace).result, 0);
    // The text would be valid, but it arrives with the pick mode instead of the typed mode and is
    // ignored.
    EXPECT_EQ(Run(edit, 0, kModePick, "7654321", true).result, 0);
    EXPECT_EQ(id, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0x70}));
}

// ---- Call-list references ----

TEST_F(RefEditorTest, TypedNumbersAreEntryNumbersCutToTheList) {
    MakeList(10);
    int32_t v = 3;
    const Outcome ten = Typed(Ref("", v), "10");
    EXPECT_EQ(ten.result, 1);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(ten.text, "10");
    // 25 is beyond the ten entries and is cut to the last, index 9, rather than refused.
    EXPECT_EQ(Typed(Ref("", v = 3), "25").result, 1);
    EXPECT_EQ(v, 9);
    // The fraction is dropped, not rounded: 4.9 names entry 4, index 3. The result is 1 even
    // though v held 3 before.
    EXPECT_EQ(Typed(Ref("", v = 3), "4.9").result, 1);
    EXPECT_EQ(v, 3);
    const Outcome zero = Typed(Ref("", v = 3), "0");
    EXPECT_EQ(zero.result, 1);
    EXPECT_EQ(v, CallListRefOff);
    EXPECT_EQ(zero.text, "");
    EXPECT_EQ(Typed(Ref("5T", v = 3), "Off").result, 1);
    EXPECT_EQ(v, CallListRefOff);
    // Nothing usable typed.
    EXPECT_EQ(Typed(Ref("", v = 3), "x").result, 0);
    EXPECT_EQ(v, 3);
    // The NXDN and dPMR lists take no off: 0 is the first entry and "off" nothing.
    for (const char* kind : {"NXDNConv", "NXDNSingle", "NXDNMulti", "dPMR", "dPMR_Ind", "dPMR_Tg"}) {
        EXPECT_EQ(Typed(Ref(kind, v = 3), "0").result, 1) << kind;
        EXPECT_EQ(v, 0) << kind;
        EXPECT_EQ(Typed(Ref(kind, v = 3), "off").result, 0) << kind;
        EXPECT_EQ(v, 3) << kind;
    }
    // One-based: the number itself, off is 0.
    EXPECT_EQ(Typed(Ref("5T", v = 3, false), "10").result, 1);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(Typed(Ref("5T", v = 3, false), "of").result, 1);
    EXPECT_EQ(v, 0);
}

TEST_F(RefEditorTest, SpaceAndBackspaceWrapOrPassThroughNoEntry) {
    MakeList(10);
    int32_t v = 9;
    // The lists that pass through "no entry": 9, off, 0 and back.
    EXPECT_EQ(Key(Ref("5T", v), kKeySpace).result, 1);
    EXPECT_EQ(v, CallListRefOff);
    // The text already belongs to the new value: stepping on from no entry reaches index 0, which
    // is shown as 1.
    EXPECT_EQ(Key(Ref("5T", v), kKeySpace).text, "1");
    EXPECT_EQ(v, 0);
    Key(Ref("5T", v), kKeyBack);
    EXPECT_EQ(v, CallListRefOff);
    Key(Ref("5T", v), kKeyBack);
    EXPECT_EQ(v, 9);
    Key(Ref("MSK", v = 4), kKeySpace);
    EXPECT_EQ(v, 5);
    // The others wrap between the ends.
    Key(Ref("All", v = 9), kKeySpace);
    EXPECT_EQ(v, 0);
    Key(Ref("NXDNConv", v = 0), kKeyBack);
    EXPECT_EQ(v, 9);
    // Without a grid keys do nothing.
    EXPECT_EQ(Run(Ref("5T", v = 9), kKeySpace, kModeDisplay, {}, false).result, 0);
    EXPECT_EQ(v, 9);
}

TEST_F(RefEditorTest, AnEmptyListKeepsTheValueButTakesATypedOff) {
    MakeList(0);
    int32_t v = 4;
    EXPECT_EQ(Key(Ref("All", v), kKeySpace).result, 0);
    EXPECT_EQ(Key(Ref("5T", v), kKeyBack).result, 0);
    EXPECT_EQ(Typed(Ref("All", v), "3").result, 0);
    EXPECT_EQ(Typed(Ref("NXDNConv", v), "0").result, 0);
    EXPECT_EQ(v, 4);
    // Off names no entry, so it can be stored without a list, and a typed 0 means the same for
    // this kind. For NXDNConv above, 0 would be the first entry, and there is none.
    EXPECT_EQ(Typed(Ref("All", v), "off").result, 1);
    EXPECT_EQ(v, CallListRefOff);
    EXPECT_EQ(Typed(Ref("All", v = 4), "0").result, 1);
    EXPECT_EQ(v, CallListRefOff);
}

TEST_F(RefEditorTest, PicksTakeTheRowAndTheDpmrListsTheirOwnEntries) {
    // Entries 0 and 2 are talk groups, 1, 3 and 5 individual, 4 a talk group.
    MakeCallList(Img(), {{}, {.individual = true}, {}, {.individual = true}, {}, {.individual = true}});
    const cmcCellObj& row2 = bench.Parse("{(%Flex_CallList_ChNo[2])}");
    const cmcCellObj& row5 = bench.Parse("{(%Flex_CallList_ChNo[5])}");
    const cmcCellObj& none = bench.Parse("{(%Flex_CallList_ChNo[32767])}");
    const cmcCellObj& other = bench.Parse("{(%Flex0[2])}");
    int32_t v = 0;
    EXPECT_EQ(Pick(Ref("dPMR_Ind", v), row2).result, 1);
    // The chooser row counts within the filtered list: the individual entries are 1, 3 and 5, so
    // row 2 is entry 5, and among the talk groups 0, 2 and 4 it is entry 4.
    EXPECT_EQ(v, 5);  // the third individual entry
    EXPECT_EQ(Pick(Ref("dPMR_Tg", v), row2).result, 1);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(Pick(Ref("dPMR", v), row2).result, 1);
    EXPECT_EQ(v, 2);
    // Past the individual entries: nothing changes.
    EXPECT_EQ(Pick(Ref("dPMR_Ind", v = 1), row5).result, 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Pick(Ref("5T", v), row2).result, 1);
    EXPECT_EQ(v, 2);
    // Row 32767 stands for no entry and is accepted, whereas row 6 below, just past the six
    // entries, is refused.
    EXPECT_EQ(Pick(Ref("5T", v), none).result, 1);
    EXPECT_EQ(v, CallListRefOff);
    // A one-based reference takes the row's entry number; the row of no entry is 0.
    EXPECT_EQ(Pick(Ref("5T", v, false), row2).result, 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(Pick(Ref("5T", v, false), none).result, 1);
    EXPECT_EQ(v, 0);
    // A row past the list names no entry.
    const cmcCellObj& row6 = bench.Parse("{(%Flex_CallList_ChNo[6])}");
    EXPECT_EQ(Pick(Ref("All", v = 1), row6).result, 0);
    EXPECT_EQ(v, 1);
    // Another option cell is not a pick of this chooser.
    EXPECT_EQ(Pick(Ref("5T", v = 1), other).result, 0);
    EXPECT_EQ(v, 1);
}

TEST_F(RefEditorTest, AllAndDpmrShowTheEntrysName) {
    MakeList(4);
    // The high bit of a name byte shows as a dot after the character, so 'B' | 0x80 reads as "B.",
    // and the control code 0x01 shows as '*'. Together the four bytes give "AB.*C".
    const uint8_t dotted[] = {'A', 'B' | 0x80, 0x01, 'C'};
    bench.EditRecord(kKindCallList, 2, [&](datCh& r) {
        r.Name.fill(0);
        std::copy(std::begin(dotted), std::end(dotted), r.Name.begin());
    });
    SetName(3, "");
    int32_t v = 2;
    EXPECT_EQ(Show(Ref("All", v)).text, "3: AB.*C");
    EXPECT_EQ(Show(Ref("dPMR", v)).text, "3: AB.*C");
    EXPECT_EQ(Show(Ref("5T", v)).text, "3");
    EXPECT_EQ(Show(Ref("All", v = 3)).text, "4: ");
    EXPECT_EQ(Show(Ref("All", v = 0)).text, "1: E0");
    EXPECT_EQ(Show(Ref("All", v = CallListRefOff)).text, "");
    // A value past the list is shown as its number only: no entry is read.
    EXPECT_EQ(Show(Ref("All", v = 7)).text, "8: ");
    // One-based: the number, the name of that entry.
    EXPECT_EQ(Show(Ref("All", v = 1, false)).text, "1: E0");
    EXPECT_EQ(Show(Ref("All", v = 0, false)).text, "0: ");
}

TEST_F(RefEditorTest, EnterOpensTheChooserOfTheKindAndCharactersBeginEditing) {
    MakeList(10);
    int32_t v = 4;
    const Outcome enter = Key(Ref("dPMR_Tg", v), kKeyEnter);
    EXPECT_EQ(enter.out, 1);
    EXPECT_EQ(enter.result, 0);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].kind, FakeCellUiPort::Kind::OptionChooser);
    EXPECT_EQ(bench.port.requests[0].start_cell_id, cells::Flex_CallList_ChNo);
    EXPECT_EQ(bench.port.requests[0].start_index, 4);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_CallList_dPMR_Tg");
    Key(Ref("5T", v, false), kKeyEnter);
    ASSERT_EQ(bench.port.requests.size(), 2u);
    // A one-based reference opens the chooser on a cell id of its own, while the sheet key still
    // depends on the kind alone.
    EXPECT_EQ(bench.port.requests[1].start_cell_id, cells::Flex_CallList_ChNo_1Base);
    EXPECT_EQ(bench.port.requests[1].sheet_key, "GI_Sheet_Sel_CallList_5T");

    const Outcome digit = Key(Ref("NXDNConv", v), '7');
    EXPECT_EQ(digit.out, 2);
    EXPECT_EQ(digit.text, "7");
    EXPECT_EQ(digit.sel_start, 1);
    EXPECT_EQ(digit.sel_length, 0);
    EXPECT_EQ(Key(Ref("All", v), 'o').out, 2);
    // These kinds have no off, so the letter o begins nothing here, while a digit does.
    EXPECT_EQ(Key(Ref("NXDNConv", v), 'o').out, kUntouched);
    EXPECT_EQ(Key(Ref("dPMR", v), 'O').out, kUntouched);
}

TEST_F(RefEditorTest, OneBasedReferenceShowsOffAndBeginsEditingOnDigitsAndO) {
    MakeList(10);
    // Looked up by key instead of spelled out, so the expectations below follow the language
    // table.
    const std::string off = TheGLang().LookupLgKey("LG_OFF");
    int32_t v = 0;
    const auto edit = [&](cmcCellCapsule& c, int* out) { return EditCallListRefOrOff(c, Img(), "5T", &v, out); };
    EXPECT_EQ(Show(edit).text, off);
    const Outcome o = Key(edit, 'o');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "o");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(Key(edit, '3').text, "3");
    v = 4;
    EXPECT_EQ(Show(edit).text, "4");
    const Outcome typed_off = Typed(edit, "off");
    EXPECT_EQ(typed_off.result, 1);
    EXPECT_EQ(v, 0);
    // The committed word is replaced by the text of the language table, since 0 is displayed that
    // way.
    EXPECT_EQ(typed_off.text, off);
    EXPECT_EQ(Typed(edit, "12").result, 1);
    // One-based, so 12 is cut to the entry number 10 and not to index 9.
    EXPECT_EQ(v, 10);

    int32_t w = 2;
    EXPECT_EQ(Show([&](cmcCellCapsule& c, int* out) { return EditCallListRefAlt(c, Img(), "All", &w, out); }).text,
              "3: E2");
}

}  // namespace
