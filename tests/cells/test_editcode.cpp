/*
 * Checks the editors for codes stored as packed digits: DTMF codes, 5-tone codes with their marker
 * masks, hexadecimal numbers and IDs with an OFF flag. EditorCalls runs an editor in one of three
 * ways: Show only displays, Typed commits a text, and Key sends a single key that may begin
 * editing, which the editor signals by writing 2 to out. Storage is often prefilled with a
 * pattern, so the tests see both what an editor writes and where it stops. Digit counts beyond the
 * storage must end in a fatal defect.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cells/editcode.h"
#include "cells/editsupport.h"
#include "common/bitutil.h"
#include "common/fatal.h"
#include "tests/cells/editor_calls.h"

namespace {

class CodeEditorTest : public ::testing::Test {
protected:
    // The order of these members matters: the cell is parsed by the bench, and calls is built from
    // both.
    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CL_Mch_RxNac[0])}");
    EditorCalls calls{bench, *cell};
};

// Index 0 is the high half of the first byte, so 0x12 reads as 1, 2. n must not exceed twice the
// number of bytes.
template <size_t N>
std::vector<int> NibblesOf(const std::array<uint8_t, N>& bytes, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(GetNibble(bytes.data(), i));
    return v;
}

// ---- Packed digits ----

TEST(PackedBcd, PacksHighNibbleFirstAndLeavesTheRest) {
    cmcPackedBcd digits;
    for (uint8_t d : {1, 2, 14}) digits.AppendByte(d);
    // Three digits fill one and a half bytes: 1 and 2 give 0x12, and 14 goes into the high half of
    // 0xCD, whose low half D survives as 0xED. With the length at 0, PackTo writes nothing at all.
    std::array<uint8_t, 3> bytes{0xAB, 0xCD, 0xEF};
    digits.PackTo(bytes.data());
    EXPECT_EQ(bytes, (std::array<uint8_t, 3>{0x12, 0xED, 0xEF}));
    digits.SetLength(0);
    digits.PackTo(bytes.data());
    EXPECT_EQ(bytes, (std::array<uint8_t, 3>{0x12, 0xED, 0xEF}));
}

// ---- DTMF ----

struct DtmfCase {
    const char* typed;
    std::vector<int> digits;
    const char* shown;
};

TEST_F(CodeEditorTest, DtmfCodeTakesItsAlphabetUpToTheCount) {
    // Letters are taken in either case as 10 and up, * is 14 and # is 15; blanks and the dash are
    // dropped without using up one of the five places.
    const DtmfCase cases[] = {
        {"12*#", {1, 2, 14, 15}, "12*#"},
        {"a-b c0", {10, 11, 12, 0}, "ABC0"},
        {"1234567", {1, 2, 3, 4, 5}, "12345"},  // n = 5 keeps the first five
        {"", {}, ""},
    };
    for (const DtmfCase& c : cases) {
        std::array<uint8_t, 12> code;
        // The 0x99 filling tells written nibbles from untouched ones: those behind the code must
        // turn to 0 up to the fifth, and the sixth must still be 9.
        code.fill(0x99);
        uint8_t length = 9;
        const EditorOutcome o =
            calls.Typed([&](cmcCellCapsule& cap, int* out) { return EditDtmfCode(cap, code.data(), &length, 5, out); },
                        c.typed);
        EXPECT_EQ(o.result, 1) << c.typed;
        EXPECT_EQ(length, c.digits.size()) << c.typed;
        EXPECT_EQ(NibblesOf(code, static_cast<int>(c.digits.size())), c.digits) << c.typed;
        // The first n nibbles are cleared; the nibbles past them keep what they held.
        for (int i = static_cast<int>(c.digits.size()); i < 5; ++i) EXPECT_EQ(GetNibble(code.data(), i), 0);
        EXPECT_EQ(GetNibble(code.data(), 5), 9);
        EXPECT_EQ(o.text, c.shown);
    }
}

TEST_F(CodeEditorTest, DtmfStoredLengthAboveTheCountIsCut) {
    std::array<uint8_t, 12> code;
    code.fill(0x12);
    // Merely showing the code writes the cut length back. Twelve bytes hold 24 digits, so a count
    // of 24 is the most this storage can take and 25 is a fatal defect.
    uint8_t length = 30;
    const EditorOutcome o =
        calls.Show([&](cmcCellCapsule& cap, int* out) { return EditDtmfCode(cap, code.data(), &length, 24, out); });
    EXPECT_EQ(length, 24);
    EXPECT_EQ(o.text, "121212121212121212121212");
    EXPECT_THROW(calls.Show([&](cmcCellCapsule& cap, int* out) { return EditDtmfCode(cap, code.data(), &length, 25, out); }),
                 FatalDefectError);
}

TEST_F(CodeEditorTest, CodeKeysBeginEditing) {
    std::array<uint8_t, 12> code{0x12};
    uint8_t length = 2;
    const EditorFn dtmf = [&](cmcCellCapsule& cap, int* out) { return EditDtmfCode(cap, code.data(), &length, 24, out); };
    // These keys open the stored code with all of it selected, so the next character typed can
    // replace it.
    for (int key : {int(kKeySpace), int(kKeyBack), int(kKeyEnter)}) {
        const EditorOutcome o = calls.Key(dtmf, key);
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, "12");
        EXPECT_EQ(o.sel_length, 2);
    }
    // A key of the code's alphabet replaces the text by that character, in the case it was typed,
    // with the caret behind it. The stored length stays 2 because nothing is committed yet.
    for (int key : {'#', '*', 'a', 'F', '7'}) {
        const EditorOutcome o = calls.Key(dtmf, key);
        EXPECT_EQ(o.out, 2) << char(key);
        EXPECT_EQ(o.text, std::string(1, char(key)));
        EXPECT_EQ(o.sel_start, 1);
    }
    EXPECT_EQ(calls.Key(dtmf, 'g').out, EditorOutcome::kUntouched);
    EXPECT_EQ(length, 2);
}

// ---- 5-tone codes ----

struct FiveToneBlockBytes {
    // The tests find the short code in bytes 0 to 3 with its mask in byte 28, and the long code in
    // bytes 4 to 12 with its mask from byte 31. The view writes into this array, so the block must
    // outlive it.
    std::array<uint8_t, 35> bytes{};
    FiveToneCodeBlock View(int repeat = 14) { return FiveToneCodeBlock::At(bytes.data(), repeat); }
};

struct ShortCase {
    const char* typed;
    bool first_block;
    std::vector<int> nibbles;  // the short code's 8 nibbles
    // Tone 1 is bit 7, so a plus sign as the second tone gives 0x40 and seven of them give 0xFE,
    // leaving bit 0 clear.
    uint8_t mask;
    const char* shown;
};

TEST_F(CodeEditorTest, FiveToneShortCodeInBothBlocks) {
    // In the first block a plus sign takes a place: digit 0 is stored and its mask bit set. In the
    // other block it is dropped, so 1+3 becomes 13. F is dropped too, because 15 ends the code,
    // while g and * both store the repeat digit 14. At most seven tones are kept, which leaves the
    // eighth nibble for the end digit.
    const ShortCase cases[] = {
        {"1+3", true, {1, 0, 3, 15, 15, 15, 15, 15}, 0x40, "1+3"},
        {"1+3", false, {1, 3, 15, 15, 15, 15, 15, 15}, 0x00, "13"},
        {"1f2F3", true, {1, 2, 3, 15, 15, 15, 15, 15}, 0x00, "123"},
        {"1g*a", true, {1, 14, 14, 10, 15, 15, 15, 15}, 0x00, "1**A"},
        {"123456789", true, {1, 2, 3, 4, 5, 6, 7, 15}, 0x00, "1234567"},
        {"+++++++", true, {0, 0, 0, 0, 0, 0, 0, 15}, 0xFE, "+++++++"},
    };
    for (const ShortCase& c : cases) {
        FiveToneBlockBytes block;
        block.bytes.fill(0x55);
        const EditorOutcome o = calls.Typed([&](cmcCellCapsule& cap, int* out) {
            return EditFiveToneShortCode(cap, block.View(), 7, c.first_block, out);
        }, c.typed);
        std::array<uint8_t, 4> code{};
        std::copy(block.bytes.begin(), block.bytes.begin() + 4, code.begin());
        EXPECT_EQ(o.result, 1) << c.typed;
        EXPECT_EQ(NibblesOf(code, 8), c.nibbles) << c.typed;
        EXPECT_EQ(block.bytes[28], c.mask) << c.typed;
        EXPECT_EQ(block.bytes[4], 0x55) << "the long code is not touched";
        EXPECT_EQ(o.text, c.shown) << c.typed;
    }
    // Nothing of the code typed: nothing stored.
    FiveToneBlockBytes block;
    block.bytes[0] = 0x12;
    block.bytes[1] = 0xFF;
    const EditorOutcome o = calls.Typed([&](cmcCellCapsule& cap, int* out) {
        return EditFiveToneShortCode(cap, block.View(), 7, true, out);
    }, "ff");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(block.bytes[0], 0x12);
    EXPECT_EQ(o.text, "12");
}

TEST_F(CodeEditorTest, FiveToneLongCodeAndItsMask) {
    FiveToneBlockBytes block;
    block.bytes.fill(0x55);
    // allow_off is captured by value in the inner lambda, because the parameter is gone by the
    // time the returned editor runs.
    const auto edit = [&](bool allow_off) {
        return [&, allow_off](cmcCellCapsule& cap, int* out) {
            return EditFiveToneLongCode(cap, block.View(), 15, true, out, allow_off);
        };
    };
    const EditorOutcome o = calls.Typed(edit(false), "12+45*7890abcde123456");
    EXPECT_EQ(o.result, 1);
    std::array<uint8_t, 9> code{};
    std::copy(block.bytes.begin() + 4, block.bytes.begin() + 13, code.begin());
    // Fifteen tones are kept and the rest is cut. The plus sign stores 0, * and e both store 14,
    // and the end digit 15 follows the last tone. The nibble after it still holds the 5 of the
    // filling, so the editor clears nothing past the end digit.
    EXPECT_EQ(NibblesOf(code, 17), (std::vector<int>{1, 2, 0, 4, 5, 14, 7, 8, 9, 0, 10, 11, 12, 13, 14, 15, 5}));
    EXPECT_EQ(block.bytes[31], 0x20);  // tone 3
    EXPECT_EQ(block.bytes[32], 0x00);
    EXPECT_EQ(block.bytes[0], 0x55);
    EXPECT_EQ(block.bytes[28], 0x55);
    EXPECT_EQ(o.text, "12+45*7890ABCD*");  // digit 14 is the repeat digit
    EXPECT_EQ(calls.Key(edit(false), 'o').out, EditorOutcome::kUntouched);
    EXPECT_EQ(calls.Key(edit(true), 'o').out, 2);
    EXPECT_EQ(calls.Key(edit(true), 'G').out, 2);
    EXPECT_EQ(calls.Key(edit(true), '+').text, "+");
    // Nine bytes hold 18 nibbles, one of them needed for the end digit, so 17 tones is the limit;
    // the short code's four bytes allow 7 in the same way.
    EXPECT_THROW(calls.Show([&](cmcCellCapsule& cap, int* out) {
        return EditFiveToneLongCode(cap, block.View(), 18, true, out, false);
    }), FatalDefectError);
    EXPECT_THROW(calls.Show([&](cmcCellCapsule& cap, int* out) {
        return EditFiveToneShortCode(cap, block.View(), 8, true, out);
    }), FatalDefectError);
}

TEST_F(CodeEditorTest, FiveToneDisplayStopsAtTheFieldEnd) {
    FiveToneBlockBytes block;
    block.bytes.fill(0x12);  // no end digit anywhere
    // Both masks are zeroed because the 0x12 of the filling would otherwise count as marked tones.
    // Without an end digit the display runs through the whole storage, 8 and 18 digits, even
    // though the counts passed are 7 and 17.
    block.bytes[28] = 0;
    std::fill(block.bytes.begin() + 31, block.bytes.begin() + 35, 0);
    EXPECT_EQ(calls.Show([&](cmcCellCapsule& cap, int* out) {
        return EditFiveToneShortCode(cap, block.View(), 7, true, out);
    }).text, "12121212");
    EXPECT_EQ(calls.Show([&](cmcCellCapsule& cap, int* out) {
        return EditFiveToneLongCode(cap, block.View(), 17, true, out, false);
    }).text, "121212121212121212");
}

// ---- Hexadecimal digits ----

struct HexCase {
    int n;
    const char* typed;
    int32_t want;
    const char* shown;
};

TEST_F(CodeEditorTest, HexDigitsFillAndCut) {
    // Characters that are no hex digits are skipped, the first n digits are kept, and a shorter
    // number is padded on the left: fg0z leaves F0, shown as 0F0. An empty text stores 0. Eight
    // digits use all 32 bits, so DEADBEEF is negative as an int32_t.
    const HexCase cases[] = {
        {4, "1A", 0x001A, "001A"}, {4, "12345", 0x1234, "1234"}, {4, "", 0, "0000"},
        {3, "fg0z", 0xF0, "0F0"},  {8, "DEADBEEF", static_cast<int32_t>(0xDEADBEEF), "DEADBEEF"},
    };
    for (const HexCase& c : cases) {
        for (bool or_off : {false, true}) {
            int32_t v = 0x777;
            const EditorOutcome o = calls.Typed([&](cmcCellCapsule& cap, int* out) {
                return or_off ? EditHexDigitsOrOff(cap, &v, c.n, out) : EditHexDigits(cap, &v, c.n, out);
            }, c.typed);
            EXPECT_EQ(o.result, 1);
            EXPECT_EQ(v, c.want) << c.typed;
            EXPECT_EQ(o.text, c.shown) << c.typed;
        }
    }
    int32_t v = 0xAB;
    // The letter o is no hex digit, so it begins editing only in the variant that also accepts
    // OFF.
    EXPECT_EQ(calls.Key([&](cmcCellCapsule& cap, int* out) { return EditHexDigits(cap, &v, 4, out); }, 'o').out,
              EditorOutcome::kUntouched);
    const EditorOutcome o =
        calls.Key([&](cmcCellCapsule& cap, int* out) { return EditHexDigitsOrOff(cap, &v, 4, out); }, 'O');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "O");
    EXPECT_EQ(calls.Key([&](cmcCellCapsule& cap, int* out) { return EditHexDigits(cap, &v, 4, out); }, kKeyBack).text,
              "00AB");
    EXPECT_THROW(calls.Show([&](cmcCellCapsule& cap, int* out) { return EditHexDigits(cap, &v, 9, out); }),
                 FatalDefectError);
}

TEST_F(CodeEditorTest, OneHexDigit) {
    struct Case {
        bool allow_f;
        const char* typed;
        int32_t want;
    };
    // Only the first character counts: 9x gives 9, but x9 keeps the old 3. A character that is not
    // accepted, or none at all, still returns 1, so the result does not tell whether a digit was
    // taken.
    const Case cases[] = {{false, "F", 3}, {true, "F", 15}, {false, "e", 14}, {false, "9x", 9},
                          {false, "x9", 3}, {false, "", 3}};
    for (const Case& c : cases) {
        int32_t v = 3;
        const EditorOutcome o = calls.Typed([&](cmcCellCapsule& cap, int* out) {
            return EditHexDigit(cap, &v, c.allow_f, out);
        }, c.typed);
        EXPECT_EQ(o.result, 1) << c.typed;
        EXPECT_EQ(v, c.want) << c.typed;
    }
    int32_t v = 11;
    const EditorFn no_f = [&](cmcCellCapsule& cap, int* out) { return EditHexDigit(cap, &v, false, out); };
    EXPECT_EQ(calls.Show(no_f).text, "B");
    EXPECT_EQ(calls.Key(no_f, 'F').out, EditorOutcome::kUntouched);
    EXPECT_EQ(calls.Key(no_f, 'f').out, EditorOutcome::kUntouched);
    EXPECT_EQ(calls.Key(no_f, 'E').out, 2);
    EXPECT_EQ(calls.Key(no_f, kKeySpace).out, 2);
    EXPECT_EQ(calls.Key([&](cmcCellCapsule& cap, int* out) { return EditHexDigit(cap, &v, true, out); }, 'F').out, 2);
    // 16 is just above the largest digit and is shown as an empty text.
    v = 16;
    EXPECT_EQ(calls.Show(no_f).text, "");
}

// ---- IDs with an OFF flag ----

TEST_F(CodeEditorTest, IdCodeClearsOffOnAChangeAndStartsEmptyWhileOff) {
    // Each ID takes seven nibbles of its four bytes, and the last nibble is not shown: the first
    // ID reads 1234567 and the second 7654321. Both share the one OFF flag.
    std::array<uint8_t, 8> ids{0x12, 0x34, 0x56, 0x70, 0x76, 0x54, 0x32, 0x10};
    uint8_t off = 1;
    const std::array<uint8_t, 5> low{}, high{0x00, 0x99, 0x99, 0x99, 0x90};
    const auto edit = [&](bool first, bool no_wildcards = false) {
        return [&, first, no_wildcards](cmcCellCapsule& cap, int* out) {
            return EditIdCodeOrOff(cap, {ids.data(), &off}, low.data(), high.data(), no_wildcards, out, first);
        };
    };
    EXPECT_EQ(calls.Show(edit(true)).text, "1234567");
    EXPECT_EQ(calls.Show(edit(false)).text, "7654321");
    // While the flag is set, Enter starts with an empty text even though the ID is still stored
    // and shown.
    const EditorOutcome enter = calls.Key(edit(true), kKeyEnter);
    EXPECT_EQ(enter.out, 2);
    EXPECT_EQ(enter.text, "");
    EXPECT_EQ(enter.sel_length, 0);
    // Typing nothing of an ID keeps the flag.
    EXPECT_EQ(calls.Typed(edit(false), "off").result, 0);
    EXPECT_EQ(off, 1);
    // Typed digits are aligned to the right and filled up with zeros, and * is stored as 10: 12*
    // becomes 000012*, in bytes 00 00 12 A0. The change clears the flag, and the first ID keeps
    // its digits.
    const EditorOutcome typed = calls.Typed(edit(false), "12*");
    EXPECT_EQ(typed.result, 1);
    EXPECT_EQ(off, 0);
    EXPECT_EQ((std::array<uint8_t, 4>{ids[4], ids[5], ids[6], ids[7]}), (std::array<uint8_t, 4>{0x00, 0x00, 0x12, 0xA0}));
    EXPECT_EQ(typed.text, "000012*");
    EXPECT_EQ(ids[0], 0x12);
    // With the flag now cleared, Enter offers the stored digits again.
    EXPECT_EQ(calls.Key(edit(true), kKeyEnter).text, "1234567");
    EXPECT_EQ(calls.Key(edit(true), '*').out, 2);
    EXPECT_EQ(calls.Key(edit(true, true), '*').out, EditorOutcome::kUntouched);
    EXPECT_EQ(calls.Key(edit(true, true), '5').text, "5");
}

}  // namespace
