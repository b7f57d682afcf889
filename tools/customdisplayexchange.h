// Exchange of the custom-display texts (key guide, buttons, messages, menu) with a ".LGP"
// file. The file's framing is complete; the texts themselves go through hooks that, in this
// system, carry nothing: an export holds each section's title, column names and "#", an import
// checks a file, reports its structural errors and leaves the image as it was.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tools/exchangefile.h"

inline constexpr std::string_view kCustomDisplayContentsKey = "GI_Sys_CustDisp_ImportExport_Contents";
inline constexpr std::string_view kCustomDisplayDialogKey = "GI_Sys_Dialog_FOpen_CustDisp_ImportExport";

// The sections the reader knows and their first type numbers.
inline constexpr std::array<ExchangeSection, 4> CustomDisplaySection = {{
    {"GI_Sheet_CustDisp_KeyGuide_ImportExport", 1},
    {"GI_Sheet_CustDisp_Button_ImportExport", 4},
    {"GI_Sheet_CustDisp_Message_ImportExport", 6},
    {"GI_Sheet_CustDisp_Menu_ImportExport", 8},
}};

// The hooks. Stores answer 0 (stored); 1 and 3 would be error results, any non-zero result
// fails the row.
void BeginCustomDisplayLine();
int StoreCustomDisplayField(int type, const std::string& text, int row);
void CommitCustomDisplayRow(int type, int row);
// Writes the data rows of a section: none in this system.
int WriteCustomDisplayRows(std::string& file, std::string_view section_key, std::string_view separator);

// The File menu's commands: 0 done, 1 cancelled or failed (or, for the import, the error
// message was shown).
int ExportCustomDisplay();
int ImportCustomDisplay();
int WriteCustomDisplayFile(const std::string& path, std::string_view contents_key);
int ReadCustomDisplayFile(const std::string& path, std::string_view contents_key);
