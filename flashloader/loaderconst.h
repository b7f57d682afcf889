// The flash loaders' own constants: the scrambler keys of the embedded firmware blocks, the
// range tables that place the blocks and name the firm-up frames, and the wake constant.
// Shared by the loaders, the block generator and the simulated boot loader of the tests.
#pragma once

#include <array>
#include <cstdint>

namespace loader {

using ScrambleKey = std::array<uint8_t, 27>;

// One key per loader variant. The blocks ship scrambled beside the key, so the key hides
// nothing; it is not a secret and not a setting (another key would break the blocks).
inline constexpr ScrambleKey kKeyCurrent = {0x3B, 0xA7, 0x19, 0xD2, 0x5E, 0x84, 0xC1, 0x6F, 0x2D,
                                            0x93, 0x47, 0xE8, 0x0B, 0x71, 0xBC, 0x26, 0xF5, 0x58,
                                            0x8A, 0x14, 0xCF, 0x63, 0x39, 0xAE, 0x02, 0x97, 0x4D};
inline constexpr ScrambleKey kKeyOlder = {0xC6, 0x2F, 0x81, 0x5A, 0xE3, 0x17, 0x9C, 0x44, 0xB8,
                                          0x0D, 0x72, 0xFA, 0x35, 0x8E, 0x61, 0xD9, 0x23, 0xA4,
                                          0x5F, 0x96, 0x0A, 0xE7, 0x4B, 0xB1, 0x78, 0x1E, 0xCD};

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
inline constexpr std::array<uint8_t, 4> kWakeConstant = {0x57, 0x4B, 0xA5, 0x3C};

}  // namespace loader
