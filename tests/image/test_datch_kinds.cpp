// The table of record kinds and the record's general rules.
#include <gtest/gtest.h>

#include <set>

#include "image/datCh.h"
#include "image/imageplaces.h"
#include "tests/support/fakedocument.h"

// Fixes the tables of index limits and flags by kind, then the rules that hold around a record's
// decode and encode. A decode that cannot be carried out still takes the kind and index but leaves
// the other fields cleared, while a refused encode returns false and leaves the image alone. The
// final tests cover helpers that depend on the record's kind and on the document's options. Most
// image tests compare against a copy or use a non-zero fill, so that a stray access becomes
// visible.
TEST(DatChKinds, TableMatchesTheKindList) {
    struct Range {
        ChKind kind;
        int lo, hi;
    };
    // Most ranges start at 0, but kinds 9 and 12 start at 1. Kinds 34 and 35 have a minimum of 1
    // and a maximum of 0, an empty range in which a loop from low to high does nothing.
    const Range ranges[] = {
        {0, 0, 0},   {1, 0, 127}, {2, 0, 127},  {3, 0, 499}, {4, 0, 15},   {5, 0, 15},   {6, 0, 7},
        {7, 0, 16},  {8, 0, 39},  {9, 1, 7},    {10, 0, 31}, {11, 0, 14},  {12, 1, 10},  {13, 0, 9},
        {14, 0, 7},  {15, 0, 0},  {16, 0, 0},   {17, 0, 7},  {18, 0, 20},  {19, 0, 7},   {20, 0, 499},
        {21, 0, 39}, {22, 0, 0},  {23, 0, 99},  {24, 0, 15}, {25, 0, 159}, {26, 0, 9},   {27, 0, 499},
        {28, 0, 63}, {29, 0, 9},  {30, 0, 239}, {31, 0, 0},  {33, 0, 0},   {34, 1, 0},   {35, 1, 0},
        {36, 0, 15}, {37, 0, 0},  {50, 0, 0},   {51, 0, 15}, {52, 0, 15},  {53, 0, 127}, {58, 0, 127},
        {59, 0, 31}, {63, 0, 31}, {64, 0, 0},   {65, 0, 15}, {66, 0, 0}};
    for (const Range& r : ranges) {
        EXPECT_EQ(LookupKindMinIndex(r.kind), r.lo) << r.kind;
        EXPECT_EQ(LookupKindMaxIndex(r.kind), r.hi) << r.kind;
    }
    // Row-clear flag: kinds 1..5, 16, 20, 25, 27, 28, 30..50, 53..66.
    std::set<ChKind> row_clear = {1, 2, 3, 4, 5, 16, 20, 25, 27, 28};
    for (ChKind k = 30; k <= 50; ++k) row_clear.insert(k);
    for (ChKind k = 53; k <= 66; ++k) row_clear.insert(k);
    // Runs past the last kind, so 67, 68 and 69 are checked to have no flag.
    for (ChKind k = 0; k < 70; ++k) EXPECT_EQ(KindRowClear(k), row_clear.count(k) == 1) << k;
    EXPECT_EQ(kKindAnaProfSignaling, 59u);
    EXPECT_EQ(kKindScramEncHiLvEnc, 66u);
}

TEST(DatChKinds, ListIndexLimits) {
    for (ChKind k : {24u, 30u, 31u, 32u, 33u, 36u, 51u, 52u, 64u}) {
        EXPECT_EQ(datCh::MinIndex(k), 0) << k;
        EXPECT_EQ(datCh::MaxIndex(k), 100000000) << k;
    }
    EXPECT_EQ(datCh::MinIndex(9), 1);
    EXPECT_EQ(datCh::MaxIndex(3), 499);
    EXPECT_EQ(datCh::MinIndex(34), 1);
    EXPECT_EQ(datCh::MaxIndex(34), 0);
}

TEST(DatChKinds, ChannelKindsAreCoded) {
    EXPECT_TRUE(IsCodedKind(1));
    EXPECT_TRUE(IsCodedKind(2));
    EXPECT_FALSE(IsCodedKind(0));
    EXPECT_FALSE(IsCodedKind(5));
    EXPECT_FALSE(IsCodedKind(13));
    EXPECT_FALSE(IsCodedKind(67));
}

TEST(DatChRecord, UncodedKindsDecodeToTheClearedRecord) {
    FakeDocument doc;
    doc.document.Fill(0xA5);
    datCh rec(&doc.document);
    for (ChKind kind : {5u, 13u, 15u, 67u, 1000u}) {
        // A leftover value from earlier use. It has to be gone after the decode, which shows that
        // the record is cleared even when the kind has nothing to read.
        rec.RxFreq = 5;
        rec.Decode(kind, 3);
        EXPECT_EQ(rec.Kind, kind);
        EXPECT_EQ(rec.Index, 3);
        EXPECT_EQ(rec.Present, 1);
        EXPECT_EQ(rec.InUse, 0);
        EXPECT_EQ(rec.RxFreq, 0);
        EXPECT_EQ(rec.Image, &doc.document);
    }
}

TEST(DatChRecord, UncodedKindsAndOutOfRangeIndexesWriteNothing) {
    FakeDocument doc;
    doc.document.Fill(0x5A);
    const cmcEeprom before = doc.document;
    datCh rec(&doc.document);
    rec.RxFreq = 150000000;
    // The reference attributes would write words shared by the whole image. Setting them shows
    // that a refused encode stops before those words too, and not just before the channel's own
    // bytes.
    rec.Attr = kAttrIsRef1 | kAttrIsRef2 | kAttrIsRef3;
    for (ChKind kind : {5u, 13u, 67u, 1000u}) EXPECT_FALSE(rec.Encode(kind, 0));
    // 128 is the first index past the channel records; the large and negative ones would give
    // addresses far outside them.
    for (int index : {-1, 128, 129, 100000, -100000}) {
        EXPECT_FALSE(rec.Encode(kKindMch, index));
        EXPECT_FALSE(rec.Encode(kKindMch2, index));
    }
    EXPECT_TRUE(doc.document.Equals(before));
}

TEST(DatChRecord, OutOfRangeIndexDecodesToTheClearedRecord) {
    FakeDocument doc;
    // With this fill a channel that is really read comes back inhibited. Inhibit 0 at -5 and 1 at
    // 127 therefore tell a cleared record from a decoded one, and mark 127 as the last valid
    // index.
    doc.document.Fill(0xFF);
    datCh rec(&doc.document);
    rec.Decode(kKindMch, 128);
    EXPECT_EQ(rec.RxFreq, 0);
    EXPECT_EQ(rec.Present, 1);
    rec.Decode(kKindMch, -5);
    EXPECT_EQ(rec.Inhibit, 0);
    rec.Decode(kKindMch, 127);
    EXPECT_EQ(rec.Inhibit, 1);
}

TEST(DatChRecord, WithoutADocumentSizeImageNothingIsReadOrWritten) {
    FakeDocument doc;
    cmcEeprom small;
    // Smaller than a document, so even channel 0 is refused. The test goes by the size of the
    // whole image, not by whether one record would fit.
    small.SetSize(12000);
    small.Fill(0xFF);
    const cmcEeprom before = small;
    datCh rec(&small);
    rec.Decode(kKindMch, 0);
    EXPECT_EQ(rec.RxFreq, 0);
    rec.RxFreq = 1;
    EXPECT_FALSE(rec.Store());
    EXPECT_TRUE(small.Equals(before));
    datCh unbound;
    unbound.Decode(kKindMch, 0);
    EXPECT_FALSE(unbound.Store());
}

// Kind 0 passed to Encode means the kind the record already has, while the index argument is
// adopted: the record decoded at 1 moves to 4, and the later reload reads from there.
TEST(DatChRecord, EncodeKindZeroUsesTheRecordsKindAndKeepsIt) {
    FakeDocument doc;
    // The low byte of the big-endian count of bank 0, giving it ten channels so that both 1 and 4
    // lie inside a bank.
    doc.document.SetByte(places::kBankChannelCounts + 1, 10);
    datCh rec(&doc.document);
    rec.Decode(kKindMch2, 1);
    rec.RxFreq = 151000000;
    EXPECT_TRUE(rec.Encode(0, 4));
    EXPECT_EQ(rec.Kind, kKindMch2);
    EXPECT_EQ(rec.Index, 4);
    rec.Reload();
    EXPECT_EQ(rec.RxFreq, 151000000);
    rec.Decode(kKindMch, 1);
    EXPECT_EQ(rec.RxFreq, 0);
}

TEST(DatChRecord, SignalUseTestsApplyToChannelsOnly) {
    datCh rec;
    rec.Kind = kKindMch;
    rec.SigType = 0;
    EXPECT_FALSE(rec.UsesDigSignal());
    EXPECT_TRUE(rec.UsesAnalogSignal());
    rec.SigType = 3;
    EXPECT_TRUE(rec.UsesDigSignal());
    EXPECT_FALSE(rec.UsesAnalogSignal());
    // SigType 1 would describe a signal on a channel, but the kind is checked first and both tests
    // answer false.
    rec.Kind = kKindCallList;
    rec.SigType = 1;
    EXPECT_FALSE(rec.UsesDigSignal());
    EXPECT_FALSE(rec.UsesAnalogSignal());
}

// Unavailable systems lose their bits: 31 with MDC only keeps 1 + 4 + 16. When the 2-tone/5-tone
// option is missing, bits are also forced on, so 0 with both systems becomes 2 + 8 + 16.
TEST(DatChRecord, FitAnalogSignalingOptions) {
    FakeDocument doc;
    struct Case {
        bool mdc, tolq, two_five;
        int before, after;
    };
    // SigTypeBits: MDC bits 0, 2, 4; TOLQ bits 1, 3.
    const Case cases[] = {
        {false, false, true, 31, 0},  // neither: all cleared
        {true, false, true, 31, 1 | 4 | 16},
        {false, true, true, 31, 2 | 8},
        {true, true, true, 5, 5},        // 2-tone/5-tone: nothing forced
        {false, true, false, 0, 2 | 8},  // no 2T/5T, TOLQ only
        {true, true, false, 0, 2 | 8 | 16},
        {true, false, false, 0, 1 | 4 | 16},
        {false, false, false, 7, 0},
    };
    for (const Case& c : cases) {
        // Options pile up in one word, so it is cleared first; otherwise a case could inherit an
        // option from the one before.
        doc.option_word = 0;
        doc.SetOption(9, c.mdc);
        doc.SetOption(8, c.tolq);
        doc.SetOption(10, c.two_five);
        datCh rec;
        rec.Kind = kKindAnaProfSignaling;
        rec.SigTypeBits = c.before;
        rec.FitAnalogSignalingOptions();
        EXPECT_EQ(rec.SigTypeBits, c.after) << c.mdc << c.tolq << c.two_five;
        EXPECT_EQ(rec.ProfOn, 1);
    }
    // The other analog kinds are only put in use; other kinds are left alone.
    for (const ChKind kind : {kKindAnaProfCommon, kKindAnaProf2Tone, kKindAnaProf5Tone, kKindAnaProfMsk}) {
        datCh other;
        other.Kind = kind;
        other.SigTypeBits = 31;
        other.FitAnalogSignalingOptions();
        EXPECT_EQ(other.SigTypeBits, 31) << kind;
        EXPECT_EQ(other.ProfOn, 1) << kind;
    }
    datCh digital;
    // A digital profile is outside the kinds this helper handles, so ProfOn stays 0.
    digital.Kind = kKindDigiProfConv;
    digital.FitAnalogSignalingOptions();
    EXPECT_EQ(digital.ProfOn, 0);
}
