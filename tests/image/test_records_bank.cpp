// Banks, their LTR and VEXA repeater lists and the receive talk groups of a zone.
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/image/recordtest.h"

namespace {

// Checks how bank, repeater and zone talk-group records travel between datCh fields and the bytes
// of a document image. A test sets fields on a record, stores it and then reads image bytes or
// reloads, so decoding and encoding are both exercised. Repeater and zone records also depend on
// sheet.bank, which has to be set before Decode because it selects the bank whose home-repeater
// bytes or talk-group slots are used. The three helpers read those home bytes straight from the
// image; they hold a one-based position in the bank's list, with 0 for none.
class BankRecordTest : public RecordTest {
protected:
    int LtrHome(int bank) { return Byte(113264 + 8 * bank + 7); }
    int VexaHome1(int bank) { return Byte(122134 + 10 * bank + 6); }
    int VexaHome2(int bank) { return Byte(122134 + 10 * bank + 7); }
};

}  // namespace

TEST_F(BankRecordTest, BankRecordLayout) {
    const int b = 7;
    // Bank 7 is the last bank, so a wrong stride shows up most clearly here: rec is 107246 + 378 =
    // 107624, e is 113320, v is 122204 and g is 109992.
    const int rec = 107246 + 54 * b, e = 113264 + 8 * b, v = 122134 + 10 * b, g = 109964 + 4 * b;
    RunLayoutCases({
        {"bank 7, every field set",
         kKindBankOp,
         b,
         [](datCh& r) {
             r.Name = Text("ZONE 7");
             r.ZoneOwnIdType = 1;
             r.ZoneBlockIdEna = 1;
             r.ZoneSqlType = 3;
             r.ZonePwrSave = 1;
             r.ZoneTot = 1;
             r.LtrFlag7 = 1;
             r.LtrBlockIdEna = 1;
             r.LtrDecPriTg = 3;
             r.LtrTotDispatch = 1;
             r.LtrTotPhone = 1;
             r.LtrTaBusyLockout = 1;
             r.LtrPwrSave = 1;
             r.LtrBeepOnRx = 1;
             r.LtrBeepHandShake = 1;
             r.LtrBlockIdStart = 1;
             r.LtrBlockIdEnd = 2;
             r.LtrPriTgId = 3;
             r.LtrNumPreBit = 4;
             r.LtrNumHangBit = 5;
             r.HomeRptNo = 20;
             // The two bytes differ, so the expected 0xCA at v + 4 and 0xFE at v + 5 pin the high
             // byte first.
             r.VexaWord = 0xCAFE;
             r.VexaHome1 = 30;
             r.VexaHome2 = 1;
             r.VexaBit = 1;
             r.VexaPair = 3;
             r.VexaBits = 15;
             r.VexaPwrSave = 1;
             r.VoteRfPo = 3;
             r.VoteScrm = 2;
             r.VoteBits45 = 1;
             r.VoteEncryptNo = 200;
             // These six words live outside the bank record, in tables of two bytes per bank that
             // start 16 bytes apart from 137178. Bank 7 is therefore at offset 14, and the odd
             // bases such as 137195 check the second byte of a word.
             r.ZoneUnitId1 = 0x0101;
             r.ZoneUnitId2 = 0x0202;
             r.ZoneBlockIdStart1 = 0x0303;
             r.ZoneBlockIdEnd1 = 0x0404;
             r.ZoneBlockIdStart2 = 0x0505;
             r.ZoneBlockIdEnd2 = 0xFFFF;
             // The four type flags are kept in separate bytes away from the record, and bank 7
             // lands in the lowest bit, 0x01.
             r.IsRpt = 1;
             r.BankTypeB = 1;
             r.IsVexa = 1;
             r.BankTypeD = 1;
         },
         {{rec, 'Z'},       {rec + 48, 0x33},    {rec + 52, 0x03}, {e, 0xFE},        {e + 1, 0xE0},
          {e + 2, 1},       {e + 6, 5},          {e + 7, 20},      {v + 4, 0xCA},    {v + 5, 0xFE},
          {v + 6, 30},      {v + 7, 1},          {v + 8, 0xBF},    {v + 9, 0x80},    {g, 0x1B},
          {g + 2, 200},     {137178 + 14, 1},    {137195 + 14, 2}, {137211 + 14, 3}, {137226 + 14, 4},
          {137243 + 14, 5}, {137258 + 14, 0xFF}, {106769, 0x01},   {106780, 0x01},   {106781, 0x01},
          {106830, 0x01}}},
        {"bank 0 spread values: low bits only",
         kKindBankOp,
         0,
         [](datCh& r) {
             // The bits of these values are not stored side by side. Setting just the low bit
             // shows where it goes: LtrDecPriTg = 1 gives 0x20, while 3 in the case above fills a
             // second bit too.
             r.LtrDecPriTg = 1;
             r.VexaPair = 1;
             r.VexaBits = 1;
         },
         {{113264, 0x20}, {113265, 0x00}, {122134 + 8, 0x24}, {122134 + 9, 0x00}}},
        {"bank 0 VEXA bits 1 and 3",
         kKindBankOp,
         0,
         [](datCh& r) { r.VexaBits = 10; },
         {{122134 + 8, 0x01}, {122134 + 9, 0x80}}},
    });
}

TEST_F(BankRecordTest, BankTypeChangesOnlyThroughTheBankRecord) {
    // With four channels in bank 0, channel 5 is the second channel of bank 1, so its mode must
    // follow bank 1's type.
    SetBankChannelCount(0, 4);
    SetBankChannelCount(1, 4);
    datCh ch(&doc.document);
    ch.Decode(kKindMch, 5);
    ch.GrpRxId = 1;
    ch.StoreAndReload();
    EXPECT_EQ(ch.ChMode, 0);

    rec.Decode(kKindBankOp, 1);
    rec.IsRpt = 1;
    rec.Store();
    ch.Reload();
    EXPECT_EQ(ch.ChMode, 2);
    EXPECT_EQ(ch.InUse, 1);
    EXPECT_TRUE(IsRptBank(1));
    EXPECT_FALSE(IsRptBank(0));

    // The record still holds IsRpt from the previous store, so it is cleared before the other type
    // is set.
    rec.IsRpt = 0;
    rec.IsVexa = 1;
    rec.Store();
    ch.Reload();
    EXPECT_EQ(ch.ChMode, 1);
}

TEST_F(BankRecordTest, BankTypesAreKeptInTheDocumentWhenTheRecordIsBoundElsewhere) {
    datCh other(&doc.second);
    other.Decode(kKindBankOp, 3);
    other.BankTypeD = 1;
    other.Store();
    // The record is bound to the second image, yet its type flag goes to the document and the
    // second image's byte stays 0. The reload below must therefore read the flag from the document
    // as well.
    EXPECT_TRUE(IsBankTypeD(3));
    EXPECT_EQ(doc.second.GetByte(106830), 0);
    other.Reload();
    EXPECT_EQ(other.BankTypeD, 1);
}

TEST_F(BankRecordTest, LtrHomeRepeaterOfTheBankOnShow) {
    // Banks 0 and 1 hold 6 and 4 repeaters, so bank 2's list starts at entry 10.
    SetBankListCount(0, 6, kKindRpt);
    SetBankListCount(1, 4, kKindRpt);
    SetBankListCount(2, 8, kKindRpt);
    sheet.bank = 2;
    rec.Decode(kKindRpt, 14);  // the fifth entry of bank 2
    rec.Attr |= kAttrIsHomeRpt;
    rec.StoreAndReload();
    // Entries are numbered through all banks, but the home byte holds a position within one: 14 -
    // (6 + 4) + 1 = 5.
    EXPECT_EQ(LtrHome(2), 5);
    EXPECT_EQ(rec.HomeRptNo, 5);
    EXPECT_TRUE(rec.Attr & kAttrIsHomeRpt);

    datCh other(&doc.document);
    other.Decode(kKindRpt, 13);
    EXPECT_FALSE(other.Attr & kAttrIsHomeRpt);
    other.Store();  // a cleared mark does not clear another entry's
    EXPECT_EQ(LtrHome(2), 5);

    // The home mark is still set from the reload, so this also shows that the clear request wins
    // over it.
    rec.Attr |= kAttrClearHomeRpt;
    rec.StoreAndReload();
    EXPECT_EQ(LtrHome(2), 0);
    EXPECT_FALSE(rec.Attr & (kAttrIsHomeRpt | kAttrClearHomeRpt));
}

TEST_F(BankRecordTest, EntriesOutsideTheBankAreNoHomeRepeater) {
    // Bank 1 on show with no home repeater (0); entry 0 belongs to bank 0 (position 0 in bank 1).
    SetBankListCount(0, 1, kKindRpt);
    sheet.bank = 1;
    // Its position works out as 0 - 1 + 1 = 0, equal to the stored "none", and must not be taken
    // for a match.
    rec.Decode(kKindRpt, 0);
    EXPECT_FALSE(rec.Attr & kAttrIsHomeRpt);
    rec.Attr |= kAttrIsHomeRpt;
    rec.Store();
    EXPECT_EQ(LtrHome(1), 0);
    // Beyond the room of 20 entries.
    rec.Decode(kKindRpt, 1 + 20);
    // Entry 21 would be position 21 in bank 1, one past the room, so the store must leave the home
    // byte alone.
    rec.Attr |= kAttrIsHomeRpt;
    rec.Store();
    EXPECT_EQ(LtrHome(1), 0);
}

TEST_F(BankRecordTest, RepeaterFrequencies) {
    const int r = 113328 + 10 * 3;
    struct Case {
        std::initializer_list<int> bytes;
        int hz, present;
    };
    // A set top bit means an absent entry and decodes as 0 Hz. Otherwise the four bytes are a
    // big-endian frequency, and 800,000,000 or more is limited to 799,999,950.
    const Case cases[] = {{{0x80, 0, 0, 0}, 0, 0},
                          {{0x7F, 0xFF, 0xFF, 0xFF}, 799999950, 1},
                          {{0x2F, 0xAF, 0x08, 0x00}, 799999950, 1},  // 800,000,000
                          {{0x08, 0xF0, 0xD1, 0x80}, 150000000, 1}};
    for (const Case& c : cases) {
        Bytes(r, c.bytes);
        rec.Decode(kKindRpt, 3);
        EXPECT_EQ(rec.RptRxFreq, c.hz);
        EXPECT_EQ(rec.Present, c.present);
    }
    // Out-of-range fields come back limited after a store too: too high gives the same upper
    // limit, negative gives 0.
    rec.RptRxFreq = 900000000;
    rec.RptTxFreq = -1;
    rec.StoreAndReload();
    EXPECT_EQ(rec.RptRxFreq, 799999950);
    EXPECT_EQ(rec.RptTxFreq, 0);
}

TEST_F(BankRecordTest, RepeaterLayouts) {
    // Entries 159 and 239 are the last ones, from 8 banks of 20 LTR and 8 banks of 30 VEXA
    // repeaters, at 10 bytes an entry.
    const int r = 113328 + 10 * 159;
    const int x = 122214 + 10 * 239;
    sheet.bank = 7;
    RunLayoutCases({
        {"LTR entry 159",
         kKindRpt,
         159,
         [](datCh& e) {
             e.RptRxFreq = 0x01020304;
             e.RptTxFreq = 0x05060708;
             e.RptRxDat = 1;
             e.RptTxDat = 0;
             e.RptNar = 1;
             e.RptRfPo = 2;
             e.RptPhone = 1;
             e.Present = 1;
         },
         {{r, 1}, {r + 3, 4}, {r + 4, 5}, {r + 7, 8}, {r + 8, 0xB1}}},
        {"LTR narrow value bit 1, power bit 0",
         kKindRpt,
         0,
         [](datCh& e) {
             e.RptNar = 2;
             e.RptRfPo = 1;
             e.RptTxDat = 1;
         },
         {{113328 + 8, 0x4C}}},
        {"VEXA entry 239",
         kKindVexaRpt,
         239,
         [](datCh& e) {
             e.RptRxFreq = 450000000;
             e.RptTxFreq = 1;
             // The power value 3 fills bits 3 and 4 of the flag byte, giving 0x18.
             e.RptRfPo = 3;
             e.Present = 1;
         },
         {{x, 0x1A}, {x + 3, 0x80}, {x + 7, 1}, {x + 8, 0x18}}},
    });
}

TEST_F(BankRecordTest, VexaDesignatedRepeatersAreNeverTheSameEntry) {
    sheet.bank = 0;
    Bytes(122134 + 6, {3, 5});
    rec.Decode(kKindVexaRpt, 2);  // position 3
    EXPECT_TRUE(rec.Attr & kAttrIsHomeRpt);
    EXPECT_FALSE(rec.Attr & kAttrIsHomeRpt2);
    // Both marks are now set on one entry. The second wins: its byte changes from 5 to 3 and the
    // first, which also held 3, becomes 0.
    rec.Attr |= kAttrIsHomeRpt2;
    rec.StoreAndReload();
    EXPECT_EQ(VexaHome1(0), 0);
    EXPECT_EQ(VexaHome2(0), 3);
    EXPECT_FALSE(rec.Attr & kAttrIsHomeRpt);
    EXPECT_TRUE(rec.Attr & kAttrIsHomeRpt2);

    // The first mark moves back: the second is then cleared from the same entry.
    rec.Attr = kAttrIsHomeRpt;
    rec.Store();
    EXPECT_EQ(VexaHome1(0), 3);
    EXPECT_EQ(VexaHome2(0), 0);

    rec.Decode(kKindVexaRpt, 9);  // position 10
    // The clear request empties the first home byte although it names position 3 and not this
    // entry, whereas a merely missing mark leaves another entry's designation in place.
    rec.Attr |= kAttrIsHomeRpt2 | kAttrClearHomeRpt;
    rec.Store();
    EXPECT_EQ(VexaHome1(0), 0);
    EXPECT_EQ(VexaHome2(0), 10);
    rec.Attr = kAttrClearHomeRpt2;
    rec.Store();
    EXPECT_EQ(VexaHome2(0), 0);
}

TEST_F(BankRecordTest, ABankOnShowOutsideTheBanksDecodesClearedAndWritesNothing) {
    // The nonzero fill makes a stray read visible as a nonzero field, and the copy reveals a stray
    // write anywhere in the image.
    doc.document.Fill(0x5A);
    const cmcEeprom before = doc.document;
    // 8 is the first number past the last bank; the others cover a negative and a far too large
    // one.
    for (int bank : {8, -1, 1000}) {
        sheet.bank = bank;
        for (ChKind kind : {kKindRpt, kKindVexaRpt, kKindZoneDigiRxTg}) {
            rec.Decode(kind, 1);
            EXPECT_EQ(rec.RptRxFreq, 0);
            EXPECT_EQ(rec.RxTgConv, 0);
            rec.RptRxFreq = 5;
            rec.RxTgConv = 5;
            rec.Attr = kAttrIsHomeRpt | kAttrClearHomeRpt2;
            rec.Store();
        }
    }
    EXPECT_TRUE(SameImage(doc.document, before));
}

TEST_F(BankRecordTest, ZoneTalkGroupsOfTheZoneOnShow) {
    sheet.bank = 3;
    RunLayoutCases({
        {"zone 3 slot 15",
         kKindZoneDigiRxTg,
         15,
         [](datCh& r) {
             // Zone 3 starts 3 * 32 = 96 bytes into each table and slot 15 adds 30, with the high
             // byte first.
             r.RxTgConv = 0x0123;
             r.RxTgTrunk = 0xFFFF;
             // Bit 0 of RxTgOn goes to the conventional flags at 137786 and bit 1 to the trunking
             // flags at 137802. Each zone has two bytes there, filled from the top bit: slot 0 is
             // 0x80 of the first, slot 15 is 0x01 of the second.
             r.RxTgOn = 3;
         },
         {{137274 + 96 + 30, 0x01},
          {137274 + 96 + 31, 0x23},
          {137530 + 96 + 30, 0xFF},
          {137786 + 6 + 1, 0x01},
          {137802 + 6 + 1, 0x01}}},
        {"zone 3 slot 0, trunking only",
         kKindZoneDigiRxTg,
         0,
         [](datCh& r) { r.RxTgOn = 2; },
         {{137786 + 6, 0x00}, {137802 + 6, 0x80}}},
    });
}
