// The call list (kind 3, index 0..499): a directory of used bits and slot words maps each entry
// to a storage slot that holds its 52-byte main record and its 2-tone and 5-tone side records.
#include "common/appmessage.h"
#include "common/fatal.h"
#include "image/datCh_codecs.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/recordfields.h"

using namespace imgbits;
using namespace recfield;

namespace {

constexpr int kTwoToneSide = places::kCallListTwoTone;
constexpr int kFiveToneSide = places::kCallListFiveTone;
constexpr int kSideSize = places::kCallListSideSize;
constexpr int kDigitSet = 106638;
constexpr int kFreeSlot = 500;  // a slot word that names no slot

// A slot word above the free value (or, when storing, the free value itself) only comes from a
// damaged or foreign image. While the box is up, further reports (from a redraw behind it, for
// instance) are dropped so that the user meets one box, not a cascade.
void ReportCorruptSlot() {
    // The flag is static so that a nested call made while the box is open finds it set and
    // returns. It is cleared only after the box closes, which lets a later problem be reported
    // again.
    static bool showing = false;
    if (showing) return;
    showing = true;
    ShowAppMessage("Illegal CallList index assign", ProgramFileName(),
                   mb::kOk | mb::kIconError | mb::kTopmost);
    showing = false;
}

int SlotWord(const cmcEeprom& img, int i) {
    return GetBE16(img, places::kCallListSlots + 2 * i);
}

// Decode and encode both take the ringer's place from here, so the two cannot drift apart. It
// covers bits 4 and 3 of byte 8 and the whole of byte 9.
ChRefPlace RingerPlace(int m) {
    return {m + 8, 4, m + 8, 3, m + 9};
}

void DecodeCallList(datCh& r, const cmcEeprom& img, int i) {
    const int slot = SlotWord(img, i);
    // A free entry is normal when reading and returns quietly, leaving the record cleared. Larger
    // values are reported as well. Either way no address is computed from the bad slot number.
    if (slot >= kFreeSlot) {
        if (slot > kFreeSlot) ReportCorruptSlot();
        return;
    }
    const int m = places::kCallListRecords + places::kCallListRecordSize * slot;
    GetBytes(img, m, r.Name);
    r.RingerType = GetChRefAt(img, RingerPlace(m));
    r.Sel = TestBit(img, m + 10, 7);
    r.MdcOff = TestBit(img, m + 10, 3);
    r.MskOff = TestBit(img, m + 10, 2);
    r.VibrationType = img.GetByte(m + 11);
    r.ListNo = GetBE16(img, m + 12);
    r.PrevLink = GetBE16(img, m + 14);
    r.NextLink = GetBE16(img, m + 16);
    r.NxdnIdConv = GetBE16(img, m + 18);
    r.NxdnIdSingle = GetBE16(img, m + 20);
    r.NxdnIdMultiLo = GetBE16(img, m + 22);
    r.NxdnIdMultiHi = img.GetByte(m + 24);
    r.NxdnIdType = TestBit(img, m + 25, 7);
    r.NxdnConvOff = TestBit(img, m + 25, 2);
    r.NxdnSingleOff = TestBit(img, m + 25, 1);
    r.NxdnMultiOff = TestBit(img, m + 25, 0);
    r.MdcId = GetBE16(img, m + 30);
    r.MdcStrip = TestBit(img, m + 32, 7);
    const uint8_t msk[2] = {img.GetByte(m + 34), img.GetByte(m + 35)};
    r.MskId = Bcd4ToInt(msk);
    // Byte 38 holds two fields. The upper seven bits stay in place, unshifted, and bit 0 is the
    // flag: 0xA5 gives 0xA4 and 1.
    r.MskIdHigh = img.GetByte(m + 38) & 0xFE;
    r.MskIdFlag = TestBit(img, m + 38, 0);

    // Both side records are read whatever the options say, although EncodeCallList writes just one
    // of them. They share the slot number with the main record.
    const int t = kTwoToneSide + kSideSize * slot;
    r.TwoToneFreq1 = GetBE16(img, t);
    r.TwoToneFreq2 = GetBE16(img, t + 2);
    r.TwoTonePeriod1 = img.GetByte(t + 4);
    r.TwoTonePeriod2 = img.GetByte(t + 5);
    r.TwoToneOff = TestBit(img, t + 10, 0);

    const int f = kFiveToneSide + kSideSize * slot;
    r.AbcDec = TestBit(img, f, 7);
    r.AbcAud = TestBit(img, f, 6);
    r.FiveToneOff = TestBit(img, f, 0);
    GetBytesInto(img, f + 2, r.TxCode, 0, 8);
    // The lowest bit of this word is Update, not part of the number, so it is masked off here and
    // read on its own from the low byte. 0x1235 gives 0x1234 with Update set.
    r.InputDigit = GetBE16(img, f + 10) & 0xFFFE;
    r.Update = TestBit(img, f + 11, 0);

    // This byte is common to the whole image, not kept per entry, and EncodeCallList does not
    // store it.
    r.DigitSet = img.GetByte(kDigitSet);
}

void EncodeCallList(datCh& r, cmcEeprom& img, int i) {
    const int slot = SlotWord(img, i);
    // Storing needs a slot that has already been assigned; this code does not allocate one. That
    // is why the free value is an error here but not in DecodeCallList.
    if (slot >= kFreeSlot) {
        ReportCorruptSlot();
        return;
    }
    // The used bit is set by entry number i, whereas the records below are found by slot. Setting
    // it after the check keeps a rejected store from marking the entry used.
    SetListBit(img, places::kCallListUsedBits, i, true);

    const int m = places::kCallListRecords + places::kCallListRecordSize * slot;
    SetBytes(img, m, r.Name);
    SetChRefAt(img, RingerPlace(m), r.RingerType);
    SetBit(img, m + 10, 7, Bit(r.Sel, 0));
    // NxdnIdType is stored twice, here and in bit 7 of byte 25; decoding reads only the latter.
    SetBit(img, m + 10, 6, Bit(r.NxdnIdType, 0));
    SetBit(img, m + 10, 3, Bit(r.MdcOff, 0));
    SetBit(img, m + 10, 2, Bit(r.MskOff, 0));
    img.SetByte(m + 11, static_cast<uint8_t>(r.VibrationType));
    SetBE16(img, m + 12, r.ListNo);
    SetBE16(img, m + 14, r.PrevLink);
    SetBE16(img, m + 16, r.NextLink);
    SetBE16(img, m + 18, r.NxdnIdConv);
    SetBE16(img, m + 20, r.NxdnIdSingle);
    SetBE16(img, m + 22, r.NxdnIdMultiLo);
    img.SetByte(m + 24, static_cast<uint8_t>(r.NxdnIdMultiHi));
    SetBit(img, m + 25, 7, Bit(r.NxdnIdType, 0));
    SetBit(img, m + 25, 2, Bit(r.NxdnConvOff, 0));
    SetBit(img, m + 25, 1, Bit(r.NxdnSingleOff, 0));
    SetBit(img, m + 25, 0, Bit(r.NxdnMultiOff, 0));
    SetBE16(img, m + 30, r.MdcId);
    SetBit(img, m + 32, 7, Bit(r.MdcStrip, 0));
    uint8_t msk[4];
    IntToBcd4(r.MskId, msk, 4);
    for (int k = 0; k < 4; ++k) img.SetByte(m + 34 + k, msk[k]);
    img.SetByte(m + 38, static_cast<uint8_t>((r.MskIdHigh & 0xFE) | Bit(r.MskIdFlag, 0)));

    const DocumentHost* host = GetDocumentHost();
    // Without a document host the 5-tone branch is taken. The side record not chosen keeps its old
    // contents, so changes to its fields in r are not stored.
    const bool two_tone = host && host->Options().Opt2Tone;
    if (two_tone) {
        const int t = kTwoToneSide + kSideSize * slot;
        SetBE16(img, t, r.TwoToneFreq1);
        SetBE16(img, t + 2, r.TwoToneFreq2);
        img.SetByte(t + 4, static_cast<uint8_t>(r.TwoTonePeriod1));
        img.SetByte(t + 5, static_cast<uint8_t>(r.TwoTonePeriod2));
        // The side record carries the entry number back to the list, since the slot number alone
        // does not give it. The next word repeats it if NxdnIdType is set and holds 65535
        // otherwise.
        SetBE16(img, t + 6, i);
        SetBE16(img, t + 8, r.NxdnIdType ? i : 65535);
        SetBit(img, t + 10, 0, Bit(r.TwoToneOff, 0));
    } else {
        const int f = kFiveToneSide + kSideSize * slot;
        SetBit(img, f, 7, Bit(r.AbcDec, 0));
        SetBit(img, f, 6, Bit(r.AbcAud, 0));
        // Derived from the name at each store, so it follows a rename; decoding does not read it.
        SetBit(img, f, 5, HasText(r.Name));
        SetBit(img, f, 0, Bit(r.FiveToneOff, 0));
        SetBytesFrom(img, f + 2, r.TxCode, 0, 8);
        SetBE16(img, f + 10, (r.InputDigit & 0xFFFE) | Bit(r.Update, 0));
    }
}

}  // namespace

// One codec serves every list entry; the slot lookup happens inside both functions, so callers
// pass entry numbers, not slots.
const datChCodec kCallListCodec = {DecodeCallList, EncodeCallList};
