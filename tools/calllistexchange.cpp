/*
 * Moves the call list between the document image and a tab-separated text file. An entry is
 * reached through an index word for its list position, which names the record holding its data in
 * three parallel tables. On import each field is checked into a staging area, and a finished row
 * is then written to a record and appended to the list, so a field read late can still affect how
 * the row is stored. Export walks the index in list order and writes one line per entry. Both
 * directions work on the image directly and share column meanings, so a change to one side needs
 * its counterpart.
 */
#include "tools/calllistexchange.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "image/callrefs.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/listops.h"
#include "image/recordfields.h"
#include "platform/filedialog.h"
#include "tools/toolhost.h"

using namespace imgbits;

namespace {

constexpr int kCapacity = places::kCallListCapacity;
constexpr int kNoIdType = 65535;  // the 2-tone record's second own-number word without ID type 1

int MainRecord(int record) {
    return places::kCallListRecords + places::kCallListRecordSize * record;
}
int TwoToneRecord(int record) {
    return places::kCallListTwoTone + places::kCallListSideSize * record;
}
int FiveToneRecord(int record) {
    return places::kCallListFiveTone + places::kCallListSideSize * record;
}
recfield::ChRefPlace RingerPlace(int m) {
    return {m + 8, 4, m + 8, 3, m + 9};
}

// The index word is a big-endian record number and is not range-checked here, so a caller has to
// compare it with kCapacity before turning it into an offset.
int IndexEntry(const cmcEeprom& image, int position) {
    return GetBE16(image, places::kCallListSlots + 2 * position);
}

// The size check comes before all fixed-offset access: the import and export below compute their
// offsets from constants and do not test the image length again.
bool IsDocumentImage(const cmcEeprom* image) {
    return image != nullptr && image->Size() >= places::kDocumentSize;
}

// The 24 characters are enough for a 64-bit value with its sign, which takes at most 20, so the
// conversion result needs no error check.
std::string Decimal(long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Pads on the left with zeros to at least `width` digits and never cuts a longer value. Letters
// come out in lower case: 10 with width 2 gives "0a", 0x1A2B with width 1 gives "1a2b".
std::string Hex(unsigned value, int width) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, result.ptr);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// Zero passes because it fills the unused end of a fixed-size field. Apart from it, only 0x10 to
// 0x7F pass.
bool IsMaskedByte(uint8_t b) {
    return b != 0 && (b < 0x10 || b > 0x7F);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Valid only for a character that IsHexDigit accepts. Setting bit 0x20 folds upper case to lower,
// so 'C' becomes 'c' and yields 12.
int HexValue(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// A one-digit flag field: 0 or 1.
int ReadFlag(CallListStaging& s, int type, std::string_view text, int refused_value) {
    int v = 0;
    // An empty field parses as 0 and is therefore accepted as a cleared flag, while "2" or "01" is
    // refused and the fallback is staged instead.
    if (ParseDecimalColumn(v, text, 1) != 0 || v > 1) {
        s.value[static_cast<size_t>(type)] = refused_value;
        return 2;
    }
    s.value[static_cast<size_t>(type)] = v;
    return 0;
}

// A number field with a refusal value.
int ReadNumber(CallListStaging& s, int type, std::string_view text, int digits, bool (*fits)(int),
               int refused_value) {
    int v = 0;
    if (ParseDecimalColumn(v, text, digits) != 0 || !fits(v)) {
        // Unlike ReadMarked, a refusal still stages a value, so the column is stored with its
        // fallback and the entry is not marked blank.
        s.value[static_cast<size_t>(type)] = refused_value;
        return 2;
    }
    s.value[static_cast<size_t>(type)] = v;
    return 0;
}

// An ID or signalling field: a refused one stages nothing and marks the row.
int ReadMarked(CallListStaging& s, int type, std::string_view text, int digits, bool (*fits)(int),
               CallListMarker marker) {
    int v = 0;
    if (ParseDecimalColumn(v, text, digits) != 0 || !fits(v)) {
        // The value stays unset, so StoreCallListColumn leaves the record's number alone, and
        // CommitRow later sets the blank bit that belongs to this marker.
        s.marker[marker] = true;
        return 2;
    }
    s.value[static_cast<size_t>(type)] = v;
    return 0;
}

// A blank-bit field: refused (1) when its field was already refused in this row.
int ReadBlank(CallListStaging& s, int type, std::string_view text, CallListMarker marker) {
    if (s.marker[marker]) {
        // The ID was refused earlier in the row, so the file's own blank flag no longer counts: a
        // 0 here would claim a value that was not taken.
        s.value[static_cast<size_t>(type)] = 1;
        return 2;
    }
    return ReadFlag(s, type, text, 1);
}

// Takes 1 to 16 characters, of which the first must be a digit other than 'f'. An empty text is
// refused, and so is a code of nothing but 'f', which then marks the entry's code as blank.
int ReadToneCode(CallListStaging& s, std::string_view text) {
    bool clean = text.size() <= 16 && IsToneDigit(text, 0);
    for (char c : text)
        if (IsMaskedByte(static_cast<uint8_t>(c))) clean = false;
    if (!clean) {
        s.marker[kMarkFiveTone] = true;
        return 2;
    }
    // A shorter code is filled up with 'f', the digit that ends a code.
    std::string digits(text);
    digits.resize(16, 'f');
    std::array<uint8_t, 8> code{};
    // Two digits go into each byte. For example "12345" is filled up to "12345fffffffffff" and
    // gives the bytes 12 34 5f, then five times ff.
    for (size_t k = 0; k < code.size(); ++k)
        code[k] = static_cast<uint8_t>(ParseHexField(std::string_view(digits).substr(2 * k, 2)) & 0xFF);
    s.code = code;
    return 0;
}

// The ID is hexadecimal text of at most four characters; "1a2b" stages 6699 and an empty text
// stages 0. Both refusals set the marker, but a masked character is reported as 1 (replaced) and
// an overlong text as 2 (refused).
int ReadMdc(CallListStaging& s, std::string_view text) {
    if (text.size() > 4) {
        s.marker[kMarkMdc] = true;
        return 2;
    }
    std::array<uint8_t, 4> bytes{};
    for (size_t k = 0; k < text.size(); ++k) bytes[k] = static_cast<uint8_t>(text[k]);
    if (MaskControlCharacters(bytes.data(), static_cast<int>(text.size())) != 0) {
        s.marker[kMarkMdc] = true;
        return 1;
    }
    s.value[kColMdcId] = static_cast<int>(ParseHexField(text) & 0xFFFF);
    return 0;
}

// The staged ID type wins over the bit in the image, because the second frequency column may be
// stored before the ID type column has reached the record. The image bit decides only when the row
// staged no ID type.
bool IdTypeOf(const cmcEeprom& image, const CallListStaging& s, int record) {
    if (s.value[kColIdType]) return *s.value[kColIdType] != 0;
    return TestBit(image, MainRecord(record) + 25, 7);
}

// An entry appended at `position` starts as the page's Insert starts one: its index entry names
// the record, which takes the template's entry of that position (past the template's list,
// every ID and code Off); the file's columns are then stored over it. So an ID or a code that
// the file carries no column for is not switched on by whatever the record held before.
void StartAppendedEntry(cmcEeprom& image, int position, int record) {
    // The index entry has to be in place before the reset below, which is told the list position
    // and not the record number.
    SetBE16(image, places::kCallListSlots + 2 * position, record);
    const DocumentHost* host = GetDocumentHost();
    // Without a host there is no template to copy, so the record keeps its former contents
    // wherever the file's columns do not overwrite them.
    if (host == nullptr) return;
    int changes = 0;
    ResetRecordFromTemplate(image, host->DefaultImage(), kKindCallList, position, changes);
}

// The entry at `position` is the list's last: its index entry names the record, its used bit
// is set and the count takes it in.
void AppendCallListEntry(cmcEeprom& image, int position, int record) {
    SetBE16(image, places::kCallListSlots + 2 * position, record);
    SetListBit(image, places::kCallListUsedBits, position, true);
    // The count becomes position + 1 whatever it was before, so rows have to be committed in
    // ascending order; storing a lower position later would shorten the list.
    ImageSetListCount(image, position + 1, kKindCallList);
}

// Receives the rows of a call list section for ReadExchangeFile. BeginRow empties the staging,
// ReadField fills it column by column and CommitRow writes it to the image, so nothing of a row
// reaches the image before its commit.
class CallListHooks : public ExchangeRowHooks {
public:
    explicit CallListHooks(cmcEeprom& image) : image_(image) {}

    // Imported rows are added behind the existing entries: the current count is the first unused
    // position, counted from 0.
    int FirstRow() override { return GetBE16(image_, places::kCallListCount); }
    // A fresh staging per row keeps values and refusal markers of the previous row from leaking
    // into this one.
    void BeginRow(int) override { staging_ = CallListStaging{}; }
    bool ReadField(int type, const std::string& text, int row, ExchangeFlags& flags) override {
        switch (ReadCallListColumn(staging_, type, text, row)) {
            case 1: flags.set(kFlagReplaced); break;
            case 2: flags.set(kFlagRefused); break;
            // A full list is the one result answered with true; a replaced or refused field only
            // sets its flag and the row goes on.
            case 3: flags.set(kFlagListFull); return true;
            case 5: flags.set(kFlagReason5); break;
            default: break;
        }
        return false;
    }
    void CommitRow(const ExchangeColumnTypes& types, int row) override {
        bool any = false;
        for (int type : types) any = any || (type >= kColName && type <= kColPosition);
        // Rows of a section that names no known column store nothing.
        if (!any || row < 0 || row >= kCapacity) return;
        const int count = ImageCallListCount(image_);
        const int record = CallListRecordFor(image_, row, count);
        // No free record was found, so the row is dropped before anything in the image has been
        // changed.
        if (record < 0) return;
        // The order matters: the template contents go in first, the file's columns overwrite them,
        // the blank bits override both, and only then does the count take the entry in.
        StartAppendedEntry(image_, row, record);
        for (int type : types) StoreCallListColumn(image_, staging_, type, row, record);
        // A refused field leaves its entry marked as having no value for it.
        const int m = MainRecord(record);
        // The pairs of byte offset and bit stand in the order of the CallListMarker values, since
        // the marker number is the index here. They are the same bits that StoreCallListColumn
        // writes for the five blank columns, so a change must be made in both places.
        const std::array<std::pair<int, int>, kMarkerCount> blank_bits = {{
            {m + 25, 2}, {m + 25, 1}, {m + 10, 3}, {TwoToneRecord(record) + 10, 0}, {FiveToneRecord(record), 0}}};
        for (int k = 0; k < kMarkerCount; ++k)
            if (staging_.marker[static_cast<size_t>(k)]) SetBit(image_, blank_bits[static_cast<size_t>(k)].first,
                                                                blank_bits[static_cast<size_t>(k)].second, true);
        // Done for every stored row, because the file need not carry the used and position columns
        // that would otherwise do the same writes.
        AppendCallListEntry(image_, row, record);
    }

private:
    // Held by reference, so the image must outlive the hooks object; rows are written straight
    // into it.
    cmcEeprom& image_;
    CallListStaging staging_;
};

// The chosen file's folder becomes the dialogs' folder and the remembered one.
void RememberFolderOf(const std::string& path) {
    const std::string folder = FolderOfPath(path);
    if (ToolHost* host = GetToolHost()) host->SetLastFolder(folder);
    if (Environ()) Environ()->CurrentDirectory = folder;
}

}  // namespace

// Accepts digits only, without sign or blanks, and leaves `out` untouched when it returns 2. An
// empty text gives 0. There is no overflow test, so `max_digits` must keep the result within an
// int; the callers here pass at most 5.
int ParseDecimalColumn(int& out, std::string_view text, int max_digits) {
    if (static_cast<int>(text.size()) > max_digits) return 2;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 2;
        v = v * 10 + (c - '0');
    }
    out = v;
    return 0;
}

// Works in place and returns 1 if at least one byte was replaced, not the number of replacements.
// Zero bytes stay as they are, so the padding of a short name does not count as a replacement.
int MaskControlCharacters(uint8_t* bytes, int count) {
    int replaced = 0;
    for (int k = 0; k < count; ++k) {
        if (!IsMaskedByte(bytes[k])) continue;
        bytes[k] = '*';
        replaced = 1;
    }
    return replaced;
}

// The digit 'f' is left out on purpose of the format: it ends a code, so it cannot start one. An
// index past the end gives false, which is how an empty code gets refused.
bool IsToneDigit(std::string_view text, size_t index) {
    if (index >= text.size()) return false;
    const char c = text[index];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'e') || (c >= 'A' && c <= 'E');
}

// Follows the rules of strtol with base 16: leading white space, an optional sign and an optional
// "0x" are skipped, reading stops at the first character that is not a hex digit, and no digits at
// all give 0.
long ParseHexField(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it; otherwise the '0' itself is the
    // number and reading stops at the 'x'.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        IsHexDigit(text[i + 2]))
        i += 2;
    unsigned long value = 0;
    bool overflow = false;
    for (; i < text.size() && IsHexDigit(text[i]); ++i) {
        // Tested before the shift, since one more digit would push the value past LONG_MAX. The
        // flag stays set, so later wrap-around of the unsigned value does not matter and the
        // result is clamped to the limit for its sign.
        if (value > (static_cast<unsigned long>(LONG_MAX) >> 4)) overflow = true;
        value = (value << 4) | static_cast<unsigned long>(HexValue(text[i]));
    }
    if (overflow || value > static_cast<unsigned long>(LONG_MAX)) return negative ? LONG_MIN : LONG_MAX;
    return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

// Checks one field and stages it without touching the image. Returns 0 for accepted or ignored, 1
// when characters were replaced, 2 when refused and 3 when the position lies past the list's
// capacity. CallListHooks::ReadField turns these into flags.
int ReadCallListColumn(CallListStaging& s, int type, std::string_view text, int position) {
    if (type < kColName || type > kColPosition) return 0;
    if (position >= kCapacity) return 3;
    switch (type) {
        case kColName: {
            std::array<uint8_t, 8> name{};
            // A longer name is cut to eight bytes without being reported, and a shorter one keeps
            // zero bytes at its end.
            for (size_t k = 0; k < name.size() && k < text.size(); ++k) name[k] = static_cast<uint8_t>(text[k]);
            const int replaced = MaskControlCharacters(name.data(), 8);
            s.name = name;
            return replaced;
        }
        case kColRinger:
            return ReadNumber(s, type, text, 3, [](int) { return true; }, EncodeChRef(1, 0, 0));
        case kColIdType:
            return ReadFlag(s, type, text, 0);
        case kColConvId:
            // The values 65520 to 65534 are refused although they fit the 16-bit word; 65535 is
            // let through as a special case.
            return ReadMarked(s, type, text, 5, [](int v) { return v <= 65519 || v == 65535; }, kMarkConv);
        case kColSingleId:
            // An empty field parses as 0, lies below the range and so marks the entry's ID as
            // blank.
            return ReadMarked(s, type, text, 4, [](int v) { return (v >= 1 && v <= 2000) || v == 2047; },
                              kMarkSingle);
        case kColMdcId:
            return ReadMdc(s, text);
        case kColFreq1:
        case kColFreq2:
            return ReadMarked(s, type, text, 5, [](int v) { return v >= 2500 && v <= 33000; }, kMarkTwoTone);
        case kColPeriod1:
            // The value is stored in a single byte, hence the limit: "300" is refused and 10 is
            // staged in its place.
            return ReadNumber(s, type, text, 3, [](int v) { return v <= 255; }, 10);
        case kColPeriod2:
            return ReadNumber(s, type, text, 3, [](int v) { return v <= 255; }, 20);
        case kColToneCode:
            return ReadToneCode(s, text);
        case kColInputMask:
            return ReadNumber(s, type, text, 5, [](int v) { return v <= 65472; }, 6144);
        case kColUpdate:
            return ReadFlag(s, type, text, 1);
        case kColDecode:
        case kColAudio:
        case kColSelect:
            return ReadFlag(s, type, text, 0);
        case kColConvBlank:
            return ReadBlank(s, type, text, kMarkConv);
        case kColSingleBlank:
            return ReadBlank(s, type, text, kMarkSingle);
        case kColMdcBlank:
            return ReadBlank(s, type, text, kMarkMdc);
        case kColTwoToneBlank:
            return ReadBlank(s, type, text, kMarkTwoTone);
        case kColFiveToneBlank:
            return ReadBlank(s, type, text, kMarkFiveTone);
        default:  // entry number, used bit, position: taken from the position, never from the file
            return 0;
    }
}

// Writes one column of a staged row into the record. Some columns are derived from `position` and
// `record` and are written even without a staged value; the others are skipped when nothing was
// staged, which keeps what StartAppendedEntry put there.
void StoreCallListColumn(cmcEeprom& image, const CallListStaging& s, int type, int position, int record) {
    if (type < kColName || type > kColPosition) return;
    if (position < 0 || position >= kCapacity || record < 0 || record >= kCapacity) return;
    const int m = MainRecord(record);
    const int t = TwoToneRecord(record);
    const int f = FiveToneRecord(record);
    const std::optional<int>& v = s.value[static_cast<size_t>(type)];
    switch (type) {
        case kColName:
            if (s.name) recfield::SetBytes(image, m, *s.name);
            return;
        case kColToneCode:
            if (s.code) recfield::SetBytes(image, f + 2, *s.code);
            return;
        case kColFreq1:
            if (v) SetBE16(image, t, *v);
            // The record's own number goes in even if the frequency was refused, because it
            // follows from the record and not from the file.
            SetBE16(image, t + 6, record);
            return;
        case kColFreq2:
            if (v) SetBE16(image, t + 2, *v);
            // This word holds the record number only when the ID type is set, otherwise 65535. It
            // relies on IdTypeOf, so the order of the two columns in the file makes no difference.
            SetBE16(image, t + 8, IdTypeOf(image, s, record) ? record : kNoIdType);
            return;
        case kColEntryNumber:
            // Entry numbers count from 1 while positions count from 0, so the entry at position 0
            // gets number 1.
            SetBE16(image, m + 12, position + 1);
            return;
        case kColUsed:
            SetListBit(image, places::kCallListUsedBits, position, true);
            ImageSetListCount(image, position + 1, kKindCallList);
            return;
        case kColPosition:
            SetBE16(image, places::kCallListSlots + 2 * position, record);
            return;
        default:
            break;
    }
    if (!v) return;
    const int value = *v;
    switch (type) {
        case kColRinger: recfield::SetChRefAt(image, RingerPlace(m), value); break;
        case kColIdType:
            // The ID type is kept in two places that must agree: IdTypeOf reads this bit, while
            // CallListRow exports the one set on the next line.
            SetBit(image, m + 25, 7, value != 0);
            SetBit(image, m + 10, 6, value != 0);
            break;
        case kColConvId: SetBE16(image, m + 18, value); break;
        case kColSingleId: SetBE16(image, m + 20, value); break;
        case kColMdcId: SetBE16(image, m + 30, value); break;
        case kColPeriod1: image.SetByte(t + 4, static_cast<uint8_t>(value)); break;
        case kColPeriod2: image.SetByte(t + 5, static_cast<uint8_t>(value)); break;
        // The mask shares its 16-bit word with the update flag in the lowest bit, which this write
        // clears. The update column therefore has to be stored after the mask: 6144 gives the
        // bytes 18 00, and an update flag of 1 then makes them 18 01.
        case kColInputMask: SetBE16(image, f + 10, value & 0xFFFE); break;
        case kColUpdate: SetBit(image, f + 11, 0, value != 0); break;
        case kColDecode: SetBit(image, f, 7, value != 0); break;
        case kColAudio: SetBit(image, f, 6, value != 0); break;
        case kColSelect: SetBit(image, m + 10, 7, value != 0); break;
        case kColConvBlank: SetBit(image, m + 25, 2, value != 0); break;
        case kColSingleBlank: SetBit(image, m + 25, 1, value != 0); break;
        case kColMdcBlank: SetBit(image, m + 10, 3, value != 0); break;
        case kColTwoToneBlank: SetBit(image, t + 10, 0, value != 0); break;
        case kColFiveToneBlank: SetBit(image, f, 0, value != 0); break;
        default: break;
    }
}

// Prefers the record with the same number as the position, unless another entry's index word
// already names it. With index words 0, 3, 1 and a new entry at position 3, record 3 is taken by
// position 1, so a free one is searched for. CommitRow treats a negative result as no record
// available.
int CallListRecordFor(const cmcEeprom& image, int position, int count) {
    // A count word outside the capacity would otherwise send the loop past the index table.
    count = std::clamp(count, 0, kCapacity);
    bool held = false;
    for (int i = 0; i < count && !held; ++i) held = i != position && IndexEntry(image, i) == position;
    if (!held && position >= 0 && position < kCapacity) return position;
    return FindFreeCallListSlot(image, position < count ? position : -1, count);
}

// Builds the fields in a fixed order that has to match the columns of the section heading; a field
// added or moved here shifts all that follow. Record data comes from `record`, but the used bit
// and the last field belong to `position`.
std::string CallListRow(const cmcEeprom& image, int position, int record) {
    const int m = MainRecord(record);
    const int t = TwoToneRecord(record);
    const int f = FiveToneRecord(record);
    std::string row;
    bool first = true;
    auto add = [&](const std::string& field) {
        if (!first) row += kExchangeSeparator;
        first = false;
        row += field;
    };
    auto bit = [](bool on) { return std::string(on ? "1" : "0"); };

    std::string name;
    for (int k = 0; k < 8; ++k) {
        const uint8_t b = image.GetByte(m + k);
        if (b == 0) break;
        // A control byte would split the row (TAB) or the line; the import masks them anyway.
        name += b < 0x20 ? '*' : static_cast<char>(b);
    }
    add(name);
    add(Decimal(recfield::GetChRefAt(image, RingerPlace(m))));
    add(bit(TestBit(image, m + 10, 6)));
    add(Decimal(GetBE16(image, m + 18)));
    add(Decimal(GetBE16(image, m + 20)));
    // Written without leading zeros; a 16-bit value has at most four digits, which is the longest
    // text ReadMdc accepts.
    add(Hex(static_cast<unsigned>(GetBE16(image, m + 30)), 1));
    add(Decimal(GetBE16(image, t)));
    add(Decimal(GetBE16(image, t + 2)));
    add(Decimal(image.GetByte(t + 4)));
    add(Decimal(image.GetByte(t + 5)));
    std::string code;
    // Each byte needs both digits, since the import splits the text into pairs: a byte 05 written
    // as "5" would shift the rest of the code.
    for (int k = 0; k < 8; ++k) code += Hex(image.GetByte(f + 2 + k), 2);
    add(code);
    // The lowest bit is masked out because it is the update flag, which the next field exports by
    // itself.
    add(Decimal(GetBE16(image, f + 10) & 0xFFFE));
    add(bit(TestBit(image, f + 11, 0)));
    add(bit(TestBit(image, f, 7)));
    add(bit(TestBit(image, f, 6)));
    add(bit(TestBit(image, m + 10, 7)));
    add(Decimal(GetBE16(image, m + 12)));
    add(bit(TestBit(image, m + 25, 2)));
    add(bit(TestBit(image, m + 25, 1)));
    add(bit(TestBit(image, m + 10, 3)));
    add(bit(TestBit(image, t + 10, 0)));
    add(bit(TestBit(image, f, 0)));
    add(bit(TestListBit(image, places::kCallListUsedBits, position)));
    add(Decimal(position));
    return row;
}

// Does nothing for a section with another key. `skipped` is added to and never reset here, so the
// caller can total it over several sections.
void WriteCallListRows(std::string& file, const cmcEeprom& image, std::string_view section_key,
                       std::string_view separator, int& skipped) {
    if (section_key.find(kCallListSectionKey) == std::string_view::npos) return;
    (void)separator;  // the rows are built with kExchangeSeparator, the only separator in use
    for (int p = 0, count = ImageCallListCount(image); p < count; ++p) {
        const int record = IndexEntry(image, p);
        // An index word past the capacity names no record, and following it would read outside the
        // record tables. The entry is left out and counted.
        if (record >= kCapacity) {
            ++skipped;
            continue;
        }
        WriteFileText(file, CallListRow(image, p, record));
        WriteFileText(file, kExchangeLineEnd);
    }
}

// The text is built completely in memory before the file is written. Returns 0 only when all
// entries were written; 1 can also mean that the file was saved but entries were skipped, in which
// case a warning gives their number.
int WriteCallListFile(const std::string& path, std::string_view contents_key) {
    CloseExchangeCellEditors();
    const cmcEeprom* image = DocumentImageOrNull();
    if (!IsDocumentImage(image)) return 1;
    std::string file;
    int skipped = 0;
    for (const std::string& key : ListedSectionKeys(contents_key)) {
        WriteSectionHead(file, key, kExchangeSeparator);
        WriteCallListRows(file, *image, key, kExchangeSeparator, skipped);
        WriteSectionEnd(file);
    }
    if (!SaveExchangeFile(path, file)) return 1;
    if (skipped == 0) return 0;
    ShowExchangeWarning(LookupText(kCallListSkippedKey, 0) + " " + Decimal(skipped));
    return 1;
}

// The hooks store into the open document's image while the file is being read, so the image must
// be present and large enough before reading starts. The result for the caller comes from
// FinishExchangeImport.
int ReadCallListFile(const std::string& path, std::string_view contents_key) {
    CloseExchangeCellEditors();
    cmcEeprom* image = DocumentImageOrNull();
    if (!IsDocumentImage(image)) return 1;
    CallListHooks hooks(*image);
    const ExchangeReadOutcome outcome = ReadExchangeFile(path, contents_key, CallListSection, hooks);
    return FinishExchangeImport(path, outcome, true);
}

int ExportCallList() {
    const std::optional<std::string> path = AskExportPath(kCallListDialogKey, kCallListContentsKey, ".tsv");
    if (!path) return 1;
    // The folder is remembered as soon as a file was chosen, even if writing it fails afterwards.
    RememberFolderOf(*path);
    return WriteCallListFile(*path, kCallListContentsKey);
}

// Returns 1 when the dialog gives no path, otherwise the result of ReadCallListFile. The cell
// editors are closed here already, before the dialog opens, and not only when the reading starts.
int ImportCallList() {
    CloseExchangeCellEditors();
    const std::optional<std::string> path =
        AskFilePath(ExchangeDialogRequest(FileDialogKind::kOpen, kCallListDialogKey));
    if (!path) return 1;
    RememberFolderOf(*path);
    return ReadCallListFile(*path, kCallListContentsKey);
}
