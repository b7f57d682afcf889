/*
 * Turns one bank's repeater list into the bytes of a small file and rebuilds a bank's list from
 * such bytes. Writing reads the bank values and the pool records and packs the decoded settings
 * into two flag bytes per entry. Reading first brings both header forms into one FileList with
 * limited values, then checks the room, sets the new count, adjusts the number of records and
 * fills them one by one. The two flag bytes are packed and unpacked in separate functions, so a
 * change to a bit on one side needs the same change on the other.
 */
#include "mainwin/repeaterfile.h"

#include <algorithm>

#include "cells/cellsupport.h"
#include "common/cmcEeprom.h"
#include "image/imageops.h"
#include "image/listops.h"

namespace rptfile {

namespace {

// Bank values of the LTR lists (8-byte bank records) and of the VEXA lists (10-byte records).
constexpr int kLtrBankArea = 113264;  // bit 7
// These are the addresses for bank 0; a bank's own lie 8 bytes further per bank. For bank 2 the
// home repeater is at 113271 + 16 = 113287.
constexpr int kLtrBankH1 = 113271;
constexpr int kVexaBankH1 = 122140;
constexpr int kVexaBankH2 = 122141;
constexpr int kVexaBankArea = 122142;  // bit 7
// The record pools.
constexpr int kLtrRecords = 113328;
constexpr int kVexaRecords = 122214;

// The index counts through the whole pool, not within a bank, so callers add BankListFirst. Index
// 3 gives 113328 + 30 = 113358 for LTR and 122214 + 30 = 122244 for VEXA.
int RecordAddress(ChKind kind, int index) {
    return (kind == kKindVexaRpt ? kVexaRecords : kLtrRecords) + kEntrySize * index;
}

int PoolSize(ChKind kind) { return kind == kKindRpt ? 160 : kind == kKindVexaRpt ? 240 : 0; }

// An address outside the image reads as 0, and the two setters below ignore one, so a small image
// gives empty values instead of a stray access.
int Byte(const cmcEeprom& image, int at) { return image.IsValidAddress(at) ? image.GetByte(at) : 0; }

// Bit 7 shares its byte with other data, so the lower seven bits are kept: 0x25 with the bit on
// becomes 0xA5.
void SetAreaBit(cmcEeprom& image, int at, int on) {
    if (!image.IsValidAddress(at)) return;
    image.SetByte(at, static_cast<uint8_t>((image.GetByte(at) & 0x7F) | (on ? 0x80 : 0)));
}

void SetByte(cmcEeprom& image, int at, int value) {
    if (image.IsValidAddress(at)) image.SetByte(at, static_cast<uint8_t>(value));
}

}  // namespace

BankValues ReadBankValues(const cmcEeprom& image, int bank, ChKind kind) {
    BankValues v;
    if (kind == kKindRpt) {
        v.area = (Byte(image, kLtrBankArea + 8 * bank) >> 7) & 1;
        v.h1 = Byte(image, kLtrBankH1 + 8 * bank);
    } else if (kind == kKindVexaRpt) {
        v.area = (Byte(image, kVexaBankArea + 10 * bank) >> 7) & 1;
        v.h1 = Byte(image, kVexaBankH1 + 10 * bank);
        v.h2 = Byte(image, kVexaBankH2 + 10 * bank);
    }
    return v;
}

void WriteBankValues(cmcEeprom& image, int bank, ChKind kind, const BankValues& values) {
    if (kind == kKindRpt) {
        SetByte(image, kLtrBankH1 + 8 * bank, values.h1);
        SetAreaBit(image, kLtrBankArea + 8 * bank, values.area & 1);
    } else if (kind == kKindVexaRpt) {
        SetByte(image, kVexaBankH1 + 10 * bank, values.h1);
        SetByte(image, kVexaBankH2 + 10 * bank, values.h2);
        SetAreaBit(image, kVexaBankArea + 10 * bank, values.area & 1);
    }
}

// The codes differ from the record's values: 1 is filed as 2, 2 as 3 and 3 as 0, and
// RfPowerFromCode turns these back. The mask keeps the index inside the table.
int RfPowerToCode(int value) {
    static constexpr int kCodes[] = {0, 2, 3, 0};
    return kCodes[value & 3];
}

int RfPowerFromCode(int code) {
    static constexpr int kValues[] = {3, 0, 1, 2};
    return kValues[code & 3];
}

// The buffer starts zeroed, and an empty or unreachable record is skipped. Its entry stays all
// zero but keeps its place, so the numbers of later entries and the home repeater numbers still
// fit.
std::vector<uint8_t> BuildRepeaterFileData(cmcEeprom& image, int bank, ChKind kind) {
    const int n = BankListCount(bank, kind);
    std::vector<uint8_t> data(static_cast<size_t>(kHeaderSize + kEntrySize * n), 0);
    data[0] = kHeaderSize;
    data[1] = static_cast<uint8_t>(n);
    if (kind == kKindRpt || kind == kKindVexaRpt) {
        const BankValues v = ReadBankValues(image, bank, kind);
        data[2] = static_cast<uint8_t>(v.area);
        data[3] = static_cast<uint8_t>(v.h1);
        data[4] = static_cast<uint8_t>(kind == kKindVexaRpt ? v.h2 : 0);
    }
    const int first = BankListFirst(bank, kind);
    datCh record(&image);
    for (int i = 0; i < n; ++i) {
        uint8_t* entry = data.data() + kHeaderSize + kEntrySize * i;
        const int at = RecordAddress(kind, first + i);
        if (!image.IsValidRange(at, kEntrySize)) continue;
        bool empty = true;
        // The first four bytes are the receive frequency; zero there marks an unused record.
        for (int k = 0; k < 4; ++k) empty = empty && image.GetByte(at + k) == 0;
        if (empty) continue;
        for (int k = 0; k < 8; ++k) entry[k] = image.GetByte(at + k);
        record.Decode(kind, first + i);
        const int code = RfPowerToCode(record.RptRfPo);
        if (kind == kKindVexaRpt) {
            // VEXA entries carry fixed flags around the power code. Code 2 gives 0x06 | 0x10 =
            // 0x16.
            entry[8] = static_cast<uint8_t>(0x06 | (code << 3));
            entry[9] = 0x01;
        } else {
            // Bits 0 and 1 hold the data flags, bit 2 the low bit of RptNar and bits 3 and 4 the
            // power code. RptRxDat 1, RptTxDat 0, RptNar 1 and code 2 give 1 + 4 + 16 = 0x15.
            entry[8] = static_cast<uint8_t>((record.RptRxDat & 1) | (record.RptTxDat & 1) << 1 |
                                            (record.RptNar & 1) << 2 | code << 3);
            // The high bit of RptNar goes to bit 7, and bit 0 is the inverse of RptPhone: RptNar 2
            // without phone gives 0x81.
            entry[9] = static_cast<uint8_t>(((record.RptNar >> 1) & 1) << 7 | (record.RptPhone ? 0 : 1));
        }
    }
    return data;
}

FileList ReadFileList(const cmcEeprom& loaded, int map_rev, ChKind kind) {
    FileList f;
    f.older = map_rev == 3;
    if (f.older) {
        f.count = Byte(loaded, 4);
        f.bank.h1 = Byte(loaded, 1);
        f.bank.area = Byte(loaded, 0) & 1;
        f.first_entry = kV3FirstEntry;
        f.count = std::min(f.count, kV3Entries);
    } else {
        f.first_entry = Byte(loaded, 0);
        f.count = Byte(loaded, 1);
        f.bank.area = Byte(loaded, 2) & 1;
        f.bank.h1 = Byte(loaded, 3);
        f.bank.h2 = Byte(loaded, 4);
        f.mark3 = Byte(loaded, 5);
        f.mark4 = Byte(loaded, 6);
    }
    const int cap = BankListCapacity(kind);
    f.count = std::min(f.count, cap);
    // A home repeater number beyond the capacity cannot name an entry, so it becomes 0, meaning
    // none.
    if (f.bank.h1 > cap) f.bank.h1 = 0;
    if (f.bank.h2 > cap) f.bank.h2 = 0;
    return f;
}

bool ApplyRepeaterFile(cmcEeprom& document, const cmcEeprom& templ, const cmcEeprom& loaded, int map_rev,
                       ChKind kind, int bank, int* old_count, int* new_count) {
    const FileList f = ReadFileList(loaded, map_rev, kind);
    const int old = BankListCount(bank, kind);
    const int cap = BankListCapacity(kind);
    // Eight banks' worth of capacity less the records in use is what the pool has left, and
    // FindAllowedCount turns that into what this bank may add. With 12 old entries and 5 allowed,
    // a file of 17 passes and one of 18 is refused.
    const int free = cells::FindAllowedCount(kind == kKindVexaRpt ? 37 : 31, cap * 8 - BankListTotal(kind), bank);
    if (old_count) *old_count = old;
    if (new_count) *new_count = old;
    if (f.count > old + free) return false;

    // The count is set first and then read back with the first index; the loops below work from
    // these fresh values and the old count.
    SetBankListCount(bank, f.count, kind);
    const int first = BankListFirst(bank, kind);
    const int now = BankListCount(bank, kind);
    BankValues values = f.bank;
    if (kind != kKindVexaRpt) values.h2 = 0;
    WriteBankValues(document, bank, kind, values);
    int changes = 0;
    const int pool = PoolSize(kind);
    // The index stays fixed in each loop. Going from 5 to 3 entries deletes twice at first + 3,
    // and going from 3 to 5 inserts twice at first + 3.
    for (int k = now; k < old; ++k) DeleteListEntry(document, templ, pool, kind, first + now, bank + 1, changes);
    for (int k = old; k < now; ++k) InsertListEntry(document, templ, pool, kind, first + old, bank + 1, changes);

    datCh record(&document);
    const int entries = std::min(now, f.count);
    for (int i = 0; i < entries && (!f.older || i < kV3Entries); ++i) {
        // The reset comes before the empty test, so an all-zero entry leaves a plain template
        // record instead of the bank's former one.
        ResetRecordFromTemplate(document, templ, kind, first + i, changes);
        const int at = f.first_entry + kEntrySize * i;
        if (!loaded.IsValidRange(at, kEntrySize)) break;
        const uint8_t* e = loaded.Bytes() + at;
        if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0) continue;
        record.Decode(kind, first + i);
        auto be32 = [](const uint8_t* b) {
            // The top byte is widened to unsigned before its shift, since it could reach the sign
            // bit. Bytes 08 F0 D1 80 give 150000000.
            return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
        };
        record.RptRxFreq = be32(e);
        record.RptTxFreq = be32(e + 4);
        record.RptRfPo = RfPowerFromCode((e[8] >> 3) & 3);
        record.RptRxDat = e[8] & 1;
        record.RptTxDat = (e[8] >> 1) & 1;
        record.RptNar = ((e[8] >> 2) & 1) | ((e[9] >> 7) & 1) << 1;
        record.RptPhone = (e[9] & 1) ? 0 : 1;
        // The marks: this model keeps the first and second home repeater; with neither, the
        // record says the bank has no home repeater.
        record.Attr &= static_cast<uint16_t>(~(kAttrIsHomeRpt | kAttrIsHomeRpt2 | kAttrClearHomeRpt | kAttrClearHomeRpt2));
        // Home numbers count from 1, so h1 = 2 marks the record with i = 1. The second home
        // repeater is looked at only when there is a first.
        if (f.bank.h1 != 0) {
            if (i + 1 == f.bank.h1) record.Attr |= kAttrIsHomeRpt;
            if (!f.older && kind == kKindVexaRpt && i + 1 == f.bank.h2) record.Attr |= kAttrIsHomeRpt2;
        } else if (f.older || f.mark3 == 0) {
            record.Attr |= kAttrClearHomeRpt;
        }
        // The decoded fields reach the document only with this call, so changes to the record
        // belong above it.
        record.StoreAndReload();
    }
    if (new_count) *new_count = now;
    return true;
}

}  // namespace rptfile
