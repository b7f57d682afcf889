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

}  // namespace

SheetClass SheetClassOfSpec(std::string_view spec) {
    const SheetSpecParts parts = SplitSheetSpec(spec);
    const std::string& tag = parts.tag;
    const std::string& param = parts.param;
    if (IsOneOf(tag, {"St_Bank", "St_ChBank", "St_MenuCate"})) return SheetClass::ChBank;
    if (tag == "St_Common") return SheetClass::Common;
    if (IsOneOf(param, {"SysReg", "Phone"})) return SheetClass::Mch;
    if (IsOneOf(tag, {"St_AA", "St_ChId", "St_SHunt", "St_PHunt"})) return SheetClass::Mch;
    if (param == "HNet") return SheetClass::Mch;
    if (!param.empty() && std::string_view("MPQRSXfmqrxyz").find(param[0]) != std::string_view::npos)
        return SheetClass::Mch;
    return SheetClass::Plain;
}

std::unique_ptr<cuiSheet> MakeSheetForSpec(QWidget* owner, std::string_view spec, cmcGTex& texts,
                                           TCustomImageList* images) {
    const SheetSpecParts parts = SplitSheetSpec(spec);
    std::unique_ptr<cuiSheet> sheet;
    switch (SheetClassOfSpec(spec)) {
        case SheetClass::ChBank:
            sheet = std::make_unique<iuiSh_ChBank>(owner, nullptr, 0, 0, texts, parts.key, images);
            break;
        case SheetClass::Common:
            sheet = std::make_unique<iuiSh_Common>(owner, nullptr, 0, 0, texts, parts.key, images);
            break;
        case SheetClass::Mch:
            sheet = std::make_unique<iuiSh_Mch>(owner, nullptr, 0, 0, texts, parts.key, images);
            break;
        case SheetClass::Plain:
            sheet = std::make_unique<cuiSheet>(owner, nullptr, 0, 0, texts, parts.key, images);
            break;
    }
    sheet->SetSpec(spec);
    sheet->SetParam(parts.param);
    return sheet;
}
