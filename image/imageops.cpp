/*
 * Reads and writes the count words, count bytes and flag bits that describe the channel banks,
 * repeater lists, call list, profiles and digital statuses of a memory image. Functions that take
 * an image check its size first; the others mostly fetch the document's image on each call and
 * fall back to a neutral value when there is none. Banks and their lists are stored as lengths
 * only, so a start position is the sum of the lengths before it. Filtered lists pair a counter
 * with a finder that applies the same test, so a row number can be turned back into a table index.
 * Several setters return what the image holds afterwards, not what was asked for.
 */
#include "image/imageops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/bitutil.h"
#include "common/cmcEvMan.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/imageplaces.h"

using namespace imgbits;

namespace {

// The fixed places hold only for an image of this size, so this test comes before they are used on
// an image handed in by a caller.
bool IsDocSize(const cmcEeprom& image) {
    return image.Size() == places::kDocumentSize;
}
bool IsBank(int bank) {
    return bank >= 0 && bank < places::kBankCount;
}

// The n-th-item rule of the finders: walk 0..count-1, return the candidate at which the
// number of passing candidates seen so far equals n; `end` when the walk ends first.
template <typename Pass>
int FindNth(int count, int n, int end, Pass pass) {
    // If items 1, 4 and 6 pass, n = 1 returns 4 and n = 3 returns end. A negative n never equals
    // seen, so it also gives end.
    int seen = 0;
    for (int j = 0; j < count; ++j) {
        if (!pass(j)) continue;
        if (seen == n) return j;
        ++seen;
    }
    return end;
}

template <typename Pass>
int CountPassing(int count, Pass pass) {
    int seen = 0;
    for (int j = 0; j < count; ++j) seen += pass(j) ? 1 : 0;
    return seen;
}

bool TestBankBit(int list, int bank) {
    const cmcEeprom* doc = DocumentImageOrNull();
    // The order matters: TestListBit calls FatalDefect for a place outside the image, and a bank
    // number out of range would otherwise read a bit that belongs to something else.
    return doc && IsBank(bank) && TestListBit(*doc, list, bank);
}

// The result is the bit as read back, so without a document or with a bad bank it is false even
// when on is true.
bool SetBankBit(int list, int bank, bool on) {
    cmcEeprom* doc = DocumentImageOrNull();
    if (doc && IsBank(bank)) SetListBit(*doc, list, bank, on);
    return TestBankBit(list, bank);
}

// Keeps a count within its 16-bit word. Without it a count of -1 would be stored by SetBE16 as
// 0xFFFF.
int ClampWord(int n) {
    return std::clamp(n, 0, 0xFFFF);
}

// The place is that of bank 0's count byte. A kind without lists per bank gives -1, which callers
// must test before they add the bank number.
int BankListPlace(ChKind kind) {
    if (kind == kKindRpt) return places::kRptListCounts;
    if (kind == kKindVexaRpt) return places::kVexaListCounts;
    return -1;
}

int ListCountPlace(ChKind kind) {
    if (kind == kKindCallList) return places::kCallListCount;
    if (kind == kKindDigInv) return places::kDigIndListCount;
    return -1;
}

// The conventional and trunking dPMR kinds have no word of their own and give -1 here;
// GetProfileCount turns them into the common kind before it reads.
int ProfileCountPlace(ChKind kind) {
    switch (kind) {
        case kKindDigiProfConv:
            return places::kDigiProfConvCount;
        case kKindDigiProfSst:
            return places::kDigiProfSstCount;
        case kKindDigiProfMst:
            return places::kDigiProfMstCount;
        case kKindDpmrProfCommon:
            return places::kDpmrProfCommonCount;
        case kKindAnaProfSignaling:
            return places::kAnaProfSignalingCount;
        case kKindAnaProfCommon:
            return places::kAnaProfCommonCount;
        case kKindAnaProf2Tone:
            return places::kAnaProf2ToneCount;
        case kKindAnaProf5Tone:
            return places::kAnaProf5ToneCount;
        case kKindAnaProfMsk:
            return places::kAnaProfMskCount;
        default:
            return -1;
    }
}

// Entries of the call list that a walk may visit: the count, at most the list's capacity.
int CallListWalkLength() {
    // LookupKindMaxIndex gives the highest index, hence the + 1. The stored count is a raw word
    // and may be larger than the table.
    return std::min(GetListCount(kKindCallList), LookupKindMaxIndex(kKindCallList) + 1);
}

// Positions of a digital-status choice: the lead item and the 100 statuses.
constexpr int kDigStatusPositions = 101;

}  // namespace

// ---- Model helpers ----

ChKind ChannelKindOfVariant(int model_type) {
    return model_type == 1 ? kKindMch2 : kKindMch;
}

ChKind GetChannelKind() {
    const DocumentHost* host = GetDocumentHost();
    // Without a host the model type counts as 0, which selects kKindMch.
    return ChannelKindOfVariant(host ? host->ModelType() : 0);
}

// The number of positions before status 0 in a choice list. Use 4 starts directly with status 0;
// the other uses have one lead item, so their position 1 is status 0.
int GetStatusListLead(int use) {
    return use == 4 ? 0 : 1;
}

// ---- Digits and references ----

int Bcd4ToInt(const uint8_t* bytes) {
    // Nibbles 1, 2, 3, 4 give 1234. Any nibble above 9, as in bytes filled with 0xFF, gives 65535,
    // which no four digits can produce.
    int value = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int digit = GetNibble(bytes, k);
        if (digit > 9) return 65535;
        value = value * 10 + digit;
    }
    return value;
}

// Stores the last four decimal digits without the sign, so -12345 becomes 2345. The buffer is
// filled with 0xFF first, so bytes after the second keep that value.
void IntToBcd4(int value, uint8_t* buffer, int n) {
    if (n <= 0) return;
    std::memset(buffer, 0xFF, static_cast<size_t>(n));
    // Widening to long long keeps the absolute value defined for the smallest int as well.
    int v = static_cast<int>(std::llabs(static_cast<long long>(value)) % 10000);
    for (int k = 3; k >= 0; --k, v /= 10) {
        // The digits come out last one first. With n = 1 only nibbles 0 and 1 are written, so 2345
        // leaves just 2 and 3 in the buffer.
        if (k / 2 < n) SetNibble(buffer, static_cast<size_t>(k), v % 10);
    }
}

// Takes seven nibbles, so the last one of four bytes is not read. Unlike Bcd4ToInt it has no
// special result for a nibble above 9.
long UnpackBcd7(const uint8_t* bytes) {
    long value = 0;
    for (size_t k = 0; k < 7; ++k) value = value * 10 + GetNibble(bytes, k);
    return value;
}

// Type 14 is carried by the hundreds and leaves room for a number: number 5 gives 205, or 305 with
// the flag. For other types the number is dropped, so type 3 gives 3, or 103 with the flag.
// Without the flag, numbers 0 to 99 survive the way through DecodeChRef.
int EncodeChRef(int type, int number, int flag) {
    if (type == 14) return number + (flag ? 300 : 200);
    return type + (flag ? 100 : 0);
}

ChRef DecodeChRef(int value) {
    ChRef r;
    // This test must come before the one for 200, because 300 to 399 would pass that one too. For
    // example, 305 gives type 14, number 5, flag 1.
    if ((value / 300) % 2 != 0) {
        r.type = 14;
        r.number = (value - 300) & 0xFF;
        r.flag = 1;
    } else if ((value / 200) % 2 != 0) {
        r.type = 14;
        r.number = (value - 200) & 0xFF;
        r.flag = 0;
    } else {
        r.flag = (value / 100) % 2 != 0;
        // Folds the rest into 0..15, also for a negative value: 103 gives type 3 and -1 gives type
        // 15. The number keeps the value ChRef starts with.
        r.type = ((value % 100) % 16 + 16) % 16;
    }
    return r;
}

// ---- Banks of memory channels ----

int BankChannelCountOf(const cmcEeprom& image, int bank) {
    if (!IsDocSize(image) || !IsBank(bank)) return 0;
    return GetBE16(image, places::kBankChannelCounts + 2 * bank);
}

int BankChannelCount(int bank) {
    const cmcEeprom* doc = DocumentImageOrNull();
    return doc ? BankChannelCountOf(*doc, bank) : 0;
}

int SetBankChannelCount(int bank, int count) {
    cmcEeprom* doc = DocumentImageOrNull();
    if (doc && IsBank(bank)) SetBE16(*doc, places::kBankChannelCounts + 2 * bank, ClampWord(count));
    return BankChannelCount(bank);
}

// Banks follow one another without gaps: with counts 10, 5 and 8, bank 2 starts at channel 15.
// Passing kBankCount gives the total, which the two total functions rely on; a larger bank is cut
// to that and a negative one gives 0.
int BankFirstChannelOf(const cmcEeprom& image, int bank) {
    int first = 0;
    for (int b = 0; b < std::min(bank, places::kBankCount); ++b) first += BankChannelCountOf(image, b);
    return first;
}

int BankFirstChannel(int bank) {
    const cmcEeprom* doc = DocumentImageOrNull();
    return doc ? BankFirstChannelOf(*doc, bank) : 0;
}

// The last index is inclusive. For an empty bank it falls below the first index, or is held at 0
// at the start of the table, so check the bank's count before using the pair as a range.
int BankLastChannel(int bank) {
    return std::max(BankFirstChannel(bank + 1) - 1, 0);
}

int TotalBankChannelsOf(const cmcEeprom& image) {
    return BankFirstChannelOf(image, places::kBankCount);
}

int TotalBankChannels() {
    return BankFirstChannel(places::kBankCount);
}

// Takes an index from 0: with counts 10 and 5, index 9 is in bank 0 and index 10 in bank 1. Empty
// banks never match, and an index outside all banks gives kNoBank.
int BankOfChannel(int index) {
    int first = 0;
    for (int b = 0; b < places::kBankCount; ++b) {
        const int count = BankChannelCount(b);
        if (index >= first && index < first + count) return b;
        first += count;
    }
    return kNoBank;
}

// Takes a number from 1, unlike BankOfChannel: with counts 10 and 5, number 10 is in bank 0 and
// number 11 in bank 1. A number beyond the total gives bank 0, not kNoBank.
int BankOfChannelNumber(int n) {
    int sum = 0;
    for (int b = 0; b < places::kBankCount; ++b) {
        sum += BankChannelCount(b);
        if (sum >= n) return b;
    }
    return 0;
}

int CountUsedChannelsInBank(int bank) {
    cmcEeprom* doc = DocumentImageOrNull();
    if (!doc || !IsBank(bank)) return 0;
    const ChKind kind = GetChannelKind();
    const int first = BankFirstChannel(bank);
    // The bank counts are raw words whose sum may pass the channel table, so the walk stops at
    // kMaxChannels.
    const int end = std::min(first + BankChannelCount(bank), places::kMaxChannels);
    datCh rec(doc);
    int used = 0;
    for (int i = first; i < end; ++i) {
        rec.Decode(kind, i);
        used += rec.InUse ? 1 : 0;
    }
    return used;
}

int CountUsedChannels() {
    int used = 0;
    for (int b = 0; b < places::kBankCount; ++b) used += CountUsedChannelsInBank(b);
    return used;
}

namespace {
bool BankHasChannels(int b) {
    return BankChannelCount(b) > 0;
}
bool BankNotTypeB(int b) {
    return BankHasChannels(b) && !IsBankTypeB(b);
}
// Splits the banks that have channels into two groups: type B or E for a nonzero flag, the rest
// for 0. An empty bank is in neither.
bool BankInGroup(int b, int flag) {
    if (!BankHasChannels(b)) return false;
    const bool be = IsBankTypeB(b) || IsBankTypeE(b);
    return flag ? be : !be;
}
}  // namespace

int CountNonEmptyBanks() {
    return CountPassing(places::kBankCount, BankHasChannels);
}
int FindNonEmptyBank(int n) {
    return FindNth(places::kBankCount, n, kNoBank, BankHasChannels);
}
int CountBanksNotTypeB() {
    return CountPassing(places::kBankCount, BankNotTypeB);
}
int FindBankNotTypeB(int n) {
    return FindNth(places::kBankCount, n, kNoBank, BankNotTypeB);
}

// The count is at least 1 to match FindBankInGroup, which answers bank 0 when nothing passes. An
// empty group therefore still shows one row.
int CountBankGroup(int flag) {
    return std::max(CountPassing(places::kBankCount, [flag](int b) { return BankInGroup(b, flag); }), 1);
}

int FindBankInGroup(int n, int flag) {
    return FindNth(places::kBankCount, n, 0, [flag](int b) { return BankInGroup(b, flag); });
}

bool IsRptBank(int bank) {
    return TestBankBit(places::kBankRptBits, bank);
}
bool SetRptBank(int bank, bool on) {
    return SetBankBit(places::kBankRptBits, bank, on);
}
bool IsBankTypeB(int bank) {
    return TestBankBit(places::kBankTypeBBits, bank);
}
bool SetBankTypeB(int bank, bool on) {
    return SetBankBit(places::kBankTypeBBits, bank, on);
}
bool IsVEXABank(int bank) {
    return TestBankBit(places::kBankVexaBits, bank);
}
bool SetVEXABank(int bank, bool on) {
    return SetBankBit(places::kBankVexaBits, bank, on);
}
bool IsBankTypeD(int bank) {
    return TestBankBit(places::kBankTypeDBits, bank);
}
bool SetBankTypeD(int bank, bool on) {
    return SetBankBit(places::kBankTypeDBits, bank, on);
}
// This model has no banks of types E, F and G.
bool IsBankTypeE(int) {
    return false;
}
bool SetBankTypeE(int, bool) {
    return false;
}
bool IsBankTypeF(int) {
    return false;
}
bool IsBankTypeG(int) {
    return false;
}

// ---- Repeater lists of a bank ----

int ImageBankListCount(const cmcEeprom& image, int bank, ChKind kind) {
    const int place = BankListPlace(kind);
    if (place < 0 || !IsDocSize(image) || !IsBank(bank)) return 0;
    return image.GetByte(place + bank);
}

int BankListCount(int bank, ChKind kind) {
    const cmcEeprom* doc = DocumentImageOrNull();
    return doc ? ImageBankListCount(*doc, bank, kind) : 0;
}

// The second argument has no effect on the result.
int BankListCountOf(int bank, int, ChKind kind) {
    return BankListCount(bank, kind);
}

int SetBankListCount(int bank, int count, ChKind kind) {
    cmcEeprom* doc = DocumentImageOrNull();
    const int place = BankListPlace(kind);
    // Each bank has a single count byte, so the count is limited to 0..255. BankListCapacity is
    // not applied here.
    if (doc && place >= 0 && IsBank(bank))
        doc->SetByte(place + bank, static_cast<uint8_t>(std::clamp(count, 0, 255)));
    return BankListCount(bank, kind);
}

// The lists of all banks lie end to end in one table per kind, so a bank's first entry is the sum
// of the counts before it.
int BankListFirst(int bank, ChKind kind) {
    int first = 0;
    for (int b = 0; b < std::min(bank, places::kBankCount); ++b) first += BankListCount(b, kind);
    return first;
}

int BankListLast(int bank, ChKind kind) {
    return std::max(BankListFirst(bank + 1, kind) - 1, 0);
}
int BankListTotal(ChKind kind) {
    return BankListFirst(places::kBankCount, kind);
}

int BankListCapacity(ChKind kind) {
    if (kind == kKindRpt) return 20;
    if (kind == kKindVexaRpt) return 30;
    return 0;
}

// The index starts at 0, hence the strict comparison: with counts 2, 0 and 3, index 2 skips the
// empty bank and gives bank 2. An index beyond the total gives bank 0.
int BankOfListEntry(int index, ChKind kind) {
    int sum = 0;
    for (int b = 0; b < places::kBankCount; ++b) {
        sum += BankListCount(b, kind);
        if (sum > index) return b;
    }
    return 0;
}

int QueryCurrentBank() {
    const cmcEvAns* answer = TheEvMan().Ask(ev::AskCurrentBank);
    // When nobody answers, bank 0 is taken as the current one.
    return answer ? static_cast<int>(answer->value) : 0;
}

// ---- List and profile counts ----

void ImageSetListCount(cmcEeprom& image, int count, ChKind kind) {
    const int place = ListCountPlace(kind);
    // A kind without a count word, or an image of another size, is left untouched and the caller
    // is not told.
    if (place >= 0 && IsDocSize(image)) SetBE16(image, place, ClampWord(count));
}

int GetListCount(ChKind kind) {
    const cmcEeprom* doc = DocumentImageOrNull();
    const int place = ListCountPlace(kind);
    return doc && place >= 0 ? GetBE16(*doc, place) : 0;
}

void SetListCount(int count, ChKind kind) {
    if (cmcEeprom* doc = DocumentImageOrNull()) ImageSetListCount(*doc, count, kind);
}

void IncListCount(ChKind kind) {
    SetListCount(GetListCount(kind) + 1, kind);
}
// At 0 the count stays 0, because ClampWord turns the -1 into 0; in the same way IncListCount
// stops at 65535.
void DecListCount(ChKind kind) {
    SetListCount(GetListCount(kind) - 1, kind);
}

int ImageProfileCount(const cmcEeprom& image, ChKind kind) {
    const int place = ProfileCountPlace(kind);
    return place >= 0 && IsDocSize(image) ? GetBE16(image, place) : 0;
}

void ImageSetProfileCount(cmcEeprom& image, int count, ChKind kind) {
    const int place = ProfileCountPlace(kind);
    if (place >= 0 && IsDocSize(image)) SetBE16(image, place, ClampWord(count));
}

int GetProfileCount(ChKind kind) {
    const cmcEeprom* doc = DocumentImageOrNull();
    if (!doc) return 0;
    // The dPMR conventional and trunking profiles are the common profiles usable for that use;
    // no record stores what would make one unusable, so both are all of them.
    if (kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk)
        return ImageProfileCount(*doc, kKindDpmrProfCommon);
    return ImageProfileCount(*doc, kind);
}

// Storing has no mapping to the common kind, so a count set for the conventional or trunking dPMR
// kind changes nothing. Use kKindDpmrProfCommon to change the count that all three report.
void SetProfileCount(int count, ChKind kind) {
    if (cmcEeprom* doc = DocumentImageOrNull()) ImageSetProfileCount(*doc, count, kind);
}

void IncProfileCount(ChKind kind) {
    SetProfileCount(GetProfileCount(kind) + 1, kind);
}
void DecProfileCount(ChKind kind) {
    SetProfileCount(GetProfileCount(kind) - 1, kind);
}

// Both tests depend on the order of the ChKind values: a kind inserted between the two ends of a
// range takes on that range's capacity.
int ProfileCapacity(ChKind kind) {
    if (kind >= kKindDigiProfConv && kind <= kKindDpmrProfTrunk) return 128;
    if (kind >= kKindAnaProfSignaling && kind <= kKindAnaProfMsk) return 32;
    return 0;
}

// Tables this model does not have.
int MenuCateCount() {
    return 0;
}
// With the count fixed at 0 there is nothing to keep, so the three setters drop the request.
void IncMenuCateCount() {}
void DecMenuCateCount() {}
void SetMenuCateCount(int) {}
int MultisiteListCount() {
    return 0;
}
int TrunkSysRegCount() {
    return 0;
}
int TrunkHNetCount() {
    return 0;
}
int TrunkPhoneCount() {
    return 0;
}
bool IsTrunkAaTable(int) {
    return false;
}
bool IsTrunkChIdTable(int) {
    return false;
}
bool IsTrunkSHuntTable(int) {
    return false;
}
bool IsTrunkPHuntTable(int) {
    return false;
}
int TrunkAaCount(int) {
    return 0;
}
int TrunkChIdCount(int) {
    return 0;
}
int TrunkSHuntCount(int) {
    return 0;
}
int TrunkPHuntCount(int) {
    return 0;
}
int TrunkChIdTableOfRow(int) {
    return 0;
}
int TrunkAaFirst(int) {
    return 0;
}
int TrunkAaLast(int) {
    return 0;
}
int TrunkChIdFirst(int) {
    return 0;
}
int TrunkChIdLast(int) {
    return 0;
}
int TrunkSHuntFirst(int) {
    return 0;
}
int TrunkSHuntLast(int) {
    return 0;
}
int TrunkPHuntFirst(int) {
    return 0;
}
int TrunkPHuntLast(int) {
    return 0;
}
// The trunk-network record is not stored in this model: its mode reads 0, which has 3 rows.
int TrunkNetworkRowCount(int) {
    return 3;
}

// ---- Call-list filters ----

bool IsCallListUsableAs(int index, datCh& record, int use) {
    cmcEeprom* doc = DocumentImageOrNull();
    if (use == 0 || !doc) return false;
    record.SetImage(doc);
    record.Decode(kKindCallList, index);
    // Only an entry with both marks set is refused; one mark alone leaves it usable.
    if (record.DpmrConvOff && record.DpmrTrunkOff) return false;
    switch (use) {
        case 1:
            return record.NxdnIdType == 0;
        case 2:
            return record.NxdnIdType != 0;
        case 3:
            return true;
        default:
            return false;
    }
}

int CountCallListOfType(int n, int use) {
    if (use != 1 && use != 2) return 0;
    datCh rec;
    // The caller's n may exceed the table, so the walk is cut to its capacity. A negative n counts
    // nothing.
    const int length = std::min(n, LookupKindMaxIndex(kKindCallList) + 1);
    return CountPassing(length, [&](int j) { return IsCallListUsableAs(j, rec, use); });
}

int CountCallListInd() {
    return CountCallListOfType(GetListCount(kKindCallList), 2);
}
int CountCallListTg() {
    return CountCallListOfType(GetListCount(kKindCallList), 1);
}

namespace {
// When fewer than n + 1 entries pass, the result is the walk length, one past the last entry. With
// 50 entries of which 3 pass, n = 3 returns 50.
int FindCallListOfUse(int n, int use) {
    datCh rec;
    const int length = CallListWalkLength();
    return FindNth(length, n, length, [&](int j) { return IsCallListUsableAs(j, rec, use); });
}

// The dPMR common profiles usable for conventional (or trunking) use: those whose two call-list
// references are both usable for it. No record of this model stores the marks that would make
// an entry unusable, so every profile passes.
int FindDpmrProfile(int n, ChKind kind) {
    const int length = std::min(GetProfileCount(kKindDpmrProfCommon), ProfileCapacity(kKindDpmrProfCommon));
    return FindNth(length, n, length, [kind](int j) { return IsDpmrProfileUsable(j, kind); });
}
}  // namespace

// Usable means no more than being one of the two uses and lying inside the stored count, itself
// limited to the capacity.
bool IsDpmrProfileUsable(int index, ChKind kind) {
    const int length = std::min(GetProfileCount(kKindDpmrProfCommon), ProfileCapacity(kKindDpmrProfCommon));
    return (kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk) && index >= 0 && index < length;
}

int FindCallListInd(int n) {
    return FindCallListOfUse(n, 2);
}
int FindCallListTg(int n) {
    return FindCallListOfUse(n, 1);
}
int FindCallListAny(int n) {
    return FindCallListOfUse(n, 3);
}
int FindDpmrConvProfile(int n) {
    return FindDpmrProfile(n, kKindDpmrProfConv);
}
int FindDpmrTrunkProfile(int n) {
    return FindDpmrProfile(n, kKindDpmrProfTrunk);
}

// ---- Digital status lists ----

bool IsDigStatusBlockedForUse(const cmcEeprom& image, int use, int n) {
    const int lead = GetStatusListLead(use);
    // The lead item stands for no status and is never blocked. After it, position 5 is status 4
    // for uses with a lead item and status 5 for use 4.
    if (n < lead) return false;
    // Decoding only reads the bound image.
    datCh rec(const_cast<cmcEeprom*>(&image));
    rec.Decode(kKindDigStatus, n - lead);
    if (use == 1) return false;
    if (use == 3) return rec.DsTxOff || rec.DsRx;
    // Uses 0, 2 and 4 need DsTx set, whereas use 3 needs DsRx clear; DsTxOff blocks in both cases.
    return rec.DsTxOff || !rec.DsTx;
}

int CountDigStatusForSel(int n, int use) {
    const cmcEeprom* doc = DocumentImageOrNull();
    if (!doc) return 0;
    // Limits n to the lead item and the 100 statuses, so that a larger request does not decode
    // past the table.
    return CountPassing(std::min(n, kDigStatusPositions),
                        [&](int j) { return !IsDigStatusBlockedForUse(*doc, use, j); });
}

int CountDigStatusType0() {
    return CountDigStatusForSel(101, 0);
}
int CountDigStatusType1() {
    return CountDigStatusForSel(101, 1);
}
int CountDigStatusType2() {
    return CountDigStatusForSel(101, 2);
}
int CountDigStatusType3() {
    return CountDigStatusForSel(101, 3);
}
int CountDigStatusType4() {
    // One position fewer than the others, because use 4 has no lead item and its 100 positions are
    // the statuses themselves.
    return CountDigStatusForSel(100, 4);
}

// Does not use FindNth because a row past the end gives the last passing position. If 0, 3 and 7
// pass, n = 1 returns 3 and n = 9 returns 7. When nothing passes the result is 0.
int FindDigStatus(int n, int use) {
    const cmcEeprom* doc = DocumentImageOrNull();
    if (!doc) return 0;
    int last = 0;
    int seen = 0;
    for (int j = 0; j < kDigStatusPositions; ++j) {
        if (IsDigStatusBlockedForUse(*doc, use, j)) continue;
        if (seen == n) return j;
        ++seen;
        last = j;
    }
    return last;
}

bool IsStatusSlotBlocked() {
    return false;
}
int CountStatusSlotsT1() {
    return 25;
}
int CountStatusSlotsT2() {
    return 26;
}
int CountStatusSlotsT3() {
    return 25;
}
int CountStatusSlotsT4() {
    return 24;
}

// No slot is ever blocked, so the n-th free slot is n itself, held inside the list: n = 30 gives
// 25 for type 2 and 24 for other types.
int FindStatusSlot(int n, int type) {
    const int limit = type == 2 ? 26 : 25;
    if (n < 0) return 0;
    return n < limit ? n : limit - 1;
}

// ---- Two small operations of the cells ----

bool IsHiddenForViewType(bool f0, bool f1, bool f2, bool f3, bool f4, bool f5, bool alternative) {
    switch (CurrentViewType()) {
        case 0:
        case 1:
            return !(alternative ? f0 : f1);
        case 2:
            return alternative || !f2;
        case 3:
            return !(alternative ? f3 : f4);
        case 4:
            return alternative || !f5;
        default:
            return true;
    }
}

void ClampBytesToRange(uint8_t* bytes, const uint8_t* low, const uint8_t* high, int n) {
    if (n <= 0) return;
    const size_t len = static_cast<size_t>(n);
    // memcmp compares unsigned bytes from the first on, so the field acts as one big-endian
    // number: 01 FF is below 02 00. The whole field is replaced, never single bytes. The upper
    // limit is applied last and wins if the limits cross.
    if (std::memcmp(bytes, low, len) < 0) std::memcpy(bytes, low, len);
    if (std::memcmp(bytes, high, len) > 0) std::memcpy(bytes, high, len);
}
