// Call-list references, the delete warning, the sorts and the ID filters.
#include "image/callrefs.h"

#include <algorithm>

#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"

using namespace imgbits;

namespace {

// Places of the references (big-endian words; zone z = 0..7, slot j = 0..15).
constexpr int kConvZoneSlots = 137274;   // + 32 z + 2 j
// Follows the conventional table directly: 137274 + 8 * 32 = 137530. Each zone has a row in both
// tables, and its trunk bit tells which row is in use.
constexpr int kTrunkZoneSlots = 137530;  // + 32 z + 2 j
constexpr int kZoneCount = 8;
constexpr int kZoneSlotCount = 16;
constexpr int kConvPowerStatus = 121142;
constexpr int kConvGpsReport = 116410;
constexpr int kSstPowerStatus = 121482;
constexpr int kSstGpsReport = 121484;
constexpr int kFiveToneReset1 = 106848;
constexpr int kFiveToneReset2 = 106850;
constexpr int kRxCodeRecords = 109112;  // 68 bytes a code; the answer-back word at byte 58
// The answer-back word of code 3 is at 109112 + 3 * 68 + 58 = 109374.
constexpr int kRxCodeSize = 68;
constexpr int kRxCodeAbc = 58;
constexpr int kRxCodeFirst = 0;  // the answer-back words of codes 0..8 refer to the list
constexpr int kRxCodeLast = 8;
// Each word holds a 1-based reference in its low 15 bits and a flag in the top bit.
constexpr int kEmergencyCodes[] = {109918, 109936, 109938, 109940, 109942};
constexpr int kCallKeyA = 106844;
constexpr int kCallKeyB = 106846;
constexpr int kTwoToneCodeFirst = 1;
constexpr int kTwoToneCodeLast = 10;
constexpr int kLastIndexWord = 106908;  // the list's last index, then its count
constexpr int kCountWord = 106910;
// The 28 words take 56 bytes and end exactly where kLastIndexWord begins, so the index cannot grow
// in place.
constexpr int kAlphaIndex = 106852;  // 28 words: other, low, 'A'..'Z'
// Written to an index word for which the walk found no selected entry.
constexpr int kAlphaNone = 500;

// Must survive a remap: 0x8005 is the flag plus a reference to entry 4.
constexpr int kLongCodeBit = 0x8000;

// Decoding only reads the image; the record model binds a writable image, so a const image is
// bound for reading here.
datCh Decoded(const cmcEeprom& image, ChKind kind, int index) {
    // The record stays bound to the caller's image, so callers may only read its fields; storing
    // it would write through the const.
    datCh r(const_cast<cmcEeprom*>(&image));
    r.Decode(kind, index);
    return r;
}

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint8_t Upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

int ProfileCount(const cmcEeprom& image, ChKind kind) {
    // A count word beyond the capacity, as in a damaged image, cannot lead the profile loops past
    // the last profile.
    return std::clamp(ImageProfileCount(image, kind), 0, ProfileCapacity(kind));
}

bool IsTrunkZone(const cmcEeprom& image, int z) {
    return TestListBit(image, places::kBankVexaBits, z);
}

// The remap of one call: the inverse of the map over the valid entries, and the defaults.
class Remapper {
public:
    // The map is new-to-old: map[k] is the old index of the entry now at k. The count is that of
    // the list as it stands after the change, and the slot table must already be in its new order,
    // because the defaults are looked up in the image.
    Remapper(cmcEeprom& image, const CallListMap& map, int count) : image_(image) {
        count_ = std::clamp(count, 0, kCallListEntries);
        inverse_.fill(-1);
        // Going down lets the lowest new position win if an old index occurs twice. Old indexes
        // that no k names keep -1, which means the entry is gone. With five entries and entry 2
        // deleted, the map starts 0, 1, 3, 4 and the count is 4, so old 3 becomes 2, old 4 becomes
        // 3 and old 2 stays -1.
        for (int k = count_ - 1; k >= 0; --k) {
            const int old = map[k];
            // Map values that name no entry are skipped here, which also keeps the array access in
            // bounds.
            if (old >= 0 && old < kCallListEntries) inverse_[old] = k;
        }
    }

    // A 0-based reference.
    int Zero(int v, int fallback) const {
        // After entry 2 is deleted, a reference of 4 becomes 3 and a reference of 2 becomes the
        // fallback. Values outside the list also become the fallback.
        if (v >= 0 && v < kCallListEntries && inverse_[v] >= 0) return inverse_[v];
        return fallback;
    }
    // A 1-based reference (0 = none).
    int One(int v, int fallback) const {
        // A stored 0 gives -1 here and so ends at the fallback; the callers pass 0 to keep "none"
        // as it is.
        const int old = v - 1;
        if (old >= 0 && old < kCallListEntries && inverse_[old] >= 0) return inverse_[old] + 1;
        return fallback;
    }

    // The lowest entry below the count for which the test holds, else 0.
    template <class Test>
    int Default(Test test) const {
        // The entries are decoded from the image in their new order, so the result is already a
        // new index and must not go through Zero again. An empty list gives 0 as well.
        for (int k = 0; k < count_; ++k) {
            const datCh e = Decoded(image_, kKindCallList, k);
            if (test(e)) return k;
        }
        return 0;
    }
    // This and the next three lookups differ in two fields: NxdnIdType is false for a talk group
    // and true for an individual, and each system has its own off flag.
    int ConvTalkGroup() const {
        return Default([](const datCh& e) { return !e.NxdnIdType && !e.NxdnConvOff; });
    }
    int ConvIndividual() const {
        return Default([](const datCh& e) { return e.NxdnIdType && !e.NxdnConvOff; });
    }
    int TrunkTalkGroup() const {
        return Default([](const datCh& e) { return !e.NxdnIdType && !e.NxdnSingleOff; });
    }
    int TrunkIndividual() const {
        return Default([](const datCh& e) { return e.NxdnIdType && !e.NxdnSingleOff; });
    }
    int TwoTone() const {
        return Default([](const datCh& e) { return !e.TwoToneOff; });
    }

    // For words that have no value for "none": whatever cannot be followed is replaced by the
    // fallback, so the word names a list position afterwards.
    void WordZero(int address, int fallback) const {
        SetBE16(image_, address, Zero(GetBE16(image_, address), fallback));
    }

    void ZoneSlots(int base, bool trunk, int fallback) const {
        for (int z = 0; z < kZoneCount; ++z) {
            // Rows of zones of the other kind are not in use and keep their words.
            if (IsTrunkZone(image_, z) != trunk) continue;
            for (int j = 0; j < kZoneSlotCount; ++j) WordZero(base + 32 * z + 2 * j, fallback);
        }
    }

    // IndList and TgList of each profile of a digital profile list; "none" stays.
    void ProfileLists(ChKind kind) const {
        const int n = ProfileCount(image_, kind);
        for (int i = 0; i < n; ++i) {
            datCh p(&image_);
            p.Decode(kind, i);
            // "None" is tested before the lookup so that it is never taken for an index. A
            // reference to a removed entry turns into "none" here, not into a default entry as in
            // the zone slots.
            const int ind = p.IndList == kProfileNoRef ? p.IndList : Zero(p.IndList, kProfileNoRef);
            const int tg = p.TgList == kProfileNoRef ? p.TgList : Zero(p.TgList, kProfileNoRef);
            // Profiles whose references did not move are not stored, which leaves their bytes as
            // they are.
            if (ind == p.IndList && tg == p.TgList) continue;
            p.IndList = ind;
            p.TgList = tg;
            p.StoreAndReload();
        }
    }

    cmcEeprom& Image() const { return image_; }

private:
    cmcEeprom& image_;
    int count_ = 0;
    std::array<int, kCallListEntries> inverse_{};
};

// Runs one group of the remap over the image's own call-list count.
template <class Group>
void RemapWithImageCount(cmcEeprom& image, const CallListMap& map, Group group) {
    // Checked before the group runs, since the groups read and write at fixed addresses.
    if (image.Size() < places::kDocumentSize) return;
    group(Remapper(image, map, ImageCallListCount(image)));
}

// Zone slots that lose their entry fall back to the first usable talk group, the status and GPS
// words to the first usable individual.
void RemapConv(const Remapper& r) {
    const int tg = r.ConvTalkGroup();
    const int ind = r.ConvIndividual();
    r.ZoneSlots(kConvZoneSlots, false, tg);
    r.ProfileLists(kKindDigiProfConv);
    r.WordZero(kConvPowerStatus, ind);
    r.WordZero(kConvGpsReport, ind);
}

// The trunk counterpart of RemapConv: it takes the other zone table and judges entries by
// NxdnSingleOff instead of NxdnConvOff.
void RemapSst(const Remapper& r) {
    const int tg = r.TrunkTalkGroup();
    const int ind = r.TrunkIndividual();
    r.ZoneSlots(kTrunkZoneSlots, true, tg);
    r.ProfileLists(kKindDigiProfSst);
    r.WordZero(kSstPowerStatus, ind);
    r.WordZero(kSstGpsReport, ind);
}

// The multi-site profiles follow their entries like the single-site ones; left alone they
// would name another entry after a deletion or a sort.
void RemapMst(const Remapper& r) {
    r.ProfileLists(kKindDigiProfMst);
}

// The two users of two-tone entries differ when their entry is gone: a code falls back to the
// first entry with two-tone enabled, a signaling profile to "none". The five-tone fields of the
// same profiles are left to RemapFiveTone.
void RemapAnalog(const Remapper& r) {
    cmcEeprom& image = r.Image();
    const int t2 = r.TwoTone();
    for (int i = kTwoToneCodeFirst; i <= kTwoToneCodeLast; ++i) {
        datCh c(&image);
        c.Decode(kKindTwoToneCode, i);
        const int v = r.Zero(c.TwoToneCodeNo, t2);
        if (v == c.TwoToneCodeNo) continue;
        c.TwoToneCodeNo = v;
        c.StoreAndReload();
    }
    const int n = ProfileCount(image, kKindAnaProfSignaling);
    for (int i = 0; i < n; ++i) {
        datCh p(&image);
        p.Decode(kKindAnaProfSignaling, i);
        const int v = r.Zero(p.TwoToneCode, kProfileNoRef);
        if (v == p.TwoToneCode) continue;
        p.TwoToneCode = v;
        p.StoreAndReload();
    }
}

// Mixes both forms of reference: the reset, answer-back and emergency words are 1-based with 0 for
// none, while the three profile fields are 0-based with kProfileNoRef. Picking the wrong helper
// for one of them would shift the reference by one entry.
void RemapFiveTone(const Remapper& r) {
    cmcEeprom& image = r.Image();
    for (const int address : {kFiveToneReset1, kFiveToneReset2}) {
        const int v = GetBE16(image, address);
        // A word of 5 names entry 4; if that entry moves to 3, the word becomes 4. If it was
        // removed, the word becomes 0.
        if (v != 0) SetBE16(image, address, r.One(v, 0));
    }
    for (int i = kRxCodeFirst; i <= kRxCodeLast; ++i) {
        const int address = kRxCodeRecords + kRxCodeSize * i + kRxCodeAbc;
        const int v = GetBE16(image, address);
        // These three values are not references and stay as stored. IsCallListUsedBy5TABC skips
        // the same three, so both must change together.
        if (v == 0 || v == 0x8000 || v == 0xFFFF) continue;
        SetBE16(image, address, r.One(v, 0));
    }
    const int n = ProfileCount(image, kKindAnaProfSignaling);
    for (int i = 0; i < n; ++i) {
        datCh p(&image);
        p.Decode(kKindAnaProfSignaling, i);
        const int rpt = r.Zero(p.RptC, kProfileNoRef);
        const int stn = r.Zero(p.StnC, kProfileNoRef);
        const int id = r.Zero(p.IdC, kProfileNoRef);
        // All three fields are compared before the store, so a profile is written once even if
        // several of them moved.
        if (rpt == p.RptC && stn == p.StnC && id == p.IdC) continue;
        p.RptC = rpt;
        p.StnC = stn;
        p.IdC = id;
        p.StoreAndReload();
    }
    for (const int address : kEmergencyCodes) {
        const int word = GetBE16(image, address);
        // The flag is masked off for the lookup and put back after it: 0x8005 becomes 0x8004 when
        // entry 4 moves to 3, and 0x8000 when entry 4 is removed.
        const int v = r.One(word & 0x7FFF, 0);
        SetBE16(image, address, (word & kLongCodeBit) | v);
    }
}

// These words have no value for "none", so a key that loses its entry goes to entry 0.
void RemapKeys(const Remapper& r) {
    r.WordZero(kCallKeyA, 0);
    r.WordZero(kCallKeyB, 0);
}

// Filters the zones as Remapper::ZoneSlots does, so a leftover value in an unused row does not
// count as a use.
bool AnyZoneSlot(const cmcEeprom& image, int base, bool trunk, int v) {
    for (int z = 0; z < kZoneCount; ++z) {
        if (IsTrunkZone(image, z) != trunk) continue;
        for (int j = 0; j < kZoneSlotCount; ++j)
            if (GetBE16(image, base + 32 * z + 2 * j) == v) return true;
    }
    return false;
}

bool AnyProfileList(const cmcEeprom& image, ChKind kind, int v) {
    const int n = ProfileCount(image, kind);
    for (int i = 0; i < n; ++i) {
        const datCh p = Decoded(image, kind, i);
        if (p.IndList == v || p.TgList == v) return true;
    }
    return false;
}

bool WordIs(const cmcEeprom& image, int address, int v) {
    return GetBE16(image, address) == v;
}

// Exchange sort of the entries with the new-to-old map. `key` gives what the sort compares;
// `precedes(j, i)` tells when entry j goes before entry i. The slot words move, the records
// stay in their slots.
template <class Key, class Precedes>
void ExchangeSort(cmcEeprom& image, CallListMap& map, std::vector<Key>& keys, Precedes precedes) {
    // Slot words, map and keys are exchanged together, so keys[i] describes the entry at position
    // i throughout, and map[i] ends as that entry's old position. Equal keys are not exchanged
    // with each other but can still change order: in 2a, 2b, 1 the 1 trades places with 2a, giving
    // 1, 2b, 2a.
    const int n = static_cast<int>(keys.size());
    // The whole map is filled, so positions past the sorted part map to themselves.
    for (int k = 0; k < kCallListEntries; ++k) map[k] = k;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (!precedes(keys[j], keys[i])) continue;
            const int wi = GetBE16(image, places::kCallListSlots + 2 * i);
            const int wj = GetBE16(image, places::kCallListSlots + 2 * j);
            SetBE16(image, places::kCallListSlots + 2 * i, wj);
            SetBE16(image, places::kCallListSlots + 2 * j, wi);
            std::swap(map[i], map[j]);
            std::swap(keys[i], keys[j]);
        }
    }
}

bool IsUsableImage(const cmcEeprom& image) {
    return image.Size() >= places::kDocumentSize;
}

// The IDs of a call-list entry are not stored in this model: they read as zero.
constexpr uint8_t kZeroId[4] = {0, 0, 0, 0};

bool HasWildcard(const uint8_t* id) {
    // Reads eight BCD digits, high nibble first. The byte 0x1A gives the digits 1 and 10, and the
    // 10 marks a wildcard.
    for (int k = 0; k < 8; ++k) {
        const int nibble = (k % 2 == 0) ? (id[k / 2] >> 4) : (id[k / 2] & 0x0F);
        if (nibble == 10) return true;
    }
    return false;
}

uint32_t IdValue(const uint8_t* id) {
    // The bytes 00 01 23 45 give 0x00012345. BCD values packed this way sort like the numbers they
    // spell, so no unpacking is needed for a range test. The casts keep a first byte of 0x80 or
    // more from being shifted into the sign bit.
    return (static_cast<uint32_t>(id[0]) << 24) | (static_cast<uint32_t>(id[1]) << 16) |
           (static_cast<uint32_t>(id[2]) << 8) | id[3];
}

bool OutsideRange(const uint8_t* id, const uint8_t* low, const uint8_t* high) {
    // Both bounds belong to the range.
    return IdValue(id) < IdValue(low) || IdValue(id) > IdValue(high);
}

}  // namespace

// For an entry that goes while the others keep their positions: only references to n are lost. An
// n outside the list gives a map that changes nothing.
void MakeCallListDropMap(CallListMap& map, int n) {
    for (int k = 0; k < kCallListEntries; ++k) map[k] = k;
    if (n >= 0 && n < kCallListEntries) map[n] = kCallListDropped;
}

void MakeCallListDeleteMap(CallListMap& map, int s) {
    // Entries behind s close the gap: with s = 2, new position 2 takes old entry 3. Old entry 2
    // then appears nowhere in the map, which is how the remap knows that it is gone.
    for (int k = 0; k < kCallListEntries; ++k) map[k] = k < s ? k : k + 1;
    // The loop leaves an index one past the end in the last position, since nothing follows to
    // fill it.
    map[kCallListEntries - 1] = kCallListDropped;
}

int ImageCallListCount(const cmcEeprom& image) {
    // An image too small for the document counts as an empty list, so loops over the list do
    // nothing.
    if (!IsUsableImage(image)) return 0;
    return std::clamp(GetBE16(image, places::kCallListCount), 0, kCallListEntries);
}

// Uses the count now in the image, so a caller that deletes entries has to update that count
// first.
void RemapAllCallListRefs(cmcEeprom& image, const CallListMap& map) {
    RemapAllCallListRefs(image, map, ImageCallListCount(image));
}

void RemapAllCallListRefs(cmcEeprom& image, const CallListMap& map, int count) {
    if (!IsUsableImage(image)) return;
    // One inverse serves all groups. Run each group once for a change: after a deletion of entry
    // 2, a second pass with the same map would take a reference from 4 to 3 and then to 2.
    const Remapper r(image, map, count);
    RemapConv(r);
    RemapSst(r);
    RemapMst(r);
    RemapAnalog(r);
    RemapFiveTone(r);
    RemapKeys(r);
}

// The single-group calls read the count from the image each time. They are alternatives to
// RemapAllCallListRefs, not additions to it.
void RemapCallListRefsConv(cmcEeprom& image, const CallListMap& map) {
    RemapWithImageCount(image, map, RemapConv);
}
void RemapCallListRefsSst(cmcEeprom& image, const CallListMap& map) {
    RemapWithImageCount(image, map, RemapSst);
}
void RemapCallListRefsMst(cmcEeprom& image, const CallListMap& map) {
    RemapWithImageCount(image, map, RemapMst);
}
void RemapCallListRefsAnalog(cmcEeprom& image, const CallListMap& map) {
    RemapWithImageCount(image, map, RemapAnalog);
}
void RemapCallListRefsFiveTone(cmcEeprom& image, const CallListMap& map) {
    RemapWithImageCount(image, map, RemapFiveTone);
}
void RemapCallListRefsKeys(cmcEeprom& image, const CallListMap& map) {
    RemapWithImageCount(image, map, RemapKeys);
}

// In these tests v is a 0-based entry index. They do not look at the image size themselves;
// CallListWarningPlaces does so before it calls them.
bool IsCallListUsedByConvZone(const cmcEeprom& image, int v) {
    return AnyZoneSlot(image, kConvZoneSlots, false, v);
}
bool IsCallListUsedByConvProf(const cmcEeprom& image, int v) {
    return AnyProfileList(image, kKindDigiProfConv, v);
}
bool IsCallListUsedByConvStat(const cmcEeprom& image, int v) {
    return WordIs(image, kConvPowerStatus, v);
}
bool IsCallListUsedByConvGps(const cmcEeprom& image, int v) {
    return WordIs(image, kConvGpsReport, v);
}
bool IsCallListUsedBySstZone(const cmcEeprom& image, int v) {
    return AnyZoneSlot(image, kTrunkZoneSlots, true, v);
}
bool IsCallListUsedBySstProf(const cmcEeprom& image, int v) {
    return AnyProfileList(image, kKindDigiProfSst, v);
}
bool IsCallListUsedBySstStat(const cmcEeprom& image, int v) {
    return WordIs(image, kSstPowerStatus, v);
}
bool IsCallListUsedBySstGps(const cmcEeprom& image, int v) {
    return WordIs(image, kSstGpsReport, v);
}
// RemapMst changes only profile lists, so the multi-site zone, status and GPS tests have no word
// to look at and answer false.
bool IsCallListUsedByMstZone(const cmcEeprom&, int) {
    return false;
}
bool IsCallListUsedByMstProf(const cmcEeprom& image, int v) {
    return AnyProfileList(image, kKindDigiProfMst, v);
}
bool IsCallListUsedByMstStat(const cmcEeprom&, int) {
    return false;
}
bool IsCallListUsedByMstGps(const cmcEeprom&, int) {
    return false;
}
// Covers codes 1 to 10, the same ones that RemapAnalog rewrites.
bool IsCallListUsedBy2TCode(const cmcEeprom& image, int v) {
    for (int i = kTwoToneCodeFirst; i <= kTwoToneCodeLast; ++i)
        if (Decoded(image, kKindTwoToneCode, i).TwoToneCodeNo == v) return true;
    return false;
}
bool IsCallListUsedBy2TProf(const cmcEeprom&, int) {
    return false;
}
bool IsCallListUsedByAnaProf2T(const cmcEeprom& image, int v) {
    const int n = ProfileCount(image, kKindAnaProfSignaling);
    for (int i = 0; i < n; ++i)
        if (Decoded(image, kKindAnaProfSignaling, i).TwoToneCode == v) return true;
    return false;
}
bool IsCallListUsedByAnaProf5T(const cmcEeprom& image, int v) {
    const int n = ProfileCount(image, kKindAnaProfSignaling);
    for (int i = 0; i < n; ++i) {
        const datCh p = Decoded(image, kKindAnaProfSignaling, i);
        if (p.RptC == v || p.StnC == v || p.IdC == v) return true;
    }
    return false;
}
bool IsCallListUsedBy5TABC(const cmcEeprom& image, int v) {
    for (int i = kRxCodeFirst; i <= kRxCodeLast; ++i) {
        const int abc = GetBE16(image, kRxCodeRecords + kRxCodeSize * i + kRxCodeAbc);
        if (abc == 0 || abc == 0x8000 || abc == 0xFFFF) continue;
        // The word is 1-based: entry 4 is in use when the word holds 5.
        if (abc == v + 1) return true;
    }
    return false;
}
bool IsCallListUsedBy5TReset1(const cmcEeprom& image, int v) {
    const int w = GetBE16(image, kFiveToneReset1);
    // The zero test keeps a v of -1 from matching a word that means "none".
    return w != 0 && w == v + 1;
}
bool IsCallListUsedBy5TReset2(const cmcEeprom& image, int v) {
    const int w = GetBE16(image, kFiveToneReset2);
    return w != 0 && w == v + 1;
}
bool IsCallListUsedBy5TProf(const cmcEeprom&, int) {
    return false;
}
bool IsCallListUsedByEmer(const cmcEeprom& image, int v) {
    // The flag bit is masked off, so both 0x0005 and 0x8005 count as a use of entry 4.
    for (const int address : kEmergencyCodes)
        if ((GetBE16(image, address) & 0x7FFF) == v + 1) return true;
    return false;
}
// Gives false for every entry, so the TOLQ row of the warning table yields no line even when its
// option is on.
bool IsCallListUsedByTolqProf(const cmcEeprom&, int) {
    return false;
}
bool IsCallListUsedByKeyAssign(const cmcEeprom& image, int v) {
    // A word of 0 names entry 0 here, so entry 0 counts as used whenever either key word is zero.
    return WordIs(image, kCallKeyA, v) || WordIs(image, kCallKeyB, v);
}

std::vector<std::string> CallListWarningPlaces(const cmcEeprom& image, int first, int last) {
    std::vector<std::string> keys;
    if (!IsUsableImage(image)) return keys;
    const ModelOptionFlags o = CurrentModelOptions();
    const bool two_tone = o.Opt2T5T && o.Opt2Tone;
    const bool five_tone = o.Opt2T5T && o.Opt5Tone;
    const bool nxdn = o.OptNxdnConv || o.OptNxdnSst || o.OptNxdnMst;

    using Test = bool (*)(const cmcEeprom&, int);
    // Each test has its own option, because one heading can stand for two systems: the zone row
    // asks the conventional test and the single-site test separately, and a hit in either one is
    // enough.
    struct Place {
        const char* key;
        bool offered;
        Test test;
        Test test2;  // a second test under another option, or null
        bool offered2;
    };
    // The order of the rows is the order of the lines in the warning. Rows without a test yield no
    // line, whatever their options say.
    const Place places_[] = {
        {"GI_AppMess_CallListWarn_SheetName_Zone", o.OptNxdnConv || o.OptFlagR, IsCallListUsedByConvZone,
         IsCallListUsedBySstZone, o.OptNxdnSst},
        {"GI_AppMess_CallListWarn_SheetName_ConvProf", o.OptNxdnConv, IsCallListUsedByConvProf, nullptr,
         false},
        {"GI_AppMess_CallListWarn_SheetName_SSTProf", o.OptNxdnSst, IsCallListUsedBySstProf, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_MSTProf", o.OptNxdnMst, IsCallListUsedByMstProf, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_DpmrProf", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_RxTalkgroup", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_Stat", o.OptNxdnConv, IsCallListUsedByConvStat,
         IsCallListUsedBySstStat, o.OptNxdnSst},
        {"GI_AppMess_CallListWarn_SheetName_DpmrStat", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_StunRevive", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_Kill", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_Otap", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_AmbienceListening", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_Trans", nxdn, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_TOLQProf", o.OptTolq, IsCallListUsedByTolqProf, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_2TCode", two_tone, IsCallListUsedBy2TCode, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_AnaProf", two_tone, IsCallListUsedByAnaProf2T,
         IsCallListUsedByAnaProf5T, five_tone},
        {"GI_AppMess_CallListWarn_SheetName_5TABC", five_tone, IsCallListUsedBy5TABC, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_5TReset1", five_tone, IsCallListUsedBy5TReset1, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_5TReset2", five_tone, IsCallListUsedBy5TReset2, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_5TProf", five_tone, IsCallListUsedBy5TProf, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_Emer", five_tone, IsCallListUsedByEmer, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_GPS", o.OptNxdnConv, IsCallListUsedByConvGps,
         IsCallListUsedBySstGps, o.OptNxdnSst},
        {"GI_AppMess_CallListWarn_SheetName_DpmrGps", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_DpmrTrans", false, nullptr, nullptr, false},
        {"GI_AppMess_CallListWarn_SheetName_KeyAssign", true, IsCallListUsedByKeyAssign, nullptr, false},
    };

    // The range includes both ends and is cut to the list; if last lies below first, nothing is
    // tested and no key is returned.
    const int lo = std::max(first, 0);
    const int hi = std::min(last, kCallListEntries - 1);
    for (const Place& p : places_) {
        bool used = false;
        for (int v = lo; v <= hi && !used; ++v) {
            // Tests can be null even in an offered row, so the pointer is checked before the call.
            // The loop stops at the first entry in use, which keeps each key to one line however
            // many entries match.
            used = (p.offered && p.test && p.test(image, v)) || (p.offered2 && p.test2 && p.test2(image, v));
        }
        if (used) keys.emplace_back(p.key);
    }
    return keys;
}

std::string BuildCallListDeleteWarning(const cmcEeprom& image, int first, int last) {
    const std::vector<std::string> keys = CallListWarningPlaces(image, first, last);
    // An empty text tells the caller that no offered place uses the entries.
    if (keys.empty()) return {};
    std::string text = LookupTextBlock("GI_AppMess_CallListWarn_Delete_Top");
    // Each place gets its own line under the heading; a blank line then separates the list from
    // the explanation and the question.
    for (const std::string& key : keys) text += "\n" + LookupText(key, 0);
    text += "\n\n";
    text += LookupTextBlock("GI_AppMess_CallListWarn_Delete_Info");
    text += "\n";
    text += LookupTextBlock("GI_AppMess_Conv_Delete");
    return text;
}

void SortCallListByNumber(cmcEeprom& image) {
    if (!IsUsableImage(image)) return;
    const int n = ImageCallListCount(image);
    std::vector<int> numbers(n);
    // The numbers are read before any slot moves; the sort then works on this copy and needs no
    // further decoding.
    for (int i = 0; i < n; ++i) numbers[i] = Decoded(image, kKindCallList, i).ListNo;
    CallListMap map;
    ExchangeSort(image, map, numbers, [](int j, int i) { return j < i; });
    // The entries are renumbered from 1 without gaps. Numbers 7, 3, 5 are sorted to 3, 5, 7 with
    // the map 1, 2, 0 and then stored as 1, 2, 3; a reference to old entry 0 becomes 2.
    for (int i = 0; i < n; ++i) {
        datCh e(&image);
        e.Decode(kKindCallList, i);
        e.ListNo = i + 1;
        e.StoreAndReload();
        // After the last turn the two words hold n - 1 and n. An empty list leaves both untouched.
        SetBE16(image, kLastIndexWord, i);
        SetBE16(image, kCountWord, i + 1);
    }
    // Comes after the exchange, since the fallback entries are looked up in the new order, and
    // passes the n read at the start instead of reading the count word again.
    RemapAllCallListRefs(image, map, n);
}

// Letters are compared without regard to case, and the first difference decides. Case matters only
// between names that are otherwise equal.
bool CallListNamePrecedes(const RecordText& j, const RecordText& i) {
    int weight_i = 0;
    int weight_j = 0;
    for (int k = 0; k < 8; ++k) {
        const uint8_t ci = i[k];
        const uint8_t cj = j[k];
        // Each weight exceeds the sum of all later ones (4096 against 2048 + ... + 32 = 4064), so
        // the earliest difference in case outweighs the rest.
        const int weight = 4096 >> k;
        if (IsLetter(ci) && IsLetter(cj)) {
            if (Upper(ci) != Upper(cj)) return Upper(cj) < Upper(ci);
            if (ci != cj) {
                if (ci == Upper(ci))
                    weight_i += weight;
                else
                    weight_j += weight;
            }
            continue;
        }
        // Spaces, digits and other characters up to 0x40 go before letters, so "1st" comes before
        // "Ann".
        if (IsLetter(ci)) return cj <= 0x40;
        if (cj < ci) return true;
        if (ci < cj) return false;
    }
    // The name with the capital at the first case difference goes second: "ann" comes before
    // "Ann". Identical names give false, so the sort does not exchange them.
    return weight_i > weight_j;
}

void SortCallListByName(cmcEeprom& image) {
    if (!IsUsableImage(image)) return;
    const int n = ImageCallListCount(image);
    std::vector<RecordText> names(n);
    for (int i = 0; i < n; ++i) names[i] = Decoded(image, kKindCallList, i).Name;
    CallListMap map;
    ExchangeSort(image, map, names,
                 [](const RecordText& j, const RecordText& i) { return CallListNamePrecedes(j, i); });
    // The links hold list positions, so they are set only once the order is final. The entries
    // keep their ListNo, unlike in the sort by number.
    RelinkCallList(image);
    RemapAllCallListRefs(image, map, n);
}

void RelinkCallList(cmcEeprom& image) {
    if (!IsUsableImage(image)) return;
    const int n = ImageCallListCount(image);
    for (int i = 0; i < n; ++i) {
        datCh e(&image);
        e.Decode(kKindCallList, i);
        // The links form a ring: with four entries, entry 0 has 3 before it and entry 3 has 0
        // after it. A single entry links to itself.
        e.PrevLink = i == 0 ? n - 1 : i - 1;
        e.NextLink = i == n - 1 ? 0 : i + 1;
        e.StoreAndReload();
    }
    SetBE16(image, kLastIndexWord, n - 1);
}

// Finds, for each starting letter, the first selected entry in the list. It relies on the list
// being in name order: with Bob before Ann, the walk stops at Ann until A is reached, and B stays
// at 500.
void RebuildCallListAlphaIndex(cmcEeprom& image) {
    if (!IsUsableImage(image)) return;
    const int n = ImageCallListCount(image);
    // Only the first name byte and the selection bit of each entry count: they are read from
    // the entry's record directly (an entry whose slot word names no record counts as not
    // selected), so a rebuild on every view stays cheap.
    // The slot table and the records lie inside every usable image: read in place.
    static_assert(places::kCallListRecords + places::kCallListRecordSize * kCallListEntries <= places::kDocumentSize);
    static_assert(places::kCallListSlots + 2 * kCallListEntries <= places::kDocumentSize);
    const uint8_t* const bytes = image.Bytes();
    std::array<uint8_t, kCallListEntries> first_char{};
    std::array<bool, kCallListEntries> selected{};
    for (int i = 0; i < n; ++i) {
        const uint8_t* const word = bytes + places::kCallListSlots + 2 * i;
        const int slot = word[0] << 8 | word[1];
        // Also keeps the record address inside the record table that the asserts cover.
        if (slot >= kCallListEntries) continue;
        const uint8_t* const record = bytes + places::kCallListRecords + places::kCallListRecordSize * slot;
        first_char[i] = record[0];
        selected[i] = (record[10] & 0x80) != 0;
    }
    std::array<int, 28> words;
    words.fill(kAlphaNone);
    // p carries the position from one letter to the next, so the list is walked about once, not 26
    // times. For 1st, Ann, Ben, Bob, the letters Z to C stop at entry 3, B runs through 3 and 2
    // and stops at 1, A takes 1, and entry 0 goes to the low word.
    int p = n - 1;
    for (int letter = 'Z'; letter >= 'A'; --letter) {
        const int slot = 2 + (letter - 'A');
        words[slot] = kAlphaNone;
        bool saw_letter = false;
        for (int j = p; j >= 0; --j) {
            if (!selected[j]) continue;
            const uint8_t c = first_char[j];
            if (IsLetter(c)) {
                saw_letter = true;
                if (Upper(c) == letter) {
                    // Overwritten on the way down, so the lowest position with this letter
                    // remains.
                    words[slot] = j;
                    continue;
                }
                p = j;  // the next letter's walk starts at this entry
                break;
            }
            // Non-letters do not end a letter's walk; as with the letters, the lowest position
            // stays in the word.
            if (c <= 0x40)
                words[1] = j;
            else
                words[0] = j;
        }
        // A walk that met no letter leaves the same words for every letter still to come: they
        // stay empty and the two non-letter words already hold their values.
        if (!saw_letter) break;
    }
    // Only the words that differ are written: an up-to-date index leaves the image untouched.
    for (int k = 0; k < 28; ++k)
        if (GetBE16(image, kAlphaIndex + 2 * k) != words[k]) SetBE16(image, kAlphaIndex + 2 * k, words[k]);
}

// True hides the entry. Type 0 hides nothing, type 3 looks only at the off flag, type 1 keeps a
// range and type 2 keeps IDs below low; other types add nothing to the flag test.
bool IsCallListId1Filtered(int entry, datCh& record, const uint8_t* low, const uint8_t* high, int type) {
    if (type == 0) return false;
    if (record.Image) {
        // A separate record is decoded, so the caller's record keeps its contents. Without an
        // image the flag test is left out.
        datCh e(record.Image);
        e.Decode(kKindCallList, entry);
        if (e.DpmrConvOff) return true;
    }
    if (type == 3) return false;
    const uint8_t* id = kZeroId;
    if (type == 1) {
        if (HasWildcard(id)) return false;
        // A missing bound hides nothing here. As the ID reads as zero, a low bound above zero puts
        // every entry outside the range.
        return low && high && OutsideRange(id, low, high);
    }
    if (type == 2) {
        if (HasWildcard(id)) return true;
        return low && UnpackBcd7(id) >= UnpackBcd7(low);
    }
    return false;
}

// Works like the first filter but on the trunk flag, with different answers for missing bounds and
// a closed range for type 2.
bool IsCallListId2Filtered(int entry, datCh& record, const uint8_t* low, const uint8_t* high,
                           const uint8_t* extra, int type) {
    if (type == 0) return false;
    if (record.Image) {
        datCh e(record.Image);
        e.Decode(kKindCallList, entry);
        if (e.DpmrTrunkOff) return true;
    }
    if (type == 3) return false;
    const uint8_t* id = kZeroId;
    if (type == 1) {
        if (HasWildcard(id)) return false;
        // Here a missing bound hides the entry, the opposite of the first filter.
        return !low || !high || OutsideRange(id, low, high);
    }
    if (type == 2) {
        // For type 2 the upper bound comes from extra, not high. An entry is kept only if both
        // bounds are given, its ID has no wildcard and its number lies within them, ends included.
        if (low && extra && !HasWildcard(id)) {
            const long v = UnpackBcd7(id);
            if (v >= UnpackBcd7(low) && v <= UnpackBcd7(extra)) return false;
        }
        return true;
    }
    return false;
}
