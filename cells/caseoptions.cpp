/*
 * Supplies the drawing handlers for the rows of option lists and choosers: a handler takes the
 * frame's row index, works out a text from it and leaves that text in the frame's capsule.
 * RegisterOptionCases ties cell ids to handlers, so it has to run before these cells are drawn.
 * Where a list shows only part of a larger one, a Find function turns the row into the real index,
 * and the number, name and ID columns of that list must use the same function to describe the same
 * entry. Records are decoded from the frame's image into local copies. Some rows also look at the
 * cell that opened the list, through the capsule's Answer, and raise a warning or error mark
 * beside the text.
 */
#include "cells/caseoptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/editcode.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editoff.h"
#include "cells/editrefs.h"
#include "cells/editsegfont.h"
#include "cells/fcache.h"
#include "cells/segfont.h"
#include "common/cmcEeprom.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "image/imageops.h"
#include "image/radiotext.h"

namespace cells {

namespace {

// ---- Image places read by the rows ----

constexpr int kUserGlyphBytes = 106944;  // the 16 user segment patterns, 32 bytes
constexpr int kMiddleByte = 106734;      // bit 7: the middle bandwidth setting
constexpr int kChannelRef1 = 71338;      // channel reference words (channel indices)
constexpr int kChannelRef2 = 71340;

constexpr int kNoEntryRow = 32767;  // the call-list chooser's row of no entry

// ---- Texts ----

std::string Num3(int64_t n) {
    // Numbers are padded with blanks to three places, so 7 becomes two blanks and a 7, while 1000
    // simply takes four places. The buffer has room for the longest 64-bit value with its sign.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3lld", static_cast<long long>(n));
    return buf;
}

std::string NewTitle() { return LookupText("GI_NewChTitle"); }

void Show(CellFrame& f, std::string text) { f.Capsule.Text = std::move(text); }

void Caption(CellFrame& f) { Show(f, f.Capsule.Cell->GetCaption()); }

// ---- Row numbers ----

void ChSelNum(CellFrame& f) { Show(f, Num3(int64_t{f.Index} + 1)); }
// The row counts only the banks that pass the filter, but the number shown is the bank's own. If
// FindBankNotTypeB(1) returns 2, the second row reads 3. The sum is widened to 64 bits first, so
// adding 1 cannot overflow an int.
void ZoneSelNum(CellFrame& f) { Show(f, Num3(int64_t{FindBankNotTypeB(f.Index)} + 1)); }
void ZoneGpsNum(CellFrame& f) { Show(f, Num3(int64_t{FindNonEmptyBank(f.Index)} + 1)); }
void ZoneChfuncNum(CellFrame& f) { Show(f, Num3(int64_t{FindBankInGroup(f.Index, 0)} + 1)); }
void ZoneZonefuncNum(CellFrame& f) { Show(f, Num3(int64_t{FindBankInGroup(f.Index, 1)} + 1)); }

int CallListCount() { return GetListCount(kKindCallList); }

// The row equal to the entry count is the place for a new entry, and it is tested before the
// no-entry row. With 40 entries, rows 0 to 39 show 1 to 40 and row 40 shows the title.
void CallListNo(CellFrame& f) {
    if (f.Index == CallListCount())
        Show(f, NewTitle());
    else if (f.Index == kNoEntryRow)
        Show(f, TheGLang().LookupLgKey("LG_OFF"));
    else
        Show(f, Num3(int64_t{f.Index} + 1));
}

// Row 0 stands for no entry and stays blank. Row n shows n without adding 1 because it belongs to
// entry n - 1, the same shift OneBased makes for the name and code columns.
void CallListNo1Base(CellFrame& f) { Show(f, f.Index == 0 ? std::string() : Num3(f.Index)); }

// The dPMR forms number the n-th usable entry of their kind.
template <int (*Find)(int)>
void CallListNoOf(CellFrame& f) {
    // Both special rows are recognised by the raw row index, before Find is called, so Find is
    // asked only about ordinary rows. The new-entry row is measured against the count of the whole
    // call list, not of one kind.
    if (f.Index == CallListCount())
        Show(f, NewTitle());
    else if (f.Index == kNoEntryRow)
        Show(f, " ");
    else
        Show(f, Num3(int64_t{Find(f.Index)} + 1));
}

// A row number, or the new-entry title on the row after `count` entries.
void NumberOrNew(CellFrame& f, int count) {
    // With 12 entries, rows 0 to 11 show 1 to 12 and row 12 shows the title. An empty list shows
    // the title on row 0.
    Show(f, f.Index == count ? NewTitle() : Num3(int64_t{f.Index} + 1));
}

// The digital individual ID list: the row after its entries appends one.
void InvIdNo(CellFrame& f) { NumberOrNew(f, GetListCount(kKindDigInv)); }
// The talk-group list: numbered over its entry count (none in this model).
void TgIdNo(CellFrame& f) { NumberOrNew(f, NumberedListCount("GI_Sheet_Sel_TGList")); }
void MenuCateNo(CellFrame& f) { NumberOrNew(f, MenuCateCount()); }
void TrunkSysNo(CellFrame& f) { NumberOrNew(f, TrunkSysRegCount()); }
void TrunkHNetNo(CellFrame& f) { NumberOrNew(f, TrunkHNetCount()); }
void TrunkPhoneNo(CellFrame& f) { NumberOrNew(f, TrunkPhoneCount()); }

// "table-row" of the trunk table on show; past its last entry (or without one) the title.
void TrunkTableNo(CellFrame& f, const ListRange& range) {
    // The Count test catches an empty table whatever its Last holds. It must come before the
    // numbering, which relies on First.
    if (f.Index > range.Last || range.Count == 0) {
        Show(f, NewTitle());
        return;
    }
    char buf[48];
    // Table and row are both counted from 1, the row from the start of its own table. With List 1,
    // First 20 and Last 24, index 22 gives "2-  3" and index 25 gives the title.
    std::snprintf(buf, sizeof buf, "%d-%3d", range.List + 1, f.Index - range.First + 1);
    Show(f, buf);
}

// The four table handlers differ only in the range they pass on. The frame must already hold the
// range of the table on show.
void TrunkAaNo(CellFrame& f) { TrunkTableNo(f, f.TrunkAaRange); }
void TrunkChIdNo(CellFrame& f) { TrunkTableNo(f, f.ChIdRange); }
void TrunkSHuntNo(CellFrame& f) { TrunkTableNo(f, f.SHuntRange); }
void TrunkPHuntNo(CellFrame& f) { TrunkTableNo(f, f.PHuntRange); }

// Row 0 is the off row of a trunk-table reference list.
void TrunkList(CellFrame& f) { Show(f, f.Index == 0 ? LookupText("GI_OffChTitle") : Num3(f.Index)); }

void TrunkNetworkLa(CellFrame& f) {
    // Row 0 carries its own text, so row n can show n directly.
    Show(f, f.Index == 0 ? LookupText("GI_AppInd_NetworkList_dPMRLA_Max") : Num3(f.Index));
}

template <ChKind Kind>
void ProfileNo(CellFrame& f) {
    NumberOrNew(f, GetProfileCount(Kind));
}

template <int (*Find)(int)>
void DpmrProfileNo(CellFrame& f) {
    // As in CallListNoOf, the new-entry row is checked against the count of all common profiles
    // before Find sees the index. Other rows show the number of the profile found, not their place
    // in the filtered list.
    if (f.Index == GetProfileCount(kKindDpmrProfCommon))
        Show(f, NewTitle());
    else
        Show(f, Num3(int64_t{Find(f.Index)} + 1));
}

// ---- Status rows ----

void StatusRow(CellFrame& f, int use, const char* lead_key, int offset) {
    // Row 0 is the lead row with a fixed text; later rows show the status that FindDigStatus gives
    // for the chosen use. The callers here pass offset 0, so that result is shown as it comes,
    // without the 1 added in most number columns.
    Show(f, f.Index == 0 ? LookupText(lead_key) : Num3(int64_t{FindDigStatus(f.Index, use)} + offset));
}

void StatusDigit(CellFrame& f) { StatusRow(f, 0, "GI_StatusList_Disable", 0); }
void StatusLast(CellFrame& f) { StatusRow(f, 2, "GI_StatusList_LastStatus", 0); }
void StatusRx(CellFrame& f) { StatusRow(f, 3, "GI_StatusList_Disable", 0); }

// The special functions show the status number their pick selects. Their error mark compares
// a field this model never fills (always 0), so no row is marked.
template <int Special>
void StatusSpecial(CellFrame& f) {
    // The text is set before the checks below, so leaving early still shows the number.
    StatusRow(f, 1, "GI_StatusList_Disable", 0);
    // Row 0 has no status record behind it, and without an image there is nothing to decode.
    if (f.Index == 0 || f.Image == nullptr) return;
    datCh status(f.Image);
    // The lead is taken off to get from the status number to the record index: if FindDigStatus
    // returns 7 and the lead is 1, record 6 is decoded.
    status.Decode(kKindDigStatus, FindDigStatus(f.Index, 1) - GetStatusListLead(1));
    // Special is the DsTxOff value belonging to the function whose list is drawn. Zero and that
    // value pass; another value means the status is taken by a different function.
    if (status.DsTxOff != 0 && status.DsTxOff != Special) f.Capsule.MarkError = 1;
}

void StatusPosSel(CellFrame& f) {
    Show(f, TheFCache().OptionText("GI_Sheet_CL_Comm_ChGrp_StatusList", Flex0, FindDigStatus(f.Index, 4)));
}

void StatusTolqPosSel(CellFrame& f) {
    // The slot is counted from 0 and shown from 1, directly behind the base text: slot 0 ends in
    // 1.
    Show(f, LookupText("GI_StatusList_base") + std::to_string(FindStatusSlot(f.Index, 4) + 1));
}

// ---- Call-list rows ----

// Runs a field editor only to show the field: a scratch capsule with the cell, its canvas and
// rectangle, but no grid, no key, no mode and no answer, so whatever arrives nothing is
// edited; the record is a working copy that is never stored.
template <class Edit>
void ShowThrough(CellFrame& f, Edit&& edit) {
    cmcCellCapsule scratch;
    scratch.Cell = f.Capsule.Cell;
    scratch.Owner = f.Capsule.Owner;
    scratch.Canvas = f.Capsule.Canvas;
    scratch.Images = f.Capsule.Images;
    scratch.CellRect = f.Capsule.CellRect;
    scratch.IsCurrent = f.Capsule.IsCurrent;
    scratch.IsPrinting = f.Capsule.IsPrinting;
    int out = 0;
    edit(scratch, &out);
    // Only the text comes back. The answer in out and any marks the editor puts on the scratch
    // capsule are dropped, so a mark must be set on the real capsule by the caller.
    f.Capsule.Text = scratch.Text;
}

// The call-list entry of the row; an index outside the list decodes to the cleared record.
datCh CallListEntry(const CellFrame& f, int entry) {
    datCh record(f.Image);
    record.Decode(kKindCallList, entry);
    return record;
}

// The value text, replaced by the off text while the off flag is set.
void WithOffMark(CellFrame& f, std::string text, int32_t off) {
    // The text goes into the scratch capsule first, since EditOffFlag replaces it only when the
    // flag is set. Both text and off are parameters held by value, so a caller may pass the
    // capsule's own text, and the editor gets the address of a copy of the flag.
    ShowThrough(f, [&](cmcCellCapsule& c, int* out) {
        c.Text = std::move(text);
        EditOffFlag(c, &off, *out);
    });
}

SegUserGlyphs ImageUserGlyphs(const CellFrame& f) {
    // The last byte read is at kUserGlyphBytes + 31, so the image needs at least 106976 bytes. A
    // missing or shorter image gives default glyphs instead of a read past its end.
    if (f.Image == nullptr || f.Image->Size() < kUserGlyphBytes + 32) return {};
    std::array<uint8_t, 32> bytes{};
    for (int i = 0; i < 32; ++i) bytes[static_cast<size_t>(i)] = f.Image->GetByte(kUserGlyphBytes + i);
    return UserGlyphsFromBytes(bytes);
}

// Call-list names are drawn by the segment text editor, which needs the image's user glyphs;
// profile names take the simpler way through RecordName.
void NameOf(CellFrame& f, int entry) {
    datCh record = CallListEntry(f, entry);
    const SegUserGlyphs glyphs = ImageUserGlyphs(f);
    ShowThrough(f, [&](cmcCellCapsule& c, int* out) { EditSegTextNarrow(c, record.Name, glyphs, out); });
    std::string& text = f.Capsule.Text;
    // Cuts the blanks at the end. For a text of blanks alone find_last_not_of returns npos, which
    // wraps to 0 when 1 is added, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
}

template <int (*Entry)(int)>
void CallListName(CellFrame& f) {
    NameOf(f, Entry(f.Index));
}

int Same(int index) { return index; }
// Row 0 gives -1, which lies outside the list and so decodes to the cleared record.
int OneBased(int index) { return index - 1; }

// Folds a nonzero type to 1, so only the first two lines of the option text are ever looked up.
std::string IdTypeText(const datCh& record) { return LookupText("GI_Sheet_CallList_Type", record.NxdnIdType ? 1 : 0); }

void NxdnIdType(CellFrame& f) { Show(f, IdTypeText(CallListEntry(f, f.Index))); }
// The dPMR row is a place among the usable entries and has to go through FindCallListAny; the NXDN
// row is the entry index itself.
void DpmrIdType(CellFrame& f) { Show(f, IdTypeText(CallListEntry(f, FindCallListAny(f.Index)))); }

void NxdnIdConv(CellFrame& f) {
    const datCh r = CallListEntry(f, f.Index);
    WithOffMark(f, std::to_string(r.NxdnIdConv), r.NxdnConvOff);
}

void NxdnIdSingle(CellFrame& f) {
    const datCh r = CallListEntry(f, f.Index);
    WithOffMark(f, std::to_string(r.NxdnIdSingle), r.NxdnSingleOff);
}

// High part first: 3 and 12 read 3-12. One off flag covers the pair, while the conventional and
// single IDs have flags of their own.
void NxdnIdMulti(CellFrame& f) {
    const datCh r = CallListEntry(f, f.Index);
    WithOffMark(f, std::to_string(r.NxdnIdMultiHi) + "-" + std::to_string(r.NxdnIdMultiLo), r.NxdnMultiOff);
}

// The dPMR IDs have no place in this model's call-list record: they show as zeros, with the
// record's off marks.
template <int (*Entry)(int), bool Conventional>
void DpmrId(CellFrame& f) {
    const datCh r = CallListEntry(f, Entry(f.Index));
    std::array<uint8_t, 8> ids{};
    // Conventional and trunk IDs share this handler but have separate off flags in the record. The
    // choice is copied into a local byte because the editor takes its address.
    uint8_t off = static_cast<uint8_t>(Conventional ? r.DpmrConvOff : r.DpmrTrunkOff);
    static constexpr std::array<uint8_t, 5> kLow{};
    static constexpr std::array<uint8_t, 5> kHigh{0x09, 0x99, 0x99, 0x99, 0x90};
    ShowThrough(f, [&](cmcCellCapsule& c, int* out) {
        EditIdCodeOrOff(c, {ids.data(), &off}, kLow.data(), kHigh.data(), false, out, Conventional);
    });
    WithOffMark(f, f.Capsule.Text, off);
}

void MdcId(CellFrame& f) {
    const datCh r = CallListEntry(f, f.Index);
    WithOffMark(f, std::to_string(r.MdcId), r.MdcOff);
}

void MskId(CellFrame& f) {
    const datCh r = CallListEntry(f, f.Index);
    int32_t id = r.MskId;
    ShowThrough(f, [&](cmcCellCapsule& c, int* out) { EditZeroFilledNumber(c, &id, 4, 0, 4095, false, out); });
    // The order of the two passes matters: the first leaves the formatted ID in the capsule, and
    // this one takes that text and swaps in the off text if needed. The other way round, the
    // number would overwrite the off text.
    WithOffMark(f, f.Capsule.Text, r.MskOff);
}

template <bool First>
void TwoToneFreq(CellFrame& f) {
    const datCh r = CallListEntry(f, f.Index);
    int32_t tenths = First ? r.TwoToneFreq1 : r.TwoToneFreq2;
    ShowThrough(f, [&](cmcCellCapsule& c, int* out) {
        EditDecimal(c, &tenths, 1, 1, 250.0, 3300.0, 1, true, false, out);
    });
    // Both frequencies hang on one flag, so when it is set the two columns show the off text
    // together.
    WithOffMark(f, f.Capsule.Text, r.TwoToneOff);
}

// The entry's 5-tone code as the long code of a scratch code block: its 8 code bytes and an
// end digit behind them, no plus marks, the image's repeat digit.
template <int (*Entry)(int)>
void FiveToneCode(CellFrame& f) {
    const datCh r = CallListEntry(f, Entry(f.Index));
    std::array<uint8_t, 35> block{};
    FiveToneCodeBlock code = FiveToneCodeBlock::At(block.data(), r.DigitSet);
    std::copy(r.TxCode.begin(), r.TxCode.end(), code.LongCode);
    // The block starts out as zeros, so the end digit has to be written explicitly, in the first
    // place behind the copied code bytes.
    code.LongCode[r.TxCode.size()] = 0xFF;
    ShowThrough(f, [&](cmcCellCapsule& c, int* out) { EditFiveToneLongCode(c, code, 15, true, out, false); });
    WithOffMark(f, f.Capsule.Text, r.FiveToneOff);
}

// ---- Profile and program names ----

void RecordName(CellFrame& f, ChKind kind, int index) {
    datCh record(f.Image);
    record.Decode(kind, index);
    // The name ends at its first zero byte, or at the end of the array if it has none, so a name
    // that fills the whole field is still read within bounds. The bytes A, B, 0 give a length of
    // 2.
    const auto end = std::find(record.Name.begin(), record.Name.end(), 0);
    Show(f, DecodeDottedText(record.Name.data(), static_cast<int>(end - record.Name.begin())));
}

template <ChKind Kind>
void ProfileName(CellFrame& f) {
    RecordName(f, Kind, f.Index);
}

template <int (*Find)(int)>
void DpmrProfileName(CellFrame& f) {
    // Uses the same Find function as DpmrProfileNo, which keeps the name beside its own number.
    RecordName(f, kKindDpmrProfCommon, Find(f.Index));
}

template <ChKind Kind, void (*Edit)(cmcCellCapsule&, datCh&)>
void ProgramPattern(CellFrame& f) {
    datCh program(f.Image);
    program.Decode(Kind, f.Index);
    // Unlike ShowThrough, this hands over the row's real capsule, so whatever the editor sets
    // there stays on the cell. The program record is a local copy that goes away on return.
    Edit(f.Capsule, program);
}

// ---- Analog common-profile option rows ----

// The analog common profile of the row; none while it is off (the row shows nothing).
std::optional<datCh> EnabledCommonProfile(CellFrame& f) {
    datCh profile(f.Image);
    profile.Decode(kKindAnaProfCommon, f.Index);
    // The handlers return on nullopt before touching the capsule, so an off profile changes
    // neither text nor marks.
    if (!profile.ProfOn) return std::nullopt;
    return profile;
}

// Whether the opener's channel uses TOLQ signalling (analog signalling system 3).
bool OpenerUsesTolq(const CellFrame& f) {
    const cmcCellCapsule* opener = f.Capsule.Answer;
    // Without an opener, its cell or an image the answer is no, and the option rows then appear
    // without TOLQ marks.
    if (opener == nullptr || opener->Cell == nullptr || f.Image == nullptr) return false;
    datCh channel(f.Image);
    // The index of the opener's cell is taken as the channel index. The record's Kind is checked
    // after decoding, before AnaSig is relied on.
    channel.Decode(kKindMch, opener->Cell->Index);
    return channel.Kind == kKindMch && channel.AnaSig == 3;
}

// Sets the mark and never clears it, so several conditions can be tested in a row and a later
// false one does not undo an earlier hit.
void AddWarning(CellFrame& f, bool on) {
    if (on) f.Capsule.MarkWarning = 1;
}
void AddError(CellFrame& f, bool on) {
    if (on) f.Capsule.MarkError = 1;
}

void ComChMute(CellFrame& f) {
    const std::optional<datCh> p = EnabledCommonProfile(f);
    if (!p) return;
    Show(f, LookupText("GI_Sheet_AnaComPro_ChMute", p->ChMuteLmr ? 1 : 0));
    if (OpenerUsesTolq(f)) AddWarning(f, p->ChMuteLmr == 0);
}

int MoniLine(int moni) {
    switch (moni) {
        case 8: return 1;
        case 4: return 2;
        case 6: return 3;
        case 7: return 4;
        case 12: return 5;
        case 14: return 6;
        case 15: return 7;
        default: return 0;
    }
}

void ComMoni(CellFrame& f) {
    const std::optional<datCh> p = EnabledCommonProfile(f);
    if (!p) return;
    Show(f, LookupText("GI_Sheet_AnaComPro_Moni", MoniLine(p->Moni)));
    if (OpenerUsesTolq(f)) AddWarning(f, p->Moni != 6 && p->Moni != 7);
}

int SelLine(int sel) {
    switch (sel) {
        case 1: return 2;
        case 2: return 1;
        default: return 0;
    }
}

void ComSel(CellFrame& f) {
    const std::optional<datCh> p = EnabledCommonProfile(f);
    if (!p) return;
    Show(f, LookupText("GI_Sheet_AnaComPro_Sel", SelLine(p->Sel)));
    // TOLQ accepts only stored 1 here, and other values are an error rather than a warning.
    if (OpenerUsesTolq(f)) AddError(f, p->Sel != 1);
}

void ComCall(CellFrame& f) {
    const std::optional<datCh> p = EnabledCommonProfile(f);
    if (!p) return;
    Show(f, LookupText("GI_Sheet_AnaComPro_Call", p->Call ? 1 : 0));
    // The reverse of the Sel rule: under TOLQ the value 1 is the one marked as an error. PTT below
    // follows the same rule.
    if (OpenerUsesTolq(f)) AddError(f, p->Call == 1);
}

void ComPtt(CellFrame& f) {
    const std::optional<datCh> p = EnabledCommonProfile(f);
    if (!p) return;
    Show(f, LookupText("GI_Sheet_AnaComPro_Ptt", p->PTT ? 1 : 0));
    if (OpenerUsesTolq(f)) AddError(f, p->PTT == 1);
}

// ---- The marked option cell ----

// A channel reference word names a channel of a type-B bank. A word that names no existing
// channel (128 is none) lies in no bank and marks nothing.
bool RefersToTypeBBank(const CellFrame& f, int offset) {
    const std::optional<uint32_t> word = ImageBe16(f, offset);
    // The range test must come before the bank lookup. The word counts channels from 0 and
    // BankOfChannelNumber from 1, hence the added 1: word 0 asks for channel 1. A word that cannot
    // be read counts as no reference.
    if (!word || static_cast<int>(*word) >= TotalBankChannels()) return false;
    return IsBankTypeB(BankOfChannelNumber(static_cast<int>(*word) + 1));
}

void MarkedOption(CellFrame& f) {
    // Marking may return early in several places, so the caption is set by a separate call and
    // appears in every case.
    MarkOptionByOpener(f);
    Caption(f);
}

}  // namespace

bool IsKeyAssignmentCell(int cell_id) {
    // Tests an inclusive span of ids, so it depends on their order in the vocabulary: an id placed
    // between these two ends becomes a key-assignment cell. The Bluetooth ids are compared one by
    // one.
    return (cell_id >= CL_KDisp_Key_Conv_RightUp && cell_id <= CL_MdlImgDisp_Key_Shift_10Key_Dkey) ||
           cell_id == CL_Bluetooth_PlayKeyAssign || cell_id == CL_Bluetooth_FwdKeyAssign ||
           cell_id == CL_Bluetooth_RwdKeyAssign;
}

void MarkOptionByOpener(CellFrame& f) {
    const cmcCellCapsule* opener = f.Capsule.Answer;
    if (opener == nullptr || opener->Cell == nullptr) return;
    const int v = f.Index;
    const int id = static_cast<int>(opener->Cell->CellId);
    switch (id) {
        case CL_Mch_Dig_Sig:
            // Options 1 to 3 get the warning while OptNxdnConv is not set; 0 and anything above 3
            // stay unmarked.
            AddWarning(f, v >= 1 && v <= 3 && !CurrentModelOptions().OptNxdnConv);
            return;
        case CL_Mch_WNM:
        case CL_Mch_WNM_Pmr:
        case CL_Rpt_Nar:
            // Options 2 and 3 depend on the middle bandwidth setting and are warned about while
            // its bit reads 0.
            AddWarning(f, (v == 2 || v == 3) && ImageBit(f, kMiddleByte, 7) == 0);
            return;
        case CL_ScanList_Prio1_CH:
        case CL_ScanList_Prio2_CH:
        case CL_ScanList_TX_CH:
            // Option 5 is an error when no bank other than type B exists. Options 1 and 2 each
            // follow their own reference word, and the remaining options are not marked.
            if (v == 5) AddError(f, CountBanksNotTypeB() == 0);
            if (v == 1) AddError(f, RefersToTypeBBank(f, kChannelRef1));
            if (v == 2) AddError(f, RefersToTypeBBank(f, kChannelRef2));
            return;
        default:
            // The key cells are a span of ids rather than single values, so they are tested here
            // instead of by case labels.
            if (IsKeyAssignmentCell(id)) {
                // The mark position is set for every option of a key cell, whether or not the
                // option turns out to be in error.
                f.Capsule.MarkPos = 3;
                AddError(f, IsKeyCellInError(f.Active, v, 1));
            }
            return;
    }
}

void RegisterOptionCases() {
    // Captions.
    for (int id : {Flex0, Flex1, Flex2, FlexDtcs, FlexKeyOpt, FlexRxCodeAUX, FlexZoneSel, FlexZoneSel_ChGrp_Chfunc,
                   FlexZoneSel_ChGrp_Zonefunc, FlexZoneSel_GPS_Zonefunc, FlexCHSel, Flexkey_Mark, FlexMark2})
        RegisterCellCase(id, &Caption);
    // FlexMark is the one caption cell here that also looks at its opener; the ids above show the
    // plain caption.
    RegisterCellCase(FlexMark, &MarkedOption);

    // Row numbers.
    RegisterCellCase(FlexCHSelNum, &ChSelNum);
    RegisterCellCase(FlexCHSelNum_Scan, &ChSelNum);
    RegisterCellCase(FlexZoneSelNum, &ZoneSelNum);
    RegisterCellCase(FlexZoneSel_GPS_Num, &ZoneGpsNum);
    RegisterCellCase(FlexZoneSelNum_ChGrp_Chfunc, &ZoneChfuncNum);
    RegisterCellCase(FlexZoneSelNum_ChGrp_Zonefunc, &ZoneZonefuncNum);
    RegisterCellCase(Flex_CallList_ChNo, &CallListNo);
    RegisterCellCase(Flex_CallList_ChNo_1Base, &CallListNo1Base);
    // The dPMR, Ind and Tg columns come in matching sets. The Find function given here has to be
    // the one used for the name and ID columns of the same set further down, or a row would mix
    // two entries.
    RegisterCellCase(Flex_CallList_ChNo_dPMR, &CallListNoOf<&FindCallListAny>);
    RegisterCellCase(Flex_CallList_ChNo_Ind, &CallListNoOf<&FindCallListInd>);
    RegisterCellCase(Flex_CallList_ChNo_Tg, &CallListNoOf<&FindCallListTg>);
    RegisterCellCase(Flex_InvIDList_ChNo, &InvIdNo);
    RegisterCellCase(Flex_TgIDList_ChNo, &TgIdNo);
    RegisterCellCase(Flex_MenuCateList_No, &MenuCateNo);
    RegisterCellCase(Flex_Trunk_SysNo, &TrunkSysNo);
    RegisterCellCase(Flex_Trunk_HNetworkNo, &TrunkHNetNo);
    RegisterCellCase(Flex_Trunk_PhoneNo, &TrunkPhoneNo);
    RegisterCellCase(Flex_Trunk_AANo, &TrunkAaNo);
    RegisterCellCase(Flex_Trunk_ChIdNo, &TrunkChIdNo);
    RegisterCellCase(Flex_Trunk_SHuntNo, &TrunkSHuntNo);
    RegisterCellCase(Flex_Trunk_PHuntNo, &TrunkPHuntNo);
    // The seven reference lists can share one handler because their text depends on the row number
    // alone.
    for (int id : {Flex_Trunk_SysList, Flex_Trunk_HNetworkList, Flex_Trunk_PhoneList, Flex_Trunk_AAList,
                   Flex_Trunk_ChIdList, Flex_Trunk_SHuntList, Flex_Trunk_PHuntList})
        RegisterCellCase(id, &TrunkList);
    RegisterCellCase(Flex_Trunk_Network_La, &TrunkNetworkLa);
    RegisterCellCase(FlexProfDigiConvSel_ChNo, &ProfileNo<kKindDigiProfConv>);
    RegisterCellCase(FlexProfDigiSstSel_ChNo, &ProfileNo<kKindDigiProfSst>);
    RegisterCellCase(FlexProfDigiMstSel_ChNo, &ProfileNo<kKindDigiProfMst>);
    RegisterCellCase(FlexProfDpmrComSel_ChNo, &ProfileNo<kKindDpmrProfCommon>);
    RegisterCellCase(FlexProfAnaSigSel_ChNo, &ProfileNo<kKindAnaProfSignaling>);
    RegisterCellCase(FlexProfAnaComSel_ChNo, &ProfileNo<kKindAnaProfCommon>);
    RegisterCellCase(FlexProfAna2ToneSel_ChNo, &ProfileNo<kKindAnaProf2Tone>);
    RegisterCellCase(FlexProfAna5ToneSel_ChNo, &ProfileNo<kKindAnaProf5Tone>);
    RegisterCellCase(FlexProfAnaMSKSel_ChNo, &ProfileNo<kKindAnaProfMsk>);
    // The Conv and Trunk forms filter the common profiles, so they need a Find function, while the
    // plain form above numbers the rows directly.
    RegisterCellCase(FlexProfDpmrComSel_ChNo_Conv, &DpmrProfileNo<&FindDpmrConvProfile>);
    RegisterCellCase(FlexProfDpmrComSel_ChNo_Trunk, &DpmrProfileNo<&FindDpmrTrunkProfile>);

    // Status rows.
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit, &StatusDigit);
    // The template number is the DsTxOff value that the function accepts as its own. The values do
    // not follow the order of these lines: Revive is 5 and Kill is 4.
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit_Stun, &StatusSpecial<3>);
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit_Revive, &StatusSpecial<5>);
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit_Kill, &StatusSpecial<4>);
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit_AmbienceListening, &StatusSpecial<2>);
    RegisterCellCase(Flex_StatusList_ChNo_LastStatus, &StatusLast);
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit_Rx, &StatusRx);
    RegisterCellCase(Flex_StatusList_ChNo_StatusDigit_PosSel, &StatusPosSel);
    RegisterCellCase(Flex_StatusList_ChNo_StatusTolq_PosSel, &StatusTolqPosSel);

    // Call-list rows.
    RegisterCellCase(Flex_CallList_Name, &CallListName<&Same>);
    RegisterCellCase(Flex_CallList_Name_1Base, &CallListName<&OneBased>);
    RegisterCellCase(Flex_CallList_Name_Ind, &CallListName<&FindCallListInd>);
    RegisterCellCase(Flex_CallList_Name_Tg, &CallListName<&FindCallListTg>);
    RegisterCellCase(Flex_CallList_NXDN_Id_Type, &NxdnIdType);
    RegisterCellCase(Flex_CallList_dPMR_Id_Type, &DpmrIdType);
    RegisterCellCase(Flex_CallList_NXDN_Id_Conv, &NxdnIdConv);
    RegisterCellCase(Flex_CallList_NXDN_Id_Single, &NxdnIdSingle);
    RegisterCellCase(Flex_CallList_NXDN_Id_Multi, &NxdnIdMulti);
    // The second argument picks the off flag: true for the conventional one, false for the trunk
    // one.
    RegisterCellCase(Flex_CallList_dPMR_Id, &DpmrId<&FindCallListAny, true>);
    RegisterCellCase(Flex_CallList_dPMR_Id_Ind, &DpmrId<&FindCallListInd, true>);
    RegisterCellCase(Flex_CallList_dPMR_Id_Tg, &DpmrId<&FindCallListTg, true>);
    RegisterCellCase(Flex_CallList_dPMR_Trunk_Id, &DpmrId<&FindCallListAny, false>);
    RegisterCellCase(Flex_CallList_dPMR_Trunk_Id_Ind, &DpmrId<&FindCallListInd, false>);
    RegisterCellCase(Flex_CallList_dPMR_Trunk_Id_Tg, &DpmrId<&FindCallListTg, false>);
    RegisterCellCase(Flex_CallList_Mdc_Id, &MdcId);
    RegisterCellCase(Flex_CallList_Msk_Id, &MskId);
    RegisterCellCase(Flex_CallList_2T_Freq1, &TwoToneFreq<true>);
    RegisterCellCase(Flex_CallList_2T_Freq2, &TwoToneFreq<false>);
    RegisterCellCase(Flex_CallList_5T_Code, &FiveToneCode<&Same>);
    RegisterCellCase(Flex_CallList_5T_Code_1Base, &FiveToneCode<&OneBased>);

    // Profile and program names.
    RegisterCellCase(FlexProfDigiConvSel_Name, &ProfileName<kKindDigiProfConv>);
    RegisterCellCase(FlexProfDigiSstSel_Name, &ProfileName<kKindDigiProfSst>);
    RegisterCellCase(FlexProfDigiMstSel_Name, &ProfileName<kKindDigiProfMst>);
    RegisterCellCase(FlexProfDpmrComSel_Name, &ProfileName<kKindDpmrProfCommon>);
    RegisterCellCase(FlexProfAnaComSel_Name, &ProfileName<kKindAnaProfCommon>);
    RegisterCellCase(FlexProfAna2ToneSel_Name, &ProfileName<kKindAnaProf2Tone>);
    RegisterCellCase(FlexProfAna5ToneSel_Name, &ProfileName<kKindAnaProf5Tone>);
    RegisterCellCase(FlexProfAnaMSKSel_Name, &ProfileName<kKindAnaProfMsk>);
    // ProfileName also serves kinds that are not profiles, such as this one and the ringer and
    // vibration programs, because RecordName needs only a kind whose record carries a name.
    RegisterCellCase(FlexProfAna5ToneRxCNoSel_Name, &ProfileName<kKindFiveToneRxCNo>);
    RegisterCellCase(FlexProfDpmrComSel_Name_Conv, &DpmrProfileName<&FindDpmrConvProfile>);
    RegisterCellCase(FlexProfDpmrComSel_Name_Trunk, &DpmrProfileName<&FindDpmrTrunkProfile>);
    RegisterCellCase(FlexRingerPrgSel_Name, &ProfileName<kKindRingerProg>);
    RegisterCellCase(FlexVibrationPrgSel_Name, &ProfileName<kKindVibration>);
    RegisterCellCase(FlexRingerPrgSel_Pattern, &ProgramPattern<kKindRingerProg, &EditRingerPattern>);
    RegisterCellCase(FlexVibrationPrgSel_Pattern, &ProgramPattern<kKindVibration, &EditVibrationProgramPattern>);

    // Analog common-profile option rows.
    RegisterCellCase(FlexProfAnaComSel_ChMute, &ComChMute);
    RegisterCellCase(FlexProfAnaComSel_SA_Moni, &ComMoni);
    RegisterCellCase(FlexProfAnaComSel_SA_Sel, &ComSel);
    RegisterCellCase(FlexProfAnaComSel_SA_Call, &ComCall);
    RegisterCellCase(FlexProfAnaComSel_SA_PTT, &ComPtt);
}

}  // namespace cells
