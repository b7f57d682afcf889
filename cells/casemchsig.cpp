// The signalling and digital cells of a memory-channel row: 2-tone, 5-tone, DTMF, MDC and
// TOLQ signalling, and the NXDN settings (signal type, access codes, call type, lists,
// encryption, VEXA options). Most do not apply unless the channel's signal type and analog
// signalling system call for them.
#include <array>
#include <string>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editbitfield.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "cells/edittwostage.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imageops.h"

namespace cells {

namespace {

// Image places of the call-type settings.
constexpr int kCallTypeOptionByte = 116398;  // bit 0: the call type may be set per channel
// Read only while the option bit above is 0; once the call type is set per channel this bit has no
// effect on the cell.
constexpr int kCallTypeFixedByte = 116408;   // bit 5: which fixed call type applies
constexpr int kMskRepeatOff = 255;           // the repeat-code value that sets MskRpt

// ---- Not applicable and greyed ----

bool DigitalOnlyOrAna0(const CellFrame& f) { return DigitalOnly(f) || f.Rec.AnaSig == 0; }
// Differs from the test above only in using DigitalFirst; the Call and PTT rows use this one, the
// Moni and Sel rows the other.
bool DigitalFirstOrAna0(const CellFrame& f) { return DigitalFirst(f) || f.Rec.AnaSig == 0; }
// These tests return true when a cell does NOT apply, so the comparison is inverted: AnaSig 0 lets
// the 2-tone cells through, 1 the 5-tone cells and 2 the MDC cell. MskCallNumbers makes the same
// kind of test for 3.
bool DigitalFirstOrNot2Tone(const CellFrame& f) { return DigitalFirst(f) || f.Rec.AnaSig != 0; }
bool DigitalOnlyOrNot5Tone(const CellFrame& f) { return DigitalOnly(f) || f.Rec.AnaSig != 1; }
bool DigitalOnlyOrNot2Tone(const CellFrame& f) { return DigitalOnly(f) || f.Rec.AnaSig != 0; }
bool NotMdc(const CellFrame& f) { return f.Rec.AnaSig != 2; }
// Covers SigType 0 and 1 alike, so a cell using it needs a SigType of 2 or more.
bool AnalogFirst(const CellFrame& f) { return f.Rec.SigType == 0 || f.Rec.SigType == 1; }
// An analog-only channel still gets the encryption cells when it lies in a VEXA bank, so both
// conditions must hold before they are withheld.
bool NoEncryption(const CellFrame& f) { return AnalogOnly(f) && !ChannelInVexaBank(f); }

bool LtrDecodeShown(const CellFrame& f) { return ShownBankIsRpt(f) && f.Rec.DtmfDec != 0; }
bool ShownBankNotRpt(const CellFrame& f) { return !ShownBankIsRpt(f); }
// The shown bank must be an Rpt bank in any case; a digital-only channel must also lie in an Rpt
// bank itself, or the cell is greyed.
bool DtmfGreyed(const CellFrame& f) { return (DigitalOnly(f) && !ChannelInRptBank(f)) || !ShownBankIsRpt(f); }
// Used next to NotMdc in the MDC row: NotMdc decides whether the cell applies, this one only
// whether it is greyed.
bool MdcGreyed(const CellFrame& f) { return f.Rec.SigType != 0 && !ChannelInRptBank(f); }

// ---- The table ----

struct Row {
    // The columns are those of a ChannelPickCell without its focus setting, which is why cells
    // that need focus are built by hand in Cells().
    int id;
    ChannelField field;
    ChannelEditor editor;
    const char* key;
    int option_cell_id;
    int h, v;
    // True means the cell does not apply, and form then says how it is shown. Null stands in rows
    // that have no such condition.
    bool (*na)(const CellFrame&);
    ChannelNa form;
    bool (*greyed)(const CellFrame&);
    bool refresh_all;
};

// Short names that keep the table rows readable. In the table each kMark row also sets
// refresh_all.
constexpr ChannelEditor kFlex0 = ChannelEditor::Flex0;
constexpr ChannelEditor kMark = ChannelEditor::Mark;
constexpr ChannelEditor kTyped = ChannelEditor::Typed;
constexpr ChannelNa kStyle = ChannelNa::Style;
// Used by the tone-length style rows keyed to GI_Sheet_Sel_Mch_LTone; the code rows beside them
// share the NoFiveTone test but take kStyle.
constexpr ChannelNa kDashed = ChannelNa::Dashed;

// Several ids edit the same record field: a cell and its _Tolq twin differ only in id, so a
// changed rule has to be made in both rows. StnC is also reached from two cells, CL_Mch_Stn_C and
// CL_Mch_Msk_Stn, which apply under different conditions.
const Row kRows[] = {
    {CL_Mch_2Tone, PQ_CHANNEL_FIELD(TwoToneCode), kTyped, "GI_Sheet_Sel_Mch_2Tone", 1, 1, 2, &DigitalFirstOrNot2Tone,
     kStyle, &LtrDecodeShown, false},
    {CL_Mch_Log, PQ_CHANNEL_FIELD(Log), kFlex0, "GI_Sheet_Sel_Mch_Log_Pmr", 1, 0, 2, &DigitalOnly, kStyle, nullptr, false},
    {CL_Mch_Log_Pmr, PQ_CHANNEL_FIELD(Log), kFlex0, "GI_Sheet_Sel_Mch_Log_Pmr", 1, 0, 2, &DigitalOnly, kStyle, nullptr,
     false},
    {CL_Mch_Log_Tolq, PQ_CHANNEL_FIELD(Log), kFlex0, "GI_Sheet_Sel_Mch_Log_Pmr", 1, 0, 2, &DigitalOnly, kStyle, nullptr,
     false},
    {CL_Mch_Moni, PQ_CHANNEL_FIELD(Moni), kMark, "GI_Sheet_Sel_Mch_Moni", 4, 0, 2, &DigitalOnlyOrAna0, kStyle, nullptr,
     true},
    {CL_Mch_Moni_Tolq, PQ_CHANNEL_FIELD(Moni), kMark, "GI_Sheet_Sel_Mch_Moni", 4, 0, 2, &DigitalOnlyOrAna0, kStyle,
     nullptr, true},
    {CL_Mch_Sel, PQ_CHANNEL_FIELD(Sel), kMark, "GI_Sheet_Sel_Mch_Sel", 4, 0, 2, &DigitalOnlyOrAna0, kStyle, nullptr, true},
    {CL_Mch_Sel_Tolq, PQ_CHANNEL_FIELD(Sel), kMark, "GI_Sheet_Sel_Mch_Sel", 4, 0, 2, &DigitalOnlyOrAna0, kStyle, nullptr,
     true},
    {CL_Mch_Call, PQ_CHANNEL_FIELD(Call), kMark, "GI_Sheet_Sel_Mch_Call", 4, 0, 2, &DigitalFirstOrAna0, kStyle, nullptr,
     true},
    {CL_Mch_Call_Tolq, PQ_CHANNEL_FIELD(Call), kMark, "GI_Sheet_Sel_Mch_Call", 4, 0, 2, &DigitalFirstOrAna0, kStyle,
     nullptr, true},
    {CL_Mch_PTT, PQ_CHANNEL_FIELD(PTT), kMark, "GI_Sheet_Sel_Mch_Ptt", 4, 0, 2, &DigitalFirstOrAna0, kStyle, nullptr, true},
    {CL_Mch_PTT_Tolq, PQ_CHANNEL_FIELD(PTT), kMark, "GI_Sheet_Sel_Mch_Ptt", 4, 0, 2, &DigitalFirstOrAna0, kStyle, nullptr,
     true},
    {CL_Mch_CH_Mute_Lmr, PQ_CHANNEL_FIELD(ChMuteLmr), kMark, "GI_Sheet_Sel_Mch_ChMute", 4, 0, 2, &DigitalOnly, kStyle,
     nullptr, true},
    {CL_Mch_CH_Mute, PQ_CHANNEL_FIELD(ChMuteLmr), kMark, "GI_Sheet_Sel_Mch_ChMute", 4, 0, 2, &DigitalOnly, kStyle, nullptr,
     true},
    {CL_Mch_Form, PQ_CHANNEL_FIELD(Form), kFlex0, "GI_Sheet_Sel_Mch_Form", 1, 0, 2, &DigitalOnly, kStyle, nullptr, false},
    {CL_Mch_Form_Tolq, PQ_CHANNEL_FIELD(Form), kFlex0, "GI_Sheet_Sel_Mch_Form", 1, 0, 2, &DigitalOnly, kStyle, nullptr,
     false},
    {CL_Mch_Rpt_L, PQ_CHANNEL_FIELD(RptL), kFlex0, "GI_Sheet_Sel_Mch_LTone", 1, 1, 2, &NoFiveTone, kDashed, nullptr, false},
    {CL_Mch_Rpt_L_Tolq, PQ_CHANNEL_FIELD(RptL), kFlex0, "GI_Sheet_Sel_Mch_LTone", 1, 1, 2, &NoFiveTone, kDashed, nullptr,
     false},
    {CL_Mch_Rpt_C, PQ_CHANNEL_FIELD(RptC), kTyped, "GI_Sheet_Sel_RxC_AbcCode", 2, 2, 2, &NoFiveTone, kStyle, nullptr,
     false},
    {CL_Mch_Rpt_C_Tolq, PQ_CHANNEL_FIELD(RptC), kTyped, "GI_Sheet_Sel_RxC_AbcCode", 2, 2, 2, &NoFiveTone, kStyle, nullptr,
     false},
    {CL_Mch_Stn_L, PQ_CHANNEL_FIELD(StnL), kFlex0, "GI_Sheet_Sel_Mch_LTone", 1, 1, 2, &NoFiveTone, kDashed, nullptr, false},
    {CL_Mch_Stn_C, PQ_CHANNEL_FIELD(StnC), kTyped, "GI_Sheet_Sel_RxC_AbcCode", 2, 2, 2, &NoFiveTone, kStyle, nullptr,
     false},
    {CL_Mch_Id_L, PQ_CHANNEL_FIELD(IdL), kFlex0, "GI_Sheet_Sel_Mch_LTone", 1, 1, 2, &NoFiveTone, kDashed, nullptr, false},
    {CL_Mch_Id_C, PQ_CHANNEL_FIELD(IdC), kTyped, "GI_Sheet_Sel_RxC_AbcCode", 2, 2, 2, &NoFiveTone, kStyle, nullptr, false},
    {CL_Mch_Pos, PQ_CHANNEL_FIELD(Pos), kFlex0, "GI_Sheet_Sel_Mch_Pos", 1, 1, 2, &NoFiveTone, kStyle, nullptr, false},
    {CL_Mch_DtmfDec, PQ_CHANNEL_FIELD(DtmfDec), kFlex0, "GI_Sheet_Sel_Mch_ChMuteLtr", 1, -1, -1, nullptr, kStyle,
     &ShownBankNotRpt, false},
    {CL_Mch_Mdc_System, PQ_CHANNEL_FIELD(MdcSystem), kTyped, "GI_Sheet_Sel_Mch_Mdc_System_List", 1, -1, -1, &NotMdc,
     kStyle, &MdcGreyed, false},
    {CL_Mch_Msk_Sig, PQ_CHANNEL_FIELD(MskSig), kFlex0, "GI_Sheet_Sel_Mch_Msk_Signal_Pmr", 1, 1, 2, &DigitalFirst, kStyle,
     nullptr, true},
    {CL_Mch_Msk_SendStatus, PQ_CHANNEL_FIELD(MskSendStatus), kMark, "GI_Sheet_Sel_Mch_SendStatus", 4, 0, 2, &NoTolq,
     kStyle, nullptr, true},
    {CL_Mch_Msk_Stn, PQ_CHANNEL_FIELD(StnC), kTyped, "GI_Sheet_Sel_Mch_Msk_ID", 1, 2, 2, &NoTolq, kStyle, nullptr, false},
    // A numbered list, made from numbers by the option cache; its chooser is a shipped sheet.
    {CL_Mch_TG_List, PQ_CHANNEL_FIELD(TgList), kTyped, "GI_Sheet_Sel_TGList", 47, -1, -1, nullptr, kStyle,
     &AnalogOnly, false},
    {CL_Mch_Dig_SendStatus, PQ_CHANNEL_FIELD(DigSendStatus), kMark, "GI_Sheet_Sel_Mch_Dig_SendStatus", 4, 0, 2,
     &AnalogFirst, kStyle, nullptr, true},
};

// DtmfDec is stored without notice: its cell and the DTMF cell store.
ChannelPickCell CellOf(const Row& r) {
    // Focus is not set here and keeps the default of ChannelPickCell.
    ChannelPickCell c;
    c.cell_id = r.id;
    c.field = r.field;
    c.editor = r.editor;
    c.key = r.key;
    c.option_cell_id = r.option_cell_id;
    c.h_align = r.h;
    c.v_align = r.v;
    c.not_applicable = r.na;
    c.na_form = r.form;
    c.greyed = r.greyed;
    c.refresh_all = r.refresh_all;
    c.store_only = r.id == CL_Mch_DtmfDec;
    return c;
}

// The cells with focus and the digital pick cells.
const std::vector<ChannelPickCell>& Cells() {
    // Built once, on the first call, which registration makes. The static lives until the program
    // ends, so the returned reference and the pointers found in it by PickCase stay valid; the
    // vector must not be changed afterwards.
    static const std::vector<ChannelPickCell> cells = [] {
        std::vector<ChannelPickCell> v;
        for (const Row& r : kRows) v.push_back(CellOf(r));
        ChannelPickCell sql;
        sql.cell_id = CL_Mch_SQL_Type;
        sql.field = PQ_CHANNEL_FIELD(SqlType);
        sql.key = "GI_Sheet_Sel_Mch_SQL_Type";
        sql.h_align = 1;
        sql.v_align = 2;
        sql.not_applicable = &AnalogOnly;
        sql.focus = ChannelFocus::First;
        v.push_back(sql);
        // One object is pushed twice with only cell_id changed between. push_back copies, so the
        // second id does not alter the first entry, and both encryption-mode cells share field,
        // key and condition.
        ChannelPickCell mode;
        mode.field = PQ_CHANNEL_FIELD(EncryptModeSel);
        mode.key = "GI_Sheet_Sel_Mch_EncryptionMode";
        mode.h_align = 1;
        mode.v_align = 2;
        mode.not_applicable = &NoEncryption;
        mode.focus = ChannelFocus::After;
        mode.cell_id = CL_Mch_Encryption_Mode;
        v.push_back(mode);
        mode.cell_id = CL_Mch_Encryption_Mode_dPMR_Conv;
        v.push_back(mode);
        // Neither this cell nor the next sets a not_applicable test, so no condition on the signal
        // type is given for them here.
        ChannelPickCell trunking;
        trunking.cell_id = CL_Mch_VEXA_MsgTrunking;
        trunking.field = PQ_CHANNEL_FIELD(VexaMsgTrunking);
        trunking.key = "GI_Sheet_Sel_Misc_OnOff";
        trunking.focus = ChannelFocus::After;
        v.push_back(trunking);
        ChannelPickCell tx_inhibit;
        tx_inhibit.cell_id = CL_Mch_VEXA_TxInh;
        tx_inhibit.field = PQ_CHANNEL_FIELD(VexaTxInh);
        tx_inhibit.key = "GI_Sheet_Sel_Mch_CH_TxInh";
        tx_inhibit.focus = ChannelFocus::After;
        v.push_back(tx_inhibit);
        // The check gets the whole table, so new cells must be pushed before this line.
        CheckChannelPickTable(v.data(), v.size());
        return v;
    }();
    return cells;
}

// One handler serves all ids of the table: the cell id in the frame selects the entry, and an id
// that is not found leaves the frame untouched.
void PickCase(CellFrame& f) {
    const std::vector<ChannelPickCell>& cells = Cells();
    if (const ChannelPickCell* cell = FindChannelPickCell(cells.data(), static_cast<int>(cells.size()), f.CellId))
        RunChannelPickCell(f, *cell);
}

// ---- Analog cells with their own rules ----

// Call numbers of a decoder: a bit field of the record.
void BitFieldCell(CellFrame& f, int32_t datChFields::*field, int last, int style, bool (*na)(const CellFrame&)) {
    // The test is called without a null check, so callers must pass a function.
    if (na(f)) {
        NotApplicableStyle(f);
        return;
    }
    // The editor works on a copy, and the record changes only when it returns 1. A cell that is
    // merely drawn therefore leaves the record as it was.
    int32_t value = f.Rec.*field;
    if (EditBitField(f.Capsule, &value, 1, last, style, &f.Result) == 1) {
        f.Rec.*field = value;
        CommitChannel(f, true);
    }
}

// Shares RxCNo with the 2-tone cell below. The two cannot both be edited on one channel, because
// this one needs AnaSig 1 and the other AnaSig 0; the ranges differ too, 1 to 8 here and 1 to 10
// there.
void FiveToneCallNumbers(CellFrame& f) {
    Align(f, 0, 2);
    BitFieldCell(f, &datChFields::RxCNo, 8, 0, &DigitalOnlyOrNot5Tone);
}

void TwoToneCallNumbers(CellFrame& f) {
    // Greys only a cell that applies; otherwise BitFieldCell makes the same test again and gives
    // it the not-applicable style.
    if (!DigitalOnlyOrNot2Tone(f) && LtrDecodeShown(f)) Greyed(f);
    BitFieldCell(f, &datChFields::RxCNo, 10, 2, &DigitalOnlyOrNot2Tone);
}

// The DTMF decode entry; the decode switch follows it.
void DtmfDecode(CellFrame& f) {
    if (DtmfGreyed(f)) Greyed(f);
    int32_t value = f.Rec.RxCNoDtmf;
    if (EditListTyped(f.Capsule, "GI_Sheet_Sel_Mch_DTMF_Dec", 1, &value, &f.Result) == 1) {
        f.Rec.RxCNoDtmf = value;
        // Keeps the switch in step with the entry: picking 0 sets DtmfDec to 0, picking 5 sets it
        // to 1. DtmfDec also has a cell of its own, and a later pick here overrides what was set
        // there.
        f.Rec.DtmfDec = value != 0 ? 1 : 0;
        // Passes false, matching the store_only flag that CellOf gives the DtmfDec cell.
        CommitChannel(f, false);
    }
    FocusChannelProfile(f);
}

// The MSK repeat code: 255 stands for the repeat mode, any other value is the code itself.
void MskRepeat(CellFrame& f) {
    Align(f, 2, 2);
    if (NoTolq(f)) {
        NotApplicableStyle(f);
        return;
    }
    // Folds two fields into one editor value. With MskRpt 1 the editor gets 255 whatever RptC
    // holds; with MskRpt 0 and RptC 7 it gets 7.
    int32_t value = f.Rec.MskRpt != 0 ? kMskRepeatOff : f.Rec.RptC;
    if (EditTwoStagePickMsk(f.Capsule, "GI_Sheet_Sel_Mch_Msk_Rpt_1st_Pmr", "GI_Sheet_Sel_Mch_Msk_Rpt_2nd", &value,
                            &f.RefreshFlags, &f.Result) == 1) {
        // Picking 255 sets only the mode and leaves RptC alone, so 255 never lands in the code
        // field from here and the old code is kept. Picking 12 clears the mode and stores 12.
        if (value == kMskRepeatOff) {
            f.Rec.MskRpt = 1;
        } else {
            f.Rec.MskRpt = 0;
            f.Rec.RptC = value;
        }
        CommitChannel(f, true);
    }
}

// The MSK call numbers: seven bits edited one place up; the top bit of the byte stays.
void MskCallNumbers(CellFrame& f) {
    Align(f, 0, 2);
    // AnaSig 3 is the one value that lets this cell through, and only when the channel is not
    // digital-only.
    if (DigitalOnly(f) || f.Rec.AnaSig != 3) {
        NotApplicableStyle(f);
        return;
    }
    const int32_t old = f.Rec.MskRxCNo;
    // For a stored 0x85 the top bit is dropped and the rest moved up, giving 0x0A. If the editor
    // returns 0x0E, the line that stores it builds 0x80 | 0x07 = 0x87.
    int32_t value = (old & 0x7F) << 1;
    if (EditBitField(f.Capsule, &value, 1, 7, 0, &f.Result) == 1) {
        // The top bit comes from the old value, since the shift above removed it from the edited
        // one.
        f.Rec.MskRxCNo = (old & 0x80) | ((value >> 1) & 0x7F);
        CommitChannel(f, true);
    }
}

// ---- Digital cells with their own rules ----

void SignalType(CellFrame& f) {
    // A channel without a receive frequency has no signal type to edit. Focus is still handled
    // before leaving, as on the normal path.
    if (f.Rec.RxFreq == 0) {
        NotApplicableStyle(f);
        FocusChannelProfile(f);
        return;
    }
    const bool conventional = CurrentModelOptions().OptNxdnConv;
    int32_t value = f.Rec.SigType;
    const char* key = conventional ? "GI_Sheet_Sel_Mch_Dig_Signal_Mark" : "GI_Sheet_Sel_Mch_Dig_Signal2_Mark";
    if (EditListPickMark(f.Capsule, key, &value, &f.Result) == 1) {
        // Must be worked out before the assignment below, which would make the two values equal.
        const bool changed = value != f.Rec.SigType;
        f.Rec.SigType = value;
        CommitChannel(f, true);
        // Runs after the commit and only on a real change, so it sees the new SigType. Picking the
        // current value again still commits and refreshes.
        if (changed) UseReferencedProfiles(f.Rec);
        f.RefreshFlags |= RefreshAll;
    }
    // Comes after the edit, so the text matches a value just picked. It replaces the text left by
    // the editor, but only for a non-zero type on a model without the OptNxdnConv option.
    if (f.Rec.SigType != 0 && !conventional) {
        f.Capsule.Text = LookupText("GI_AppInd_Text_MemoryCH_ChType", f.Rec.SigType);
        // Warns when the channel lies in neither kind of bank; one of the two is enough to avoid
        // the mark.
        if (!ChannelInRptBank(f) && !ChannelInVexaBank(f)) f.Capsule.MarkWarning = 1;
    }
    FocusChannelProfile(f);
}

// An access code with its transmit twin: the twin follows while the two were equal; the twin
// shows "<-" while equal, except while it is being typed.
void AccessCode(CellFrame& f, int32_t datChFields::*rx, int32_t datChFields::*tx, bool receive, bool store) {
    // Both cells of a pair run this function with the same two fields; receive picks the one being
    // edited.
    int32_t datChFields::*own = receive ? rx : tx;
    int32_t value = f.Rec.*own;
    if (EditInt(f.Capsule, &value, 0, 63, &f.Result) == 1) {
        // Has to stand before the assignment to the edited field, because it compares the old
        // codes. With 5 and 5, typing 9 on the receive side makes both 9; with 5 and 7 the
        // transmit code stays 7. An edit on the transmit side never changes the receive code.
        if (receive && f.Rec.*tx == f.Rec.*rx) f.Rec.*tx = value;
        f.Rec.*own = value;
        // The flag is inverted on the way: store true, as the NAC cells pass, becomes false for
        // CommitChannel, and the colour codes pass true.
        CommitChannel(f, !store);
    }
    if (!receive && f.Rec.*rx == f.Rec.*tx && f.Result != 2) f.Capsule.Text = "<-";
}

void Nac(CellFrame& f, bool receive) {
    // An analog-only channel is greyed here but still goes through the editor, whereas ColourCode
    // returns at once with the not-applicable style.
    if (AnalogOnly(f)) Greyed(f);
    AccessCode(f, &datChFields::RxNac, &datChFields::TxNac, receive, true);
    AlignHorizontal(f, 1);
    FocusChannelProfile(f);
}
void RxNac(CellFrame& f) { Nac(f, true); }
void TxNac(CellFrame& f) { Nac(f, false); }

void ColourCode(CellFrame& f, bool receive) {
    // Set before the test so that the not-applicable form is aligned too; the horizontal part is
    // changed to 1 after editing.
    Align(f, 0, 2);
    if (AnalogOnly(f)) {
        NotApplicableStyle(f);
        return;
    }
    AccessCode(f, &datChFields::RxCc, &datChFields::TxCc, receive, false);
    AlignHorizontal(f, 1);
}
void RxCc(CellFrame& f) { ColourCode(f, true); }
void TxCc(CellFrame& f) { ColourCode(f, false); }

// Adds the analog-only test in front of EditChangeCallType. The VEXA cell is registered with that
// function directly and so skips the test.
void ChangeCallType(CellFrame& f) {
    if (AnalogOnly(f)) {
        NotApplicableStyle(f);
        return;
    }
    EditChangeCallType(f);
}

void IndividualList(CellFrame& f) {
    if (AnalogFirst(f)) Greyed(f);
    int32_t value = f.Rec.IndList;
    // A numbered list, made from numbers by the option cache.
    if (EditListTyped(f.Capsule, "GI_Sheet_Sel_IndList", 46, &value, &f.Result) == 1) {
        f.Rec.IndList = value;
        CommitChannel(f, true);
    }
    // No error mark for a list number past the individual-ID list's count: this model keeps no
    // individual-ID list (its count is an editor-side word that every open sets to 0 and no
    // page can raise), so every used channel would carry an error nobody can clear, which the
    // warning check does not count either.
}

void DpmrCallList(CellFrame& f) {
    Align(f, 2, 2);
    // The image test is needed because the editor below takes the image by reference.
    if (AnalogFirst(f) || f.Image == nullptr) {
        NotApplicableStyle(f);
        return;
    }
    int32_t value = f.Rec.DpmrCallList;
    if (EditCallListRef(f.Capsule, *f.Image, "dPMR", &value, true, &f.Result) == 1) {
        f.Rec.DpmrCallList = value;
        CommitChannel(f, true);
    }
    // Tests the record after the edit, so a newly picked list is judged at once.
    if (IsCallListId1Filtered(f.Rec.DpmrCallList, f.Rec, nullptr, nullptr, 3)) f.Capsule.MarkError = 1;
}

// The encryption entry: a warning when encryption is on and the entry is not set up, for
// banks that are neither LTR nor voting banks and digital use.
void EncryptionNumber(CellFrame& f) {
    Align(f, 2, 2);
    if (NoEncryption(f)) {
        NotApplicableStyle(f);
        // Aligned again so that the cell ends at 2, 2 whatever the not-applicable style sets.
        Align(f, 2, 2);
        FocusChannelProfile(f);
        return;
    }
    int32_t value = f.Rec.EncryptNo;
    if (EditListTyped(f.Capsule, "GI_Sheet_Sel_EncryptionList", 1, &value, &f.Result) == 1) {
        f.Rec.EncryptNo = value;
        CommitChannel(f, false);
    }
    // Only a used channel whose ScrmOn is 2 is checked, and the check follows the edit, so it
    // judges the entry just chosen.
    if (f.Rec.InUse != 0 && f.Rec.ScrmOn == 2) {
        // The bank and the entry are decoded into records of their own, which leaves the channel
        // in f.Rec untouched.
        datCh bank(f.Image);
        bank.Decode(kKindBankOp, ChannelBankOfRow(f));
        // In a VEXA bank the channel is checked even with SigType 0; in other banks SigType must
        // be non-zero.
        if (bank.IsRpt == 0 && bank.BankTypeB == 0 && (bank.IsVexa != 0 || f.Rec.SigType != 0)) {
            datCh entry(f.Image);
            entry.Decode(kKindDigEncryption, f.Rec.EncryptNo);
            // Both bits must be set for the entry to count as set up; one clear bit is enough for
            // the warning.
            if (entry.EncBit7 == 0 || entry.EncBit6 == 0) f.Capsule.MarkWarning = 1;
        }
    }
    FocusChannelProfile(f);
}

}  // namespace

void EditChangeCallType(CellFrame& f) {
    // A bit that cannot be read counts as 0, so the cell then shows the fixed text and offers no
    // editing.
    if (ImageBit(f, kCallTypeOptionByte, 0).value_or(0) == 0) {
        const int line = ImageBit(f, kCallTypeFixedByte, 5).value_or(0) != 0 ? 0 : 1;
        f.Capsule.Text = LookupText("GI_Mess_CallType", line);
        Align(f, 1, 1);
        SetFontColour(f, clTeal);
        return;
    }
    Align(f, 1, 1);
    int32_t value = f.Rec.ChangeCallType;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Dig_Option_CallType2", &value, &f.Result) == 1) {
        f.Rec.ChangeCallType = value;
        CommitChannel(f, true);
    }
}

void RegisterMchSignalCases() {
    // Calling Cells() here also builds and checks the table. A cell added to the table is
    // registered by this loop, while cells with their own handler need a line below.
    for (const ChannelPickCell& cell : Cells()) RegisterCellCase(cell.cell_id, &PickCase);
    RegisterCellCase(CL_Mch_RxCNo, &FiveToneCallNumbers);
    RegisterCellCase(CL_Mch_RxCNo2, &TwoToneCallNumbers);
    RegisterCellCase(CL_Mch_RxCNoDtmf, &DtmfDecode);
    RegisterCellCase(CL_Mch_Msk_Rpt, &MskRepeat);
    RegisterCellCase(CL_Mch_Msk_RxCNo, &MskCallNumbers);
    RegisterCellCase(CL_Mch_Dig_Sig, &SignalType);
    RegisterCellCase(CL_Mch_RxNac, &RxNac);
    RegisterCellCase(CL_Mch_TxNac, &TxNac);
    RegisterCellCase(CL_Mch_RxCc, &RxCc);
    RegisterCellCase(CL_Mch_TxCc, &TxCc);
    RegisterCellCase(CL_Mch_Change_Call_Type, &ChangeCallType);
    RegisterCellCase(CL_Mch_VEXA_Change_Call_Type, &EditChangeCallType);
    RegisterCellCase(CL_Mch_Ind_List, &IndividualList);
    RegisterCellCase(CL_Mch_Call_List, &DpmrCallList);
    RegisterCellCase(CL_Mch_Encryption_No, &EncryptionNumber);
    RegisterCellCase(CL_Mch_Encryption_No_dPMR_Conv, &EncryptionNumber);
}

}  // namespace cells
