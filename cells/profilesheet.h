// Which sheet is on show, for the sheets' focus hooks, help and memo: a profile sheet, the LMR
// memory-channel sheet, or another sheet.
#pragma once

#include <string_view>

// Values of ProfileSheetMode.
inline constexpr int kNoProfileSheet = 0;
inline constexpr int kLmrChannelSheet = 1;
inline constexpr int kProfileSheet = 2;

// True for the ten profile sheet keys. A sheet key counts with its first 100 characters and
// without trailing blanks; the comparison is exact and case-sensitive.
bool IsProfileSheet(std::string_view sheet_key);
// True for the LMR memory-channel sheet's key.
bool IsLmrChannelSheet(std::string_view sheet_key);
// Sets ProfileSheetMode and ProfileSheetKey of the settings store's view state: 2 and the key
// for a profile sheet, 1 and "" for the LMR memory-channel sheet, else 0 and "".
void SetProfileSheetMode(std::string_view sheet_key);
