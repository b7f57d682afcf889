/*
 * Maps a sheet reference to a sheet class and builds the sheet. MakeSheetForRef splits the
 * reference for its key and param, while SheetClassOfRef splits it on its own to choose the class
 * by rules tried in order. The caller owns the sheet returned.
 */
#include "sheets/sheetfactory.h"

#include <algorithm>
#include <string>

#include "sheets/cuiSheet.h"
#include "sheets/iuiSh_ChBank.h"
#include "sheets/iuiSh_Common.h"
#include "sheets/iuiSh_Mch.h"
#include "sheets/sheetdesc.h"

namespace {

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// A sheet of class T made as the main window makes its sheets: no call context, start cell 0.
template <class T>
std::unique_ptr<cuiSheet> Make(QWidget* owner, cmcGTex& texts, const std::string& key, TCustomImageList* images) {
    return std::make_unique<T>(owner, nullptr, 0, 0, texts, key, images);
}

}  // namespace

SheetClass SheetClassOfRef(std::string_view sheet_ref) {
    const SheetSpecParts parts = SplitSheetSpec(sheet_ref);
    const std::string& tag = parts.tag;
    const std::string& param = parts.param;
    if (IsOneOf(tag, {"St_Bank", "St_ChBank", "St_MenuCate"})) return SheetClass::ChBank;
    if (tag == "St_Common") return SheetClass::Common;
    // The tag rules above win over the param: "[St_Common]k,Phone" gives Common, not Mch.
    if (IsOneOf(param, {"SysReg", "Phone"})) return SheetClass::Mch;
    if (IsOneOf(tag, {"St_AA", "St_ChId", "St_SHunt", "St_PHunt"})) return SheetClass::Mch;
    if (param == "HNet") return SheetClass::Mch;
    // Only the first character counts, and its case matters: "Px" gives Mch, "px" falls through to
    // Plain. An empty param has no first character to look up.
    if (!param.empty() && std::string_view("MPQRSXfmqrxyz").find(param[0]) != std::string_view::npos)
        return SheetClass::Mch;
    return SheetClass::Plain;
}

std::unique_ptr<cuiSheet> MakeSheetForRef(QWidget* owner, std::string_view sheet_ref, cmcGTex& texts,
                                           TCustomImageList* images) {
    const SheetSpecParts parts = SplitSheetSpec(sheet_ref);
    std::unique_ptr<cuiSheet> sheet;
    switch (SheetClassOfRef(sheet_ref)) {
        case SheetClass::ChBank: sheet = Make<iuiSh_ChBank>(owner, texts, parts.key, images); break;
        case SheetClass::Common: sheet = Make<iuiSh_Common>(owner, texts, parts.key, images); break;
        case SheetClass::Mch: sheet = Make<iuiSh_Mch>(owner, texts, parts.key, images); break;
        case SheetClass::Plain: sheet = Make<cuiSheet>(owner, texts, parts.key, images); break;
    }
    // The constructor received only the key, so the whole reference and the param are set before
    // the caller sees the sheet.
    sheet->SetSpec(sheet_ref);
    sheet->SetParam(parts.param);
    return sheet;
}
