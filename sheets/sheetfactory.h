// The sheet factory: the sheet class a sheet reference "[tag]key,param" calls for, and a new sheet
// of that class made as the main window makes the sheets it shows.
#pragma once

#include <memory>
#include <string_view>

class QWidget;
class cmcGTex;
class TCustomImageList;
class cuiSheet;

enum class SheetClass {
    Plain,   // cuiSheet
    ChBank,  // iuiSh_ChBank: a bank's channels, zones, RX talk groups, menu categories
    Common,  // iuiSh_Common: pages of the radio's common functions
    Mch,     // iuiSh_Mch: pages built around one list of the image
};

// The first rule that matches, tag and param compared exactly:
//   tag "St_Bank", "St_ChBank" or "St_MenuCate"                  -> ChBank
//   tag "St_Common"                                              -> Common
//   param "SysReg" or "Phone"; tag "St_AA", "St_ChId", "St_SHunt" or "St_PHunt"; param "HNet";
//   param beginning with one of M P Q R S X f m q r x y z       -> Mch
//   anything else (an empty param too)                           -> Plain
SheetClass SheetClassOfRef(std::string_view sheet_ref);

// A new sheet of the reference's class on `owner`: made without a call context, start cell 0 and
// index 0, with the texts, the reference's key and the image list; then given the whole reference and
// its param. The caller shows it.
std::unique_ptr<cuiSheet> MakeSheetForRef(QWidget* owner, std::string_view sheet_ref, cmcGTex& texts,
                                           TCustomImageList* images);
