// The analog signalling tables: DTMF entries (6), scan lists (7), continuous-tone entries (8),
// 5-tone RX and TX codes (9, 10), user tones (11), 2-tone codes (12), MSK ID groups, status
// messages and short texts (17, 18, 19) and DTMF decode entries (26).
//
// Several tables share image records: the 68-byte record of 5-tone RX code i is also that of
// 2-tone code i (other bytes), and 2-tone code i keeps its name record and frequency copies in
// the records of 5-tone TX code i - 1.
#include "image/datCh_codecs.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/recordfields.h"

using namespace imgbits;
using namespace recfield;

namespace {

// One byte for the whole image, not one per code: kinds 9 and 10 both load it into DigitSet, and
// neither of their encoders writes it back.
constexpr int kDigitSet = 106638;

// Shared 68-byte record of 5-tone RX code i and 2-tone code i.
int SharedRecord(int i) {
    // The two kinds even share single bytes: 41, 42, 43 and 45 hold bits of both. Those have to be
    // written with SetBit or SetBits, as a whole-byte write for one kind would destroy the other's
    // settings.
    return 109112 + 68 * i;
}
// 25-byte record B of 5-tone TX code i (the name record of 2-tone code i + 1).
int TxRecordB(int i) {
    // 32 records of 25 bytes end at 109112, exactly where the shared records start.
    return 108312 + 25 * i;
}
// 16-byte record A of 5-tone TX code i (bytes 12..15: frequency copies of 2-tone code i + 1).
int TxRecordA(int i) {
    return 71628 + 16 * i;
}

// ---- DTMF entries (kind 6), 21 bytes ----

int DtmfRecord(int i) {
    // Eight records fill the space up to 108312, the start of the TX code records B.
    return 108144 + 21 * i;
}

void DecodeDtmf(datCh& r, const cmcEeprom& img, int i) {
    const int a = DtmfRecord(i);
    GetBytes(img, a, r.Text);
    GetBytes(img, a + 8, r.Digits);
    // The count is stored on its own and is not derived from the digits, so whoever edits Digits
    // has to keep DigitCount in step.
    r.DigitCount = img.GetByte(a + 20);
}

void EncodeDtmf(datCh& r, cmcEeprom& img, int i) {
    const int a = DtmfRecord(i);
    SetBytes(img, a, r.Text);
    SetBytes(img, a + 8, r.Digits);
    img.SetByte(a + 20, static_cast<uint8_t>(r.DigitCount));
}

// ---- Scan lists (kind 7), 18 bytes ----

int ScanRecord(int i) {
    // Seventeen lists of 18 bytes end at 108144, where the DTMF entries begin.
    return 107838 + 18 * i;
}

void DecodeScan(datCh& r, const cmcEeprom& img, int i) {
    const int a = ScanRecord(i);
    GetBytes(img, a, r.Text);
    const int b8 = img.GetByte(a + 8), b9 = img.GetByte(a + 9);
    r.Prio2On = Bit(b8, 7);
    r.ScanPwrSave = Bit(b8, 4);
    r.ScanMode = b8 & 0xF;
    // The 3-bit value is scattered over byte 9, with value bits 0, 1 and 2 in image bits 7, 6 and
    // 1: 0x82 gives 1 + 4 = 5.
    r.DispText = Bit(b9, 7) | (Bit(b9, 6) << 1) | (Bit(b9, 1) << 2);
    r.TxAction = Bit(b9, 4);
    r.TalkBack = Bit(b9, 2);
    r.TxChType = GetBits(img, a + 10, 7, 4);
    r.Prio1Type = GetBits(img, a + 10, 3, 0);
    r.Prio2Type = GetBits(img, a + 11, 7, 4);
    // A 5-bit value whose top bit lives in byte 9: low nibble 3 with bit 3 of byte 9 set gives 19.
    r.CancelCh = GetBits(img, a + 11, 3, 0) | (Bit(b9, 3) << 4);
    r.TxCh = GetBE16(img, a + 12);
    r.Prio1Ch = GetBE16(img, a + 14);
    r.Prio2Ch = GetBE16(img, a + 16);
}

void EncodeScan(datCh& r, cmcEeprom& img, int i) {
    const int a = ScanRecord(i);
    SetBytes(img, a, r.Text);
    SetBit(img, a + 8, 7, Bit(r.Prio2On, 0));
    SetBit(img, a + 8, 4, Bit(r.ScanPwrSave, 0));
    SetBits(img, a + 8, 3, 0, r.ScanMode);
    // Byte 9 holds DispText, TxAction, CancelCh and TalkBack interleaved, so each bit is placed
    // singly, mirroring DecodeScan.
    SetBit(img, a + 9, 7, Bit(r.DispText, 0));
    SetBit(img, a + 9, 6, Bit(r.DispText, 1));
    SetBit(img, a + 9, 1, Bit(r.DispText, 2));
    SetBit(img, a + 9, 4, Bit(r.TxAction, 0));
    SetBit(img, a + 9, 3, Bit(r.CancelCh, 4));
    SetBit(img, a + 9, 2, Bit(r.TalkBack, 0));
    SetBits(img, a + 10, 7, 4, r.TxChType);
    SetBits(img, a + 10, 3, 0, r.Prio1Type);
    SetBits(img, a + 11, 7, 4, r.Prio2Type);
    // Only the low four bits go here; for CancelCh 19 that is 3, and the remaining 16 was stored
    // above as bit 3 of byte 9.
    SetBits(img, a + 11, 3, 0, r.CancelCh);
    SetBE16(img, a + 12, r.TxCh);
    SetBE16(img, a + 14, r.Prio1Ch);
    SetBE16(img, a + 16, r.Prio2Ch);
}

// ---- Continuous-tone entries (kind 8), 4 bytes, and their selection bit list ----

constexpr int kCToneSelBits = 106723;

void DecodeCTone(datCh& r, const cmcEeprom& img, int i) {
    // Two bytes for the RX tone, then two for the TX tone. Forty entries end at 107838, and their
    // forty selection bits take the five bytes before the NAC selection list at 106728.
    const int a = 107678 + 4 * i;
    DecodeTone(img, a, r.RxTone);
    DecodeTone(img, a + 2, r.TxTone);
    r.CToneSel = TestListBit(img, kCToneSelBits, i);
}

void EncodeCTone(datCh& r, cmcEeprom& img, int i) {
    const int a = 107678 + 4 * i;
    EncodeTone(img, a, r.RxTone);
    EncodeTone(img, a + 2, r.TxTone);
    SetListBit(img, kCToneSelBits, i, Bit(r.CToneSel, 0));
}

// ---- 5-tone RX codes (kind 9), in the shared 68-byte record ----

ChRefPlace RxCodeBeep(int u) {
    // Names two bits of byte 48 and the whole of byte 51; neither is used by the 2-tone code in
    // the same record.
    return {u + 48, 4, u + 48, 3, u + 51};
}

void DecodeRxCode(datCh& r, const cmcEeprom& img, int i) {
    const int u = SharedRecord(i);
    // The code is stored in two pieces, its head at u + 4 and its tail at u + 60, because the
    // 2-tone texts start at u + 8.
    GetBytesInto(img, u + 4, r.FiveToneCode, 0, 4);
    GetBytesInto(img, u + 60, r.FiveToneCode, 4, 8);
    GetBytes(img, u + 24, r.Text);
    r.StatusDigit8 = img.GetByte(u + 40);
    r.Aud = GetBits(img, u + 41, 7, 6);
    r.IdDec = TestBit(img, u + 42, 6);
    r.EmerCancel = TestBit(img, u + 43, 7);
    r.Aux2 = GetBits(img, u + 45, 3, 2);
    const int b46 = img.GetByte(u + 46), b47 = img.GetByte(u + 47);
    r.Exo = Bit(b46, 7);
    r.AutoTx = Bit(b46, 6);
    // Value bit 0 is in image bit 2, while value bits 1, 2 and 3 run downwards from image bit 5:
    // 0x24 gives 2 + 1 = 3.
    r.Stun = (Bit(b46, 5) << 1) | (Bit(b46, 4) << 2) | (Bit(b46, 3) << 3) | Bit(b46, 2);
    r.Bell = b46 & 3;
    // Here image bit 7 is the low bit and bit 6 the high one, so 0x40 gives 2. Kinds 12 and 26 put
    // the high bit first, so the expressions can't be exchanged.
    r.Scan = Bit(b47, 7) | (Bit(b47, 6) << 1);
    r.Sfunc = Bit(b47, 5);
    r.Beep = GetChRefAt(img, RxCodeBeep(u));
    r.Aux = img.GetByte(u + 49);
    GetBytes(img, u + 52, r.StatusDigit16);
    r.Abc = GetBE16(img, u + 58);
    r.DigitSet = img.GetByte(kDigitSet);
}

void EncodeRxCode(datCh& r, cmcEeprom& img, int i) {
    const int u = SharedRecord(i);
    SetBytesFrom(img, u + 4, r.FiveToneCode, 0, 4);
    SetBytesFrom(img, u + 60, r.FiveToneCode, 4, 8);
    SetBytes(img, u + 24, r.Text);
    SetBytes(img, u + 32, r.Name);
    img.SetByte(u + 40, static_cast<uint8_t>(r.StatusDigit8));
    SetBits(img, u + 41, 7, 6, r.Aud);
    // From here to byte 45 only this kind's bits are written, since the 2-tone code has its own
    // bits in bytes 41, 42, 43 and 45.
    SetBit(img, u + 42, 6, Bit(r.IdDec, 0));
    SetBit(img, u + 43, 7, Bit(r.EmerCancel, 0));
    SetBits(img, u + 45, 3, 2, r.Aux2);
    SetBit(img, u + 46, 7, Bit(r.Exo, 0));
    SetBit(img, u + 46, 6, Bit(r.AutoTx, 0));
    SetBit(img, u + 46, 5, Bit(r.Stun, 1));
    SetBit(img, u + 46, 4, Bit(r.Stun, 2));
    SetBit(img, u + 46, 3, Bit(r.Stun, 3));
    SetBit(img, u + 46, 2, Bit(r.Stun, 0));
    SetBits(img, u + 46, 1, 0, r.Bell);
    SetBit(img, u + 47, 7, Bit(r.Scan, 0));
    SetBit(img, u + 47, 6, Bit(r.Scan, 1));
    SetBit(img, u + 47, 5, Bit(r.Sfunc, 0));
    // A derived flag: it is recomputed from the texts on each encode and is not decoded into a
    // field.
    SetBit(img, u + 47, 4, HasText(r.Text) || HasText(r.Name));
    SetChRefAt(img, RxCodeBeep(u), r.Beep);
    img.SetByte(u + 49, static_cast<uint8_t>(r.Aux));
    SetBytes(img, u + 52, r.StatusDigit16);
    SetBE16(img, u + 58, r.Abc);
}

// ---- 5-tone TX codes (kind 10): record A (16 bytes) and record B (25 bytes) ----

void DecodeTxCode(datCh& r, const cmcEeprom& img, int i) {
    const int a = TxRecordA(i);
    const int b = TxRecordB(i);
    GetBytes(img, a, r.TxCodeHead);
    GetBytesInto(img, a + 4, r.TxCode, 0, 8);
    // The name starts at b + 8 because the first bytes of record B hold the name of the next
    // 2-tone code.
    GetBytes(img, b + 8, r.Name);
    r.Update = TestBit(img, b + 16, 0);
    r.AbcDec = TestBit(img, b + 18, 7);
    r.AbcAud = TestBit(img, b + 18, 6);
    // Stored inverted: a clear bit 4 means selected, so a byte of 0 decodes as TxSel on. The
    // encoder negates it again.
    r.TxSel = !TestBit(img, b + 18, 4);
    r.InputDigit = GetBE16(img, b + 19);
    r.DigitSet = img.GetByte(kDigitSet);
}

void EncodeTxCode(datCh& r, cmcEeprom& img, int i) {
    const int a = TxRecordA(i);
    const int b = TxRecordB(i);
    SetBytes(img, a, r.TxCodeHead);
    SetBytesFrom(img, a + 4, r.TxCode, 0, 8);
    SetBytes(img, b + 8, r.Name);
    img.SetByte(b + 16, static_cast<uint8_t>((r.InputDigit & 0xFE) | Bit(r.Update, 0)));
    SetBit(img, b + 18, 7, Bit(r.AbcDec, 0));
    SetBit(img, b + 18, 6, Bit(r.AbcAud, 0));
    SetBit(img, b + 18, 5, HasText(r.Name));
    SetBit(img, b + 18, 4, !Bit(r.TxSel, 0));
    SetBE16(img, b + 19, r.InputDigit);
}

// ---- User tones (kind 11) ----

void DecodeUserTone(datCh& r, const cmcEeprom& img, int i) {
    // Each tone has one encode word and a low/high decode pair in a second table. Tone 1 uses
    // 106978, 107010 and 107012. Fifteen encode words fit before the pairs start at 107006.
    r.UToneEncode = GetBE16(img, 106976 + 2 * i);
    r.UToneDecLow = GetBE16(img, 107006 + 4 * i);
    r.UToneDecHigh = GetBE16(img, 107006 + 4 * i + 2);
}

void EncodeUserTone(datCh& r, cmcEeprom& img, int i) {
    SetBE16(img, 106976 + 2 * i, r.UToneEncode);
    SetBE16(img, 107006 + 4 * i, r.UToneDecLow);
    SetBE16(img, 107006 + 4 * i + 2, r.UToneDecHigh);
}

// ---- 2-tone codes (kind 12) ----

int TwoToneCodeNoWord(int i) {
    return 107224 + 2 * i;
}
int TwoToneWindow(int i) {
    return 107090 + 8 * i;  // F1 low, F1 high, F2 low, F2 high
}

ChRefPlace TwoToneBeep(int u) {
    // The reference is spread over three bytes; bit 4 of byte 45 and bit 2 of byte 41 lie beside
    // Aux2 and Sfunc, which are written separately.
    return {u + 45, 4, u + 41, 2, u + 50};
}

// The decode window word of a tone frequency: F * (1 -/+ 0.02), rounded, as a 16-bit word.
int WindowWord(int freq, double factor) {
    // Adding 0.5 before the cast rounds non-negative values: 1005 gives 985 and 1025. Frequency 0
    // gives 0 for both limits, and the mask keeps the result within 16 bits.
    return static_cast<int>(freq * factor + 0.5) & 0xFFFF;
}

void DecodeTwoToneCode(datCh& r, const cmcEeprom& img, int i) {
    const int u = SharedRecord(i);
    r.GroupCall = img.GetByte(u);
    GetBytes(img, u + 8, r.Text);
    const int b41 = img.GetByte(u + 41), b42 = img.GetByte(u + 42), b43 = img.GetByte(u + 43);
    r.Scan = (Bit(b41, 5) << 1) | Bit(b41, 4);
    r.Sfunc = Bit(b41, 3);
    r.Exo = Bit(b42, 7);
    r.AutoTx = Bit(b42, 5);
    // The value is split over two bytes: bits 1 and 0 in byte 42, bits 2 and 3 in byte 43. 0x10 in
    // both gives 2 + 8 = 10.
    r.Stun = (Bit(b42, 4) << 1) | Bit(b42, 3) | (Bit(b43, 5) << 2) | (Bit(b43, 4) << 3);
    r.Bell = b42 & 3;
    r.Aux = img.GetByte(u + 44);
    r.Aux2 = GetBits(img, u + 45, 1, 0);
    r.Beep = GetChRefAt(img, TwoToneBeep(u));
    // Decoding accepts a word other than 0 as on, while the encoder writes just 65535 or 0.
    r.Ans = GetBE16(img, u + 56) != 0;
    // Code 0 has no preceding TX code, so index i - 1 would point before the tables. The call-list
    // number, Name and CodeTypeSet are not loaded for it.
    if (i < 1) return;
    r.TwoToneCodeNo = GetBE16(img, TwoToneCodeNoWord(i));
    const int n = TxRecordB(i - 1);
    GetBytes(img, n, r.Name);
    // The nibble value 15 marks the type as not set. The encoder stores i - 1 otherwise, which
    // stays distinct from the marker for codes 1 to 15.
    r.CodeTypeSet = GetBits(img, n + 17, 3, 0) != 15;
}

void EncodeTwoToneCode(datCh& r, cmcEeprom& img, int i) {
    if (i >= 1) {
        SetBE16(img, TwoToneCodeNoWord(i), r.TwoToneCodeNo);
        // The tone frequencies of the named call-list entry; an entry that does not exist
        // decodes to the cleared record and gives 0.
        datCh entry(&img);
        // The frequencies are looked up in the image being written, so the call list has to be up
        // to date before this code is encoded. What follows are copies: a later change to the
        // entry reaches them only when the code is encoded again.
        entry.Decode(kKindCallList, r.TwoToneCodeNo);
        const int f1 = entry.TwoToneFreq1, f2 = entry.TwoToneFreq2;
        const int w = TwoToneWindow(i);
        // Each frequency gets a window of 2 percent either way: f1 = 1000 stores 980 and 1020.
        SetBE16(img, w, WindowWord(f1, 1 - 0.02));
        SetBE16(img, w + 2, WindowWord(f1, 1 + 0.02));
        SetBE16(img, w + 4, WindowWord(f2, 1 - 0.02));
        SetBE16(img, w + 6, WindowWord(f2, 1 + 0.02));
        const int a = TxRecordA(i - 1);
        SetBE16(img, a + 12, f1);
        SetBE16(img, a + 14, f2);
        const int n = TxRecordB(i - 1);
        SetBits(img, n + 17, 7, 4, i - 1);
        // The high nibble always gets i - 1 and the low nibble only when the type is set: code 3
        // stores 0x22, or 0x2F when it is not set.
        SetBits(img, n + 17, 3, 0, r.CodeTypeSet ? i - 1 : 15);
        // From code 1 up the text replaces the name in the record itself. This has to come before
        // the shared record is written below, which stores Name too; code 0 keeps the name it was
        // given.
        r.Name = r.Text;
        SetBytes(img, n, r.Name);
        // The encoder of TX code i - 1 writes this same bit from its own name, so whichever of the
        // two runs last decides it.
        SetBit(img, n + 18, 5, HasText(r.Name));
    }
    // This part also runs for code 0, as it needs no TX code record.
    const int u = SharedRecord(i);
    img.SetByte(u, static_cast<uint8_t>(r.GroupCall));
    SetBytes(img, u + 8, r.Text);
    SetBytes(img, u + 16, r.Name);
    SetBit(img, u + 41, 5, Bit(r.Scan, 1));
    SetBit(img, u + 41, 4, Bit(r.Scan, 0));
    SetBit(img, u + 41, 3, Bit(r.Sfunc, 0));
    SetBit(img, u + 42, 7, Bit(r.Exo, 0));
    SetBit(img, u + 42, 5, Bit(r.AutoTx, 0));
    SetBit(img, u + 42, 4, Bit(r.Stun, 1));
    SetBit(img, u + 42, 3, Bit(r.Stun, 0));
    // Bit 2 tells whether there is a text or a name. It sits between Stun and Bell in byte 42 and
    // is derived again on each encode.
    SetBit(img, u + 42, 2, HasText(r.Text) || HasText(r.Name));
    SetBits(img, u + 42, 1, 0, r.Bell);
    SetBit(img, u + 43, 5, Bit(r.Stun, 2));
    SetBit(img, u + 43, 4, Bit(r.Stun, 3));
    img.SetByte(u + 44, static_cast<uint8_t>(r.Aux));
    SetBits(img, u + 45, 1, 0, r.Aux2);
    SetChRefAt(img, TwoToneBeep(u), r.Beep);
    SetBE16(img, u + 56, r.Ans ? 65535 : 0);
}

// ---- MSK ID groups (kind 17), 54 bytes ----

int MskGroupRecord(int i) {
    return 110153 + 54 * i;
}

void DecodeMskIdGroup(datCh& r, const cmcEeprom& img, int i) {
    const int a = MskGroupRecord(i);
    r.MskAdr = GetBE16(img, a);
    GetBytes(img, a + 18, r.Name);
    r.MskSFunc = TestBit(img, a + 35, 3);
    // Values from 100 up are kept as a flag plus a nibble, here in different bytes: nibble 7 with
    // the flag set gives 107.
    r.MskAlert = GetBits(img, a + 39, 7, 4) + 100 * TestBit(img, a + 35, 2);
    r.MskBell = GetBits(img, a + 36, 1, 0);
}

void EncodeMskIdGroup(datCh& r, cmcEeprom& img, int i) {
    const int a = MskGroupRecord(i);
    SetBE16(img, a, r.MskAdr);
    SetBytes(img, a + 18, r.Name);
    SetBit(img, a + 35, 3, Bit(r.MskSFunc, 0));
    // Flag and remainder come from the same value, so both lines have to be kept together: 107
    // sets the flag and stores 7.
    SetBit(img, a + 35, 2, HundredsFlagOf(r.MskAlert));
    SetBits(img, a + 39, 7, 4, HundredsValueOf(r.MskAlert));
    SetBit(img, a + 36, 2, HasText(r.Name));
    SetBits(img, a + 36, 1, 0, r.MskBell);
}

// ---- MSK status messages (kind 18): record A and record B, 12 bytes each ----

void DecodeMskStatus(datCh& r, const cmcEeprom& img, int i) {
    // 24 records B fill 110625..110912 and 24 records A end at 111201, where the flags of the
    // short texts start.
    const int a = 110913 + 12 * i;
    const int b = 110625 + 12 * i;
    GetBytes(img, a, r.Name);
    const int b8 = img.GetByte(a + 8);
    r.StBit7 = Bit(b8, 7);
    r.StBit6 = Bit(b8, 6);
    r.StBit5 = Bit(b8, 5);
    // The flag for 100 is bit 4 of the same byte here: low bits 0x13 give 3 + 100 = 103.
    r.StBeep = (b8 & 0xF) + 100 * Bit(b8, 4);
    r.StByte9 = img.GetByte(a + 9);
    r.StSel = GetBits(img, a + 10, 1, 0);
    GetBytes(img, b, r.Text2);
    r.StTxMsg = TestBit(img, b + 8, 1);
    r.StTxOn = TestBit(img, b + 8, 0);
}

void EncodeMskStatus(datCh& r, cmcEeprom& img, int i) {
    const int a = 110913 + 12 * i;
    const int b = 110625 + 12 * i;
    SetBytes(img, a, r.Name);
    SetBit(img, a + 8, 7, Bit(r.StBit7, 0));
    SetBit(img, a + 8, 6, Bit(r.StBit6, 0));
    SetBit(img, a + 8, 5, Bit(r.StBit5, 0));
    SetBit(img, a + 8, 4, HundredsFlagOf(r.StBeep));
    SetBits(img, a + 8, 3, 0, HundredsValueOf(r.StBeep));
    img.SetByte(a + 9, static_cast<uint8_t>(r.StByte9));
    SetBits(img, a + 10, 1, 0, r.StSel);
    SetBytes(img, b, r.Text2);
    SetBit(img, b + 8, 1, Bit(r.StTxMsg, 0));
    SetBit(img, b + 8, 0, Bit(r.StTxOn, 0));
}

// ---- MSK short texts (kind 19) ----

void DecodeMskShortText(datCh& r, const cmcEeprom& img, int i) {
    GetBytes(img, 72196 + 8 * i, r.Name);
    // The flag lives in a table apart from the text, with a stride of two bytes against eight, so
    // both indices have to move together.
    r.StTxMsg = TestBit(img, 111201 + 2 * i, 1);
}

void EncodeMskShortText(datCh& r, cmcEeprom& img, int i) {
    SetBytes(img, 72196 + 8 * i, r.Name);
    SetBit(img, 111201 + 2 * i, 1, Bit(r.StTxMsg, 0));
}

// ---- DTMF decode entries (kind 26), 66 bytes ----

int DtmfRxRecord(int i) {
    return 115696 + 66 * i;
}

void DecodeDtmfRx(datCh& r, const cmcEeprom& img, int i) {
    const int a = DtmfRxRecord(i);
    GetBytes(img, a, r.Digits);
    GetBytes(img, a + 28, r.Text);
    // These three bytes hold several fields each, so they are read once and picked apart below.
    const int b45 = img.GetByte(a + 45), b46 = img.GetByte(a + 46), b47 = img.GetByte(a + 47);
    r.Aud = (b45 >> 6) & 3;
    r.Scan = (Bit(b45, 5) << 1) | Bit(b45, 4);
    r.Sfunc = Bit(b45, 3);
    // The value is in the high nibble of byte 49 and its hundreds flag in byte 45: 0x30 with the
    // flag set gives 103.
    r.Beep = GetBits(img, a + 49, 7, 4) + 100 * Bit(b45, 2);
    r.Exo = Bit(b46, 7);
    r.IdDec = Bit(b46, 6);
    r.AutoTx = Bit(b46, 5);
    // Same bit order as in the 2-tone code, split over bytes 46 and 47, but not the order of the
    // 5-tone RX code.
    r.Stun = (Bit(b46, 4) << 1) | Bit(b46, 3) | (Bit(b47, 5) << 2) | (Bit(b47, 4) << 3);
    r.Bell = b46 & 3;
    r.EmerCancel = Bit(b47, 7);
    r.Abc = GetBE16(img, a + 60);
    r.DigitCount = img.GetByte(a + 64);
}

void EncodeDtmfRx(datCh& r, cmcEeprom& img, int i) {
    const int a = DtmfRxRecord(i);
    SetBytes(img, a, r.Digits);
    SetBytes(img, a + 28, r.Text);
    SetBytes(img, a + 36, r.Name);
    SetBits(img, a + 45, 7, 6, r.Aud);
    SetBit(img, a + 45, 5, Bit(r.Scan, 1));
    SetBit(img, a + 45, 4, Bit(r.Scan, 0));
    SetBit(img, a + 45, 3, Bit(r.Sfunc, 0));
    SetBit(img, a + 45, 2, HundredsFlagOf(r.Beep));
    SetBits(img, a + 49, 7, 4, HundredsValueOf(r.Beep));
    SetBit(img, a + 46, 7, Bit(r.Exo, 0));
    SetBit(img, a + 46, 6, Bit(r.IdDec, 0));
    SetBit(img, a + 46, 5, Bit(r.AutoTx, 0));
    SetBit(img, a + 46, 4, Bit(r.Stun, 1));
    SetBit(img, a + 46, 3, Bit(r.Stun, 0));
    // Derived from both texts, so they must hold their final values before this entry is encoded.
    SetBit(img, a + 46, 2, HasText(r.Text) || HasText(r.Name));
    SetBits(img, a + 46, 1, 0, r.Bell);
    SetBit(img, a + 47, 7, Bit(r.EmerCancel, 0));
    SetBit(img, a + 47, 5, Bit(r.Stun, 2));
    SetBit(img, a + 47, 4, Bit(r.Stun, 3));
    SetBE16(img, a + 60, r.Abc);
    img.SetByte(a + 64, static_cast<uint8_t>(r.DigitCount));
}

}  // namespace

const datChCodec kDtmfCodec = {DecodeDtmf, EncodeDtmf};
const datChCodec kScanCodec = {DecodeScan, EncodeScan};
const datChCodec kCToneCodec = {DecodeCTone, EncodeCTone};
const datChCodec kRxCodeCodec = {DecodeRxCode, EncodeRxCode};
const datChCodec kTxCodeCodec = {DecodeTxCode, EncodeTxCode};
const datChCodec kUserToneCodec = {DecodeUserTone, EncodeUserTone};
const datChCodec kTwoToneCodeCodec = {DecodeTwoToneCode, EncodeTwoToneCode};
const datChCodec kMskIdGroupCodec = {DecodeMskIdGroup, EncodeMskIdGroup};
const datChCodec kMskStatusCodec = {DecodeMskStatus, EncodeMskStatus};
const datChCodec kMskShortTextCodec = {DecodeMskShortText, EncodeMskShortText};
const datChCodec kDtmfRxCodec = {DecodeDtmfRx, EncodeDtmfRx};
