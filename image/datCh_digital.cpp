// Custom-edit words (kind 4), the digital lists (NAC channels 21, status messages 23, rotary
// status 24, encryption keys 28, short data messages 29) and channel groups (36).
#include "image/datCh_codecs.h"
#include "image/imagebits.h"
#include "image/recordfields.h"

using namespace imgbits;
using namespace recfield;

namespace {

// ---- Custom-edit words (kind 4): two bytes as they stand, the first in the low byte ----

void DecodeCEdit(datCh& r, const cmcEeprom& img, int i) {
    // Entry i takes two bytes, so i = 3 starts at 106950. Sixteen entries (0..15) fill the range
    // up to 106976, where the user-tone words of kind 11 begin.
    const int a = 106944 + 2 * i;
    // The low byte comes first here, unlike the GetBE16 fields of the other records: bytes 0x34,
    // 0x12 give 0x1234.
    r.CEditWord = static_cast<uint16_t>(img.GetByte(a) | (img.GetByte(a + 1) << 8));
}

void EncodeCEdit(datCh& r, cmcEeprom& img, int i) {
    const int a = 106944 + 2 * i;
    img.SetByte(a, static_cast<uint8_t>(r.CEditWord & 0xFF));
    img.SetByte(a + 1, static_cast<uint8_t>(r.CEditWord >> 8));
}

// ---- NAC channels (kind 21), 4 bytes, and their selection bit list ----

constexpr int kNacSelBits = 106728;

void DecodeNacCh(datCh& r, const cmcEeprom& img, int i) {
    const int a = 116934 + 4 * i;
    r.NacRx = GetBE16(img, a);
    r.NacTx = GetBE16(img, a + 2);
    // The selection flag sits outside the 4-byte record, in a bit list indexed by the same i, so
    // code that moves or clears an entry has to handle both places.
    r.NacSel = TestListBit(img, kNacSelBits, i);
}

void EncodeNacCh(datCh& r, cmcEeprom& img, int i) {
    const int a = 116934 + 4 * i;
    SetBE16(img, a, r.NacRx);
    SetBE16(img, a + 2, r.NacTx);
    SetListBit(img, kNacSelBits, i, Bit(r.NacSel, 0));
}

// ---- Digital status messages (kind 23): record A and record B, 12 bytes each ----

int StatusRecordA(int i) {
    // 100 records B fill 118594..119793 and record A starts right behind them, so a longer record
    // B or a 101st entry would run into this table.
    return 119794 + 12 * i;
}
int StatusRecordB(int i) {
    return 118594 + 12 * i;
}

ChRefPlace StatusBeep(int a) {
    // Bits 0 and 6 of byte 8 and the whole of byte 11 belong to the beep reference. Decode and
    // encode both take the place from here, so they can't disagree.
    return {a + 8, 0, a + 8, 6, a + 11};
}

void DecodeDigStatus(datCh& r, const cmcEeprom& img, int i) {
    const int a = StatusRecordA(i);
    const int b = StatusRecordB(i);
    GetBytes(img, a, r.Name);
    const int a8 = img.GetByte(a + 8);
    r.DsDecExo = Bit(a8, 7);
    r.DsRx = Bit(a8, 4);
    r.DsBeep = GetChRefAt(img, StatusBeep(a));
    r.DsAux = img.GetByte(a + 9);
    // Byte 10 carries two separate 2-bit fields: 0x81 gives DsAud 2 and DsAux2 1.
    r.DsAud = GetBits(img, a + 10, 7, 6);
    r.DsAux2 = GetBits(img, a + 10, 1, 0);
    GetBytes(img, b, r.Text2);
    r.DsSelection = TestBit(img, b + 8, 1);
    r.DsTx = TestBit(img, b + 8, 0);
}

void EncodeDigStatus(datCh& r, cmcEeprom& img, int i) {
    const int a = StatusRecordA(i);
    const int b = StatusRecordB(i);
    SetBytes(img, a, r.Name);
    // Byte 8 is written bit by bit because the beep reference keeps its own two bits in it; a
    // whole-byte write would wipe them.
    SetBit(img, a + 8, 7, Bit(r.DsDecExo, 0));
    SetBit(img, a + 8, 4, Bit(r.DsRx, 0));
    SetChRefAt(img, StatusBeep(a), r.DsBeep);
    img.SetByte(a + 9, static_cast<uint8_t>(r.DsAux));
    SetBits(img, a + 10, 7, 6, r.DsAud);
    SetBits(img, a + 10, 1, 0, r.DsAux2);
    SetBytes(img, b, r.Text2);
    SetBit(img, b + 8, 1, Bit(r.DsSelection, 0));
    SetBit(img, b + 8, 0, Bit(r.DsTx, 0));
}

// ---- Rotary status (kind 24) ----

void DecodeRotaryStatus(datCh& r, const cmcEeprom& img, int i) {
    r.RotaryStatusNo = img.GetByte(106814 + i);
}

void EncodeRotaryStatus(datCh& r, cmcEeprom& img, int i) {
    // One byte per entry, so only the low 8 bits of the number survive: 256 would be stored as 0.
    img.SetByte(106814 + i, static_cast<uint8_t>(r.RotaryStatusNo));
}

// ---- Encryption keys (kind 28), 4 bytes ----

void DecodeEncryption(datCh& r, const cmcEeprom& img, int i) {
    const int a = 121184 + 4 * i;
    r.EncKey = GetBE16(img, a);
    r.EncKeyId = img.GetByte(a + 2);
    // Only the top two bits of byte 3 are fields here. The encoder sets them singly and so leaves
    // bits 5..0 as the image holds them.
    r.EncBit7 = TestBit(img, a + 3, 7);
    r.EncBit6 = TestBit(img, a + 3, 6);
}

void EncodeEncryption(datCh& r, cmcEeprom& img, int i) {
    const int a = 121184 + 4 * i;
    SetBE16(img, a, r.EncKey);
    img.SetByte(a + 2, static_cast<uint8_t>(r.EncKeyId));
    SetBit(img, a + 3, 7, Bit(r.EncBit7, 0));
    SetBit(img, a + 3, 6, Bit(r.EncBit6, 0));
}

// ---- Short data messages (kind 29): 100 bytes and a selection bit ----

void DecodeSdm(datCh& r, const cmcEeprom& img, int i) {
    GetBytes(img, 98260 + 100 * i, r.SdmMessage);
    // The flag table has a stride of two bytes and uses bit 1 of the first. Twenty entries reach
    // 121184, where the encryption keys start.
    r.SdmSel = TestBit(img, 121144 + 2 * i, 1);
}

void EncodeSdm(datCh& r, cmcEeprom& img, int i) {
    SetBytes(img, 98260 + 100 * i, r.SdmMessage);
    SetBit(img, 121144 + 2 * i, 1, Bit(r.SdmSel, 0));
}

// ---- Channel groups (kind 36), 4 bytes ----

void DecodeChGrp(datCh& r, const cmcEeprom& img, int i) {
    const int a = 110024 + 4 * i;
    r.ChGrpType = img.GetByte(a);
    // Byte 1 of the record is skipped in both directions, so the number starts at offset 2.
    r.ChGrpNumber = GetBE16(img, a + 2);
}

void EncodeChGrp(datCh& r, cmcEeprom& img, int i) {
    const int a = 110024 + 4 * i;
    img.SetByte(a, static_cast<uint8_t>(r.ChGrpType));
    SetBE16(img, a + 2, r.ChGrpNumber);
}

}  // namespace

// The order is decode, then encode. The functions have internal linkage, so other files reach them
// only through these pairs.
const datChCodec kCEditCodec = {DecodeCEdit, EncodeCEdit};
const datChCodec kNacChCodec = {DecodeNacCh, EncodeNacCh};
const datChCodec kDigStatusCodec = {DecodeDigStatus, EncodeDigStatus};
const datChCodec kRotaryStatusCodec = {DecodeRotaryStatus, EncodeRotaryStatus};
const datChCodec kEncryptionCodec = {DecodeEncryption, EncodeEncryption};
const datChCodec kSdmCodec = {DecodeSdm, EncodeSdm};
const datChCodec kChGrpCodec = {DecodeChGrp, EncodeChGrp};
