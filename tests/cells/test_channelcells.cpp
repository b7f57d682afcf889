// The shared rules of the memory-channel cells.
#include <gtest/gtest.h>

#include "cells/channelcells.h"
#include "tests/support/cellbench.h"

namespace {

// A bank counts as marked when its entry equals its own number, so 8 marks none of the banks 0 to
// 7. Bank 8 with entry 8 would match itself, which is why the range matters too.
TEST(TrunkBankTableTest, ResetUnmarksEveryBankAndSetsOnlyRealBanks) {
    CellBench bench;
    for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(cells::TrunkBankEntry(bank), 8) << bank;
    cells::SetTrunkBankEntry(3, 3);
    cells::SetTrunkBankEntry(5, 2);  // names another bank: not marked
    cells::SetTrunkBankEntry(8, 8);
    cells::SetTrunkBankEntry(-1, 0);
    EXPECT_TRUE(cells::IsTrunkBankMarked(3));
    EXPECT_FALSE(cells::IsTrunkBankMarked(5));
    EXPECT_FALSE(cells::IsTrunkBankMarked(8));
    EXPECT_EQ(cells::TrunkBankEntry(-1), 8);
    EXPECT_EQ(cells::TrunkBankEntry(9), 8);
    cells::ResetTrunkBankTable();
    for (int entry : cells::TrunkBankTable()) EXPECT_EQ(entry, 8);
}

TEST(TrunkBankTableTest, KeptSheetShownDefaultsToNo) {
    CellHost idle;
    EXPECT_FALSE(idle.KeptSheetShown());
    CellBench bench;
    // TheCellHost reaches the bench's host, so a change to bench.host shows through it
    // immediately.
    EXPECT_FALSE(TheCellHost().KeptSheetShown());
    bench.host.kept_sheet_shown = true;
    EXPECT_TRUE(TheCellHost().KeptSheetShown());
}

}  // namespace
