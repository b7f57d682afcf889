// The constants the program chooses for itself, shared by the programs, the initial-image
// generator and the simulated radio, so that all of them read and write the same bytes.
#pragma once

#include <array>
#include <cstdint>

// Default keys of the clone-file byte scrambler (see common/scramble.h). A scrambler key is
// not a secret: the scrambling only keeps casual edits out of the data lines.
// 3-byte key: flag (non-zero: 7-bit mask), multiplier, start counter.
inline constexpr std::array<uint8_t, 3> kDefaultScrambleKey3 = {0x00, 0x6B, 0x2D};
// 18-byte key: flag, sixteen multipliers, counter.
inline constexpr std::array<uint8_t, 18> kDefaultScrambleKey18 = {0x00, 0x3B, 0xA7, 0x15, 0xC9, 0x61,
                                                                  0x8F, 0x23, 0xD5, 0x47, 0xB1, 0x0D,
                                                                  0x79, 0xE3, 0x5F, 0x93, 0x2B, 0x35};

// Model code of this radio series, and that of the related earlier program's clone files.
inline constexpr uint16_t kModelCode = 0x4003;
inline constexpr uint16_t kEarlierModelCode = 0x3770;
// Sub code of the images this program makes.
inline constexpr uint16_t kSubCode = 0x0000;
// Program code texts: digested at the start of every clone file and part of its key.
inline constexpr char kProgramCode[] = "PQ6110K";
inline constexpr char kEarlierProgramCode[] = "PQ2290K";

// Eight bytes that mark an image as this program's own: header bytes 1024..1031 of the
// default image, and behind the pointer table of every packed area.
inline constexpr std::array<uint8_t, 8> kMakerMarker = {'P', 'Q', '6', '1', '1', '0', 'K', 0x5A};

// The clone-file data key is 0x01, the MD5 digest of the program code text followed by this
// constant, and the counter byte.
inline constexpr char kKpdKeyConstant[] = "R7T2K9Q4M6W1H8N3";  // 16 letters and digits
inline constexpr uint8_t kKpdKeyCounter = 0x35;

// Memory-map revision and address width of the image files this program writes.
inline constexpr int kImageMapRev = 3;
inline constexpr int kImageAdrBit = 32;

// Body of the clone protocol's end frame (E5): nine ASCII bytes by which the program and the
// radio recognise each other's equipment. Never logged or shown.
inline constexpr std::array<uint8_t, 9> kCloneEndFrameConstant = {'P', 'Q', 'C', 'L', 'N', '7', 'E', 'N', 'D'};

// Flash loaders: the 27-byte keys that scramble their embedded firmware blocks (current and
// older variant), and the 4-byte wake constant of the boot hand-shake, which the radio's
// boot code must recognise.
inline constexpr std::array<uint8_t, 27> kLoaderKeyCurrent = {
    0x3B, 0xA7, 0x19, 0xD2, 0x5E, 0x84, 0xC1, 0x6F, 0x2D, 0x93, 0x47, 0xE8, 0x0B, 0x71,
    0xBC, 0x26, 0xF5, 0x58, 0x8A, 0x14, 0xCF, 0x63, 0x39, 0xAE, 0x02, 0x97, 0x4D};
inline constexpr std::array<uint8_t, 27> kLoaderKeyOlder = {
    0xC6, 0x2F, 0x81, 0x5A, 0xE3, 0x17, 0x9C, 0x44, 0xB8, 0x0D, 0x72, 0xFA, 0x35, 0x8E,
    0x61, 0xD9, 0x23, 0xA4, 0x5F, 0x96, 0x0A, 0xE7, 0x4B, 0xB1, 0x78, 0x1E, 0xCD};
inline constexpr std::array<uint8_t, 4> kLoaderWakeConstant = {0x57, 0x4B, 0xA5, 0x3C};
