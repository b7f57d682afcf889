// Integrity of the transcribed block table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "image/layout.h"

namespace {

// Checks the constants that divide the image into blocks: unique ids and positions, positive
// sizes, no overlaps, lookup by id and a total that fits the document. No image is needed; the
// tests read only the table and FindBlock. With 85 entries and distinct positions from 0 to 84, no
// position is left out.
TEST(Layout, BlockTableIsConsistent) {
    std::set<int> ids;
    std::set<int> positions;
    for (const auto& b : layout::kBlocks) {
        EXPECT_TRUE(ids.insert(b.id).second) << "duplicate id " << b.id;
        EXPECT_TRUE(positions.insert(b.position).second) << "duplicate position " << int(b.position);
        EXPECT_GE(b.offset, layout::kStaticStart) << b.id;
        EXPECT_LE(b.offset + b.Length(), layout::kStaticEnd) << b.id;
        EXPECT_GT(b.size, 0) << b.id;
        EXPECT_GT(b.count, 0) << b.id;
        EXPECT_LE(b.mode, 2) << b.id;
    }
    EXPECT_EQ(ids.size(), 85u);
    EXPECT_EQ(*positions.begin(), 0);
    EXPECT_EQ(*positions.rbegin(), 84);
    // The array is in packing order.
    for (size_t i = 0; i < layout::kBlocks.size(); ++i) EXPECT_EQ(layout::kBlocks[i].position, i);
}

TEST(Layout, StaticBlocksDoNotOverlapAndTheLastEndsAtTheWorkingTable) {
    std::vector<layout::BlockInfo> blocks(layout::kBlocks.begin(), layout::kBlocks.end());
    // The table is in packing order, so a copy is sorted by offset to bring neighbours in memory
    // together. Gaps between blocks are allowed, overlaps are not.
    std::sort(blocks.begin(), blocks.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < blocks.size(); ++i) {
        EXPECT_LE(blocks[i - 1].offset + blocks[i - 1].Length(), blocks[i].offset)
            << "block " << blocks[i - 1].id << " overlaps block " << blocks[i].id;
    }
    EXPECT_EQ(blocks.back().offset + blocks.back().Length(), layout::kPtblWork);
    EXPECT_EQ(blocks.front().offset, layout::kStaticStart);
}

TEST(Layout, UnusedIdsAreNotInTheTable) {
    for (int id : {0, 1, 4, 5, 12, 35, 36, 37, 38, 39, 40, 41, 43, 55, 75, 100})
        EXPECT_EQ(layout::FindBlock(id), nullptr) << id;
    // Stops the test on null, because the next lines dereference the result.
    ASSERT_NE(layout::FindBlock(11), nullptr);
    EXPECT_EQ(layout::FindBlock(11)->offset, 72260);
    EXPECT_EQ(layout::FindBlock(11)->Mode(), layout::CopyMode::List);
    EXPECT_EQ(layout::FindBlock(2)->Mode(), layout::CopyMode::Template);
}

TEST(Layout, StaticLayoutFitsTheImage) {
    EXPECT_LE(layout::kPtblWork + layout::kPtblMaxEntries * layout::kPtblEntrySize, places::kDocumentSize);
    // The second term adds 32 * 11 = 352 bytes to the start of this area.
    EXPECT_LE(layout::kFiveToneProfiles + 32 * 11, places::kDocumentSize);
}

}  // namespace
