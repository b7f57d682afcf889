// Memory channels (kinds 1 and 2, index 0..127): four records per channel (A, B, the LTR
// group record G and the VEXA record V), the 17 scan-list bit lists and the image-wide
// channel reference words.
#include <algorithm>

#include "image/datCh_codecs.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/recordfields.h"

using namespace imgbits;
using namespace recfield;

namespace {

// A frequency word: bit 31 is the flag, the low 31 bits the frequency in hertz.
void GetFrequencyWord(const cmcEeprom& img, int address, uint8_t& flag, int32_t& hz) {
    // The flag has to be split off before clamping, or a flagged word would look like a huge
    // frequency. The word 0x88F0D180 gives flag 1 and 0x08F0D180, which is 150000000 Hz before the
    // clamp.
    const uint32_t word = GetBE32(img, address);
    flag = (word >> 31) & 1;
    hz = ClampFrequency(word & 0x7FFFFFFFu);
}

void SetFrequencyWord(cmcEeprom& img, int address, uint8_t flag, int32_t hz) {
    // Any non-zero flag sets bit 31, and the frequency is kept even when the flag is on.
    const uint32_t word = static_cast<uint32_t>(ClampFrequency(hz)) | (flag ? 0x80000000u : 0u);
    SetBE32(img, address, word);
}

// Flags computed from the channel's place: reference words, bank type, mode and use.
void ComputePlaceFlags(datCh& r, const cmcEeprom& img, int i) {
    // The derived flags are removed first so that stale ones cannot survive a move or a change of
    // bank type; the other bits of Attr are kept.
    uint16_t attr =
        r.Attr & ~(kAttrIsRef1 | kAttrIsRef2 | kAttrIsRef3 | kAttrRef3Off | kAttrBankTypeE | kAttrRptBankCh);
    const bool ref3_off = !TestBit(img, places::kRefWord3Enable, 5);
    if (GetBE16(img, places::kRefWord1) == i) attr |= kAttrIsRef1;
    if (GetBE16(img, places::kRefWord2) == i) attr |= kAttrIsRef2;
    if (ref3_off) attr |= kAttrRef3Off;
    // A match with word 3 counts only while its enable bit is set, so the word may still name this
    // channel without the flag appearing.
    if (GetBE16(img, places::kRefWord3) == i && !ref3_off) attr |= kAttrIsRef3;
    const int bank = BankOfChannel(i);
    if (IsBankTypeE(bank)) attr |= kAttrBankTypeE;
    if (IsRptBank(bank)) attr |= kAttrRptBankCh;
    r.Attr = attr;
}

void ComputeModeAndUse(datCh& r, int bank) {
    // The repeater test relies on the flag in Attr rather than asking the bank, so callers must
    // refresh that flag first. It also takes precedence over the VEXA and type F test. Each mode
    // then judges use by a different field.
    if (r.Attr & kAttrRptBankCh) {
        r.ChMode = 2;
        r.InUse = r.GrpRxId != 0;
    } else if (IsVEXABank(bank) || IsBankTypeF(bank)) {
        r.ChMode = 1;
        r.InUse = r.VexaTrkUse != 0;
    } else {
        r.ChMode = 0;
        r.InUse = r.RxFreq != 0;
    }
}

void DecodeChannel(datCh& r, const cmcEeprom& img, int i) {
    const int a = places::kChannelA + places::kChannelASize * i;
    const int b = places::kChannelB + places::kChannelBSize * i;
    const int g = places::kChannelG + places::kChannelGSize * i;
    const int v = places::kChannelV + places::kChannelVSize * i;

    // Record A.
    GetFrequencyWord(img, a, r.Inhibit, r.RxFreq);
    GetFrequencyWord(img, a + 4, r.TxInhibit, r.TxFreq);
    DecodeTone(img, a + 8, r.RxTone);
    DecodeTone(img, a + 10, r.TxTone);
    r.Nar = GetBits(img, a + 12, 7, 6);
    r.SigType = GetBits(img, a + 12, 1, 0);
    r.ScanList = img.GetByte(a + 13);
    for (int k = 0; k < 8; ++k) r.Name[k] = img.GetByte(a + 14 + k);
    r.RxNac = GetBE16(img, a + 22);
    r.TxNac = GetBE16(img, a + 24);

    // Record B.
    const int b0 = img.GetByte(b), b1 = img.GetByte(b + 1), b2 = img.GetByte(b + 2), b3 = img.GetByte(b + 3);
    r.PwrSave = Bit(b0, 7);
    r.ScanListSel = Bit(b0, 5);
    r.Tot = Bit(b0, 4);
    r.RfPo = b0 & 3;
    r.Log = (b1 >> 4) & 0xF;
    r.SqlTight = Bit(b1, 2);
    r.ScanInc = Bit(b1, 1);
    r.ChMuteLmr = Bit(b1, 0);
    r.Sel = (b2 >> 6) & 3;
    // Four bits gathered from three bytes: value bit 0 from byte 0, bit 1 from byte 1 and bits 2
    // and 3 from byte 2. The value 13 has byte 0 bit 6 and byte 2 bits 4 and 5 set.
    r.Moni = Bit(b0, 6) | (Bit(b1, 3) << 1) | (((b2 >> 4) & 3) << 2);
    r.Call = Bit(b2, 3);
    r.PTT = Bit(b2, 2);
    // The two bits are swapped relative to the byte: bit 1 is the low bit of the value and bit 0
    // the high one.
    r.AutoReset = Bit(b2, 1) | (Bit(b2, 0) << 1);
    r.ScrmOn = (b3 >> 5) & 3;
    r.Compander = Bit(b3, 4);
    r.MskSig = Bit(b3, 3);
    r.MskRpt = Bit(b3, 2);
    r.MskSendStatus = Bit(b3, 1);
    r.AutoChScan = Bit(b3, 0);
    r.MdcSystem = img.GetByte(b + 4);
    r.Pos = GetBits(img, b + 6, 7, 6);
    r.Form = GetBits(img, b + 6, 3, 0);
    GetFlaggedCode(img, b + 7, r.RptL, r.RptC);
    GetFlaggedCode(img, b + 9, r.StnL, r.StnC);
    GetFlaggedCode(img, b + 11, r.IdL, r.IdC);
    const int b21 = img.GetByte(b + 21);
    // The first set bit in this order wins, so an image with several set still gives one answer:
    // 0x0C in byte 21 gives 0. With none set the result is 0 too.
    if (Bit(b21, 3))
        r.AnaSig = 0;
    else if (Bit(b21, 2))
        r.AnaSig = 1;
    else if (Bit(b21, 1))
        r.AnaSig = 2;
    else if (Bit(b3, 3))
        r.AnaSig = 3;
    else
        r.AnaSig = 0;
    // AnaSig decides how the bytes at 13 and 14 are read: as one word for 0, as two separate
    // numbers otherwise. It must be known before this point, and StnC must already have been read.
    if (r.AnaSig == 0) {
        r.TwoToneCode = r.StnC;
        r.RxCNo = GetRxCNoWord(img, b + 13);
    } else {
        r.MskRxCNo = img.GetByte(b + 13);
        r.RxCNo = img.GetByte(b + 14);
    }
    r.IndList = GetBE16(img, b + 15);
    r.SigTypeBits = GetSigTypeBits(img, b + 19);
    const int b20 = img.GetByte(b + 20);
    r.ChangeCallType = Bit(b20, 6);
    r.SqlType = (b20 >> 4) & 3;
    // Five bits from two bytes: the low two from byte 0 and the upper three from byte 20. The
    // value 22 is stored as 2 in byte 0 and 5 in byte 20.
    r.Lockout = ((b0 >> 2) & 3) | ((b20 & 7) << 2);
    r.Spare21 = (b21 >> 6) & 3;
    r.DtmfDec = Bit(b21, 5);
    r.DigSendStatus = Bit(b21, 4);
    r.EncryptNo = img.GetByte(b + 22);
    r.RxCNoDtmf = img.GetByte(b + 23);
    r.TgList = GetBE16(img, b + 25);
    r.DigiProfConv = img.GetByte(b + 27);
    r.DigiProfSst = img.GetByte(b + 28);
    r.DigiProfMst = img.GetByte(b + 29);
    r.AnaProf = img.GetByte(b + 30);

    // Record G (LTR group) and record V (VEXA trunking).
    r.GrpRxId = img.GetByte(g);
    r.GrpTxId = img.GetByte(g + 1);
    r.GrpHomeRptCh = img.GetByte(g + 2);
    r.GrpBit0 = TestBit(img, g + 3, 7);
    r.GrpBit1 = TestBit(img, g + 3, 6);
    r.GrpBit2 = TestBit(img, g + 3, 5);
    r.GrpBlockIdStart = img.GetByte(g + 4);
    r.GrpBlockIdEnd = img.GetByte(g + 5);
    r.VexaTxInh = TestBit(img, v + 4, 7);
    r.VexaTrkUse = TestBit(img, v + 4, 6);

    // Scan lists: list k in bit 16 - k.
    r.ScanAdd = 0;
    // The order is reversed, so list 0 lands in bit 16 and list 16 in bit 0. EncodeChannel uses
    // the same mapping.
    for (int k = 0; k < places::kScanListCount; ++k) {
        if (TestListBit(img, places::kScanLists + places::kScanListSize * k, i)) r.ScanAdd |= 1 << (16 - k);
    }

    // Derived from the place.
    ComputePlaceFlags(r, img, i);
    const int bank = BankOfChannel(i);
    ComputeModeAndUse(r, bank);
    // Present looks at all three fields regardless of mode, while InUse looks at the one for the
    // mode. A channel in mode 0 with just a group number is present but not in use.
    r.Present = r.RxFreq != 0 || r.GrpRxId != 0 || r.VexaTrkUse != 0;
    // Overrides the value read from record A, so it has to follow that read. Storing the record
    // afterwards writes the 3 to the image.
    if (IsBankTypeG(bank)) r.SigType = 3;
}

void EncodeChannel(datCh& r, cmcEeprom& img, int i) {
    const int a = places::kChannelA + places::kChannelASize * i;
    const int b = places::kChannelB + places::kChannelBSize * i;
    const int g = places::kChannelG + places::kChannelGSize * i;
    const int v = places::kChannelV + places::kChannelVSize * i;
    const int bank = BankOfChannel(i);

    // 1. Reference words: a set bit names this channel; a clear bit leaves the word alone.
    // The enable bit of word 3 is image-wide: the last channel stored decides it.
    if (r.Attr & kAttrIsRef1) SetBE16(img, places::kRefWord1, i);
    if (r.Attr & kAttrIsRef2) SetBE16(img, places::kRefWord2, i);
    if (r.Attr & kAttrIsRef3) SetBE16(img, places::kRefWord3, i);
    SetBit(img, places::kRefWord3Enable, 5, (r.Attr & kAttrRef3Off) == 0);

    // 2. A channel never changes its bank's type.
    SetBankTypeE(bank, (r.Attr & kAttrBankTypeE) != 0);
    // Takes the flag from the bank instead of trusting the caller's copy, because
    // ComputeModeAndUse below chooses the mode by it.
    r.Attr = IsRptBank(bank) ? (r.Attr | kAttrRptBankCh) : (r.Attr & ~kAttrRptBankCh);

    // 3. Use, as on decode (from the clamped receive frequency).
    r.RxFreq = ClampFrequency(r.RxFreq);
    r.TxFreq = ClampFrequency(r.TxFreq);
    ComputeModeAndUse(r, bank);

    // 4. Frequencies with the inhibit flags.
    SetFrequencyWord(img, a, r.Inhibit, r.RxFreq);
    SetFrequencyWord(img, a + 4, r.TxInhibit, r.TxFreq);

    // 5. The other fields. The bank's own power-save, time-out and squelch-type values replace
    // the channel's.
    if (bank >= 0 && bank < places::kBankCount) {
        const int rec = places::kBankRecords + places::kBankRecordSize * bank;
        r.PwrSave = TestBit(img, rec + 52, 1);
        r.Tot = TestBit(img, rec + 52, 0);
        r.SqlType = GetBits(img, rec + 48, 5, 4);
    }
    // An out-of-range value would leave all the signalling bits written below clear, so it is
    // turned into 0, the same result decoding gives for that case.
    if (r.AnaSig < 0 || r.AnaSig > 3) r.AnaSig = 0;
    // MskSig is derived from AnaSig, whatever the caller put there. This must precede the write of
    // byte 3, which carries it as the fourth of the one-hot bits.
    r.MskSig = r.AnaSig == 3;
    r.MskRpt &= 1;

    EncodeTone(img, a + 8, r.RxTone);
    EncodeTone(img, a + 10, r.TxTone);
    SetBits(img, a + 12, 7, 6, r.Nar);
    SetBits(img, a + 12, 1, 0, r.SigType);
    img.SetByte(a + 13, static_cast<uint8_t>(r.ScanList));
    for (int k = 0; k < 8; ++k) img.SetByte(a + 14 + k, r.Name[k]);
    SetBE16(img, a + 22, r.RxNac);
    SetBE16(img, a + 24, r.TxNac);

    img.SetByte(b, static_cast<uint8_t>((Bit(r.PwrSave, 0) << 7) | (Bit(r.Moni, 0) << 6) |
                                        (Bit(r.ScanListSel, 0) << 5) | (Bit(r.Tot, 0) << 4) |
                                        (Bit(r.Lockout, 1) << 3) | (Bit(r.Lockout, 0) << 2) | (r.RfPo & 3)));
    img.SetByte(
        b + 1, static_cast<uint8_t>(((r.Log & 0xF) << 4) | (Bit(r.Moni, 1) << 3) | (Bit(r.SqlTight, 0) << 2) |
                                    (Bit(r.ScanInc, 0) << 1) | Bit(r.ChMuteLmr, 0)));
    img.SetByte(b + 2,
                static_cast<uint8_t>((Bit(r.Sel, 1) << 7) | (Bit(r.Sel, 0) << 6) | (Bit(r.Moni, 3) << 5) |
                                     (Bit(r.Moni, 2) << 4) | (Bit(r.Call, 0) << 3) | (Bit(r.PTT, 0) << 2) |
                                     (Bit(r.AutoReset, 0) << 1) | Bit(r.AutoReset, 1)));
    // Only bits 6 to 0 are replaced, so bit 7 of this byte keeps its value; the three bytes before
    // it are rewritten whole.
    SetBits(img, b + 3, 6, 0,
            (Bit(r.ScrmOn, 1) << 6) | (Bit(r.ScrmOn, 0) << 5) | (Bit(r.Compander, 0) << 4) |
                (Bit(r.MskSig, 0) << 3) | (Bit(r.MskRpt, 0) << 2) | (Bit(r.MskSendStatus, 0) << 1) |
                Bit(r.AutoChScan, 0));
    img.SetByte(b + 4, static_cast<uint8_t>(r.MdcSystem));
    SetBits(img, b + 6, 7, 6, r.Pos);
    SetBits(img, b + 6, 3, 0, r.Form);
    SetFlaggedCode(img, b + 7, r.RptL, r.RptC);
    SetFlaggedCode(img, b + 9, r.StnL, r.StnC);
    // Overwrites both bytes written just above, so for AnaSig 0 the TwoToneCode field decides the
    // contents and StnL and StnC are not kept. Swapping the two lines would lose TwoToneCode.
    if (r.AnaSig == 0) SetBE16(img, b + 9, r.TwoToneCode & 0xFFFF);
    SetFlaggedCode(img, b + 11, r.IdL, r.IdC);
    if (r.AnaSig == 0) {
        SetRxCNoWord(img, b + 13, r.RxCNo);
    } else {
        img.SetByte(b + 13, static_cast<uint8_t>(r.MskRxCNo));
        img.SetByte(b + 14, static_cast<uint8_t>(r.RxCNo));
    }
    SetBE16(img, b + 15, r.IndList);
    SetSigTypeBits(img, b + 19, r.SigTypeBits);
    SetBit(img, b + 20, 6, Bit(r.ChangeCallType, 0));
    SetBits(img, b + 20, 5, 4, r.SqlType);
    // The upper three bits of Lockout; the lower two went into byte 0 above.
    SetBits(img, b + 20, 2, 0, (r.Lockout >> 2) & 7);
    SetBits(img, b + 21, 7, 6, r.Spare21);
    SetBit(img, b + 21, 5, Bit(r.DtmfDec, 0));
    SetBit(img, b + 21, 4, Bit(r.DigSendStatus, 0));
    // The analog-signalling one-hot group: B byte 21 bits 3, 2, 1 and byte 3 bit 3 (MskSig).
    SetBit(img, b + 21, 3, r.AnaSig == 0);
    SetBit(img, b + 21, 2, r.AnaSig == 1);
    SetBit(img, b + 21, 1, r.AnaSig == 2);
    img.SetByte(b + 22, static_cast<uint8_t>(r.EncryptNo));
    img.SetByte(b + 23, static_cast<uint8_t>(r.RxCNoDtmf));
    SetBE16(img, b + 25, r.TgList);
    img.SetByte(b + 27, static_cast<uint8_t>(r.DigiProfConv));
    img.SetByte(b + 28, static_cast<uint8_t>(r.DigiProfSst));
    img.SetByte(b + 29, static_cast<uint8_t>(r.DigiProfMst));
    img.SetByte(b + 30, static_cast<uint8_t>(r.AnaProf));

    img.SetByte(g, static_cast<uint8_t>(r.GrpRxId));
    img.SetByte(g + 1, static_cast<uint8_t>(r.GrpTxId));
    img.SetByte(g + 2, static_cast<uint8_t>(r.GrpHomeRptCh));
    SetBit(img, g + 3, 7, Bit(r.GrpBit0, 0));
    SetBit(img, g + 3, 6, Bit(r.GrpBit1, 0));
    SetBit(img, g + 3, 5, Bit(r.GrpBit2, 0));
    img.SetByte(g + 4, static_cast<uint8_t>(r.GrpBlockIdStart));
    img.SetByte(g + 5, static_cast<uint8_t>(r.GrpBlockIdEnd));
    SetBit(img, v + 4, 7, Bit(r.VexaTxInh, 0));
    SetBit(img, v + 4, 6, Bit(r.VexaTrkUse, 0));

    for (int k = 0; k < places::kScanListCount; ++k) {
        // Writes a 0 as well as a 1, so clearing a bit in ScanAdd takes the channel out of that
        // list.
        SetListBit(img, places::kScanLists + places::kScanListSize * k, i, Bit(r.ScanAdd, 16 - k));
    }

    // 6. The has-name flag.
    SetBit(img, a + 12, 5, HasText(r.Name));
}

}  // namespace

// The same pair handles both channel kinds; neither function looks at the record's kind, only at
// the index.
const datChCodec kChannelCodec = {DecodeChannel, EncodeChannel};
