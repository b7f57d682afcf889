/*
 * Checks the conversion between stored positions and their degree and minute text, then the cell
 * editor built on it. A position is a signed count of ten-thousandths of a minute, so one degree
 * is 600000. The editor shows the short text in the cell, passes a fixed-width text to the
 * position dialog through bench.port, and takes that same fixed-width form back on a commit, where
 * ParsePosition refuses other lengths.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cells/editposition.h"
#include "tests/support/cellbench.h"

namespace {

constexpr int kUntouched = -1;
const std::string kDeg = "\xC2\xB0";

TEST(PositionText, LatitudeAndLongitudeForms) {
    // 21447000 is 35 times 600000 plus 447000, which is 44.7000 minutes. The flag asks for the
    // editor's width: latitude gains a leading space, while longitude already has three degree
    // digits and stays the same.
    EXPECT_EQ(FormatLatitude(21447000, false), "35" + kDeg + "44.7000'N");
    EXPECT_EQ(FormatLatitude(21447000, true), " 35" + kDeg + "44.7000'N");
    // Zero is W for a longitude but N for a latitude, so E needs a value above zero.
    EXPECT_EQ(FormatLongitude(0, false), "000" + kDeg + "00.0000'W");
    EXPECT_EQ(FormatLongitude(0, true), "000" + kDeg + "00.0000'W");
    EXPECT_EQ(FormatLatitude(0, false), "00" + kDeg + "00.0000'N");
    EXPECT_EQ(FormatLatitude(-1, false), "00" + kDeg + "00.0001'S");
    EXPECT_EQ(FormatLongitude(83851234, true), "139" + kDeg + "45.1234'E");
    EXPECT_EQ(FormatLongitude(-83851234, false), "139" + kDeg + "45.1234'W");

    const PositionParts p = SplitPosition(21447000, false);
    EXPECT_EQ(p.letter, 'N');
    EXPECT_EQ(p.degrees, 35);
    EXPECT_EQ(p.minutes, 44);
    // The four decimals are split into two pairs, so .7000 gives 70 and 0.
    EXPECT_EQ(p.decimals_high, 70);
    EXPECT_EQ(p.decimals_low, 0);
}

// The magnitude of INT_MIN is one more than an int32_t can hold, so negating it in 32 bits would
// overflow.
TEST(PositionText, LowestValueShowsWithoutOverflow) {
    // 2147483648 = 3579 degrees, 8 minutes and 0.3648.
    EXPECT_EQ(FormatLatitude(INT_MIN, false), "3579" + kDeg + "08.3648'S");
    EXPECT_EQ(FormatLongitude(INT_MIN, true), "3579" + kDeg + "08.3648'W");
    EXPECT_EQ(FormatLatitude(INT_MAX, false), "3579" + kDeg + "08.3647'N");
}

TEST(PositionText, ParseReadsTheEditorText) {
    int32_t v = 7;
    // The length is counted in characters, with the degree sign as one although it takes two bytes
    // in UTF-8: 3 + 1 + 2 + 1 + 4 + 1 + 1 makes 13.
    ASSERT_TRUE(ParsePosition(&v, "139" + kDeg + "45.1234'E", true));
    EXPECT_EQ(v, 83851234);
    ASSERT_TRUE(ParsePosition(&v, "139" + kDeg + "45.1234'W", true));
    EXPECT_EQ(v, -83851234);
    ASSERT_TRUE(ParsePosition(&v, "000" + kDeg + "00.0000'W", true));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(ParsePosition(&v, " 35" + kDeg + "44.7000'S", false));
    EXPECT_EQ(v, -21447000);
    // A blank in place of the letter gives the negative value, just as S does.
    ASSERT_TRUE(ParsePosition(&v, " 35" + kDeg + "44.7000' ", false));
    EXPECT_EQ(v, -21447000);
    ASSERT_TRUE(ParsePosition(&v, " 35" + kDeg + "44.7000'N", false));
    EXPECT_EQ(v, 21447000);
    // A part that is not a number counts as 0.
    ASSERT_TRUE(ParsePosition(&v, " 3x" + kDeg + "44.7000'N", false));
    EXPECT_EQ(v, 447000);

    // Only the editor's 13 characters: anything else leaves the value alone.
    v = 7;
    EXPECT_FALSE(ParsePosition(&v, "35" + kDeg + "44.7000'N", false));
    EXPECT_FALSE(ParsePosition(&v, "", false));
    EXPECT_FALSE(ParsePosition(&v, "139" + kDeg + "45.1234'EE", true));
    EXPECT_EQ(v, 7);
}

TEST(PositionText, FormatThenParseGivesTheValueBack) {
    // 54000000 is 90 degrees and 108000000 is 180 degrees, the ends of the two scales. 599999 is
    // 59.9999 minutes, the last step before a full degree.
    const int32_t latitudes[] = {0, 1, -1, 54000000, -54000000, 21447000, -21447000, 599999, 12345678, -7654321};
    for (int32_t want : latitudes) {
        int32_t v = 0;
        ASSERT_TRUE(ParsePosition(&v, FormatLatitude(want, true), false)) << want;
        EXPECT_EQ(v, want);
    }
    const int32_t longitudes[] = {0, 1, -1, 108000000, -108000000, 83851234, -83851234, 599999, -107999999};
    for (int32_t want : longitudes) {
        int32_t v = 0;
        ASSERT_TRUE(ParsePosition(&v, FormatLongitude(want, true), true)) << want;
        EXPECT_EQ(v, want);
    }
}

class PositionEditorTest : public ::testing::Test {
protected:
    struct Outcome {
        int result = 0;
        int out = kUntouched;
        int32_t value = 0;
        std::string text;
        int sel_start = 0, sel_length = 0, key = 0;
    };
    Outcome Call(int32_t value, bool longitude, int key, bool grid = true, int mode = kModeDisplay,
                 std::string input = {}) {
        auto capsule = bench.MakeCapsule(*cell, grid);
        capsule->Key = key;
        capsule->Mode = mode;
        capsule->InputText = std::move(input);
        Outcome o;
        o.value = value;
        o.result = EditPosition(*capsule, &o.value, longitude, &o.out);
        o.text = capsule->Text;
        o.sel_start = capsule->SelStart;
        o.sel_length = capsule->SelLength;
        o.key = capsule->Key;
        return o;
    }

    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CT_Mch.CL_Gps_PosList_Lat[0])}");
};

TEST_F(PositionEditorTest, DisplayOpensNothing) {
    for (bool grid : {true, false}) {
        const Outcome o = Call(21447000, false, kKeyNone, grid);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.out, kUntouched);
        EXPECT_EQ(o.text, "35" + kDeg + "44.7000'N");
        EXPECT_EQ(o.sel_start, 0);
        // The whole cell text is selected, and its degree sign counts as one character.
        EXPECT_EQ(o.sel_length, 12);
    }
    EXPECT_TRUE(bench.port.requests.empty());
}

TEST_F(PositionEditorTest, KeysOpenThePositionEditor) {
    struct Case {
        bool longitude;
        int key;
        int kind;
        std::string text;
        int key_after;
    };
    // Kind 6 is the latitude editor and 7 the longitude editor, and both get the fixed-width text.
    // Space and Backspace are turned into Enter in the caller's capsule, whereas the capsule held
    // by the request still has the key that was pressed.
    const Case cases[] = {
        {false, kKeySpace, 6, " 35" + kDeg + "44.7000'N", kKeyEnter},
        {false, kKeyBack, 6, " 35" + kDeg + "44.7000'N", kKeyEnter},
        {true, kKeyEnter, 7, "035" + kDeg + "44.7000'E", kKeyEnter},
        {true, '4', 7, "035" + kDeg + "44.7000'E", '4'},
    };
    for (const Case& c : cases) {
        bench.port.requests.clear();
        const Outcome o = Call(21447000, c.longitude, c.key);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.out, 1);
        EXPECT_EQ(o.key, c.key_after);
        ASSERT_EQ(bench.port.requests.size(), 1u);
        const FakeCellUiPort::Request& r = bench.port.requests[0];
        EXPECT_EQ(r.kind, FakeCellUiPort::Kind::Position);
        EXPECT_EQ(r.kind_arg, c.kind);
        EXPECT_EQ(r.text, c.text);
        // The digit that opened the editor rides in its capsule.
        EXPECT_EQ(r.capsule->Key, c.key);
    }
    // A digit leaves the caret at the end of the cell text.
    const Outcome digit = Call(21447000, false, '7');
    // In contrast to a display, which selects all 12 characters, nothing is selected here.
    EXPECT_EQ(digit.sel_start, 12);
    EXPECT_EQ(digit.sel_length, 0);
}

TEST_F(PositionEditorTest, WithoutAGridNoEditorOpens) {
    const Outcome o = Call(0, false, kKeyEnter, false);
    EXPECT_EQ(o.out, kUntouched);
    EXPECT_TRUE(bench.port.requests.empty());
    EXPECT_EQ(Call(0, true, 'x').out, kUntouched);
}

TEST_F(PositionEditorTest, CommitTakesOnlyTheEditorText) {
    const Outcome ok = Call(5, true, kKeyNone, true, kModePick, "139" + kDeg + "45.1234'W");
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.value, -83851234);
    EXPECT_EQ(ok.text, "139" + kDeg + "45.1234'W");
    // With two degree digits and no leading blank the text has 12 characters, so the commit is
    // refused and the 5 is kept.
    const Outcome short_text = Call(5, true, kKeyNone, true, kModePick, "39" + kDeg + "45.1234'W");
    EXPECT_EQ(short_text.result, 0);
    EXPECT_EQ(short_text.value, 5);
}

}  // namespace
