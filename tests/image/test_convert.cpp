// The conversion passes between the radio's form and the editor's form of an image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/convert.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageplaces.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "image/pack.h"
#include "tests/support/fakedocument.h"
#include "tests/support/shippedtexts.h"
#include "tests/support/testutil.h"

namespace {

using imgbits::GetBE16;
using imgbits::SetBE16;
using imgbits::SetBit;
using imgbits::TestBit;

constexpr int kPowerOnChannel = 72160;
constexpr int kSlotTable = layout::kCallSlotTable;

// A fake main controller whose default image is the model's unpacked initial image and whose
// document starts as a copy of it.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        cmcKpdFile file;
        file.SetImage(&doc.defaults);
        file.SetModelCode(kModelCode);
        file.SetSubCode(0);
        file.SetMapRevCheck([](int mapRev) { return mapRev < 4; });
        const CloneAddressRanges ranges = {{0, 65407}, {1, 0}};
        ASSERT_EQ(file.Read(BinDir() + "/" + LookupText("GI_App_InitialFile", 0), &ranges), kKpdOk);
        pack::UnpackDefaultImage(doc.defaults, {&doc.defaults, false});
        doc.document = doc.defaults;
        // Options: NXDN digital and conventional, analog signalling.
        doc.SetOption(0, true);
        doc.SetOption(1, true);
        doc.SetOption(5, true);
    }

    cmcEeprom& Doc() { return doc.document; }

    void SetBankCount(int bank, int count) { SetBE16(Doc(), places::kBankChannelCounts + 2 * bank, count); }

    // Puts a conventional channel in use (or not, with frequency 0).
    void SetChannel(int i, int rx, bool inhibit) {
        datCh ch(&Doc());
        ch.Decode(kKindMch, i);
        ch.RxFreq = rx;
        ch.TxFreq = rx;
        ch.Inhibit = inhibit;
        ASSERT_TRUE(ch.Store());
    }

    // The document converted as on a load, without unpacking anything over the static layout.
    convert::ConvertResult LoadInPlace() {
        Doc().SetByte(layout::kHdrPtblFormat + 1, 0);
        return convert::ConvertImage(Doc(), 0, convert::HostConvertContext());
    }

    // A copy of the document converted as before a save.
    cmcEeprom Save(convert::ConvertResult expected = convert::ConvertResult::Done) {
        cmcEeprom out(Doc());
        EXPECT_EQ(convert::ConvertImage(out, 1, convert::HostConvertContext()), expected);
        return out;
    }

    ScopedShippedTexts texts;
    FakeDocument doc;
};

TEST_F(ConvertTest, PowerOnChannelRule) {
    struct Case {
        const char* name;
        int rx[4];
        bool inhibit[4];
        int expected;  // -1: the default image's word
    } cases[] = {
        {"none in use", {0, 0, 0, 0}, {false, false, false, false}, -1},
        {"first in use", {0, 150000000, 151000000, 0}, {false, false, false, false}, 1},
        {"inhibited first gives way", {0, 150000000, 0, 152000000}, {false, true, false, false}, 3},
        {"all inhibited: the first", {150000000, 151000000, 0, 0}, {true, true, false, false}, 0},
    };
    SetBE16(doc.defaults, kPowerOnChannel, 0x0042);
    const cmcEeprom start(Doc());
    for (const Case& c : cases) {
        Doc() = start;
        SetBankCount(0, 4);
        for (int i = 0; i < 4; ++i) SetChannel(i, c.rx[i], c.inhibit[i]);
        SetBE16(Doc(), kPowerOnChannel, 0x0077);
        const cmcEeprom out = Save();
        EXPECT_EQ(GetBE16(out, kPowerOnChannel), c.expected < 0 ? 0x0042 : c.expected) << c.name;
    }
}

TEST_F(ConvertTest, BankCountsStopAt128Channels) {
    SetBankCount(0, 100);
    SetBankCount(1, 20);
    SetBankCount(2, 20);
    SetBankCount(3, 5);
    ASSERT_EQ(LoadInPlace(), convert::ConvertResult::Done);
    EXPECT_EQ(GetBE16(Doc(), places::kBankChannelCounts), 100);
    EXPECT_EQ(GetBE16(Doc(), places::kBankChannelCounts + 2), 20);
    EXPECT_EQ(GetBE16(Doc(), places::kBankChannelCounts + 4), 0);
    EXPECT_EQ(GetBE16(Doc(), places::kBankChannelCounts + 6), 0);
}

TEST_F(ConvertTest, OwnIdsFromTheSerialNumber) {
    struct Case {
        uint32_t serial;
        int high1, high2;
        uint8_t switches;
        int id1, id2;  // -1: unchanged (0x1111)
    } cases[] = {
        {120000, 3, 7, 0x80, 40000, -1},  // remainder 0 raises the high part
        {123456, 3, 7, 0xC0, 33456, 7456},
        {121000, 1, 2, 0x40, -1, 3000},
        {0, 3, 7, 0xC0, -1, -1},  // no radio read
    };
    for (const auto& c : cases) {
        doc.radio_serial = c.serial;
        Doc().SetByte(2056, static_cast<uint8_t>(c.high1));
        Doc().SetByte(2057, static_cast<uint8_t>(c.high2));
        Doc().SetByte(2060, c.switches);
        SetBE16(Doc(), 2050, 0x1111);
        SetBE16(Doc(), 2052, 0x1111);
        const cmcEeprom out = Save();
        const int id1 = c.id1 < 0 ? 0x1111 : c.id1;
        const int id2 = c.id2 < 0 ? 0x1111 : c.id2;
        EXPECT_EQ(GetBE16(out, 2050), id1) << c.serial;
        EXPECT_EQ(GetBE16(out, 2052), id2) << c.serial;
        // The words go into the document as well.
        EXPECT_EQ(GetBE16(Doc(), 2050), id1) << c.serial;
        EXPECT_EQ(GetBE16(Doc(), 2052), id2) << c.serial;
    }
}

TEST_F(ConvertTest, UnitIdLimitsFromTheTextTable) {
    std::vector<std::string> lines = {"#GI_AppUnitIdMax", "5000", "#End_Of_Ovl"};
    cmcGTex table;
    table.UseLines(lines);
    cmcGTex* previous = SetTheGTex(&table);
    const convert::ConvertContext context = convert::HostConvertContext();
    SetTheGTex(previous);
    ASSERT_EQ(context.unitIdMax, 5000);

    for (int a : {116362, 116364, 116366, 116368}) SetBE16(doc.defaults, a, 0x0F0F);
    struct Case {
        int address, value;
        bool replaced;
    } cases[] = {
        {116362, 5001, true}, {116362, 5000, false}, {116362, 0, true},    {116366, 1, false},
        {116364, 2001, true}, {116364, 2000, false}, {116368, 4000, true}, {116368, 0, true},
    };
    for (const Case& c : cases) {
        cmcEeprom out(Doc());
        SetBE16(out, c.address, c.value);
        ASSERT_EQ(convert::ConvertImage(out, 1, context), convert::ConvertResult::Done);
        EXPECT_EQ(GetBE16(out, c.address), c.replaced ? 0x0F0F : c.value) << c.address << " " << c.value;
    }
}

TEST_F(ConvertTest, OptionBitsOfByte2048) {
    struct Case {
        int option_bit;  // bit of the model option word, -1 none
        uint8_t radio;
        uint8_t expected;  // bits 7, 6, 2, 1 of byte 2048
    } cases[] = {
        {-1, 0x00, 0x00}, {1, 0x00, 0x80},  {2, 0x00, 0x40},  {9, 0x00, 0x04},
        {8, 0x00, 0x02},  {-1, 0xFF, 0xC6}, {-1, 0x42, 0x42},
    };
    for (const Case& c : cases) {
        doc.option_word = 0;
        if (c.option_bit >= 0) doc.SetOption(c.option_bit, true);
        doc.model_info[104] = c.radio;
        Doc().SetByte(2048, 0x39);  // the other bits are kept
        const cmcEeprom out = Save();
        EXPECT_EQ(out.GetByte(2048) & 0xC6, c.expected) << c.option_bit << " " << int(c.radio);
        EXPECT_EQ(out.GetByte(2048) & 0x39, 0x39);
    }
}

// Call-list entry l in slot s with the keys of both orders and the bits of byte 25.
void SetCallEntry(cmcEeprom& image, int l, int s, int key1, int key2, uint8_t bits25) {
    SetBE16(image, kSlotTable + 2 * l, s);
    const int r = layout::kCallRecords + layout::kCallRecordSize * s;
    SetBE16(image, r + 18, key1);
    SetBE16(image, r + 20, key2);
    image.SetByte(r + 25, bits25);
}

TEST_F(ConvertTest, CallListSortOrders) {
    // Byte 25: bit 7 kind (counted), bit 2 group of the first order, bit 1 of the second.
    SetCallEntry(Doc(), 0, 4, 300, 1, 0x80);
    SetCallEntry(Doc(), 1, 0, 100, 2, 0x80 | 0x04);  // first order: behind the counted ones
    SetCallEntry(Doc(), 2, 2, 200, 3, 0x00);         // not counted
    SetCallEntry(Doc(), 3, 1, 100, 0, 0x80 | 0x02);  // second order: behind the counted ones
    SetCallEntry(Doc(), 4, 3, 100, 9, 0x80);
    SetBE16(Doc(), places::kCallListCount, 5);
    const cmcEeprom out = Save();

    auto order = [&](int area, int n) {
        std::vector<int> v;
        for (int m = 0; m < n; ++m) v.push_back(GetBE16(out, area + 2 * m));
        return v;
    };
    EXPECT_EQ(order(99260, 6), (std::vector<int>{3, 4, 0, 1, 2, 500}));
    EXPECT_EQ(order(100260, 6), (std::vector<int>{0, 1, 4, 3, 2, 500}));
    EXPECT_EQ(GetBE16(out, 99260 + 2 * 499), 500);
    EXPECT_EQ(GetBE16(out, 71344), 4);
}

TEST_F(ConvertTest, DamagedSlotTableIsRefusedWithoutChange) {
    SetCallEntry(Doc(), 0, 7, 1, 1, 0x80);
    SetCallEntry(Doc(), 1, 7, 2, 2, 0x80);  // slot used twice
    SetBE16(Doc(), kSlotTable + 4, 500);
    SetBE16(Doc(), places::kCallListCount, 2);
    doc.alt_model.Carried = true;

    // Save: the copy and the document stay as they were.
    const cmcEeprom before(Doc());
    cmcEeprom copy(Doc());
    EXPECT_EQ(convert::ConvertImage(copy, 1, convert::HostConvertContext()),
              convert::ConvertResult::Unusable);
    EXPECT_EQ(std::memcmp(copy.Bytes(), before.Bytes(), places::kDocumentSize), 0);
    EXPECT_EQ(std::memcmp(Doc().Bytes(), before.Bytes(), places::kDocumentSize), 0);

    // A slot of 500 or more counted by the entry count.
    SetBE16(Doc(), kSlotTable + 2, 612);
    const cmcEeprom before2(Doc());
    copy = Doc();
    EXPECT_EQ(convert::ConvertImage(copy, 1, convert::HostConvertContext()),
              convert::ConvertResult::Unusable);
    EXPECT_EQ(std::memcmp(copy.Bytes(), before2.Bytes(), places::kDocumentSize), 0);

    // Load of a received image whose packed call list has a slot twice: the document keeps
    // every byte and the flags stay.
    SetCallEntry(Doc(), 1, 3, 2, 2, 0x80);
    cmcEeprom packed(Doc());
    ASSERT_EQ(pack::PackImage(packed, {&doc.defaults, false}), 0);

    // Find the packed copy of the slot table (block 98 starts with the used bits and slots).
    const auto entry = pack::FindPtblEntry(packed, 98);
    ASSERT_TRUE(entry.has_value());
    const int packed_slots =
        entry->address - layout::kPackedBaseValue + 2304 + (layout::kCallSlotTable - layout::kCallUsedBits);
    SetBE16(packed, packed_slots + 2, 7);  // entry 1 takes the slot of entry 0
    doc.document = packed;
    const cmcEeprom received(Doc());
    EXPECT_EQ(convert::ConvertImage(Doc(), 0, convert::HostConvertContext()),
              convert::ConvertResult::Unusable);
    EXPECT_EQ(std::memcmp(Doc().Bytes(), received.Bytes(), places::kDocumentSize), 0);
    EXPECT_TRUE(doc.alt_model.Carried);
}

TEST_F(ConvertTest, MarkedTextsAreRepaired) {
    Doc().SetByte(106689, '^');
    SetBit(Doc(), 106745, 4, true);
    Doc().SetByte(106705, 'X');
    SetBit(Doc(), 106745, 3, false);
    doc.defaults.SetByte(106697, 'D');
    convert::RepairMarkedTexts(Doc(), doc.defaults);
    EXPECT_FALSE(TestBit(Doc(), 106745, 4));
    EXPECT_EQ(Doc().GetByte(106689), '^');
    EXPECT_FALSE(TestBit(Doc(), 106745, 3));
    EXPECT_EQ(Doc().GetByte(106705), '^');
    EXPECT_EQ(Doc().GetByte(106697), 'D');

    // A consistent pair is left alone.
    Doc().SetByte(106689, 'A');
    SetBit(Doc(), 106745, 4, true);
    convert::RepairMarkedTexts(Doc(), doc.defaults);
    EXPECT_TRUE(TestBit(Doc(), 106745, 4));
    EXPECT_EQ(Doc().GetByte(106689), 'A');
}

TEST_F(ConvertTest, TextsTheRadioCannotShowBecomeBlanks) {
    Doc().SetByte(106912, 0x01);
    Doc().SetByte(106943, 0xC8);
    Doc().SetByte(106920, 'Q');
    ASSERT_EQ(LoadInPlace(), convert::ConvertResult::Done);
    EXPECT_EQ(Doc().GetByte(106912), ' ');
    EXPECT_EQ(Doc().GetByte(106943), ' ');
    EXPECT_EQ(Doc().GetByte(106920), 'Q');
}

// Unpack, edit channels, profiles and bank fields, convert for output, convert back: the edits
// are intact.
TEST_F(ConvertTest, RoundTripKeepsTheEdits) {
    // Start from a loaded image: the default image with an empty radio part laid over it.
    ASSERT_EQ(convert::ConvertImage(Doc(), 0, convert::HostConvertContext()), convert::ConvertResult::Done);

    // Bank 0 conventional with three channels, bank 1 with two.
    SetBankCount(0, 3);
    SetBankCount(1, 2);
    const int freqs[5] = {150012500, 151025000, 0, 440100000, 445000000};
    for (int i = 0; i < 5; ++i) SetChannel(i, freqs[i], false);
    {
        datCh ch(&Doc());
        ch.Decode(kKindMch, 0);
        std::memcpy(ch.Name.data(), "FIRE 1  ", 8);
        ch.SigType = 1;  // NXDN digital
        ch.DigiProfConv = 2;
        ch.RxNac = 0x123;
        ASSERT_TRUE(ch.Store());
        ch.Decode(kKindMch, 3);
        ch.SigType = 0;  // analog
        ch.AnaProf = 1;
        std::memcpy(ch.Name.data(), "REPEAT  ", 8);
        ASSERT_TRUE(ch.Store());
    }
    // The conventional profile that channel 0 names, and the analog profile of channel 3.
    const int prof = layout::kDigProfileLists[0] + 7 * 2;
    SetBit(Doc(), prof, 7, true);
    SetBE16(Doc(), prof + 3, 0x0007);
    SetBE16(Doc(), prof + 5, 0x0009);
    SetBE16(Doc(), places::kDigiProfConvCount, 3);
    const int j = layout::kAnaSigProfiles + 5 * 1;
    Doc().SetByte(j, 0x80 | 0x01);
    Doc().SetByte(j + 1, 0x5C);  // Log 5, Call, PTT
    Doc().SetByte(j + 3, 0x21);  // MDC system
    SetBE16(Doc(), places::kAnaProfSignalingCount, 2);
    // Bank fields: the zone unit ID and the first receive talk group of bank 0 (non-VEXA copy).
    SetBE16(Doc(), 137178, 1234);
    SetBE16(Doc(), 137274, 0x4321);
    Doc().SetByte(137786, 0x80);

    cmcEeprom edited(Doc());
    const cmcEeprom out = Save();

    // What an opened file holds: the default image with the radio part laid over it.
    cmcEeprom loaded(doc.defaults);
    loaded.WriteBlock(0, out.Bytes(), layout::kRadioLast + 1);
    doc.document = loaded;
    ASSERT_EQ(convert::ConvertImage(Doc(), 0, convert::HostConvertContext()), convert::ConvertResult::Done);

    EXPECT_EQ(GetBE16(Doc(), places::kBankChannelCounts), 3);
    EXPECT_EQ(GetBE16(Doc(), places::kBankChannelCounts + 2), 2);
    datCh before(&edited), after(&Doc());
    for (int i = 0; i < 5; ++i) {
        before.Decode(kKindMch, i);
        after.Decode(kKindMch, i);
        EXPECT_EQ(after.RxFreq, freqs[i]) << i;
        EXPECT_EQ(after.Name, before.Name) << i;
        EXPECT_EQ(after.SigType, before.SigType) << i;
        EXPECT_EQ(after.RxNac, before.RxNac) << i;
    }
    after.Decode(kKindMch, 0);
    EXPECT_EQ(after.IndList, 7);
    EXPECT_EQ(after.TgList, 9);
    // The profiles were rebuilt from the channels that name them.
    EXPECT_TRUE(TestBit(Doc(), prof, 7));
    EXPECT_EQ(GetBE16(Doc(), prof + 3), 7);
    EXPECT_EQ(GetBE16(Doc(), prof + 5), 9);
    EXPECT_GE(GetBE16(Doc(), places::kDigiProfConvCount), 3);
    EXPECT_TRUE(TestBit(Doc(), j, 7));
    EXPECT_EQ(Doc().GetByte(j + 1) & 0xFD, 0x5C);
    EXPECT_EQ(Doc().GetByte(j + 3), 0x21);
    EXPECT_EQ(GetBE16(Doc(), 137178), 1234);
    EXPECT_EQ(GetBE16(Doc(), 137274), 0x4321);
    EXPECT_EQ(Doc().GetByte(137786), 0x80);

    // A second round changes nothing more.
    const cmcEeprom out2 = Save();
    EXPECT_EQ(std::memcmp(out2.Bytes(), out.Bytes(), layout::kRadioLast + 1), 0);
}

TEST_F(ConvertTest, BankStartsAndLtrMirrors) {
    // Bank 0: an LTR repeater bank of three channels with a repeater list of three entries.
    SetBankCount(0, 3);
    imgbits::SetListBit(Doc(), places::kBankRptBits, 0, true);
    Doc().SetByte(places::kRptListCounts, 3);
    datCh ch(&Doc());
    for (int i = 0; i < 3; ++i) {
        ch.Decode(kKindMch, i);
        ch.GrpRxId = i == 0 ? 0 : 5;  // channel 0 not in use
        ch.Inhibit = i == 1;
        ch.GrpHomeRptCh = 2;
        ASSERT_TRUE(ch.Store());
    }
    // Channel 1, the first in use: Nar 2, power save on, RF power 3 (raw bits).
    const int a = places::kChannelA + 26, b = places::kChannelB + 32;
    imgbits::SetBits(Doc(), a + 12, 7, 6, 2);
    SetBit(Doc(), b, 7, true);
    imgbits::SetBits(Doc(), b, 1, 0, 3);
    ASSERT_EQ(LoadInPlace(), convert::ConvertResult::Done);

    EXPECT_EQ(GetBE16(Doc(), 72174), 2);      // the first channel in use that is not inhibited
    EXPECT_TRUE(TestBit(Doc(), 113264, 1));   // LTR power save of the bank
    EXPECT_EQ(Doc().GetByte(113264 + 7), 2);  // home repeater
    const int r = 113328 + 10 * 1 + 8;        // the second entry of the bank's list
    EXPECT_EQ(Doc().GetByte(r) & 0x3C, 0x04 | 0x10 | 0x08);

    // Saving writes the bank's values back into every channel in use.
    Doc().SetByte(113264 + 7, 3);
    Doc().SetByte(113328 + 10 * 2 + 8, 0x20);  // entry 3: Nar 1, RF power 0
    const cmcEeprom out = Save();
    for (int i : {1, 2}) {
        EXPECT_EQ(out.GetByte(places::kChannelG + 6 * i + 2), 3) << i;
        EXPECT_EQ(imgbits::GetBits(out, places::kChannelA + 26 * i + 12, 7, 6), 1) << i;
        EXPECT_EQ(imgbits::GetBits(out, places::kChannelB + 32 * i, 1, 0), 0) << i;
    }
}

TEST_F(ConvertTest, NormalisingKeepsFieldsAndTakesOtherBitsFromTheDefault) {
    // Scan list 3: byte 8 holds Prio2On (7), ScanPwrSave (4) and ScanMode (3..0); bits 6 and 5
    // belong to no field.
    const int scan = 107838 + 18 * 3 + 8;
    Doc().SetByte(scan, 0x7F);
    doc.defaults.SetByte(scan, 0x00);
    // Channel 0 in a conventional bank, channel 1 in a VEXA bank, channel 2 outside every bank
    // and not present; byte 5 of record B belongs to no field.
    SetBankCount(0, 1);
    SetBankCount(1, 1);
    imgbits::SetListBit(Doc(), places::kBankVexaBits, 1, true);
    SetChannel(0, 150000000, false);
    {
        datCh ch(&Doc());
        ch.Decode(kKindMch, 1);
        ch.VexaTrkUse = 1;
        ch.RxFreq = 160000000;
        ASSERT_TRUE(ch.Store());
    }
    for (int i = 0; i < 3; ++i) {
        Doc().SetByte(places::kChannelB + 32 * i + 5, 0xEE);
        doc.defaults.SetByte(places::kChannelB + 32 * i + 5, 0x11);
    }
    Doc().SetByte(places::kChannelA + 26 * 2 + 14, 'Z');  // a name in a channel not present
    ASSERT_EQ(LoadInPlace(), convert::ConvertResult::Done);

    EXPECT_EQ(Doc().GetByte(scan), 0x1F);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Doc().GetByte(places::kChannelB + 32 * i + 5), 0x11) << i;
    EXPECT_EQ(Doc().GetByte(places::kChannelA + 26 * 2 + 14),
              doc.defaults.GetByte(places::kChannelA + 26 * 2 + 14));
    datCh ch(&Doc());
    ch.Decode(kKindMch, 0);
    EXPECT_EQ(ch.RxFreq, 150000000);
    ch.Decode(kKindMch, 1);
    EXPECT_TRUE(ch.InUse);
    EXPECT_EQ(ch.SigType, 3);
    EXPECT_EQ(ch.RxFreq, 0);
}

TEST_F(ConvertTest, ToneProfilesFollowTheChannels) {
    doc.SetOption(6, true);   // 2-tone
    doc.SetOption(7, true);   // 5-tone
    doc.SetOption(10, true);  // 2-tone or 5-tone
    const convert::ConvertContext context = convert::HostConvertContext();
    SetBankCount(0, 2);
    SetChannel(0, 150000000, false);
    SetChannel(1, 151000000, false);
    datCh ch(&Doc());
    ch.Decode(kKindMch, 0);
    ch.SigType = 0;
    ch.AnaProf = 4;
    ch.AnaSig = 2;
    ch.RptC = 0;  // none
    ch.StnC = 12;
    ch.StnL = 1;
    ch.Form = 3;
    ASSERT_TRUE(ch.Store());
    ch.Decode(kKindMch, 1);
    ch.SigType = 0;
    ch.AnaProf = 5;
    ch.AnaSig = 0;
    ch.TwoToneCode = 0;
    ch.RxCNo = 9;
    ASSERT_TRUE(ch.Store());
    for (int e : {4, 5}) Doc().SetByte(layout::kAnaSigProfiles + 5 * e, 0);

    convert::ChannelsToProfiles(Doc(), context);
    const int j4 = layout::kAnaSigProfiles + 20;
    EXPECT_EQ(Doc().GetByte(j4) & 0x8F, 0x80 | 0x04);  // in use, AnaSig 2 one-hot
    const int i4 = layout::kFiveToneProfiles + 11 * 4;
    EXPECT_TRUE(TestBit(Doc(), i4, 7));
    EXPECT_EQ(GetBE16(Doc(), i4 + 3), 0x7FFF);
    EXPECT_EQ(GetBE16(Doc(), i4 + 5), 0x8000 | 11);
    EXPECT_EQ(Doc().GetByte(i4 + 1) & 0x0F, 3);
    const int k5 = layout::kTwoToneProfiles + 25;
    EXPECT_TRUE(TestBit(Doc(), k5, 7));
    EXPECT_EQ(GetBE16(Doc(), k5 + 1), 0x7FFF);
    EXPECT_EQ(GetBE16(Doc(), k5 + 3), 9 << 6);
    EXPECT_GE(GetBE16(Doc(), places::kAnaProfSignalingCount), 6);

    // Back into the channels: "none" stays none, the 5-tone option gives AnaSig 1.
    SetBE16(Doc(), i4 + 5, 0x8000 | 20);
    convert::ProfilesToChannels(Doc(), context);
    ch.Decode(kKindMch, 0);
    EXPECT_EQ(ch.AnaSig, 1);
    EXPECT_EQ(ch.RptC, 0);
    EXPECT_EQ(ch.StnC, 21);
    EXPECT_EQ(ch.StnL, 1);
    ch.Decode(kKindMch, 1);
    EXPECT_EQ(ch.TwoToneCode, 0);
}

// Whatever a file or radio delivers, the conversion reads and writes only inside the images.
TEST_F(ConvertTest, RandomImagesConvertSafely) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    const convert::ConvertContext context = convert::HostConvertContext();
    for (int round = 0; round < 20; ++round) {
        cmcEeprom image(Doc());
        uint8_t* b = image.Bytes();
        // Random radio part, or random static layout with a random slot table and counts.
        const int first = round % 2 == 0 ? 0 : layout::kStaticStart;
        const int last = round % 2 == 0 ? layout::kRadioLast : places::kDocumentSize - 1;
        for (int a = first; a <= last; ++a) b[a] = next();
        if (round % 2 == 0) {
            doc.document = image;
            const auto result = convert::ConvertImage(Doc(), 0, context);
            EXPECT_TRUE(result == convert::ConvertResult::Done || result == convert::ConvertResult::Unusable);
        } else {
            SetBE16(image, places::kCallListCount, round);  // a few entries: some tables pass
            doc.document = image;
            cmcEeprom out(Doc());
            const auto result = convert::ConvertImage(out, 1, context);
            if (result == convert::ConvertResult::Unusable) {
                EXPECT_EQ(std::memcmp(out.Bytes(), Doc().Bytes(), places::kDocumentSize), 0);
            }
        }
    }
}

TEST_F(ConvertTest, SaveClearsTheAlternativeModelFlagsAndPacks) {
    doc.alt_model = {true, true};
    const cmcEeprom out = Save();
    EXPECT_FALSE(doc.alt_model.Carried);
    EXPECT_FALSE(doc.alt_model.Held);
    EXPECT_EQ(out.GetByte(layout::kHdrPtblFormat + 1), 1);
    EXPECT_NE(GetBE16(out, layout::kHdrPackedEnd), 0);
}

TEST_F(ConvertTest, BadInputIsRefused) {
    cmcEeprom small;
    small.SetSize(1000);
    EXPECT_EQ(convert::ConvertImage(small, 0, convert::HostConvertContext()),
              convert::ConvertResult::Unusable);
    cmcEeprom copy(Doc());
    EXPECT_EQ(convert::ConvertImage(copy, 2, convert::HostConvertContext()),
              convert::ConvertResult::Unusable);
    convert::ConvertContext none;
    EXPECT_EQ(convert::ConvertImage(copy, 1, none), convert::ConvertResult::Unusable);
    EXPECT_EQ(std::memcmp(copy.Bytes(), Doc().Bytes(), places::kDocumentSize), 0);
}

}  // namespace
