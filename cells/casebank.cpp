// The bank sheet's cells: the channel count of each bank (inserting and deleting channels),
// the used-channel counts, the bank's name and trunk type, its repeater summary, and the zone
// settings of conventional digital, VEXA and voting zones. Rows 0..7 are the banks; rows 8 and
// 9 hold the summaries of the count cells.
#include <cstdio>
#include <span>
#include <string>

#include "cells/bankcells.h"
#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellsupport.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editfreq.h"
#include "cells/editint.h"
#include "cells/editname.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "image/pack.h"
#include "platform/messagebox.h"

namespace cells {

// ---- Shared by the bank, LTR and repeater cells ----

void BankNotApplicable(CellFrame& f) { NotApplicable(f, {NaText::Dashes3, false, true}); }

// The guard for code that uses the row as a bank number. Rows 8 and 9 carry the count summaries,
// so a cell that indexes bank data with them would reach past the eight banks.
bool IsBankRow(const CellFrame& f) { return f.Index >= 0 && f.Index < 8; }

// Trunked here means LTR or VEXA. A bank of type D, type E or voting answers false, so callers
// treat it like a conventional one.
bool BankIsTrunked(const datCh& bank) { return bank.IsRpt != 0 || bank.IsVexa != 0; }

// Pushes one zone setting down into each channel of the bank. It works on the open document's
// image and leaves quietly when there is none or the bank is empty, because an empty bank has no
// first and last channel to walk between.
void CopyZoneFieldToChannels(int bank, void (*set)(datCh&, int32_t), int32_t value) {
    cmcEeprom* image = DocumentImageOrNull();
    if (image == nullptr || BankChannelCount(bank) == 0) return;
    datCh ch(image);
    for (int i = BankFirstChannel(bank); i <= BankLastChannel(bank); ++i) {
        // The whole channel is decoded first, so the store writes its other fields back as they
        // were and changes just the one that the setter touches.
        ch.Decode(GetChannelKind(), i);
        set(ch, value);
        ch.Store();
    }
}

// Tells whether a zone's receive slot may name this call-list entry: it must exist, be a group (ID
// type 0) and have the ID of the wanted system switched on. A slot word of 0xFFFF lies past the
// list and fails the range test before anything is decoded.
bool IsCallListTalkGroupUsable(int entry, bool single_site) {
    if (entry < 0 || entry >= GetListCount(kKindCallList)) return false;
    datCh r(DocumentImageOrNull());
    r.Decode(kKindCallList, entry);
    if (r.NxdnIdType != 0) return false;
    // Each system has its own Off flag, so an entry can be usable in a conventional zone and
    // unusable in a single-site one.
    return single_site ? r.NxdnSingleOff == 0 : r.NxdnConvOff == 0;
}

void ShowListOverflow(bool topmost) {
    uint32_t flags = mb::kOk | mb::kIconError;
    if (topmost) flags |= mb::kTopmost;
    const std::string text = LookupText("GI_AppMess_ChErr_Overflow", 0);
    const std::string caption = LookupText("GI_Sys_AppTitle", 0);
    // With a program window in front the box is owned by it; otherwise it goes up without an owner
    // through the general message call.
    if (QWidget* owner = FrontmostProgramWindow()) {
        ShowOwnedMessage(owner, text, caption, flags);
    } else {
        ShowAppMessage(text, caption, flags);
    }
}

void PackDocument(CellFrame& f) {
    if (f.Image != nullptr) pack::PackImage(*f.Image, pack::HostPackContext());
}

namespace {

constexpr int kWideNarrowByte = 106734;  // bit 7: wide/narrow switch mode
constexpr int kLtrRptEntries = 113328;   // 10 bytes an entry
constexpr int kVexaRptEntries = 122214;  // 10 bytes an entry
constexpr int kRxTgConv = 137274;        // 16 words a zone
constexpr int kRxTgTrunk = 137530;       // 16 words a zone
constexpr int kRxTgConvOn = 137786;      // 16 bits a zone
constexpr int kRxTgTrunkOn = 137802;     // 16 bits a zone
constexpr int kVoteText = 109956;        // 8 bytes

// The bank's trunk-type value: one bit per type.
enum TrunkBits : int32_t {
    kTrunkConv = 64,
    kTrunkTypeD = 32,
    // No record field holds this type. Picking 16 makes it the winner in SetTrunkTypeBits but sets
    // no flag there, and TrunkTypeValue does not return this bit, so the bank reads back as 0,
    // conventional.
    kTrunkType3 = 16,
    kTrunkVexa = 8,
    kTrunkVote = 4,
    kTrunkLtr = 2,
    kTrunkTypeE = 1,
};

// Builds the list value from the record's separate flags. Flags are combined, not ranked: a record
// with IsVexa and IsRpt both set gives 8 + 2 = 10. The ranking happens in SetTrunkTypeBits on the
// way back.
int32_t TrunkTypeValue(const datCh& r, bool with_conv_trunk) {
    int32_t v = 0;
    if (with_conv_trunk && r.ConvTrunk != 0) v |= kTrunkConv;
    if (r.BankTypeD != 0) v |= kTrunkTypeD;
    if (r.IsVexa != 0) v |= kTrunkVexa;
    if (r.BankTypeB != 0) v |= kTrunkVote;
    if (r.IsRpt != 0) v |= kTrunkLtr;
    if (r.BankTypeE != 0) v |= kTrunkTypeE;
    return v;
}

// The highest type bit of the value wins; the record keeps only that one. The third type and
// conventional trunking are not held by this model's image (no record field).
void SetTrunkTypeBits(datCh& r, int32_t value, bool with_conv_trunk) {
    // The order is the precedence: the loop stops at the first bit found, so moving an entry
    // changes which type wins.
    const int32_t order[] = {kTrunkConv, kTrunkTypeD, kTrunkType3, kTrunkVexa, kTrunkVote, kTrunkLtr, kTrunkTypeE};
    int32_t winner = 0;
    for (int32_t bit : order) {
        // The short list does not offer conventional trunking, so its bit is passed over. A value
        // of 66 (64 + 2) gives 64 with the full list and 2 with the short one.
        if (bit == kTrunkConv && !with_conv_trunk) continue;
        if ((value & bit) != 0) {
            winner = bit;
            break;
        }
    }
    // All six flags are written, not just the winner's, so the previous type is cleared and at
    // most one stays set. A value of 0 clears them all.
    r.ConvTrunk = winner == kTrunkConv;
    r.BankTypeD = winner == kTrunkTypeD;
    r.IsVexa = winner == kTrunkVexa;
    r.BankTypeB = winner == kTrunkVote;
    r.IsRpt = winner == kTrunkLtr;
    r.BankTypeE = winner == kTrunkTypeE;
}

// ---- Channel count ----

int BlankChannelsAtEnd(const ListRange& range) {
    datCh ch(DocumentImageOrNull());
    int blanks = 0;
    // Walks back from the bank's last channel for at most Count steps and stops at the first one
    // in use. Blanks between used channels are not counted: of ten channels with 3, 8 and 9 blank
    // (from 0), the answer is 2. An empty range gives 0 without a decode.
    for (int i = range.Last, looked = 0; looked < range.Count; --i, ++looked) {
        ch.Decode(GetChannelKind(), i);
        // A channel is blank when it is not present and the low three bits of Attr are also clear;
        // either one alone keeps it from being removed.
        if (ch.Present != 0 || (ch.Attr & 7) != 0) break;
        ++blanks;
    }
    return blanks;
}

void ShowCountBox(const char* key) {
    ShowAppMessage(LookupText(key, 0), LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconError | mb::kTopmost);
}

void ChannelCount(CellFrame& f) {
    const int total = TotalBankChannels();
    // Both figures are taken before the edit: total is the sum over the banks, left is how many
    // channels this row may still gain out of 128.
    const int left = FindAllowedCount(2, 128 - total, f.Index);
    if (!IsBankRow(f)) {
        char buf[96];
        // Row 8 shows the total and row 9 what is left. Both return here, so they take no key and
        // do not pack the image.
        const bool first = f.Index == 8;
        std::snprintf(buf, sizeof buf, "%s %d", LookupText("GI_Mess_Bank_Text", first ? 0 : 1).c_str(),
                      first ? total : left);
        f.Capsule.Text = buf;
        return;
    }
    const int bank = f.Index;
    const ListRange range = GetBankRange(bank);
    const int count = range.Count;
    const int blanks = BlankChannelsAtEnd(range);
    int32_t value = count;
    // The lower limit lets the user remove trailing blank channels and nothing else, and the upper
    // one keeps the list within its capacity. With 10 channels, 3 of them blank at the end, and 20
    // left, the value runs from 7 to 30.
    if (EditIntNoWrap(f.Capsule, &value, count - blanks, count + left, &f.Result) == 1) {
        const int d = value - count;
        const DocumentHost* host = GetDocumentHost();
        // The editor reported an edit but the number stayed the same, so the step ran into a
        // limit. Space explains itself when all 128 channels are given out; Backspace says that
        // the last channel is not blank.
        if (d == 0) {
            if (f.Key() == kKeySpace && total >= 128) ShowCountBox("GI_AppMess_ChErr_Overflow");
            if (f.Key() == kKeyBack) ShowCountBox("GI_AppMess_ChErr_NotBlank");
        } else if (f.Image != nullptr && host != nullptr) {
            // InsertListEntryNoGroup and DeleteListEntryNoGroup need this counter as an argument;
            // nothing here reads it afterwards.
            int changes = 0;
            if (d > 0) {
                // New channels go directly behind the bank's last one, each at the next index. An
                // empty bank that starts at 0 inserts at 0 and does not use Last.
                int at = count == 0 && range.First == 0 ? 0 : range.Last + 1;
                for (int i = 0; i < d; ++i, ++at)
                    InsertListEntryNoGroup(*f.Image, host->DefaultImage(), 128, GetChannelKind(), at, changes);
            } else {
                // Deletes from the end backwards, so the indexes still to be deleted do not shift.
                // With Last at 9 and two channels to drop, 9 goes first and then 8; the lower
                // limit of the editor has made sure that both are blank.
                int at = range.Last;
                for (int i = 0; i < -d; ++i, --at)
                    DeleteListEntryNoGroup(*f.Image, host->DefaultImage(), 128, GetChannelKind(), at, changes);
            }
            // The bank's own count is set once the list has changed. The range used above was read
            // earlier, so the loops work on the old layout throughout.
            SetBankChannelCount(bank, value);
            f.RebuildTree = true;
        }
        // Set for a refused step too, since the editor answered 1 there as well.
        f.RefreshFlags |= RefreshCellId;
    }
    // A bank row packs the image on each call, also when nothing was edited.
    PackDocument(f);
}

void UsedChannels(CellFrame& f) {
    int n = 0;
    if (IsBankRow(f)) {
        n = CountUsedChannelsInBank(f.Index);
    } else if (f.Index == 8) {
        n = CountUsedChannels();
    } else {
        // Row 9 shows the channels still free: those that may be added plus those given to banks
        // but unused. With 100 given out, 28 left and 90 in use that is 28 + 100 - 90 = 38.
        n = FindAllowedCount(2, 128 - TotalBankChannels(), f.Index) + TotalBankChannels() - CountUsedChannels();
    }
    f.Capsule.Text = std::to_string(n);
}

void BankName(CellFrame& f) {
    if (!IsBankRow(f)) return;
    // The text editor writes straight into the record's name bytes, so the edit is lost unless the
    // store follows.
    if (EditDocumentSegText(f, std::span<uint8_t>(f.Rec.Name)) == 1) {
        f.Rec.StoreAndReload();
        // The caption is formatted from the image, not from the record, so this has to come after
        // the store or the tree node would get the old name.
        const std::string caption = f.Image != nullptr ? FormatBankCaption(*f.Image, f.Index) : std::string();
        TheEvMan().PostWithText(ev::SetNodeCaption, 0, f.Index, caption);
    }
}

// ---- Trunk type ----

void TrunkType(CellFrame& f, bool with_conv_trunk, const char* key) {
    // The summary rows have no record to edit; they show a fixed text instead.
    if (!IsBankRow(f)) {
        f.Capsule.Text = LookupText("GI_Sheet_Sel_Bank_TrunkType_Error", 0);
        return;
    }
    const int bank = f.Index;
    int32_t value = TrunkTypeValue(f.Rec, with_conv_trunk);
    if (EditListPickFlex0(f.Capsule, key, &value, &f.Result) == 1) {
        // The pick is reduced to a single type before the store, and the reload then brings back
        // what the image really kept. The code below relies on that reloaded record.
        SetTrunkTypeBits(f.Rec, value, with_conv_trunk);
        f.Rec.StoreAndReload();
        TheEvMan().Post(ev::RefreshTreeIcons);
        TheEvMan().Post(ev::RepaintAll);
        // The bank as the image now holds it: a type the image cannot hold left it conventional.
        const bool marked = f.Rec.IsVexa != 0 || f.Rec.IsRpt != 0 || (with_conv_trunk && f.Rec.ConvTrunk != 0);
        SetTrunkBankEntry(bank, marked ? bank : kTrunkBankUnmarked);
        if (indEnviron* env = Environ(); env != nullptr && env->View.MchWinOpen != 0)
            TheEvMan().Send(ev::ReloadMchSheet);
    }
    // The short list ends here. The conventional flag and the option warning belong to the full
    // list and are worked out on each call, also on a plain draw.
    if (!with_conv_trunk) return;
    if (indEnviron* env = Environ())
        env->View.BankConvFlags[bank] = (value == 0 || f.Rec.BankTypeD != 0) ? 1 : 0;
    const ModelOptionFlags o = CurrentModelOptions();
    // Warns when the bank is set to a trunked type whose option this model has switched off.
    if ((f.Rec.IsVexa != 0 && !o.OptNxdnSst) || (f.Rec.IsRpt != 0 && !o.OptLtr)) f.Capsule.MarkWarning = 1;
}

void TrunkTypeFull(CellFrame& f) { TrunkType(f, true, "GI_Sheet_Sel_Bank_TrunkType"); }
void TrunkTypeShort(CellFrame& f) { TrunkType(f, false, "GI_Sheet_Sel_Bank_TrunkType2"); }

// ---- Repeater summary ----

bool RepeaterEntriesFail(const CellFrame& f, int bank, ChKind kind) {
    // Entries are 10 bytes, with the receive frequency in bytes 0 to 3 and the transmit frequency
    // in bytes 4 to 7, high byte first. LTR entry 3 therefore starts at 113328 + 30 = 113358 and
    // its transmit frequency at 113362.
    const int base = kind == kKindRpt ? kLtrRptEntries : kVexaRptEntries;
    if (BankListCount(bank, kind) == 0) return false;
    for (int i = BankListFirst(bank, kind); i <= BankListLast(bank, kind); ++i) {
        const int64_t rx = ImageBe32(f, base + 10 * i).value_or(0);
        const int64_t tx = ImageBe32(f, base + 10 * i + 4).value_or(0);
        // An entry with both frequencies zero counts as unused and is passed over. As soon as one
        // is set, both are tested, so a zero beside a real frequency goes through the limit check
        // as well.
        if ((rx != 0 || tx != 0) && (FilterByFrequencyLimits(rx) == -1 || FilterByFrequencyLimits(tx) == -1))
            return true;
    }
    return false;
}

// True when wide/narrow switch mode is off and at least one LTR entry of the bank has bit 2 of its
// byte 8 set. With the mode on, no entry is looked at.
bool LtrEntryNarrowWithoutSwitch(const CellFrame& f, int bank) {
    if (ImageBit(f, kWideNarrowByte, 7).value_or(0) != 0 || BankListCount(bank, kKindRpt) == 0) return false;
    for (int i = BankListFirst(bank, kKindRpt); i <= BankListLast(bank, kKindRpt); ++i)
        if (ImageBit(f, kLtrRptEntries + 10 * i + 8, 2).value_or(0) != 0) return true;
    return false;
}

void RepeaterSummary(CellFrame& f) {
    if (!IsBankRow(f) || !BankIsTrunked(f.Rec)) {
        BankNotApplicable(f);
        return;
    }
    const int bank = f.Index;
    const bool ltr = f.Rec.IsRpt != 0;
    const ChKind kind = ltr ? kKindRpt : kKindVexaRpt;
    // LTR and VEXA keep their home repeater in different fields with different ranges, 1..20 and
    // 1..30. A number outside the range shows as empty text and is marked as an error below if an
    // option is on.
    const int home = ltr ? f.Rec.HomeRptNo : f.Rec.VexaHome1;
    const int home_max = ltr ? 20 : 30;
    char buf[16] = "";
    if (home >= 1 && home <= home_max) std::snprintf(buf, sizeof buf, "%2d", home);
    f.Capsule.Text = buf;
    if (f.Key() == kKeyEnter && HasGrid(f.Capsule)) TheCellHost().ShowRepeaterSetWindow(f.Capsule, kind);
    const ModelOptionFlags o = CurrentModelOptions();
    if ((o.OptNxdnSst || o.OptLtr) && (BankListCount(bank, kind) == 0 || home < 1 || home > home_max))
        f.Capsule.MarkError = 1;
    // A failing frequency is an error whatever the options say, and it returns before the narrow
    // check so that the cell does not get a warning on top.
    if (RepeaterEntriesFail(f, bank, kind)) {
        f.Capsule.MarkError = 1;
        return;
    }
    if (ltr && LtrEntryNarrowWithoutSwitch(f, bank)) f.Capsule.MarkWarning = 1;
}

// ---- Zone receive talk groups ----

void ZoneRxTalkGroups(CellFrame& f) {
    // An LTR bank has no digital receive groups, so it is handled like a row without a bank.
    if (!IsBankRow(f) || f.Rec.IsRpt != 0) {
        BankNotApplicable(f);
        return;
    }
    const int bank = f.Index;
    const bool vexa = f.Rec.IsVexa != 0;
    // Each zone has 16 enable bits in two bytes. For bank 3 of type VEXA the word is at 137802 + 6
    // = 137808.
    const int on_place = (vexa ? kRxTgTrunkOn : kRxTgConvOn) + 2 * bank;
    const uint32_t enabled = ImageBe16(f, on_place).value_or(0);
    f.Capsule.Text = LookupText("GI_AppInd_Text_OnOff", enabled == 0 ? 1 : 0);
    if (f.Key() == kKeyEnter && HasGrid(f.Capsule)) TheCellHost().ShowRepeaterSetWindow(f.Capsule, kKindZoneDigiRxTg);
    if (enabled == 0) return;
    for (int j = 0; j < 16; ++j) {
        // Slots count from the high bit down: slot 0 is bit 7 of the first byte and slot 9 is bit
        // 6 of the second.
        const int bit = 7 - j % 8;
        // A VEXA zone looks at both sets of slots, and its trunked one wins when both are on.
        // Other zones ignore the trunked set.
        const bool trunk_on = vexa && ImageBit(f, kRxTgTrunkOn + 2 * bank + j / 8, bit).value_or(0) != 0;
        const bool conv_on = ImageBit(f, kRxTgConvOn + 2 * bank + j / 8, bit).value_or(0) != 0;
        if (!trunk_on && !conv_on) continue;
        // A zone's 16 words take 32 bytes. Slot 5 of conventional bank 2 is at 137274 + 64 + 10 =
        // 137348. A word outside the image reads as 0xFFFF and so fails the check below.
        const int place = (trunk_on ? kRxTgTrunk : kRxTgConv) + 32 * bank + 2 * j;
        const int entry = static_cast<int>(ImageBe16(f, place).value_or(0xFFFF));
        if (!IsCallListTalkGroupUsable(entry, trunk_on)) {
            f.Capsule.MarkError = 1;
            return;
        }
    }
}

// ---- Own unit ID ----

void OwnUnitId(CellFrame& f) {
    if (!IsBankRow(f) || f.Rec.IsRpt != 0) {
        BankNotApplicable(f);
        return;
    }
    const bool vexa = f.Rec.IsVexa != 0;
    // Type 0 means that the zone has no ID of its own: the cell shows the common one in teal and
    // takes no key. Bits 6 and 7 of byte 2060 choose, for VEXA and for conventional, between a
    // full number and a one-byte prefix followed by stars, so a prefix of 12 shows as 12*** or
    // 12****.
    if (f.Rec.ZoneOwnIdType == 0) {
        char buf[32];
        if (vexa) {
            if (ImageBit(f, 2060, 6).value_or(0) != 0) {
                std::snprintf(buf, sizeof buf, "%d***", ImageByte(f, 2057).value_or(0));
            } else {
                std::snprintf(buf, sizeof buf, "%u", ImageBe16(f, 2052).value_or(0));
            }
        } else if (ImageBit(f, 2060, 7).value_or(0) != 0) {
            std::snprintf(buf, sizeof buf, "%d****", ImageByte(f, 2056).value_or(0));
        } else {
            std::snprintf(buf, sizeof buf, "%u", ImageBe16(f, 2050).value_or(0));
        }
        f.Capsule.Text = buf;
        SetFontColour(f, clTeal);
        return;
    }
    int32_t& field = vexa ? f.Rec.ZoneUnitId2 : f.Rec.ZoneUnitId1;
    // The lower bound of 1 keeps the range from turning upside down when UnitIdMax is 0.
    const int hi = vexa ? 2000 : std::max(1, f.UnitIdMax);
    if (EditInt(f.Capsule, &field, 1, hi, &f.Result) == 1) f.Rec.StoreAndReload();
}

// ---- Voting-zone encryption ----

// The encryption mode of a voting zone is not held by this model's image: the cell edits a
// value that the next decode forgets.
void VoteEncryptionMode(CellFrame& f) {
    if (!IsBankRow(f) || f.Rec.BankTypeB == 0) {
        BankNotApplicable(f);
        return;
    }
    // The edit starts from 0 on each call because there is no field to read it from.
    int32_t value = 0;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Mch_EncryptionMode", &value, &f.Result) == 1) CommitRecord(f);
}

void VoteEncryption(CellFrame& f) {
    if (!IsBankRow(f) || f.Rec.BankTypeB == 0) {
        BankNotApplicable(f);
        return;
    }
    int32_t value = f.Rec.VoteEncryptNo;
    if (EditListTyped(f.Capsule, "GI_Sheet_Sel_EncryptionList", 1, &value, &f.Result) == 1) {
        f.Rec.VoteEncryptNo = value;
        f.Rec.StoreAndReload();
    }
    // The key entry matters only when the zone's scramble setting is 2 and the model has
    // conventional NXDN; otherwise its state is not checked.
    if (CurrentModelOptions().OptNxdnConv && f.Rec.VoteScrm == 2) {
        // An entry outside the encryption list reads as the cleared record: marked.
        datCh entry(f.Image);
        if (IsIndexInKindRange(kKindDigEncryption, f.Rec.VoteEncryptNo))
            entry.Decode(kKindDigEncryption, f.Rec.VoteEncryptNo);
        if (entry.EncBit7 == 0 || entry.EncBit6 == 0) f.Capsule.MarkWarning = 1;
    }
}

void VoteText(CellFrame& f) {
    // The text is edited directly in the image, so the length is checked first: the span covers
    // bytes 109956 to 109963. For the same reason no record store follows, and the row plays no
    // part.
    if (f.Image == nullptr || f.Image->Size() < kVoteText + 8) return;
    EditDocumentSegText(f, std::span<uint8_t>(f.Image->Bytes() + kVoteText, 8));
}

// ---- Pick cells of the bank record ----

bool NotTrunked(const CellFrame& f) { return !BankIsTrunked(f.Rec); }
// These tests answer when a cell does not apply, so true means dashes in place of an editor.
bool LtrBank(const CellFrame& f) { return f.Rec.IsRpt != 0; }
bool LtrOrVexaBank(const CellFrame& f) { return f.Rec.IsRpt != 0 || f.Rec.IsVexa != 0; }
bool NotVexa(const CellFrame& f) { return f.Rec.IsVexa == 0; }
bool NotVote(const CellFrame& f) { return f.Rec.BankTypeB == 0; }
// For a cell that never applies. Its table row has no get or set function, so RunBankPickCell must
// return on this answer before it calls them.
bool Always(const CellFrame&) { return true; }

// Plain functions, because CopyZoneFieldToChannels takes a function pointer for the channel field
// to set.
void SetPwrSave(datCh& r, int32_t v) { r.PwrSave = v; }
void SetTot(datCh& r, int32_t v) { r.Tot = v; }
void SetSqlType(datCh& r, int32_t v) { r.SqlType = v; }

// A row gives the cell id, the list key, the test that rules the cell out, the read and write
// functions, and optionally the grey test, the tree refresh and the channel field to copy to.
// Power save writes three zone fields at once so that they stay equal. The transmit error beep is
// bit 1 of VexaBits: 5 with the switch on becomes 7. The three voting scramble cells edit the same
// field.
const BankPickCell kBankPicks[] = {
    {CL_Mch_AreaBit, "GI_Sheet_Sel_Misc_OnOff2", &NotTrunked,
     [](const datCh& r) -> int32_t { return r.IsRpt != 0 ? r.LtrFlag7 : r.VexaBit; },
     [](datCh& r, int32_t v) { (r.IsRpt != 0 ? r.LtrFlag7 : r.VexaBit) = v; }},
    {CL_Zone_PwrSave, "GI_Sheet_Sel_Misc_OnOff2", nullptr, [](const datCh& r) -> int32_t { return r.ZonePwrSave; },
     [](datCh& r, int32_t v) { r.ZonePwrSave = r.VexaPwrSave = r.LtrPwrSave = v; }, nullptr, false, &SetPwrSave},
    {CL_Zone_Tot, "GI_Sheet_Sel_Misc_OnOff2", nullptr, [](const datCh& r) -> int32_t { return r.ZoneTot; },
     [](datCh& r, int32_t v) { r.ZoneTot = v; }, nullptr, false, &SetTot},
    {CL_Zone_Digital_OwnIdType, "GI_Sheet_Sel_Zone_OwnIdType", &LtrBank,
     [](const datCh& r) -> int32_t { return r.ZoneOwnIdType; }, [](datCh& r, int32_t v) { r.ZoneOwnIdType = v; },
     nullptr, true},
    {CL_Zone_Digital_PrefixId, "", &Always, nullptr, nullptr},
    {CL_Zone_Digital_SQL_Type, "GI_Sheet_Sel_Mch_SQL_Type", &LtrOrVexaBank,
     [](const datCh& r) -> int32_t { return r.ZoneSqlType; }, [](datCh& r, int32_t v) { r.ZoneSqlType = v; },
     nullptr, false, &SetSqlType},
    {CL_Zone_Dpmr_BlockIdEna, "GI_Sheet_Sel_Misc_OnOff", nullptr,
     [](const datCh& r) -> int32_t { return r.ZoneBlockIdEna; }, [](datCh& r, int32_t v) { r.ZoneBlockIdEna = v; }},
    {CL_Zone_TxErrBeep, "GI_Sheet_Sel_Misc_OnOff_I", &NotVexa,
     [](const datCh& r) -> int32_t { return (r.VexaBits >> 1) & 1; },
     [](datCh& r, int32_t v) { r.VexaBits = (r.VexaBits & ~2) | ((v & 1) << 1); }},
    {CL_VoteZone_RfPo, "GI_Sheet_Sel_Mch_RfPwr", &NotVote, [](const datCh& r) -> int32_t { return r.VoteRfPo; },
     [](datCh& r, int32_t v) { r.VoteRfPo = v; }, nullptr, true},
    {CL_VoteZone_Scrm_On_forAnalog, "GI_Sheet_Sel_Mch_ScramOn", &NotVote,
     [](const datCh& r) -> int32_t { return r.VoteScrm; }, [](datCh& r, int32_t v) { r.VoteScrm = v; }, nullptr, true},
    {CL_VoteZone_Scrm_On, "GI_Sheet_Sel_Mch_ScramOn", &NotVote, [](const datCh& r) -> int32_t { return r.VoteScrm; },
     [](datCh& r, int32_t v) { r.VoteScrm = v; }, nullptr, true},
    {CL_VoteZone_Scrm_On_for_dpmr, "GI_Sheet_Sel_Mch_ScramOn", &NotVote,
     [](const datCh& r) -> int32_t { return r.VoteScrm; }, [](datCh& r, int32_t v) { r.VoteScrm = v; }, nullptr, true},
};

// One handler serves the whole table and finds its row by cell id. The ids must stay distinct, or
// one call would run two editors.
void BankPickCase(CellFrame& f) {
    for (const BankPickCell& cell : kBankPicks)
        if (cell.cell_id == f.CellId) RunBankPickCell(f, cell);
}

}  // namespace

// ---- The table-driven bank cells ----

bool RunBankPickCell(CellFrame& f, const BankPickCell& cell) {
    if (!IsBankRow(f)) return false;
    // Tested before the getter, since a row that is never applicable may have none.
    if (cell.not_applicable != nullptr && cell.not_applicable(f)) {
        BankNotApplicable(f);
        return false;
    }
    // Greying does not end the call: the pick below still takes the key and can store.
    if (cell.greyed != nullptr && cell.greyed(f)) Greyed(f);
    int32_t value = cell.get(f.Rec);
    if (EditListPickFlex0(f.Capsule, cell.key, &value, &f.Result) != 1) return false;
    cell.set(f.Rec, value);
    // The zone record is stored before the events and the channel copy. The copy hands the picked
    // value to each channel of the bank, replacing what the channel had.
    f.Rec.StoreAndReload();
    if (cell.refresh_tree_icons) TheEvMan().Post(ev::RefreshTreeIcons);
    if (cell.channel_field != nullptr) CopyZoneFieldToChannels(f.Index, cell.channel_field, value);
    return true;
}

void RegisterBankCases() {
    // The table's ids are registered from the table itself, so a new row there needs no line here.
    for (const BankPickCell& cell : kBankPicks) RegisterCellCase(cell.cell_id, &BankPickCase);
    RegisterCellCase(CL_Mch_Bank, &ChannelCount);
    RegisterCellCase(CL_Mch_UsedCHs, &UsedChannels);
    RegisterCellCase(CL_Mch_BankText, &BankName);
    RegisterCellCase(CL_Mch_TrunkType, &TrunkTypeFull);
    RegisterCellCase(CL_Mch_TrunkType2, &TrunkTypeShort);
    RegisterCellCase(CL_Mch_Rpt, &RepeaterSummary);
    RegisterCellCase(CL_Zone_Digital_RXTalkgroup, &ZoneRxTalkGroups);
    RegisterCellCase(CL_Zone_Digital_UnitId, &OwnUnitId);
    RegisterCellCase(CL_VoteZone_Encryption_Mode, &VoteEncryptionMode);
    RegisterCellCase(CL_VoteZone_Encryption_Mode_for_dpmr, &VoteEncryptionMode);
    RegisterCellCase(CL_VoteZone_Encryption, &VoteEncryption);
    RegisterCellCase(CL_VoteZone_Encryption_KeyList_for_dpmr, &VoteEncryption);
    RegisterCellCase(CL_VoteOp_VoteText, &VoteText);
}

}  // namespace cells
