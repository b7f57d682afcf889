/*
 * Checks how channel frequencies and tones are validated, shown and edited. The first tests call
 * the raster, band-plan and text-prefix functions directly; the rest run the frequency and tone
 * editors through the fixture, which adds the cell's alignment to each outcome. A typed frequency
 * has to reach a raster point and pass the band plan before the record changes. Receive and
 * transmit values are handled as a pair, because a receive edit carries the transmit value along
 * while both are equal. The lookups read the texts of the bench that is alive at the time, so a
 * bench must exist before they are called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/editfreq.h"
#include "common/cmcGTex.h"
#include "image/datCh.h"
#include "tests/cells/editor_calls.h"
#include "tests/support/commalocale.h"

namespace {

constexpr int kUntouched = EditorOutcome::kUntouched;

// An editor call's outcome and the alignment the editor left on the cell.
struct Outcome : EditorOutcome {
    int align = 0;
};

class FrequencyToneTest : public ::testing::Test {
protected:
    // The editor has already run when this reads the cell, because its outcome is the argument.
    // The alignment is therefore the one in force after that call.
    Outcome With(const EditorOutcome& o) { return {o, cell->HAlign}; }
    Outcome Key(const EditorFn& editor, int key) { return With(calls.Key(editor, key)); }
    Outcome Typed(const EditorFn& editor, const std::string& text) { return With(calls.Typed(editor, text)); }
    Outcome Show(const EditorFn& editor) { return With(calls.Show(editor)); }
    // The definition names the cell picked in a selection list; its index is the number of the
    // chosen entry, so "{(%Flex0[52])}" picks entry 52.
    Outcome Picked(const EditorFn& editor, const std::string& definition) {
        return With(calls.Pick(editor, bench.Parse(definition)));
    }

    CellBench bench;
    // Depends on bench, and calls depends on both, so the three members must keep this order.
    cmcCellObj* cell = &bench.Parse("{(%CL_Mch_FreqR[0])}");
    EditorCalls calls{bench, *cell};
};

// ---- Raster, band plan, prefix search ----

TEST(ChannelRaster, SnapsWithinTheTypedPrecision) {
    // -1 means refused. The zeros at the end of the value set how far the search may go:
    // 146,521,000 may move up to 146,521,999 and meets 146,521,875, which is 46,887 × 3,125, while
    // 799,999,999 has no trailing zero and may not move at all.
    const struct {
        int64_t f, want;
    } cases[] = {
        {146'520'000, 146'520'000},  // on the 2.5 kHz raster
        {146'521'200, -1},           // no raster point in 146,521,200 .. 146,521,299
        {146'521'000, 146'521'875},  // 1 kHz precision: the next raster point within 999 Hz
        {146'006'250, 146'006'250},  // on the 3.125 kHz raster
        {480'000'000, 480'000'000},
        {799'999'999, -1},
        {0, 0},
        {-5, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(SnapToChannelRaster(c.f), c.want) << c.f;
}

TEST(FrequencyLimits, TheFirstDecidingLineOfExactly21CharactersDecides) {
    // A plan line is a type digit, a colon and two nine-digit limits joined by a dash: 1 + 1 + 9 +
    // 1 + 9 = 21 characters. Type 1 refuses a frequency inside its band and type 0 accepts it.
    // When no line decides, the frequency passes, which is why the ignored lines below lead to
    // acceptance.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int64_t want;
    } cases[] = {
        {"refusing band", {"1:100000000-200000000"}, -1},
        {"accepting line first", {"0:140000000-150000000", "1:100000000-200000000"}, 146'520'000},
        {"refusing line first", {"1:140000000-150000000", "0:100000000-200000000"}, -1},
        {"20-character line ignored", {"1:10000000-200000000"}, 146'520'000},
        {"22-character line ignored", {"1:100000000-2000000000"}, 146'520'000},
        {"other type does not decide", {"2:100000000-200000000", "1:100000000-200000000"}, -1},
        {"band not holding f", {"1:150000000-200000000"}, 146'520'000},
        {"empty line ends the plan", {"", "1:100000000-200000000"}, 146'520'000},
        {"\"#\" ends the plan", {"#", "1:100000000-200000000"}, 146'520'000},
        {"garbled line ignored", {"1:1000x0000-200000000", "1-100000000:200000000"}, 146'520'000},
        {"band edges belong to it", {"1:146520000-146520000"}, -1},
    };
    for (const auto& c : cases) {
        // The case's lines go between the plan's own section header and the next one, so the plan
        // ends there even when no line of the case ends it.
        std::vector<std::string> lines = {"#GI_Sys_FCL"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("#GI_Next");
        // FilterByFrequencyLimits takes no text source, so this bench has to be built with the
        // case's lines first and stay alive during the call.
        CellBench bench(lines);
        EXPECT_EQ(FilterByFrequencyLimits(146'520'000), c.want) << c.name;
    }
}

TEST(FrequencyLimits, TheShippedBandPlanHasOnlyLinesOf21Characters) {
    CellBench bench;
    int lines = 0;
    for (int n = 0;; ++n) {
        const std::string line = LookupText("GI_Sys_FCL", n);
        // Stops under the same conditions that end a plan in the test above: an empty line or one
        // that starts with '#'.
        if (line.empty() || line[0] == '#') break;
        // A line of another length would be ignored without notice, and its band would no longer
        // be accepted or refused.
        EXPECT_EQ(line.size(), 21u) << line;
        ++lines;
    }
    // Without this check an empty plan would pass, since the loop would compare nothing.
    EXPECT_GT(lines, 0);
    EXPECT_EQ(FilterByFrequencyLimits(146'520'000), 146'520'000);
    EXPECT_EQ(FilterByFrequencyLimits(480'000'000), 480'000'000);
}

TEST(TextItemPrefix, CountsTheItemsThatBeginWithTheTypedText) {
    // Items are numbered through both lines, Alpha 0 to Delta 4. "Beyond" also begins with b but
    // stands in the next section, so "b" must still count 2 matches.
    CellBench bench({"#GI_Test_Items", "Alpha,Beta,Bravo", "Charlie,Delta", "#GI_Next", "Beyond"});
    const struct {
        const char* typed;
        int matches, first;
    } cases[] = {
        {"b", 2, 1},          // ambiguous one letter
        {"br", 1, 2},         // a longer prefix
        {" alpha ", 1, 0},    // trimmed, letter case ignored
        {"DELTA", 1, 4},      // numbered across the lines
        {"alphabet", 0, 0},   // longer than every item
        {"", 0, 0},
        {"x", 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, which shows that the function sets the index to 0
        // even when nothing matches.
        int first = -7;
        EXPECT_EQ(FindTextItemByPrefix("GI_Test_Items", c.typed, &first), c.matches) << c.typed;
        EXPECT_EQ(first, c.first) << c.typed;
    }
}

// ---- Frequencies ----

TEST_F(FrequencyToneTest, CommittedFrequenciesSnapPassTheBandsAndSetUpANewRecord) {
    ScopedCommaLocale comma;  // read and shown without the locale
    // The transmit frequency is derived from the receive one. 146.52 with an offset of 5 MHz gives
    // 151.52, but 480 with the same argument gives 483, so the passed offset is not used as it is
    // in that band. Refused rows leave both frequencies at 0.
    const struct {
        const char* typed;
        int32_t offset;
        int result;
        int32_t rx, tx;
    } cases[] = {
        {"146.52", 0, 1, 146'520'000, 146'520'000},
        {"146.52", 5'000'000, 1, 146'520'000, 151'520'000},
        {"480", 5'000'000, 1, 480'000'000, 483'000'000},
        {"146.5212", 0, 0, 0, 0},  // no raster point
        {"900", 0, 0, 0, 0},       // kept at 799,999,999.5, on no raster point
        {"300", 0, 0, 0, 0},       // refused by the shipped band plan
        {"abc", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        datCh rec;
        // Marks the record as new. An accepted frequency has to set Present to 1 and a refused one
        // must leave it at 0, so the expected result serves for both checks.
        rec.Present = 0;
        const Outcome o = Typed([&](cmcCellCapsule& cap, int* out) {
            return EditFrequency(cap, RepeaterFrequencies(rec), true, c.offset, out);
        }, c.typed);
        EXPECT_EQ(o.result, c.result) << c.typed;
        EXPECT_EQ(rec.RptRxFreq, c.rx) << c.typed;
        EXPECT_EQ(rec.RptTxFreq, c.tx) << c.typed;
        EXPECT_EQ(rec.Present, c.result) << c.typed;
        // Reads an accepted frequency back: six decimals with a point, even under the comma
        // locale.
        if (c.result == 1) {
            EXPECT_EQ(Show([&](cmcCellCapsule& cap, int* out) {
                          return EditFrequency(cap, RepeaterFrequencies(rec), true, c.offset, out);
                      }).text,
                      c.typed == std::string("480") ? "480.000000" : "146.520000");
        }
    }
}

TEST_F(FrequencyToneTest, ShownFrequenciesAreClamped) {
    datCh rec;
    // Just above the highest frequency that can be shown, so the text is held at 799.999950.
    rec.RxFreq = 800'000'000;
    rec.TxFreq = 146'520'000;
    rec.Present = 1;
    Outcome o = Show([&](cmcCellCapsule& cap, int* out) { return EditChannelFrequency(cap, rec, true, out); });
    EXPECT_EQ(o.text, "799.999950");
    EXPECT_EQ(o.align, 2);
    EXPECT_EQ(o.result, 0);

    rec.RxFreq = -5;
    o = Show([&](cmcCellCapsule& cap, int* out) { return EditChannelFrequency(cap, rec, true, out); });
    EXPECT_EQ(o.text, "");  // a receive frequency of 0 (after the clamp) shows nothing
}

TEST_F(FrequencyToneTest, TransmitFollowsReceiveOnlyWhileEqualAndShowsArrowCentred) {
    datCh rec;
    rec.Present = 1;
    rec.RxFreq = rec.TxFreq = 146'520'000;
    // The flag selects the side: true edits the receive frequency, false the transmit one. Both
    // editors get the whole record, since each needs the other side.
    auto rx = [&](cmcCellCapsule& cap, int* out) { return EditChannelFrequency(cap, rec, true, out); };
    auto tx = [&](cmcCellCapsule& cap, int* out) { return EditChannelFrequency(cap, rec, false, out); };

    Outcome o = Show(tx);
    // The arrow stands for "same as receive" and replaces the digits while both frequencies are
    // equal.
    EXPECT_EQ(o.text, "<-");
    EXPECT_EQ(o.align, 1);

    // Equality has to be judged before the receive value is overwritten; compared afterwards, 147
    // and 146.52 would differ and transmit would stay behind.
    EXPECT_EQ(Typed(rx, "147").result, 1);
    EXPECT_EQ(rec.RxFreq, 147'000'000);
    EXPECT_EQ(rec.TxFreq, 147'000'000);

    // Separates the two frequencies, so the next receive edit has to leave transmit at 150 MHz.
    rec.TxFreq = 150'000'000;
    EXPECT_EQ(Typed(rx, "146").result, 1);
    EXPECT_EQ(rec.RxFreq, 146'000'000);
    EXPECT_EQ(rec.TxFreq, 150'000'000);
    o = Show(tx);
    EXPECT_EQ(o.text, "150.000000");
    // The same cell was centred for the arrow before, so showing digits has to set the alignment
    // again.
    EXPECT_EQ(o.align, 2);
}

TEST_F(FrequencyToneTest, KeysBeginInPlaceEditing) {
    datCh rec;
    rec.Present = 1;
    rec.RxFreq = 146'520'000;
    rec.TxFreq = 151'000'000;
    auto rx = [&](cmcCellCapsule& cap, int* out) { return EditChannelFrequency(cap, rec, true, out); };
    auto tx = [&](cmcCellCapsule& cap, int* out) { return EditChannelFrequency(cap, rec, false, out); };

    // '=' offers the receive frequency as the text of the transmit cell, fully selected. The
    // stored 151 MHz stays until that text is committed.
    Outcome o = Key(tx, '=');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "146.520000");
    EXPECT_EQ(o.sel_start, 0);
    EXPECT_EQ(o.sel_length, 10);
    EXPECT_EQ(rec.TxFreq, 151'000'000);

    o = Key(rx, '=');  // only the transmit cell takes '='
    EXPECT_EQ(o.out, kUntouched);

    o = Key(rx, '.');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "146.520000");
    // The caret stands after the point, and nothing is selected, so the decimals are not replaced
    // by the next digit.
    EXPECT_EQ(o.sel_start, 4);
    EXPECT_EQ(o.sel_length, 0);

    o = Key(rx, '7');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "7");
    EXPECT_EQ(o.sel_start, 1);

    // Frequencies have no stepping: Space and Backspace begin editing with the full text, as Enter
    // does, and change nothing themselves.
    for (int key : {int(kKeyEnter), int(kKeySpace), int(kKeyBack)}) {
        o = Key(rx, key);
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, "146.520000");
        EXPECT_EQ(o.sel_length, 10);
        EXPECT_EQ(o.result, 0);
    }

    rec.RxFreq = 0;
    o = Key(rx, kKeyEnter);
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "");

    auto capsule = bench.MakeCapsule(*cell, false);  // no grid: no key is acted on
    capsule->Key = kKeyEnter;
    int out = kUntouched;
    EditChannelFrequency(*capsule, rec, true, &out);
    EXPECT_EQ(out, kUntouched);
}

// ---- Tones ----

struct ToneCall {
    ToneCode rx, tx;
};

TEST_F(FrequencyToneTest, TypedDigitalCodesAndToneNames) {
    // Codes are read as octal, so "023" is 2 × 8 + 3 = 19, and a text that is no code is tried as
    // a tone name. Refused rows keep the starting tone 5 and have no text to show. Choosing a tone
    // name clears the digital fields, while "of" also resets the tone number to 0.
    const struct {
        const char* typed;
        int result;
        uint8_t on, dcs, inv;
        uint16_t code, ctcss;
        const char* shown;
    } cases[] = {
        {"023i", 1, 1, 1, 1, 19, 5, "023i"},  // the tone number stays beside the code
        {"023", 1, 1, 1, 0, 19, 5, "023N"},
        {" 754n ", 1, 1, 1, 0, 0754, 5, "754N"},
        {"083", 0, 1, 0, 0, 0, 5, nullptr},    // 8 is no octal digit, no tone name either
        {"67", 1, 1, 0, 0, 0, 2, "67.0"},     // a unique tone name
        {"1", 0, 1, 0, 0, 0, 5, nullptr},     // one letter that begins several names
        {"10", 1, 1, 0, 0, 0, 14, "100.0"},   // a longer text takes the first
        {"of", 1, 0, 0, 0, 0, 0, "OFF"},
    };
    for (const auto& c : cases) {
        ToneCall t;
        t.rx.On = 1;
        t.rx.CtcssNo = 5;
        // Both sides start equal, which makes the transmit tone follow in the accepted rows and
        // stay equal in the refused ones.
        t.tx = t.rx;
        const Outcome o = Typed([&](cmcCellCapsule& cap, int* out) {
            return EditChannelTone(cap, t.rx, t.tx, true, out);
        }, c.typed);
        EXPECT_EQ(o.result, c.result) << c.typed;
        EXPECT_EQ(t.rx.On, c.on) << c.typed;
        EXPECT_EQ(t.rx.Dcs, c.dcs) << c.typed;
        EXPECT_EQ(t.rx.DcsInv, c.inv) << c.typed;
        EXPECT_EQ(t.rx.DcsCode, c.code) << c.typed;
        EXPECT_EQ(t.rx.CtcssNo, c.ctcss) << c.typed;
        EXPECT_EQ(t.tx, t.rx) << c.typed;  // the transmit tone was equal and follows
        if (c.shown != nullptr) {
            const Outcome shown = Show([&](cmcCellCapsule& cap, int* out) {
                return EditChannelTone(cap, t.rx, t.tx, true, out);
            });
            EXPECT_EQ(shown.text, c.shown) << c.typed;
            EXPECT_EQ(shown.align, 2);
        }
    }
}

TEST(ToneNames, ANameAtTheDigitalEntryOrAboveIsNoTone) {
    std::vector<std::string> lines = {"#GI_AppItem_Ctcss"};
    std::string items;
    // Fills entries 0 to 52, so that ZZTOP becomes entry 53, the position of the digital code
    // entry. "ZZ" matches it uniquely and must still be refused.
    for (int i = 0; i < 53; ++i) items += "T" + std::to_string(i) + ",";
    lines.push_back(items + "ZZTOP");
    lines.push_back("#GI_Next");
    CellBench bench(lines);
    const cmcCellObj& cell = bench.Parse("{(%CL_Mch_CTone_R[0])}");
    auto capsule = bench.MakeCapsule(cell, true);
    capsule->Mode = kModeTyped;
    capsule->InputText = "ZZ";
    ToneCode rx, tx;
    // out may be null here, for the refused name as well as for the accepted one.
    EXPECT_EQ(EditChannelTone(*capsule, rx, tx, true, nullptr), 0);
    EXPECT_EQ(rx, ToneCode{});
    capsule->InputText = "T52";  // the off item
    rx.On = 1;
    EXPECT_EQ(EditChannelTone(*capsule, rx, tx, true, nullptr), 1);
    EXPECT_EQ(rx.On, 0);
}

TEST_F(FrequencyToneTest, SpaceTogglesTheInversionOfADigitalCode) {
    ToneCall t;
    // Receive stays at its default, so the transmit tone differs and shows its own code, not the
    // arrow.
    t.tx.On = t.tx.Dcs = 1;
    t.tx.DcsCode = 023;
    auto tx = [&](cmcCellCapsule& cap, int* out) { return EditChannelTone(cap, t.rx, t.tx, false, out); };
    Outcome o = Key(tx, kKeySpace);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(t.tx.DcsInv, 1);
    EXPECT_EQ(o.text, "023i");
    // Inversion has two states, so Backspace also toggles it, and the code itself is not stepped.
    o = Key(tx, kKeyBack);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(t.tx.DcsInv, 0);
    EXPECT_EQ(t.tx.DcsCode, 023);
    EXPECT_EQ(t.tx.Dcs, 1);
}

TEST_F(FrequencyToneTest, StepsPicksAndTheArrowOfAnEqualTransmitTone) {
    ToneCall t;
    t.rx.On = 1;
    t.rx.CtcssNo = 5;
    t.tx = t.rx;
    auto rx = [&](cmcCellCapsule& cap, int* out) { return EditChannelTone(cap, t.rx, t.tx, true, out); };
    auto tx = [&](cmcCellCapsule& cap, int* out) { return EditChannelTone(cap, t.rx, t.tx, false, out); };

    EXPECT_EQ(Key(rx, kKeySpace).result, 1);  // stepping the receive tone while equal changes both
    EXPECT_EQ(t.rx.CtcssNo, 6);
    EXPECT_EQ(t.tx, t.rx);

    Outcome o = Show(tx);
    EXPECT_EQ(o.text, "<-");
    EXPECT_EQ(o.align, 1);

    EXPECT_EQ(Key(tx, kKeySpace).result, 1);  // the transmit tone steps alone
    // Stepping starts from the stored 6, although the cell was showing the arrow.
    EXPECT_EQ(t.tx.CtcssNo, 7);
    EXPECT_EQ(t.rx.CtcssNo, 6);

    o = Picked(rx, "{(%Flex0[52])}");  // OFF
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(t.rx.On, 0);
    // Picking OFF resets the tone number as well as the switch.
    EXPECT_EQ(t.rx.CtcssNo, 0);
    EXPECT_EQ(Show(rx).text, "OFF");

    o = Picked(rx, "{(%Flex1[3])}");  // another list's pick
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(t.rx.On, 0);

    o = Key(rx, kKeyEnter);
    EXPECT_EQ(o.out, 1);
    // Has to hold before requests[0] is read. It also shows that the earlier steps and picks
    // opened no sheet.
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_Mch_CTone");
    EXPECT_EQ(bench.port.requests[0].start_cell_id, cells::Flex0);
    // The list opens on the current state; the tone is off, so that is entry 52.
    EXPECT_EQ(bench.port.requests[0].start_index, 52);

    o = Key(rx, 'x');  // a printable key begins in-place editing with it
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "x");
}

TEST_F(FrequencyToneTest, TheDigitalCodeEntryOpensTheInPlaceEditorThroughTheHook) {
    // Static so that the hook's lambda can reach it without a capture. It outlives the test, hence
    // the clear before use.
    static std::vector<std::string> seen;
    seen.clear();
    ToneCall t;
    t.rx.On = t.rx.Dcs = 1;
    t.rx.DcsCode = 0143;
    // Plays the answer of a selection list with entry 53 chosen. The capsule gets a plain pointer
    // to it, so it must live until the editor returns.
    auto answer = bench.MakeCapsule(bench.Parse("{(%FlexDtcs[53])}"), false);
    auto capsule = bench.MakeCapsule(*cell, true);
    capsule->Mode = kModePick;
    capsule->Answer = answer.get();
    capsule->EditHook.fn = [](void*, cmcCellCapsule& c, int) { seen.push_back(c.Text); };
    int out = kUntouched;
    EXPECT_EQ(EditChannelTone(*capsule, t.rx, t.tx, true, &out), 0);
    ASSERT_EQ(seen.size(), 1u);
    // The code is offered in octal with its polarity letter and all 4 characters selected.
    // Choosing the entry commits nothing: the result is 0 and the code is unchanged.
    EXPECT_EQ(seen[0], "143N");
    EXPECT_EQ(capsule->SelLength, 4);
    EXPECT_EQ(t.rx.DcsCode, 0143);
}

}  // namespace
