// The call-list cells: one row per entry (record kind 3) and empty rows after the last one.
// Typing a trigger key on the first empty row appends an entry; the NXDN IDs, the 2-tone code
// and the 10-tone code carry an Off flag, and switching one Off is refused for the last entry
// of its kind, warns about the settings that name the entry and moves those references.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cells/calllistcover.h"
#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/casesignal.h"
#include "cells/cellvocab.h"
#include "cells/editbitfield.h"
#include "cells/editcode.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editoff.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/listops.h"
#include "platform/messagebox.h"

namespace cells {

namespace {

constexpr int kAllCallByte = 121452;  // bit 7: transmit all call
constexpr int kRepeatDigit = kFiveToneRepeatDigit;  // the digit a repeated tone ('*') stands for

// ---- Row append ----

// The keys of a cell that create the entry on the first empty row: the characters of
// `chars` (Space, Backspace and Enter written as ' ', '\b', '\r'), plus the ranges asked.
struct Triggers {
    // Enter and Backspace lie below 32, so the printable range does not include them; a cell that
    // wants them lists them here.
    std::string_view chars;
    bool digits = false;
    bool hex_letters = false;
    bool printable = false;  // 32..126
};

// Keys outside 1..126 are refused first, which also keeps the cast to char in the last line within
// range.
bool IsTrigger(int key, const Triggers& t) {
    if (key <= 0 || key > 126) return false;
    if (t.printable && key >= 32) return true;
    if (t.digits && key >= '0' && key <= '9') return true;
    if (t.hex_letters && ((key >= 'a' && key <= 'f') || (key >= 'A' && key <= 'F'))) return true;
    return t.chars.find(static_cast<char>(key)) != std::string_view::npos;
}

// The shared first step of the appending cells. Answers false when the body edits nothing:
// the list is full (the overflow box was shown) or the row lies past the end and the key did
// not create an entry (the row then shows nothing).
bool AppendRow(CellFrame& f, const Triggers& t) {
    if (f.Image == nullptr) return false;
    // GrowCallListForRow answers through these two: skip is set when the list was full, and keep
    // turns 0 when it made the entry. They start as "not full, nothing made".
    int skip = 0;
    int keep = 1;
    GrowCallListForRow(&skip, &keep, &f.Capsule, f.Rec, *f.Image, IsTrigger(f.Key(), t), kKindCallList, f.Index);
    // The record was decoded while the row was still empty, so the new entry has to be read in
    // before the editor works on it.
    if (skip == 0 && keep == 0) f.Rec.Decode(kKindCallList, f.Index);
    // RowOutOfRange describes the row as it was before the append and can still be set on a fresh
    // entry. That is why keep has to be tested with it, and why Name can recognise a new entry by
    // it.
    const bool blank = f.RowOutOfRange && keep != 0;
    if (skip != 0 || blank) {
        f.Capsule.Text.clear();
        return false;
    }
    return true;
}

// A cell without the row append: past the end it shows nothing and edits nothing.
bool OnEntry(CellFrame& f) {
    // Used by cells that cannot start an entry of their own, such as the second 2-tone frequency.
    if (f.Image != nullptr && !f.RowOutOfRange) return true;
    f.Capsule.Text.clear();
    return false;
}

// Grey: "---" in silver while drawn; the cell edits nothing.
void GreyDashes(CellFrame& f) {
    f.Capsule.Text = "---";
    SetFontColour(f, clSilver);
}

void Store(CellFrame& f) { CommitRecord(f); }

// The same entry of the default image (the initial image of the model); past the default
// image's list, the entry that a new entry starts from there, whose values are valid ones.
datCh DefaultEntry(int index) {
    const DocumentHost* host = GetDocumentHost();
    // Without a document host there are no defaults, and the caller gets a cleared record.
    if (host == nullptr) return datCh(nullptr);
    return TemplateCallListEntry(host->DefaultImage(), index);
}

// ---- Switching an ID or a code Off ----

struct RefTest {
    // A null test marks an unused place in the rule's array and is passed over; each rule has
    // exactly four places.
    bool (*used)(const cmcEeprom&, int);
    const char* key;
};

// What one Off switch checks and moves.
struct OffRule {
    bool (*has_other)(cmcEeprom&, int);  // null: no last-entry check
    // Which refusal is shown follows the entry's ID type: this one for an individual, the next for
    // a group.
    const char* refusal_individual;
    const char* refusal_group;
    // Gates the reference tests alone. The last-entry check runs whatever the options are.
    bool (*refs_enabled)(const ModelOptionFlags&);
    std::array<RefTest, 4> refs;
    void (*remap)(cmcEeprom&, const CallListMap&);  // null: no remap
};

// Keep goes ahead with Off and Drop throws the edit away. The two step answers cancel Off but let
// the Space or Backspace step go on to the low or high end of the range.
enum class OffAnswer { Keep, Drop, StepLow, StepHigh };

void BusyBox(const std::string& text, uint32_t flags, int* answer) {
    // The message state is on exactly while the box is open; both calls must stay around it.
    SetCallListMessageState(true);
    const int a = ShowAppMessage(text, LookupText("GI_Sys_AppTitle"), flags);
    SetCallListMessageState(false);
    if (answer != nullptr) *answer = a;
}

// "\n" + text of each key once, in the order given.
void AddLine(std::string& lines, std::vector<std::string_view>& seen, std::string_view key) {
    // Several systems share a sheet name, so the same key can arrive more than once and must give
    // a single line. The views point at the callers' text, which has to outlive the vector; here
    // they are literals.
    for (std::string_view k : seen)
        if (k == key) return;
    seen.push_back(key);
    lines += "\n" + LookupText(key);
}

std::string ReferenceWarning(const std::string& lines) {
    return LookupTextBlock("GI_AppMess_CallListWarn_Change_Top") + lines + "\n\n" +
           LookupTextBlock("GI_AppMess_CallListWarn_Change_Info") + "\n" + LookupTextBlock("GI_AppMess_Conv_Modify");
}

// The second button, Cancel, is the default, so pressing Enter by habit leaves the references
// alone.
constexpr uint32_t kWarningFlags = mb::kOkCancel | mb::kIconWarning | mb::kDefButton2 | mb::kTopmost;

// The last-entry check and the reference warning of an ID that the edit switched Off.
// `step_key` is the key of the call (Space and Backspace have their own Cancel).
OffAnswer ConfirmOff(CellFrame& f, const OffRule& rule, int step_key) {
    // At this point the edit is in the record but not yet in the image, so both the last-entry
    // check and the reference tests see the list as it was before.
    if (rule.has_other != nullptr && !rule.has_other(*f.Image, f.Index)) {
        const char* key = f.Rec.NxdnIdType != 0 ? rule.refusal_individual : rule.refusal_group;
        BusyBox(LookupTextBlock(key), mb::kOk | mb::kIconError | mb::kTopmost, nullptr);
        return OffAnswer::Drop;
    }
    std::string lines;
    std::vector<std::string_view> seen;
    if (rule.refs_enabled(CurrentModelOptions())) {
        for (const RefTest& t : rule.refs)
            if (t.used != nullptr && t.used(*f.Image, f.Index)) AddLine(lines, seen, t.key);
    }
    // Nothing names the entry, so it goes Off without a question.
    if (lines.empty()) return OffAnswer::Keep;
    int answer = kIdCancel;
    BusyBox(ReferenceWarning(lines), kWarningFlags, &answer);
    if (answer == kIdOk) return OffAnswer::Keep;
    // Only reached on Cancel. Space steps on to the low end and Backspace to the high end; a typed
    // Off has no next value, so it is dropped.
    if (step_key == kKeySpace) return OffAnswer::StepLow;
    if (step_key == kKeyBack) return OffAnswer::StepHigh;
    return OffAnswer::Drop;
}

// Repairs the settings that named this entry, using a map in which its index is dropped.
// FinishOffEdit calls it after the store.
void MoveReferences(CellFrame& f, const OffRule& rule) {
    if (rule.remap == nullptr) return;
    CallListMap map;
    MakeCallListDropMap(map, f.Index);
    rule.remap(*f.Image, map);
}

bool NxdnConvOn(const ModelOptionFlags& o) { return o.OptNxdnConv; }
bool NxdnSstOn(const ModelOptionFlags& o) { return o.OptNxdnSst; }
bool NxdnMstOn(const ModelOptionFlags& o) { return o.OptNxdnMst; }
// 2-tone needs both options on before its references count.
bool TwoToneRefsOn(const ModelOptionFlags& o) { return o.Opt2T5T && o.Opt2Tone; }

// The three NXDN rules have the same shape and differ in the system whose flag, references and
// remap they use. A new kind of reference needs both a test here and support in the remap
// function, or the user is warned about something that does not move.
const OffRule kConvRule{HasOtherConvIdOn,
                        "GI_AppMess_CallListErr_IDOFF_IndConv",
                        "GI_AppMess_CallListErr_IDOFF_GrpConv",
                        NxdnConvOn,
                        {{{IsCallListUsedByConvZone, "GI_AppMess_CallListWarn_SheetName_Zone"},
                          {IsCallListUsedByConvProf, "GI_AppMess_CallListWarn_SheetName_ConvProf"},
                          {IsCallListUsedByConvStat, "GI_AppMess_CallListWarn_SheetName_Stat"},
                          {IsCallListUsedByConvGps, "GI_AppMess_CallListWarn_SheetName_GPS"}}},
                        RemapCallListRefsConv};
const OffRule kSstRule{HasOtherSingleIdOn,
                       "GI_AppMess_CallListErr_IDOFF_IndSst",
                       "GI_AppMess_CallListErr_IDOFF_GrpSst",
                       NxdnSstOn,
                       {{{IsCallListUsedBySstZone, "GI_AppMess_CallListWarn_SheetName_Zone"},
                         {IsCallListUsedBySstProf, "GI_AppMess_CallListWarn_SheetName_SSTProf"},
                         {IsCallListUsedBySstStat, "GI_AppMess_CallListWarn_SheetName_Stat"},
                         {IsCallListUsedBySstGps, "GI_AppMess_CallListWarn_SheetName_GPS"}}},
                       RemapCallListRefsSst};
const OffRule kMstRule{HasOtherMultiIdOn,
                       "GI_AppMess_CallListErr_IDOFF_IndMst",
                       "GI_AppMess_CallListErr_IDOFF_GrpMst",
                       NxdnMstOn,
                       {{{IsCallListUsedByMstZone, "GI_AppMess_CallListWarn_SheetName_Zone"},
                         {IsCallListUsedByMstProf, "GI_AppMess_CallListWarn_SheetName_MSTProf"},
                         {IsCallListUsedByMstStat, "GI_AppMess_CallListWarn_SheetName_Stat"},
                         {IsCallListUsedByMstGps, "GI_AppMess_CallListWarn_SheetName_GPS"}}},
                       RemapCallListRefsMst};
// A 2-tone code has no individual and group form, so both refusals are the same text. Two sheets
// can name it; the other two places stay empty.
const OffRule kTwoToneRule{HasOtherTwoToneOn,
                           "GI_AppMess_CallListErr_IDOFF_2Tone",
                           "GI_AppMess_CallListErr_IDOFF_2Tone",
                           TwoToneRefsOn,
                           {{{IsCallListUsedBy2TCode, "GI_AppMess_CallListWarn_SheetName_2TCode"},
                             {IsCallListUsedBy2TProf, "GI_AppMess_CallListWarn_SheetName_2TProf"},
                             {nullptr, ""},
                             {nullptr, ""}}},
                           RemapCallListRefsAnalog};

// The common end of an Off-capable cell after its editors: the Off switch's checks, the
// restore from the default image, the store and the move of the references. `restore` puts
// the default image's value in place; `step_end` the range end of a cancelled step.
template <class Restore, class StepEnd>
void FinishOffEdit(CellFrame& f, const OffRule& rule, int key, bool was_off, int changed, int32_t* off,
                   Restore restore, StepEnd step_end) {
    if (changed == 0) return;
    // Just the change from on to Off needs the checks. An edit of an entry that was Off already
    // goes straight to the store.
    const bool switched_off = *off != 0 && !was_off;
    if (switched_off) {
        // Done before the question, so that the stored entry holds the default image's value
        // behind its Off flag and not a half-typed number.
        restore();
        switch (ConfirmOff(f, rule, key)) {
            case OffAnswer::Drop:
                // The reload takes back the flag and the restored value together, and nothing
                // reaches the image.
                f.Rec.Reload();
                return;
            case OffAnswer::StepLow:
                *off = 0;
                // A cancelled step clears the flag and goes past Off. For a conventional group ID
                // with range 0..65535, Space gives 0 and Backspace 65535.
                step_end(true);
                break;
            case OffAnswer::StepHigh:
                *off = 0;
                step_end(false);
                break;
            case OffAnswer::Keep:
                break;
        }
    }
    Store(f);
    // The references move after the store, and only if the entry really ended up Off: a cancelled
    // step has cleared the flag by now.
    if (switched_off && *off != 0) MoveReferences(f, rule);
}

// ---- Validity marks ----

bool AllCallClear(const CellFrame& f) {
    // A byte that cannot be read counts as clear, so the warning still appears.
    const std::optional<int> bit = ImageBit(f, kAllCallByte, 7);
    return !bit || *bit == 0;
}

// An individual is marked as an error on the caller's own test. A group is marked with a warning
// when it has the all-call number while transmitting all call is switched off. A system that the
// model has switched off gets no mark.
void MarkNxdnId(CellFrame& f, bool option, int32_t id, int all_call, bool individual_error) {
    if (!option) return;
    if (f.Rec.NxdnIdType != 0) {
        if (individual_error) f.Capsule.MarkError = 1;
    } else if (id == all_call && AllCallClear(f)) {
        f.Capsule.MarkWarning = 1;
    }
}

// ---- The cells ----

void Name(CellFrame& f) {
    if (!AppendRow(f, {.chars = "\b\r", .printable = true})) return;
    // Still set here means that the row was appended in this call, so the name starts as blanks
    // and not with the template's text.
    if (f.RowOutOfRange) f.Rec.Name.fill(' ');
    if (EditDocumentSegText(f, std::span<uint8_t>(f.Rec.Name)) != 0) Store(f);
}

void RingerType(CellFrame& f) {
    // The ringer list also answers on a full list (the overflow box was shown then).
    int skip = 0;
    int keep = 1;
    if (f.Image == nullptr) return;
    // This cell repeats the steps of AppendRow, because that one would end the call on a full
    // list.
    GrowCallListForRow(&skip, &keep, &f.Capsule, f.Rec, *f.Image, IsTrigger(f.Key(), {" \b\r"}), kKindCallList,
                       f.Index);
    if (keep == 0) f.Rec.Decode(kKindCallList, f.Index);
    // Past the end with room left in the list, the row is simply empty. On a full list skip is set
    // and the call goes on.
    if (f.RowOutOfRange && keep != 0 && skip == 0) {
        f.Capsule.Text.clear();
        return;
    }
    // There is no entry to change, so the key is taken away before the pick list runs. The store
    // is skipped below and the text cleared again for the same reason.
    if (f.RowOutOfRange && keep != 0) f.Capsule.Key = kKeyNone;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_RxC_Beep2", &f.Rec.RingerType, &f.Result) != 0 &&
        !(f.RowOutOfRange && keep != 0))
        Store(f);
    if (f.RowOutOfRange && keep != 0) f.Capsule.Text.clear();
}

// The trigger keys still append an entry from here, although there is nothing to edit.
void VibrationType(CellFrame& f) {
    // This model keeps no vibration pattern: the cell shows nothing.
    if (!AppendRow(f, {" \b\r"})) return;
    f.Capsule.Text.clear();
}

void IdType(CellFrame& f) {
    if (!AppendRow(f, {" \b\r"})) return;
    // The pick goes into a local, so each refusal below can return without having to undo anything
    // in the record.
    int32_t type = f.Rec.NxdnIdType;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_CallList_Type", &type, &f.Result) == 0 ||
        type == f.Rec.NxdnIdType)
        return;
    // An answer of 0 from the coverage check refuses the change before any warning is shown.
    if (CheckCallListCoverage(*f.Image, f.Index, f.Index, 0) == 0) return;
    const ModelOptionFlags o = CurrentModelOptions();
    const cmcEeprom& img = *f.Image;
    const int v = f.Index;
    const bool conv = o.OptNxdnConv, sst = o.OptNxdnSst, mst = o.OptNxdnMst;
    std::string lines;
    std::vector<std::string_view> seen;
    // Adds a sheet name when the system is on and one of its settings names the entry. The zone,
    // status and GPS names are shared by the three systems and so appear once.
    const auto add = [&](bool on, bool (*used)(const cmcEeprom&, int), std::string_view key) {
        if (on && used(img, v)) AddLine(lines, seen, key);
    };
    add(conv, IsCallListUsedByConvZone, "GI_AppMess_CallListWarn_SheetName_Zone");
    add(sst, IsCallListUsedBySstZone, "GI_AppMess_CallListWarn_SheetName_Zone");
    add(mst, IsCallListUsedByMstZone, "GI_AppMess_CallListWarn_SheetName_Zone");
    add(conv, IsCallListUsedByConvProf, "GI_AppMess_CallListWarn_SheetName_ConvProf");
    add(sst, IsCallListUsedBySstProf, "GI_AppMess_CallListWarn_SheetName_SSTProf");
    add(mst, IsCallListUsedByMstProf, "GI_AppMess_CallListWarn_SheetName_MSTProf");
    add(conv, IsCallListUsedByConvStat, "GI_AppMess_CallListWarn_SheetName_Stat");
    add(sst, IsCallListUsedBySstStat, "GI_AppMess_CallListWarn_SheetName_Stat");
    add(mst, IsCallListUsedByMstStat, "GI_AppMess_CallListWarn_SheetName_Stat");
    add(conv, IsCallListUsedByConvGps, "GI_AppMess_CallListWarn_SheetName_GPS");
    add(sst, IsCallListUsedBySstGps, "GI_AppMess_CallListWarn_SheetName_GPS");
    add(mst, IsCallListUsedByMstGps, "GI_AppMess_CallListWarn_SheetName_GPS");
    // The type warning goes without the call-list message state.
    if (!lines.empty() && ShowAppMessage(ReferenceWarning(lines), LookupText("GI_Sys_AppTitle"), kWarningFlags) !=
                              kIdOk)
        return;
    f.Rec.NxdnIdType = type;
    Store(f);
    // One type covers all three NXDN IDs, so the references of all three systems move, also for a
    // system whose option is off and that was not part of the warning.
    CallListMap map;
    MakeCallListDropMap(map, f.Index);
    RemapCallListRefsConv(*f.Image, map);
    RemapCallListRefsSst(*f.Image, map);
    RemapCallListRefsMst(*f.Image, map);
}

// Digits start a new ID and O or o starts it as Off, so these keys create the entry as well.
constexpr Triggers kIdTriggers{" \b\rOo", true};

// A talk-group ID between the last group and the all-call group moves to one of them.
void SnapTalkGroup(int32_t* id, int last_group, int all_call, int key) {
    // The numbers between are not used for groups. Stepping up with Space from 65519 gives 65520,
    // which becomes 65535; stepping down from 65535 gives 65534, which becomes 65519. A typed
    // 65525 also falls to 65519.
    if (*id > last_group && *id < all_call) *id = key == kKeySpace ? all_call : last_group;
}

void NxdnConv(CellFrame& f) {
    if (!AppendRow(f, kIdTriggers)) return;
    const int key = f.Key();
    const bool individual = f.Rec.NxdnIdType != 0;
    const bool was_off = f.Rec.NxdnConvOff != 0;
    // A group may use 0 and the all-call number 65535; an individual stays within 1..65519.
    const int lo = individual ? 1 : 0;
    const int hi = individual ? 65519 : 65535;
    int changed = EditIntOrOff(f.Capsule, &f.Rec.NxdnConvOff, &f.Rec.NxdnIdConv, lo, hi, &f.Result);
    // The first editor handles the number and stepping into Off, the second a typed Off. Their
    // answers are combined so that either one leads to the store.
    changed |= EditOffFlagTyped(f.Capsule, &f.Rec.NxdnConvOff, f.Result);
    // Must come before FinishOffEdit, which stores the value. An ID that is Off is left alone.
    if (!individual && f.Rec.NxdnConvOff == 0) SnapTalkGroup(&f.Rec.NxdnIdConv, 65519, 65535, key);
    FinishOffEdit(
        f, kConvRule, key, was_off, changed, &f.Rec.NxdnConvOff,
        [&] { f.Rec.NxdnIdConv = DefaultEntry(f.Index).NxdnIdConv; },
        [&](bool low) { f.Rec.NxdnIdConv = low ? lo : hi; });
    // Also sent when the Off switch was refused and the record reloaded, as changed keeps the
    // editors' answer.
    if (changed != 0) TheEvMan().Post(ev::RepaintAll);
    const int32_t id = f.Rec.NxdnIdConv;
    const bool off = f.Rec.NxdnConvOff != 0;
    MarkNxdnId(f, CurrentModelOptions().OptNxdnConv, id, 65535, !off && (id == 65535 || id == 0));
}

void NxdnSingle(CellFrame& f) {
    if (!AppendRow(f, kIdTriggers)) return;
    const int key = f.Key();
    const bool individual = f.Rec.NxdnIdType != 0;
    const bool was_off = f.Rec.NxdnSingleOff != 0;
    // 2047 is the all-call number here, open to groups alone; SnapTalkGroup closes the gap of 2001
    // to 2046.
    const int hi = individual ? 2000 : 2047;
    int changed = EditIntOrOff(f.Capsule, &f.Rec.NxdnSingleOff, &f.Rec.NxdnIdSingle, 1, hi, &f.Result);
    changed |= EditOffFlagTyped(f.Capsule, &f.Rec.NxdnSingleOff, f.Result);
    if (!individual && f.Rec.NxdnSingleOff == 0) SnapTalkGroup(&f.Rec.NxdnIdSingle, 2000, 2047, key);
    FinishOffEdit(
        f, kSstRule, key, was_off, changed, &f.Rec.NxdnSingleOff,
        [&] { f.Rec.NxdnIdSingle = DefaultEntry(f.Index).NxdnIdSingle; },
        [&](bool low) { f.Rec.NxdnIdSingle = low ? 1 : hi; });
    if (changed != 0) TheEvMan().Post(ev::RepaintAll);
    // The editor stops an individual at 2000, but an entry that was a group with 2047 keeps that
    // number when its type changes, and it is marked here.
    MarkNxdnId(f, CurrentModelOptions().OptNxdnSst, f.Rec.NxdnIdSingle, 2047,
               f.Rec.NxdnIdSingle == 2047);
}

void NxdnMulti(CellFrame& f) {
    // The minus sign is a trigger too, as the value is a pair: a first part of 1..30 and the ID
    // itself.
    if (!AppendRow(f, {" \b\r-Oo", true})) return;
    const int key = f.Key();
    const bool individual = f.Rec.NxdnIdType != 0;
    const bool was_off = f.Rec.NxdnMultiOff != 0;
    const int hi = individual ? 2000 : 2047;
    int changed = EditIntPairOrOff(f.Capsule, &f.Rec.NxdnMultiOff, &f.Rec.NxdnIdMultiHi, 1, 30, &f.Rec.NxdnIdMultiLo,
                                   1, hi, &f.Result);
    changed |= EditOffFlagTyped(f.Capsule, &f.Rec.NxdnMultiOff, f.Result);
    if (!individual && f.Rec.NxdnMultiOff == 0) SnapTalkGroup(&f.Rec.NxdnIdMultiLo, 2000, 2047, key);
    FinishOffEdit(
        f, kMstRule, key, was_off, changed, &f.Rec.NxdnMultiOff,
        [&] {
            const datCh d = DefaultEntry(f.Index);
            f.Rec.NxdnIdMultiLo = d.NxdnIdMultiLo;
            // Going Off resets the first part to 1. A cancelled step takes it from the default
            // entry instead, while the ID goes to the end of its range.
            f.Rec.NxdnIdMultiHi = 1;
        },
        [&](bool low) {
            f.Rec.NxdnIdMultiLo = low ? 1 : hi;
            f.Rec.NxdnIdMultiHi = DefaultEntry(f.Index).NxdnIdMultiHi;
        });
    if (changed != 0) TheEvMan().Post(ev::RepaintAll);
    MarkNxdnId(f, CurrentModelOptions().OptNxdnMst, f.Rec.NxdnIdMultiLo, 2047,
               f.Rec.NxdnIdMultiLo == 2047);
}

bool IsBadMdcId(int32_t id) {
    // A valid ID has no digit F, and its first digit is not E either. This line covers the first
    // digit and the loop the other three: 1F23 is bad, DEEE is good.
    if (id >= 0xE000) return true;
    for (int k = 0; k < 3; ++k)
        if (((id >> (4 * k)) & 0xF) == 0xF) return true;
    return false;
}

void MdcId(CellFrame& f) {
    if (!AppendRow(f, {" \b\rOo", true, true})) return;
    // Tested after the append, so a trigger key makes the entry even if the cell then shows dashes
    // because the new entry is a group.
    if (f.Rec.NxdnIdType == 0) {
        GreyDashes(f);
        return;
    }
    const bool was_off = f.Rec.MdcOff != 0;
    int changed = EditHexDigitsOrOff(f.Capsule, &f.Rec.MdcId, 4, &f.Result);
    changed |= EditOffFlagTyped(f.Capsule, &f.Rec.MdcOff, f.Result);
    if (changed != 0) {
        // Switching Off restores the default image's ID; no check, no warning.
        if (f.Rec.MdcOff != 0 && !was_off) f.Rec.MdcId = DefaultEntry(f.Index).MdcId;
        Store(f);
    }
    // An ID that is Off is not marked, whatever its digits are.
    if (CurrentModelOptions().OptMdc && f.Rec.MdcOff == 0 && IsBadMdcId(f.Rec.MdcId)) f.Capsule.MarkError = 1;
}

// The strip setting has no meaning without an MDC ID, so it is greyed while the ID is Off.
void MdcStrip(CellFrame& f) {
    if (!OnEntry(f)) return;
    if (f.Rec.MdcOff != 0) {
        GreyDashes(f);
        return;
    }
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff", &f.Rec.MdcStrip, &f.Result) != 0) Store(f);
}

// The record keeps only the side table of the tone family in use: the other family's cells
// show grey dashes and take no key, so no edit is lost on the store.
bool TwoToneFamily(CellFrame& f, bool two_tone) {
    if (CurrentModelOptions().Opt2Tone == two_tone) return true;
    GreyDashes(f);
    return false;
}

// 515 and 516: a frequency of the 2-tone code with its Off flag.
void TwoToneFreq(CellFrame& f, int32_t datChFields::*field) {
    int32_t* freq = &(f.Rec.*field);
    // Leaves before any editor runs when the model uses the other tone family.
    if (!TwoToneFamily(f, true)) return;
    const int key = f.Key();
    const bool was_off = f.Rec.TwoToneOff != 0;
    // The value is kept in tenths, so 250.0 to 3300.0 is 2500 to 33000, the same ends that a
    // cancelled step uses below.
    int changed = EditDecimalOrOff(f.Capsule, &f.Rec.TwoToneOff, freq, 1, 1, 250.0, 3300.0, 1, true, false,
                                   &f.Result);
    changed |= EditOffFlagTyped(f.Capsule, &f.Rec.TwoToneOff, f.Result);
    // Both frequency cells share one Off flag, so either can switch the whole 2-tone code Off. The
    // default is put back just for the frequency of the cell being edited; the other one keeps its
    // value.
    FinishOffEdit(
        f, kTwoToneRule, key, was_off, changed, &f.Rec.TwoToneOff,
        [&] { *freq = DefaultEntry(f.Index).*field; },
        [&](bool low) { *freq = low ? 2500 : 33000; });
}

void TwoToneFreq1(CellFrame& f) {
    if (!AppendRow(f, {" \b\r.-Oo", true})) return;
    TwoToneFreq(f, &datChFields::TwoToneFreq1);
}

void TwoToneFreq2(CellFrame& f) {
    if (!OnEntry(f)) return;
    TwoToneFreq(f, &datChFields::TwoToneFreq2);
}

// Both periods are greyed along with the code they belong to. They cannot start an entry, so a row
// past the end stays empty.
void TwoTonePeriod(CellFrame& f, int32_t* period) {
    if (!OnEntry(f) || !TwoToneFamily(f, true)) return;
    if (f.Rec.TwoToneOff != 0) {
        GreyDashes(f);
        return;
    }
    if (EditScaledDecimal(f.Capsule, period, 10, 0, 255, false, 2, &f.Result) != 0) Store(f);
}

void TwoTonePeriod1(CellFrame& f) { TwoTonePeriod(f, &f.Rec.TwoTonePeriod1); }
void TwoTonePeriod2(CellFrame& f) { TwoTonePeriod(f, &f.Rec.TwoTonePeriod2); }

void FiveToneCode(CellFrame& f) {
    if (!AppendRow(f, {" \b\r", true})) return;
    if (!TwoToneFamily(f, false)) return;
    uint8_t mask = 0;
    FiveToneCodeBlock block;
    // The editor works directly on the record's code bytes. The mask is a local that starts at 0
    // and is not kept after the call.
    block.ShortCode = f.Rec.TxCode.data();
    block.ShortMask = &mask;
    block.RepeatDigit = kRepeatDigit;
    int changed = EditFiveToneShortCode(f.Capsule, block, 7, false, &f.Result);
    changed |= EditOffFlag(f.Capsule, &f.Rec.FiveToneOff, f.Result);
    // Stored without a reference warning; TenToneCode edits the same code and flag and does ask.
    if (changed != 0) Store(f);
}

void TenToneCode(CellFrame& f) {
    if (!AppendRow(f, {" \b\rOoGg#+*", true, true})) return;
    if (!TwoToneFamily(f, false)) return;
    const int key = f.Key();
    const bool was_off = f.Rec.FiveToneOff != 0;
    int changed = EditTenDigitFiveToneCode(f, f.Rec.TxCode, true);
    changed |= EditOffFlagTyped(f.Capsule, &f.Rec.FiveToneOff, f.Result);
    if (changed != 0) {
        if (f.Rec.FiveToneOff != 0 && !was_off) {
            // As with the other codes, the default comes back before the question, so an entry
            // that goes Off holds a valid code.
            f.Rec.TxCode = DefaultEntry(f.Index).TxCode;
            const ModelOptionFlags o = CurrentModelOptions();
            std::string lines;
            std::vector<std::string_view> seen;
            // The two kinds of reference depend on different options, and either one is enough for
            // the warning. With none found, answer stays OK and no box is shown.
            if (o.Opt2T5T && o.Opt5Tone && IsCallListUsedBy5TProf(*f.Image, f.Index))
                AddLine(lines, seen, "GI_AppMess_CallListWarn_SheetName_5TProf");
            if (o.OptTolq && IsCallListUsedByTolqProf(*f.Image, f.Index))
                AddLine(lines, seen, "GI_AppMess_CallListWarn_SheetName_TOLQProf");
            int answer = kIdOk;
            if (!lines.empty()) BusyBox(ReferenceWarning(lines), kWarningFlags, &answer);
            if (answer != kIdOk) {
                // A typed Off that was cancelled is undone whole and not stored. A cancelled step
                // is stored with the code on again, holding the default code put back above.
                if (key != kKeySpace && key != kKeyBack) {
                    f.Rec.Reload();
                    changed = 0;
                } else {
                    f.Rec.FiveToneOff = 0;
                }
            }
        }
        if (changed != 0) Store(f);
    }
    const ModelOptionFlags o = CurrentModelOptions();
    if (o.Opt2T5T && o.Opt5Tone && f.Rec.FiveToneOff == 0) {
        bool has_set_digit = false;
        for (int i = 0; i < 16; ++i) {
            // Two digits a byte, high half first: digit 0 is the upper half of byte 0 and digit 5
            // the lower half of byte 2.
            const int d = (f.Rec.TxCode[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xF;
            if (d == (f.Rec.DigitSet & 0xF)) has_set_digit = true;
        }
        // An individual's code must not contain the digit from DigitSet, while a group's code must
        // contain it at least once.
        if (f.Rec.NxdnIdType != 0 ? has_set_digit : !has_set_digit) f.Capsule.MarkError = 1;
    }
}

// 521..525: grey while the 5-tone code is Off.
bool FiveToneOption(CellFrame& f) {
    // The order matters: the row must hold an entry and the family must be in use before the Off
    // flag says anything.
    if (!OnEntry(f) || !TwoToneFamily(f, false)) return false;
    if (f.Rec.FiveToneOff == 0) return true;
    GreyDashes(f);
    return false;
}

void FiveToneInputDigits(CellFrame& f) {
    if (!FiveToneOption(f)) return;
    // This cell covers bits 1 to 7 of the word that the 10-tone cell also uses, so bits 6 and 7
    // are common to both. The other bits are put back unchanged.
    int32_t bits = f.Rec.InputDigit & 0xFE;
    if (EditBitField(f.Capsule, &bits, 1, 7, 0, &f.Result) == 0) return;
    f.Rec.InputDigit = (f.Rec.InputDigit & ~0xFE) | (bits & 0xFE);
    Store(f);
}

void TenToneInputDigits(CellFrame& f) {
    if (!FiveToneOption(f)) return;
    int32_t bits = (f.Rec.InputDigit >> 6) & 0x3FF;
    if (EditBitField(f.Capsule, &bits, 1, 10, 2, &f.Result) == 0) return;
    // Bits 0 to 5 stay as they are, and the ten edited bits go to places 6 to 15. All ten set
    // gives 0xFFC0 there.
    f.Rec.InputDigit = (f.Rec.InputDigit & 0x3F) | ((bits & 0x3FF) << 6);
    Store(f);
}

// The field must belong to the frame's record, since the pick is written through the pointer and
// the store saves that record.
void FiveToneSwitch(CellFrame& f, int32_t* field) {
    if (!FiveToneOption(f)) return;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff2", field, &f.Result) != 0) Store(f);
}

void FiveToneUpdate(CellFrame& f) { FiveToneSwitch(f, &f.Rec.Update); }
void FiveToneDecode(CellFrame& f) { FiveToneSwitch(f, &f.Rec.AbcDec); }
void FiveToneAudio(CellFrame& f) { FiveToneSwitch(f, &f.Rec.AbcAud); }

void Selection(CellFrame& f) {
    // Not an early return as in the other cells: the rebuild below has to run for an empty row and
    // a full list too.
    if (AppendRow(f, {" \b\r"})) {
        if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff2_I", &f.Rec.Sel, &f.Result) != 0) Store(f);
    }
    // On every call: an index read from a file is repaired on view (the rebuild writes only
    // the words that differ).
    if (f.Image != nullptr) RebuildCallListAlphaIndex(*f.Image);
}

void ListNumber(CellFrame& f) {
    // A digit is enough to start an entry, and the same key then goes on to the editor as the
    // first digit of the number.
    if (!AppendRow(f, {" \b\r", true})) return;
    if (EditInt(f.Capsule, &f.Rec.ListNo, 1, 500, &f.Result) != 0) Store(f);
}

}  // namespace

// The MDC alias cells share their handlers with the call-list cells, so a change to MdcId or
// MdcStrip shows in both places.
void RegisterCallListCases() {
    RegisterCellCase(CL_CallList_Name, Name);
    RegisterCellCase(CL_CallList_RingerType, RingerType);
    RegisterCellCase(CL_CallList_VibrationType, VibrationType);
    RegisterCellCase(CL_CallList_NXDN_Id_Type, IdType);
    RegisterCellCase(CL_CallList_NXDN_Id_Conv, NxdnConv);
    RegisterCellCase(CL_CallList_NXDN_Id_Single, NxdnSingle);
    RegisterCellCase(CL_CallList_NXDN_Id_Multi, NxdnMulti);
    RegisterCellCase(CL_CallList_Mdc_Id, MdcId);
    RegisterCellCase(CL_Mdc_Alias1_ID, MdcId);
    RegisterCellCase(CL_CallList_Mdc_Strip, MdcStrip);
    RegisterCellCase(CL_Mdc_Alias1_Strip, MdcStrip);
    RegisterCellCase(CL_CallList_2T_Freq1, TwoToneFreq1);
    RegisterCellCase(CL_CallList_2T_Freq2, TwoToneFreq2);
    RegisterCellCase(CL_CallList_2T_Period1, TwoTonePeriod1);
    RegisterCellCase(CL_CallList_2T_Period2, TwoTonePeriod2);
    RegisterCellCase(CL_CallList_5T_Code, FiveToneCode);
    RegisterCellCase(CL_CallList_10T_Code, TenToneCode);
    RegisterCellCase(CL_CallList_5T_InpD, FiveToneInputDigits);
    RegisterCellCase(CL_CallList_10T_InpD, TenToneInputDigits);
    RegisterCellCase(CL_CallList_5T_Upd, FiveToneUpdate);
    RegisterCellCase(CL_CallList_5T_Dec, FiveToneDecode);
    RegisterCellCase(CL_CallList_5T_Aud, FiveToneAudio);
    RegisterCellCase(CL_CallList_Sel, Selection);
    RegisterCellCase(CL_CallList_Index, ListNumber);
}

}  // namespace cells
