// Banks (kind 14, also called zones), the repeater lists of LTR and VEXA banks (25, 30) and the
// receive talk groups of a zone (51). The repeater lists and the talk groups belong to the bank
// of the sheet on show; bank types always come from the document image.
#include "image/datCh_codecs.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/recordfields.h"

using namespace imgbits;
using namespace recfield;

namespace {

// Finds bank b's record in one of three separate tables (E, V and G). The number is not checked
// here, so callers must pass a bank that exists. Eight records of 8 bytes end at 113328, exactly
// where RptRecord's table begins, so a larger b would land in repeater data.
int BankRecordE(int b) {
    return 113264 + 8 * b;  // LTR settings, 8 bytes
}
int BankRecordV(int b) {
    return 122134 + 10 * b;  // VEXA settings, 10 bytes
}
int BankRecordG(int b) {
    return 109964 + 4 * b;  // voting zone, 4 bytes
}

// Six parallel arrays of 16-bit words, one word per bank, kept outside the bank's main record.
// Their starts lie 16 bytes apart, which leaves room for eight banks; a ninth would spill into the
// next array. For bank 3, the first array's word is at 137178 + 6 = 137184.
constexpr int kZoneUnitId1 = 137178;
constexpr int kZoneUnitId2 = 137194;
constexpr int kZoneBlockIdStart1 = 137210;
constexpr int kZoneBlockIdEnd1 = 137226;
constexpr int kZoneBlockIdStart2 = 137242;
constexpr int kZoneBlockIdEnd2 = 137258;

// The bank of the sheet on show, or -1 when the answer names no bank.
int ShownBank() {
    const int b = QueryCurrentBank();
    // The upper limit matters as much as the sign, because callers multiply the result into record
    // addresses.
    return b >= 0 && b < places::kBankCount ? b : -1;
}

// ---- Banks (kind 14) ----

void DecodeBank(datCh& r, const cmcEeprom& img, int b) {
    // A bank's data is spread over its main record, the E, V and G tables and the six word arrays,
    // all indexed by the same b. EncodeBank uses the same offsets and bits, so any change to the
    // layout has to be made in both.
    const int rec = places::kBankRecords + places::kBankRecordSize * b;
    GetBytes(img, rec, r.Name);
    r.ZoneOwnIdType = TestBit(img, rec + 48, 0);
    r.ZoneBlockIdEna = TestBit(img, rec + 48, 1);
    // EncodeChannel also reads these two bits, and bits 1 and 0 of byte 52, to overwrite a
    // channel's own settings, so moving them means changing that code too.
    r.ZoneSqlType = GetBits(img, rec + 48, 5, 4);
    r.ZonePwrSave = TestBit(img, rec + 52, 1);
    r.ZoneTot = TestBit(img, rec + 52, 0);

    const int e = BankRecordE(b);
    const int e0 = img.GetByte(e), e1 = img.GetByte(e + 1);
    r.LtrFlag7 = Bit(e0, 7);
    r.LtrBlockIdEna = Bit(e0, 6);
    // The two bits of this value sit in different bytes: the low one in bit 5 of the first byte,
    // the high one in bit 7 of the second. A value of 2 therefore has only the bit in the second
    // byte set.
    r.LtrDecPriTg = Bit(e0, 5) | (Bit(e1, 7) << 1);
    r.LtrTotDispatch = Bit(e0, 4);
    r.LtrTotPhone = Bit(e0, 3);
    r.LtrTaBusyLockout = Bit(e0, 2);
    r.LtrPwrSave = Bit(e0, 1);
    r.LtrBeepOnRx = Bit(e1, 6);
    r.LtrBeepHandShake = Bit(e1, 5);
    r.LtrBlockIdStart = img.GetByte(e + 2);
    r.LtrBlockIdEnd = img.GetByte(e + 3);
    r.LtrPriTgId = img.GetByte(e + 4);
    r.LtrNumPreBit = img.GetByte(e + 5);
    r.LtrNumHangBit = img.GetByte(e + 6);
    r.HomeRptNo = img.GetByte(e + 7);

    const int v = BankRecordV(b);
    const int v8 = img.GetByte(v + 8);
    r.VexaWord = GetBE16(img, v + 4);
    r.VexaHome1 = img.GetByte(v + 6);
    r.VexaHome2 = img.GetByte(v + 7);
    r.VexaBit = Bit(v8, 7);
    r.VexaPair = Bit(v8, 5) | (Bit(v8, 4) << 1);
    // Gathers four scattered bits, whose order in the image differs from their order in the value.
    // Value bits 0, 2 and 3 come from bits 2, 3 and 0 of byte 8, and value bit 1 from bit 7 of
    // byte 9. The value 10 thus means byte 9 bit 7 and byte 8 bit 0 are set.
    r.VexaBits = Bit(v8, 2) | (TestBit(img, v + 9, 7) << 1) | (Bit(v8, 3) << 2) | (Bit(v8, 0) << 3);
    r.VexaPwrSave = Bit(v8, 1);

    const int g = BankRecordG(b);
    r.VoteRfPo = GetBits(img, g, 1, 0);
    r.VoteScrm = GetBits(img, g, 3, 2);
    r.VoteBits45 = GetBits(img, g, 5, 4);
    r.VoteEncryptNo = img.GetByte(g + 2);

    r.ZoneUnitId1 = GetBE16(img, kZoneUnitId1 + 2 * b);
    r.ZoneUnitId2 = GetBE16(img, kZoneUnitId2 + 2 * b);
    r.ZoneBlockIdStart1 = GetBE16(img, kZoneBlockIdStart1 + 2 * b);
    r.ZoneBlockIdEnd1 = GetBE16(img, kZoneBlockIdEnd1 + 2 * b);
    r.ZoneBlockIdStart2 = GetBE16(img, kZoneBlockIdStart2 + 2 * b);
    r.ZoneBlockIdEnd2 = GetBE16(img, kZoneBlockIdEnd2 + 2 * b);

    // These queries take only the bank number, not img, so the flags describe the document's bank
    // even when img is some other image.
    r.IsRpt = IsRptBank(b);
    r.BankTypeB = IsBankTypeB(b);
    r.IsVexa = IsVEXABank(b);
    r.BankTypeD = IsBankTypeD(b);
    r.BankTypeE = IsBankTypeE(b);
}

void EncodeBank(datCh& r, cmcEeprom& img, int b) {
    const int rec = places::kBankRecords + places::kBankRecordSize * b;
    SetBytes(img, rec, r.Name);
    SetBE16(img, kZoneUnitId1 + 2 * b, r.ZoneUnitId1);
    SetBE16(img, kZoneUnitId2 + 2 * b, r.ZoneUnitId2);
    SetBE16(img, kZoneBlockIdStart1 + 2 * b, r.ZoneBlockIdStart1);
    SetBE16(img, kZoneBlockIdEnd1 + 2 * b, r.ZoneBlockIdEnd1);
    SetBE16(img, kZoneBlockIdStart2 + 2 * b, r.ZoneBlockIdStart2);
    SetBE16(img, kZoneBlockIdEnd2 + 2 * b, r.ZoneBlockIdEnd2);
    // Single-bit settings pass through Bit(x, 0), so just the lowest bit of the field counts: 1
    // and 3 both store 1, while 2 stores 0. SetBit leaves the neighbouring bits of the byte as
    // they were.
    SetBit(img, rec + 48, 0, Bit(r.ZoneOwnIdType, 0));
    SetBit(img, rec + 48, 1, Bit(r.ZoneBlockIdEna, 0));
    SetBits(img, rec + 48, 5, 4, r.ZoneSqlType);
    SetBit(img, rec + 52, 1, Bit(r.ZonePwrSave, 0));
    SetBit(img, rec + 52, 0, Bit(r.ZoneTot, 0));

    // As on decode, the type setters work by bank number alone and do not go through img.
    SetVEXABank(b, r.IsVexa != 0);
    SetRptBank(b, r.IsRpt != 0);

    const int e = BankRecordE(b);
    SetBit(img, e, 7, Bit(r.LtrFlag7, 0));
    SetBit(img, e, 6, Bit(r.LtrBlockIdEna, 0));
    SetBit(img, e, 5, Bit(r.LtrDecPriTg, 0));
    SetBit(img, e, 4, Bit(r.LtrTotDispatch, 0));
    SetBit(img, e, 3, Bit(r.LtrTotPhone, 0));
    SetBit(img, e, 2, Bit(r.LtrTaBusyLockout, 0));
    SetBit(img, e, 1, Bit(r.LtrPwrSave, 0));
    SetBit(img, e + 1, 7, Bit(r.LtrDecPriTg, 1));
    SetBit(img, e + 1, 6, Bit(r.LtrBeepOnRx, 0));
    SetBit(img, e + 1, 5, Bit(r.LtrBeepHandShake, 0));
    // The cast keeps the low eight bits, so a value above 255 wraps rather than saturates: 256 is
    // stored as 0.
    img.SetByte(e + 2, static_cast<uint8_t>(r.LtrBlockIdStart));
    img.SetByte(e + 3, static_cast<uint8_t>(r.LtrBlockIdEnd));
    img.SetByte(e + 4, static_cast<uint8_t>(r.LtrPriTgId));
    img.SetByte(e + 5, static_cast<uint8_t>(r.LtrNumPreBit));
    img.SetByte(e + 6, static_cast<uint8_t>(r.LtrNumHangBit));
    img.SetByte(e + 7, static_cast<uint8_t>(r.HomeRptNo));

    const int v = BankRecordV(b);
    SetBE16(img, v + 4, r.VexaWord);
    img.SetByte(v + 6, static_cast<uint8_t>(r.VexaHome1));
    img.SetByte(v + 7, static_cast<uint8_t>(r.VexaHome2));
    SetBit(img, v + 8, 7, Bit(r.VexaBit, 0));
    SetBit(img, v + 8, 5, Bit(r.VexaPair, 0));
    SetBit(img, v + 8, 4, Bit(r.VexaPair, 1));
    // The reverse of the scattering undone in DecodeBank; the value's bit numbers deliberately do
    // not follow the byte's.
    SetBit(img, v + 8, 3, Bit(r.VexaBits, 2));
    SetBit(img, v + 8, 2, Bit(r.VexaBits, 0));
    SetBit(img, v + 8, 1, Bit(r.VexaPwrSave, 0));
    SetBit(img, v + 8, 0, Bit(r.VexaBits, 3));
    SetBit(img, v + 9, 7, Bit(r.VexaBits, 1));

    SetBankTypeE(b, r.BankTypeE != 0);
    SetBankTypeB(b, r.BankTypeB != 0);

    const int g = BankRecordG(b);
    SetBits(img, g, 1, 0, r.VoteRfPo);
    SetBits(img, g, 3, 2, r.VoteScrm);
    SetBits(img, g, 5, 4, r.VoteBits45);
    img.SetByte(g + 2, static_cast<uint8_t>(r.VoteEncryptNo));

    SetBankTypeD(b, r.BankTypeD != 0);
}

// ---- Repeater lists (kinds 25, 30) ----

// A repeater frequency: a 32-bit word; one with bit 31 set reads 0.
int GetRptFrequency(const cmcEeprom& img, int address) {
    // Bit 31 makes the whole frequency count as absent here, unlike in a channel's frequency word,
    // where the same bit is a separate flag and the low 31 bits are still used.
    const uint32_t word = GetBE32(img, address);
    return (word & 0x80000000u) ? 0 : ClampFrequency(word);
}

void SetRptFrequency(cmcEeprom& img, int address, int hz) {
    SetBE32(img, address, static_cast<uint32_t>(ClampFrequency(hz)));
}

// The 1-based position of list entry i in bank b's list, or 0 when the entry lies outside the
// room of the bank's list (it then is no home repeater, and storing it marks none).
int PositionInBank(int i, int b, ChKind kind) {
    // The result is compared with, or stored as, a home repeater number, where 0 stands for none;
    // hence the count from 1. If a bank's list started at entry 20, entry 22 would be position 3.
    const int pos = i - BankListFirst(b, kind) + 1;
    return pos >= 1 && pos <= BankListCapacity(kind) ? pos : 0;
}

int RptRecord(int i) {
    return 113328 + 10 * i;
}

void DecodeRpt(datCh& r, const cmcEeprom& img, int i) {
    const int b = ShownBank();
    // With no bank on show the record stays as it was handed in, that is cleared, so it does not
    // count as present.
    if (b < 0) return;
    const int a = RptRecord(i);
    r.RptRxFreq = GetRptFrequency(img, a);
    r.RptTxFreq = GetRptFrequency(img, a + 4);
    const int b8 = img.GetByte(a + 8);
    r.RptRxDat = Bit(b8, 7);
    r.RptTxDat = Bit(b8, 6);
    // The two bits are not adjacent: bit 5 is the low one and bit 2 the high one.
    r.RptNar = Bit(b8, 5) | (Bit(b8, 2) << 1);
    r.RptRfPo = (Bit(b8, 4) << 1) | Bit(b8, 3);
    r.RptPhone = Bit(b8, 0);

    // These three values belong to the bank, not to the entry. They are loaded for the reader's
    // use, and EncodeRpt does not write them back from the record.
    r.IsRpt = IsRptBank(b);
    r.LtrFlag7 = TestBit(img, BankRecordE(b), 7);
    r.HomeRptNo = img.GetByte(BankRecordE(b) + 7);
    const int pos = PositionInBank(i, b, kKindRpt);
    // Testing pos against 0 first keeps an entry outside the list from matching a bank whose home
    // number is 0.
    if (pos != 0 && pos == r.HomeRptNo) r.Attr |= kAttrIsHomeRpt;
    // The clear flag is a request to EncodeRpt rather than stored state, so a freshly decoded
    // record must not carry it.
    r.Attr &= ~kAttrClearHomeRpt;
    r.Present = r.RptRxFreq != 0;
}

void EncodeRpt(datCh& r, cmcEeprom& img, int i) {
    const int b = ShownBank();
    if (b < 0) return;
    const int a = RptRecord(i);
    SetRptFrequency(img, a, r.RptRxFreq);
    SetRptFrequency(img, a + 4, r.RptTxFreq);
    SetBit(img, a + 8, 7, Bit(r.RptRxDat, 0));
    SetBit(img, a + 8, 6, Bit(r.RptTxDat, 0));
    SetBit(img, a + 8, 5, Bit(r.RptNar, 0));
    SetBit(img, a + 8, 2, Bit(r.RptNar, 1));
    SetBit(img, a + 8, 4, Bit(r.RptRfPo, 1));
    SetBit(img, a + 8, 3, Bit(r.RptRfPo, 0));
    SetBit(img, a + 8, 0, Bit(r.RptPhone, 0));

    const int home = BankRecordE(b) + 7;
    const int pos = PositionInBank(i, b, kKindRpt);
    // A clear request wins over a mark. With neither flag the byte is left alone, so storing an
    // ordinary entry does not disturb the bank's home repeater.
    if (r.Attr & kAttrClearHomeRpt) {
        img.SetByte(home, 0);
    } else if ((r.Attr & kAttrIsHomeRpt) && pos != 0) {
        img.SetByte(home, static_cast<uint8_t>(pos));
    }
}

int VexaRptRecord(int i) {
    return 122214 + 10 * i;
}

void DecodeVexaRpt(datCh& r, const cmcEeprom& img, int i) {
    const int b = ShownBank();
    if (b < 0) return;
    const int a = VexaRptRecord(i);
    r.RptRxFreq = GetRptFrequency(img, a);
    r.RptTxFreq = GetRptFrequency(img, a + 4);
    r.RptRfPo = GetBits(img, a + 8, 4, 3);

    r.IsVexa = IsVEXABank(b);
    // Although this is a VEXA entry, these two values come from the bank's E record, while the
    // VEXA homes below come from its V record.
    r.LtrFlag7 = TestBit(img, BankRecordE(b), 7);
    r.HomeRptNo = img.GetByte(BankRecordE(b) + 7);
    const int v = BankRecordV(b);
    r.VexaBit = TestBit(img, v + 8, 7);
    r.VexaHome1 = img.GetByte(v + 6);
    r.VexaHome2 = img.GetByte(v + 7);
    const int pos = PositionInBank(i, b, kKindVexaRpt);
    // One entry can match either home number, so each has its own flag. As in DecodeRpt, position
    // 0 matches nothing.
    if (pos != 0 && pos == r.VexaHome1) r.Attr |= kAttrIsHomeRpt;
    if (pos != 0 && pos == r.VexaHome2) r.Attr |= kAttrIsHomeRpt2;
    r.Attr &= ~(kAttrClearHomeRpt | kAttrClearHomeRpt2);
    r.Present = r.RptRxFreq != 0;
}

void EncodeVexaRpt(datCh& r, cmcEeprom& img, int i) {
    const int b = ShownBank();
    if (b < 0) return;
    const int a = VexaRptRecord(i);
    SetRptFrequency(img, a, r.RptRxFreq);
    SetRptFrequency(img, a + 4, r.RptTxFreq);
    SetBits(img, a + 8, 4, 3, r.RptRfPo);

    // The two designated repeaters of a bank are never the same entry.
    const int v = BankRecordV(b);
    const int pos = PositionInBank(i, b, kKindVexaRpt);
    // Both numbers are read first, settled in local variables and written together, because
    // marking one home can clear the other.
    int home1 = img.GetByte(v + 6);
    int home2 = img.GetByte(v + 7);
    if (r.Attr & kAttrClearHomeRpt) {
        home1 = 0;
    } else if ((r.Attr & kAttrIsHomeRpt) && pos != 0) {
        home1 = pos;
        // Taking over an entry that was the second home empties the second slot. With homes 3 and
        // 5, marking entry 5 as first alone gives 5 and 0.
        if (home2 == home1) home2 = 0;
    }
    if (r.Attr & kAttrClearHomeRpt2) {
        home2 = 0;
    } else if ((r.Attr & kAttrIsHomeRpt2) && pos != 0) {
        // This step runs last, so an entry flagged as both homes ends up as the second, and the
        // first is set to 0.
        home2 = pos;
        if (home1 == home2) home1 = 0;
    }
    img.SetByte(v + 6, static_cast<uint8_t>(home1));
    img.SetByte(v + 7, static_cast<uint8_t>(home2));
}

// ---- Receive talk groups of the zone on show (kind 51) ----

constexpr int kRxTgConv = 137274;     // 16 words a zone
constexpr int kRxTgTrunk = 137530;    // 16 words a zone
constexpr int kRxTgConvOn = 137786;   // 16-bit list a zone
constexpr int kRxTgTrunkOn = 137802;  // 16-bit list a zone

void DecodeZoneRxTg(datCh& r, const cmcEeprom& img, int i) {
    const int z = ShownBank();
    if (z < 0) return;
    // A zone's 16 words take 32 bytes, hence the step of 32 per zone and 2 per entry. Entry 3 of
    // zone 1 is at 137274 + 32 + 6 = 137312. An index above 15 would read the next zone's words.
    r.RxTgConv = GetBE16(img, kRxTgConv + 32 * z + 2 * i);
    r.RxTgTrunk = GetBE16(img, kRxTgTrunk + 32 * z + 2 * i);
    // Packs the two switches into one field: bit 0 for the first list, bit 1 for the second. A
    // value of 3 means both are on.
    r.RxTgOn = TestListBit(img, kRxTgConvOn + 2 * z, i) | (TestListBit(img, kRxTgTrunkOn + 2 * z, i) << 1);
}

void EncodeZoneRxTg(datCh& r, cmcEeprom& img, int i) {
    const int z = ShownBank();
    if (z < 0) return;
    SetBE16(img, kRxTgConv + 32 * z + 2 * i, r.RxTgConv);
    SetBE16(img, kRxTgTrunk + 32 * z + 2 * i, r.RxTgTrunk);
    SetListBit(img, kRxTgConvOn + 2 * z, i, Bit(r.RxTgOn, 0));
    SetListBit(img, kRxTgTrunkOn + 2 * z, i, Bit(r.RxTgOn, 1));
}

}  // namespace

// Each pair lists decode before encode, matching the member order of datChCodec.
const datChCodec kBankCodec = {DecodeBank, EncodeBank};
const datChCodec kRptCodec = {DecodeRpt, EncodeRpt};
const datChCodec kVexaRptCodec = {DecodeVexaRpt, EncodeVexaRpt};
const datChCodec kZoneRxTgCodec = {DecodeZoneRxTg, EncodeZoneRxTg};
