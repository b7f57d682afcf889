// Constants of the program's own choosing that several parts must agree on: the clone-file
// writer and reader, the initial-image generator and the simulated radio of the tests all
// include this one header, so they cannot drift apart.
#pragma once

#include <cstdint>

namespace pqconst {

// Model code of this radio series, and of the related earlier program's clone files.
inline constexpr uint16_t kModelCode = 0x4003;
inline constexpr uint16_t kEarlierModelCode = 0x3770;
// Sub code of the images this program makes.
inline constexpr uint16_t kSubCode = 0x0000;

// Program code texts: digested at the start of every clone file and part of its key.
inline constexpr const char kProgramCode[] = "PQ6110K";
inline constexpr const char kEarlierProgramCode[] = "PQ2290K";

// Eight bytes that mark an image as this program's own: at header bytes 1024..1031 of the
// default image and behind the pointer table of every packed area.
inline constexpr uint8_t kMakerMarker[8] = {'P', 'Q', '6', '1', '1', '0', 'K', 0x5A};

// Clone-file data scrambling (not security: it only keeps the bytes from being read at a
// glance). The 18-byte key is 0x01, the MD5 digest of the program code followed by this
// constant, and the counter byte.
inline constexpr const char kKpdKeyConstant[] = "R7T2K9Q4M6W1H8N3";  // 16 letters and digits
inline constexpr uint8_t kKpdKeyCounter = 0x35;

// Memory-map revision and address width of the image files this program writes.
inline constexpr int kImageMapRev = 3;
inline constexpr int kImageAdrBit = 32;

}  // namespace pqconst
