/*
 * Remembers chosen bytes and bits of an image so that they can be compared or put back later. The
 * places are registered first, Take then fills in their values, and Differs and Restore walk the
 * same list.
 */
#include "tools/imagesnapshot.h"

#include "common/cmcEeprom.h"

// The value stays 0 until Take reads the image.
void ImageSnapshot::AddBytes(int address, int count) {
    for (int i = 0; i < count; ++i) items_.push_back({address + i, -1, 0});
}

void ImageSnapshot::AddBit(int address, int bit) { items_.push_back({address, bit, 0}); }

void ImageSnapshot::Take(const cmcEeprom& image) {
    for (Item& item : items_) {
        const uint8_t byte = image.GetByte(item.address);
        // For bit 5 of 0xA4 this gives (0xA4 >> 5) & 1 = 1.
        item.value = item.bit < 0 ? byte : static_cast<uint8_t>((byte >> item.bit) & 1);
    }
}

bool ImageSnapshot::Differs(const cmcEeprom& image) const {
    for (const Item& item : items_) {
        const uint8_t byte = image.GetByte(item.address);
        const uint8_t now = item.bit < 0 ? byte : static_cast<uint8_t>((byte >> item.bit) & 1);
        if (now != item.value) return true;
    }
    return false;
}

void ImageSnapshot::Restore(cmcEeprom& image) const {
    for (const Item& item : items_) {
        if (item.bit < 0) {
            image.SetByte(item.address, item.value);
        } else {
            const uint8_t mask = static_cast<uint8_t>(1u << item.bit);
            // Read afresh so that changes to the neighbouring bits survive: putting back a set bit
            // 5 turns 0x84 into 0xA4.
            const uint8_t byte = image.GetByte(item.address);
            image.SetByte(item.address, static_cast<uint8_t>(item.value ? byte | mask : byte & ~mask));
        }
    }
}
