// The flash loaders' constants: the scrambler keys of the embedded firmware blocks, the
// range tables that place the blocks and name the firm-up frames, and the wake constant.
// Shared by the loaders, the block generator and the simulated boot loader of the tests.
#pragma once

#include <array>
#include <cstdint>

#include "common/pq_constants.h"

namespace loader {

using ScrambleKey = std::array<uint8_t, 27>;

// One key per loader variant (their values live with the program's other chosen constants).
// The blocks ship scrambled beside the key, so the key hides nothing; it is not a secret and
// not a setting (another key would break the blocks).
inline constexpr ScrambleKey kKeyCurrent = kLoaderKeyCurrent;
inline constexpr ScrambleKey kKeyOlder = kLoaderKeyOlder;

// Scrambles or unscrambles (the same routine undoes itself): an 8-bit running sum of the
// key bytes, taken in turn, is XORed into each byte. The sum and key index start afresh for
// each block.
inline void Scramble(uint8_t* bytes, int64_t count, const ScrambleKey& key) {
    uint8_t sum = 0;
    size_t i = 0;
    for (int64_t k = 0; k < count; ++k) {
        sum = static_cast<uint8_t>(sum + key[i]);
        bytes[k] ^= sum;
        i = (i + 1) % key.size();
    }
}

// One firm-up frame: the model identifier and the tag byte.
struct FirmUpEntry {
    uint16_t identifier;
    uint8_t tag;
};

// An address range of an embedded block (inclusive).
struct BlockRange {
    uint32_t first;
    uint32_t last;
    constexpr int64_t Length() const { return int64_t{last} - int64_t{first} + 1; }
};

// Current variant: two firm-up frames, the flash writer and the ROM image.
inline constexpr std::array<FirmUpEntry, 2> kFirmUpCurrent = {{{0x4003, 0x32}, {0x4003, 0x30}}};
inline constexpr BlockRange kWriterRange = {0xFFC000, 0xFFC97D};  // 2,430 bytes
inline constexpr BlockRange kRomRange = {0xF40000, 0xFF9FFF};     // 761,856 bytes

// Older variant: three firm-up identifiers (tag 0x31) and the ROM image only.
inline constexpr std::array<uint16_t, 3> kFirmUpOlder = {0x4003, 0x4004, 0x4005};
inline constexpr uint8_t kFirmUpOlderTag = 0x31;
inline constexpr BlockRange kOlderRomRange = {0x10000, 0x3642F};  // 156,720 bytes

// The 4 bytes that wake the radio's boot code into its hand-shake, sent as they stand.
inline constexpr std::array<uint8_t, 4> kWakeConstant = kLoaderWakeConstant;

}  // namespace loader
