// The layout of the radio's memory image: the areas of the 154380-byte image, the header
// fields that packing and the clone commands use, the pointer table (PTBL) and the 85 blocks
// that the radio keeps packed and the editor keeps at fixed places.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image/imageplaces.h"

class cmcEeprom;

namespace layout {

// The radio part: what the radio holds and a clone job moves.
inline constexpr int kRadioFirst = 0;
inline constexpr int kRadioLast = 65407;
inline constexpr int kHeaderSize = 2304;
// Packed area: blocks, then the PTBL, then the maker marker; the rest zero. Nothing packed
// may end above kPackedEnd (the last byte used is kPackedEnd - 1).
inline constexpr int kPackedStart = 2304;
inline constexpr int kPackedEnd = 65407;

// Editor part.
inline constexpr int kStaticStart = 66944;
inline constexpr int kStaticEnd = 134960;  // one past the last static block
inline constexpr int kPtblWork = 134960;   // PTBL working copy, 100 entries of 10 bytes
inline constexpr int kPtblMaxEntries = 100;
inline constexpr int kPtblEntrySize = 10;

// Header fields (big-endian words unless stated).
inline constexpr int kHdrModelCode = 128;
inline constexpr int kHdrMakerMarker = 1024;  // 8 bytes
inline constexpr int kHdrFormatRev = 1032;    // byte
inline constexpr int kHdrModelCode2 = 1034;
inline constexpr int kHdrSecondGroup = 1040;  // address of block 3's first byte
inline constexpr int kHdrPackedEnd = 1042;    // address behind the maker marker
inline constexpr int kHdrPackedBase = 1044;   // base of packed addresses, 0x0900
inline constexpr int kHdrPtblFormat = 1056;   // bytes 0 and 1 when valid
inline constexpr int kHdrPtblEntrySize = 1058;
inline constexpr int kHdrPtblCount = 1060;
inline constexpr int kHdrPtblAddress = 1062;
inline constexpr int kHdrPtblSpare = 1064;
inline constexpr uint16_t kPackedBaseValue = 0x0900;

// Places of the static layout that packing and unpacking use.
inline constexpr int kCallUsedBits = 66944;   // 500-bit used list of the call list
inline constexpr int kCallSlotTable = 67008;  // 500 big-endian slot words
inline constexpr int kCallListSlots = 500;
inline constexpr int kCallRecords = 72260;  // 500 records of 52 bytes
inline constexpr int kCallRecordSize = 52;
inline constexpr int kMaxVexaEntries = 240;
inline constexpr int kDigProfileLists[3] = {149836, 150732, 151628};  // 128 x 7 bytes
inline constexpr int kAnaSigProfiles = 153420;                        // record J, 32 x 5 bytes
inline constexpr int kTwoToneProfiles = 153580;                       // record K, 32 x 5 bytes
inline constexpr int kFiveToneProfiles = 153740;                      // record I, 32 x 11 bytes
inline constexpr int kToneTableTwoTone = 137836;                      // call-list tone side tables, 500 x 12
inline constexpr int kToneTableOther = 143836;
inline constexpr int kToneFieldOffset = 40;  // in a call-list record
inline constexpr int kToneFieldSize = 12;

// How the default image's unpacking copies a block.
enum class CopyMode : uint8_t {
    Whole = 0,     // element size times count bytes in one piece
    Template = 1,  // the first element into every static element
    List = 2,      // min(static count, table count) elements
};

struct BlockInfo {
    uint16_t id;
    int offset;        // static place
    uint16_t size;     // element size
    uint16_t count;    // element count of the static layout
    uint8_t position;  // place in the packing order
    uint8_t mode;      // CopyMode of the default image's unpacking
    int Length() const { return static_cast<int>(size) * count; }
    CopyMode Mode() const { return static_cast<CopyMode>(mode); }
};

inline constexpr int kBlockCount = 85;

// The 85 blocks in packing order.
inline constexpr std::array<BlockInfo, kBlockCount> kBlocks = {{
    {98, 66944, 1066, 1, 0, 0},   {2, 68010, 26, 128, 1, 1},    {7, 71338, 18, 1, 2, 0},
    {11, 72260, 52, 500, 3, 2},   {16, 71356, 16, 17, 4, 0},    {6, 72140, 34, 1, 5, 0},
    {58, 72174, 2, 8, 6, 1},      {19, 71628, 16, 32, 7, 2},    {31, 72196, 8, 8, 8, 1},
    {68, 98260, 100, 10, 9, 0},   {80, 72190, 6, 1, 10, 0},     {76, 99260, 1000, 1, 11, 0},
    {88, 100260, 1000, 1, 12, 0}, {96, 102260, 16, 15, 13, 2},  {97, 102500, 16, 1, 14, 0},
    {3, 102516, 32, 128, 15, 1},  {8, 106612, 300, 1, 16, 0},   {10, 106944, 2, 16, 17, 1},
    {15, 107678, 4, 40, 18, 1},   {17, 107838, 18, 17, 19, 0},  {25, 110609, 16, 1, 20, 0},
    {26, 110593, 16, 1, 21, 0},   {27, 110585, 8, 1, 22, 0},    {28, 110153, 54, 8, 23, 0},
    {29, 110625, 12, 24, 24, 0},  {30, 110913, 12, 24, 25, 0},  {34, 116358, 76, 1, 26, 0},
    {83, 121440, 32, 1, 27, 0},   {77, 117594, 1000, 1, 28, 0}, {33, 116934, 4, 40, 29, 1},
    {9, 106912, 32, 1, 30, 0},    {13, 106976, 270, 1, 31, 0},  {14, 107246, 54, 8, 32, 1},
    {18, 108144, 21, 8, 33, 2},   {20, 108312, 25, 32, 34, 2},  {21, 109112, 68, 11, 35, 2},
    {22, 109860, 8, 1, 36, 0},    {23, 109868, 8, 2, 37, 2},    {24, 109884, 10, 1, 38, 0},
    {32, 111201, 2, 8, 39, 1},    {42, 114928, 6, 128, 40, 1},  {59, 118594, 12, 100, 41, 0},
    {60, 119794, 12, 100, 42, 0}, {44, 111217, 11, 5, 43, 2},   {45, 111272, 22, 5, 44, 2},
    {52, 111382, 6, 5, 45, 2},    {51, 111412, 18, 5, 46, 2},   {49, 111502, 6, 5, 47, 2},
    {48, 111532, 12, 5, 48, 2},   {50, 111592, 8, 5, 49, 2},    {47, 111632, 8, 5, 50, 2},
    {46, 111672, 8, 5, 51, 2},    {56, 111812, 144, 5, 52, 2},  {57, 112532, 144, 5, 53, 2},
    {53, 111712, 10, 5, 54, 2},   {54, 111762, 10, 5, 55, 2},   {91, 109996, 16, 1, 56, 0},
    {92, 110012, 12, 1, 57, 0},   {61, 109956, 8, 1, 58, 0},    {62, 109964, 4, 8, 59, 1},
    {63, 121184, 4, 64, 60, 0},   {78, 121168, 6, 1, 61, 0},    {79, 121174, 2, 1, 62, 0},
    {64, 121176, 2, 1, 63, 0},    {65, 121178, 2, 1, 64, 0},    {66, 121180, 2, 1, 65, 0},
    {67, 121182, 2, 1, 66, 0},    {69, 121144, 2, 10, 67, 1},   {70, 121164, 4, 1, 68, 0},
    {71, 121138, 6, 1, 69, 0},    {72, 120994, 12, 6, 70, 0},   {73, 121066, 12, 6, 71, 0},
    {74, 116356, 2, 1, 72, 0},    {81, 109944, 12, 1, 73, 0},   {82, 109894, 50, 1, 74, 0},
    {84, 121472, 8, 1, 75, 0},    {85, 122134, 10, 8, 76, 1},   {86, 122214, 10, 240, 77, 1},
    {87, 121494, 5, 128, 78, 1},  {89, 124614, 1000, 1, 79, 0}, {90, 121480, 14, 1, 80, 0},
    {93, 110024, 4, 16, 81, 0},   {94, 110088, 1, 1, 82, 0},    {99, 110089, 4, 16, 83, 2},
    {95, 134950, 10, 1, 84, 0},
}};

// The block with this id; nothing for an unused id.
const BlockInfo* FindBlock(int id);

// Big-endian words and bit lists of the image. Callers pass places of the layout above;
// the reads of outside places yield 0 and the writes do nothing.
uint16_t GetWord(const cmcEeprom& image, int address);
void SetWord(cmcEeprom& image, int address, uint16_t value);
// Bit n of the list at address: bit 7 - n % 8 of byte n / 8.
bool GetListBit(const cmcEeprom& image, int address, int n);

}  // namespace layout
