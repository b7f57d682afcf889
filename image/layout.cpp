/*
 * Looks up blocks by id and accesses big-endian words and single bits of the image, reading 0 or
 * false where a byte is unavailable.
 */
#include "image/layout.h"

#include "common/cmcEeprom.h"

namespace layout {

const BlockInfo* FindBlock(int id) {
    for (const BlockInfo& b : kBlocks) {
        if (b.id == id) return &b;
    }
    return nullptr;
}

uint16_t GetWord(const cmcEeprom& image, int address) {
    auto hi = image.TryGetByte(address);
    // Widened before the addition so that the largest int address cannot overflow.
    auto lo = image.TryGetByte(int64_t{address} + 1);
    if (!hi || !lo) return 0;
    return static_cast<uint16_t>((*hi << 8) | *lo);
}

void SetWord(cmcEeprom& image, int address, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    image.WriteBlock(address, bytes, 2);
}

bool GetListBit(const cmcEeprom& image, int address, int n) {
    if (n < 0) return false;
    auto byte = image.TryGetByte(int64_t{address} + n / 8);
    // For n = 10 this tests mask 0x20 of the byte at address + 1.
    return byte && (*byte & (0x80 >> (n % 8))) != 0;
}

}  // namespace layout
