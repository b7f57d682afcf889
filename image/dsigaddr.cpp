/*
 * Loads the TOLQ entry count from the image and derives the address-range rows from it; loading
 * and storing both end by rebuilding the rows.
 */
#include "image/dsigaddr.h"

#include "common/cmcEeprom.h"
#include "image/imagebits.h"
#include "image/imageplaces.h"

datTolqAdr::datTolqAdr(cmcEeprom* image) : image_(image) {
    LoadCount();
}

int32_t datTolqAdr::ReadCount(const cmcEeprom* image) {
    // The size is tested first because GetBE16 takes its address as given.
    const bool usable = image && image->Size() == places::kDocumentSize;
    return usable ? imgbits::GetBE16(*image, places::kTolqEntryCount) : 0;
}

void datTolqAdr::LoadCount() {
    EntryCount = ReadCount(image_);
    ResetRanges();
}

void datTolqAdr::StoreCount() {
    if (image_ && image_->Size() == places::kDocumentSize) {
        imgbits::SetBE16(*image_, places::kTolqEntryCount, EntryCount & 0xFFFF);
    }
    ResetRanges();
}

void datTolqAdr::ResetRanges() {
    const int32_t n = EntryCount;
    const int32_t u = kUnsetAddress;
    // With n = 3, row 2 becomes 3..4095 and rows 5 and 6 become 0..2.
    const int32_t rows[7][2] = {{0, 0}, {0, u}, {n, u}, {u, u}, {0, u}, {0, n - 1}, {0, n - 1}};
    for (int r = 0; r < 7; ++r) {
        Fixed[r].low = rows[r][0];
        Fixed[r].high = rows[r][1];
    }
    for (int r = 7; r < kFixedRows; ++r) {
        Fixed[r].low = n;
        Fixed[r].high = u;
    }
    for (auto& row : Entries) {
        row.low = 0;
        row.high = u;
    }
}
