// Packing and unpacking between the radio's packed area and the editor's static layout.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/layout.h"
#include "image/pack.h"
#include "tests/support/fakedocument.h"

namespace {

using layout::GetWord;
using layout::SetWord;

// Bytes that a test doesn't write are expected to read as zero, which several checks below rely
// on.
cmcEeprom NewImage() {
    cmcEeprom image;
    image.SetSize(places::kDocumentSize);
    return image;
}

// The range is half open, and the generator is passed by reference so that successive fills
// continue one sequence instead of repeating the same bytes.
void FillRandom(cmcEeprom& image, int from, int to, std::mt19937& rng) {
    for (int a = from; a < to; ++a) image.Bytes()[a] = static_cast<uint8_t>(rng());
}

// A document with random static blocks and full lists.
cmcEeprom SyntheticDocument(int channels, int calls) {
    // The fixed seed gives the same document on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    cmcEeprom doc = NewImage();
    FillRandom(doc, 0, layout::kHeaderSize, rng);
    FillRandom(doc, layout::kStaticStart, layout::kStaticEnd, rng);
    FillRandom(doc, 135960, places::kDocumentSize, rng);
    // The counts are written after the random fills, which could otherwise leave arbitrary values
    // in them. Bank 0 gets all the channels and the other banks none, so the expected channel
    // total is simply `channels`; the eight VEXA lists of 30 add up to 240.
    for (int b = 0; b < 8; ++b) SetWord(doc, places::kBankChannelCounts + 2 * b, 0);
    SetWord(doc, places::kBankChannelCounts, static_cast<uint16_t>(channels));
    for (int b = 0; b < 8; ++b) doc.Bytes()[places::kVexaListCounts + b] = 30;
    // A used slot holds its own index and 500 marks a free one, so the slot table agrees with the
    // count stored next.
    for (int i = 0; i < 500; ++i)
        SetWord(doc, layout::kCallSlotTable + 2 * i, static_cast<uint16_t>(i < calls ? i : 500));
    SetWord(doc, places::kCallListCount, static_cast<uint16_t>(calls));
    return doc;
}

// A packed image written by hand: a table of entries at `table`, each {id, size, count, address}.
struct Entry {
    // The address is in the packed numbering, where the header's base word stands for image offset
    // 2304; it equals the image offset only when the base is 0x0900.
    int id, size, count, address;
};
// Writes the header words and the entries but not the blocks they point to. Tests that want a
// damaged or unusual header must change it after this call, because the call sets the format,
// count, entry size and address words itself.
void WriteTable(cmcEeprom& image, int table, const std::vector<Entry>& entries, int base = 0x0900) {
    image.Bytes()[layout::kHdrPtblFormat] = 0;
    image.Bytes()[layout::kHdrPtblFormat + 1] = 1;
    SetWord(image, layout::kHdrPtblEntrySize, 10);
    SetWord(image, layout::kHdrPtblCount, static_cast<uint16_t>(entries.size()));
    // Turns an image offset into a packed address. Table 3000 gives 3000 with base 0x0900 (2304),
    // but 696 with base 0.
    SetWord(image, layout::kHdrPtblAddress, static_cast<uint16_t>(table - 2304 + base));
    SetWord(image, layout::kHdrPackedBase, static_cast<uint16_t>(base));
    SetWord(image, layout::kHdrSecondGroup, 0x1000);
    SetWord(image, layout::kHdrPackedEnd, 0xF000);
    // Entries are 10 bytes apart, but just the first four words are filled; the last word keeps
    // what the image held.
    for (size_t i = 0; i < entries.size(); ++i) {
        const int e = table + 10 * static_cast<int>(i);
        SetWord(image, e, static_cast<uint16_t>(entries[i].id));
        SetWord(image, e + 2, static_cast<uint16_t>(entries[i].size));
        SetWord(image, e + 4, static_cast<uint16_t>(entries[i].count));
        SetWord(image, e + 6, static_cast<uint16_t>(entries[i].address));
    }
}

bool SameBytes(const cmcEeprom& a, const cmcEeprom& b, int from, int n) {
    return std::memcmp(a.Bytes() + from, b.Bytes() + from, static_cast<size_t>(n)) == 0;
}

// Checks the round trip for both settings of the two-tone option, since the option decides which
// side table supplies the tone fields and gets them back. The lists are full, so the blocks take
// their largest counts.
TEST(Pack, DocumentPacksAndUnpacksBackToItself) {
    for (bool twoTone : {false, true}) {
        cmcEeprom doc = SyntheticDocument(128, 500);
        const pack::PackContext context{&doc, twoTone};
        ASSERT_EQ(pack::PackImage(doc, context), 0);

        // Only the radio part travels: the static layout is rebuilt from it.
        cmcEeprom received = NewImage();
        // The static part of the received image starts out without the document's data, so a match
        // below can come only from unpacking.
        received.WriteBlock(0, doc.Bytes(), layout::kRadioLast + 1);
        pack::Dynamic2Static(received, context);
        for (const auto& b : layout::kBlocks) {
            EXPECT_TRUE(SameBytes(doc, received, b.offset, b.Length())) << "block " << b.id;
        }
        EXPECT_EQ(GetWord(received, places::kCallListCount), 500);
        // The table compared is the one the option selects; 6000 bytes are 500 call entries of 12
        // tone bytes.
        const int table = twoTone ? layout::kToneTableTwoTone : layout::kToneTableOther;
        EXPECT_TRUE(SameBytes(doc, received, table, 6000));

        // Packing the unpacked image again gives the same radio part.
        ASSERT_EQ(pack::PackImage(received, context), 0);
        EXPECT_TRUE(SameBytes(doc, received, 0, layout::kRadioLast + 1));
    }
}

// Walks the packed area from front to back and works out where each part must lie. The 100
// channels and 20 calls stay below the limits of 128 and 500, so a block packed at full capacity
// would be noticed.
TEST(Pack, PackedAreaHoldsBlocksTableMarkerAndHeaderWords) {
    cmcEeprom doc = SyntheticDocument(100, 20);
    ASSERT_EQ(pack::PackImage(doc, {&doc, false}), 0);
    EXPECT_EQ(doc.Bytes()[1056], 0);
    EXPECT_EQ(doc.Bytes()[1057], 1);
    EXPECT_EQ(GetWord(doc, layout::kHdrPtblEntrySize), 10);
    EXPECT_EQ(GetWord(doc, layout::kHdrPtblCount), 85);
    EXPECT_EQ(GetWord(doc, layout::kHdrPackedBase), 0x0900);
    EXPECT_EQ(GetWord(doc, layout::kHdrPtblSpare), 0);

    // Running packed address, starting at the base 0x0900. Blocks follow one another without gaps
    // in the order of the layout table, so each count times its element size gives the next
    // block's address.
    int expected = 2304;
    for (const auto& b : layout::kBlocks) {
        const auto e = pack::FindPtblEntry(doc, b.id);
        ASSERT_TRUE(e) << b.id;
        EXPECT_EQ(e->address, expected) << b.id;
        EXPECT_EQ(e->size, b.size);
        if (b.id == 3) {
            EXPECT_EQ(GetWord(doc, layout::kHdrSecondGroup), expected);
        }
        // These four blocks have one element per channel and block 11 one per call, while block 86
        // has 8 x 30 = 240. The other blocks keep the fixed count of the layout table.
        const bool channels = b.id == 2 || b.id == 3 || b.id == 42 || b.id == 87;
        const int count = channels ? 100 : b.id == 11 ? 20 : b.id == 86 ? 240 : b.count;
        EXPECT_EQ(e->count, count) << b.id;
        expected += e->count * e->size;
    }
    EXPECT_EQ(GetWord(doc, layout::kHdrPtblAddress), expected);
    // The table follows the last block and takes 85 entries x 10 bytes = 850 bytes, with the
    // 8-byte marker right behind it.
    const int marker = expected + 850;
    EXPECT_EQ(std::memcmp(doc.Bytes() + marker, kMakerMarker.data(), 8), 0);
    // The header word is the first address after the marker, whereas the layout constant in the
    // loop below is the last byte of the area, hence its inclusive bound.
    EXPECT_EQ(GetWord(doc, layout::kHdrPackedEnd), marker + 8);
    for (int a = marker + 8; a <= layout::kPackedEnd; ++a) ASSERT_EQ(doc.Bytes()[a], 0) << a;

    // Blocks 53 and 54 carry the packed addresses of the elements of blocks 56 and 57.
    const auto b56 = pack::FindPtblEntry(doc, 56);
    const auto b53 = pack::FindPtblEntry(doc, 53);
    // The addresses must be in both the static and the packed copy, so packing also changes the
    // static layout. Elements are 144 bytes apart: k = 3 points 432 bytes past the start of block
    // 56.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(GetWord(doc, 111720 + 10 * k), b56->address + 144 * k);
        EXPECT_EQ(GetWord(doc, b53->address + 10 * k + 8), b56->address + 144 * k);
    }
    const auto b57 = pack::FindPtblEntry(doc, 57);
    EXPECT_EQ(GetWord(doc, 111769 + 30), b57->address + 144 * 3);
}

// A list without elements still needs a table entry, so that a lookup by id succeeds and returns
// count 0.
TEST(Pack, EmptyListsKeepTheirEntriesAtTheNextAddress) {
    cmcEeprom doc = SyntheticDocument(0, 0);
    for (int b = 0; b < 8; ++b) doc.Bytes()[places::kVexaListCounts + b] = 0;
    ASSERT_EQ(pack::PackImage(doc, {&doc, false}), 0);
    for (int id : {2, 3, 42, 87, 11, 86}) {
        const auto e = pack::FindPtblEntry(doc, id);
        ASSERT_TRUE(e) << id;
        EXPECT_EQ(e->count, 0) << id;
    }
    // With count 0, block 2 takes no room, so block 7 starts at the very same address.
    EXPECT_EQ(pack::FindPtblEntry(doc, 2)->address, pack::FindPtblEntry(doc, 7)->address);
}

// Count words read from an image may hold any value, and an uncapped count would run past the
// static arrays. The eight bank counts add up to 480000, which doesn't even fit in 16 bits, yet
// the result must be 128.
TEST(Pack, CountsFromTheImageAreCapped) {
    cmcEeprom doc = SyntheticDocument(0, 0);
    for (int b = 0; b < 8; ++b) SetWord(doc, places::kBankChannelCounts + 2 * b, 60000);
    for (int b = 0; b < 8; ++b) doc.Bytes()[places::kVexaListCounts + b] = 200;
    SetWord(doc, places::kCallListCount, 65535);
    ASSERT_EQ(pack::PackImage(doc, {&doc, false}), 0);
    for (int id : {2, 3, 42, 87}) EXPECT_EQ(pack::FindPtblEntry(doc, id)->count, 128) << id;
    EXPECT_EQ(pack::FindPtblEntry(doc, 11)->count, 500);
    EXPECT_EQ(pack::FindPtblEntry(doc, 86)->count, 240);
}

// Packing writes the tone fields into bytes 40 to 51 of the 52-byte call record, taking them from
// the 12-byte row with the same index. Entry 7 is checked although the list has 3 calls, so the
// transfer isn't limited to the entries in use.
TEST(Pack, ToneFieldsComeFromTheSelectedSideTable) {
    cmcEeprom doc = SyntheticDocument(1, 3);
    ASSERT_EQ(pack::PackImage(doc, {&doc, true}), 0);
    EXPECT_EQ(std::memcmp(doc.Bytes() + 72260 + 52 * 7 + 40, doc.Bytes() + 137836 + 12 * 7, 12), 0);
    // Packing the same document again with the option off must replace the tone bytes left by the
    // first run.
    ASSERT_EQ(pack::PackImage(doc, {&doc, false}), 0);
    EXPECT_EQ(std::memcmp(doc.Bytes() + 72260 + 52 * 7 + 40, doc.Bytes() + 143836 + 12 * 7, 12), 0);
}

// The edge cases of reading a radio's table.
class Unpack : public ::testing::Test {
protected:
    void SetUp() override {
        image = NewImage();
        // Static layout: a recognisable pattern that must survive where nothing is copied.
        std::memset(image.Bytes() + layout::kStaticStart, 0xEE, layout::kStaticEnd - layout::kStaticStart);
        before = image;
    }
    cmcEeprom image;
    cmcEeprom before;
};

// The table is complete except for its format bytes, and 0x11 waits at the source address. If the
// format check were skipped, that value would replace the 0xEE in block 7's static place.
TEST_F(Unpack, InvalidTableFormatReadsNoBlock) {
    image.Bytes()[5000] = 0x11;
    WriteTable(image, 3000, {{7, 18, 1, 5000}});
    // Must come after WriteTable, which stores the valid format 0, 1.
    image.Bytes()[1057] = 2;
    pack::Dynamic2Static(image, {&image, false});
    EXPECT_EQ(image.Bytes()[71338], 0xEE);
    EXPECT_FALSE(pack::CopyPtblToStatic(image));
}

// Entry address 100 has to be read from image offset 2304 + 100 = 2404.
TEST_F(Unpack, BaseZeroReadsAreaOffsets) {
    // With the header words 1040..1045 zero, addresses are offsets from the area's start.
    image.Bytes()[2304 + 100] = 0x42;
    WriteTable(image, 3000, {{7, 18, 1, 100}}, 0);
    // WriteTable puts nonzero values in these two words, so they are cleared afterwards to bring
    // about the all-zero header.
    SetWord(image, layout::kHdrSecondGroup, 0);
    SetWord(image, layout::kHdrPackedEnd, 0);
    EXPECT_EQ(pack::GetPackedBase(image), 0);
    pack::Dynamic2Static(image, {&image, false});
    EXPECT_EQ(image.Bytes()[71338], 0x42);
    // The byte after the marker value was 0xEE; zero here shows that the copy went on past the
    // first byte of the 18-byte element.
    EXPECT_EQ(image.Bytes()[71339], 0);
}

// Entries are read at the distance the header gives but stored 10 bytes apart in the working copy.
// Here the source entries lie at 3000 and 3016, and their copies at offsets 0 and 10.
TEST_F(Unpack, CountAndEntrySizeWordsAreBounded) {
    WriteTable(image, 3000, {{7, 18, 1, 5000}});
    SetWord(image, layout::kHdrPtblCount, 300);
    SetWord(image, layout::kHdrPtblEntrySize, 16);
    // Entry 1 sits 16 bytes on; its bytes 10..15 must not reach the working copy.
    SetWord(image, 3016, 6);
    SetWord(image, 3018, 34);
    SetWord(image, 3020, 1);
    SetWord(image, 3022, 5100);
    // These are bytes 10 to 15 of entry 1. Had all 16 bytes been copied, 0x77 would show up at
    // offset 20 of the working copy, which is checked below.
    std::memset(image.Bytes() + 3026, 0x77, 6);
    ASSERT_TRUE(pack::CopyPtblToStatic(image));
    EXPECT_EQ(GetWord(image, layout::kPtblWork + 10), 6);
    EXPECT_EQ(image.Bytes()[layout::kPtblWork + 20], 0);  // the third entry's id lies in zeros
    EXPECT_EQ(pack::FindPtblEntry(image, 6)->address, 5100);
}

TEST_F(Unpack, CallListAlwaysTakes500ElementsAndShortElementsKeepTheirTail) {
    // Source element i is filled with i + 1, cut to a byte: element 499 holds 500 - 256 = 244. The
    // pattern runs on for 600 elements, well beyond the 10 the table declares.
    for (int i = 0; i < 600 * 48; ++i) image.Bytes()[10000 + i] = static_cast<uint8_t>(i / 48 + 1);
    WriteTable(image, 3000, {{11, 48, 10, 10000}});
    pack::Dynamic2Static(image, {&image, false});
    // Elements 9 and 10 lie on either side of the table's count of 10, and 499 is the last static
    // record. Source elements are 48 bytes but static records 52, so the two step at different
    // distances.
    for (int i : {0, 9, 10, 499}) {
        const uint8_t* record = image.Bytes() + 72260 + 52 * i;
        EXPECT_EQ(record[0], static_cast<uint8_t>(i + 1)) << i;
        EXPECT_EQ(record[39], static_cast<uint8_t>(i + 1)) << i;
        EXPECT_EQ(record[48], 0xEE) << i;  // beyond the table's element size
    }
}

// The count in the table is 0, yet the block's one element is still taken over.
TEST_F(Unpack, SingleElementBlockCopiesOneEvenWhenTheTableSaysNone) {
    image.Bytes()[5000] = 0x31;
    WriteTable(image, 3000, {{7, 18, 0, 5000}});
    pack::Dynamic2Static(image, {&image, false});
    EXPECT_EQ(image.Bytes()[71338], 0x31);
}

TEST_F(Unpack, SourcesOutsideThePackedAreaCountAsAbsent) {
    // Block 7 past the area's end, block 6 below it, block 2 partly outside: elements that
    // lie inside are copied, the others keep their static bytes.
    std::memset(image.Bytes() + 65407 - 26 * 2 + 1, 0x55, 26 * 2);
    // Block 2 starts at 65356, so its elements 0 and 1 end exactly at 65407, the last byte of the
    // area, and element 2 would start beyond it. Block 7 starts inside at 65400 but its 18 bytes
    // run to 65417, so it is skipped whole.
    WriteTable(image, 3000, {{7, 18, 1, 65400}, {6, 34, 1, 100}, {2, 26, 5, 65407 - 26 * 2 + 1}});
    pack::Dynamic2Static(image, {&image, false});
    EXPECT_EQ(image.Bytes()[71338], 0xEE);
    EXPECT_EQ(image.Bytes()[72140], 0xEE);
    EXPECT_EQ(image.Bytes()[68010], 0x55);
    EXPECT_EQ(image.Bytes()[68010 + 26], 0x55);
    EXPECT_EQ(image.Bytes()[68010 + 52], 0xEE);

    // A table whose own address lies outside the image yields no entry.
    WriteTable(image, 3000, {{7, 18, 1, 5000}});
    // The format bytes are still valid, so the copy reports success; just the lookup fails.
    // Callers can't take a true result to mean that entries were found.
    SetWord(image, layout::kHdrPtblAddress, 0xFFF0);
    ASSERT_TRUE(pack::CopyPtblToStatic(image));
    EXPECT_FALSE(pack::FindPtblEntry(image, 7));
}

TEST_F(Unpack, CallListCountFollowsTheSlotTable) {
    for (int i = 0; i < 500; ++i) SetWord(image, 67008 + 2 * i, static_cast<uint16_t>(i < 37 ? i : 500));
    pack::Dynamic2Static(image, {&image, false});  // no table: the static layout stays
    EXPECT_EQ(GetWord(image, places::kCallListCount), 37);
    // A slot counts as used when it doesn't hold 500, even if its value repeats: 500 zeros give a
    // count of 500.
    for (int i = 0; i < 500; ++i) SetWord(image, 67008 + 2 * i, 0);
    pack::Dynamic2Static(image, {&image, false});
    EXPECT_EQ(GetWord(image, places::kCallListCount), 500);
}

// The single channel element serves as a template and is repeated over all 128 channels, while the
// call list takes just the 3 records its table entry declares and leaves record 3 alone.
TEST_F(Unpack, DefaultImageTemplatesFillEveryElement) {
    for (int i = 0; i < 26; ++i) image.Bytes()[6000 + i] = static_cast<uint8_t>(0xA0 + i);
    for (int i = 0; i < 52 * 3; ++i) image.Bytes()[7000 + i] = 0x10;
    // Call list: used bits 0 and 5 in the directory (block 98) give a count of 6.
    image.Bytes()[8000] = 0x84;
    WriteTable(image, 3000, {{2, 26, 1, 6000}, {11, 52, 3, 7000}, {98, 1066, 1, 8000}});
    pack::UnpackDefaultImage(image, {nullptr, false});
    for (int c : {0, 1, 64, 127}) {
        EXPECT_EQ(image.Bytes()[68010 + 26 * c], 0xA0) << c;
        EXPECT_EQ(image.Bytes()[68010 + 26 * c + 25], 0xA0 + 25) << c;
    }
    EXPECT_EQ(image.Bytes()[72260 + 52 * 2], 0x10);
    EXPECT_EQ(image.Bytes()[72260 + 52 * 3], 0xEE);
    EXPECT_EQ(GetWord(image, places::kCallListCount), 6);
}

// Each bank has a VEXA and a non-VEXA copy of these fields. The selected copy takes the values of
// the bank record, and the other one gets defaults: 1 for the unit id, 0 for the talk groups.
TEST(SplitBankFields, FieldsGoToTheCopyTheVexaBitSelects) {
    cmcEeprom image = NewImage();
    for (int b : {0, 3}) {
        uint8_t* record = image.Bytes() + 107246 + 54 * b;
        // Each byte holds its offset plus one, so an expected value tells where it came from:
        // 0x2B2C is the word at offset 42 and 0x090A the one at offset 8.
        for (int i = 0; i < 54; ++i) record[i] = static_cast<uint8_t>(i + 1);
    }
    image.Bytes()[106781] = 0x10;  // bank 3 is a VEXA bank
    // The filler differs from the expected results, so a default of 0 or 1 shows that the field
    // was really written.
    std::memset(image.Bytes() + 137178, 0xCC, 137818 - 137178);
    pack::SplitBankFields(image);

    EXPECT_EQ(GetWord(image, 137178), 0x2B2C);  // bank 0 non-VEXA unit id
    EXPECT_EQ(GetWord(image, 137194), 0x0001);
    EXPECT_EQ(GetWord(image, 137210), 0x2D2E);
    EXPECT_EQ(GetWord(image, 137226), 0x2F30);
    EXPECT_EQ(GetWord(image, 137274), 0x090A);
    EXPECT_EQ(GetWord(image, 137274 + 14), 0x1718);
    EXPECT_EQ(GetWord(image, 137274 + 16), 0);  // only the first 8 talk groups
    EXPECT_EQ(GetWord(image, 137530), 0);
    EXPECT_EQ(image.Bytes()[137786], 41);
    EXPECT_EQ(image.Bytes()[137787], 0);

    EXPECT_EQ(GetWord(image, 137194 + 6), 0x2B2C);  // bank 3 VEXA
    EXPECT_EQ(GetWord(image, 137178 + 6), 0x0001);
    EXPECT_EQ(GetWord(image, 137242 + 6), 0x2D2E);
    EXPECT_EQ(GetWord(image, 137258 + 6), 0x2F30);
    // Talk groups take 32 bytes per bank, so bank 3 is 96 bytes in; the word fields above use 2
    // bytes per bank, hence their + 6.
    EXPECT_EQ(GetWord(image, 137530 + 96), 0x090A);
    EXPECT_EQ(GetWord(image, 137274 + 96), 0);
    EXPECT_EQ(image.Bytes()[137802 + 6], 41);
    EXPECT_EQ(image.Bytes()[137786 + 6], 0);
}

// The default channel's fields are spread over bytes that the profile records arrange differently,
// so each one is given a recognisable value here and looked for at its new place.
TEST(ResetProfileLists, ProfilesTakeTheDefaultChannel) {
    cmcEeprom defaults = NewImage();
    uint8_t* ch = defaults.Bytes() + 102516;
    ch[0] = 0x40;              // Moni bit 0
    ch[1] = 0xA9;              // Log 0xA, Moni bit 1, ChMuteLmr
    ch[2] = 0x9C;              // Sel 2, Moni bits 3..2 = 1, Call, PTT
    ch[3] = 0x08;              // one-hot position 3
    ch[4] = 0x66;              // MdcSystem
    ch[6] = 0x80;              // Pos 2
    ch[7] = 0x80;              // RptL
    ch[8] = 5;                 // RptC
    ch[9] = 0x00, ch[10] = 0;  // TwoToneCode 0, StnC 0
    ch[12] = 1;                // IdC
    ch[15] = 0x12, ch[16] = 0x34;
    ch[19] = 0x15;
    ch[20] = 0x40;
    ch[25] = 0x56, ch[26] = 0x78;

    cmcEeprom image = NewImage();
    // Starting from all ones makes both effects visible: cleared bits turn to 0, and bits the
    // reset leaves alone stay 1.
    std::memset(image.Bytes() + 149836, 0xFF, places::kDocumentSize - 149836);
    SetWord(image, 137834, 0xFFFF);
    pack::ResetProfileLists(image, defaults);

    // Record 127 is checked rather than the first, to show that the reset reaches far into the
    // list.
    const uint8_t* dig = image.Bytes() + 150732 + 7 * 127;
    EXPECT_EQ(dig[0], 0x7F);
    EXPECT_EQ(dig[1], 0xFF);
    EXPECT_EQ(GetWord(image, 150732 + 7 * 127 + 3), 0x1234);
    EXPECT_EQ(GetWord(image, 150732 + 7 * 127 + 5), 0x5678);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(GetWord(image, 137818 + 2 * k), 1) << k;
    EXPECT_EQ(GetWord(image, 137834), 0xFFFF);  // dPMR profiles are not reset
    EXPECT_EQ(GetWord(image, 137824), 1);

    // Record 31 is the last of the 5-byte records: 32 x 5 = 160 bytes lead up to 153580, where the
    // next checks begin.
    const uint8_t* j = image.Bytes() + 153420 + 5 * 31;
    EXPECT_EQ(j[0], 0x78);  // not in use, one-hot bit 3
    EXPECT_EQ(j[1], 0xAF);  // Log A, Call, PTT, bit 1 kept, ChMuteLmr
    // The high nibble is Moni put together from three bytes of the channel: bit 0 gives 1, bit 1
    // gives 2 and bits 3..2 give 4, which makes 7.
    EXPECT_EQ(j[2], (0x7 << 4) | (2 << 2) | 3);
    EXPECT_EQ(j[3], 0x66);
    EXPECT_EQ(j[4], 0xF5);

    EXPECT_EQ(image.Bytes()[153580], 0x7F);
    EXPECT_EQ(GetWord(image, 153581), 0x7FFF);
    EXPECT_EQ(GetWord(image, 153583), 0);

    const uint8_t* i5 = image.Bytes() + 153740;
    EXPECT_EQ(i5[1], 0x80 | 0x30 | 0x01);
    EXPECT_EQ(GetWord(image, 153743), 0x8004);
    EXPECT_EQ(GetWord(image, 153745), 0x7FFF);
    EXPECT_EQ(GetWord(image, 153747), 0x0000);
    EXPECT_EQ(i5[9], 0xFF);
}

TEST(Pack, HostContextTakesTheDefaultImageAndTheTwoToneOption) {
    // This has to be checked before the fake document exists, because its presence is what
    // supplies the default image.
    EXPECT_EQ(pack::HostPackContext().defaultImage, nullptr);
    FakeDocument host;
    host.SetOption(6, true);
    const pack::PackContext context = pack::HostPackContext();
    // The addresses are compared, so the context must point at the host's own default image and
    // not at a copy; it is usable only while the host lives.
    EXPECT_EQ(context.defaultImage, &host.defaults);
    EXPECT_TRUE(context.twoToneOption);
}

}  // namespace
