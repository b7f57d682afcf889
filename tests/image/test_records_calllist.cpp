// The call list (kind 3): slot indirection, used bits, side records and field layout.
#include "common/fatal.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/image/recordtest.h"

namespace {

constexpr int kMain = places::kCallListRecords;
// Side tables of 12 bytes per slot, addressed by slot and not by entry. They lie back to back: 500
// slots of 12 bytes make 6000, and 137836 + 6000 = 143836.
constexpr int kTwoTone = 137836;
constexpr int kFiveTone = 143836;

class CallListTest : public RecordTest {
protected:
    // Writes the entry's big-endian slot word, two bytes per entry, so entry 7 is at offset 14.
    // The slot is not range-checked, which lets tests plant words such as 500 or 0xFFFF. A later
    // Fill wipes the word, so call this after filling.
    void SetSlot(int entry, int slot) {
        imgbits::SetBE16(doc.document, places::kCallListSlots + 2 * entry, slot);
    }
    bool UsedBit(int entry) { return imgbits::TestListBit(doc.document, places::kCallListUsedBits, entry); }
};

}  // namespace

TEST_F(CallListTest, EntriesAreReadAndWrittenThroughTheirSlot) {
    SetSlot(7, 42);
    Bytes(kMain + 52 * 42, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
    rec.Decode(kKindCallList, 7);
    EXPECT_EQ(rec.Name, Text("ABCDEFGH"));
    rec.Name = Text("ZONE 1  ");
    rec.Store();
    EXPECT_EQ(Byte(kMain + 52 * 42), 'Z');
    // Record 7 starts 364 bytes in and record 42 starts 2184 bytes in; a byte here would mean the
    // entry number had been used as the slot.
    EXPECT_EQ(Byte(kMain + 52 * 7), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CallListTest, FreeSlotWordNamesNoEntry) {
    // 500 marks a free entry: it decodes to the cleared record without a message, and storing
    // it is refused as a damaged slot table.
    SetSlot(7, 500);
    // The text sits in record 7, so a decode that fell back to the entry number would read AB
    // instead of an empty name.
    Bytes(kMain + 52 * 7, {'A', 'B'});
    rec.Decode(kKindCallList, 7);
    EXPECT_EQ(rec.Name, RecordText{});
    EXPECT_EQ(rec.Present, 1);
    EXPECT_TRUE(boxes.Shown().empty());

    const cmcEeprom before = doc.document;
    rec.Name = Text("NEW");
    rec.Store();
    EXPECT_TRUE(SameImage(doc.document, before));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Illegal CallList index assign");
    EXPECT_EQ(boxes.Shown()[0].caption, ProgramFileName());
}

TEST_F(CallListTest, CorruptSlotWordsAreReportedAndChangeNothing) {
    // Slots run from 0 to 499 and 500 means free, so 501 is the first damaged value; 0xFFFF would
    // be -1 if it were read as signed.
    for (int word : {501, 0x7FFF, 0xFFFF}) {
        SCOPED_TRACE(word);
        doc.document.Fill(0x11);
        SetSlot(3, word);
        const cmcEeprom before = doc.document;
        // Messages pile up across the loop, so the checks count from here: one more for the
        // decode, a second for the store.
        const size_t shown = boxes.Shown().size();
        rec.Decode(kKindCallList, 3);
        EXPECT_EQ(rec.Name, RecordText{});
        EXPECT_EQ(rec.ListNo, 0);
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        rec.Name = Text("X");
        rec.Store();
        EXPECT_TRUE(SameImage(doc.document, before));
        EXPECT_EQ(boxes.Shown().size(), shown + 2);
    }
}

TEST_F(CallListTest, NoEntryIndexesDecodeEmptyAndWriteNothing) {
    doc.document.Fill(0x22);
    SetSlot(0, 1);
    const cmcEeprom before = doc.document;
    // The first index past the last entry, a large one and a negative one. Encode refuses them
    // through its return value, and Index still holds the number asked for.
    for (int index : {500, 32767, -1}) {
        rec.Decode(kKindCallList, index);
        EXPECT_EQ(rec.Name, RecordText{});
        EXPECT_EQ(rec.Index, index);
        rec.Name = Text("X");
        EXPECT_FALSE(rec.Encode(kKindCallList, index));
    }
    EXPECT_TRUE(SameImage(doc.document, before));
}

TEST_F(CallListTest, StoringSetsItsUsedBitOnly) {
    SetSlot(9, 9);
    imgbits::SetListBit(doc.document, places::kCallListUsedBits, 3, true);
    rec.Decode(kKindCallList, 9);
    rec.Store();
    EXPECT_TRUE(UsedBit(9));
    EXPECT_TRUE(UsedBit(3));
    for (int k : {0, 8, 10, 499}) EXPECT_FALSE(UsedBit(k)) << k;
}

TEST_F(CallListTest, OnlyTheSideRecordOfTheModelsToneSystemIsWritten) {
    SetSlot(4, 20);
    for (bool two_tone : {true, false}) {
        SCOPED_TRACE(two_tone);
        doc.SetOption(6, two_tone);
        doc.document.Fill(0);
        SetSlot(4, 20);
        Bytes(kTwoTone + 12 * 20, {0x12, 0x34, 0x56, 0x78, 9, 10, 0, 0, 0, 0, 1});
        // The last two bytes hold one word for two fields: 0x1235 is InputDigit 0x1234 with Update
        // in bit 0.
        Bytes(kFiveTone + 12 * 20, {0xC1, 0, '1', '2', '3', '4', '5', '6', '7', '8', 0x12, 0x35});
        const cmcEeprom before = doc.document;
        rec.Decode(kKindCallList, 4);
        // Both side records are decoded whichever option is set; the option decides only which one
        // is stored.
        EXPECT_EQ(rec.TwoToneFreq1, 0x1234);
        EXPECT_EQ(rec.TwoToneFreq2, 0x5678);
        EXPECT_EQ(rec.TwoTonePeriod1, 9);
        EXPECT_EQ(rec.TwoToneOff, 1);
        EXPECT_EQ(rec.AbcDec, 1);
        EXPECT_EQ(rec.AbcAud, 1);
        EXPECT_EQ(rec.FiveToneOff, 1);
        EXPECT_EQ(rec.TxCode[7], '8');
        EXPECT_EQ(rec.InputDigit, 0x1234);
        EXPECT_EQ(rec.Update, 1);
        rec.NxdnIdType = 1;
        rec.TwoToneFreq1 = 0x4321;
        rec.InputDigit = 0x2222;
        rec.Name = Text("N");
        rec.Store();
        const int unchanged = two_tone ? kFiveTone : kTwoTone;
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(Byte(unchanged + 12 * 20 + k), before.GetByte(unchanged + 12 * 20 + k));
        if (two_tone) {
            EXPECT_EQ(Word(kTwoTone + 12 * 20), 0x4321);
            EXPECT_EQ(Word(kTwoTone + 12 * 20 + 6), 4);  // the entry index
            EXPECT_EQ(Word(kTwoTone + 12 * 20 + 8), 4);  // the index again for an individual ID
        } else {
            EXPECT_EQ(Word(kFiveTone + 12 * 20 + 10), 0x2223);
            EXPECT_EQ(Byte(kFiveTone + 12 * 20) & 0x20, 0x20);  // has a name
        }
    }
}

TEST_F(CallListTest, TalkGroupEntriesMarkTheirTwoToneIndexWordFree) {
    doc.SetOption(6, true);
    SetSlot(6, 6);
    rec.Decode(kKindCallList, 6);
    rec.NxdnIdType = 0;
    rec.Store();
    EXPECT_EQ(Word(kTwoTone + 12 * 6 + 8), 65535);
}

TEST_F(CallListTest, MskIdKeepsFourDigits) {
    SetSlot(2, 2);
    const int m = kMain + 52 * 2;
    struct Case {
        int value;
        int b34, b35, back;
    };
    // Two decimal digits go into each byte, so 12345 is cut to 2345 and stored as 0x23 0x45, and 7
    // becomes 0x00 0x07.
    for (const Case& c : {Case{12345, 0x23, 0x45, 2345}, Case{0, 0x00, 0x00, 0}, Case{9999, 0x99, 0x99, 9999},
                          Case{7, 0x00, 0x07, 7}}) {
        rec.Decode(kKindCallList, 2);
        rec.MskId = c.value;
        rec.StoreAndReload();
        EXPECT_EQ(Byte(m + 34), c.b34);
        EXPECT_EQ(Byte(m + 35), c.b35);
        EXPECT_EQ(Byte(m + 36), 0xFF);
        EXPECT_EQ(Byte(m + 37), 0xFF);
        EXPECT_EQ(rec.MskId, c.back);
    }
    // The low digit of 0x3A is not decimal, so the whole number reads as 65535 rather than as a
    // partly converted value.
    Bytes(m + 34, {0x12, 0x3A});
    rec.Decode(kKindCallList, 2);
    EXPECT_EQ(rec.MskId, 65535);
}

TEST_F(CallListTest, MainRecordLayout) {
    // Entry 0 in slot 0 (each case starts from a blank document, whose slot words are 0).
    const int m = kMain;
    // A case gives a name, kind, index, the fields to set and the expected bytes by address.
    // Ringer value 305 shows the flagged form: 14 goes to the high nibble of byte 8 with flag
    // 0x08, giving 0xE8, and 305 - 300 = 5 goes to byte 9. An unflagged 7 gives 0x70 and 0.
    RunLayoutCases({
        {"ringer type 14, number 5, flagged",
         kKindCallList,
         0,
         [](datCh& r) { r.RingerType = 305; },
         {{m + 8, 0xE8}, {m + 9, 5}}},
        {"ringer type 7 unflagged",
         kKindCallList,
         0,
         [](datCh& r) { r.RingerType = 7; },
         {{m + 8, 0x70}, {m + 9, 0}}},
        {"flags of byte 10",
         kKindCallList,
         0,
         [](datCh& r) {
             r.Sel = 1;
             r.NxdnIdType = 1;
             r.MdcOff = 1;
             r.MskOff = 1;
         },
         {{m + 10, 0xCC}, {m + 25, 0x80}}},
        {"words",
         kKindCallList,
         0,
         [](datCh& r) {
             r.VibrationType = 255;
             // Words are big-endian: 499 is 0x01F3, so 0x01 comes at offset 12 and 0xF3 at 13.
             r.ListNo = 499;
             r.PrevLink = 0x1234;
             r.NextLink = 0xFFFF;
             r.NxdnIdConv = 0xFFFF;
             r.NxdnIdSingle = 1;
             r.NxdnIdMultiLo = 0xABCD;
             r.NxdnIdMultiHi = 0xEF;
             r.MdcId = 0x8001;
         },
         {{m + 11, 255},
          {m + 12, 0x01},
          {m + 13, 0xF3},
          {m + 14, 0x12},
          {m + 17, 0xFF},
          {m + 18, 0xFF},
          {m + 21, 1},
          {m + 22, 0xAB},
          {m + 24, 0xEF},
          {m + 30, 0x80},
          {m + 31, 0x01}}},
        {"offs, strip and high MSK byte",
         kKindCallList,
         0,
         [](datCh& r) {
             r.NxdnConvOff = 1;
             r.NxdnSingleOff = 0;
             r.NxdnMultiOff = 1;
             r.MdcStrip = 1;
             // The flag takes bit 0 of this byte, so 0xFE and a flag of 1 combine to 0xFF.
             r.MskIdHigh = 0xFE;
             r.MskIdFlag = 1;
         },
         {{m + 25, 0x05}, {m + 32, 0x80}, {m + 38, 0xFF}}},
    });
}

TEST_F(CallListTest, DigitSetIsReadFromTheImage) {
    // This byte lies outside the call-list records. DigitSet therefore does not belong to the
    // entry, and the round-trip test leaves it out of its comparison.
    Bytes(106638, {3});
    rec.Decode(kKindCallList, 0);
    EXPECT_EQ(rec.DigitSet, 3);
}
