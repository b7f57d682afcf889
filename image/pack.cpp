/*
 * Converts a memory image between its static area, where each block has a fixed place, and a
 * packed area, where the blocks follow one another and a table records the id, element size, count
 * and address of each. Packing runs from Static2Dynamic through PackedCount to PackWithCounts,
 * which builds the table in a working area of the image and then stores it behind the blocks.
 * Dynamic2Static and UnpackDefaultImage first fetch the table with CopyPtblToStatic, then look up
 * each block by id, copy it out and rebuild derived fields in AfterUnpack. Table and header words
 * live in the image itself, so a lookup is only valid after the table copy.
 */
#include "image/pack.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/cmcEeprom.h"
#include "common/fatal.h"
#include "common/pq_constants.h"
#include "image/document.h"
#include "image/layout.h"

using layout::GetWord;
using layout::SetWord;

namespace pack {
namespace {

// Image offset of a stored packed address.
int64_t PackedOffset(const cmcEeprom& image, int address) {
    // With a base of 0 the address counts from kPackedStart itself. The result can fall outside
    // the packed area, even below it, so callers pass it to InPackedArea before they copy.
    return int64_t{address} - GetPackedBase(image) + layout::kPackedStart;
}

// Whether n bytes from offset lie inside the packed area.
bool InPackedArea(int64_t offset, int64_t n) {
    // kPackedEnd is the last byte that belongs to the area, hence the + 1.
    return offset >= layout::kPackedStart && n >= 0 && offset + n <= layout::kPackedEnd + 1;
}

// Copies n bytes inside the image when both ranges are sound; n = 0 copies nothing.
void CopyInside(cmcEeprom& image, int64_t from, int64_t to, int64_t n) {
    // A range that does not fit is skipped silently, so a caller that must know about it has to
    // check first.
    if (n <= 0 || !image.IsValidRange(from, n) || !image.IsValidRange(to, n)) return;
    image.WriteBlock(to, image.Bytes() + from, n);
}

int TotalBankChannels(const cmcEeprom& image) {
    int total = 0;
    for (int b = 0; b < 8; ++b) total += GetWord(image, places::kBankChannelCounts + 2 * b);
    return total;
}

int TotalVexaEntries(const cmcEeprom& image) {
    int total = 0;
    for (int b = 0; b < 8; ++b) total += image.TryGetByte(places::kVexaListCounts + b).value_or(0);
    return total;
}

uint8_t Byte(const cmcEeprom& image, int address) {
    // A byte outside the image reads as 0.
    return image.TryGetByte(address).value_or(0);
}

void SetByte(cmcEeprom& image, int address, uint8_t value) {
    image.WriteBlock(address, &value, 1);
}

// Copies `count` elements of `size` bytes from the table entry's block to the static block;
// an element whose source does not lie inside the packed area is left out.
void CopyElements(cmcEeprom& image, const PtblEntry& entry, const layout::BlockInfo& block, int count,
                  int size) {
    const int64_t source = PackedOffset(image, entry.address);
    for (int i = 0; i < count; ++i) {
        const int64_t from = source + int64_t{i} * entry.size;
        if (InPackedArea(from, size)) CopyInside(image, from, block.offset + i * block.size, size);
    }
}

// The steps that follow both unpackings.
void AfterUnpack(cmcEeprom& image, const PackContext& context) {
    ResetProfileLists(image, context.defaultImage ? *context.defaultImage : image);
    SplitBankFields(image);
    // The after-unpack hook of this model is empty.
}

}  // namespace

// The context borrows the host's default image by pointer, so it must not outlive that image.
// Without a host the context keeps its initial values.
PackContext HostPackContext() {
    PackContext context;
    if (const DocumentHost* host = GetDocumentHost()) {
        context.defaultImage = &host->DefaultImage();
        context.twoToneOption = host->Options().Opt2Tone;
    }
    return context;
}

// The base counts only when the second-group and packed-end words are set too; with one of the
// three at 0 the answer is 0. PackWithCounts writes the end word last, after everything has
// fitted.
int GetPackedBase(const cmcEeprom& image) {
    const int base = GetWord(image, layout::kHdrPackedBase);
    if (base != 0 && GetWord(image, layout::kHdrSecondGroup) != 0 &&
        GetWord(image, layout::kHdrPackedEnd) != 0)
        return base;
    return 0;
}

// Answers false when the format bytes are not 0 and 1, and leaves the working copy alone then.
// Otherwise the whole working copy is replaced, so no entry of an earlier table survives.
bool CopyPtblToStatic(cmcEeprom& image) {
    if (Byte(image, layout::kHdrPtblFormat) != 0 || Byte(image, layout::kHdrPtblFormat + 1) != 1)
        return false;
    const int count = std::min<int>(GetWord(image, layout::kHdrPtblCount), layout::kPtblMaxEntries);
    const int step = GetWord(image, layout::kHdrPtblEntrySize);
    // Stored entries are step bytes apart, but at most kPtblEntrySize bytes of each are taken. A
    // longer stored entry loses its tail, a shorter one is filled up with zeros, and a step of 0
    // yields an empty table.
    const int size = std::min(step, layout::kPtblEntrySize);
    const int64_t table = PackedOffset(image, GetWord(image, layout::kHdrPtblAddress));
    // Entries that do not lie inside the packed area stay cleared (id 0 names no block).
    std::array<uint8_t, layout::kPtblMaxEntries * layout::kPtblEntrySize> work{};
    for (int i = 0; i < count && size > 0; ++i) {
        const int64_t from = table + int64_t{i} * step;
        if (InPackedArea(from, size)) image.ReadBlock(from, work.data() + i * layout::kPtblEntrySize, size);
    }
    image.WriteBlock(layout::kPtblWork, work.data(), work.size());
    return true;
}

// Searches the working copy, not the packed table, and the first entry with the id wins.
std::optional<PtblEntry> FindPtblEntry(const cmcEeprom& image, int id) {
    if (Byte(image, layout::kHdrPtblFormat) != 0 || Byte(image, layout::kHdrPtblFormat + 1) != 1)
        return std::nullopt;
    const int count = std::min<int>(GetWord(image, layout::kHdrPtblCount), layout::kPtblMaxEntries);
    for (int i = 0; i < count; ++i) {
        const int e = layout::kPtblWork + i * layout::kPtblEntrySize;
        if (GetWord(image, e) != id) continue;
        PtblEntry entry;
        entry.id = id;
        entry.size = GetWord(image, e + 2);
        entry.count = GetWord(image, e + 4);
        entry.address = GetWord(image, e + 6);
        return entry;
    }
    return std::nullopt;
}

// The header's count word is the running length of the table while packing, so it has to be 0
// before the first block is added.
void AppendPtblEntry(cmcEeprom& image, int address, int count, int size, int id) {
    const int n = GetWord(image, layout::kHdrPtblCount);
    if (n >= layout::kPtblMaxEntries) return;  // the working copy holds 100 entries
    const int e = layout::kPtblWork + n * layout::kPtblEntrySize;
    SetWord(image, e, static_cast<uint16_t>(id));
    SetWord(image, e + 2, static_cast<uint16_t>(size));
    SetWord(image, e + 4, static_cast<uint16_t>(count));
    SetWord(image, e + 6, static_cast<uint16_t>(address));
    SetWord(image, layout::kHdrPtblCount, static_cast<uint16_t>(n + 1));
}

// Takes a position in kBlocks, not a block id; at() throws for a position outside it. Blocks
// stored per channel, call or vexa entry shrink to the number in use: banks with 10 and 5 channels
// and six empty ones give 15 records. The other blocks keep their full count.
int PackedCount(const cmcEeprom& image, int blockIndex) {
    const layout::BlockInfo& block = layout::kBlocks.at(static_cast<size_t>(blockIndex));
    switch (block.id) {
        case 2:
        case 3:
        case 42:
        case 87:
            return std::min(TotalBankChannels(image), places::kMaxChannels);
        case 11:
            return std::min<int>(GetWord(image, places::kCallListCount), layout::kCallListSlots);
        case 86:
            return std::min(TotalVexaEntries(image), layout::kMaxVexaEntries);
        default:
            return block.count;
    }
}

// Returns true when the image could not be packed, as PackWithCounts does.
bool Static2Dynamic(cmcEeprom& image, const PackContext& context) {
    std::array<int, layout::kBlockCount> counts{};
    for (int i = 0; i < layout::kBlockCount; ++i) counts[static_cast<size_t>(i)] = PackedCount(image, i);
    return PackWithCounts(image, counts, context);
}

bool PackWithCounts(cmcEeprom& image, const std::array<int, layout::kBlockCount>& counts,
                    const PackContext& context) {
    // An image that is too small is reported like an overflow, with nothing written.
    if (image.Size() < places::kDocumentSize) return true;
    // Cleared first, so that bytes of a longer earlier packing do not remain behind the new end.
    std::fill(image.Bytes() + layout::kPackedStart, image.Bytes() + layout::kPackedEnd + 1, 0);
    std::fill(image.Bytes() + layout::kHdrSecondGroup, image.Bytes() + layout::kHdrPackedBase + 2, 0);
    std::fill(image.Bytes() + layout::kHdrPtblFormat, image.Bytes() + layout::kHdrPtblSpare + 2, 0);
    // The call records must hold their tone fields before the loop copies the blocks.
    LoadCallListToneFields(image, context.twoToneOption);
    SetWord(image, layout::kHdrPackedBase, layout::kPackedBaseValue);

    // A part may end at kPackedEnd at the latest.
    auto fits = [](int64_t at, int64_t n) { return at + n <= layout::kPackedEnd; };
    bool overflow = false;
    int next = layout::kPackedStart;
    for (int i = 0; i < layout::kBlockCount && !overflow; ++i) {
        const layout::BlockInfo& block = layout::kBlocks[static_cast<size_t>(i)];
        // A count of 0 or less still gives the block a table entry, but one without length: the
        // next block starts at the same address.
        const int count = std::clamp(counts[static_cast<size_t>(i)], 0, static_cast<int>(block.count));
        const int length = count * block.size;
        if (!fits(next, length)) {
            overflow = true;
            break;
        }
        // GetPackedBase needs this word to be nonzero before it accepts the base.
        if (block.id == 3) SetWord(image, layout::kHdrSecondGroup, static_cast<uint16_t>(next));
        // Blocks 53 and 54 carry the packed addresses of the elements of blocks 56 and 57.
        if (block.id == 56 || block.id == 57) {
            // The five address words lie 10 bytes apart. With next at 1000 and elements of 20
            // bytes they receive 1000, 1020, 1040, 1060 and 1080.
            const int refs = block.id == 56 ? 111720 : 111769;
            for (int k = 0; k < 5; ++k)
                SetWord(image, refs + 10 * k, static_cast<uint16_t>(next + block.size * k));
        }
        AppendPtblEntry(image, next, count, block.size, block.id);
        CopyInside(image, block.offset, next, length);
        next += length;
    }

    // FindPtblEntry stops at the first match, so the data of a second block with the same id would
    // never be unpacked. The test also runs after an overflow, on the entries added so far.
    const int entries = GetWord(image, layout::kHdrPtblCount);
    for (int i = 0; i < entries; ++i) {
        for (int j = i + 1; j < entries; ++j) {
            const int id = GetWord(image, layout::kPtblWork + i * layout::kPtblEntrySize);
            if (id == GetWord(image, layout::kPtblWork + j * layout::kPtblEntrySize)) {
                FatalDefect(
                    "### BoobyTrap ###\nError Detect in Static2Dynaimc Sequence.\n\nDuplicate PTBL-ID : '" +
                    std::to_string(id) + "'");
            }
        }
    }

    // A table or marker that does not fit is an overflow too: the image would be unusable.
    const int tableLength = entries * layout::kPtblEntrySize;
    if (!overflow && !fits(next, tableLength)) overflow = true;
    if (!overflow) {
        // CopyPtblToStatic and FindPtblEntry accept a table only with these two format bytes, so
        // they are set once the table is known to fit.
        SetByte(image, layout::kHdrPtblFormat, 0);
        SetByte(image, layout::kHdrPtblFormat + 1, 1);
        SetWord(image, layout::kHdrPtblEntrySize, layout::kPtblEntrySize);
        SetWord(image, layout::kHdrPtblCount, static_cast<uint16_t>(entries));
        SetWord(image, layout::kHdrPtblAddress, static_cast<uint16_t>(next));
        CopyInside(image, layout::kPtblWork, next, tableLength);
        next += tableLength;
    }
    if (!overflow && !fits(next, kMakerMarker.size())) overflow = true;
    if (!overflow) {
        image.WriteBlock(next, kMakerMarker.data(), kMakerMarker.size());
        next += kMakerMarker.size();
        // The end word points just past the marker. After an overflow it is not written.
        SetWord(image, layout::kHdrPackedEnd, static_cast<uint16_t>(next));
    }
    return overflow;
}

// Gives 1 for an image that could not be packed and 0 for success.
int PackImage(cmcEeprom& image, const PackContext& context) {
    return Static2Dynamic(image, context) ? 1 : 0;
}

// Without a valid table no block is copied, but the steps after the loop still run on what the
// static area holds.
void Dynamic2Static(cmcEeprom& image, const PackContext& context) {
    if (image.Size() < places::kDocumentSize) return;
    if (CopyPtblToStatic(image)) {
        for (const layout::BlockInfo& block : layout::kBlocks) {
            const auto entry = FindPtblEntry(image, block.id);
            if (!entry) continue;
            // The smaller size keeps a copy from running into the next static record or the next
            // stored element.
            const int size = std::min<int>(block.size, entry->size);
            int count = std::min<int>(block.count, entry->count);
            if (block.id == 11) count = layout::kCallListSlots;
            // A block of one record is copied even when its table entry gives a count of 0.
            if (block.count == 1) count = 1;
            CopyElements(image, *entry, block, count, size);
        }
    }
    AfterUnpack(image, context);
    // Has to follow the block copies, because it takes the tones out of the call records. The
    // option must be the one used for packing, or the tones end up in the other table.
    StoreCallListToneFields(image, context.twoToneOption);

    // The call list holds the entries up to the first free slot.
    int calls = layout::kCallListSlots;
    for (int i = 0; i < layout::kCallListSlots; ++i) {
        if (GetWord(image, layout::kCallSlotTable + 2 * i) >= layout::kCallListSlots) {
            calls = i;
            break;
        }
    }
    SetWord(image, places::kCallListCount, static_cast<uint16_t>(calls));
}

// Unlike Dynamic2Static, this follows each block's copy mode, finds the call count from the used
// bits and does not store the tone fields back into a tone table.
void UnpackDefaultImage(cmcEeprom& image, const PackContext& context) {
    if (image.Size() < places::kDocumentSize) return;
    if (CopyPtblToStatic(image)) {
        for (const layout::BlockInfo& block : layout::kBlocks) {
            const auto entry = FindPtblEntry(image, block.id);
            if (!entry) continue;
            const int64_t source = PackedOffset(image, entry->address);
            switch (block.Mode()) {
                case layout::CopyMode::Whole:
                    // The stored size and count are ignored here: the block's full static length
                    // must lie in the packed area, or the block is left out.
                    if (InPackedArea(source, block.Length()))
                        CopyInside(image, source, block.offset, block.Length());
                    break;
                case layout::CopyMode::Template:
                    // Only one element is read and repeated over all records of the block, so only
                    // that one has to lie in the packed area.
                    if (!InPackedArea(source, block.size)) break;
                    for (int i = 0; i < block.count; ++i)
                        CopyInside(image, source, block.offset + i * block.size, block.size);
                    break;
                case layout::CopyMode::List:
                    CopyElements(image, *entry, block, std::min<int>(block.count, entry->count), block.size);
                    break;
            }
            if (block.id == 11) {
                // Scanning from the top finds the highest used entry, so gaps below it are
                // counted: with bits 0 and 2 set the count is 3.
                int calls = 0;
                for (int i = layout::kCallListSlots - 1; i >= 0; --i) {
                    if (layout::GetListBit(image, layout::kCallUsedBits, i)) {
                        calls = i + 1;
                        break;
                    }
                }
                SetWord(image, places::kCallListCount, static_cast<uint16_t>(calls));
            }
        }
    }
    AfterUnpack(image, context);
}

// Each bank record feeds one of two parallel sets of fields, chosen by the bank's vexa bit. The
// set not chosen gets neutral values, so nothing from an earlier choice stays in it.
void SplitBankFields(cmcEeprom& image) {
    if (image.Size() < places::kDocumentSize) return;
    uint8_t* bytes = image.Bytes();
    for (int b = 0; b < 8; ++b) {
        const uint8_t* record = bytes + places::kBankRecords + places::kBankRecordSize * b;
        const bool vexa = layout::GetListBit(image, places::kBankVexaBits, b);
        // The three words: unit id, block id start, block id end.
        const int words[3][2] = {{137178, 137194}, {137210, 137242}, {137226, 137258}};
        for (int w = 0; w < 3; ++w) {
            const int field = 42 + 2 * w;
            // The record holds the high byte first: 0x01 followed by 0x2C gives 300.
            const uint16_t value = static_cast<uint16_t>((record[field] << 8) | record[field + 1]);
            // For bank 2 with its vexa bit set, the first word goes to 137194 + 4, and 137178 + 4
            // receives 1.
            SetWord(image, words[w][vexa ? 1 : 0] + 2 * b, value);
            SetWord(image, words[w][vexa ? 0 : 1] + 2 * b, 0x0001);
        }
        // The talk-group list: only its first 8 words come over.
        uint8_t* lists[2] = {bytes + 137274 + 32 * b, bytes + 137530 + 32 * b};
        // The unused list is cleared in full; the used one takes 16 bytes of the record and has
        // its other 16 cleared.
        std::fill(lists[vexa ? 0 : 1], lists[vexa ? 0 : 1] + 32, 0);
        std::copy(record + 8, record + 24, lists[vexa ? 1 : 0]);
        std::fill(lists[vexa ? 1 : 0] + 16, lists[vexa ? 1 : 0] + 32, 0);
        uint8_t* on[2] = {bytes + 137786 + 2 * b, bytes + 137802 + 2 * b};
        on[vexa ? 0 : 1][0] = on[vexa ? 0 : 1][1] = 0;
        on[vexa ? 1 : 0][0] = record[40];
        on[vexa ? 1 : 0][1] = 0;
    }
}

// Gives every profile of these lists the settings of one default channel record and sets the
// digital and analog list counts to 1. Bits outside the masks stay as they are.
void ResetProfileLists(cmcEeprom& image, const cmcEeprom& defaultImage) {
    if (image.Size() < places::kDocumentSize) return;
    uint8_t ch[32] = {};
    // The record is copied out before anything is written, so defaultImage may be the same object
    // as image.
    defaultImage.ReadBlock(places::kChannelB, ch, sizeof ch);
    uint8_t* bytes = image.Bytes();

    for (int list = 0; list < 3; ++list) {
        for (int i = 0; i < 128; ++i) {
            uint8_t* e = bytes + layout::kDigProfileLists[list] + 7 * i;
            e[0] &= 0x7F;
            // Bit 6 of record byte 20 moves up to bit 7 here, while the lower seven bits of the
            // entry stay.
            e[1] = static_cast<uint8_t>((e[1] & 0x7F) | ((ch[20] & 0x40) << 1));
            e[3] = ch[15];
            e[4] = ch[16];
            e[5] = ch[25];
            e[6] = ch[26];
        }
        SetWord(image, places::kDigiProfConvCount + 2 * list, 1);
    }

    // Moni is spread over record B: bit 0 in byte 0 bit 6, bit 1 in byte 1 bit 3, bits 3..2 in
    // byte 2 bits 5..4.
    const int moni = ((ch[0] >> 6) & 1) | (((ch[1] >> 3) & 1) << 1) | (((ch[2] >> 4) & 3) << 2);
    const int sel = (ch[2] >> 6) & 3;
    // One-hot group: record B byte 21 bits 3, 2, 1 and byte 3 bit 3 stand for 0, 1, 2, 3.
    const int oneHot = ((ch[21] >> 3) & 1) | (((ch[21] >> 2) & 1) << 1) | (((ch[21] >> 1) & 1) << 2) |
                       (((ch[3] >> 3) & 1) << 3);
    for (int i = 0; i < 32; ++i) {
        uint8_t* j = bytes + layout::kAnaSigProfiles + 5 * i;
        j[0] = static_cast<uint8_t>((j[0] & 0x70) | oneHot);
        // The four masks do not overlap and together fill the byte; only bit 1 is kept from the
        // profile.
        j[1] = static_cast<uint8_t>((j[1] & 0x02) | (ch[1] & 0xF0) | (ch[2] & 0x0C) | (ch[1] & 0x01));
        j[2] = static_cast<uint8_t>((j[2] & 0x03) | (moni << 4) | (sel << 2));
        j[3] = ch[4];
        j[4] = static_cast<uint8_t>((j[4] & 0xE0) | (ch[19] & 0x1F));
    }
    // The analog list's count is the fourth word, right after the three digital ones.
    SetWord(image, places::kDigiProfConvCount + 6, 1);

    const uint16_t twoTone = static_cast<uint16_t>((ch[9] << 8) | ch[10]);
    for (int i = 0; i < 32; ++i) {
        uint8_t* k = bytes + layout::kTwoToneProfiles + 5 * i;
        k[0] &= 0x7F;
        // The stored word is one lower than the channel's: 5 becomes 4, and 0 becomes 0x7FFF
        // instead of wrapping round.
        SetWord(image, layout::kTwoToneProfiles + 5 * i + 1, twoTone == 0 ? 0x7FFF : twoTone - 1);
        k[3] = k[4] = 0;
    }

    // A code byte c becomes c - 1 as a 16-bit value (0x7FFF for 0) with the L flag in bit 15.
    auto code = [](uint8_t c, uint8_t flagByte) {
        const uint16_t value = c == 0 ? 0x7FFF : static_cast<uint16_t>(c - 1);
        return static_cast<uint16_t>(value | ((flagByte & 0x80) << 8));
    };
    for (int i = 0; i < 32; ++i) {
        const int at = layout::kFiveToneProfiles + 11 * i;
        uint8_t* e = bytes + at;
        e[0] &= 0x7F;
        // Bits 7 and 6 come from the channel, bits 5 and 4 stay, bit 0 is set and bits 3 to 1 are
        // cleared.
        e[1] = static_cast<uint8_t>((ch[6] & 0xC0) | (e[1] & 0x30) | 0x01);
        SetWord(image, at + 3, code(ch[8], ch[7]));
        // Bytes 9 and 10, read as one word for the two-tone profiles above, serve here as a flag
        // byte and a code byte.
        SetWord(image, at + 5, code(ch[10], ch[9]));
        SetWord(image, at + 7, code(ch[12], ch[11]));
        e[9] = e[10] = 0xFF;
    }
}

// Fills the tone field of every call record, used or not, from the table that the option selects.
// StoreCallListToneFields is the exact reverse, so a pack and unpack pair needs the same option.
void LoadCallListToneFields(cmcEeprom& image, bool twoToneOption) {
    if (image.Size() < places::kDocumentSize) return;
    const int table = twoToneOption ? layout::kToneTableTwoTone : layout::kToneTableOther;
    for (int i = 0; i < layout::kCallListSlots; ++i) {
        CopyInside(image, table + layout::kToneFieldSize * i,
                   layout::kCallRecords + layout::kCallRecordSize * i + layout::kToneFieldOffset,
                   layout::kToneFieldSize);
    }
}

// Overwrites the selected table in all slots and leaves the other table as it is.
void StoreCallListToneFields(cmcEeprom& image, bool twoToneOption) {
    if (image.Size() < places::kDocumentSize) return;
    const int table = twoToneOption ? layout::kToneTableTwoTone : layout::kToneTableOther;
    for (int i = 0; i < layout::kCallListSlots; ++i) {
        CopyInside(image, layout::kCallRecords + layout::kCallRecordSize * i + layout::kToneFieldOffset,
                   table + layout::kToneFieldSize * i, layout::kToneFieldSize);
    }
}

}  // namespace pack
