/*
 * Converts a whole image in place: direction 0 unpacks it and fills the profiles from the
 * channels, direction 1 copies the profiles back into the channels and packs it. Both directions
 * share a long middle part that repairs fixed places, mostly by taking bytes or bits from a
 * default image of the same size, and recomputes values that depend on other tables. ConvertImage
 * fixes the order, and many passes rely on it: defaults go in first and computed values over them,
 * and bank counts are read before they are capped. The passes share no state but the images and
 * the ConvertContext handed to them.
 */
#include "image/convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/layout.h"
#include "image/radiotext.h"

namespace convert {

namespace {

using imgbits::GetBE16;
using imgbits::GetBits;
using imgbits::SetBE16;
using imgbits::SetBit;
using imgbits::SetBits;
using imgbits::TestBit;

constexpr int kChannels = places::kMaxChannels;
constexpr int kBanks = places::kBankCount;

// Header and settings places that the conversion repairs or recomputes.
constexpr int kOptionByte = 2048;
constexpr int kOwnId1 = 2050;  // words
constexpr int kOwnId2 = 2052;
constexpr int kOwnIdHigh1 = 2056;  // bytes
constexpr int kOwnIdHigh2 = 2057;
constexpr int kOwnIdSwitches = 2060;  // bit 7 first own ID, bit 6 second
constexpr int kPowerOnChannel = 72160;
constexpr int kPowerOnScan = 72163;
constexpr int kPowerOnDtmf = 72164;
constexpr int kPowerOnChGroup = 72159;
constexpr int kBankStartWords = 72174;  // 8 words
constexpr int kCallOrderCount = 71344;
constexpr int kCallOrders[2] = {99260, 100260};  // 500 words each
constexpr int kMarkedText1 = 106689;
constexpr int kMarkedText2 = 106705;
constexpr int kMarkBits = 106745;
constexpr int kImageOptions = 106776;
constexpr int kImageOptionWord = 106778;

// Record places (kinds of the record model) that the passes read byte by byte.
constexpr int kScanRecords = 107838;  // kind 7, 17 x 18 bytes
constexpr int kScanRecordSize = 18;
constexpr int kDtmfRecords = 108144;  // kind 6, 8 x 21 bytes
constexpr int kDtmfRecordSize = 21;
constexpr int kCToneRecords = 107678;   // kind 8, 40 x 4 bytes
constexpr int kDtmfRxRecords = 115696;  // kind 26, 10 x 66 bytes
constexpr int kDtmfRxRecordSize = 66;
constexpr int kChGrpRecords = 110024;  // kind 36, 16 x 4 bytes
constexpr int kLtrRecords = 113264;    // bank record E, 8 bytes
constexpr int kVexaRecords = 122134;   // bank record V, 10 bytes
constexpr int kRptRecords = 113328;    // kind 25, 160 x 10 bytes
constexpr int kRptEntries = 160;

// Every fixed address below is an offset into an image of this size. Several passes go through
// Bytes() with plain pointer arithmetic, so this check has to come before them.
bool IsDocSize(const cmcEeprom& image) {
    return image.Size() == places::kDocumentSize;
}

uint8_t Byte(const cmcEeprom& image, int address) {
    return image.GetByte(address);
}

// Copies n bytes at the same place from the default image.
void FromDefault(cmcEeprom& image, const cmcEeprom& def, int address, int n) {
    // The source address is computed without a check here, so the default image must have the
    // document size; ConvertImage refuses to start otherwise.
    image.WriteBlock(address, def.Bytes() + address, n);
}

// Takes the masked bits of one byte from the default image.
void BitsFromDefault(cmcEeprom& image, const cmcEeprom& def, int address, uint8_t mask) {
    // A set mask bit selects the default image, a clear one keeps the image. With image byte 0x5A,
    // default 0xC3 and mask 0xF0 the result is 0x0A | 0xC0 = 0xCA.
    const uint8_t b = Byte(image, address);
    image.SetByte(address, static_cast<uint8_t>((b & ~mask) | (Byte(def, address) & mask)));
}

// Zero counts as not set here. A byte whose default is also 0 stays 0.
void ByteFromDefaultWhenZero(cmcEeprom& image, const cmcEeprom& def, int address) {
    if (Byte(image, address) == 0) image.SetByte(address, Byte(def, address));
}

// ---- Banks of this image ----

int BankCount(const cmcEeprom& image, int bank) {
    return GetBE16(image, places::kBankChannelCounts + 2 * bank);
}

// Banks lie back to back in the channel table, so a bank starts at the sum of the counts before
// it: counts 10, 0, 5 give starts 0, 10, 10. Passing kBanks gives the sum of all counts. Changing
// one count therefore moves every later bank.
int BankFirst(const cmcEeprom& image, int bank) {
    int first = 0;
    for (int b = 0; b < bank; ++b) first += BankCount(image, b);
    return first;
}

int TotalChannels(const cmcEeprom& image) {
    // The stored counts can add up to more than the table holds, so the total is limited before it
    // bounds a loop over channels.
    return std::min(BankFirst(image, kBanks), kChannels);
}

// The bank that holds channel i, kNoBank when none.
int BankOf(const cmcEeprom& image, int channel) {
    int first = 0;
    for (int b = 0; b < kBanks; ++b) {
        const int count = BankCount(image, b);
        // An empty bank can never match, because its range has no channel in it. With counts 10,
        // 0, 5 channel 10 belongs to bank 2, not to the empty bank 1.
        if (channel >= first && channel < first + count) return b;
        first += count;
    }
    return kNoBank;
}

bool BankBit(const cmcEeprom& image, int list, int bank) {
    // The range test comes first so that the result of BankOf can be passed on directly: a channel
    // without a bank is neither of the two special types.
    return bank >= 0 && bank < kBanks && imgbits::TestListBit(image, list, bank);
}
bool IsVexa(const cmcEeprom& image, int bank) {
    return BankBit(image, places::kBankVexaBits, bank);
}
bool IsTypeB(const cmcEeprom& image, int bank) {
    return BankBit(image, places::kBankTypeBBits, bank);
}

// The repeater entries of all banks share one table, with the lists one behind the other. The
// first entry of a bank is the sum of the list lengths before it, as BankFirst does for channels.
int RptListFirst(const cmcEeprom& image, int bank) {
    int first = 0;
    for (int b = 0; b < bank; ++b) first += ImageBankListCount(image, b, kKindRpt);
    return first;
}

// ---- Raw channel bits that the bank mirrors move (the channel encoder would replace them) ----

int ChannelA(int i) {
    // A channel's data is spread over separate arrays with their own record sizes; these three
    // give the address of channel i in each. The caller keeps i below kChannels.
    return places::kChannelA + places::kChannelASize * i;
}
int ChannelB(int i) {
    return places::kChannelB + places::kChannelBSize * i;
}
int ChannelG(int i) {
    return places::kChannelG + places::kChannelGSize * i;
}

// ---- Records ----

struct Span {
    int offset;
    int length;
};

// Normalising a record: every field its kind encodes keeps the image's value, every other bit
// of the named bytes comes from the default image. A kind without a codec keeps its bytes, since
// nothing would write its fields back.
void NormaliseRecord(cmcEeprom& image, const cmcEeprom& def, ChKind kind, int index,
                     std::initializer_list<Span> spans) {
    // The order matters: the fields are decoded while the image still holds its own bytes, then
    // the default bytes overwrite them, and Store puts the fields back on top. Decoding after the
    // copy would lose the image's values.
    if (!IsCodedKind(kind) || !IsIndexInKindRange(kind, index)) return;
    datCh record(&image);
    record.Decode(kind, index);
    for (const Span& s : spans) FromDefault(image, def, s.offset, s.length);
    record.Store();
}

// A 5-tone code reference as the profile keeps it: the number minus one, 0x7FFF for none.
int CodeToProfile(int code) {
    // Code 1 is kept as 0 and code 5 as 4, which leaves 0 free to be a real code; no code becomes
    // 0x7FFF. CodeFromProfile reverses this.
    return code == 0 ? 0x7FFF : (code - 1) & 0x7FFF;
}
int CodeFromProfile(int stored) {
    return stored == 0x7FFF ? 0 : stored + 1;
}

void RaiseProfileCount(cmcEeprom& image, ChKind kind, int entry) {
    // The count must reach past the highest entry in use, so filling entry 4 needs a count of 5.
    // It is raised but never lowered here, and entries skipped below it keep their own on or off
    // state.
    if (ImageProfileCount(image, kind) < entry + 1) ImageSetProfileCount(image, entry + 1, kind);
}

// Marks a digital profile entry that is not yet in use with the channel's digital fields.
void FillDigitalProfile(cmcEeprom& image, ChKind kind, int entry, const datCh& ch) {
    if (!IsIndexInKindRange(kind, entry)) return;
    datCh profile(&image);
    profile.Decode(kind, entry);
    // The first channel that names an entry decides its content. Later channels with the same
    // number change nothing, even if their fields differ.
    if (profile.ProfOn) return;
    profile.ProfOn = 1;
    profile.ChangeCallType = ch.ChangeCallType;
    profile.IndList = ch.IndList;
    profile.TgList = ch.TgList;
    profile.Store();
    RaiseProfileCount(image, kind, entry);
}

void TakeDigitalProfile(cmcEeprom& image, ChKind kind, int entry, datCh& ch) {
    // Unlike the fill, this does not look at ProfOn, so an entry that is off is copied as well.
    // The channel changes only in memory; the caller stores it.
    if (!IsIndexInKindRange(kind, entry)) return;
    datCh profile(&image);
    profile.Decode(kind, entry);
    ch.ChangeCallType = profile.ChangeCallType;
    ch.IndList = profile.IndList;
    ch.TgList = profile.TgList;
}

// The signalling fields that an analog channel and its profile share, and the 5-tone fields,
// whose code references the profile keeps as the number minus one.
void CopySignallingFields(datCh& to, const datCh& from) {
    to.Log = from.Log;
    to.Call = from.Call;
    to.PTT = from.PTT;
    to.ChMuteLmr = from.ChMuteLmr;
    to.Moni = from.Moni;
    to.Sel = from.Sel;
    to.MdcSystem = from.MdcSystem;
    to.SigTypeBits = from.SigTypeBits;
}

// One field list serves both directions. The caller passes CodeToProfile when filling a profile
// and CodeFromProfile when reading one, so a field added here is carried both ways.
void CopyFiveToneFields(datCh& to, const datCh& from, int (*code)(int)) {
    to.Pos = from.Pos;
    to.Form = from.Form;
    to.RptC = code(from.RptC);
    to.StnC = code(from.StnC);
    to.IdC = code(from.IdC);
    to.RptL = from.RptL;
    to.StnL = from.StnL;
    to.IdL = from.IdL;
    to.MskRxCNo = from.MskRxCNo;
    to.RxCNo = from.RxCNo;
}

// The analog signalling profile that an analog channel names, with its 2-tone and 5-tone
// records (the profile record writes them while the model has those options).
void FillAnalogProfile(cmcEeprom& image, const ConvertContext& c, const datCh& ch) {
    // The channel's profile number is used as an index, so one outside the kind's range leaves the
    // image alone. As with the digital profiles, an entry already on is not touched.
    if (!IsIndexInKindRange(kKindAnaProfSignaling, ch.AnaProf)) return;
    datCh p(&image);
    p.Decode(kKindAnaProfSignaling, ch.AnaProf);
    if (p.ProfOn) return;
    p.ProfOn = 1;
    CopySignallingFields(p, ch);
    p.AnaSig = ch.AnaSig;  // any value but 1..3 is stored as 0
    if (c.options.Opt2T5T && c.options.Opt2Tone) {
        // The same shift by one as for the 5-tone codes: code 3 is kept as 2, and no code as
        // 0x7FFF.
        p.TwoToneCode = ch.TwoToneCode == 0 ? 0x7FFF : (ch.TwoToneCode - 1) & 0xFFFF;
        p.RxCNo = ch.RxCNo;
    }
    if (c.options.Opt2T5T && c.options.Opt5Tone) CopyFiveToneFields(p, ch, CodeToProfile);
    p.Store();
    RaiseProfileCount(image, kKindAnaProfSignaling, ch.AnaProf);
}

void TakeAnalogProfile(cmcEeprom& image, const ConvertContext& c, datCh& ch) {
    if (!IsIndexInKindRange(kKindAnaProfSignaling, ch.AnaProf)) return;
    datCh p(&image);
    p.Decode(kKindAnaProfSignaling, ch.AnaProf);
    CopySignallingFields(ch, p);
    ch.AnaSig = c.options.Opt5Tone ? 1 : 0;
    if (c.options.Opt2T5T && c.options.Opt2Tone) {
        ch.TwoToneCode = CodeFromProfile(p.TwoToneCode);
        ch.RxCNo = p.RxCNo;
    }
    if (c.options.Opt2T5T && c.options.Opt5Tone) CopyFiveToneFields(ch, p, CodeFromProfile);
}

// ---- Steps of the common part ----

void RepairHeader(cmcEeprom& image, const cmcEeprom& def) {
    FromDefault(image, def, 128, 3);
    FromDefault(image, def, 178, 3);
    // Byte 248 serves as the test for the whole group: when it is 0, bytes 244 to 248 and the low
    // half of byte 249 are replaced together, so that old and default values are not mixed.
    if (Byte(image, 248) == 0) {
        FromDefault(image, def, 244, 5);
        BitsFromDefault(image, def, 249, 0x0F);
    }
    // Each of these two blocks of 256 bytes must begin with the word 0x9999. Without it the whole
    // block is taken from the default image.
    if (GetBE16(image, 512) != 0x9999) FromDefault(image, def, 512, 256);
    if (GetBE16(image, 768) != 0x9999) FromDefault(image, def, 768, 256);
    // Byte 822 holds two halves, each guarding three bytes: the high half 816 to 818, the low half
    // 819 to 821. They lie inside the block at 768, so these tests must follow its repair and see
    // the bytes that will stay.
    if ((Byte(image, 822) & 0xF0) == 0) {
        FromDefault(image, def, 816, 3);
        BitsFromDefault(image, def, 822, 0xF0);
    }
    if ((Byte(image, 822) & 0x0F) == 0) {
        FromDefault(image, def, 819, 3);
        BitsFromDefault(image, def, 822, 0x0F);
    }
    // These twelve bytes include the maker marker at 1024 to 1031, so every converted image
    // carries the marker of the default image.
    FromDefault(image, def, 1024, 12);
}

void SetOptionBits(cmcEeprom& image, const ConvertContext& c) {
    // Each bit is on when either the program option or the radio's own option byte asks for it. A
    // radio byte of 0x44 turns on bits 6 and 2 whatever the options say. The other bits of the
    // byte are left alone.
    const uint8_t radio = c.radioOptionByte;
    SetBit(image, kOptionByte, 7, c.options.OptNxdnConv || (radio & 0x80));
    SetBit(image, kOptionByte, 6, c.options.OptNxdnSst || (radio & 0x40));
    SetBit(image, kOptionByte, 2, c.options.OptMdc || (radio & 0x04));
    SetBit(image, kOptionByte, 1, c.options.OptTolq || (radio & 0x02));
}

void SetPowerOnChannel(cmcEeprom& image, ChKind kind) {
    // The first channel in use, or the first one in use that is not inhibited.
    datCh ch(&image);
    // An inhibited channel is only a stand-by until a better one turns up. If channel 1 is in use
    // but inhibited and channel 4 is in use and free, 1 is written first, then 4, and the search
    // ends. With no channel in use nothing is written, so the caller puts the default there
    // beforehand.
    bool found = false;
    for (int i = 0; i < kChannels; ++i) {
        ch.Decode(kind, i);
        if (!ch.InUse) continue;
        if (!found || !ch.Inhibit) SetBE16(image, kPowerOnChannel, i);
        found = true;
        if (!ch.Inhibit) return;
    }
}

void SetPowerOnScanAndDtmf(cmcEeprom& image, const cmcEeprom& def) {
    // The two bytes include the power-on scan list, so the default stands when the search below
    // finds no list. The low half of byte 8 of a scan record must be non-zero for the list to
    // count; the DTMF search does the same with byte 20 of its records.
    FromDefault(image, def, 72162, 2);
    for (int k = 0; k < places::kScanListCount; ++k) {
        if ((Byte(image, kScanRecords + kScanRecordSize * k + 8) & 0x0F) != 0) {
            image.SetByte(kPowerOnScan, static_cast<uint8_t>(k));
            break;
        }
    }
    FromDefault(image, def, kPowerOnDtmf, 1);
    for (int k = 0; k < 8; ++k) {
        if (Byte(image, kDtmfRecords + kDtmfRecordSize * k + 20) != 0) {
            image.SetByte(kPowerOnDtmf, static_cast<uint8_t>(k));
            break;
        }
    }
}

void RepairSignallingBits(cmcEeprom& image, const cmcEeprom& def) {
    const int low = Byte(image, 72150) & 0x0F;
    // The low half of byte 72150 is repeated in both halves of the next byte: 0x35 gives 0x55.
    image.SetByte(72151, static_cast<uint8_t>(low << 4 | low));
    BitsFromDefault(image, def, 72166, 0xEF);  // bits 7, 6, 5 and 3..0
    BitsFromDefault(image, def, 72167, 0xF3);  // bits 7..4 and 1..0
    BitsFromDefault(image, def, 72168, 0x8B);  // bits 7, 3 and 1..0
    // Bit 3 of byte 72168 has just been taken from the default image, and this loop can only turn
    // it on. One of the six entries is enough, if its top bit is set and its second byte is 1 to
    // 5. Running it before the default copy would lose the result.
    for (int k = 0; k < 6; ++k) {
        const int e = 110012 + 2 * k;
        const int second = Byte(image, e + 1);
        if (TestBit(image, e, 7) && second >= 1 && second <= 5) SetBit(image, 72168, 3, true);
    }
}

// The first usable channel group: a channel that is in use or not inhibited, a scan list that
// scans, or a zone that holds channels.
void SetPowerOnChannelGroup(cmcEeprom& image, const cmcEeprom& def, ChKind kind) {
    FromDefault(image, def, 72156, 2);
    FromDefault(image, def, 72165, 1);
    FromDefault(image, def, kPowerOnChGroup, 1);
    datCh ch(&image);
    // A group record is four bytes: a type in the first and a big-endian number in the last two.
    // The type decides which table the number points into, and a number beyond that table makes
    // the group unusable. The first usable group ends the search; without one the default copied
    // above stays.
    for (int m = 0; m < 16; ++m) {
        const int g = kChGrpRecords + 4 * m;
        const int type = Byte(image, g);
        const int number = GetBE16(image, g + 2);
        bool usable = false;
        if (type == 1 && number < kChannels) {
            ch.Decode(kind, number);
            usable = ch.InUse || !ch.Inhibit;
        } else if (type == 2 && number < places::kScanListCount) {
            usable = (Byte(image, kScanRecords + kScanRecordSize * number + 8) & 0x0F) != 0;
        } else if (type == 3 && number < kBanks) {
            usable = BankCount(image, number) > 0;
        }
        if (usable) {
            image.SetByte(kPowerOnChGroup, static_cast<uint8_t>(m));
            return;
        }
    }
}

// Bank start channels and the mirrors between the first channels and the bank records.
void BankStartsAndMirrors(cmcEeprom& image, int direction, ChKind kind) {
    // Start words are relative to the bank, not to the channel table. They are cleared first, so a
    // bank with no channel in use starts at 0.
    for (int b = 0; b < kBanks; ++b) SetBE16(image, kBankStartWords + 2 * b, 0);
    datCh ch(&image);
    for (int b = 0; b < kBanks; ++b) {
        const int first = BankFirst(image, b);
        const int count = BankCount(image, b);
        const bool vexa = IsVexa(image, b);
        const int ltr = kLtrRecords + 8 * b;
        const int vx = kVexaRecords + 10 * b;
        bool started = false;
        bool clear_found = false;
        bool mirrored = false;
        // The second limit is needed because the bank counts are capped only later, in
        // CapBankCounts; until then a bank can reach past the end of the channel table.
        for (int g = 0; g < count && first + g < kChannels; ++g) {
            const int i = first + g;
            ch.Decode(kind, i);
            // An unused channel is emptied of these fields and skipped, so it can be neither the
            // start of the bank nor a source for the mirrors.
            if (!ch.InUse) {
                ch.RxFreq = 0;
                ch.GrpRxId = 0;
                ch.VexaTrkUse = 0;
                ch.Store();
                continue;
            }
            // Same choice as for the power-on channel: the first channel in use, replaced by the
            // first one that is not inhibited. In a bank whose channels begin at 10, with 11
            // inhibited and 13 free, the word becomes 1 and then 3.
            if (!started || (!clear_found && !ch.Inhibit)) SetBE16(image, kBankStartWords + 2 * b, g);
            started = true;
            if (!ch.Inhibit) clear_found = true;

            const bool rpt = (ch.Attr & kAttrRptBankCh) != 0;
            const int a = ChannelA(i);
            const int bb = ChannelB(i);
            const int home = Byte(image, ChannelG(i) + 2);
            // On the way in, one channel speaks for its bank and its bits go to the bank's
            // records. On the way out, the bank's values go to each channel in use that the
            // branches below cover. A repeater channel whose home number is 0 has nothing to give,
            // so the search goes on to the next channel.
            if (direction == 0) {
                if (mirrored) continue;
                if (!rpt) {
                    if (vexa) SetBit(image, vx + 8, 1, TestBit(image, bb, 7));
                    mirrored = true;
                } else if (home != 0) {
                    SetBit(image, ltr, 1, TestBit(image, bb, 7));
                    image.SetByte(ltr + 7, static_cast<uint8_t>(home));
                    // Home numbers count from 1 within the bank's own list. If the lists of the
                    // banks before hold 25 entries, home 3 is entry 27, whose record begins 270
                    // bytes into the table. The limit below guards against a home number that
                    // leads past the table.
                    const int entry = RptListFirst(image, b) + home - 1;
                    if (entry < kRptEntries) {
                        const int r = kRptRecords + 10 * entry + 8;
                        const int nar = GetBits(image, a + 12, 7, 6);
                        const int rfpo = GetBits(image, bb, 1, 0);
                        // The two 2-bit values are spread over single bits of the entry. A nar of
                        // 2 clears bit 5 and sets bit 2; an rfpo of 1 clears bit 4 and sets bit 3.
                        // The other direction puts them together the same way, so both halves must
                        // change together.
                        SetBit(image, r, 5, nar & 1);
                        SetBit(image, r, 2, (nar >> 1) & 1);
                        SetBit(image, r, 4, (rfpo >> 1) & 1);
                        SetBit(image, r, 3, rfpo & 1);
                    }
                    mirrored = true;
                }
            } else if (rpt) {
                SetBit(image, bb, 7, TestBit(image, ltr, 1));
                const int bank_home = Byte(image, ltr + 7);
                image.SetByte(ChannelG(i) + 2, static_cast<uint8_t>(bank_home));
                const int entry = RptListFirst(image, b) + bank_home - 1;
                // Home 0 means that the bank names no entry. It is still written to the channel
                // above, but there is no record to read bits from.
                if (bank_home != 0 && entry < kRptEntries) {
                    const int r = kRptRecords + 10 * entry + 8;
                    const int nar = (TestBit(image, r, 5) ? 1 : 0) | (TestBit(image, r, 2) ? 2 : 0);
                    const int rfpo = (TestBit(image, r, 4) ? 2 : 0) | (TestBit(image, r, 3) ? 1 : 0);
                    SetBits(image, a + 12, 7, 6, nar);
                    SetBits(image, bb, 1, 0, rfpo);
                }
            } else if (vexa) {
                SetBit(image, bb, 7, TestBit(image, vx + 8, 1));
            }
        }
    }
}

void RepairMiscBits(cmcEeprom& image, const ConvertContext& c, const cmcEeprom& def) {
    image.SetByte(109930, Byte(image, 109909));
    FromDefault(image, def, 72190, 4);
    BitsFromDefault(image, def, 72194, 0xCF);
    BitsFromDefault(image, def, 106618, 0x04);
    BitsFromDefault(image, def, 106642, 0x20);

    // The default pair goes in first and the option bits over it, so bits without an option here
    // have the default value.
    FromDefault(image, def, kImageOptions, 2);
    SetBit(image, kImageOptions, 0, c.options.OptLtr);
    SetBit(image, kImageOptions, 5, c.options.OptTolq);
    SetBit(image, kImageOptions + 1, 6, c.options.Opt2Tone);
    SetBit(image, kImageOptions + 1, 5, c.options.Opt5Tone);
    SetBit(image, kImageOptions + 1, 7, c.options.OptMdc);
    SetBE16(image, kImageOptionWord, c.optionWord & 0xFFFF);

    BitsFromDefault(image, def, 106643, 0x04);
    BitsFromDefault(image, def, 106644, 0x01);
    // These two flags are derived from the texts: each is on exactly when its eight characters are
    // blank.
    SetBit(image, 106645, 5, IsBlankText(image.Bytes() + 109868, 8));
    SetBit(image, 106721, 5, IsBlankText(image.Bytes() + 109876, 8));
    // The mark bit is on when the text does not begin with '^'. RepairMarkedTexts checks the same
    // rule, and must run before this line, which would otherwise hide any disagreement.
    SetBit(image, kMarkBits, 4, Byte(image, kMarkedText1) != '^');
    SetBit(image, kMarkBits, 3, Byte(image, kMarkedText2) != '^');
}

// From the bank at which the running total passes 128 channels on, the bank counts become 0.
void CapBankCounts(cmcEeprom& image) {
    int total = 0;
    for (int b = 0; b < kBanks; ++b) {
        // The total keeps counting banks that were set to 0, so once the limit is passed every
        // later bank is emptied too, even one that would still fit. Counts 100, 40, 10 become 100,
        // 0, 0.
        total += BankCount(image, b);
        if (total > kChannels) SetBE16(image, places::kBankChannelCounts + 2 * b, 0);
    }
}

void NormaliseTables(cmcEeprom& image, const cmcEeprom& def) {
    for (int i = 0; i < 40; ++i) NormaliseRecord(image, def, kKindCTone, i, {{kCToneRecords + 4 * i, 4}});
    // Only the ten bytes from offset 8 on are rebuilt; the first eight bytes of a scan record are
    // not touched.
    for (int i = 0; i < places::kScanListCount; ++i)
        NormaliseRecord(image, def, kKindScan, i, {{kScanRecords + kScanRecordSize * i + 8, 10}});
    for (int i = 0; i < 8; ++i)
        NormaliseRecord(image, def, kKindDtmf, i, {{kDtmfRecords + kDtmfRecordSize * i, kDtmfRecordSize}});
    for (int i = 0; i < 10; ++i)
        NormaliseRecord(image, def, kKindDtmfRx, i,
                        {{kDtmfRxRecords + kDtmfRxRecordSize * i, kDtmfRxRecordSize}});
}

void NormaliseChannels(cmcEeprom& image, const cmcEeprom& def, ChKind kind) {
    datCh ch(&image);
    for (int i = 0; i < kChannels; ++i) {
        // Decoding has to come before the two copies, which wipe what it reads. A channel that is
        // not present keeps the default bytes; the others are stored back over them.
        ch.Decode(kind, i);
        FromDefault(image, def, ChannelA(i), places::kChannelASize);
        FromDefault(image, def, ChannelB(i), places::kChannelBSize);
        if (!ch.Present) continue;
        // Runs after CapBankCounts, so a channel of a bank that was emptied there has no bank any
        // more and is treated as an ordinary one.
        if (IsVexa(image, BankOf(image, i))) {
            ch.SigType = 3;
            ch.RxFreq = ch.TxFreq = 0;
            ch.GrpRxId = ch.GrpTxId = 0;
        }
        ch.Store();
    }
}

void RepairRecordBits(cmcEeprom& image, const cmcEeprom& def) {
    ByteFromDefaultWhenZero(image, def, 121183);
    for (int k = 0; k < 11; ++k) BitsFromDefault(image, def, 109112 + 68 * k + 41, 0x08);
    for (int k = 0; k < 8; ++k) {
        const int r = 110153 + 54 * k;
        FromDefault(image, def, r + 34, 1);
        BitsFromDefault(image, def, r + 35, 0xF8);
        BitsFromDefault(image, def, r + 36, 0xF8);
        BitsFromDefault(image, def, r + 37, 0x80);
        FromDefault(image, def, r + 50, 2);
    }
    for (int k = 0; k < 24; ++k) BitsFromDefault(image, def, 110913 + 12 * k + 8, 0x40);
}

void SetOwnIds(cmcEeprom& image, cmcEeprom& doc, uint32_t s) {
    // A serial of 0 means that there is none, and the IDs stay as they are.
    if (s == 0) return;
    const uint8_t switches = Byte(image, kOwnIdSwitches);
    if (switches & 0x80) {
        // The last four digits of the serial are added to a block of 10000 chosen by the high
        // byte. High byte 2 and serial 123456 give 23456. Digits 0000 count as the end of the
        // block, so serial 120000 gives 30000 and the IDs of a block run from 20001 to 30000. The
        // second ID does the same with three digits and blocks of 1000.
        const int high = Byte(image, kOwnIdHigh1) + (s % 10000 == 0 ? 1 : 0);
        const int id = (10000 * high + static_cast<int>(s % 10000)) & 0xFFFF;
        SetBE16(image, kOwnId1, id);
        // The document gets the same ID, as it can be a different image from the one being
        // converted.
        SetBE16(doc, kOwnId1, id);
    }
    if (switches & 0x40) {
        const int high = Byte(image, kOwnIdHigh2) + (s % 1000 == 0 ? 1 : 0);
        const int id = (1000 * high + static_cast<int>(s % 1000)) & 0xFFFF;
        SetBE16(image, kOwnId2, id);
        SetBE16(doc, kOwnId2, id);
    }
}

// A limit of 0, which LookupUnitIdMax returns without a usable text, rejects every value, so both
// words checked against it then come from the default image.
void RepairUnitIds(cmcEeprom& image, const cmcEeprom& def, int limit) {
    auto check = [&](int address, int max) {
        const int v = GetBE16(image, address);
        if (v < 1 || v > max) FromDefault(image, def, address, 2);
    };
    check(116362, limit);
    check(116366, limit);
    check(116364, 2000);
    check(116368, 2000);
}

void RepairDigitalBits(cmcEeprom& image, cmcEeprom& doc, const cmcEeprom& def) {
    image.SetByte(116426, Byte(image, 116409));
    // One switch bit drives two 2-bit fields, which are both 3 when it is on and 0 when it is off.
    const bool on = TestBit(doc, 116394, 3);
    SetBits(doc, 116394, 2, 1, on ? 3 : 0);
    SetBits(doc, 116425, 1, 0, on ? 3 : 0);
    if (!TestBit(doc, 116398, 2)) {
        if (TestBit(doc, 121481, 7))
            doc.SetByte(116370, 5);
        else
            FromDefault(image, def, 116370, 1);
        BitsFromDefault(image, def, 116398, 0x04);
    }
}

void TwoToneCodes(cmcEeprom& image) {
    datCh code(&image);
    for (int i = 0; i <= 10; ++i) {
        // The range check keeps the loop within the kind if it has fewer entries than the eleven
        // tried here.
        if (!IsIndexInKindRange(kKindTwoToneCode, i)) continue;
        code.Decode(kKindTwoToneCode, i);
        code.Store();
    }
}

}  // namespace

// ---- Call-list order tables ----

bool CallListSlotsUsable(const cmcEeprom& image) {
    // Only reads, so that ConvertImage can call it before it changes anything. The count may equal
    // the number of slots but not exceed it; each list must name a slot that exists, and no two
    // lists may share one, as they would then share a record. No lists at all is fine.
    if (!IsDocSize(image)) return false;
    const int n = GetBE16(image, places::kCallListCount);
    if (n > layout::kCallListSlots) return false;
    std::array<bool, layout::kCallListSlots> used{};
    for (int l = 0; l < n; ++l) {
        const int s = GetBE16(image, layout::kCallSlotTable + 2 * l);
        if (s >= layout::kCallListSlots || used[s]) return false;
        used[s] = true;
    }
    return true;
}

void RebuildCallListOrders(cmcEeprom& image, const cmcEeprom& def) {
    // Builds two tables over the same lists, each with its own key word and group bit from the
    // call record: offset 18 and bit 2 for the first, offset 20 and bit 1 for the second.
    const int n = std::min(GetBE16(image, places::kCallListCount), layout::kCallListSlots);
    for (int order = 0; order < 2; ++order) {
        std::vector<OrderEntry> entries(n);
        for (int l = 0; l < n; ++l) {
            // Slots were checked before anything changed (CallListSlotsUsable).
            const int s =
                std::min(GetBE16(image, layout::kCallSlotTable + 2 * l), layout::kCallListSlots - 1);
            const int r = layout::kCallRecords + layout::kCallRecordSize * s;
            OrderEntry& e = entries[l];
            // The entry carries the number of the list, not the record slot s that its key was
            // read from. The order tables therefore name lists, and a reader must go through the
            // slot table to reach a record.
            e.slot = static_cast<uint16_t>(l);
            e.key = static_cast<uint32_t>(GetBE16(image, r + (order == 0 ? 18 : 20)));
            e.group = TestBit(image, r + 25, order == 0 ? 2 : 1) ? 1 : 0;
            e.flag = TestBit(image, r + 25, 7) ? 1 : 0;
        }
        int counted = n;
        SortOrderTable(entries, counted, 1);
        const int area = kCallOrders[order];
        FromDefault(image, def, area, 2 * layout::kCallListSlots);
        // Places behind the last list are filled with kCallListSlots, one more than the highest
        // valid number, so they cannot be taken for a list.
        for (int m = 0; m < layout::kCallListSlots; ++m)
            SetBE16(image, area + 2 * m, m < n ? entries[m].slot : layout::kCallListSlots);
        if (order == 0) SetBE16(image, kCallOrderCount, counted);
    }
}

// ---- Load passes ----

void RepairMarkedTexts(cmcEeprom& image, const cmcEeprom& def) {
    // Bit and text disagree when the bit is on although the text begins with '^', or off although
    // it does not. Either way both are set to the marked state: bit off, '^' in front.
    if (TestBit(image, kMarkBits, 4) == (Byte(image, kMarkedText1) == '^')) {
        SetBit(image, kMarkBits, 4, false);
        image.SetByte(kMarkedText1, '^');
    }
    if (TestBit(image, kMarkBits, 3) == (Byte(image, kMarkedText2) == '^')) {
        // The sixteen bytes copied include the one at kMarkedText2, so the '^' has to be written
        // after the copy.
        FromDefault(image, def, 106697, 16);
        SetBit(image, kMarkBits, 3, false);
        image.SetByte(kMarkedText2, '^');
    }
}

void UseChannelDigitalProfile(cmcEeprom& image, const datCh& channel) {
    // The bank type decides before the channel's own signalling does: a channel in such a bank
    // fills an entry of the other profile kind whatever it uses.
    if (IsVexa(image, BankOf(image, channel.Index))) {
        FillDigitalProfile(image, kKindDigiProfSst, channel.DigiProfSst, channel);
    } else if (channel.UsesDigSignal()) {
        FillDigitalProfile(image, kKindDigiProfConv, channel.DigiProfConv, channel);
    }
}

void ChannelsToProfiles(cmcEeprom& image, const ConvertContext& c) {
    datCh ch(&image);
    // The channels must still hold their own fields at this point. Channels are taken in ascending
    // order, so the lowest one that names a profile entry fills it.
    const int total = TotalChannels(image);
    for (int i = 0; i < total; ++i) {
        ch.Decode(c.channelKind, i);
        if (!ch.InUse) continue;
        UseChannelDigitalProfile(image, ch);
        if (!IsVexa(image, BankOf(image, i)) && ch.UsesAnalogSignal()) FillAnalogProfile(image, c, ch);
    }
}

// ---- Save passes ----

void JoinBankFields(cmcEeprom& image) {
    if (!IsDocSize(image)) return;
    uint8_t* bytes = image.Bytes();
    for (int b = 0; b < kBanks; ++b) {
        uint8_t* record = bytes + places::kBankRecords + places::kBankRecordSize * b;
        // The document keeps these fields twice, one set per bank type, and the record has room
        // for one. The bank's type picks the set: for bank 2 of that type the first word comes
        // from 137194 + 4 and goes to record bytes 42 and 43, high byte first.
        const int copy = IsVexa(image, b) ? 1 : 0;
        const int words[3][2] = {{137178, 137194}, {137210, 137242}, {137226, 137258}};
        for (int w = 0; w < 3; ++w) {
            const int v = GetBE16(image, words[w][copy] + 2 * b);
            record[42 + 2 * w] = static_cast<uint8_t>(v >> 8);
            record[43 + 2 * w] = static_cast<uint8_t>(v);
        }
        const uint8_t* list = bytes + (copy ? 137530 : 137274) + 32 * b;
        std::copy(list, list + 32, record + 8);
        const uint8_t* on = bytes + (copy ? 137802 : 137786) + 2 * b;
        std::copy(on, on + 2, record + 40);
    }
}

void DropTrunkChannelsFromScans(cmcEeprom& image) {
    if (!IsDocSize(image)) return;
    auto in_type_b = [&](int channel) {
        // The numbers tested come partly straight from scan records, so anything outside the
        // channel table has to answer false.
        return channel >= 0 && channel < kChannels && IsTypeB(image, BankOf(image, channel));
    };
    const int total = TotalChannels(image);
    for (int i = 0; i < total; ++i) {
        if (!in_type_b(i)) continue;
        for (int k = 0; k < places::kScanListCount; ++k)
            imgbits::SetListBit(image, places::kScanLists + places::kScanListSize * k, i, false);
        SetBit(image, ChannelB(i) + 1, 1, false);
        // Valid list numbers end one below kScanListCount, so this value names no scan list.
        image.SetByte(ChannelA(i) + 13, places::kScanListCount);
        SetBit(image, ChannelB(i), 5, true);
    }
    // A fixed priority channel in such a bank (by its number, or the image-wide priority channel
    // of the selector) is given up.
    for (int k = 0; k < places::kScanListCount; ++k) {
        const int r = kScanRecords + kScanRecordSize * k;
        if (GetBits(image, r + 10, 3, 0) == 2 &&
            (in_type_b(GetBE16(image, r + 14)) || in_type_b(GetBE16(image, places::kRefWord1))))
            SetBits(image, r + 10, 3, 0, 1);
        if (GetBits(image, r + 11, 7, 4) == 2 &&
            (in_type_b(GetBE16(image, r + 16)) || in_type_b(GetBE16(image, places::kRefWord2))))
            SetBits(image, r + 11, 7, 4, 0);
    }
}

void ClearVexaChannelFrequencies(cmcEeprom& image) {
    if (!IsDocSize(image)) return;
    for (int i = 0; i < kChannels; ++i) {
        // The loop covers the whole table, but channels behind the last bank have no bank and are
        // skipped here.
        if (!IsVexa(image, BankOf(image, i))) continue;
        const int a = ChannelA(i);
        SetBits(image, a + 12, 1, 0, 3);
        // Bit 7 of the first byte is kept; the other 31 bits of the four-byte value are cleared.
        // The value at offset 4 is treated the same way.
        image.SetByte(a, Byte(image, a) & 0x80);
        image.SetByte(a + 4, Byte(image, a + 4) & 0x80);
        for (int k : {1, 2, 3, 5, 6, 7}) image.SetByte(a + k, 0);
        image.SetByte(ChannelG(i), 0);
        image.SetByte(ChannelG(i) + 1, 0);
    }
}

void ProfilesToChannels(cmcEeprom& image, const ConvertContext& c) {
    datCh ch(&image);
    const int total = TotalChannels(image);
    for (int i = 0; i < total; ++i) {
        ch.Decode(c.channelKind, i);
        if (!ch.InUse) continue;
        if (IsVexa(image, BankOf(image, i))) {
            TakeDigitalProfile(image, kKindDigiProfSst, ch.DigiProfSst, ch);
        } else if (ch.UsesDigSignal()) {
            TakeDigitalProfile(image, kKindDigiProfConv, ch.DigiProfConv, ch);
        }
        // A channel can use both kinds of signalling, so this is a separate test and not a branch
        // of the one above. The two copies fill the channel in memory and one Store writes them
        // together.
        if (ch.UsesAnalogSignal()) TakeAnalogProfile(image, c, ch);
        ch.Store();
    }
}

// ---- The whole conversion ----

ConvertContext HostConvertContext() {
    // Without a host the context keeps its initial values. The pointers set below refer to the
    // host's own images, so a context must not outlive the host or be kept across a change of
    // them.
    ConvertContext c;
    DocumentHost* host = GetDocumentHost();
    if (host == nullptr) return c;
    c.defaultImage = &host->DefaultImage();
    c.document = &host->DocumentImage();
    c.altModel = &host->AltModelFlags();
    c.options = host->Options();
    c.optionWord = host->ModelOptionWord();
    c.radioOptionByte = host->ModelInfo()[104];
    // Only the low 24 bits of the serial are used, and SetOwnIds works with its last decimal
    // digits.
    c.serial = host->RadioSerial() & 0xFFFFFF;
    c.channelKind = ChannelKindOfVariant(host->ModelType());
    c.pack = pack::HostPackContext();
    c.unitIdMax = LookupUnitIdMax();
    return c;
}

int LookupUnitIdMax() {
    // An absent or non-numeric text gives 0.
    const auto text = TheGTex().TryLookup("GI_AppUnitIdMax", 0);
    if (!text) return 0;
    std::string_view digits = *text;
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
    int value = 0;
    // from_chars does not skip blanks, hence the loop above. It stops at the first character that
    // is not a digit, so "2000 max" gives 2000, while a number too large for an int is an error
    // and gives 0.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc{}) return 0;
    return value;
}

ConvertResult ConvertImage(cmcEeprom& image, int direction, const ConvertContext& c) {
    if ((direction != 0 && direction != 1) || !IsDocSize(image) || c.defaultImage == nullptr ||
        !IsDocSize(*c.defaultImage))
        return ConvertResult::Unusable;
    const cmcEeprom& def = *c.defaultImage;
    // Some settings are kept in the document rather than in the image being converted. When no
    // document of the right size is given, both names mean the same image.
    cmcEeprom& doc = (c.document != nullptr && IsDocSize(*c.document)) ? *c.document : image;

    // Everything is checked before anything changes: a damaged slot table refuses the image.
    if (direction == 0) {
        // Unpacking works on a copy, so an image whose slot table turns out damaged is returned
        // exactly as it came.
        cmcEeprom unpacked(image);
        pack::Dynamic2Static(unpacked, c.pack);
        if (!CallListSlotsUsable(unpacked)) return ConvertResult::Unusable;
        image = unpacked;
        RepairMarkedTexts(image, def);
        ChannelsToProfiles(image, c);
        if (c.altModel) *c.altModel = AltModelState{};
    } else if (!CallListSlotsUsable(image)) {
        return ConvertResult::Unusable;
    }

    RepairHeader(image, def);
    SetOptionBits(image, c);
    FromDefault(image, def, 2296, 8);
    FromDefault(image, def, 72158, 1);
    FromDefault(image, def, kPowerOnChannel, 2);
    // The default word goes in just before this call and stays when no channel is in use.
    SetPowerOnChannel(image, c.channelKind);
    SetPowerOnScanAndDtmf(image, def);
    RepairSignallingBits(image, def);
    SetPowerOnChannelGroup(image, def, c.channelKind);
    // Must run before NormaliseChannels, which rebuilds the channel records from what they hold at
    // that time, and before CapBankCounts changes where banks begin.
    BankStartsAndMirrors(image, direction, c.channelKind);
    RepairMiscBits(image, c, def);
    CapBankCounts(image);
    BlankInvalidChars(image.Bytes() + 106912, 16);
    BlankInvalidChars(image.Bytes() + 106928, 16);
    NormaliseTables(image, def);
    // Comes before NormaliseChannels so that its decoding already sees the cleared frequencies.
    if (direction == 1) ClearVexaChannelFrequencies(image);
    NormaliseChannels(image, def, c.channelKind);
    RepairRecordBits(image, def);
    if (direction == 0)
        doc.SetByte(106747, Byte(doc, 110617));
    else
        doc.SetByte(110617, Byte(doc, 106747));
    // Looks at the first word of each of 64 four-byte entries and fills in the default only where
    // it is 0. The second word is not touched.
    for (int k = 0; k < 64; ++k) {
        const int w = 121184 + 4 * k;
        if (GetBE16(image, w) == 0) FromDefault(image, def, w, 2);
    }
    SetOwnIds(image, doc, c.serial);
    ByteFromDefaultWhenZero(image, def, 116406);
    if (direction == 1) SetBit(image, 116394, 2, TestBit(image, 116394, 3));
    RepairUnitIds(image, def, c.unitIdMax);
    RepairDigitalBits(image, doc, def);
    for (int a = 121440; a <= 121450; ++a)
        if (a != 121447) ByteFromDefaultWhenZero(image, def, a);
    RebuildCallListOrders(image, def);
    FromDefault(image, def, 102260, 256);

    ConvertResult result = ConvertResult::Done;
    if (direction == 1) {
        // The save passes read and write tables at their document addresses, so all of them come
        // before PackImage.
        TwoToneCodes(image);
        JoinBankFields(image);
        DropTrunkChannelsFromScans(image);
        ProfilesToChannels(image, c);
        if (c.altModel) *c.altModel = AltModelState{};
        // An image that does not fit is reported after the passes have already changed it, so on
        // Overflow the caller must not expect its old content back.
        if (pack::PackImage(image, c.pack) != 0) result = ConvertResult::Overflow;
    }
    image.SetByte(109860, 0);
    FromDefault(image, def, 109861, 1);
    return result;
}

}  // namespace convert
