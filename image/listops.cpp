// List operations with their reference fix-ups, the row commands, and the bank and zone moves.
#include "image/listops.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/appmessage.h"
#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "common/fontcolor.h"
#include "image/callrefs.h"
#include "image/clipch.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/pack.h"
#include "image/profilerecords.h"

using namespace imgbits;

namespace {

constexpr int kScanListCount = 17;
constexpr int kChGrpCount = 16;
constexpr int kChGrpTypeChannel = 1;  // the group's number names a channel
constexpr int kGpsChannelWord = 106812;
constexpr int kGpsFixedByte = 116396;  // bit 3: fixed GPS channel
constexpr int kGpsFixedBit = 3;
// Words that name entries of the digital individual list (kind 20).
constexpr int kDigIndRefWords[] = {121142, 106844, 106846, 116410};
constexpr int kDigStatusBlockByte = 133801;  // + 12 x row: values 2..7 block copying the row
constexpr int kScanTypeChannel = 5;          // a scan list's channel type that names a channel
constexpr int kMaxCallListSlot = 500;
// Banks' home repeaters (1-based positions in the bank's list).
constexpr int kLtrBankRecords = 113264;   // 8 bytes a bank; byte 7 HomeRptNo
constexpr int kVexaBankRecords = 122134;  // 10 bytes a bank; bytes 6, 7 VexaHome1, VexaHome2
// Zone receive talk-group slots.
constexpr int kConvZoneSlots = 137274;
constexpr int kTrunkZoneSlots = 137530;
constexpr int kZoneSlotBitsConv = 137786;
constexpr int kZoneSlotBitsTrunk = 137802;

bool IsChannelKind(ChKind kind) {
    return kind == kKindMch || kind == kKindMch2;
}

bool IsRepeaterKind(ChKind kind) {
    return kind == kKindRpt || kind == kKindVexaRpt;
}

bool IsProfileKind(ChKind kind) {
    return kind >= kKindDigiProfConv && kind <= kKindAnaProfMsk;
}

constexpr ChKind kAnalogProfileKinds[] = {kKindAnaProfSignaling, kKindAnaProfCommon, kKindAnaProf2Tone,
                                          kKindAnaProf5Tone, kKindAnaProfMsk};

// The kinds whose records overlap those of `kind` under the model's options, as their codecs
// read and write them: the signalling profile (59) with the common profile (60) always, with
// the 2-tone (61) and 5-tone (62) profiles while it reads their records.
std::vector<ChKind> SharedRecordKinds(ChKind kind) {
    std::vector<ChKind> kinds;
    const unsigned own = AnalogProfileRecords(kind);
    if (own == 0) return kinds;
    for (const ChKind other : kAnalogProfileKinds)
        if (other != kind && (AnalogProfileRecords(other) & own) != 0) kinds.push_back(other);
    return kinds;
}

// The kinds sharing records with `kind` that still count entry `row` as theirs. Every command
// that writes entries from `row` on would change or shift their profiles.
std::vector<ChKind> KindsHoldingSharedRow(ChKind kind, int row) {
    std::vector<ChKind> holders;
    for (const ChKind other : SharedRecordKinds(kind))
        if (GetProfileCount(other) > row) holders.push_back(other);
    return holders;
}

bool IsSharedRecordInUse(ChKind kind, int row) {
    return !KindsHoldingSharedRow(kind, row).empty();
}

// Whether deleting entry `row` would shift or change a profile that a list sharing its records
// still counts. Deleting the list's last entry shifts nothing: only the list's count changes,
// and the records the other lists count are kept as they are (as an append keeps them).
bool DeleteMovesSharedRecords(ChKind kind, int row) {
    return row != GetProfileCount(kind) - 1 && IsSharedRecordInUse(kind, row);
}

// The records of entry `row` that `kind` shares with kinds still counting that entry.
unsigned RecordsHeldByOthers(ChKind kind, int row) {
    unsigned held = 0;
    for (const ChKind other : KindsHoldingSharedRow(kind, row)) held |= AnalogProfileRecords(other);
    return held & AnalogProfileRecords(kind);
}

// The bytes of some records of one entry, kept aside while the entry is reset.
class HeldRecords {
public:
    HeldRecords(const cmcEeprom& image, unsigned records, int row) : records_(records), row_(row) {
        ForEachByte([&](int address) { bytes_.push_back(image.GetByte(address)); });
    }
    void Restore(cmcEeprom& image) const {
        size_t at = 0;
        ForEachByte([&](int address) { image.SetByte(address, bytes_[at++]); });
    }

private:
    template <class Visit>
    void ForEachByte(Visit visit) const {
        for (const unsigned r : kAnaRecords) {
            if (!(records_ & r)) continue;
            const AnalogRecordSpan span = AnalogProfileRecordSpan(r, row_);
            for (int k = 0; k < span.length; ++k) visit(span.first + k);
        }
    }
    unsigned records_;
    int row_;
    std::vector<uint8_t> bytes_;
};

bool IsDocumentSize(const cmcEeprom& image) {
    return image.Size() >= places::kDocumentSize;
}

// The number of entries a list can hold: its index table's range.
int ListCapacity(ChKind kind) {
    return LookupKindMaxIndex(kind) + 1;
}

// How one change of a list moves a reference to one of its entries.
struct RefChange {
    enum Op { Delete, Insert, Move } op;
    int s = 0;                       // delete, insert
    int first = 0, last = 0, d = 0;  // move

    // The plain rules (no value stands for none).
    int Apply(int r) const {
        switch (op) {
            case Delete:
                if (r == s) return 0;
                return r > s ? r - 1 : r;
            case Insert:
                return r >= s ? r + 1 : r;
            case Move:
                if (r >= first && r <= last) return r + d;
                if (d > 0 && r == last + 1) return first;
                if (d < 0 && r == first - 1) return last;
                return r;
        }
        return r;
    }
    // The rules of a channel word whose value 128 names none.
    int ApplyChannel(int r) const {
        if (r < 0 || r >= kNoChannel) return r;
        if (op == Delete && r == s) return kNoChannel;
        return Apply(r);
    }
};

// The channel field that names an entry of a profile list.
int32_t datChFields::*ProfileField(ChKind kind) {
    switch (kind) {
        case kKindDigiProfConv:
            return &datChFields::DigiProfConv;
        case kKindDigiProfSst:
            return &datChFields::DigiProfSst;
        case kKindDigiProfMst:
            return &datChFields::DigiProfMst;
        case kKindAnaProfSignaling:
            return &datChFields::AnaProf;
        default:
            return nullptr;
    }
}

// The cap of an inserted reference of a profile list (0: none).
int ProfileInsertCap(ChKind kind) {
    switch (kind) {
        case kKindDigiProfConv:
        case kKindDigiProfSst:
            return 128;
        case kKindAnaProfSignaling:
            return 32;
        default:
            return 0;
    }
}

void FixScanLists(cmcEeprom& image, const RefChange& c) {
    for (int k = 0; k < kScanListCount; ++k) {
        datCh scan(&image);
        scan.Decode(kKindScan, k);
        const datChFields before = scan;
        if (c.op == RefChange::Delete) {
            if (scan.TxCh == c.s && scan.TxChType == kScanTypeChannel) scan.TxChType = 0;
            if (scan.Prio1Ch == c.s && scan.Prio1Type == kScanTypeChannel) scan.Prio1Type = 1;
            if (scan.Prio2Ch == c.s && scan.Prio2Type == kScanTypeChannel) {
                scan.Prio2Type = 0;
                scan.Prio2On = 0;
            }
        }
        scan.TxCh = c.Apply(scan.TxCh);
        scan.Prio1Ch = c.Apply(scan.Prio1Ch);
        scan.Prio2Ch = c.Apply(scan.Prio2Ch);
        if (!(static_cast<const datChFields&>(scan) == before)) scan.StoreAndReload();
    }
}

void FixGpsChannel(cmcEeprom& image, const RefChange& c) {
    const int r = GetBE16(image, kGpsChannelWord);
    const int v = c.ApplyChannel(r);
    if (v == r) return;
    SetBE16(image, kGpsChannelWord, v);
    // Only deleting the channel itself drops the fixed mark; an insert may move the last
    // channel's word on to 128 and keeps it.
    if (c.op == RefChange::Delete && r == c.s) SetBit(image, kGpsFixedByte, kGpsFixedBit, false);
}

// Channel groups that hold a channel follow it like the GPS channel word.
void FixChannelGroups(cmcEeprom& image, const RefChange& c) {
    for (int i = 0; i < kChGrpCount; ++i) {
        datCh g(&image);
        g.Decode(kKindChGrp, i);
        if (g.ChGrpType != kChGrpTypeChannel) continue;
        const int v = c.ApplyChannel(g.ChGrpNumber);
        if (v == g.ChGrpNumber) continue;
        g.ChGrpNumber = v;
        g.StoreAndReload();
    }
}

// A field of the channels (all 128, or only the present ones), corrected and stored.
template <class Fix>
void FixChannelField(cmcEeprom& image, ChKind channel_kind, bool present_only, int32_t datChFields::*field,
                     Fix fix) {
    for (int i = 0; i < places::kMaxChannels; ++i) {
        datCh ch(&image);
        ch.Decode(channel_kind, i);
        if (present_only && !ch.Present) continue;
        const int v = fix(ch.*field);
        if (v == ch.*field) continue;
        ch.*field = v;
        ch.StoreAndReload();
    }
}

void FixRefs(cmcEeprom& image, ChKind kind, const RefChange& c) {
    if (!IsDocumentSize(image)) return;
    if (IsChannelKind(kind)) {
        FixScanLists(image, c);
        FixGpsChannel(image, c);
        FixChannelGroups(image, c);
        return;
    }
    if (kind == kKindDigInv) {
        for (const int address : kDigIndRefWords) SetBE16(image, address, c.Apply(GetBE16(image, address)));
        FixChannelField(image, GetChannelKind(), true, &datChFields::TgList,
                        [&](int r) { return c.Apply(r); });
        return;
    }
    if (int32_t datChFields::*field = ProfileField(kind)) {
        const int cap = ProfileInsertCap(kind);
        FixChannelField(image, kKindMch, c.op != RefChange::Move, field, [&](int r) {
            int v = c.Apply(r);
            if (c.op == RefChange::Insert && cap != 0 && v > cap) v = cap;
            return v;
        });
    }
}

// The call list's directory: slot words and used bits.
int SlotWord(const cmcEeprom& image, int i) {
    return GetBE16(image, places::kCallListSlots + 2 * i);
}

void SetSlotWord(cmcEeprom& image, int i, int slot) {
    SetBE16(image, places::kCallListSlots + 2 * i, slot);
}

// The template entry whose content a new call-list entry at position i takes: entry i while
// the template's list holds it, else its first entry; -1 when its list is empty.
int TemplateCallListSource(const cmcEeprom& templ, int i) {
    const int count = ImageCallListCount(templ);
    if (i >= 0 && i < count) return i;
    return count > 0 ? 0 : -1;
}

// Both tone side records of entry i's slot become those of its template entry (the encoder
// writes only the side record of the tone family in use); past the template's list neither
// family has a code. Nothing when the template's list is empty.
void ResetCallListSideRecords(cmcEeprom& image, const cmcEeprom& templ, int i) {
    constexpr int kTwoToneOffByte = 10;  // bit 0: no 2-tone code
    constexpr int kFiveToneOffByte = 0;  // bit 0: no 5-tone code
    const int from = TemplateCallListSource(templ, i);
    if (from < 0) return;
    const int slot = SlotWord(image, i);
    const int source = SlotWord(templ, from);
    if (slot >= kMaxCallListSlot || source >= kMaxCallListSlot) return;
    for (const int table : {places::kCallListTwoTone, places::kCallListFiveTone})
        image.WriteBlock(table + places::kCallListSideSize * slot,
                         templ.Bytes() + table + places::kCallListSideSize * source, places::kCallListSideSize);
    if (from == i) return;
    SetBit(image, places::kCallListTwoTone + places::kCallListSideSize * slot + kTwoToneOffByte, 0, true);
    SetBit(image, places::kCallListFiveTone + places::kCallListSideSize * slot + kFiveToneOffByte, 0, true);
}

// The home-repeater marks a record keeps when it lands at place `at` of the lists of bank
// group - 1.
void KeepHomeMarksInGroup(datCh& r, int at, int group, ChKind second_kind) {
    if (group == 0) return;
    const ChKind first_kind = r.IsVexa ? kKindVexaRpt : kKindRpt;
    if (BankOfListEntry(at, first_kind) != group - 1) r.Attr &= ~kAttrIsHomeRpt;
    if (BankOfListEntry(at, second_kind) != group - 1) r.Attr &= ~kAttrIsHomeRpt2;
}

// The records first..first + n - 1 of a kind, decoded from the image.
std::vector<datCh> ReadRows(cmcEeprom& image, ChKind kind, int first, int n) {
    std::vector<datCh> rows;
    rows.reserve(std::max(n, 0));
    for (int k = 0; k < n; ++k) {
        rows.emplace_back(&image);
        rows.back().Decode(kind, first + k);
    }
    return rows;
}

const cmcEeprom* TemplateImage() {
    const DocumentHost* host = GetDocumentHost();
    return host ? &host->DefaultImage() : nullptr;
}

void SendStatus(std::string_view key) {
    TheEvMan().SendWithText(ev::StatusText, clWindowText, clBtnFace, LookupText(key, 0));
}

void PostStatus(std::string_view key) {
    TheEvMan().PostWithText(ev::StatusText, clWindowText, clBtnFace, LookupText(key, 0));
}

void ErrorBox(std::string_view key, bool topmost) {
    uint32_t flags = mb::kOk | mb::kIconError;
    if (topmost) flags |= mb::kTopmost;
    ShowAppMessage(LookupTextBlock(key), LookupText("GI_Sys_AppTitle", 0), flags);
}

struct Selection {
    int first = 0;
    int last = 0;
    int Count() const { return last - first + 1; }
};

Selection SelectedRows(const RowCommandState& st, const datCh& record) {
    if (st.selectionFlags & kSelRows)
        return {std::min(st.selFirst, st.selLast), std::max(st.selFirst, st.selLast)};
    return {record.Index, record.Index};
}

void SetSelection(RowCommandState& st, int first, int last) {
    st.selectionFlags |= kSelNewSelection;
    st.selFirst = first;
    st.selLast = last;
}

bool IsRowRangeValid(ChKind kind, int first, int last) {
    return first >= LookupKindMinIndex(kind) && last <= LookupKindMaxIndex(kind) && first <= last;
}

// The entry count of a list that the delete command checks against ("a list must keep one").
int ListEntryCount(ChKind kind) {
    if (kind == kKindMenuCate) return MenuCateCount();
    if (kind == kKindDigInv) return GetListCount(kind);
    return GetProfileCount(kind);
}

void CopyRows(RowCommandState& st, datCh& record, int low, int high) {
    const ChKind kind = record.Kind;
    const int row = record.Index;
    if (row < low || row > high) return;
    Selection sel = SelectedRows(st, record);
    sel.first = std::max(sel.first, low);
    sel.last = std::min(sel.last, high);
    if (sel.first > sel.last || !IsRowRangeValid(kind, sel.first, sel.last)) return;
    if (kind == kKindDigStatus) {
        for (int r = sel.first; r <= sel.last; ++r) {
            const int v = record.Image->GetByte(kDigStatusBlockByte + 12 * r);
            if (v >= 2 && v <= 7) return;
        }
    }
    datClipCh* clip = TheRowCommandHost().DocumentClipboard();
    if (!clip) return;
    clip->Copy(record.Image, kind, sel.first, sel.Count());
    SetSelection(st, sel.first, sel.last);
    SendStatus("GI_AppMess_S_Copy");
}

void PasteRows(RowCommandState& st, datCh& record, int low, int high) {
    const ChKind kind = record.Kind;
    const int c = record.Index;
    if (c < low || c > high) return;
    datClipCh* clip = TheRowCommandHost().DocumentClipboard();
    if (!clip || !clip->AcceptsKind(kind)) return;
    const int n = std::min(high - c + 1, clip->Count());
    if (n <= 0 || !IsRowRangeValid(kind, c, c + n - 1)) return;
    cmcEeprom& image = *record.Image;
    if (!IsRangeEmpty(image, kind, c, c + n - 1) &&
        TheRowCommandHost().AskOkCancel("GI_AppMess_Conv_Overwrite") != kIdOk)
        return;
    clip->PasteKeepFlags(&image, kind, c, n);
    if (n == 1)
        TheEvMan().Post(ev::RepaintIndex, 0, c);
    else
        TheEvMan().Post(ev::RepaintAll);
    record.Reload();
    SetSelection(st, c, c + n - 1);
    SendStatus("GI_AppMess_S_Paste");
}

void MoveRows(RowCommandState& st, datCh& record, int low, int high, int d) {
    const ChKind kind = record.Kind;
    const Selection sel = SelectedRows(st, record);
    if (d < 0 && !(low < sel.first)) return;
    if (d > 0 && !(sel.last < high)) return;
    if (!IsRowRangeValid(kind, std::min(sel.first, sel.first + d), std::max(sel.last, sel.last + d))) return;
    if (IsSharedRecordInUse(kind, std::min(sel.first, sel.first + d))) {
        // Moving the rows would move the other list's profiles with them, or only half of them.
        ErrorBox("GI_AppMess_ListErr_SharedProfile", false);
        return;
    }
    if (!MoveListBlock(*record.Image, kind, sel.first, sel.last, d)) return;
    SetSelection(st, sel.first + d, sel.last + d);
    st.jumpIndex = d > 0 ? sel.last + d : sel.first + d;
    st.jumpRequest = 1;
}

// The home marks of the repeater entries from..to, cleared so that the bank loses them.
void ClearHomeMarks(cmcEeprom& image, ChKind kind, int from, int to) {
    if (!IsRepeaterKind(kind)) return;
    for (int r = std::max(from, 0); r <= to && r < ListCapacity(kind); ++r) {
        datCh e(&image);
        e.Decode(kind, r);
        bool store = false;
        if (e.Attr & kAttrIsHomeRpt) {
            e.Attr |= kAttrClearHomeRpt;
            store = true;
        }
        if (kind == kKindVexaRpt && (e.Attr & kAttrIsHomeRpt2)) {
            e.Attr |= kAttrClearHomeRpt2;
            store = true;
        }
        if (store) e.StoreAndReload();
    }
}

// The clear question. Rows whose records another list still counts take that list's profiles
// with them: the question names them.
bool ConfirmClear(ChKind kind, const Selection& sel) {
    const std::vector<ChKind> holders = KindsHoldingSharedRow(kind, sel.first);
    if (holders.empty()) return TheRowCommandHost().AskOkCancel("GI_AppMess_Conv_Clear") == kIdOk;
    std::string text = LookupTextBlock("GI_AppMess_Conv_ClearShared");
    for (const ChKind other : holders) {
        const int last = std::min(sel.last, GetProfileCount(other) - 1);
        text += "\n" + LookupText("GI_AppMess_SharedProfileName", other - kKindAnaProfSignaling) + " " +
                std::to_string(sel.first + 1);
        if (last > sel.first) text += "-" + std::to_string(last + 1);
    }
    text += "\n\n" + LookupTextBlock("GI_AppMess_Conv_Clear");
    const uint32_t flags = mb::kOkCancel | mb::kIconWarning | mb::kDefButton2 | mb::kTopmost;
    return ShowAppMessage(text, LookupText("GI_Sys_AppTitle", 0), flags) == kIdOk;
}

void ClearRows(datCh& record, const RowCommandState& st, int low, int high) {
    const ChKind kind = record.Kind;
    if (!KindRowClear(kind)) return;
    Selection sel = SelectedRows(st, record);
    sel.first = std::max(sel.first, low);
    sel.last = std::min(sel.last, high);
    if (sel.first > sel.last || !IsRowRangeValid(kind, sel.first, sel.last)) return;
    const cmcEeprom* templ = TemplateImage();
    if (!templ || !IsDocumentSize(*templ)) return;
    if (!ConfirmClear(kind, sel)) return;
    cmcEeprom& image = *record.Image;
    ClearHomeMarks(image, kind, std::min(record.Index, sel.first), sel.last);
    if (kind == kKindCallList) {
        // A cleared entry starts again as an added one does: past the template's list, a row
        // of the template would be a blank record whose IDs and tones no call-list file takes.
        int changes = 0;
        for (int r = sel.first; r <= sel.last; ++r) ResetRecordFromTemplate(image, *templ, kind, r, changes);
    } else {
        datClipCh rows;
        rows.Copy(const_cast<cmcEeprom*>(templ), kind, sel.first, sel.Count());  // copying only reads
        rows.PasteKeepFlags(&image, kind, sel.first, sel.Count());
    }
    if (kind == kKindTrunkChId) {
        TheEvMan().Send(ev::RepaintAll);  // the trunk channel-ID tables have no entries to sort here
    } else {
        for (int r = sel.first; r <= sel.last; ++r) TheEvMan().Post(ev::RepaintIndex, 0, r);
    }
    SendStatus("GI_AppMess_S_Clear");
    TheEvMan().Post(ev::RepaintAll);
}

// The event of deleting one row of a kind, 0 when the kind has none.
int DeleteEventOf(ChKind kind) {
    switch (kind) {
        case kKindCallList:
            return ev::DeleteCallListEntry;
        case kKindMenuCate:
            return ev::DeleteMenuCategory;
        case kKindDigInv:
            return ev::IndividualIdDeleted;
        case kKindRpt:
            return ev::DeleteLtrRepeater;
        case kKindVexaRpt:
            return ev::DeleteVexaRepeater;
        case 31:
            return ev::Kind31EntryDeleted;
        case 32:
            return ev::Kind32EntryDeleted;
        case 37:
            return ev::Kind37EntryDeleted;
        case 38:
            return ev::Kind38EntryDeleted;
        case 39:
            return ev::Kind39EntryDeleted;
        case 41:
            return ev::Kind41EntryDeleted;
        case 43:
            return ev::Kind43EntryDeleted;
        case 45:
            return ev::Kind45EntryDeleted;
        case 47:
            return ev::Kind47EntryDeleted;
        default:
            if (IsProfileKind(kind)) return ev::DeleteProfileEntry;
            if (IsChannelKind(kind)) return ev::DeleteChannel;
            return 0;
    }
}

bool ConfirmDelete(cmcEeprom& image, ChKind kind, const Selection& sel) {
    RowCommandHost& host = TheRowCommandHost();
    if (kind == kKindCallList) {
        if (!host.CheckCallListCoverage(image, sel.first, sel.last, true)) return false;
        const std::string warning = BuildCallListDeleteWarning(image, sel.first, sel.last);
        if (warning.empty()) return host.AskOkCancel("GI_AppMess_Conv_Delete") == kIdOk;
        const uint32_t flags = mb::kOkCancel | mb::kIconWarning | mb::kDefButton2 | mb::kTopmost;
        return ShowAppMessage(warning, LookupText("GI_Sys_AppTitle", 0), flags) == kIdOk;
    }
    if (IsRangeEmpty(image, kind, sel.first, sel.last)) return true;
    return host.AskOkCancel("GI_AppMess_Conv_Delete") == kIdOk;
}

bool channel_delete_active = false;

void DeleteChannels(cmcEeprom& image, ChKind kind, int bank, int b, const Selection& sel) {
    std::vector<datCh> rows = ReadRows(image, kind, b, sel.last - b + 1);
    for (const datCh& ch : rows) {
        if (ch.Attr & (kAttrIsRef1 | kAttrIsRef2)) {
            ErrorBox("GI_AppMess_ChErr_DelPrio", true);
            return;
        }
    }
    const bool any_ref3 =
        std::any_of(rows.begin(), rows.end(), [](const datCh& ch) { return (ch.Attr & kAttrIsRef3) != 0; });
    if (any_ref3 && !rows.empty()) {
        datCh& last = rows.back();
        last.Attr |= kAttrRef3Off;
        last.StoreAndReload();
    }
    channel_delete_active = true;
    for (int k = 0; k < sel.Count(); ++k) TheEvMan().Send(ev::DeleteChannel, bank, b);
    channel_delete_active = false;
}

void DeleteRows(RowCommandState& st, datCh& record, int bank) {
    const ChKind kind = record.Kind;
    if (!KindRowClear(kind)) return;
    const int event = DeleteEventOf(kind);
    if (event == 0) return;  // a list whose rows the row delete does not remove
    const Selection sel = SelectedRows(st, record);
    const int b = std::min(record.Index, sel.first);
    if (!IsRowRangeValid(kind, b, sel.last)) return;
    cmcEeprom& image = *record.Image;
    // Rows whose records would shift under the kind that shares them; the last row alone may
    // go (the list's only row is refused below, as for every list that must keep one).
    if (DeleteMovesSharedRecords(kind, b) || (sel.Count() > 1 && IsSharedRecordInUse(kind, b))) {
        ErrorBox("GI_AppMess_ListErr_SharedProfile", false);
        return;
    }
    if (!ConfirmDelete(image, kind, sel)) return;

    cmcEvMan& hub = TheEvMan();
    if (IsChannelKind(kind)) {
        DeleteChannels(image, kind, bank, b, sel);
    } else if (kind == kKindMenuCate || kind == kKindDigInv || IsProfileKind(kind)) {
        if (sel.Count() < ListEntryCount(kind)) {
            const intptr_t a = IsProfileKind(kind) ? static_cast<intptr_t>(kind) : bank;
            for (int k = 0; k < sel.Count(); ++k) hub.Send(event, a, b);
        } else {
            ErrorBox("GI_AppMess_ListErr_NoList", false);
        }
    } else {
        ClearHomeMarks(image, kind, b, sel.last);
        for (int k = 0; k < sel.Count(); ++k) hub.Send(event, bank, b);
    }

    st.selectionFlags &= ~kSelNewSelection;
    st.jumpIndex = sel.first;
    st.jumpRequest = 1;
    hub.Post(ev::RepaintAll);
    PostStatus("GI_AppMess_S_Delete");
}

// The insert event of a kind and whether its list is full; event 0: the kind inserts nothing.
struct InsertRule {
    int event = 0;
    bool full = false;
    intptr_t a = 0;
    intptr_t b = 0;
};

InsertRule InsertRuleOf(ChKind kind, int bank, int b) {
    if (IsChannelKind(kind))
        return {ev::InsertChannel, TotalBankChannels() > places::kMaxChannels - 1, bank, b};
    if (kind == kKindCallList) {
        // The call list grows at its end, as its cells add entries; an entry inserted in the
        // middle would take the place that the references of the following entries name.
        const int count = GetListCount(kKindCallList);
        return {ev::InsertCallListEntry, count >= kCallListEntries, bank, count};
    }
    if (kind == kKindDigInv) return {ev::IndividualIdInserted, GetListCount(kind) > 499, bank, b};
    if (IsRepeaterKind(kind)) {
        const bool full =
            BankListTotal(kind) >= ListCapacity(kind) || BankListCount(bank, kind) >= BankListCapacity(kind);
        return {kind == kKindRpt ? ev::InsertLtrRepeater : ev::InsertVexaRepeater, full, bank, b};
    }
    if (IsProfileKind(kind))
        return {ev::InsertProfileEntry, GetProfileCount(kind) >= ProfileCapacity(kind),
                static_cast<intptr_t>(kind), b};
    return {};
}

// Kinds whose row insert adds nothing but still reports the command.
bool IsInsertWithoutEntry(ChKind kind) {
    switch (kind) {
        case kKindMenuCate:
        case 31:
        case 32:
        case 37:
        case 38:
        case 39:
        case 41:
        case 43:
        case 45:
        case 47:
            return true;
        default:
            return false;
    }
}

void InsertRows(RowCommandState& st, datCh& record, int bank) {
    const ChKind kind = record.Kind;
    if (!KindRowClear(kind)) return;
    const bool without_entry = IsInsertWithoutEntry(kind);
    if (!without_entry && InsertRuleOf(kind, bank, 0).event == 0) return;  // not a list the row insert grows
    const Selection sel = SelectedRows(st, record);
    const int b = std::min(record.Index, sel.first);
    if (!without_entry) {
        // An insert in the middle of a list whose records another list shares would shift them.
        if (b < GetProfileCount(kind) && IsSharedRecordInUse(kind, b)) {
            ErrorBox("GI_AppMess_ListErr_SharedProfile", false);
            return;
        }
        // Rows inserted at the end of a profile list are appended one after the other, so that
        // each one takes the place it ends up in (a record another list counts stays as it is).
        const bool appends = IsProfileKind(kind) && b == GetProfileCount(kind);
        for (int k = 0; k < sel.Count(); ++k) {
            const InsertRule rule = InsertRuleOf(kind, bank, appends ? b + k : b);
            if (rule.full) {
                ErrorBox("GI_AppMess_ChErr_Overflow", false);
                break;
            }
            TheEvMan().Send(rule.event, rule.a, rule.b);
            if (DocumentHost* host = GetDocumentHost())
                pack::PackImage(host->DocumentImage(), pack::HostPackContext());
        }
    }
    st.selectionFlags |= kSelNewSelection;
    SendStatus("GI_AppMess_S_Insert");
}

class DefaultRowCommandHost : public RowCommandHost {};

DefaultRowCommandHost default_host;
RowCommandHost* row_command_host = &default_host;

}  // namespace

int FindFreeCallListSlot(const cmcEeprom& image, int skip, int entries) {
    std::array<bool, kCallListEntries> used{};
    entries = std::clamp(entries, 0, kCallListEntries);
    for (int i = 0; i < entries; ++i) {
        if (i == skip) continue;
        const int w = SlotWord(image, i);
        if (w < kMaxCallListSlot) used[w] = true;
    }
    for (int slot = 0; slot < kCallListEntries; ++slot)
        if (!used[slot]) return slot;
    return -1;
}

// ---- List operations ----

void FixRefsDelete(cmcEeprom& image, ChKind kind, int s) {
    FixRefs(image, kind, RefChange{RefChange::Delete, s});
}

void FixRefsInsert(cmcEeprom& image, ChKind kind, int s) {
    FixRefs(image, kind, RefChange{RefChange::Insert, s});
}

void FixRefsMove(cmcEeprom& image, ChKind kind, int first, int last, int d) {
    RefChange c{RefChange::Move};
    c.first = first;
    c.last = last;
    c.d = d;
    FixRefs(image, kind, c);
}

void DeleteListEntry(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s, int group,
                     int& changes) {
    if (!IsDocumentSize(image) || !IsDocumentSize(templ)) return;
    count = std::min(count, ListCapacity(kind));
    if (s < 0 || s >= count) return;

    FixRefsDelete(image, kind, s);
    const ChKind second_kind = kKindVexaRpt;
    for (int i = s; i <= count - 2; ++i) {
        datCh r(&image);
        r.Decode(kind, i + 1);
        if (kind != kKindCallList) KeepHomeMarksInGroup(r, i, group, second_kind);
        r.Encode(kind, i);
    }
    const int freed = count - 1;
    if (kind == kKindCallList) {
        SetSlotWord(image, freed, kMaxCallListSlot);
        SetListBit(image, places::kCallListUsedBits, freed, false);
        CallListMap map;
        MakeCallListDeleteMap(map, s);
        RemapAllCallListRefs(image, map, count - 1);
    } else if (kind != kKindMenuCate) {
        ResetRecordFromTemplate(image, templ, kind, freed, changes);
    }
    changes |= kChangeListShifted;
}

void DeleteListEntryNoGroup(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s,
                            int& changes) {
    DeleteListEntry(image, templ, count, kind, s, 0, changes);
}

bool InsertListEntry(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s, int group,
                     int& changes) {
    if (!IsDocumentSize(image) || !IsDocumentSize(templ)) return false;
    count = std::min(count, ListCapacity(kind));
    if (s < 0 || s >= count) return false;

    int free_slot = -1;
    if (kind == kKindCallList) {
        free_slot = FindFreeCallListSlot(image, count - 1);
        if (free_slot < 0) {
            ShowAppMessage("Illegal MCH assign", ProgramFileName(), mb::kOk | mb::kIconError | mb::kTopmost);
            return false;
        }
    }
    FixRefsInsert(image, kind, s);
    for (int a = count - 1; a >= s + 1; --a) {
        if (kind == kKindCallList) {
            SetSlotWord(image, a, SlotWord(image, a - 1));
            SetListBit(image, places::kCallListUsedBits, a,
                       TestListBit(image, places::kCallListUsedBits, a - 1));
            continue;
        }
        datCh r(&image);
        r.Decode(kind, a - 1);
        KeepHomeMarksInGroup(r, a - 1, group, r.IsVexa ? kKindVexaRpt : ChKind{32});
        r.Encode(kind, a);
    }
    if (kind == kKindCallList) {
        SetSlotWord(image, s, free_slot);
        ResetRecordFromTemplate(image, templ, kind, s, changes);
        if (s < count - 1) {
            // The entries from s on moved up one place: their references follow them.
            CallListMap map;
            for (int k = 0; k < kCallListEntries; ++k) map[k] = k < s ? k : k - 1;
            map[s] = kCallListDropped;
            RemapAllCallListRefs(image, map, count);
        }
    } else if (kind != kKindMenuCate) {
        ResetRecordFromTemplate(image, templ, kind, s, changes);
    }
    changes |= kChangeListShifted;
    return true;
}

bool InsertListEntryNoGroup(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s,
                            int& changes) {
    return InsertListEntry(image, templ, count, kind, s, 0, changes);
}

datCh TemplateCallListEntry(const cmcEeprom& templ, int i) {
    // Decoding only reads the template.
    datCh t(const_cast<cmcEeprom*>(&templ));
    const int from = TemplateCallListSource(templ, i);
    t.Decode(kKindCallList, from < 0 ? i : from);
    t.Index = i;
    if (from >= 0 && from != i) {
        t.ListNo = i + 1;  // the number an entry appended by the call-list import gets too
        t.NxdnConvOff = t.NxdnSingleOff = t.NxdnMultiOff = 1;
        t.NxdnIdMultiHi = 1;  // what the multi-site ID keeps while it is Off
        t.MdcOff = t.MskOff = t.TwoToneOff = t.FiveToneOff = 1;
    }
    return t;
}

void ResetRecordFromTemplate(cmcEeprom& image, const cmcEeprom& templ, ChKind kind, int i, int& changes) {
    if (!IsDocumentSize(image) || !IsDocumentSize(templ)) return;
    // Decoding only reads the template.
    datCh t(const_cast<cmcEeprom*>(&templ));
    if (kind == kKindCallList) {
        t = TemplateCallListEntry(templ, i);
        ResetCallListSideRecords(image, templ, i);
    } else {
        t.Decode(kind, i);
    }
    datCh current(&image);
    current.Decode(kind, i);
    t.Attr = current.Attr;
    t.SetImage(&image);
    t.StoreAndReload();
    changes |= kChangeRecordReset;
}

bool IsRangeEmpty(cmcEeprom& image, ChKind kind, int first, int last) {
    for (int i = first; i <= last; ++i) {
        datCh r(&image);
        r.Decode(kind, i);
        if (r.Present) return false;
    }
    return true;
}

bool MoveListBlock(cmcEeprom& image, ChKind kind, int first, int last, int d) {
    if (!IsDocumentSize(image) || (d != 1 && d != -1) || first > last) return false;
    const int neighbour = d > 0 ? last + 1 : first - 1;
    if (!IsRowRangeValid(kind, std::min(first, neighbour), std::max(last, neighbour))) return false;
    if (IsSharedRecordInUse(kind, std::min(first, neighbour))) return false;
    FixRefsMove(image, kind, first, last, d);
    cmcClipCh side;
    cmcClipCh block;
    side.Copy(&image, kind, neighbour, 1);
    block.Copy(&image, kind, first, last - first + 1);
    block.Paste(&image, kind, first + d, last - first + 1);
    side.Paste(&image, kind, d > 0 ? first : last, 1);
    if (kind == kKindCallList) {
        // The call list's references follow their entries too.
        CallListMap map;
        for (int k = 0; k < kCallListEntries; ++k) map[k] = k;
        for (int k = first; k <= last; ++k) map[k + d] = k;
        map[d > 0 ? first : last] = neighbour;
        RemapAllCallListRefs(image, map);
    }
    return true;
}

// ---- Row commands ----

int RowCommandHost::AskOkCancel(std::string_view key) {
    return ShowAppMessage(LookupTextBlock(key), LookupText("GI_Sys_AppTitle", 0),
                          mb::kOkCancel | mb::kIconWarning | mb::kTopmost);
}

bool RowCommandHost::CheckCallListCoverage(cmcEeprom&, int, int, bool) {
    return true;
}

RowCommandHost& TheRowCommandHost() {
    return *row_command_host;
}

RowCommandHost* SetRowCommandHost(RowCommandHost* host) {
    RowCommandHost* previous = row_command_host == &default_host ? nullptr : row_command_host;
    row_command_host = host ? host : &default_host;
    return previous;
}

bool ChannelDeleteActive() {
    return channel_delete_active;
}

void RunRowCommand(RowCommandState& state, datCh& record, int low, int high, int bank) {
    if (!record.Image || !IsDocumentSize(*record.Image)) return;
    switch (state.command) {
        case kRowCopy:
            CopyRows(state, record, low, high);
            break;
        case kRowPaste:
            PasteRows(state, record, low, high);
            break;
        case kRowMoveUp:
            MoveRows(state, record, low, high, -1);
            break;
        case kRowMoveDown:
            MoveRows(state, record, low, high, +1);
            break;
        case kRowClear:
            ClearRows(record, state, low, high);
            break;
        case kRowDelete:
            DeleteRows(state, record, bank);
            break;
        case kRowInsert:
            InsertRows(state, record, bank);
            break;
        default:
            break;
    }
    record.Reload();
}

// ---- The main controller's list events ----

bool ApplyListEditEvent(int code, intptr_t a, intptr_t b) {
    DocumentHost* host = GetDocumentHost();
    if (!host) return false;
    cmcEeprom& image = host->DocumentImage();
    const cmcEeprom& templ = host->DefaultImage();
    if (!IsDocumentSize(image) || !IsDocumentSize(templ)) return false;
    const bool bank_ok = a >= 0 && a < places::kBankCount;
    const int s = (b >= 0 && b < 100000) ? static_cast<int>(b) : -1;
    const int bank = bank_ok ? static_cast<int>(a) : 0;
    int changes = 0;

    switch (code) {
        case ev::InsertChannel: {
            if (!bank_ok || s < 0 || s > TotalBankChannels() || TotalBankChannels() >= places::kMaxChannels)
                return false;
            if (!InsertListEntryNoGroup(image, templ, places::kMaxChannels, GetChannelKind(), s, changes))
                return false;
            SetBankChannelCount(bank, BankChannelCount(bank) + 1);
            return true;
        }
        case ev::DeleteChannel: {
            if (!bank_ok || s < 0 || s >= std::min(TotalBankChannels(), places::kMaxChannels)) return false;
            DeleteListEntryNoGroup(image, templ, places::kMaxChannels, GetChannelKind(), s, changes);
            SetBankChannelCount(bank, std::max(BankChannelCount(bank) - 1, 0));
            return true;
        }
        case ev::InsertCallListEntry: {
            const int count = GetListCount(kKindCallList);
            if (s < 0 || s > count || count >= kCallListEntries) return false;
            if (!InsertListEntry(image, templ, count + 1, kKindCallList, s, bank + 1, changes)) return false;
            IncListCount(kKindCallList);
            return true;
        }
        case ev::DeleteCallListEntry: {
            const int count = std::min(GetListCount(kKindCallList), kCallListEntries);
            if (s < 0 || s >= count) return false;
            DeleteListEntry(image, templ, count, kKindCallList, s, bank + 1, changes);
            DecListCount(kKindCallList);
            return true;
        }
        case ev::InsertProfileEntry: {
            const ChKind kind = static_cast<ChKind>(a);
            if (a < 0 || !IsProfileKind(kind) || kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk)
                return false;
            const int count = GetProfileCount(kind);
            if (s < 0 || s > count || count >= ProfileCapacity(kind)) return false;
            // An insert in the middle would shift records another kind counts; an append keeps
            // them as they are and takes its starting values for the rest.
            if (s < count && IsSharedRecordInUse(kind, s)) return false;
            const HeldRecords held(image, RecordsHeldByOthers(kind, s), s);
            if (!InsertListEntry(image, templ, count + 1, kind, s, 1, changes)) return false;
            held.Restore(image);
            datCh p(&image);
            p.Decode(kind, s);
            if (kind <= kKindDpmrProfTrunk) {
                p.ProfOn = 1;
                p.IndList = kProfileNoRef;
                p.TgList = kProfileNoRef;
            } else {
                p.FitAnalogSignalingOptions();
            }
            p.StoreAndReload();
            IncProfileCount(kind);
            return true;
        }
        case ev::DeleteProfileEntry: {
            const ChKind kind = static_cast<ChKind>(a);
            if (a < 0 || !IsProfileKind(kind) || kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk)
                return false;
            const int count = std::min(GetProfileCount(kind), ProfileCapacity(kind));
            if (s < 0 || s >= count || DeleteMovesSharedRecords(kind, s)) return false;
            // The last entry: the records another kind counts stay as they are.
            const HeldRecords held(image, RecordsHeldByOthers(kind, s), s);
            DeleteListEntry(image, templ, count, kind, s, 1, changes);
            held.Restore(image);
            DecProfileCount(kind);
            return true;
        }
        case ev::InsertLtrRepeater:
        case ev::InsertVexaRepeater: {
            const ChKind kind = code == ev::InsertLtrRepeater ? kKindRpt : kKindVexaRpt;
            const int total = BankListTotal(kind);
            if (!bank_ok || s < 0 || s > total || total >= ListCapacity(kind) ||
                BankListCount(bank, kind) >= BankListCapacity(kind))
                return false;
            if (!InsertListEntry(image, templ, ListCapacity(kind), kind, s, bank + 1, changes)) return false;
            SetBankListCount(bank, BankListCount(bank, kind) + 1, kind);
            return true;
        }
        case ev::DeleteLtrRepeater:
        case ev::DeleteVexaRepeater: {
            const ChKind kind = code == ev::DeleteLtrRepeater ? kKindRpt : kKindVexaRpt;
            if (!bank_ok || s < 0 || s >= std::min(BankListTotal(kind), ListCapacity(kind))) return false;
            DeleteListEntry(image, templ, ListCapacity(kind), kind, s, bank + 1, changes);
            SetBankListCount(bank, std::max(BankListCount(bank, kind) - 1, 0), kind);
            return true;
        }
        case ev::DeleteMenuCategory: {
            DeleteListEntry(image, templ, MenuCateCount() + 1, kKindMenuCate, s, bank + 1, changes);
            DecMenuCateCount();
            return true;
        }
        default:
            return false;
    }
}

// ---- Banks and zones ----

namespace {

// Moves the block of `held` rows from `first` on by d, `moves` times, with the row move (allowed
// rows 0..high); the block follows its own moves.
void MoveBlockRepeatedly(cmcEeprom& image, ChKind kind, int high, int first, int held, int moves, int d) {
    if (held <= 0) return;
    RowCommandState st;
    st.selectionFlags = kSelRows;
    st.selFirst = first;
    st.selLast = first + held - 1;
    for (int k = 0; k < moves; ++k) {
        datCh record(&image);
        record.Decode(kind, st.selFirst);
        const int before = st.selFirst;
        MoveRows(st, record, 0, high, d);
        if (st.selFirst == before) break;  // the block could not move
    }
}

}  // namespace

void MoveBank(cmcEeprom& image, ChKind kind, int high, int bank, int d) {
    const int other = bank + d;
    if ((d != 1 && d != -1) || bank < 0 || bank >= places::kBankCount || other < 0 ||
        other >= places::kBankCount)
        return;
    const int first = BankFirstChannel(bank);
    const int held = BankChannelCount(bank);
    const int moves = BankChannelCount(other);
    SetBankChannelCount(bank, moves);
    SetBankChannelCount(other, held);
    MoveBlockRepeatedly(image, kind, high, first, held, moves, d);
}

void MoveZone(cmcEeprom& image, ChKind kind, int high, int bank, int d) {
    const int other = bank + d;
    if (!IsRepeaterKind(kind) || (d != 1 && d != -1) || bank < 0 || bank >= places::kBankCount || other < 0 ||
        other >= places::kBankCount)
        return;
    const int first = BankListFirst(bank, kind);
    const int held = BankListCount(bank, kind);
    const int moves = BankListCount(other, kind);
    auto home_place = [&](int b, int k) {
        return kind == kKindRpt ? kLtrBankRecords + 8 * b + 7 : kVexaBankRecords + 10 * b + 6 + k;
    };
    const int homes = kind == kKindRpt ? 1 : 2;
    int saved[2][2] = {};
    for (int k = 0; k < homes; ++k) {
        saved[0][k] = image.GetByte(home_place(bank, k));
        saved[1][k] = image.GetByte(home_place(other, k));
    }
    SetBankListCount(bank, moves, kind);
    SetBankListCount(other, held, kind);
    MoveBlockRepeatedly(image, kind, high, first, held, moves, d);
    for (int k = 0; k < homes; ++k) {
        image.SetByte(home_place(bank, k), static_cast<uint8_t>(saved[0][k]));
        image.SetByte(home_place(other, k), static_cast<uint8_t>(saved[1][k]));
    }
}

void SwapZoneCallListSlots(cmcEeprom& image, int zone, int d) {
    const int other = zone + d;
    if (!IsDocumentSize(image) || zone < 0 || zone >= places::kBankCount || other < 0 ||
        other >= places::kBankCount)
        return;
    auto swap_bytes = [&](int x, int y, int n) {
        for (int k = 0; k < n; ++k) {
            const uint8_t t = image.GetByte(x + k);
            image.SetByte(x + k, image.GetByte(y + k));
            image.SetByte(y + k, t);
        }
    };
    swap_bytes(kConvZoneSlots + 32 * zone, kConvZoneSlots + 32 * other, 32);
    swap_bytes(kTrunkZoneSlots + 32 * zone, kTrunkZoneSlots + 32 * other, 32);
    swap_bytes(kZoneSlotBitsConv + 2 * zone, kZoneSlotBitsConv + 2 * other, 2);
    swap_bytes(kZoneSlotBitsTrunk + 2 * zone, kZoneSlotBitsTrunk + 2 * other, 2);
}

void BeforeZoneSwapHook(cmcEeprom&, ChKind, int) {}

// ---- Digital-status saved sets ----

namespace {

// DsTx, DsRx, DsBeep, DsVibration, DsDecExo, DsAux, DsAux2. The status record stores no
// vibration value, so that member of a set is kept as it is.
using SavedSet = std::array<int32_t, 7>;
constexpr SavedSet kSavedSetStart = {1, 0, 2, 0, 0, 0, 0};
std::array<SavedSet, 4> saved_sets = {kSavedSetStart, kSavedSetStart, kSavedSetStart, kSavedSetStart};

void SwapSavedSet(int use, int n) {
    if (n < 0 || n >= 100) return;
    DocumentHost* host = GetDocumentHost();
    if (!host || !IsDocumentSize(host->DocumentImage())) return;
    datCh s(&host->DocumentImage());
    s.Decode(kKindDigStatus, n);
    SavedSet& set = saved_sets[use];
    std::swap(s.DsTx, set[0]);
    std::swap(s.DsRx, set[1]);
    std::swap(s.DsBeep, set[2]);
    std::swap(s.DsDecExo, set[4]);
    std::swap(s.DsAux, set[5]);
    std::swap(s.DsAux2, set[6]);
    s.StoreAndReload();
}

}  // namespace

void InitDigStatusSavedFields() {
    saved_sets.fill(kSavedSetStart);
}

void SwapDigStatusSavedFieldsAmbienceListening(int n) {
    SwapSavedSet(0, n);
}
void SwapDigStatusSavedFieldsStun(int n) {
    SwapSavedSet(1, n);
}
void SwapDigStatusSavedFieldsKill(int n) {
    SwapSavedSet(2, n);
}
void SwapDigStatusSavedFieldsRevive(int n) {
    SwapSavedSet(3, n);
}
