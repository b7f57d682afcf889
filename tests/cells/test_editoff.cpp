/*
 * Checks fields that can be switched to OFF, where a flag of 1 means OFF and 0 means that the
 * value counts. The value's editor goes first and leaves its text and out code; the flag editor
 * takes that code as its last argument and decides whether OFF, an empty text or the value's text
 * is shown. StepOutOfOff then supplies a value when a step has ended OFF. The remaining tests
 * cover the editor for minutes and seconds, which has an OFF display of its own, and a scaled
 * count.
 */
#include <gtest/gtest.h>

#include "cells/editoff.h"
#include "common/fatal.h"
#include "tests/cells/editor_calls.h"
#include "tests/support/commalocale.h"

namespace {

constexpr int kUntouched = EditorOutcome::kUntouched;

class OffFlagTest : public ::testing::Test {
protected:
    // The bench is given the text OFF that the display checks expect. It must be declared before
    // calls, which is built from it.
    OffFlagTest() : bench({"#GI_AppInd_TimerOff", "OFF"}), calls(bench, bench.Parse("{(%CL_Mch_RxNac[0])}")) {}

    CellBench bench;
    EditorCalls calls;
};

}  // namespace

TEST_F(OffFlagTest, TypedFlagReadsTheWordOffAndAnEmptyText) {
    // The word counts from two letters on and in either case: "of" is OFF, "o" is not, and "xoff"
    // fails for its leading letter. A blank text also means OFF, whereas 0 is an ordinary value.
    const struct {
        const char* typed;
        int want;
    } cases[] = {{"OFF", 1}, {"of", 1}, {"", 1}, {"  ", 1}, {"o", 0}, {"0", 0}, {"12", 0}, {"xoff", 0}};
    for (const auto& c : cases) {
        // Both starting flags are tried because a commit gives result 1 even when the flag already
        // had the wanted value.
        for (int start : {0, 1}) {
            int32_t flag = start;
            const EditorOutcome o = calls.Typed([&](cmcCellCapsule& cap, int*) {
                return EditOffFlagTyped(cap, &flag, 0);
            }, c.typed);
            EXPECT_EQ(flag, c.want) << '"' << c.typed << '"';
            EXPECT_EQ(o.result, 1);
        }
    }
}

TEST_F(OffFlagTest, TypedFlagSwitchesOnWhenAValueIsTypedAndLeavesStepsToTheValue) {
    for (int key : {'5', 'o', 'O'}) {
        int32_t flag = 1;
        // The last argument 2 is the out code of a value editor that has begun editing in place.
        // That clears the flag and leaves the typed character as the text.
        const EditorOutcome o = calls.Key([&](cmcCellCapsule& cap, int*) { return EditOffFlagTyped(cap, &flag, 2); },
                                          key);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(o.text, std::string(1, static_cast<char>(key)));
        EXPECT_EQ(o.sel_start, 1);
        EXPECT_EQ(o.sel_length, 0);
    }
    for (int key : {int(kKeySpace), int(kKeyBack), int('x')}) {
        int32_t flag = 1;
        // With 0 no editing has begun, so the flag stays at 1. EditOffFlag differs here: it takes
        // a step as the way out of OFF.
        const EditorOutcome o = calls.Key([&](cmcCellCapsule& cap, int*) { return EditOffFlagTyped(cap, &flag, 0); },
                                          key);
        EXPECT_EQ(o.result, 0) << key;
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(o.text, "OFF");
    }
}

TEST_F(OffFlagTest, PickedFieldFlagSwitchesOnByStepsAndOffByAnEmptyText) {
    int32_t flag = 1;
    // One flag runs through the calls below: Back takes it from 1 to 0, an empty text sets it
    // again and "7" clears it.
    auto editor = [&](cmcCellCapsule& cap, int*) { return EditOffFlag(cap, &flag, 0); };
    EXPECT_EQ(calls.Show(editor).text, "OFF");
    EXPECT_EQ(calls.Key(editor, kKeyBack).result, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(calls.Typed(editor, "").result, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(calls.Typed(editor, "7").result, 1);
    EXPECT_EQ(flag, 0);
    flag = 1;
    // A display without a grid changes nothing, whatever the key says.
    EXPECT_EQ(calls.Key(editor, 'x').result, 0);
    EXPECT_EQ(flag, 1);
}

TEST_F(OffFlagTest, OffDisplayGivesWayToInPlaceEditing) {
    int32_t flag = 1;
    // The value's editor has begun editing with Enter: the editing starts from an empty text.
    EditorOutcome o = calls.Key([&](cmcCellCapsule& cap, int*) {
        // Setting the text first plays the part of the value's editor, whose output the flag
        // editor may keep or replace.
        cap.Text = "250.0";
        return EditOffFlag(cap, &flag, 2);
    }, kKeyEnter);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(o.sel_start, 0);
    EXPECT_EQ(o.sel_length, 0);
    // With another key the value editor's text stays.
    o = calls.Key([&](cmcCellCapsule& cap, int*) {
        cap.Text = "7";
        return EditOffFlag(cap, &flag, 2);
    }, '7');
    EXPECT_EQ(o.text, "7");
    // A field in force shows its value.
    flag = 0;
    o = calls.Show([&](cmcCellCapsule& cap, int*) {
        cap.Text = "250.0";
        return EditOffFlag(cap, &flag, 0);
    });
    EXPECT_EQ(o.text, "250.0");
}

TEST_F(OffFlagTest, StepOutOfOffStartsAtTheLimitsAsUnsigned16BitNumbers) {
    // v is replaced only if flag and changed are both 1 and the key is a step. Space gives the
    // lower limit, 1. Back gives the upper one, passed as -17 and read as 65536 - 17 = 65519.
    const struct {
        int flag, changed, key, want;
    } cases[] = {
        {1, 1, kKeySpace, 1}, {1, 1, kKeyBack, 65519}, {0, 1, kKeySpace, 42}, {1, 0, kKeySpace, 42}, {1, 1, 'x', 42},
    };
    for (const auto& c : cases) {
        auto capsule = bench.MakeCapsule(bench.Parse("{(%CL_Mch_RxNac[0])}"));
        capsule->Key = c.key;
        int32_t v = 42;
        StepOutOfOff(*capsule, c.flag, c.changed, &v, 1, -17);
        EXPECT_EQ(v, c.want) << c.flag << ' ' << c.changed << ' ' << c.key;
    }
}

TEST_F(OffFlagTest, MinSecCommitsRoundsClampsAndWraps) {
    // The table runs under a comma locale, so reading the typed text must not depend on the
    // decimal sign.
    ScopedCommaLocale comma;
    struct Case {
        // u is the number of seconds in one unit of v, while s_lo and s_hi are in seconds: with u
        // 5 and limits 5 and 1200, v runs from 1 to 240.
        int u, s_lo, s_hi, v;
        int key;  // 0: the typed text is committed
        const char* typed;
        int result, want;
    };
    // A remainder of at least u / 2, in whole numbers, rounds up: 93 s leaves 3 and gives 19, 12 s
    // leaves 2 and gives 3, but 74 s in units of 30 leaves 14 and gives 2. A number without a
    // colon is minutes, so "5" is 300 s, or 60 units. Other characters are passed over, which
    // turns "1 min: 2,5" into 1:25, or 85 s, and gives 17. "abc" and "1234567" are refused and
    // leave v at 7.
    const Case cases[] = {
        {5, 5, 1200, 0, 0, "1:33", 1, 19},   {5, 5, 1200, 0, 0, "99:99", 1, 240},
        {5, 5, 1200, 240, kKeySpace, "", 1, 1}, {5, 5, 1200, 1, kKeyBack, "", 1, 240},
        {5, 5, 1200, 7, 0, "5", 1, 60},      {5, 5, 1200, 7, 0, ":30", 1, 6},
        {5, 5, 1200, 7, 0, "0:01", 1, 1},    {5, 5, 1200, 7, 0, "0:12", 1, 3},
        {5, 5, 1200, 7, 0, "1234567", 0, 7}, {5, 5, 1200, 7, 0, "abc", 0, 7},
        {5, 5, 1200, 7, 0, "1 min: 2,5", 1, 17},
        {30, 0, 3600, 0, 0, "1:15", 1, 3},  {30, 0, 3600, 0, 0, "1:14", 1, 2},
        {1, 0, 255, 9, 0, "0:07", 1, 7},    {1, 0, 255, 9, 0, "4:15", 1, 255},
    };
    for (const Case& c : cases) {
        int32_t v = c.v;
        // Typed values are clamped, so 99:99, which is 6039 s, ends at 240, whereas steps wrap
        // between 240 and 1.
        auto editor = [&](cmcCellCapsule& cap, int* out) { return EditMinSec(cap, &v, c.s_lo, c.s_hi, c.u, false, out); };
        const EditorOutcome o = c.key != 0 ? calls.Key(editor, c.key) : calls.Typed(editor, c.typed);
        EXPECT_EQ(o.result, c.result) << c.u << " \"" << c.typed << "\" key " << c.key;
        EXPECT_EQ(v, c.want) << c.u << " \"" << c.typed << "\" key " << c.key;
    }
}

TEST_F(OffFlagTest, MinSecShowsMinutesAndSecondsOrOff) {
    // Three units of 30 s are 90 s. The minutes are padded to two places, hence the five selected
    // characters.
    int32_t v = 3;
    auto editor = [&](cmcCellCapsule& cap, int* out) { return EditMinSec(cap, &v, 0, 3600, 30, true, out); };
    EditorOutcome o = calls.Show(editor);
    EXPECT_EQ(o.text, " 1:30");
    EXPECT_EQ(o.sel_start, 0);
    EXPECT_EQ(o.sel_length, 5);
    v = 19;
    EXPECT_EQ(calls.Show([&](cmcCellCapsule& cap, int* out) { return EditMinSec(cap, &v, 5, 1200, 5, true, out); }).text,
              " 1:35");
    // The argument true before out lets 0 show as OFF. Once a key starts the editing, the same 0
    // reads "0:00", without padding.
    v = 0;
    EXPECT_EQ(calls.Show(editor).text, "OFF");
    // A key shows the number, so editing starts from it.
    o = calls.Key(editor, kKeyEnter);
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "0:00");
    EXPECT_EQ(o.result, 0);
    o = calls.Key(editor, ':');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, ":");
    EXPECT_EQ(o.sel_start, 1);
    o = calls.Key(editor, 'x');
    EXPECT_EQ(o.out, kUntouched);
}

TEST_F(OffFlagTest, MinSecWithAUnitThatDoesNotDivideAMinuteIsADefect) {
    // 0 has to be caught before it is used as a divisor, and 7 leaves a remainder in 60. -5
    // divides 60 evenly, so the sign needs a check of its own.
    for (int u : {0, 7, -5}) {
        int32_t v = 0;
        EXPECT_THROW(calls.Show([&](cmcCellCapsule& cap, int* out) { return EditMinSec(cap, &v, 0, 60, u, false, out); }),
                     FatalDefectError)
            << u;
    }
}

TEST_F(OffFlagTest, ScaledCountIsNeverZeroAndHasACeiling) {
    // The expected counts fit m * f / 24000 with the fraction dropped, then held between 1 and
    // 8191: 999 * 255 / 24000 is 10.6 and shows 10, and 1000000 * 240 / 24000 is 10000 and shows
    // 8191. The number is padded to four places.
    const struct {
        uint32_t m;
        uint8_t f;
        const char* want;
    } cases[] = {
        {0, 200, "[   1]"},       {96000, 1, "[   4]"},       {999, 255, "[  10]"},
        {1000000, 240, "[8191]"}, {0xFFFFFFFFu, 255, "[8191]"}, {24000, 100, "[ 100]"},
    };
    for (const auto& c : cases) {
        auto capsule = bench.MakeCapsule(bench.Parse("{(%CL_Mch_RxNac[0])}"), false);
        FormatScaledCount(*capsule, c.m, c.f);
        EXPECT_EQ(capsule->Text, c.want) << c.m << ' ' << int(c.f);
    }
}
