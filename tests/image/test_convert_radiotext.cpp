// Radio-text helpers and the order-table sort.
#include <gtest/gtest.h>

#include <vector>

#include "common/fatal.h"
#include "image/radiotext.h"

namespace {

TEST(RadioText, BlankTextAndInvalidCharacters) {
    const uint8_t blank[4] = {' ', 0, ' ', 0};
    const uint8_t dotted[4] = {' ', 0xA0, ' ', 0};
    EXPECT_TRUE(IsBlankText(blank, 4));
    EXPECT_FALSE(IsBlankText(dotted, 4));
    EXPECT_TRUE(IsBlankText(dotted, 1));

    uint8_t text[6] = {'A', 0, 0x7F, '~', 0xC1, ' '};
    BlankInvalidChars(text, 5);
    const uint8_t expected[6] = {'A', ' ', ' ', '~', ' ', ' '};
    EXPECT_EQ(std::vector<uint8_t>(text, text + 6), std::vector<uint8_t>(expected, expected + 6));
}

std::vector<int> Slots(const std::vector<OrderEntry>& records) {
    std::vector<int> slot_list;
    for (const OrderEntry& r : records) slot_list.push_back(r.slot);
    return slot_list;
}

TEST(RadioText, SortOrderTableCountsAndOrdersTheGroup) {
    // {slot, flag, key, second key, group}
    std::vector<OrderEntry> records = {
        {0, 1, 30, 0, 0},  // counted
        {1, 0, 5, 0, 0},   // other flag: behind the counted ones
        {2, 1, 10, 0, 1},  // counted, group 1: behind the other counted ones
        {3, 1, 10, 0, 0},  // counted
        {4, 0, 1, 0, 1},   // other flag and group 1: last
        {5, 1, 10, 0, 0},  // equal to record 3: keeps its order after it
    };
    int count = static_cast<int>(records.size());
    SortOrderTable(records, count, 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Slots(records), (std::vector<int>{3, 5, 0, 2, 1, 4}));
}

TEST(RadioText, SortOrderTableSecondKeyAndEmptyTable) {
    std::vector<OrderEntry> records = {{0, 1, 7, 9, 0}, {1, 1, 7, 2, 0}};
    int count = 2;
    SortOrderTable(records, count, 1);
    EXPECT_EQ(Slots(records), (std::vector<int>{1, 0}));

    std::vector<OrderEntry> none;
    int zero = 0;
    SortOrderTable(none, zero, 1);
    EXPECT_EQ(zero, 0);

    std::vector<OrderEntry> bad = {{3, 1, 0, 0, 0}};
    int one = 1;
    EXPECT_THROW(SortOrderTable(bad, one, 1), FatalDefectError);
}

}  // namespace
