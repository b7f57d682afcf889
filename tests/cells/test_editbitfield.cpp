/*
 * Drives EditBitField, which shows a range of numbered positions as symbols and keeps them as bits
 * of an integer, together with its conversion helpers. A test feeds it either a key through Call
 * or a finished editor text through Commit; both prepare a capsule and meet in Run, which collects
 * the result, the new value and what the capsule shows. Position 1 is the highest bit of the
 * field, and the editor dialog exchanges values in another layout where position 1 is bit 25.
 * Requests to open that dialog land in the bench's fake port.
 */
#include <gtest/gtest.h>

#include <string>

#include "cells/editbitfield.h"
#include "tests/support/cellbench.h"

namespace {

// The start value of out, so that a test can tell an editor that wrote 0 from one that wrote
// nothing.
constexpr int kUntouched = -1;

struct Outcome {
    int result = 0;
    int out = kUntouched;
    int32_t value = 0;
    std::string text;
    int sel_start = -1;
    int sel_length = -1;
};

class BitFieldTest : public ::testing::Test {
protected:
    // The editor on a fresh capsule: a key in a grid (or without one), or a committed editor text.
    Outcome Call(int32_t value, int a, int b, int variant, int key, bool grid = true) {
        auto capsule = bench.MakeCapsule(*cell, grid);
        capsule->Key = key;
        return Run(*capsule, value, a, b, variant);
    }
    // No key is set here: pick mode together with InputText is what makes the editor take the text
    // as committed.
    Outcome Commit(int32_t value, int a, int b, int variant, std::string text) {
        auto capsule = bench.MakeCapsule(*cell, true);
        capsule->Mode = kModePick;
        capsule->InputText = std::move(text);
        return Run(*capsule, value, a, b, variant);
    }
    // The editor changes the copy in the outcome, so one input value can serve several calls. The
    // text is read after the call and thus shows the field as changed.
    Outcome Run(cmcCellCapsule& capsule, int32_t value, int a, int b, int variant) {
        Outcome o;
        o.value = value;
        o.result = EditBitField(capsule, &o.value, a, b, variant, &o.out);
        o.text = capsule.Text;
        o.sel_start = capsule.SelStart;
        o.sel_length = capsule.SelLength;
        return o;
    }

    // bench must stay declared before cell, since members are initialized in declaration order and
    // the cell is parsed by the bench.
    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CT_Mch.CL_Mch_Scan[0])}");
};

// Positions 1, 3 and 10 of ten (n > 8: position 1 is bit 9, position 10 bit 0).
constexpr int32_t kTenWith1_3_10 = 1 << 9 | 1 << 7 | 1 << 0;

TEST_F(BitFieldTest, TenDigitFieldShowsItsSymbolsAndTogglesByDigit) {
    const Outcome shown = Call(kTenWith1_3_10, 1, 10, 0, kKeyNone);
    EXPECT_EQ(shown.text, "1_3______0\n");
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.sel_start, 0);
    EXPECT_EQ(shown.sel_length, 1);

    // With ten positions, position p is bit 10 - p. The key 3 clears bit 7, taking 641 to 513, and
    // the key 0 stands for position 10 and clears bit 0, giving 640.
    const Outcome three = Call(kTenWith1_3_10, 1, 10, 0, '3');
    EXPECT_EQ(three.result, 1);
    EXPECT_EQ(three.value, 1 << 9 | 1 << 0);
    EXPECT_EQ(three.text, "1________0\n");
    const Outcome zero = Call(kTenWith1_3_10, 1, 10, 0, '0');
    EXPECT_EQ(zero.result, 1);
    EXPECT_EQ(zero.value, 1 << 9 | 1 << 7);
    EXPECT_EQ(zero.out, kUntouched);
}

TEST_F(BitFieldTest, SeventeenPositionsWithLetters) {
    const int32_t all = (1 << 17) - 1;
    EXPECT_EQ(Call(all, 1, 17, 3, kKeyNone).text, "123456789ABCDEFGZ\n");
    // Position 10 is bit 7, position 16 bit 1, position 17 bit 0.
    EXPECT_EQ(Call(1 << 7 | 1 << 1 | 1 << 0, 1, 17, 3, kKeyNone).text, "_________A_____GZ\n");

    struct Case {
        int key;
        int32_t value;  // from the empty field
        int result;
    };
    // Each key starts from an empty field and sets bit 17 - p: 5 gives bit 12, and G or g,
    // position 16, gives bit 1. In this variant position 10 is reached through A, so 0 does
    // nothing.
    const Case cases[] = {
        {'A', 1 << 7, 1}, {'g', 1 << 1, 1}, {'Z', 1 << 0, 1}, {'z', 1 << 0, 1},
        {'H', 0, 0},  // position 17 only through Z
        {'5', 1 << 12, 1}, {'0', 0, 0}, {'#', 0, 0},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(0, 1, 17, 3, c.key);
        EXPECT_EQ(o.value, c.value) << char(c.key);
        EXPECT_EQ(o.result, c.result) << char(c.key);
    }
}

// Up to eight positions the field is aligned to the top of a byte: position p is bit 8 - p, so 1
// is 0x80 and 7 is 0x02. Bit 0 stays unused, hence 0xFE when all seven are on.
TEST_F(BitFieldTest, SevenPositionsAreTheHighBitsOfTheByte) {
    for (int p = 1; p <= 7; ++p) {
        const Outcome o = Call(0, 1, 7, 0, '0' + p);
        EXPECT_EQ(o.value, 1 << (8 - p)) << p;
    }
    EXPECT_EQ(Call(0, 1, 7, 0, kKeySpace).value, 0xFE);
    // A digit past the field and 'Z' beyond it toggle nothing in the value.
    EXPECT_EQ(Call(0, 1, 7, 0, '9').value, 0);
    const Outcome z = Call(0x02, 1, 7, 0, 'Z');
    EXPECT_EQ(z.value, 0x02);
    // A result of 1 does not prove that the value differs from before.
    EXPECT_EQ(z.result, 1);
}

TEST_F(BitFieldTest, SpaceSwitchesAllOnThenOffAndBackspaceInverts) {
    const Outcome on = Call(0, 1, 10, 0, kKeySpace);
    EXPECT_EQ(on.value, 0x3FF);
    EXPECT_EQ(on.result, 1);
    EXPECT_EQ(on.text, "1234567890\n");
    const Outcome off = Call(on.value, 1, 10, 0, kKeySpace);
    EXPECT_EQ(off.value, 0);
    // One set bit is enough for space to clear the field; it fills the field only when that is
    // empty.
    EXPECT_EQ(Call(1 << 9, 1, 10, 0, kKeySpace).value, 0);
    const Outcome inverted = Call(kTenWith1_3_10, 1, 10, 0, kKeyBack);
    EXPECT_EQ(inverted.value, 0x3FF & ~kTenWith1_3_10);
    EXPECT_EQ(inverted.result, 1);
}

TEST_F(BitFieldTest, KeysNeedAGrid) {
    const Outcome o = Call(0, 1, 10, 0, kKeySpace, false);
    EXPECT_EQ(o.value, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, "__________\n");
}

TEST_F(BitFieldTest, CommittedEditorTextIsTheExchangedValue) {
    struct Case {
        std::string text;
        int32_t value;
        int result;
    };
    // The text is a decimal number in the exchanged layout, where ten positions occupy bits 25
    // down to 16. 67108863 is 2^26 - 1, the largest accepted. A refused text leaves the value
    // alone and returns 0, whereas "0" is valid and clears the field.
    const Case cases[] = {
        {"33554432", 1 << 9, 1},                    // bit 25: position 1
        {"16777216", 1 << 8, 1},                    // bit 24: position 2
        {" 33554432 ", 1 << 9, 1},
        {"0", 0, 1},
        {"67108863", 0x3FF, 1},                     // every bit, only the field's kept
        {"67108864", kTenWith1_3_10, 0},            // beyond 26 bits
        {"-1", kTenWith1_3_10, 0},
        {"12x", kTenWith1_3_10, 0},
        {"", kTenWith1_3_10, 0},
        {"99999999999999999999", kTenWith1_3_10, 0},
    };
    for (const Case& c : cases) {
        const Outcome o = Commit(kTenWith1_3_10, 1, 10, 0, c.text);
        EXPECT_EQ(o.value, c.value) << c.text;
        EXPECT_EQ(o.result, c.result) << c.text;
    }
}

TEST_F(BitFieldTest, EnterOpensTheEditorWithTheExchangedValue) {
    const Outcome o = Call(kTenWith1_3_10, 1, 10, 2, kKeyEnter);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(o.value, kTenWith1_3_10);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    const FakeCellUiPort::Request& r = bench.port.requests[0];
    EXPECT_EQ(r.kind, FakeCellUiPort::Kind::BitField);
    // Bits 9, 7 and 0 of the field move up by 16 to 25, 23 and 16. Nothing is changed yet, hence
    // result 0: the new value arrives later as a committed text.
    EXPECT_EQ(r.value, 1 << 25 | 1 << 23 | 1 << 16);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 10);
    EXPECT_EQ(r.kind_arg, 2);
    EXPECT_EQ(r.draw_style, 1);
    EXPECT_EQ(r.capsule->Cell, cell);
}

// A last position below the first means no positions. Even a committed number that would set
// position 1 of a longer field is ignored, and no key opens the editor.
TEST_F(BitFieldTest, EmptyFieldShowsAndChangesNothing) {
    for (int key : {0, 32, 8, 13, int('1')}) {
        const Outcome o = Call(0x55, 1, 0, 0, key);
        EXPECT_EQ(o.text, "");
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.value, 0x55);
        EXPECT_EQ(o.out, kUntouched);
    }
    EXPECT_EQ(Commit(0x55, 1, 0, 0, "33554432").value, 0x55);
    EXPECT_TRUE(bench.port.requests.empty());
}

TEST_F(BitFieldTest, FieldIsCutToTwentyFivePositions) {
    // Forty positions are asked for and 25 are kept. The symbols run from A for 10 to P for 25,
    // with Z in place of H at 17.
    const Outcome o = Call(0, 1, 40, 3, kKeySpace);
    EXPECT_EQ(o.value, (1 << 25) - 1);
    EXPECT_EQ(o.text, "123456789ABCDEFGZIJKLMNOP\n");
}

TEST_F(BitFieldTest, SymbolsOfTheDigitVariants) {
    // Positions 11..16 of the digit variants show their two-digit numbers.
    EXPECT_EQ(BitFieldSymbol(9, 1, 0), "0");
    // The first argument counts from 0 and is added to the first position, so 10 and 1 mean
    // position 11.
    EXPECT_EQ(BitFieldSymbol(10, 1, 2), "11");
    EXPECT_EQ(BitFieldSymbol(16, 1, 0), "Z");
    EXPECT_EQ(BitFieldSymbol(3, 1, 3), "4");
    EXPECT_EQ(BitFieldToExchanged(0x80, 8), 1 << 25);
    EXPECT_EQ(BitFieldFromExchanged(1 << 25, 8), 0x80);
    // Seventeen positions shift by 9 bits and eight by 18; converting there and back must lose no
    // bit of the field.
    EXPECT_EQ(BitFieldFromExchanged(BitFieldToExchanged(0x1ABCD, 17), 17), 0x1ABCD);
}

}  // namespace
