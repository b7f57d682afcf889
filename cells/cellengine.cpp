/*
 * Runs one call on a grid cell, be it a drawing, a key, a typed value or a row command, and leaves
 * text, marks and move requests in the capsule. ProcessCell builds a CellFrame, decodes the record
 * behind the cell, works out the list ranges, then passes the frame through row commands, the
 * category stage, the cell's own case and a common end. Setting Handled in an earlier stage keeps
 * the later ones from running. The cases come from a table filled on first use. Drawing calls
 * inside a PaintScope share what they read, and an engine call that may write empties that share.
 */
#include "cells/cellengine.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <array>
#include <optional>
#include <string>

#include "cells/casekit.h"
#include "cells/cellhost.h"
#include "cells/celluiport.h"
#include "cells/cellops.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGLang.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "common/indEnviron.h"
#include "image/callrefs.h"
#include "image/convert.h"
#include "image/document.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "image/imageplaces.h"
#include "image/pack.h"

namespace cells {

// The registration functions of the case families.
#define PQ_CASEFAMILY(fn) void fn();
#include "cells/casefamilies.def"
#undef PQ_CASEFAMILY

namespace {

// ---- Dispatch table ----

struct DispatchTable {
    // A null entry means a refused id: ProcessCell then runs no case and the text stays empty.
    std::array<CellCaseFn, kDispatchSize> fns{};
    // Set by RegisterCellCase. It tells a real case from the placeholder, which also sits in fns,
    // and catches a second registration.
    std::array<bool, kDispatchSize> registered{};
    std::array<bool, kDispatchSize> leaves_image{};  // never writes the image while drawn
    bool filled = false;
};

// The cases that never write the image while drawn: every write of theirs follows a key, a
// typed text or a pick. tests/cells/test_paintshare.cpp draws them over varied documents and
// checks that the image stays as it was. (Not the call list's selection cell: it repairs the
// alphabetical index whenever it is drawn.)
constexpr int kLeavesImageWhenDrawn[] = {
    CL_CallList_Name,        CL_CallList_RingerType,   CL_CallList_VibrationType, CL_CallList_NXDN_Id_Type,
    CL_CallList_NXDN_Id_Conv, CL_CallList_NXDN_Id_Single, CL_CallList_NXDN_Id_Multi, CL_CallList_Mdc_Id,
    CL_CallList_Mdc_Strip,   CL_CallList_2T_Freq1,     CL_CallList_2T_Freq2,      CL_CallList_2T_Period1,
    CL_CallList_2T_Period2,  CL_CallList_5T_Code,      CL_CallList_10T_Code,      CL_CallList_5T_InpD,
    CL_CallList_10T_InpD,    CL_CallList_5T_Upd,       CL_CallList_5T_Dec,        CL_CallList_5T_Aud,
    CL_CallList_Index,
    CL_Mch_No,   CL_Mch_Atr,     CL_Mch_Inh,     CL_Mch_FreqR,   CL_Mch_FreqT,     CL_Mch_TxInh,    CL_Mch_Nar,
    CL_Mch_WNM,  CL_Mch_Text,    CL_Mch_Compander, CL_Mch_RfPo,  CL_Mch_Lockout,   CL_Mch_CTone_R,  CL_Mch_CTone_T,
    CL_Mch_Scan, CL_Mch_Scan_List, CL_Mch_Log,   CL_Mch_2Tone,   CL_Mch_Form,      CL_Mch_Moni,     CL_Mch_Sel,
    CL_Mch_Call, CL_Mch_PTT,     CL_Mch_Rpt,     CL_Mch_RxCNo,   CL_Mch_Mdc_System, CL_Mch_Dig_Sig, CL_Mch_SQL_Type,
};

// Hands out the table without filling it. RegisterCellCase works on this one because it runs while
// Table() is still filling.
DispatchTable& RawTable() {
    static DispatchTable table;
    return table;
}

// Fills the table on the first call in a fixed order: defaults for each id, then the registrations
// of the families, then the drawing marks. The loop overwrites every function entry, so a case has
// to be registered after it, from a family function.
DispatchTable& Table() {
    DispatchTable& t = RawTable();
    if (t.filled) return t;
    // Set before the work starts, so that a family function that reaches Table() again gets the
    // table back and does not start a second fill.
    t.filled = true;
    for (int id = 0; id < kDispatchSize; ++id) {
        switch (CellCaseClassOf(id)) {
            case CellCaseClass::Empty:
                t.fns[id] = &EmptyCase;
                break;
            case CellCaseClass::Refused:
                t.fns[id] = nullptr;
                break;
            case CellCaseClass::Own:  // until its family registers it
            case CellCaseClass::NotBuilt:
            case CellCaseClass::Unnamed:
                // These ids show their number as a reminder. For an Own id this is a default that
                // the registration below replaces.
                t.fns[id] = &NotBuiltCase;
                break;
        }
    }
// Expands to one call for each family named in casefamilies.def. A family missing there leaves its
// cells on the placeholder.
#define PQ_CASEFAMILY(fn) fn();
#include "cells/casefamilies.def"
#undef PQ_CASEFAMILY
    // The mark holds for the registered case, not for the id alone: a listed cell still on the
    // placeholder takes the unshared path.
    for (int id : kLeavesImageWhenDrawn) t.leaves_image[id] = t.registered[id];
    return t;
}

bool IsOwnId(int cell_id) {
    return cell_id >= 0 && cell_id < kDispatchSize && CellCaseClassOf(cell_id) == CellCaseClass::Own;
}

// ---- Sharing within one paint ----

// What the shared drawing calls of one paint read (see PaintScope).
struct PaintShare {
    unsigned long long emptied = 0;  // how often it was emptied
    const void* painter = nullptr;   // the paint the contents belong to
    // Compared together with the painter: a later paint may come with the same painter pointer,
    // and this number then tells the two apart.
    unsigned long long paint = 0;
    const cmcEeprom* image = nullptr;
    bool limits = false;      // unit_id_max and bank_one_used hold
    bool bank_known = false;  // bank holds the open sheet's bank
    bool lists = false;       // the list ranges hold
    int unit_id_max = 0;
    bool bank_one_used = false;
    ListRange bank, trunk_aa, ch_id, s_hunt, p_hunt, rpt, vexa_rpt, multisite_rpt;
    bool record = false;  // `fields` holds the decode of (kind, index)
    ChKind kind = 0;
    int index = 0;
    // A copy, not a reference, so it outlives the frame that decoded it.
    datChFields fields;
};

PaintShare& Share() {
    static PaintShare share;
    return share;
}

const void* g_open_painter = nullptr;  // the innermost open PaintScope's paint; null none
unsigned long long g_open_paint = 0;
// Raised and lowered by ShareGuard. A value above 0 means that a case is calling the engine again,
// and such a nested call does not use the share.
int g_depth = 0;                      // engine calls under way

// Lowers the flags and leaves the old values in place, since they are read only behind their
// flags. The counter lets DecodeShared notice an emptying that happened in the middle of its work.
void EmptyShare() {
    PaintShare& s = Share();
    s.limits = s.bank_known = s.lists = false;
    s.record = false;
    ++s.emptied;
}

// Event processing (a box shown from a cell, a nested loop) may run code that writes the image
// without the engine: it empties the share.
void WatchEventProcessing() {
    // A QPointer turns null when the dispatcher is destroyed, so a new dispatcher at the same
    // address is not mistaken for the one already watched.
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Each PaintScope calls this function. Without the comparison the connections would pile up on
    // the same dispatcher.
    if (dispatcher == nullptr || dispatcher == watched) return;
    watched = dispatcher;
    // The dispatcher is also the context object, so both connections end together with it.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { EmptyShare(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { EmptyShare(); });
}

// The drawing call the share serves: the canvas set, nothing to act on, not nested, a case
// that leaves the image alone, inside a paint.
bool UsesShare(const cmcCellCapsule& c, int cell_id) {
    // Has to be asked before the call's own ShareGuard exists, because the guard raises g_depth
    // and the test for 0 would then fail for every call.
    return g_open_painter != nullptr && g_depth == 0 && c.Canvas != nullptr && c.Key == 0 && c.Mode == kModeDisplay &&
           c.Command == 0 && DrawLeavesImage(cell_id);
}

// The share as the current paint and image may use it; emptied when it belongs to another.
PaintShare& ShareFor(const cmcEeprom* image) {
    PaintShare& s = Share();
    // The share is checked when it is used, not when a paint opens or closes. All three must
    // match: a new painter, a new paint number or another document image each make the contents
    // stale.
    if (s.painter != g_open_painter || s.paint != g_open_paint || s.image != image) {
        EmptyShare();
        s.painter = g_open_painter;
        s.paint = g_open_paint;
        s.image = image;
    }
    return s;
}

// Empties the share when an engine call that may write starts and when it ends.
class ShareGuard {
public:
    explicit ShareGuard(bool shared) : shared_(shared) {
        // Emptying at the start also reaches a shared decode still under way further up the call
        // stack: it sees the raised counter and does not keep its record. Emptying again at the
        // end drops whatever was read before the call's last write.
        if (!shared_) EmptyShare();
        ++g_depth;
    }
    ~ShareGuard() {
        --g_depth;
        if (!shared_) EmptyShare();
    }
    // A copied guard would lower g_depth twice for one raise.
    ShareGuard(const ShareGuard&) = delete;
    ShareGuard& operator=(const ShareGuard&) = delete;

private:
    bool shared_;
};

// ---- Prologue ----

// The ranges of the lists on show: the trunk tables and the repeater lists.
void ReadListRanges(CellFrame& f) {
    f.TrunkAaRange = GetCurrentTrunkAaRange();
    f.ChIdRange = GetCurrentTrunkChIdRange();
    f.SHuntRange = GetCurrentTrunkSHuntRange();
    f.PHuntRange = GetCurrentTrunkPHuntRange();
    f.RptRange = GetCurrentBankListRange(kKindRpt);
    f.VexaRptRange = GetCurrentBankListRange(kKindVexaRpt);
    f.MultisiteRptRange = GetCurrentBankListRange(kKindMultisiteRpt);
}

// The unit-ID limit and the bank-1 flag.
void ReadLimits(CellFrame& f) {
    f.UnitIdMax = convert::LookupUnitIdMax();
    // Without a document the flag is false and the image is not looked at.
    f.BankOneUsed = f.Image && HasBank1Channels(*f.Image);
}

// The first drawing call of a paint reads both values and stores them; the later ones copy them
// until the share is emptied.
void ReadLimitsShared(CellFrame& f) {
    PaintShare& s = ShareFor(f.Image);
    if (!s.limits) {
        ReadLimits(f);
        s.unit_id_max = f.UnitIdMax;
        s.bank_one_used = f.BankOneUsed;
        s.limits = true;
        return;
    }
    f.UnitIdMax = s.unit_id_max;
    f.BankOneUsed = s.bank_one_used;
}

// The record behind the cell through the share.
void DecodeShared(CellFrame& f) {
    // The share holds a single record. Drawing several cells of row 5 one after another decodes
    // once and copies for the rest; the first cell of row 6 then replaces the record.
    PaintShare& s = ShareFor(f.Image);
    const ChKind kind = static_cast<ChKind>(f.RecKind);
    if (s.record && s.kind == kind && s.index == f.Index) {
        // Assigns just the datChFields part of the record. Anything else in Rec stays as the
        // frame's constructor made it.
        static_cast<datChFields&>(f.Rec) = s.fields;
        return;
    }
    s.record = false;
    const unsigned long long emptied = s.emptied;
    f.Rec.Decode(kind, f.Index);
    // A box shown by the decode empties the share: what was read is kept only when nothing
    // ran in between.
    if (s.emptied != emptied) return;
    s.fields = f.Rec;
    s.kind = kind;
    s.index = f.Index;
    s.record = true;
}

// Fills in the ranges of the frame and decides whether the row lies past its bank. The bank comes
// from the memory-channel window, from the row's context word or from the open sheet, depending on
// the cell; the other ranges are read the same way for all cells.
void PrepareRanges(CellFrame& f, bool shared) {
    const int cell_id = f.CellId;
    // True for cells whose bank does not come from the open sheet. The shared branch below must
    // not overwrite their range with the sheet's bank.
    const bool own_bank = f.Category == CT_Mch_Win || cell_id == CL_MchWin_No || f.Category == CT_Mch_Check;
    if (f.Category == CT_Mch_Win || cell_id == CL_MchWin_No) {
        // The memory-channel window answers its bank and its channel.
        f.BankRange = {};
        if (const cmcEvAns* answer = TheEvMan().Ask(ev::AskMchContext)) {
            f.BankRange = GetBankRange(static_cast<int>(answer->value));
            // The index changes here, after the record was decoded, so Rec still belongs to the
            // cell's own index. MoveIndex is set later in ProcessCell and therefore carries the
            // answered channel.
            if (cell_id == CL_MchWin_No) f.Index = static_cast<int>(answer->value2);
        }
    } else if (f.Category == CT_Mch_Check) {
        // The warning check names the bank of the row; the open sheet plays no part.
        f.BankRange = GetBankRange(f.ContextWord);
    } else if (!shared) {
        f.BankRange = GetCurrentBankRange();
    }
    if (!shared) {
        ReadListRanges(f);
    } else {
        PaintShare& s = ShareFor(f.Image);
        if (!own_bank) {
            // The bank has a flag of its own, apart from the lists: a cell that brings its own
            // bank fills the lists without having read the sheet's bank.
            if (!s.bank_known) {
                s.bank = GetCurrentBankRange();
                s.bank_known = true;
            }
            f.BankRange = s.bank;
        }
        if (!s.lists) {
            ReadListRanges(f);
            s.trunk_aa = f.TrunkAaRange;
            s.ch_id = f.ChIdRange;
            s.s_hunt = f.SHuntRange;
            s.p_hunt = f.PHuntRange;
            s.rpt = f.RptRange;
            s.vexa_rpt = f.VexaRptRange;
            s.multisite_rpt = f.MultisiteRptRange;
            s.lists = true;
        } else {
            f.TrunkAaRange = s.trunk_aa;
            f.ChIdRange = s.ch_id;
            f.SHuntRange = s.s_hunt;
            f.PHuntRange = s.p_hunt;
            f.RptRange = s.rpt;
            f.VexaRptRange = s.vexa_rpt;
            f.MultisiteRptRange = s.multisite_rpt;
        }
    }
    // Last is still inside the range: with Last at 15, row 15 is in and row 16 is out. The test on
    // Count puts every row of an empty bank out of range, whatever its Last says.
    f.RowOutOfRange = f.Index > f.BankRange.Last || f.BankRange.Count == 0;
}

// The same rule as for the bank in PrepareRanges, for the other lists.
bool OutOfRange(const ListRange& range, int index) { return index > range.Last || range.Count == 0; }

// ---- Row commands ----

bool IsProfileListCategory(int category) {
    // Relies on the numeric order of the category constants. The span used at the end of
    // CategoryStage is wider: it also takes in the categories between these two ranges.
    return (category >= CT_DigiProf_Conv && category <= CT_DpmrProf_Common) ||
           (category >= CT_AnaProf_Signaling && category <= CT_AnaProf_MSK);
}

// Moves the selected banks (category 16) or multi-site lists (38) one place up or down, with
// everything that belongs to them. Answers the rows of the list operation that follows.
void MoveBanksOrLists(CellFrame& f, int& first, int& last) {
    cmcCellCapsule& c = f.Capsule;
    const bool banks = f.Category == CT_BankOp;
    const int row_count = banks ? places::kBankCount : MultisiteListCount();
    const int d = c.Command == kRowMoveUp ? -1 : 1;
    // Equal FirstRow and LastRow mean that no span is selected; the row of the cell itself is
    // moved then.
    int s1 = f.Index, s2 = f.Index;
    if (c.FirstRow != c.LastRow) {
        s1 = c.FirstRow;
        s2 = c.LastRow;
    }
    cmcCellCapsule saved;
    // RowSelection is changed for the time of the moves. Copying the capsule back afterwards gives
    // the list operation that follows the user's own selection again.
    saved.CopyFrom(c);
    c.RowSelection = 1;
    auto move = [&](int i) {
        if (!f.Image) return;
        if (banks) {
            MoveBank(*f.Image, GetChannelKind(), TotalBankChannels(), i, d);
            MoveZone(*f.Image, kKindRpt, BankListTotal(kKindRpt), i, d);
            MoveZone(*f.Image, kKindVexaRpt, BankListTotal(kKindVexaRpt), i, d);
            SwapZoneCallListSlots(*f.Image, i, d);
        } else {
            BeforeZoneSwapHook(*f.Image, kKindMultisiteRpt, i);
        }
    };
    // A block moves down starting with its last row. For rows 2 to 4 the steps are 4, 3, 2, so
    // each row goes into the place just freed and the block keeps its order; starting at 2 would
    // push the same row on with each step. A block that already touches the last row stays where
    // it is.
    if (d > 0 && s2 < row_count - 1) {
        for (int i = s2; i >= s1; --i) move(i);
    } else if (d < 0 && s1 > 0) {
        // Moving up is the mirror case: the first row goes first, and a block that starts at row 0
        // stays.
        for (int i = s1; i <= s2; ++i) move(i);
    }
    c.CopyFrom(saved);
    f.RefreshFlags |= RefreshAll;
    f.RebuildTree = true;
    // The operation that follows works on the whole list of banks or multi-site lists, not on the
    // bank that is open.
    first = 0;
    last = row_count - 1;
}

// Chooses the rows a list command may touch, and the list they belong to, then has the capsule
// carry the command out. Categories without an entry in the switch keep the full index range of
// their record kind and group 0.
void RunListOperation(CellFrame& f) {
    const ChKind kind = static_cast<ChKind>(f.RecKind);
    int first = LookupKindMinIndex(kind);
    int last = LookupKindMaxIndex(kind);
    int group = 0;
    const int command = f.Capsule.Command;
    // Takes over a range worked out by PrepareRanges, so the command stays within the bank or list
    // on show.
    auto take = [&](const ListRange& r) {
        first = r.First;
        last = r.Last;
        group = r.List;
    };
    switch (f.Category) {
        case CT_Mch:
        case CT_Mch_Check:
            take(f.BankRange);
            break;
        case CT_Rpt:
            take(f.RptRange);
            break;
        case CT_VEXA_Rpt:
            take(f.VexaRptRange);
            break;
        case CT_Multisite_Rpt:
            take(f.MultisiteRptRange);
            break;
        case CT_DIG_Inv:
            // The count is turned into the index of the last row: 5 entries give 4, and an empty
            // list gives -1. The other count-based lists below do the same.
            last = GetListCount(kKindDigInv) - 1;
            break;
        case CT_DIG_Status:
            if (f.Index >= 222) {
                first = 223;
                last = 228;
            }
            break;
        case CT_Trunk_System:
            first = 0;
            last = TrunkSysRegCount() - 1;
            break;
        case CT_Trunk_Network:
            first = 0;
            last = TrunkHNetCount() - 1;
            break;
        case CT_Trunk_Phone:
            first = 0;
            last = TrunkPhoneCount() - 1;
            break;
        case CT_Trunk_AA:
            take(f.TrunkAaRange);
            break;
        case CT_Trunk_ChId:
            take(f.ChIdRange);
            break;
        case CT_Trunk_SHunt:
            take(f.SHuntRange);
            break;
        case CT_Trunk_PHunt:
            take(f.PHuntRange);
            break;
        case CT_MenuCate:
            first = 0;
            last = MenuCateCount() - 1;
            break;
        case CT_BankOp:
        case CT_Multisite_SL:
            // A move carries the attached lists along first; RunRowCommand is still called for it
            // below, with the rows set there. Other commands on these categories keep the default
            // range.
            if (command == kRowMoveUp || command == kRowMoveDown) MoveBanksOrLists(f, first, last);
            break;
        default:
            if (IsProfileListCategory(f.Category)) last = GetProfileCount(kind) - 1;
            break;
    }
    f.Capsule.RunRowCommand(f.Rec, first, last, group);
    // The command is complete: neither the category stage nor the cell's case runs after it.
    f.Handled = true;
    // Comes after the row command, so that the packing works on the rows as the command left them.
    if (f.Image) pack::PackImage(*f.Image, pack::HostPackContext());
    if (IsProfileListCategory(f.Category)) TheEvMan().Post(ev::RepaintAll);
}

// Carries out the command of the row menu. The list commands and the help command set Handled;
// after the others the category stage and the cell's case still run in the same call.
void RunRowCommands(CellFrame& f) {
    cmcCellCapsule& c = f.Capsule;
    indEnviron* env = Environ();
    switch (c.Command) {
        case kRowEdit:
            // Editing is turned into an Enter key on the same cell. With Command back at 0, the
            // stages that follow see an ordinary key press.
            c.Key = kKeyEnter;
            c.Command = 0;
            break;
        case kRowCopy:
        case kRowPaste:
        case kRowMoveUp:
        case kRowMoveDown:
        case kRowClear:
        case kRowDelete:
        case kRowInsert:
        case kRowAutoEdit:
            RunListOperation(f);
            break;
        case kRowHelp: {
            CellHost& host = TheCellHost();
            host.SelectCellHelpAtRow(*c.Cell, TheCellUiPort().CursorRowOf(c));
            host.ShowHelpPagePopup(HelpFilePath(), env ? env->View.HelpPageName : std::string());
            f.Handled = true;
            TheEvMan().Post(ev::HelpPaneMode, 0, 2);
            if (env) env->HelpPaneOn = 1;
            break;
        }
        case kRowMchWindow:
            if (!env) break;
            if (env->View.MchWinOpen) {
                TheEvMan().Post(ev::DockedMchCommand, 0, 1);
            } else {
                // MchWinWanted is set before the menus are refreshed, so that a handler of that
                // event already finds it. The window command is posted ahead of the docked
                // command, which is the one sent alone when the window is open.
                env->MchWinWanted = 1;
                TheEvMan().Send(ev::RefreshMenus);
                TheEvMan().Post(ev::MchWindowCommand, 0, 0);
                TheEvMan().Post(ev::DockedMchCommand, 0, 1);
                env->View.MchWinOpen = 1;
            }
            break;
        case kRowWinCopy:
            if (f.CellId == CL_CloneInfo_Esn) {
                const DocumentHost* host = GetDocumentHost();
                const std::string esn = host ? host->RadioEsnText() : std::string();
                // An empty text leaves the clipboard with what it held before.
                if (!esn.empty())
                    if (QClipboard* clipboard = QGuiApplication::clipboard())
                        clipboard->setText(QString::fromStdString(esn));
            }
            break;
        case kRowSortIndex:
            if (f.Image) SortCallListByNumber(*f.Image);
            f.RefreshFlags |= RefreshAll;
            break;
        case kRowSortName:
            if (f.Image) {
                SortCallListByName(*f.Image);
                // Follows the sort, so that the index is built from the new order of the list.
                RebuildCallListAlphaIndex(*f.Image);
            }
            f.RefreshFlags |= RefreshAll;
            break;
        default:
            break;
    }
}

// ---- Category stage ----

// Has the grid move to `target` of the same row and repeat the key there.
void Redirect(CellFrame& f, int target) {
    // On the target itself nothing is requested and its case runs, so the repeated key ends there
    // instead of being sent round again. Category and row of the move were already set to the
    // cell's own by ProcessCell.
    if (f.CellId == target) return;
    f.Capsule.MoveCellId = target;
    f.Capsule.MoveRequest = 1;
    f.Capsule.NextKey = f.Capsule.Key;
    f.Handled = true;
}

// Each kind of bank has one field that makes a row an entry. While that field is 0, or the row
// lies past the bank, input on another cell goes to the cell of that field. Example: in a bank of
// none of the special kinds, a row with RxFreq 0 gets a typed 4 in CL_Mch_Text; MoveCellId becomes
// CL_Mch_FreqR, NextKey keeps the 4, and the case of the text cell does not run.
void ChannelRowStage(CellFrame& f) {
    if (!f.Typing()) return;
    const int bank = f.BankRange.List;
    bool wanted;
    int target;
    if (IsRptBank(bank)) {
        wanted = f.RowOutOfRange || f.Rec.GrpRxId == 0;
        target = CL_Grp_RxId;
    } else if (IsVEXABank(bank)) {
        wanted = f.RowOutOfRange || f.Rec.VexaTrkUse == 0;
        target = CL_DigiProSst_ProfListSel;
    } else if (IsBankTypeF(bank)) {
        wanted = f.RowOutOfRange || f.Rec.VexaTrkUse == 0;
        target = CL_DigiProMst_ProfListSel;
    } else {
        wanted = f.RowOutOfRange || f.Rec.RxFreq == 0;
        target = CL_Mch_FreqR;
    }
    // The attribute cell of a row inside the bank keeps its input even when the row has no entry
    // yet. Past the end of the bank it is redirected like the others.
    const bool keep_attribute = !f.RowOutOfRange && f.CellId == CL_Mch_Atr;
    if (wanted && !keep_attribute) Redirect(f, target);
    if (f.RowOutOfRange || (f.Rec.RxFreq == 0 && f.Rec.GrpRxId == 0)) f.Capsule.Text.clear();
}

// Names the cell that takes the input for a row past the end of the call list. The 5T cells listed
// here go to CL_CallList_10T_Code like the 10T one. An answer of -1 means that the cell keeps its
// input and its own case runs.
int CallListTarget(int cell_id) {
    switch (cell_id) {
        case CL_CallList_dPMR_Id_InpD:
            return CL_CallList_dPMR_Id;
        case CL_CallList_dPMR_Trunk_Id_InpD:
            return CL_CallList_dPMR_Trunk_Id;
        case CL_CallList_Mdc_Strip:
            return CL_CallList_Mdc_Id;
        case CL_CallList_Msk_InpD:
        case CL_CallList_Msk_Upd:
            return CL_CallList_Msk_Id;
        case CL_CallList_2T_Freq2:
        case CL_CallList_2T_Period1:
        case CL_CallList_2T_Period2:
            return CL_CallList_2T_Freq1;
        case CL_CallList_5T_InpD:
        case CL_CallList_10T_InpD:
        case CL_CallList_5T_Upd:
        case CL_CallList_5T_Dec:
        case CL_CallList_5T_Aud:
            return CL_CallList_10T_Code;
        default:
            return -1;
    }
}

// Repeater lists: an entry without RX frequency sends typing to its RX frequency, except on
// the text and area cells; the attribute cell asks for the jump and still runs its case.
void RepeaterStage(CellFrame& f, const ListRange& range, int freq_cell, int area_cell, int atr_cell) {
    // Set ahead of the early returns, since the cell's case may read it whatever the key was.
    f.RowOutOfRange = OutOfRange(range, f.Index);
    if (!f.Typing()) return;
    // CL_Rpt_Text serves all three repeater lists, while each list has an area cell of its own.
    if (f.CellId == CL_Rpt_Text || f.CellId == area_cell) return;
    if (f.Rec.RptRxFreq == 0) {
        if (f.CellId == atr_cell) {
            // Written out here because Redirect would set Handled, and then the attribute cell's
            // own case would not run.
            f.Capsule.MoveCellId = freq_cell;
            f.Capsule.MoveRequest = 1;
            f.Capsule.NextKey = f.Capsule.Key;
        } else {
            Redirect(f, freq_cell);
        }
    } else if (f.RowOutOfRange) {
        // The record holds a frequency but the row is past the list. Here the attribute cell is
        // redirected like the rest.
        Redirect(f, freq_cell);
    }
}

// A list whose rows past its end redirect typing to one cell.
void ListStage(CellFrame& f, bool out_of_range, int target) {
    f.RowOutOfRange = out_of_range;
    if (f.Typing() && out_of_range) Redirect(f, target);
}

// The index counts from 0: with 3 entries, index 2 gives 3 > 3 and is inside, index 3 gives 4 > 3
// and is past the end. The second test matters for a negative index on an empty list.
bool PastCount(int index, int count) { return index + 1 > count || count == 0; }

// Completes the frame for the cell's category: it sets RowOutOfRange by the list the row really
// belongs to, decodes the record again where the prologue's one does not serve, and redirects
// input from rows that hold no entry.
void CategoryStage(CellFrame& f) {
    if (f.Handled) return;
    switch (f.Category) {
        case CT_PopupMenu: {
            const cmcCellCapsule* answer = f.Capsule.Answer;
            // A popup menu works on the record of the cell named in the capsule's answer, so kind,
            // index and record are replaced together. Without such a cell the frame stays as the
            // prologue made it.
            if (answer && answer->Cell) {
                f.RecKind = CategoryRecordKind(answer->Cell->Category);
                f.Index = answer->Cell->Index;
                f.Rec.Decode(static_cast<ChKind>(f.RecKind), f.Index);
            }
            break;
        }
        case CT_Mch:
        case CT_Mch_Win:
            ChannelRowStage(f);
            break;
        case CT_CallList: {
            f.RowOutOfRange = PastCount(f.Index, GetListCount(kKindCallList));
            const int target = CallListTarget(f.CellId);
            if (f.Typing() && f.RowOutOfRange && target >= 0) Redirect(f, target);
            break;
        }
        case CT_MenuCate:
            // Decoded at index 0 for every row of this category; f.Index serves just for the range
            // test below.
            f.Rec.Decode(kKindMenuCate, 0);
            ListStage(f, PastCount(f.Index, MenuCateCount()), CL_MenuCate_Id_Name);
            break;
        case CT_DIG_Inv:
            ListStage(f, PastCount(f.Index, GetListCount(kKindDigInv)), CL_Digi_Ind_Id_Dec);
            break;
        case CT_Rpt:
            RepeaterStage(f, f.RptRange, CL_Rpt_FreqR, CL_Rpt_AreaBit, CL_Rpt_Atr);
            break;
        case CT_VEXA_Rpt:
            RepeaterStage(f, f.VexaRptRange, CL_Rpt_VEXA_FreqR, CL_Rpt_VEXA_AreaBit, CL_Rpt_VEXA_Atr);
            break;
        case CT_Multisite_Rpt:
            RepeaterStage(f, f.MultisiteRptRange, CL_Rpt_Multisite_FreqR, CL_Rpt_Multisite_AreaBit,
                          CL_Multisite_Atr_Collect);
            break;
        case CT_Multisite_SL:
            f.Rec.Decode(kKindMultisiteSl, f.Index);
            ListStage(f, PastCount(f.Index, MultisiteListCount()), CL_MultiSite_SiteID);
            break;
        case CT_RingerProgWin:
            // The window decides which entry is meant. If nothing answers, the cell's own index
            // and the record decoded in the prologue stay.
            if (const cmcEvAns* answer = TheEvMan().Ask(ev::AskRingerWindow)) {
                f.Index = static_cast<int>(answer->value);
                f.Rec.Decode(static_cast<ChKind>(f.RecKind), f.Index);
            }
            break;
        case CT_Trunk_Network:
            f.Rec.Decode(kKindTrunkNetwork, f.Index);
            ListStage(f, PastCount(f.Index, TrunkHNetCount()), CL_Network_Model);
            break;
        case CT_Trunk_AA:
            ListStage(f, OutOfRange(f.TrunkAaRange, f.Index), CL_AA_Valid);
            break;
        case CT_Trunk_ChId:
            ListStage(f, OutOfRange(f.ChIdRange, f.Index), CL_ChId_FreqR);
            break;
        case CT_Trunk_SHunt:
            ListStage(f, OutOfRange(f.SHuntRange, f.Index), CL_SHunt_Valid);
            break;
        case CT_Trunk_PHunt:
            ListStage(f, OutOfRange(f.PHuntRange, f.Index), CL_PHunt_Valid);
            break;
        default:
            // Depends on the order of the category constants. These rows get the flag but no
            // redirect, so their cases have to deal with a row past the end themselves.
            if (f.Category >= CT_DigiProf_Conv && f.Category <= CT_AnaProf_MSK)
                f.RowOutOfRange = PastCount(f.Index, GetProfileCount(static_cast<ChKind>(f.RecKind)));
            break;
    }
}

// ---- Common end ----

// Whether the call may change a value: a key, a typed or picked value or a row command.
bool IsEditCall(const cmcCellCapsule& c) { return c.Key != 0 || c.Mode != 0 || c.Command != 0; }

// Whether the memory channel behind the frame differs now from `before`.
bool ChannelChanged(const CellFrame& f, const datChFields& before) {
    // Decodes afresh from the image, because what the case left in f.Rec need not be what was
    // stored.
    datCh now(f.Image);
    now.Decode(GetChannelKind(), f.Index);
    return static_cast<const datChFields&>(now) != before;
}

// Runs for every call that has a cell, whether or not an earlier stage handled it. It reports what
// the stages gathered in RefreshFlags and RebuildTree and hands back the frame's result.
int CommonEnd(CellFrame& f) {
    cmcCellCapsule& c = f.Capsule;
    if (f.Rec.Kind != 0) f.RefreshFlags |= RefreshIndex;
    // The hook is for callers that pass a notify value. The EvalCell functions pass 0, so
    // evaluating a cell on its own does not refresh the grid.
    if (f.Notify != 0 && f.RefreshFlags != 0 && c.RefreshHook) c.RefreshHook(c, f.RefreshFlags);
    if (f.RebuildTree) {
        // BankOneUsed was read in the prologue, so it tells the state before this call's changes.
        ImageHookStub(1, f.BankOneUsed);
        TheEvMan().Send(ev::RerunTreeUpdate);
    }
    // Looks at the capsule as it is now. A row edit has cleared Command by this time but put Enter
    // into Key, so it still counts.
    if (IsEditCall(c)) {
        CellHost& host = TheCellHost();
        host.RestartWarningCountdown();
        host.RefreshModifiedState();
    }
    return f.Result;
}

}  // namespace

// ---- Frame ----

FrameTolqCount::FrameTolqCount(cmcEeprom* image) : EntryCount(datTolqAdr::ReadCount(image)), image_(image) {}

// EntryCount is a copy taken when the frame was built. A case that changes it has to call this to
// bring the new count into the image.
void FrameTolqCount::StoreCount() {
    datTolqAdr table(image_);
    table.EntryCount = EntryCount;
    table.StoreCount();
}

// Rec and TolqAdr are built from Image, so Image has to be declared ahead of them in the class:
// members are initialised in the order of declaration, not in the order written here. Image is
// null without a document.
CellFrame::CellFrame(indActiveCell& active, cmcCellCapsule& capsule, int notify)
    : Active(active), Capsule(capsule), Notify(notify), Image(DocumentImageOrNull()), Rec(Image), TolqAdr(Image) {}

// Looks at the low byte alone: 0x41 is typing, 0x80 to 0xA0 are not, and 0x185 counts as 0x85. Key
// 0 answers true as well, so a mere drawing passes the redirect rules too: a cell redirected on a
// row without an entry does not run its case, and its text stays empty.
bool CellFrame::Typing() const {
    const int low = Capsule.Key & 0xFF;
    return low < 0x80 || low > 0xA0;
}

// The way through the engine for every cell call. The order matters: the record and the ranges
// must be there before the stages read them, and the row commands come first because they may turn
// into a key or finish the call. Without a cell it answers 0 and leaves the capsule alone.
int ProcessCell(indActiveCell& active, cmcCellCapsule& capsule, int notify) {
    if (capsule.Cell == nullptr) return 0;
    const cmcCellObj& cell = *capsule.Cell;
    const bool shared = UsesShare(capsule, cell.CellId);
    // Lives until the function returns, so the share is emptied after the last possible write, the
    // notification of the memory-channel window included.
    ShareGuard guard(shared);
    CellFrame f(active, capsule, notify);

    // Prologue.
    f.Category = cell.Category;
    f.CellId = cell.CellId;
    f.Index = cell.Index;
    f.ContextWord = capsule.RowParam;
    f.RecKind = CategoryRecordKind(f.Category);
    if (shared) {
        ReadLimitsShared(f);
    } else {
        ReadLimits(f);
    }
    // Text and marks are results of this call. Clearing them keeps those of an earlier call on the
    // same capsule from showing through.
    capsule.Text.clear();
    capsule.MarkWarning = 0;
    capsule.MarkError = 0;
    // Kind 0 stands for a category without a record; Rec is then left as constructed.
    if (f.RecKind != 0) {
        if (shared) {
            DecodeShared(f);
        } else {
            f.Rec.Decode(static_cast<ChKind>(f.RecKind), f.Index);
        }
    }
    PrepareRanges(f, shared);
    // A memory channel is shown twice, in its bank's page and in the memory-channel pane: a
    // change made through either shows in the other at once, also where the cell only stores.
    std::optional<datChFields> channel_before;
    // The copy is taken before any stage can write. Plain drawings and calls without notify skip
    // it, and with it the second decode at the end.
    if (notify != 0 && IsEditCall(capsule) && f.Image != nullptr && f.RecKind == static_cast<int>(GetChannelKind()))
        channel_before = f.Rec;
    // The move target starts as the cell itself, so a redirect within the row has just the cell id
    // to change.
    capsule.MoveCategory = f.Category;
    capsule.MoveCellId = f.CellId;
    capsule.MoveIndex = f.Index;
    // From here on the stages need to know one key for opening a cell.
    if (capsule.Key == kKeyDblClick) capsule.Key = kKeyEnter;

    if (capsule.Command != 0) RunRowCommands(f);
    // The category stage is meant for the categories up to this constant; cells of later ones go
    // straight to their case. A new category placed after it gets no redirects.
    if (f.Category <= CT_ScramEnc_HiLvEnc) CategoryStage(f);

    // Cell stage.
    if (!f.Handled) {
        const int id = f.CellId;
        // An id outside the table shows the placeholder, while a refused id inside it has a null
        // entry and does nothing.
        const CellCaseFn fn = id >= 0 && id < kDispatchSize ? Table().fns[id] : &NotBuiltCase;
        if (fn) fn(f);
    }
    const int result = CommonEnd(f);
    // Compares against the image after the common end, at the index the stages may have changed
    // meanwhile.
    if (channel_before && ChannelChanged(f, *channel_before)) NotifyMemoryChannelWindow(capsule);
    return result;
}

// ---- Dispatch ----

void RegisterCellCase(int cell_id, CellCaseFn fn) {
    // Both checks stop a mistake in a family at start-up of the table: a cell id that is not an
    // own one, or two cases for one cell, where the later would silently replace the earlier.
    if (!IsOwnId(cell_id))
        FatalDefect("A cell case was registered on a cell id without an own case. (" + std::to_string(cell_id) + ")");
    DispatchTable& t = RawTable();
    if (t.registered[cell_id])
        FatalDefect("A cell case was registered twice. (" + std::to_string(cell_id) + ")");
    t.registered[cell_id] = true;
    t.fns[cell_id] = fn;
}

// May answer null: that is the entry of a refused id. Ids outside the table get the placeholder.
CellCaseFn CellCaseOf(int cell_id) {
    if (cell_id < 0 || cell_id >= kDispatchSize) return &NotBuiltCase;
    return Table().fns[cell_id];
}

// Lists the own ids that still show the placeholder after all families have registered.
std::vector<int> OwnIdsWithoutCase() {
    const DispatchTable& t = Table();
    std::vector<int> out;
    for (int id = 0; id < kDispatchSize; ++id)
        if (IsOwnId(id) && !t.registered[id]) out.push_back(id);
    return out;
}

// Cell 120, for example, shows "120 *Yet*".
void NotBuiltCase(CellFrame& frame) { frame.Capsule.Text = std::to_string(frame.CellId) + " *Yet*"; }

// Leaves the text empty, as ProcessCell cleared it before the case was called.
void EmptyCase(CellFrame&) {}

// Puts another case on the cell for the lifetime of the object. Two of them on one cell have to
// end in reverse order, since each puts back what it found.
ScopedCellCase::ScopedCellCase(int cell_id, CellCaseFn fn) : cell_id_(cell_id) {
    if (cell_id < 0 || cell_id >= kDispatchSize) FatalDefect("A test case was put on a cell id outside the table.");
    DispatchTable& t = Table();
    previous_ = t.fns[cell_id];
    previous_leaves_image_ = t.leaves_image[cell_id];
    t.fns[cell_id] = fn;
    // The replacement may write while drawing, so its calls must not use the share, even if the
    // original case could.
    t.leaves_image[cell_id] = false;
}

ScopedCellCase::~ScopedCellCase() {
    DispatchTable& t = Table();
    t.fns[cell_id_] = previous_;
    t.leaves_image[cell_id_] = previous_leaves_image_;
}

// ---- Sharing within one paint ----

PaintScope::PaintScope(const void* painter, unsigned long long paint)
    : previous_painter_(g_open_painter), previous_paint_(g_open_paint) {
    // Done for each paint, because the current thread's dispatcher may have been replaced since
    // the last one.
    WatchEventProcessing();
    g_open_painter = painter;
    g_open_paint = paint;
}

// Restores the paint around this one, so scopes can nest. If the inner paint used the share, the
// outer one finds a different owner in it and reads its values again.
PaintScope::~PaintScope() {
    g_open_painter = previous_painter_;
    g_open_paint = previous_paint_;
}

// For code that changes the image within an open paint without going through ProcessCell; the next
// drawing call then reads afresh.
void ForgetPaintShare() { EmptyShare(); }

// The range test comes first, because the id is used as an array index.
bool DrawLeavesImage(int cell_id) {
    return cell_id >= 0 && cell_id < kDispatchSize && Table().leaves_image[cell_id];
}

// ---- Single-cell evaluation ----

int EvalCell(const cmcCellObj* cell, int key) {
    // Runs the cell on a capsule of its own. A key other than 0 acts as a real key press: the case
    // may write the image, and the common end restarts the warning countdown.
    if (cell == nullptr) return 0;
    indActiveCell active;
    cmcCellCapsule capsule;
    capsule.Cell = cell;
    capsule.Key = key;
    return ProcessCell(active, capsule, 0);
}

std::string EvalCellText(const cmcCellObj* cell, int key) {
    if (cell == nullptr) return {};
    indActiveCell active;
    cmcCellCapsule capsule;
    capsule.Cell = cell;
    capsule.Key = key;
    ProcessCell(active, capsule, 0);
    return capsule.Text;
}

// Draws a cell made up on the spot, without a key, and reports the marks its case set. No grid is
// needed; the three numbers name the cell.
CellMarks EvalCellState(int category, int cell_id, int index) {
    cmcCellObj cell;
    cell.Category = category;
    cell.CellId = cell_id;
    cell.Index = index;
    cmcCellCapsule capsule;
    capsule.Cell = &cell;
    // Stands in for the row context that a grid would supply; the CT_Mch_Check category takes its
    // bank from it. Channel numbers count from 1, so index 0 asks for the bank of channel 1.
    capsule.RowParam = category == CT_Trunk_ChId ? TrunkChIdTableOfRow(index) : BankOfChannelNumber(index + 1);
    indActiveCell active;
    ProcessCell(active, capsule, 0);
    return {capsule.MarkError != 0, capsule.MarkWarning != 0};
}

// Runs the whole cell for one mark. Where both marks are needed, one call of EvalCellState gives
// them together.
bool EvalCellError(int category, int cell_id, int index) { return EvalCellState(category, cell_id, index).error; }

bool EvalCellWarning(int category, int cell_id, int index) { return EvalCellState(category, cell_id, index).warning; }

}  // namespace cells
