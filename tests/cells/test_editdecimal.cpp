/*
 * Exercises the decimal cell editors: EditDecimal, its variant with an OFF position, the editor
 * that scales by a divisor, and that editor's byte form. The fixture binds an editor and its
 * settings to a variable of the test, and EditorCalls runs the result as a typed commit, a display
 * or a key press. Each test then checks both the returned outcome and the variable. The variable
 * keeps its value between calls, so the steps inside a test depend on their order. A comma locale
 * is held for the fixture's lifetime, yet texts are read and shown with a point.
 */
#include <gtest/gtest.h>

#include "cells/calllistcover.h"
#include "cells/editdecimal.h"
#include "common/fatal.h"
#include "tests/cells/calllist_bench.h"
#include "tests/cells/editor_calls.h"
#include "tests/support/commalocale.h"

namespace {

// The value left in out when an editor wrote nothing there. It tells an ignored key from one that
// began editing, which gives 2.
constexpr int kUntouched = EditorOutcome::kUntouched;

// Settings for one EditDecimal call. The limits are in shown units, while the value and the step
// are in stored ones: kTone's 250.0 to 3300.0 is a stored 2500 to 33000, and kMillionths' step of
// 25000 is 0.025.
struct DecimalKind {
    int p, q;
    double lowest, highest;
    int s;
    bool stepping;
};
constexpr DecimalKind kTone{1, 1, 250.0, 3300.0, 1, true};
constexpr DecimalKind kMillionths{6, 4, -99.975, 99.975, 25000, true};
constexpr DecimalKind kWhole{0, 3, 0, 60.0, 1, false};
constexpr DecimalKind kHundredths{2, 3, 0.01, 0.3, 1, false};

class DecimalTest : public ::testing::Test {
protected:
    // Adds a text section with the word OFF to the call-list texts; the scaled-decimal cases
    // expect that word for a stored 0 when off_at_zero is set.
    DecimalTest()
        : bench([] {
              auto texts = CallListTexts();
              texts.insert(texts.end(), {"#GI_AppInd_TimerOff", "OFF"});
              return texts;
          }()),
          calls(bench, bench.Parse("{(%CL_Mch_RxNac[0])}")) {}

    // The settings are captured by copy because some tests pass a braced temporary. The value is
    // captured by reference, so it must outlive the returned editor.
    EditorFn Decimal(int32_t& v, const DecimalKind& k, bool clear_first = false) {
        return [&v, k, clear_first](cmcCellCapsule& cap, int* out) {
            return EditDecimal(cap, &v, k.p, k.q, k.lowest, k.highest, k.s, k.stepping, clear_first, out);
        };
    }
    // Unlike in Decimal, the limits here are stored units: with a divisor of 10, an upper limit of
    // 7999 stands for 799.9.
    EditorFn Scaled(int32_t& v, int a, int lo, int hi, bool off_at_zero, int z) {
        return [&v, a, lo, hi, off_at_zero, z](cmcCellCapsule& cap, int* out) {
            return EditScaledDecimal(cap, &v, a, lo, hi, off_at_zero, z, out);
        };
    }

    // Declared first, so the locale is already in place when the bench is built and is restored
    // after the other members are gone.
    ScopedCommaLocale comma;
    CellBench bench;
    // Must stay below bench, because its initializer parses a cell with the bench and members are
    // built in declaration order.
    EditorCalls calls;
};

}  // namespace

TEST_F(DecimalTest, CommitsRoundCutToTheStepAndClamp) {
    struct Case {
        DecimalKind kind;
        const char* typed;
        int result;
        int32_t want;
    };
    // A commit scales, rounds halves up, cuts to the step and then clamps. 260.05 is 2600.5 tenths
    // and gives 2601; 0.037 is 37000 millionths and gives 25000, and its negative gives -25000,
    // not -50000. A comma and letters are skipped, so "1,5 kHz" reads as 15 and clamps to 2500. A
    // lone sign or point counts as 0, while a text with neither digit, sign nor point is refused.
    // 123456789 must clamp although its scaled value does not fit in 32 bits.
    const Case cases[] = {
        {kTone, "3300.04", 1, 33000},   {kTone, "5000", 1, 33000},     {kTone, "12", 1, 2500},
        {kTone, "260.05", 1, 2601},     {kTone, "260.04", 1, 2600},    {kTone, "1,5 kHz", 1, 2500},
        {kTone, "-", 1, 2500},          {kTone, ".", 1, 2500},         {kTone, "Hz", 0, 7},
        {kTone, "", 0, 7},              {kMillionths, "0.037", 1, 25000}, {kMillionths, "-0.037", 1, -25000},
        {kMillionths, "-", 1, 0},       {kMillionths, "1.2345678", 1, 1225000},
        {kMillionths, "123456789", 1, 99975000}, {kMillionths, "-99.975", 1, -99975000},
        {kWhole, "7.5", 1, 8},          {kWhole, "7.49", 1, 7},        {kWhole, "-7.5", 1, 0},
        {kHundredths, "0.285", 1, 29},  {kHundredths, "0.004", 1, 1},  {kHundredths, "9", 1, 30},
    };
    for (const Case& c : cases) {
        // 7 lies below kTone's stored minimum of 2500, so finding it unchanged shows that a
        // refused text does not clamp the value either.
        int32_t v = 7;
        const EditorOutcome o = calls.Typed(Decimal(v, c.kind), c.typed);
        EXPECT_EQ(o.result, c.result) << '"' << c.typed << "\" p" << c.kind.p;
        EXPECT_EQ(v, c.want) << '"' << c.typed << "\" p" << c.kind.p;
    }
}

TEST_F(DecimalTest, ShowsTheStoredDigits) {
    struct Case {
        DecimalKind kind;
        int32_t v;
        const char* shown;
    };
    // Extra digits are cut, not rounded: 1234567 shows 1.2345 and 1999 shows 1. Padding brings the
    // part before the point to three characters, and 3300.0 simply runs longer.
    const Case cases[] = {
        {kTone, 2500, "250.0"},          {kTone, 33000, "3300.0"},        {kMillionths, -25000, " -0.0250"},
        {kMillionths, -12025000, "-12.0250"}, {kMillionths, 99975000, " 99.9750"}, {kMillionths, 1234567, "  1.2345"},
        {kWhole, 7, "  7.000"},          {kHundredths, 29, "  0.290"},    {{3, 0, 0, 10, 1, true}, 1999, "  1"},
    };
    for (const Case& c : cases) {
        int32_t v = c.v;
        const EditorOutcome o = calls.Show(Decimal(v, c.kind));
        EXPECT_EQ(o.text, c.shown) << c.v;
        EXPECT_EQ(o.sel_start, 0);
        // The selection covers the padding as well as the digits.
        EXPECT_EQ(o.sel_length, static_cast<int>(std::string(c.shown).size()));
    }
}

TEST_F(DecimalTest, KeysStepWrapOrBeginEditing) {
    int32_t v = 33000;
    EXPECT_EQ(calls.Key(Decimal(v, kTone), kKeySpace).result, 1);
    EXPECT_EQ(v, 2500);
    EXPECT_EQ(calls.Key(Decimal(v, kTone), kKeyBack).result, 1);
    EXPECT_EQ(v, 33000);
    v = -99975000;
    calls.Key(Decimal(v, kMillionths), kKeyBack);
    EXPECT_EQ(v, 99975000);

    // '.' keeps the text and puts the caret after the point, the rest selected.
    v = 2505;
    EditorOutcome o = calls.Key(Decimal(v, kTone), '.');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "250.5");
    EXPECT_EQ(o.sel_start, 4);
    EXPECT_EQ(o.sel_length, 1);
    // Without a point in the text the caret goes to its end. The 2505 is above this kind's limit
    // of 100 and is still offered unclamped.
    o = calls.Key(Decimal(v, {0, 0, 0, 100, 1, true}), '.');
    EXPECT_EQ(o.text, "2505");
    EXPECT_EQ(o.sel_start, 4);
    EXPECT_EQ(o.sel_length, 0);

    // Without stepping Space begins editing, Backspace does nothing; clear first empties.
    v = 7;
    // The text for editing drops the display padding: "7.000" has 5 characters, where the display
    // shows 7.
    o = calls.Key(Decimal(v, kWhole), kKeySpace);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "7.000");
    EXPECT_EQ(o.sel_length, 5);
    o = calls.Key(Decimal(v, kWhole), kKeyBack);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, kUntouched);
    EXPECT_EQ(v, 7);
    o = calls.Key(Decimal(v, kWhole, true), kKeyEnter);
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "");
    // '-' begins editing even though kTone has no negative values; the commit clamps later.
    for (int key : {'4', '-'}) {
        o = calls.Key(Decimal(v, kTone), key);
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, std::string(1, static_cast<char>(key)));
        EXPECT_EQ(o.sel_start, 1);
    }
    EXPECT_EQ(calls.Key(Decimal(v, kTone), 'o').out, kUntouched);
    // Without a grid keys do nothing.
    o = calls.Show(Decimal(v, kTone));
    EXPECT_EQ(v, 7);
}

TEST_F(DecimalTest, OffJoinsTheCycleOnlyWhileAnotherEntryKeepsTheToneOn) {
    cmcEeprom& image = bench.document.document;
    const cmcCellObj& second_entry = bench.Parse("{(%CL_Mch_RxNac[1])}");
    // Moves the calls from entry 0, set by the fixture, to entry 1. It has to come before the key
    // presses, because the OFF rule looks at the entries other than the edited one.
    calls.SetCell(second_entry);
    auto editor = [](int32_t& flag, int32_t& v) {
        return [&flag, &v](cmcCellCapsule& cap, int* out) {
            return EditDecimalOrOff(cap, &flag, &v, 1, 1, 250.0, 3300.0, 1, true, false, out);
        };
    };
    for (int option : {6, 10}) bench.document.SetOption(option, true);  // 2-tone, 2-tone/5-tone
    // Entry 0 has its tone off: entry 1 is the only one on, so off is never reached.
    MakeCallList(image, {{.two_tone_off = true}, {}});
    // Confirms the precondition; without it the steps below would not show that OFF is skipped.
    ASSERT_FALSE(HasOtherTwoToneOn(image, 1));
    int32_t flag = 0;
    int32_t v = 33000;
    EXPECT_EQ(calls.Key(editor(flag, v), kKeySpace).result, 1);
    EXPECT_EQ(v, 2500);
    EXPECT_EQ(flag, 0);

    // Entry 0 keeps its tone on: Space at the top switches off, the next Space gives the lowest.
    MakeCallList(image, {{}, {}});
    v = 33000;
    calls.Key(editor(flag, v), kKeySpace);
    EXPECT_EQ(flag, 1);
    // Switching off leaves the number alone. Leaving OFF then picks the end by direction: Space
    // gives 2500, Backspace 33000.
    EXPECT_EQ(v, 33000);
    calls.Key(editor(flag, v), kKeySpace);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 2500);
    calls.Key(editor(flag, v), kKeyBack);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(v, 2500);
    calls.Key(editor(flag, v), kKeyBack);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 33000);
    // 'o' begins editing; the commit reads no letters and leaves the flag to its own editor.
    EXPECT_EQ(calls.Key(editor(flag, v), 'o').out, 2);
    flag = 1;
    EXPECT_EQ(calls.Typed(editor(flag, v), "off 300").result, 1);
    EXPECT_EQ(v, 3000);
    EXPECT_EQ(flag, 1);
}

TEST_F(DecimalTest, ScaledDecimalCommitsShowsAndSteps) {
    struct Case {
        int a, lo, hi;
        bool off;
        const char* typed;
        int result;
        int32_t want;
    };
    // 1.26 × 10 = 12.6 is stored as 12, yet 0.0995 × 1000 = 99.5 gives 100, so neither one plain
    // rounding nor one plain cut meets both rows. "off" stores 0 although the lower limit is 1,
    // while a typed 0 clamps to 1.
    const Case cases[] = {
        {10, 1, 7999, true, "1.26", 1, 12},  {10, 1, 7999, true, "off", 1, 0},   {10, 1, 7999, true, "OF", 1, 0},
        {10, 1, 7999, true, "0", 1, 1},      {10, 1, 7999, true, "9999", 1, 7999}, {10, 1, 7999, true, "x", 0, 5},
        {10, 1, 7999, true, ".", 1, 1},      {20, 0, 100, false, "2.5", 1, 50},   {1000, 1, 255, false, "0,2", 1, 255},  // the comma is dropped: 02
        {1000, 1, 255, false, "0.0995", 1, 100}, {10, 1, 7999, true, "1,5", 1, 150},
    };
    for (const Case& c : cases) {
        int32_t v = 5;
        const EditorOutcome o = calls.Typed(Scaled(v, c.a, c.lo, c.hi, c.off, 2), c.typed);
        EXPECT_EQ(o.result, c.result) << '"' << c.typed << '"';
        EXPECT_EQ(v, c.want) << '"' << c.typed << '"';
    }

    // Trailing zeros go, up to the given number: 20 over 10 is 2.000 with z 0 and 2.0 with z 2.
    // With z 9 the point goes too.
    const struct {
        int a, z;
        int32_t v;
        bool off;
        const char* shown;
    } shows[] = {
        {10, 2, 15, false, "  1.5"}, {10, 2, 20, false, "  2.0"}, {10, 0, 20, false, "  2.000"},
        {10, 2, 0, true, "OFF"},     {10, 2, 0, false, "  0.0"},  {20, 0, 7, false, "  0.350"},
        {1000, 2, 255, false, "  0.255"}, {1, 2, 12, false, " 12.0"}, {10, 9, 20, false, "  2"},
    };
    for (const auto& s : shows) {
        int32_t v = s.v;
        EXPECT_EQ(calls.Show(Scaled(v, s.a, 0, 9999, s.off, s.z)).text, s.shown) << s.v << " z" << s.z;
    }

    int32_t v = 7999;
    EXPECT_EQ(calls.Key(Scaled(v, 10, 1, 7999, true, 2), kKeySpace).result, 1);
    // The wrap lands on the lower limit 1, so stepping passes over the stored 0 that means OFF.
    EXPECT_EQ(v, 1);
    EXPECT_EQ(calls.Key(Scaled(v, 10, 1, 7999, true, 2), kKeyBack).result, 1);
    EXPECT_EQ(v, 7999);
    v = 0;
    EditorOutcome o = calls.Key(Scaled(v, 10, 0, 7999, true, 2), kKeyEnter);
    EXPECT_EQ(o.out, 2);
    // Editing starts from the digits, although the display of this 0 would be OFF.
    EXPECT_EQ(o.text, "0.0");
    for (int key : {'1', '.', 'o', 'O'}) EXPECT_EQ(calls.Key(Scaled(v, 10, 0, 7999, true, 2), key).out, 2);
    EXPECT_EQ(calls.Key(Scaled(v, 10, 0, 7999, true, 2), '-').out, kUntouched);
    // A divisor of 0 is a defect in the caller and must throw, not show a text.
    EXPECT_THROW(calls.Show(Scaled(v, 0, 0, 10, false, 0)), FatalDefectError);
}

TEST_F(DecimalTest, ScaledDecimalByteWritesOnlyOnAChange) {
    uint8_t byte = 200;
    auto editor = [&](cmcCellCapsule& cap, int* out) { return EditScaledDecimalByte(cap, &byte, 100, false, out); };
    EXPECT_EQ(calls.Show(editor).text, "  2.000");
    EXPECT_EQ(calls.Typed(editor, "x").result, 0);
    EXPECT_EQ(byte, 200);
    EXPECT_EQ(calls.Typed(editor, "9").result, 1);
    // 9 × 100 = 900 does not fit the byte and is clamped to 255, not wrapped to 132.
    EXPECT_EQ(byte, 255);
    EXPECT_EQ(calls.Key(editor, kKeySpace).result, 1);
    EXPECT_EQ(byte, 0);
}
