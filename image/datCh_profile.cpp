// The digital profiles (kinds 53, 54, 55: conventional, single-site and multi-site trunking) and
// the analog signalling profiles (59 signalling, 60 common, 61 2-tone, 62 5-tone, 63 MSK).
#include "image/datCh_codecs.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/profilerecords.h"
#include "image/recordfields.h"

using namespace imgbits;
using namespace recfield;

namespace {

// ---- Digital profiles, 7 bytes ----

template <int Base>
void DecodeDigiProf(datCh& r, const cmcEeprom& img, int i) {
    // The three digital profile kinds share this layout and differ only in Base. With Base 149836,
    // profile 2 starts at 149850.
    const int a = Base + 7 * i;
    r.ProfOn = TestBit(img, a, 7);
    r.ChangeCallType = TestBit(img, a + 1, 7);
    // Byte 2 is not part of the decoded fields, so the two list words start at the odd offsets 3
    // and 5.
    r.IndList = GetBE16(img, a + 3);
    r.TgList = GetBE16(img, a + 5);
}

template <int Base>
void EncodeDigiProf(datCh& r, cmcEeprom& img, int i) {
    const int a = Base + 7 * i;
    SetBit(img, a, 7, Bit(r.ProfOn, 0));
    SetBit(img, a + 1, 7, Bit(r.ChangeCallType, 0));
    SetBE16(img, a + 3, r.IndList);
    SetBE16(img, a + 5, r.TgList);
}

// ---- Analog profiles: records J (5 bytes), K (5), I (11) and M (9) ----

int RecordJ(int i) {
    // The four helpers take their start address from AnalogProfileRecordSpan, which keeps the
    // table bases and strides in one place.
    return AnalogProfileRecordSpan(kAnaRecordJ, i).first;
}
int RecordK(int i) {
    return AnalogProfileRecordSpan(kAnaRecordK, i).first;
}
int RecordI(int i) {
    return AnalogProfileRecordSpan(kAnaRecordI, i).first;
}
int RecordM(int i) {
    return AnalogProfileRecordSpan(kAnaRecordM, i).first;
}

// Takes the address of record J, not the index, so kinds 59 and 60 can share it. Both kinds
// therefore edit the same bytes. Bits 3..0 of byte 0 are left alone here because they hold the
// one-hot group of kind 59.
void DecodeCommonFields(datCh& r, const cmcEeprom& img, int j) {
    r.ProfOn = TestBit(img, j, 7);
    // Byte 1 mixes a 4-bit value with single flags: 0x5C gives Log 5, Call 1, PTT 1 and ChMuteLmr
    // 0. Bit 1 is not a field.
    r.Log = GetBits(img, j + 1, 7, 4);
    r.Call = TestBit(img, j + 1, 3);
    r.PTT = TestBit(img, j + 1, 2);
    r.ChMuteLmr = TestBit(img, j + 1, 0);
    r.Moni = GetBits(img, j + 2, 7, 4);
    r.Sel = GetBits(img, j + 2, 3, 2);
}

void EncodeCommonFields(const datCh& r, cmcEeprom& img, int j) {
    SetBit(img, j, 7, Bit(r.ProfOn, 0));
    SetBits(img, j + 1, 7, 4, r.Log);
    SetBit(img, j + 1, 3, Bit(r.Call, 0));
    SetBit(img, j + 1, 2, Bit(r.PTT, 0));
    SetBit(img, j + 1, 0, Bit(r.ChMuteLmr, 0));
    SetBits(img, j + 2, 7, 4, r.Moni);
    SetBits(img, j + 2, 3, 2, r.Sel);
}

void DecodeTwoToneFields(datCh& r, const cmcEeprom& img, int k) {
    // Byte 0 with the on flag is left to the caller, since kind 61 reads ProfOn from it while kind
    // 59 takes ProfOn from record J.
    r.TwoToneCode = GetBE16(img, k + 1);
    r.RxCNo = GetRxCNoWord(img, k + 3);
}
void EncodeTwoToneFields(const datCh& r, cmcEeprom& img, int k) {
    SetBE16(img, k + 1, r.TwoToneCode);
    SetRxCNoWord(img, k + 3, r.RxCNo);
}

void DecodeFiveToneFields(datCh& r, const cmcEeprom& img, int a) {
    r.Pos = GetBits(img, a + 1, 7, 6);
    r.Form = GetBits(img, a + 1, 3, 0);
    // Each flagged code packs an L field and a C field into two bytes, which is why the offsets
    // step by 2.
    GetFlaggedCode(img, a + 3, r.RptL, r.RptC);
    GetFlaggedCode(img, a + 5, r.StnL, r.StnC);
    GetFlaggedCode(img, a + 7, r.IdL, r.IdC);
    r.MskRxCNo = img.GetByte(a + 9);
    r.RxCNo = img.GetByte(a + 10);
}
void EncodeFiveToneFields(const datCh& r, cmcEeprom& img, int a) {
    SetBits(img, a + 1, 7, 6, r.Pos);
    SetBits(img, a + 1, 3, 0, r.Form);
    SetFlaggedCode(img, a + 3, r.RptL, r.RptC);
    SetFlaggedCode(img, a + 5, r.StnL, r.StnC);
    SetFlaggedCode(img, a + 7, r.IdL, r.IdC);
    img.SetByte(a + 9, static_cast<uint8_t>(r.MskRxCNo));
    img.SetByte(a + 10, static_cast<uint8_t>(r.RxCNo));
}

// Kind 60.
void DecodeAnaCommon(datCh& r, const cmcEeprom& img, int i) {
    DecodeCommonFields(r, img, RecordJ(i));
}
void EncodeAnaCommon(datCh& r, cmcEeprom& img, int i) {
    EncodeCommonFields(r, img, RecordJ(i));
}

// Kind 59: the common fields, the analog-signalling one-hot group, the MDC system and the
// signalling-type bits; with the 2-tone/5-tone option also the 2-tone or 5-tone record.
void DecodeAnaSignaling(datCh& r, const cmcEeprom& img, int i) {
    const int j = RecordJ(i);
    DecodeCommonFields(r, img, j);
    const int j0 = img.GetByte(j);
    // The lowest set bit of the group wins: 0x86 has bits 1 and 2 set and gives 1. With no bit set
    // the result stays 0, so 0x80 is written back as 0x81 by the encoder.
    r.AnaSig = 0;
    for (int v = 0; v < 4; ++v) {
        if (Bit(j0, v)) {
            r.AnaSig = v;
            break;
        }
    }
    r.MdcSystem = img.GetByte(j + 3);
    r.SigTypeBits = GetSigTypeBits(img, j + 4);
    // The model options decide which extra records are touched. With an option off, the fields of
    // that record are not loaded.
    const unsigned records = AnalogProfileRecords(kKindAnaProfSignaling);
    if (records & kAnaRecordK) DecodeTwoToneFields(r, img, RecordK(i));
    // Both helpers fill RxCNo, so when both records apply the value from record I, read last,
    // remains.
    if (records & kAnaRecordI) DecodeFiveToneFields(r, img, RecordI(i));
}

void EncodeAnaSignaling(datCh& r, cmcEeprom& img, int i) {
    const int j = RecordJ(i);
    EncodeCommonFields(r, img, j);
    // An out-of-range choice is reset in the record as well, since otherwise the loop below would
    // clear all four bits and leave the group empty.
    if (r.AnaSig < 0 || r.AnaSig > 3) r.AnaSig = 0;
    // Writes all four bits, so exactly one ends up set: AnaSig 2 makes the low nibble 0100.
    for (int v = 0; v < 4; ++v) SetBit(img, j, v, r.AnaSig == v);
    img.SetByte(j + 3, static_cast<uint8_t>(r.MdcSystem));
    SetSigTypeBits(img, j + 4, r.SigTypeBits);
    const unsigned records = AnalogProfileRecords(kKindAnaProfSignaling);
    if (records & kAnaRecordK) {
        EncodeTwoToneFields(r, img, RecordK(i));
        // Record K has its own on flag, which kind 61 decodes. Copying ProfOn keeps it in step
        // with record J.
        SetBit(img, RecordK(i), 7, Bit(r.ProfOn, 0));
    }
    if (records & kAnaRecordI) {
        EncodeFiveToneFields(r, img, RecordI(i));
        SetBit(img, RecordI(i), 7, Bit(r.ProfOn, 0));
    }
}

// Kind 61.
void DecodeAna2Tone(datCh& r, const cmcEeprom& img, int i) {
    // This kind uses the on flag of record K alone; changing it here does not alter the flag in
    // record J.
    r.ProfOn = TestBit(img, RecordK(i), 7);
    DecodeTwoToneFields(r, img, RecordK(i));
}
void EncodeAna2Tone(datCh& r, cmcEeprom& img, int i) {
    SetBit(img, RecordK(i), 7, Bit(r.ProfOn, 0));
    EncodeTwoToneFields(r, img, RecordK(i));
}

// Kind 62.
void DecodeAna5Tone(datCh& r, const cmcEeprom& img, int i) {
    r.ProfOn = TestBit(img, RecordI(i), 7);
    DecodeFiveToneFields(r, img, RecordI(i));
}
void EncodeAna5Tone(datCh& r, cmcEeprom& img, int i) {
    SetBit(img, RecordI(i), 7, Bit(r.ProfOn, 0));
    EncodeFiveToneFields(r, img, RecordI(i));
}

// Kind 63.
void DecodeAnaMsk(datCh& r, const cmcEeprom& img, int i) {
    const int m = RecordM(i);
    r.ProfOn = TestBit(img, m, 7);
    r.MskRpt = GetBits(img, m + 1, 3, 2);
    r.MskSendStatus = TestBit(img, m + 1, 1);
    // These are plain 16-bit words, without the flag that kind 62 splits off, so RptL and StnL are
    // not set for this kind.
    r.RptC = GetBE16(img, m + 3);
    r.StnC = GetBE16(img, m + 5);
    r.MskRxCNo = img.GetByte(m + 7);
    r.RxCNo = img.GetByte(m + 8);
}
void EncodeAnaMsk(datCh& r, cmcEeprom& img, int i) {
    const int m = RecordM(i);
    SetBit(img, m, 7, Bit(r.ProfOn, 0));
    SetBits(img, m + 1, 3, 2, r.MskRpt);
    SetBit(img, m + 1, 1, Bit(r.MskSendStatus, 0));
    SetBE16(img, m + 3, r.RptC);
    SetBE16(img, m + 5, r.StnC);
    img.SetByte(m + 7, static_cast<uint8_t>(r.MskRxCNo));
    img.SetByte(m + 8, static_cast<uint8_t>(r.RxCNo));
}

}  // namespace

// Returns a mask with one bit per record the kind uses; callers test it with & before they touch a
// record.
unsigned AnalogProfileRecords(ChKind kind, const ModelOptionFlags& options) {
    switch (kind) {
        case kKindAnaProfSignaling: {
            unsigned records = kAnaRecordJ;
            // Both the common option and the specific one are needed: option word 0x440 (bits 6
            // and 10) gives J and K, while 0x040 alone gives only J.
            if (options.Opt2T5T && options.Opt2Tone) records |= kAnaRecordK;
            if (options.Opt2T5T && options.Opt5Tone) records |= kAnaRecordI;
            return records;
        }
        case kKindAnaProfCommon:
            return kAnaRecordJ;
        case kKindAnaProf2Tone:
            return kAnaRecordK;
        case kKindAnaProf5Tone:
            return kAnaRecordI;
        case kKindAnaProfMsk:
            return kAnaRecordM;
        // Kinds without an analog profile record get an empty mask.
        default:
            return 0;
    }
}

unsigned AnalogProfileRecords(ChKind kind) {
    // Without a registered host the options are all off, so kind 59 then uses record J only.
    return AnalogProfileRecords(kind, CurrentModelOptions());
}

AnalogRecordSpan AnalogProfileRecordSpan(unsigned record, int i) {
    // Expects a single record flag; a combined mask matches no case and gets the default span.
    switch (record) {
        case kAnaRecordJ:
            return {153420 + 5 * i, 5};
        case kAnaRecordK:
            return {153580 + 5 * i, 5};
        case kAnaRecordI:
            return {153740 + 11 * i, 11};
        case kAnaRecordM:
            return {154092 + 9 * i, 9};
        default:
            return {};
    }
}

// The bases lie 896 bytes apart, which is 128 profiles of 7 bytes.
const datChCodec kDigiProfConvCodec = {DecodeDigiProf<149836>, EncodeDigiProf<149836>};
const datChCodec kDigiProfSstCodec = {DecodeDigiProf<150732>, EncodeDigiProf<150732>};
const datChCodec kDigiProfMstCodec = {DecodeDigiProf<151628>, EncodeDigiProf<151628>};
const datChCodec kAnaSignalingCodec = {DecodeAnaSignaling, EncodeAnaSignaling};
const datChCodec kAnaCommonCodec = {DecodeAnaCommon, EncodeAnaCommon};
const datChCodec kAna2ToneCodec = {DecodeAna2Tone, EncodeAna2Tone};
const datChCodec kAna5ToneCodec = {DecodeAna5Tone, EncodeAna5Tone};
const datChCodec kAnaMskCodec = {DecodeAnaMsk, EncodeAnaMsk};
