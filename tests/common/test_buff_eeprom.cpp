/*
 * Pins down the edge cases of a growable byte buffer that is consumed from the front and of a
 * sized memory image addressed by index. In both, checked access throws FatalDefectError on a bad
 * index, while TryGetByte returns an empty optional. Block copies on the image report a bad range
 * by returning false.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "common/cmcBuff.h"
#include "common/cmcEeprom.h"
#include "common/fatal.h"

TEST(cmcBuff, TakeFirstOnEmptyReturnsMinusOne) {
    cmcBuff b;
    EXPECT_EQ(b.TakeFirst(), -1);
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 1);
}

TEST(cmcBuff, CompactsAfterMoreThan4096TakenBytesKeepingOrder) {
    cmcBuff b;
    for (int i = 0; i < 5000; ++i) b.AppendByte(static_cast<uint8_t>(i * 7));
    // Taking 4096 bytes only moves the start offset; the 4097th passes the limit, which resets the
    // offset and trims capacity to 5000 - 4097 = 903.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(b.TakeFirst(), static_cast<uint8_t>(i * 7));
    EXPECT_EQ(b.StartOffset(), 4096);
    EXPECT_EQ(b.TakeFirst(), static_cast<uint8_t>(4096 * 7));
    EXPECT_EQ(b.StartOffset(), 0);
    EXPECT_EQ(b.Capacity(), 5000 - 4097);
    for (int i = 4097; i < 5000; ++i) ASSERT_EQ(b.TakeFirst(), static_cast<uint8_t>(i * 7));
    EXPECT_EQ(b.TakeFirst(), -1);
}

TEST(cmcBuff, GrowthAddsAQuarterAndZeroFills) {
    cmcBuff one;
    one.SetLength(1);
    EXPECT_EQ(one.Capacity(), 1);

    cmcBuff b;
    b.AppendFill(0xAA, 100);
    // Brings capacity down to the 100 bytes in use, so one more byte has to grow it: 101 + 101 / 4
    // = 126.
    b.Compact();
    ASSERT_EQ(b.Capacity(), 100);
    b.SetLength(101);
    EXPECT_EQ(b.Capacity(), 126);
    EXPECT_EQ(*b.At(100), 0);
}

TEST(cmcBuff, ShrinkThenGrowReexposesOldBytes) {
    cmcBuff b;
    b.AppendFill(0x55, 10);
    // Shrinking only lowers the length, so the old bytes come back on regrowth instead of zeros.
    b.SetLength(2);
    b.SetLength(10);
    EXPECT_EQ(*b.At(9), 0x55);
}

TEST(cmcBuff, OutOfRangeIsAFatalDefect) {
    cmcBuff b;
    b.AppendFill(1, 3);
    EXPECT_THROW(b.At(3), FatalDefectError);
    EXPECT_THROW(b.At(-1), FatalDefectError);
    try {
        b.At(5);
    } catch (const FatalDefectError& e) {
        EXPECT_STREQ(e.what(), "Out of cmcBuff element !");
    }
    EXPECT_FALSE(b.TryGetByte(3).has_value());
    EXPECT_EQ(b.TryGetByte(2).value(), 1);
}

TEST(cmcBuff, SelfAssignAndSelfAppend) {
    cmcBuff b;
    const uint8_t bytes[] = {1, 2, 3};
    b.AssignBytes(bytes, 3);
    b.Assign(b);
    ASSERT_EQ(b.Length(), 3);
    // Source and destination share storage that may move as it grows, yet indexes 3 to 5 must
    // repeat 1, 2, 3.
    b.AppendBuff(b);
    ASSERT_EQ(b.Length(), 6);
    EXPECT_EQ(*b.At(3), 1);
    EXPECT_EQ(*b.At(5), 3);
    cmcBuff copy(b);
    EXPECT_EQ(copy.Length(), 6);
    EXPECT_EQ(*copy.At(4), 2);
}

TEST(cmcEeprom, SetSizeClearsAndZeroFrees) {
    cmcEeprom e;
    e.SetSize(16);
    e.Fill(0xFF);
    // Setting the same size again must still clear the 0xFF bytes.
    e.SetSize(16);
    EXPECT_EQ(e.GetByte(15), 0);
    e.SetSize(0);
    EXPECT_EQ(e.Size(), 0);
    EXPECT_EQ(e.Bytes(), nullptr);
    e.Fill(1);  // nothing to fill
}

TEST(cmcEeprom, BlockCopiesNeedTheWholeRange) {
    cmcEeprom e;
    e.SetSize(100);
    std::vector<uint8_t> ten(10, 7);
    // 95 + 10 passes 100, so nothing is written, not even the five bytes that would fit; 90 + 10
    // fits exactly.
    EXPECT_FALSE(e.WriteBlock(95, ten.data(), 10));
    EXPECT_EQ(e.GetByte(95), 0);
    EXPECT_TRUE(e.WriteBlock(90, ten.data(), 10));
    EXPECT_EQ(e.GetByte(99), 7);
    std::vector<uint8_t> out(10, 0xEE);
    EXPECT_FALSE(e.ReadBlock(-1, out.data(), 10));
    EXPECT_EQ(out[0], 0xEE);
}

TEST(cmcEeprom, AssignEqualsAndSelfAssign) {
    cmcEeprom a, b, empty;
    a.SetSize(4);
    a.SetByte(2, 9);
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    b.SetByte(0, 1);
    EXPECT_TRUE(b.Differs(a));
    a.Assign(a);
    EXPECT_EQ(a.GetByte(2), 9);
    b.Assign(empty);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_TRUE(b.Equals(empty));
}

TEST(cmcEeprom, AddressOutsideIsAFatalDefect) {
    cmcEeprom e;
    e.SetSize(8);
    try {
        e.GetByte(8);
        // Without this, a GetByte that returned normally would let the test pass.
        FAIL();
    } catch (const FatalDefectError& err) {
        EXPECT_STREQ(err.what(), "Out of EEPROM image address (GetByte).");
    }
    EXPECT_THROW(e.SetByte(-1, 0), FatalDefectError);
    EXPECT_FALSE(e.TryGetByte(8).has_value());
}
