// The help page of a cell: chosen by the cell's name, by the function a programmable key or an
// optional port holds, or by the variant of a channel cell that fits its bank's kind. The
// result goes to the run-time view state, where the help pane and the help commands read it.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cells/cellobj.h"
#include "cells/cellsupport.h"
#include "cells/cellvocab.h"
#include "cells/fcache.h"
#include "common/cmcEeprom.h"
#include "common/cmcGLang.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/document.h"
#include "image/imageops.h"
#include "mainwin/indMain.h"

namespace {

constexpr char kCellTable[] = "GI_AppItem_CellName_to_HtmlHelpName";
constexpr char kKeyTable[] = "GI_AppItem_KeyName_to_HtmlHelpName";
constexpr char kPortTable[] = "GI_AppItem_InputFuncName_to_HtmlHelpName";
constexpr char kKeyFunctionList[] = "GI_Sheet_Sel_KDisp_Key_LmrPopup";
constexpr char kInputFunctionList[] = "GI_Sheet_Sel_Input_Func_Help";
constexpr char kOutputFunctionList[] = "GI_Sheet_Sel_Output_Func_Help";

// The key-function table: one byte per key, the shift layer 16 places further.
constexpr int kKeyFunctions = 106681;
constexpr int kShiftLayer = 16;
// The optional ports: two bytes each, bit 7 of the first set for an input port.
constexpr int kPortFunctions = 110012;

// A channel cell and its variants for a VEXA bank, a type-B bank and any other bank ("" keeps
// the cell).
struct BankVariant {
    const char* cell;
    const char* vexa;
    const char* type_b;
    const char* other;
};
constexpr BankVariant kBankVariants[] = {
    {"CL_Mch_Atr", "CL_Mch_Atr_Strunk", "CL_Mch_Atr_Voting", ""},
    {"CL_Mch_Inh", "CL_Mch_Inh_Strunk", "CL_Mch_Inh_Voting", ""},
    {"CL_Mch_FreqR", "", "CL_Mch_FreqR_Voting", ""},
    {"CL_Mch_FreqT", "", "CL_Mch_FreqT_Voting", ""},
    {"CL_Mch_TxInh", "", "CL_Mch_TxInh_Voting", ""},
    {"CL_Mch_WNM", "", "CL_Mch_WNM_Voting", ""},
    {"CL_Mch_CTone_R", "", "CL_Mch_CTone_R_Voting", ""},
    {"CL_Mch_CTone_T", "", "CL_Mch_CTone_T_Voting", ""},
    {"CL_Mch_Text", "CL_Mch_Text_Strunk", "CL_Mch_Text_Voting", ""},
    {"CL_Mch_Lockout", "", "CL_Mch_Lockout_Voting", ""},
    {"CL_Mch_Scan", "CL_Mch_Scan_Strunk", "", ""},
    {"CL_Mch_AutoChScan", "CL_Mch_AutoChScan_Strunk", "", ""},
    {"CL_Mch_AutoReset", "CL_Mch_AutoReset_Strunk", "CL_Mch_AutoReset_Voting", ""},
    {"CL_Mch_Scan_Inc", "CL_Mch_Scan_Inc_Strunk", "", ""},
    {"CL_Mch_Scan_List", "CL_Mch_Scan_List_Strunk", "", ""},
    {"CL_Mch_Scan_ListSel", "CL_Mch_Scan_ListSel_Strunk", "", ""},
    {"CL_Mch_Scrm_On", "CL_Mch_Scrm_On_Strunk", "", "CL_Mch_Scrm_On_Conv"},
    {"CL_Mch_Sql_Tight", "", "CL_Mch_Sql_Tight_Voting", ""},
    {"CL_DigiProConv_ProfListSel", "", "CL_DigiProConv_ProfListSel_Voting", ""},
    {"CL_AnaPro_SigListSel", "", "CL_AnaPro_SigListSel_Voting", ""},
    {"CL_Mch_Dig_Sig", "", "CL_Mch_Dig_Sig_Voting", ""},
    {"CL_Mch_RxNac", "", "CL_Mch_RxNac_Voting", ""},
    {"CL_Mch_TxNac", "", "CL_Mch_TxNac_Voting", ""},
    {"CL_Mch_Encryption_No", "CL_Mch_Encryption_No_Strunk", "", "CL_Mch_Encryption_No_Conv"},
};

// The four variants of a channel cell, as cell ids (kNoCellId: keep the cell).
struct VariantIds {
    int vexa, type_b, other;
};

int IdOrNone(const char* name) { return *name ? cells::CellIdOfName(name) : cells::kNoCellId; }

const std::unordered_map<int, VariantIds>& BankVariantIds() {
    static const std::unordered_map<int, VariantIds> ids = [] {
        std::unordered_map<int, VariantIds> m;
        for (const BankVariant& v : kBankVariants)
            m[cells::CellIdOfName(v.cell)] = {IdOrNone(v.vexa), IdOrNone(v.type_b), IdOrNone(v.other)};
        return m;
    }();
    return ids;
}

// The key cells whose help follows the key's function: the place of the key's byte in the
// key-function table.
const std::unordered_map<int, int>& KeyCellPlaces() {
    static const std::unordered_map<int, int> places = [] {
        struct Key {
            const char* name;
            int place;
        };
        constexpr Key keys[] = {{"RightUp", 0}, {"RightDn", 1}, {"P0", 2},    {"P1", 3},     {"P2", 4},
                                {"P3", 5},      {"Opf0", 6},    {"ExtEmr", 8}, {"Upper", 14}, {"Lower", 15}};
        std::unordered_map<int, int> m;
        for (const char* series : {"CL_KDisp_Key_", "CL_MdlImgDisp_Key_"})
            for (const Key& k : keys) {
                m[cells::CellIdOfName(std::string(series) + "Conv_" + k.name)] = k.place;
                m[cells::CellIdOfName(std::string(series) + "Shift_" + k.name)] = k.place + kShiftLayer;
            }
        return m;
    }();
    return places;
}

// The port number 1..5 of an optional-port function cell; 0 for any other cell.
int PortOfCell(int cell_id) {
    static const std::array<int, 5> ids = [] {
        std::array<int, 5> a{};
        for (int p = 0; p < 5; ++p) a[p] = cells::CellIdOfName("CL_OptPort_InOut_" + std::to_string(p + 1));
        return a;
    }();
    for (int p = 0; p < 5; ++p)
        if (ids[p] == cell_id) return p + 1;
    return 0;
}

// The bank of a channel cell's index, as the open bank sheet numbers its rows.
int BankOfChannelCell(int index) {
    const cells::ListRange range = cells::GetCurrentBankRange();
    const int channel = (range.Count != 0 && index <= range.Last) ? index + 1 : index;
    return BankOfChannelNumber(channel);
}

bool HasExtension(const std::string& name, std::string_view extension) {
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && std::string_view(name).substr(dot) == extension;
}

}  // namespace

uint8_t indMain::DocumentByte(int address) {
    const cmcEeprom* image = DocumentImageOrNull();
    return image ? image->TryGetByte(address).value_or(0) : 0;
}

int BankVariantCellId(int cell_id, int index) {
    const auto& ids = BankVariantIds();
    const auto found = ids.find(cell_id);
    if (found == ids.end()) return cell_id;
    const int bank = BankOfChannelCell(index);
    int variant = cells::kNoCellId;
    if (IsVEXABank(bank))
        variant = found->second.vexa;
    else if (IsBankTypeB(bank))
        variant = found->second.type_b;
    else
        variant = found->second.other;
    return variant == cells::kNoCellId ? cell_id : variant;
}

int indMain::SelectCellHelp(const cmcCellObj& cell) { return SelectCellHelpAtRow(cell, -1); }

int indMain::SelectCellHelpAtRow(const cmcCellObj& cell, int cursor_row) {
    indEnviron* env = Environ();
    if (!env) return 0;
    indViewState& view = env->View;
    static const int dtmf_code = cells::CellIdOfName("CL_Dtmf_Code");
    static const int dtmf_emergency = cells::CellIdOfName("CL_Dtmf_CodeEmer");
    static const int dtmf_id = cells::CellIdOfName("CL_Dtmf_CodeID");
    static const int scrambler_analog = cells::CellIdOfName("CL_Mch_Scrm_On_forAnalog");
    static const int scrambler_analog_conv = cells::CellIdOfName("CL_Mch_Scrm_On_forAnalog_Conv");

    int id = cell.CellId;
    const int index = cell.Index;
    if (id == dtmf_code && index == 6) id = dtmf_emergency;
    if (id == dtmf_code && index == 7) id = dtmf_id;

    const char* table = kCellTable;
    std::string item;
    const auto& keys = KeyCellPlaces();
    if (BankVariantIds().count(id) != 0) {
        item = cells::GetCellIdName(BankVariantCellId(id, index));
    } else if (id == scrambler_analog) {
        const int bank = BankOfChannelCell(index);
        if (bank >= 0 && bank < static_cast<int>(view.BankConvFlags.size()) && view.BankConvFlags[bank] == 1)
            id = scrambler_analog_conv;
        item = cells::GetCellIdName(id);
    } else if (const int port = PortOfCell(id); port != 0) {
        const int address = kPortFunctions + 2 * (port - 1);
        const bool input = (DocumentByte(address) & 0x80) != 0;
        item = TheFCache().OptionText(input ? kInputFunctionList : kOutputFunctionList, 1, DocumentByte(address + 1));
        table = kPortTable;
    } else if (const auto key = keys.find(id); key != keys.end()) {
        item = TheFCache().OptionText(kKeyFunctionList, 1, DocumentByte(kKeyFunctions + key->second));
        table = kKeyTable;
    } else {
        item = cells::GetCellIdName(id);
    }

    // The model-image window asks for the page of the first cell met on its row.
    int wanted_row = -1;
    switch (view.ModelImageHelpMode) {
    case 1: wanted_row = view.ModelImageGridRow; break;
    case 2: wanted_row = view.ModelImageGridRow - 2; break;
    case 3: wanted_row = view.ModelImageGridRow - 1; break;
    case 4: wanted_row = view.ModelImageHelpRow; break;
    default: break;
    }
    if (wanted_row >= 0 && cursor_row == wanted_row) view.ModelImageHelpPending = 1;

    view.HelpPageFound = LookupHelpPage(table, item);
    return view.HelpPageFound != 0 ? 1 : 0;
}

int indMain::LookupHelpPage(std::string_view table, std::string_view item) {
    std::string result = " ";
    int found = 0;
    for (int n = 0; !result.empty(); ++n) {
        const std::string line = TheGLang().LookupHelpText(table, n);
        if (line == "#") break;
        if (ExtractField(line, '\t', 0).value_or(std::string()) == item) {
            result = ExtractField(line, '\t', 1).value_or(std::string());
            found = 1;
        }
    }
    indEnviron* env = Environ();
    if (!env) return found;
    indViewState& view = env->View;
    view.HelpPageName = found ? result : std::string();
    if (view.ModelImageHelpPending == 1 && HasExtension(result, ".htm")) {
        view.ModelImageHelpPage = result;
        view.ModelImageHelpPending = 0;
    }
    return found;
}
