// Places of the document image (editor layout, 154380 bytes) that the record model, the image
// operations and the data-signalling address table read and write. Multi-byte numbers are
// big-endian; bit lists count from the most significant bit of their first byte.
//
// The layout module keeps the packing's own places; where both name the same place the value
// is the same, and the two sets are to be joined into one table.
#pragma once

namespace places {

inline constexpr int kDocumentSize = 154380;

// Memory channels: four records per channel and image-wide words.
inline constexpr int kMaxChannels = 128;  // channel indexes 0..127; 128 means no channel
inline constexpr int kChannelA = 68010;   // record A, 26 bytes a channel
inline constexpr int kChannelASize = 26;
inline constexpr int kChannelB = 102516;  // record B, 32 bytes a channel
inline constexpr int kChannelBSize = 32;
inline constexpr int kChannelG = 114928;  // record G (LTR group), 6 bytes a channel
inline constexpr int kChannelGSize = 6;
inline constexpr int kChannelV = 121494;  // record V (VEXA trunking), 5 bytes a channel
inline constexpr int kChannelVSize = 5;
inline constexpr int kScanLists = 71356;  // 17 bit lists of 128 bits, 16 bytes each
inline constexpr int kScanListCount = 17;
inline constexpr int kScanListSize = 16;
inline constexpr int kRefWord1 = 71338;  // channel reference words
inline constexpr int kRefWord2 = 71340;
inline constexpr int kRefWord3 = 106633;
inline constexpr int kRefWord3Enable = 106643;  // bit 5 enables word 3

// Banks of memory channels.
inline constexpr int kBankCount = 8;
inline constexpr int kBankChannelCounts = 106753;  // 8 words
inline constexpr int kBankRptBits = 106769;        // bit b: LTR repeater bank
inline constexpr int kBankTypeBBits = 106780;      // bit b: type B
inline constexpr int kBankVexaBits = 106781;       // bit b: VEXA bank
inline constexpr int kBankTypeDBits = 106830;      // bit b: type D
inline constexpr int kBankRecords = 107246;        // 8 records of 54 bytes
inline constexpr int kBankRecordSize = 54;

// Per-bank repeater lists.
inline constexpr int kRptListCounts = 113252;   // 8 bytes, LTR (kind 25)
inline constexpr int kVexaListCounts = 121472;  // 8 bytes, VEXA (kind 30)

// List and profile counts (words).
inline constexpr int kCallListCount = 137160;
inline constexpr int kDigIndListCount = 137162;
inline constexpr int kDigiProfConvCount = 137818;
inline constexpr int kDigiProfSstCount = 137820;
inline constexpr int kDigiProfMstCount = 137822;
inline constexpr int kAnaProfSignalingCount = 137824;
inline constexpr int kAnaProfCommonCount = 137826;
inline constexpr int kAnaProf2ToneCount = 137828;
inline constexpr int kAnaProf5ToneCount = 137830;
inline constexpr int kAnaProfMskCount = 137832;
inline constexpr int kDpmrProfCommonCount = 137834;

// Call-list directory: a used-bit list of 500 bits and a slot table of 500 words (entry i ->
// storage slot); a slot word of 500 or more names no slot.
inline constexpr int kCallListCapacity = 500;
inline constexpr int kCallListUsedBits = 66944;
inline constexpr int kCallListSlots = 67008;
inline constexpr int kCallListRecords = 72260;  // 52 bytes a slot
inline constexpr int kCallListRecordSize = 52;
inline constexpr int kCallListTwoTone = 137836;   // 2-tone side record, 12 bytes a slot
inline constexpr int kCallListFiveTone = 143836;  // 5-tone side record, 12 bytes a slot
inline constexpr int kCallListSideSize = 12;

// Data-signalling (TOLQ) address entry count (word).
inline constexpr int kTolqEntryCount = 110585;

}  // namespace places
