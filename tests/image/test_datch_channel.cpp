// Memory-channel records (kinds 1 and 2).
#include <gtest/gtest.h>

#include <random>

#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/support/fakedocument.h"

namespace {

// Drives a channel record through decode, field edits, store and reload against an in-memory
// document, checking raw image bytes as well as the fields read back. The address helpers turn a
// channel index into the start of its slice in four parallel tables with strides of 26, 32, 6 and
// 5 bytes. A field may be split across these slices, replaced by a value of the channel's bank on
// store, or kept in a word shared by the whole image. The bank setters take no image argument and
// act on the installed document, so bank counts and types must be in place before a record is
// decoded.
int A(int i) {
    return places::kChannelA + 26 * i;
}
// Offsets quoted in the tests are relative to this start: B(1) + 21 is kBankless arithmetic only,
// 32 + 21 = 53 bytes past kChannelB.
int B(int i) {
    return places::kChannelB + 32 * i;
}
int G(int i) {
    return places::kChannelG + 6 * i;
}
// Of the five bytes at this stride a channel store may change only byte 4, and there only the top
// two bits; the preservation test below holds it to that.
int V(int i) {
    return places::kChannelV + 5 * i;
}

// Gives each test its own document with three banks of 16 channels, so a test picks the bank by
// index: 2 lies in bank 0, 20 in bank 1 and 40 in bank 2, while 48 and above lie in no bank.
class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() : rec(&doc.document) {
        // Bank 0 holds channels 0..15, bank 1 channels 16..31, bank 2 channels 32..47.
        SetBankChannelCount(0, 16);
        SetBankChannelCount(1, 16);
        SetBankChannelCount(2, 16);
    }
    // Writes consecutive bytes straight into the image, bypassing the record, so a test can set up
    // bit patterns that a store would not produce.
    void Bytes(int address, std::initializer_list<int> bytes) {
        for (int b : bytes) doc.document.SetByte(address++, static_cast<uint8_t>(b));
    }
    int Byte(int address) { return doc.document.GetByte(address); }

    // Must stay declared before rec: members are built in declaration order and rec is constructed
    // with the address of this document.
    FakeDocument doc;
    datCh rec;
};

}  // namespace

// The top bit of the first byte is the inhibit flag and the remaining 31 bits are a big-endian
// frequency in hertz. All ones gives a number far above the limit, so decode caps it at 799999950.
TEST_F(ChannelTest, AllOnesFrequencyDecodesToInhibitAndTheHighestFrequency) {
    Bytes(A(3), {0xFF, 0xFF, 0xFF, 0xFF});
    rec.Decode(kKindMch, 3);
    EXPECT_EQ(rec.Inhibit, 1);
    EXPECT_EQ(rec.RxFreq, 799999950);
    rec.Store();
    // 799999950 is 0x2FAF07CE; with the inhibit bit added the first byte becomes 0x2F | 0x80 =
    // 0xAF. The store therefore writes the capped value and not the original ones.
    EXPECT_EQ(Byte(A(3)), 0xAF);
    EXPECT_EQ(Byte(A(3) + 1), 0xAF);
    EXPECT_EQ(Byte(A(3) + 2), 0x07);
    EXPECT_EQ(Byte(A(3) + 3), 0xCE);
    rec.Reload();
    EXPECT_EQ(rec.Inhibit, 1);
}

TEST_F(ChannelTest, FrequenciesAreClampedOnEncode) {
    rec.Decode(kKindMch, 0);
    rec.RxFreq = -5;
    rec.TxFreq = 900000000;
    // Sets only the transmit flag, so the checks after the reload also show that the two inhibit
    // bits are independent and that clamping a frequency does not spill into its flag.
    rec.TxInhibit = 1;
    rec.StoreAndReload();
    EXPECT_EQ(rec.RxFreq, 0);
    EXPECT_EQ(rec.TxFreq, 799999950);
    EXPECT_EQ(rec.TxInhibit, 1);
    EXPECT_EQ(rec.Inhibit, 0);
}

// Present and InUse are derived on decode and depend on the type of the channel's bank. The same
// frequency of 150000000 counts as use in a conventional bank but not in the other two types,
// where the group ID or the trunking use bit decides.
TEST_F(ChannelTest, PresentAndInUseFollowTheBankType) {
    SetRptBank(1, true);
    SetVEXABank(2, true);
    struct Case {
        int channel;
        int rx_freq, grp_rx_id, vexa_trk_use;
        int present, in_use, mode;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},           // conventional, empty
        {0, 0, 5, 0, 1, 0, 0},           // conventional, only a group ID: present, not in use
        {0, 150000000, 0, 0, 1, 1, 0},   // conventional with a frequency
        {16, 150000000, 0, 0, 1, 0, 2},  // LTR bank: a frequency alone is not use
        {16, 0, 5, 0, 1, 1, 2},          // LTR bank: the group ID is the use
        {32, 150000000, 0, 0, 1, 0, 1},  // VEXA bank: a frequency alone is not use
        {32, 0, 0, 1, 1, 1, 1},          // VEXA bank: the trunking use bit
    };
    for (const Case& c : cases) {
        // Filling with zero also wipes the bank counts and type bits, so both are set again before
        // the decode. Without that the channel would belong to no bank and ChMode would not follow
        // the case.
        doc.document.Fill(0);
        SetBankChannelCount(0, 16);
        SetBankChannelCount(1, 16);
        SetBankChannelCount(2, 16);
        SetRptBank(1, true);
        SetVEXABank(2, true);
        rec.Decode(kKindMch, c.channel);
        rec.RxFreq = c.rx_freq;
        rec.GrpRxId = c.grp_rx_id;
        rec.VexaTrkUse = c.vexa_trk_use;
        rec.StoreAndReload();
        EXPECT_EQ(rec.Present, c.present) << c.channel << " " << c.rx_freq << " " << c.grp_rx_id;
        EXPECT_EQ(rec.InUse, c.in_use) << c.channel << " " << c.rx_freq << " " << c.grp_rx_id;
        EXPECT_EQ(rec.ChMode, c.mode) << c.channel;
        // Only channel 16 lies in bank 1, the one marked with SetRptBank, so the attribute must be
        // set there and clear for channels 0 and 32.
        EXPECT_EQ((rec.Attr & kAttrRptBankCh) != 0, c.channel == 16);
    }
}

// The bank type bits in Attr are output only: store ignores them and reload fills them from the
// bank. This keeps an edit to one channel from changing how the other 15 channels of bank 0 are
// read.
TEST_F(ChannelTest, AChannelNeverChangesItsBanksType) {
    rec.Decode(kKindMch, 2);
    rec.Attr |= kAttrRptBankCh | kAttrBankTypeE;
    rec.StoreAndReload();
    EXPECT_FALSE(IsRptBank(0));
    EXPECT_EQ(rec.Attr & (kAttrRptBankCh | kAttrBankTypeE), 0);
}

// The image has one word for this reference, holding a channel index, and the attribute means that
// the word equals this record's index. The last store with the bit set wins, here 9 over 5.
TEST_F(ChannelTest, ReferenceWordsNameTheLastChannelStored) {
    rec.Decode(kKindMch, 5);
    rec.Attr |= kAttrIsRef1;
    rec.Store();
    datCh other(&doc.document);
    other.Decode(kKindMch, 9);
    other.Attr |= kAttrIsRef1;
    other.Store();
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord1), 9);
    // Channel 5 loses the attribute although its own record was not written again, because the
    // flag is worked out from the shared word on each decode.
    rec.Reload();
    EXPECT_EQ(rec.Attr & kAttrIsRef1, 0);
    other.Reload();
    EXPECT_NE(other.Attr & kAttrIsRef1, 0);
    // A cleared bit writes nothing: channel 9 still holds the word.
    other.Attr &= ~kAttrIsRef1;
    other.StoreAndReload();
    EXPECT_NE(other.Attr & kAttrIsRef1, 0);
}

TEST_F(ChannelTest, ReferenceWordThreeAndItsImageWideEnableBit) {
    rec.Decode(kKindMch, 7);
    EXPECT_NE(rec.Attr & kAttrRef3Off, 0);  // enable bit clear in a zero image
    rec.Attr |= kAttrIsRef3;
    // Both edits are needed: the first makes the store write index 7 into the word, the second
    // sets the enable bit. With Ref3Off still set, the reload would report no reference.
    rec.Attr &= ~kAttrRef3Off;
    rec.StoreAndReload();
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kRefWord3), 7);
    EXPECT_NE(rec.Attr & kAttrIsRef3, 0);
    // Any channel stored with Ref3Off set disables it for all.
    datCh other(&doc.document);
    other.Decode(kKindMch, 40);
    other.Attr |= kAttrRef3Off;
    other.Store();
    rec.Reload();
    // Disabling hides the reference but leaves the word in place; it still holds 7. That is why
    // channel 7 gets the attribute back further down once the enable bit returns, without being
    // stored again.
    EXPECT_EQ(rec.Attr & kAttrIsRef3, 0);
    EXPECT_NE(rec.Attr & kAttrRef3Off, 0);
    // Clearing Ref3Off on any channel enables the word for all.
    other.Attr &= ~kAttrRef3Off;
    other.Store();
    rec.Reload();
    EXPECT_NE(rec.Attr & kAttrIsRef3, 0);
    EXPECT_TRUE(imgbits::TestBit(doc.document, places::kRefWord3Enable, 5));
}

// Each of the systems 0 to 3 has its own bit: three in B byte 21 and the fourth in B byte 3. Store
// must clear the other bits of the group, or a later decode could pick a stale one.
TEST_F(ChannelTest, AnalogSignallingIsOneHot) {
    for (int value = 0; value <= 5; ++value) {
        rec.Decode(kKindMch, 1);
        rec.AnaSig = value;
        rec.Store();
        // Values outside 0..3 are stored as system 0, so 4 and 5 set bit 3 of byte 21 and read
        // back as 0.
        const int stored = value <= 3 ? value : 0;
        EXPECT_EQ(imgbits::TestBit(doc.document, B(1) + 21, 3), stored == 0) << value;
        EXPECT_EQ(imgbits::TestBit(doc.document, B(1) + 21, 2), stored == 1) << value;
        EXPECT_EQ(imgbits::TestBit(doc.document, B(1) + 21, 1), stored == 2) << value;
        EXPECT_EQ(imgbits::TestBit(doc.document, B(1) + 3, 3), stored == 3) << value;
        rec.Reload();
        EXPECT_EQ(rec.AnaSig, stored);
        EXPECT_EQ(rec.MskSig, stored == 3 ? 1 : 0);
    }
    // Decoding takes the first set bit in the order of the group.
    Bytes(B(2) + 3, {0x08});
    // 0x06 sets the bits for systems 1 and 2 while byte 3 already has the bit for system 3. The
    // order of the group makes 1 win; once byte 21 is zero, system 3 is the first one found.
    Bytes(B(2) + 21, {0x06});
    rec.Decode(kKindMch, 2);
    EXPECT_EQ(rec.AnaSig, 1);
    Bytes(B(2) + 21, {0x00});
    rec.Decode(kKindMch, 2);
    EXPECT_EQ(rec.AnaSig, 3);
}

// With system 0 the two-tone code and the station fields are two views of one 16-bit word. Store
// takes TwoToneCode, so the 0x1234 and the StnL set beside it are dropped.
TEST_F(ChannelTest, TwoToneCodeSharesTheStationWord) {
    rec.Decode(kKindMch, 4);
    rec.AnaSig = 0;
    rec.StnC = 0x1234;
    rec.StnL = 1;
    rec.TwoToneCode = 0x2345;
    rec.StoreAndReload();
    EXPECT_EQ(rec.StnC, 0x2345);
    EXPECT_EQ(rec.StnL, 0);
    EXPECT_EQ(rec.TwoToneCode, 0x2345);
    // The top bit of the word is StnL and the low 15 bits are StnC, so 0x8001 splits into 1 and 1.
    rec.TwoToneCode = 0x8001;
    rec.StoreAndReload();
    EXPECT_EQ(rec.StnL, 1);
    EXPECT_EQ(rec.StnC, 1);
    // With another signalling system the station fields stand as they are.
    rec.AnaSig = 2;
    rec.StnC = 0x0777;
    rec.StnL = 1;
    // Ignored on store because system 2 does not use the two-tone view; decode then reports the
    // code as 0 even though the station word is not zero.
    rec.TwoToneCode = 0x1111;
    rec.StoreAndReload();
    EXPECT_EQ(rec.StnC, 0x0777);
    EXPECT_EQ(rec.StnL, 1);
    EXPECT_EQ(rec.TwoToneCode, 0);
}

// The number's layout depends on the signalling system. System 0 keeps 10 bits across two bytes,
// while system 1 uses a full byte for each of two numbers, so AnaSig must be set before the store.
TEST_F(ChannelTest, ReceiveCodeNumberByAnalogSystem) {
    rec.Decode(kKindMch, 6);
    rec.AnaSig = 0;
    rec.RxCNo = 0x3FF;
    Bytes(B(6) + 14, {0x15});  // low 6 bits belong to no field and stay
    rec.Store();
    EXPECT_EQ(Byte(B(6) + 13), 0xFF);
    // The upper eight bits of 0x3FF fill byte 13 and the lower two become bits 7 and 6 of byte 14:
    // 0xC0 | 0x15 = 0xD5.
    EXPECT_EQ(Byte(B(6) + 14), 0xD5);
    rec.Reload();
    EXPECT_EQ(rec.RxCNo, 0x3FF);
    EXPECT_EQ(rec.MskRxCNo, 0);
    rec.AnaSig = 1;
    rec.MskRxCNo = 0x12;
    rec.RxCNo = 0x34;
    rec.Store();
    EXPECT_EQ(Byte(B(6) + 13), 0x12);
    // In this form the second byte is a whole field, so the six bits preserved a moment ago are
    // now overwritten.
    EXPECT_EQ(Byte(B(6) + 14), 0x34);
}

// Channel 20 falls in bank 1, whose settings override what the record asks for on store. Each
// value set here is the opposite of, or different from, the bank's, so a missed replacement shows
// up.
TEST_F(ChannelTest, BankValuesReplaceTheChannelsOwn) {
    const int bank1 = places::kBankRecords + 54 * 1;
    Bytes(bank1 + 52, {0x02});  // power save on, time-out off
    Bytes(bank1 + 48, {0x20});  // squelch type 2
    rec.Decode(kKindMch, 20);
    rec.PwrSave = 0;
    rec.Tot = 1;
    rec.SqlType = 1;
    rec.StoreAndReload();
    EXPECT_EQ(rec.PwrSave, 1);
    EXPECT_EQ(rec.Tot, 0);
    EXPECT_EQ(rec.SqlType, 2);
    // Looks at the image byte itself, so the bank's values are shown to be written into the
    // channel's record and not merely overlaid when it is decoded.
    EXPECT_EQ(Byte(B(20)) & 0x90, 0x80);
}

// Without a bank there is nothing to override the record. Index 100 is still a valid channel
// record, since records run to 127 regardless of how many channels the banks hold.
TEST_F(ChannelTest, AChannelOutsideEveryBankKeepsItsOwnBankValues) {
    rec.Decode(kKindMch, 100);  // banks hold 48 channels
    rec.PwrSave = 1;
    rec.Tot = 1;
    rec.SqlType = 3;
    rec.StoreAndReload();
    EXPECT_EQ(rec.PwrSave, 1);
    EXPECT_EQ(rec.Tot, 1);
    EXPECT_EQ(rec.SqlType, 3);
}

// The flag is derived from the text on store, so callers don't set it. Spaces and zero bytes both
// count as blank; a single other character is enough to set bit 5 of A byte 12.
TEST_F(ChannelTest, HasNameFlagFollowsTheName) {
    rec.Decode(kKindMch, 0);
    rec.Name = {' ', 0, ' ', ' ', 0, 0, ' ', ' '};
    rec.Store();
    EXPECT_FALSE(imgbits::TestBit(doc.document, A(0) + 12, 5));
    rec.Name = {'A', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    rec.Store();
    EXPECT_TRUE(imgbits::TestBit(doc.document, A(0) + 12, 5));
    EXPECT_EQ(Byte(A(0) + 14), 'A');
}

// In the first byte of a tone pair bit 7 means off, bit 6 DCS, bit 5 inverted, and bit 0 is the
// ninth code bit. So 0x61, 0x23 is on, DCS, inverted, with code 0x100 + 0x23.
TEST_F(ChannelTest, ToneCodes) {
    Bytes(A(8) + 8, {0x61, 0x23, 0x9E, 0x07});  // DCS inverted 0x123; off, CTCSS 7 with stray bits
    rec.Decode(kKindMch, 8);
    EXPECT_EQ(rec.RxTone.On, 1);
    EXPECT_EQ(rec.RxTone.Dcs, 1);
    EXPECT_EQ(rec.RxTone.DcsInv, 1);
    EXPECT_EQ(rec.RxTone.DcsCode, 0x123);
    EXPECT_EQ(rec.RxTone.CtcssNo, 0);
    EXPECT_EQ(rec.TxTone.On, 0);
    EXPECT_EQ(rec.TxTone.Dcs, 0);
    EXPECT_EQ(rec.TxTone.CtcssNo, 7);
    rec.Store();
    EXPECT_EQ(Byte(A(8) + 8), 0x61);
    EXPECT_EQ(Byte(A(8) + 10), 0x9E & ~0x21);  // CTCSS clears bits 0 and 5, keeps the others
    rec.TxTone = ToneCode{1, 1, 0, 0x1FF, 0};
    rec.Store();
    // Bit 7 drops out because the tone is now on: 0x1E kept, plus 0x40 for DCS and 0x01 for the
    // high bit of 0x1FF, gives 0x5F.
    EXPECT_EQ(Byte(A(8) + 10), 0x5F);  // bits 4..1 of 0x9E kept; on, DCS, high code bit
    EXPECT_EQ(Byte(A(8) + 11), 0xFF);
}

TEST_F(ChannelTest, SpreadFieldsSitWhereTheLayoutPutsThem) {
    rec.Decode(kKindMch, 10);
    rec.AutoReset = 1;       // image bit 1 holds the low bit
    rec.SigTypeBits = 0x01;  // value bit 0 -> image bit 2
    rec.Lockout = 0x1C;      // value bits 4..2 -> B byte 20 bits 2..0
    rec.Moni = 0x0C;         // value bits 3, 2 -> B byte 2 bits 5, 4
    rec.ScanAdd = 1 << 16;   // scan list 0
    rec.Store();
    // Two fields share this byte: AutoReset contributes 0x02 and the upper half of Moni 0x30.
    EXPECT_EQ(Byte(B(10) + 2), 0x32);
    EXPECT_EQ(Byte(B(10) + 19), 0x04);
    EXPECT_EQ(Byte(B(10) + 20), 0x07);
    EXPECT_EQ(Byte(B(10)), 0x00);
    EXPECT_TRUE(imgbits::TestListBit(doc.document, places::kScanLists, 10));
    rec.SigTypeBits = 0x10;  // value bit 4 -> image bit 0
    rec.ScanAdd = 1;         // scan list 16
    rec.Store();
    EXPECT_EQ(Byte(B(10) + 19), 0x01);
    EXPECT_FALSE(imgbits::TestListBit(doc.document, places::kScanLists, 10));
    // ScanAdd runs backwards: value bit n stands for scan list 16 - n. Each list takes 16 bytes,
    // one bit for each of 128 channels, so list 16 starts 256 bytes in.
    EXPECT_TRUE(imgbits::TestListBit(doc.document, places::kScanLists + 16 * 16, 10));
}

// Every field round-trips over all values of its width and leaves the others alone.
TEST_F(ChannelTest, FieldsRoundTripWithoutDisturbingEachOther) {
    // Describes a field by name, pointer to member and width in bits, so that one loop can try its
    // values and compare the rest of the record.
    struct Field {
        const char* name;
        int32_t datChFields::*member;
        int bits;
    };
    const Field fields[] = {
        {"Nar", &datChFields::Nar, 2},
        {"SigType", &datChFields::SigType, 2},
        {"ScanList", &datChFields::ScanList, 8},
        {"RxNac", &datChFields::RxNac, 16},
        {"TxNac", &datChFields::TxNac, 16},
        {"Moni", &datChFields::Moni, 4},
        {"ScanListSel", &datChFields::ScanListSel, 1},
        {"Lockout", &datChFields::Lockout, 5},
        {"RfPo", &datChFields::RfPo, 2},
        {"Log", &datChFields::Log, 4},
        {"SqlTight", &datChFields::SqlTight, 1},
        {"ScanInc", &datChFields::ScanInc, 1},
        {"ChMuteLmr", &datChFields::ChMuteLmr, 1},
        {"Sel", &datChFields::Sel, 2},
        {"Call", &datChFields::Call, 1},
        {"PTT", &datChFields::PTT, 1},
        {"AutoReset", &datChFields::AutoReset, 2},
        {"ScrmOn", &datChFields::ScrmOn, 2},
        {"Compander", &datChFields::Compander, 1},
        {"MskRpt", &datChFields::MskRpt, 1},
        {"MskSendStatus", &datChFields::MskSendStatus, 1},
        {"AutoChScan", &datChFields::AutoChScan, 1},
        {"MdcSystem", &datChFields::MdcSystem, 8},
        {"Pos", &datChFields::Pos, 2},
        {"Form", &datChFields::Form, 4},
        {"RptL", &datChFields::RptL, 1},
        {"RptC", &datChFields::RptC, 15},
        {"IdL", &datChFields::IdL, 1},
        {"IdC", &datChFields::IdC, 15},
        {"RxCNo", &datChFields::RxCNo, 8},
        {"MskRxCNo", &datChFields::MskRxCNo, 8},
        {"IndList", &datChFields::IndList, 16},
        {"SigTypeBits", &datChFields::SigTypeBits, 5},
        {"ChangeCallType", &datChFields::ChangeCallType, 1},
        {"Spare21", &datChFields::Spare21, 2},
        {"DtmfDec", &datChFields::DtmfDec, 1},
        {"DigSendStatus", &datChFields::DigSendStatus, 1},
        {"EncryptNo", &datChFields::EncryptNo, 8},
        {"RxCNoDtmf", &datChFields::RxCNoDtmf, 8},
        {"TgList", &datChFields::TgList, 16},
        {"DigiProfConv", &datChFields::DigiProfConv, 8},
        {"DigiProfSst", &datChFields::DigiProfSst, 8},
        {"DigiProfMst", &datChFields::DigiProfMst, 8},
        {"AnaProf", &datChFields::AnaProf, 8},
        {"GrpRxId", &datChFields::GrpRxId, 8},
        {"GrpTxId", &datChFields::GrpTxId, 8},
        {"GrpHomeRptCh", &datChFields::GrpHomeRptCh, 8},
        {"GrpBit0", &datChFields::GrpBit0, 1},
        {"GrpBit1", &datChFields::GrpBit1, 1},
        {"GrpBit2", &datChFields::GrpBit2, 1},
        {"GrpBlockIdStart", &datChFields::GrpBlockIdStart, 8},
        {"GrpBlockIdEnd", &datChFields::GrpBlockIdEnd, 8},
        {"VexaTxInh", &datChFields::VexaTxInh, 1},
        {"ScanAdd", &datChFields::ScanAdd, 17},
    };
    const int channel = 33;
    for (const Field& f : fields) {
        // MskRxCNo and the byte-wide RxCNo exist with a signalling system other than 0.
        const bool msk_form = f.member == &datChFields::MskRxCNo || f.member == &datChFields::RxCNo;
        const int max = (1 << f.bits) - 1;
        // Wide fields are sampled. A step of 257 gives both low bytes the same value, as in 0x0101
        // and 0x0202, so each bit of them is exercised without trying 65536 values.
        const int step = f.bits > 8 ? 257 : 1;
        for (int value = 0; value <= max; value += step) {
            // The maximum is tried explicitly because the step can miss it: for 17 bits the last
            // sample is 510 * 257 = 131070, one short of 131071.
            for (int v : {value, max}) {
                doc.document.Fill(0);
                SetBankChannelCount(0, 16);
                SetBankChannelCount(1, 16);
                SetBankChannelCount(2, 16);
                rec.Decode(kKindMch, channel);
                rec.AnaSig = msk_form ? 1 : 2;
                rec.Store();
                rec.Reload();
                // The baseline is taken after a store and reload, when derived and bank-controlled
                // fields have settled. Comparing with the record as first decoded would report
                // those as disturbances.
                const datCh base = rec;
                rec.*(f.member) = v;
                rec.StoreAndReload();
                EXPECT_EQ(rec.*(f.member), v) << f.name;
                datCh expected = base;
                expected.*(f.member) = v;
                expected.Present = rec.Present;  // derived from the group ID
                rec.*(f.member) = v;
                EXPECT_TRUE(static_cast<const datChFields&>(rec) == static_cast<const datChFields&>(expected))
                    << f.name << " = " << v;
            }
        }
    }
}

// Bits and bytes that are no field of the channel, and every byte outside the channel's own
// records and the image-wide words, survive a decode and store.
TEST_F(ChannelTest, StoringKeepsWhatIsNotTheChannels) {
    // The fixed seed makes each run use the same images and channels, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        for (int a = 0; a < doc.document.Size(); ++a) doc.document.SetByte(a, static_cast<uint8_t>(rng()));
        // Random count words could leave the channel outside the banks. Eight banks of 16 cover
        // 0..127, so the chosen channel has a bank whose random settings take part in the store.
        for (int b = 0; b < 8; ++b) imgbits::SetBE16(doc.document, places::kBankChannelCounts + 2 * b, 16);
        const int i = static_cast<int>(rng() % 128);
        const cmcEeprom before = doc.document;
        rec.Decode(kKindMch, i);
        rec.Store();
        const int b = B(i);
        EXPECT_EQ(Byte(b + 5), before.GetByte(b + 5));
        EXPECT_EQ(Byte(b + 17), before.GetByte(b + 17));
        EXPECT_EQ(Byte(b + 18), before.GetByte(b + 18));
        EXPECT_EQ(Byte(b + 24), before.GetByte(b + 24));
        EXPECT_EQ(Byte(b + 31), before.GetByte(b + 31));
        EXPECT_EQ(Byte(b + 3) & 0x80, before.GetByte(b + 3) & 0x80);
        EXPECT_EQ(Byte(b + 6) & 0x30, before.GetByte(b + 6) & 0x30);
        EXPECT_EQ(Byte(b + 20) & 0x88, before.GetByte(b + 20) & 0x88);
        EXPECT_EQ(Byte(b + 21) & 0x01, before.GetByte(b + 21) & 0x01);
        EXPECT_EQ(Byte(A(i) + 12) & 0x1C, before.GetByte(A(i) + 12) & 0x1C);
        EXPECT_EQ(Byte(G(i) + 3) & 0x1F, before.GetByte(G(i) + 3) & 0x1F);
        EXPECT_EQ(Byte(V(i) + 4) & 0x3F, before.GetByte(V(i) + 4) & 0x3F);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Byte(V(i) + k), before.GetByte(V(i) + k));
        // Lists the addresses a store may touch. Record slices are allowed as whole ranges because
        // their untouched bits were checked above; for each of the 17 scan lists only the byte
        // holding the channel's bit is allowed.
        auto channel_place = [&](int a) {
            if (a >= A(i) && a < A(i) + 26) return true;
            if (a >= B(i) && a < B(i) + 32) return true;
            if (a >= G(i) && a < G(i) + 6) return true;
            if (a == V(i) + 4) return true;
            if (a >= places::kRefWord1 && a < places::kRefWord1 + 4) return true;
            if (a == places::kRefWord3 || a == places::kRefWord3 + 1 || a == places::kRefWord3Enable)
                return true;
            for (int k = 0; k < 17; ++k) {
                if (a == places::kScanLists + 16 * k + i / 8) return true;
            }
            return false;
        };
        // Counts the strays so that a misplaced write gives one failure per round instead of one
        // for each byte.
        int stray = 0;
        for (int a = 0; a < doc.document.Size(); ++a) {
            if (!channel_place(a) && Byte(a) != before.GetByte(a)) ++stray;
        }
        EXPECT_EQ(stray, 0) << "channel " << i;
    }
}

// Writing as one kind and reading as the other at the same index must find the same bytes; the
// kind selects no separate storage for channels.
TEST_F(ChannelTest, BothChannelKindsShareTheLayout) {
    rec.Decode(kKindMch, 12);
    rec.RxFreq = 446006250;
    rec.Name = {'C', 'H', '1', '2', ' ', ' ', ' ', ' '};
    rec.Store();
    datCh other(&doc.document);
    other.Decode(kKindMch2, 12);
    EXPECT_EQ(other.RxFreq, 446006250);
    EXPECT_EQ(other.Name, rec.Name);
}

TEST_F(ChannelTest, BankTypesComeFromTheDocumentWhateverImageIsBound) {
    SetRptBank(0, true);
    cmcEeprom copy;
    // Only sized, never given bank data. If decode looked for the bank in the bound image, channel
    // 3 would have no repeater bank and ChMode would not be 2.
    copy.SetSize(places::kDocumentSize);  // no bank counts or types of its own
    datCh r(&copy);
    r.Decode(kKindMch, 3);
    EXPECT_NE(r.Attr & kAttrRptBankCh, 0);
    EXPECT_EQ(r.ChMode, 2);
}
