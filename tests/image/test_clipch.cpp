// The channel clipboard.
#include "image/clipch.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/image/recordtest.h"

namespace {

class ClipTest : public RecordTest {
protected:
    // Each channel gets its own frequency, 150000000 + 12500 i, so a value read back after a paste
    // tells which channel it came from. The two banks differ in type because some attribute bits
    // depend on where a channel lies and not on its own data.
    ClipTest() {
        // Bank 0: channels 0..3, conventional; bank 1: channels 4..7, an LTR repeater bank.
        SetBankChannelCount(0, 4);
        SetBankChannelCount(1, 4);
        SetRptBank(1, true);
        for (int i = 0; i < 8; ++i) {
            rec.Decode(kKindMch, i);
            rec.RxFreq = 150000000 + 12500 * i;
            rec.GrpRxId = i + 1;
            rec.Store();
        }
    }
    // A new record is decoded on each call, so the result comes from the image and not from fields
    // left in rec.
    int Freq(int channel) {
        datCh r(&doc.document);
        r.Decode(kKindMch, channel);
        return r.RxFreq;
    }
    void SetRef3Enabled(bool on) { imgbits::SetBit(doc.document, places::kRefWord3Enable, 5, on); }

    datClipCh clip;
};

}  // namespace

TEST_F(ClipTest, NothingIsPastedWithoutARunOfTheKind) {
    const cmcEeprom before = doc.document;
    clip.Paste(&doc.document, kKindMch, 0, 4);
    EXPECT_TRUE(SameImage(doc.document, before));
    EXPECT_FALSE(clip.AcceptsKind(kKindMch));
    // An empty clipboard has kind 0, yet asking for kind 0 must still give false.
    EXPECT_FALSE(clip.AcceptsKind(0));

    clip.Copy(&doc.document, kKindMch, 0, 2);
    // The kind has to match exactly: rows copied as kKindMch are not pasted as kKindMch2.
    clip.Paste(&doc.document, kKindMch2, 4, 2);
    clip.Paste(&doc.document, kKindScan, 0, 2);
    EXPECT_TRUE(SameImage(doc.document, before));

    for (int n : {0, -3}) {
        // A count of zero or less does not leave the earlier two-row copy in place; it empties the
        // clipboard.
        clip.Copy(&doc.document, kKindMch, 0, n);
        EXPECT_EQ(clip.Count(), 0);
        EXPECT_EQ(clip.Kind(), 0u);
        EXPECT_FALSE(clip.AcceptsKind(kKindMch));
        clip.Paste(&doc.document, kKindMch, 4, 2);
        EXPECT_TRUE(SameImage(doc.document, before));
    }
}

TEST_F(ClipTest, APasteWritesNoMoreThanTheRoomItIsGiven) {
    clip.Copy(&doc.document, kKindMch, 0, 5);
    EXPECT_EQ(clip.Count(), 5);
    EXPECT_EQ(clip.First(), 0);
    // Five rows are held but there is room for three, so channels 10 to 12 are written. Channel 12
    // gets row 2, 150000000 + 2 * 12500, and 13 stays 0.
    clip.Paste(&doc.document, kKindMch, 10, 3);
    EXPECT_EQ(Freq(10), 150000000);
    EXPECT_EQ(Freq(12), 150025000);
    EXPECT_EQ(Freq(13), 0);

    // With more room than rows, only the copied rows are written.
    clip.Paste(&doc.document, kKindMch, 20, 9);
    EXPECT_EQ(Freq(24), 150050000);
    EXPECT_EQ(Freq(25), 0);
}

TEST_F(ClipTest, ANormalPasteKeepsTheTargetsPlaceBits) {
    // Channel 1 is named by reference word 1; it was copied while word 3 was disabled.
    SetRef3Enabled(false);
    rec.Decode(kKindMch, 1);
    rec.Attr |= kAttrIsRef1;
    // Storing with kAttrIsRef1 set makes reference word 1 name this channel, and the reload brings
    // the attribute bits in line with the image before the copy is taken.
    rec.StoreAndReload();
    clip.Copy(&doc.document, kKindMch, 1, 1);
    ASSERT_TRUE(clip.Record(0).Attr & kAttrRef3Off);
    ASSERT_FALSE(clip.Record(0).Attr & kAttrRptBankCh);

    // Word 3 is enabled again after the copy, so the clipboard and the target now disagree on
    // kAttrRef3Off. Channel 5 is in the repeater bank and channel 1 is not, so they disagree on
    // kAttrRptBankCh too. In both cases the target wins.
    SetRef3Enabled(true);
    clip.Paste(&doc.document, kKindMch, 5, 1);
    rec.Decode(kKindMch, 5);
    EXPECT_FALSE(rec.Attr & kAttrRef3Off);  // word 3 stays enabled
    EXPECT_TRUE(rec.Attr & kAttrRptBankCh);
    EXPECT_TRUE(rec.Attr & kAttrIsRef1);  // taken from the copy: word 1 now names 5
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord1), 5);
    EXPECT_TRUE(imgbits::TestBit(doc.document, places::kRefWord3Enable, 5));
    EXPECT_EQ(rec.RxFreq, 150012500);
}

TEST_F(ClipTest, APasteThatKeepsFlagsLeavesTheWholeAttributeWord) {
    rec.Decode(kKindMch, 1);
    rec.Attr |= kAttrIsRef1 | kAttrIsRef2;
    rec.StoreAndReload();
    clip.Copy(&doc.document, kKindMch, 1, 1);

    // The channel data goes to 6 but its attribute word is left alone, so both reference words
    // still name channel 1. A normal paste would have moved them to 6.
    clip.PasteKeepFlags(&doc.document, kKindMch, 6, 1);
    rec.Decode(kKindMch, 6);
    EXPECT_EQ(rec.RxFreq, 150012500);
    EXPECT_FALSE(rec.Attr & (kAttrIsRef1 | kAttrIsRef2));
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord1), 1);
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord2), 1);

    // The clipboard's copy is unchanged: a normal paste afterwards still carries the copy's bits.
    EXPECT_TRUE(clip.Record(0).Attr & kAttrIsRef1);
    clip.Paste(&doc.document, kKindMch, 2, 1);
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord1), 2);
}

TEST_F(ClipTest, ARunCanBePastedManyTimesAndIntoAnotherImage) {
    clip.Copy(&doc.document, kKindMch, 4, 2);
    clip.Paste(&doc.document, kKindMch, 0, 2);
    clip.Paste(&doc.document, kKindMch, 2, 2);
    EXPECT_EQ(Freq(0), 150050000);
    // Channel 3 is the second row of the second paste, so it holds the frequency of channel 5.
    EXPECT_EQ(Freq(3), 150062500);

    datCh other(&doc.second);
    other.Decode(kKindMch, 7);
    EXPECT_EQ(other.RxFreq, 0);
    // The target image is passed with each paste, so rows taken from one document can go into
    // another. The record must be decoded again afterwards, as it still holds the fields read
    // before.
    clip.Paste(&doc.second, kKindMch, 6, 2);
    other.Decode(kKindMch, 7);
    EXPECT_EQ(other.RxFreq, 150062500);
}

TEST_F(ClipTest, CallListEntriesMoveThroughTheirSlots) {
    // Positions 0 to 3 are mapped to records 10 to 13, so a position used directly as a record
    // number would show up as a wrong address.
    for (int i = 0; i < 4; ++i) imgbits::SetBE16(doc.document, places::kCallListSlots + 2 * i, 10 + i);
    datCh entry(&doc.document);
    entry.Decode(kKindCallList, 0);
    entry.Name = Text("FIRST");
    entry.Store();
    clip.Copy(&doc.document, kKindCallList, 0, 1);
    clip.Paste(&doc.document, kKindCallList, 3, 1);
    entry.Decode(kKindCallList, 3);
    EXPECT_EQ(entry.Name, Text("FIRST"));
    // Position 3 leads to record 13, at 52 bytes a record, and the first letter of the name is
    // found there.
    EXPECT_EQ(Byte(places::kCallListRecords + 52 * 13), 'F');
}

TEST_F(ClipTest, ClearEmptiesTheClipboard) {
    clip.Copy(&doc.document, kKindMch, 0, 3);
    EXPECT_TRUE(clip.AcceptsKind(kKindMch));
    clip.Clear();
    EXPECT_EQ(clip.Count(), 0);
    EXPECT_EQ(clip.Kind(), 0u);
    EXPECT_EQ(clip.First(), 0);
    EXPECT_FALSE(clip.AcceptsKind(kKindMch));
}

TEST_F(ClipTest, ThePlainClipboardWritesTheCopyAsItIs) {
    rec.Decode(kKindMch, 1);
    rec.Attr |= kAttrIsRef2;
    rec.StoreAndReload();
    cmcClipCh plain;
    plain.Copy(&doc.document, kKindMch, 1, 1);
    plain.Paste(&doc.document, kKindMch, 3, 1);
    // The copied kAttrIsRef2 takes effect in the target, so reference word 2 moves from channel 1
    // to 3.
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord2), 3);
}
