/*
 * Checks the integer cell editors: stepped ones that stop at their limits, wrapping ones, the byte
 * and zero-filled forms, and the call-list ID editors with an OFF position. The fixture builds a
 * new capsule for each call, fills in either a key or a typed text, and collects what the editor
 * returned and left in the capsule. Values live in the tests and are changed through pointers, so
 * several tests are sequences in which each press starts from the previous result. Editors with an
 * OFF state also depend on the edited cell and on the other call-list entries.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cells/editint.h"
#include "cells/editsupport.h"
#include "tests/cells/calllist_bench.h"

namespace {

// Starting value of out; finding it again means the editor neither began editing nor asked for
// anything else.
constexpr int kUntouched = -1;

// What one editor call left behind.
struct Outcome {
    int result = 0;
    int out = kUntouched;
    std::string text;
    int sel_start = 0;
    int sel_length = 0;
};

using Editor = std::function<int(cmcCellCapsule&, int*)>;

class IntEditorTest : public ::testing::Test {
protected:
    IntEditorTest() : bench(CallListTexts()) {}

    // Calls the editor on a new capsule of the cell: a key in a grid, or a typed text (mode 1).
    Outcome Call(const cmcCellObj& cell, const Editor& editor, int key, const std::string& typed = {},
                 bool grid = true) {
        // A new capsule each time, so no text, selection or key is left over from an earlier call.
        auto capsule = bench.MakeCapsule(cell, grid);
        capsule->Key = key;
        // An empty text cannot be told from no text at all, so committing "" is requested through
        // the special key kTypedEmpty. In typed mode the key is cleared, because the text is the
        // input.
        if (!typed.empty() || key == kTypedEmpty) {
            capsule->Mode = kModeTyped;
            capsule->Key = 0;
            capsule->InputText = typed;
        }
        Outcome o;
        o.result = editor(*capsule, &o.out);
        o.text = capsule->Text;
        o.sel_start = capsule->SelStart;
        o.sel_length = capsule->SelLength;
        return o;
    }
    Outcome Key(const Editor& editor, int key) { return Call(*plain, editor, key); }
    Outcome Typed(const Editor& editor, const std::string& text) {
        return Call(*plain, editor, text.empty() ? kTypedEmpty : 0, text);
    }

    // Marks the commit of an empty text; it never reaches the editor as a key.
    static constexpr int kTypedEmpty = -1000;
    CellBench bench;
    // An ordinary cell for the editors under test; it has no OFF position, which a later test
    // relies on.
    cmcCellObj* plain = &bench.Parse("{(%CL_Mch_RxNac[0])}");
};

// ---- Stepped integers ----

struct StepCase {
    int s, lo, hi, v, key, want;
};

TEST_F(IntEditorTest, SteppedIntStepsOnItsGridAndStopsAtTheLimits) {
    // A step goes to the next multiple of the step size, not simply by that amount: from 7 with
    // step 5, Space gives 10 and Backspace 5. It works downwards for negatives too, so -7 goes
    // back to -10. 250 plus 10 would be 260 and stops at 255, which is off the grid.
    const StepCase cases[] = {
        {5, -128, 127, 7, kKeySpace, 10},  {5, -128, 127, 10, kKeySpace, 15}, {5, -128, 127, 7, kKeyBack, 5},
        {5, -128, 127, 10, kKeyBack, 5},   {5, -128, 127, -7, kKeySpace, -5}, {5, -128, 127, -7, kKeyBack, -10},
        {10, 0, 255, 250, kKeySpace, 255}, {10, 0, 255, 255, kKeySpace, 255}, {10, 0, 255, 3, kKeyBack, 0},
        {1, 0, 255, 0, kKeyBack, 0},
    };
    for (const StepCase& c : cases) {
        int32_t v = c.v;
        const Outcome o = Key([&](cmcCellCapsule& cap, int* out) {
            return EditSteppedInt(cap, 0, &v, c.lo, c.hi, 0, c.s, std::nullopt, false, out);
        }, c.key);
        EXPECT_EQ(v, c.want) << "s " << c.s << " from " << c.v << " key " << c.key;
        // The result is 1 even when the value already stood at a limit and did not move, as with
        // 255 and 0.
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.out, kUntouched);
    }
}

struct CommitCase {
    int s, lo, hi, o, v;
    const char* text;
    int want, result;
};

TEST_F(IntEditorTest, SteppedIntCommitsRoundedAndClamped) {
    // 12.5 lies midway between 10 and 15 and goes away from zero, as does -12.5. With a display
    // offset of 1, a typed 10 is stored as 9. A lone point reads as 0, and the comma is skipped,
    // so "1,5" is 15.
    const CommitCase cases[] = {
        {5, 0, 255, 0, 0, "12.5", 15, 1},    {5, -128, 127, 0, 0, "-12.5", -15, 1}, {1, 0, 255, 0, 0, "300", 255, 1},
        {1, 0, 255, 0, 9, "abc", 9, 0},      {1, 0, 255, 1, 0, "10", 9, 1},         {1, 0, 255, 0, 9, ".", 0, 1},
        {1, 0, 255, 0, 9, "1,5", 15, 1},
    };
    for (const CommitCase& c : cases) {
        int32_t v = c.v;
        const Outcome o = Typed([&](cmcCellCapsule& cap, int* out) {
            return EditSteppedInt(cap, 0, &v, c.lo, c.hi, c.o, c.s, std::nullopt, false, out);
        }, c.text);
        EXPECT_EQ(v, c.want) << c.text;
        EXPECT_EQ(o.result, c.result) << c.text;
    }
    // A text without digits answers 1 only when the final clamp moves the value.
    int32_t v = 300;
    EXPECT_EQ(Typed([&](cmcCellCapsule& cap, int* out) {
                  return EditSteppedInt(cap, 0, &v, 0, 255, 0, 1, std::nullopt, true, out);
              }, "x").result,
              1);
    EXPECT_EQ(v, 255);
}

TEST_F(IntEditorTest, SteppedIntDisplayStartCharactersAndEnterModes) {
    int32_t v = 20;
    // Builds an editor with a display offset of 3, so the stored 20 appears as 23; the optional
    // text replaces the number on display.
    auto stepped = [&](int enter_mode, int lo, std::optional<std::string> text = std::nullopt) {
        return [&v, enter_mode, lo, text](cmcCellCapsule& cap, int* out) {
            return EditSteppedInt(cap, enter_mode, &v, lo, 255, 3, 1, text, false, out);
        };
    };
    // The display shows v + o, all selected; a display without a grid acts on no key.
    Outcome o = Call(*plain, stepped(0, 0), kKeySpace, {}, false);
    EXPECT_EQ(o.text, "23");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(o.sel_length, 2);
    EXPECT_EQ(Call(*plain, stepped(0, 0, "Auto"), 0, {}, false).text, "Auto");

    o = Key(stepped(0, 0), '7');
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "7");
    EXPECT_EQ(o.sel_start, 1);
    EXPECT_EQ(o.sel_length, 0);
    // A minus sign begins editing when the range reaches below zero and is ignored otherwise.
    EXPECT_EQ(Key(stepped(0, 0), '-').out, kUntouched);
    EXPECT_EQ(Key(stepped(0, -5), '-').out, 2);
    EXPECT_EQ(Key(stepped(0, 0), 'a').out, kUntouched);

    o = Key(stepped(0, 0), kKeyEnter);
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "23");
    EXPECT_EQ(o.sel_start, 0);
    EXPECT_EQ(o.sel_length, 2);
    // Enter mode 1 does not open the text but answers 2 as the result and leaves out alone, so the
    // caller can tell it from in-place editing.
    o = Key(stepped(1, 0), kKeyEnter);
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(o.out, kUntouched);
}

TEST_F(IntEditorTest, ShiftEnlargesTheStep) {
    struct Case {
        // The three editors share one signature, so the same loop can run them through a function
        // pointer.
        int (*editor)(cmcCellCapsule&, int, int32_t*, int, int, int*);
        bool shift;
        int key, want;
    };
    // From 100, the fine editor moves by 1, or 5 with Shift; the coarse ones move by 10, or 50
    // with Shift. The arrow form reacts to Right and Left in place of Space and Backspace.
    const Case cases[] = {
        {EditIntFine, false, kKeySpace, 101},         {EditIntFine, true, kKeySpace, 105},
        {EditIntCoarse, false, kKeySpace, 110},       {EditIntCoarse, true, kKeyBack, 50},
        {EditIntCoarseArrows, false, kKeyRight, 110}, {EditIntCoarseArrows, true, kKeyLeft, 50},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the port belongs to the bench and would keep the state
        // of the case before.
        bench.port.shift_held = c.shift;
        int32_t v = 100;
        Key([&](cmcCellCapsule& cap, int* out) { return c.editor(cap, 0, &v, 0, 1000, out); }, c.key);
        EXPECT_EQ(v, c.want) << "shift " << c.shift << " key " << c.key;
    }
}

// ---- Wrapping integers ----

TEST_F(IntEditorTest, WrappedIntStepsAndCommits) {
    struct Case {
        int lo, hi, s, v, key;
        const char* text;
        bool stop;
        int want, result;
    };
    // Stepping past an end continues at the other one, unless stop is set: then 7 stays 7 and the
    // result is still 1. Typed numbers clamp and do not wrap, so 50 gives 40. They also round to
    // the step: 1234 becomes 1230 and 1235 becomes 1240.
    const Case cases[] = {
        {29, 40, 1, 40, kKeySpace, nullptr, false, 29, 1},  {29, 40, 1, 29, kKeyBack, nullptr, false, 40, 1},
        {29, 40, 1, 33, 0, "50", false, 40, 1},             {29, 40, 1, 33, 0, "-3", false, 29, 1},
        {29, 40, 1, 33, 0, "kHz", false, 33, 0},            {0, 7, 1, 7, kKeySpace, nullptr, true, 7, 1},
        {0, 7, 1, 0, kKeyBack, nullptr, true, 0, 1},        {0, 2550, 10, 0, 0, "1234", false, 1230, 1},
        {0, 2550, 10, 0, 0, "1235", false, 1240, 1},        {0, 2550, 10, 2550, kKeySpace, nullptr, false, 0, 1},
        {-120, -80, 1, -80, kKeySpace, nullptr, false, -120, 1},
    };
    for (const Case& c : cases) {
        int32_t v = c.v;
        Editor editor = [&](cmcCellCapsule& cap, int* out) {
            return EditWrappedInt(cap, &v, c.lo, c.hi, 0, c.s, std::nullopt, false, c.stop, out);
        };
        // A case has either a text to commit or a key to press; a null text selects the key.
        const Outcome o = c.text ? Typed(editor, c.text) : Key(editor, c.key);
        EXPECT_EQ(v, c.want) << c.lo << ".." << c.hi << " from " << c.v;
        EXPECT_EQ(o.result, c.result);
    }
    // The thin entries.
    int32_t v = 40;
    Key([&](cmcCellCapsule& cap, int* out) { return EditInt(cap, &v, 29, 40, out); }, kKeySpace);
    EXPECT_EQ(v, 29);
    // v is 29 from the wrap above, so Backspace is pressed at the lower limit and has to stay
    // there.
    Key([&](cmcCellCapsule& cap, int* out) { return EditIntNoWrap(cap, &v, 29, 40, out); }, kKeyBack);
    EXPECT_EQ(v, 29);
}

TEST_F(IntEditorTest, WrappedIntOffsetStartCharactersAndFinalClamp) {
    int32_t v = 5;
    Editor offset = [&](cmcCellCapsule& cap, int* out) {
        return EditWrappedInt(cap, &v, 0, 15, 1, 1, std::nullopt, false, false, out);
    };
    // Key 0 is no key press, so this call merely shows the value: the stored 5 plus the offset 1.
    EXPECT_EQ(Key(offset, 0).text, "6");
    // The offset comes off before the range applies: 16 is stored as 15, the highest value
    // allowed.
    Typed(offset, "16");
    EXPECT_EQ(v, 15);
    EXPECT_EQ(Key(offset, '-').out, kUntouched);
    EXPECT_EQ(Key(offset, 'o').out, kUntouched);
    Outcome o = Key(offset, '9');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "9");

    // The clamp runs even on a plain display and counts as a change once. The second call finds 15
    // inside the range and answers 0.
    v = 99;
    Editor clamped = [&](cmcCellCapsule& cap, int* out) {
        return EditWrappedInt(cap, &v, 0, 15, 0, 1, std::nullopt, true, false, out);
    };
    o = Call(*plain, clamped, 0, {}, false);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(v, 15);
    EXPECT_EQ(o.text, "15");
    EXPECT_EQ(Call(*plain, clamped, 0, {}, false).result, 0);
}

TEST_F(IntEditorTest, ByteIntWritesBackOnlyOnChange) {
    // Above the upper limit of 100 on purpose: neither showing the byte nor refusing a text may
    // clamp it.
    uint8_t byte = 200;
    Editor editor = [&](cmcCellCapsule& cap, int* out) { return EditByteInt(cap, &byte, 0, 100, out); };
    EXPECT_EQ(Key(editor, 0).result, 0);
    EXPECT_EQ(byte, 200);
    EXPECT_EQ(Key(editor, 0).text, "200");
    EXPECT_EQ(Typed(editor, "none").result, 0);
    EXPECT_EQ(byte, 200);
    Typed(editor, "42");
    EXPECT_EQ(byte, 42);
    byte = 100;
    Key(editor, kKeySpace);
    EXPECT_EQ(byte, 0);
    // The extended form with an offset and a step.
    byte = 10;
    // Range, offset and step are given here, so 10 moves to 15 in one press.
    Key([&](cmcCellCapsule& cap, int* out) {
        return EditByteIntEx(cap, &byte, 0, 250, 0, 5, std::nullopt, false, out);
    }, kKeySpace);
    EXPECT_EQ(byte, 15);
}

TEST_F(IntEditorTest, ZeroFilledNumbers) {
    int32_t v = 7;
    auto zero = [&](bool no_zeros) {
        return Editor([&v, no_zeros](cmcCellCapsule& cap, int* out) {
            return EditZeroFilledNumber(cap, &v, 4, 0, 4095, no_zeros, out);
        });
    };
    // The last flag turns the padding off: 7 is shown as 0007 at width 4, or as 7.
    EXPECT_EQ(Key(zero(false), 0).text, "0007");
    EXPECT_EQ(Key(zero(true), 0).text, "7");
    v = 4095;
    EXPECT_EQ(Key(zero(false), 0).text, "4095");
    Key(zero(false), kKeySpace);
    EXPECT_EQ(v, 0);
    Key(zero(false), kKeyBack);
    EXPECT_EQ(v, 4095);
    EXPECT_EQ(Typed(zero(false), "5000").result, 1);
    EXPECT_EQ(v, 4095);
    // A lone minus is refused here, unlike the lone point that the stepped editor reads as 0.
    EXPECT_EQ(Typed(zero(false), "-").result, 0);
    EXPECT_EQ(v, 4095);
    // Leading zeros do not make the number octal, which would give 10.
    Typed(zero(false), "0012");
    EXPECT_EQ(v, 12);
    EXPECT_EQ(Key(zero(false), kKeyEnter).text, "0012");
    EXPECT_EQ(Key(zero(false), '-').out, kUntouched);
}

// ---- The OFF state of call-list IDs ----

class OffEditorTest : public IntEditorTest {
protected:
    // Entries 0 and 1 are alike, so each keeps the other's ID in use and OFF can be reached. Entry
    // 2 is individual and has no other entry of its kind. The base class has already built the
    // bench when this runs.
    OffEditorTest() {
        bench.document.SetOption(1, true);
        MakeCallList(bench.document.document, {{}, {}, {.individual = true}});
    }
    // An empty typed text means that the key is used, so this helper cannot commit an empty text.
    Outcome Off(const cmcCellObj& cell, int32_t& flag, int32_t& v, int key, const std::string& typed = {}) {
        return Call(cell, [&](cmcCellCapsule& cap, int* out) { return EditIntOrOff(cap, &flag, &v, 1, 9, out); },
                    typed.empty() ? key : 0, typed);
    }
    // The index in the definition selects the call-list entry whose neighbours decide about OFF.
    cmcCellObj& conv0 = bench.Parse("{(%CL_CallList_NXDN_Id_Conv[0])}");
    cmcCellObj& conv2 = bench.Parse("{(%CL_CallList_NXDN_Id_Conv[2])}");
};

TEST_F(OffEditorTest, OffStandsBetweenTheEndsWhenAnotherEntryKeepsItsIdOn) {
    int32_t flag = 0, v = 9;
    // From the upper end Space goes to OFF and keeps the 9; the next press clears the flag and
    // continues at 1. Backspace runs the same circle the other way and leaves OFF at 9.
    Off(conv0, flag, v, kKeySpace);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(Off(conv0, flag, v, 0).text, "OFF");
    Off(conv0, flag, v, kKeySpace);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 1);
    Off(conv0, flag, v, kKeyBack);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(v, 1);
    Off(conv0, flag, v, kKeyBack);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 9);
    Off(conv0, flag, v, kKeyBack);
    EXPECT_EQ(v, 8);
    // A typed number never touches the flag; 'o' begins editing so OFF can be typed.
    flag = 1;
    EXPECT_EQ(Off(conv0, flag, v, 0, "5").result, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(Off(conv0, flag, v, 'o').out, 2);
    EXPECT_EQ(Off(conv0, flag, v, 'O').text, "O");
}

TEST_F(OffEditorTest, TheOnlyEntryWithItsIdOnNeverReachesOff) {
    // Entry 2 is the only individual entry.
    int32_t flag = 0, v = 9;
    Off(conv2, flag, v, kKeySpace);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 1);
    // A flag that was set is cleared by stepping.
    flag = 1;
    // One press both clears the flag and steps, from the 1 left above to 2; OFF is not a stop of
    // its own here.
    EXPECT_EQ(Off(conv2, flag, v, kKeySpace).result, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 2);
    // Other cells have no OFF position.
    flag = 0;
    v = 9;
    Off(*plain, flag, v, kKeySpace);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(v, 1);
}

TEST_F(OffEditorTest, PairOfNumbers) {
    cmcCellObj& multi0 = bench.Parse("{(%CL_CallList_NXDN_Id_Multi[0])}");
    int32_t flag = 0, first = 5, second = 6;
    auto pair = [&](cmcCellCapsule& cap, int* out) {
        // Each number has its own limits, 1 to 99 and 1 to 999, and a single flag covers the pair.
        return EditIntPairOrOff(cap, &flag, &first, 1, 99, &second, 1, 999, out);
    };
    struct Case {
        const char* text;
        int first, second, result;
    };
    // The part before the dash goes to the first number and the part after it to the second.
    // Without a dash, or with nothing before it, just the second changes. "200-5000" clamps each
    // part to its own limit, and a text without digits leaves both alone.
    const Case cases[] = {{"12-34", 12, 34, 1}, {"34", 5, 34, 1}, {"-34", 5, 34, 1},
                          {"", 5, 6, 0},        {"ab", 5, 6, 0},  {"200-5000", 99, 999, 1}};
    for (const Case& c : cases) {
        first = 5;
        second = 6;
        const Outcome o = Call(multi0, pair, *c.text ? 0 : kTypedEmpty, c.text);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
        EXPECT_EQ(o.result, c.result) << c.text;
    }
    first = 12;
    second = 345;
    Outcome o = Call(multi0, pair, '-');
    EXPECT_EQ(o.text, "12-345");
    EXPECT_EQ(o.out, 2);
    // Position 3 is just after the dash in "12-345", so the selection covers the second number and
    // typing replaces it alone.
    EXPECT_EQ(o.sel_start, 3);
    EXPECT_EQ(o.sel_length, 3);
    EXPECT_EQ(Call(multi0, pair, '4').text, "4");
    EXPECT_EQ(Call(multi0, pair, 'o').out, 2);
    // Space steps the second number; at its end OFF follows (entry 1 keeps its multi-site ID).
    second = 999;
    Call(multi0, pair, kKeySpace);
    EXPECT_EQ(flag, 1);
    Call(multi0, pair, kKeySpace);
    EXPECT_EQ(flag, 0);
    // Leaving OFF restarts the second number at its lower limit, and the first is not carried
    // along.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 12);
}

}  // namespace
