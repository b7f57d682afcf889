// Exchange of the call list with a ".tsv" file: export writes every entry of the list, import
// appends the entries of a file after the existing ones. Each of the 24 file columns has a
// reader (checks a field and stages its value) and a store (writes the staged value into the
// entry's records); a row is stored, and appended to the list, when its line ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/exchangefile.h"

class cmcEeprom;

inline constexpr std::string_view kCallListContentsKey = "GI_Sys_CallList_ImportExport_Contents";
inline constexpr std::string_view kCallListDialogKey = "GI_Sys_Dialog_FOpen_CallList_ImportExport";
inline constexpr std::string_view kCallListSectionKey = "GI_Sheet_CallList_ImportExport";
inline constexpr std::string_view kCallListSkippedKey = "GI_Sys_CallList_Export_SkippedEntries";

inline constexpr std::array<ExchangeSection, 1> CallListSection = {{{kCallListSectionKey, 1}}};

// Column types (file column + 1), in export order.
enum CallListColumn : int {
    kColName = 2,
    kColRinger,
    kColIdType,
    kColConvId,
    kColSingleId,
    kColMdcId,
    kColFreq1,
    kColFreq2,
    kColPeriod1,
    kColPeriod2,
    kColToneCode,
    kColInputMask,
    kColUpdate,
    kColDecode,
    kColAudio,
    kColSelect,
    kColEntryNumber,
    kColConvBlank,
    kColSingleBlank,
    kColMdcBlank,
    kColTwoToneBlank,
    kColFiveToneBlank,
    kColUsed,
    kColPosition,  // 25
};
inline constexpr int kCallListColumnCount = 24;

// Per-row failure markers: a refused ID or signalling field sets its entry's blank bit.
enum CallListMarker : int { kMarkConv, kMarkSingle, kMarkMdc, kMarkTwoTone, kMarkFiveTone, kMarkerCount };

// What the readers of one row staged for the stores; reset at the start of each row. A column
// with nothing staged stores nothing: the appended entry keeps what it started from, the
// template's entry of its position (as the page's Insert gives it).
struct CallListStaging {
    std::array<std::optional<int>, kColPosition + 1> value;  // numbers, by column type
    std::optional<std::array<uint8_t, 8>> name;
    std::optional<std::array<uint8_t, 8>> code;
    std::array<bool, kMarkerCount> marker{};
};

// Field tests: a field of at most `max_digits` decimal digits (empty is 0): 0 with the value,
// else 2.
int ParseDecimalColumn(int& out, std::string_view text, int max_digits);
// Every byte of `count` that is neither 0 nor 0x10..0x7F becomes '*'; 1 when one was replaced.
int MaskControlCharacters(uint8_t* bytes, int count);
// True for 0-9, a-e and A-E at `index` (false past the end).
bool IsToneDigit(std::string_view text, size_t index);
// A hexadecimal number as strtol(text, 16) reads it (leading white space, a sign, "0x", up to
// the first non-digit; 0 without digits), without the locale.
long ParseHexField(std::string_view text);

// Reads one field of a row landing at `position`: 0 accepted, 1 characters were replaced,
// 2 refused, 3 position 500 or beyond. Other types answer 0 and do nothing.
int ReadCallListColumn(CallListStaging& staging, int type, std::string_view text, int position);
// Writes the staged value of one column into the records `record` of the entry at `position`.
void StoreCallListColumn(cmcEeprom& image, const CallListStaging& staging, int type, int position, int record);
// The record an entry appended at `position` is stored in: `position` itself unless an entry
// of the list (the first `count`) uses it, else the lowest record no entry uses; -1 when none.
int CallListRecordFor(const cmcEeprom& image, int position, int count);

// One data row (without its line end) of the entry at `position` held in `record`.
std::string CallListRow(const cmcEeprom& image, int position, int record);
// Writes the data rows of the call-list section (other sections get none). `skipped` counts
// the entries whose index entry names no record.
void WriteCallListRows(std::string& file, const cmcEeprom& image, std::string_view section_key,
                       std::string_view separator, int& skipped);

// The File menu's commands: 0 done, 1 cancelled or failed (or the error message was shown).
int ExportCallList();
int ImportCallList();
int WriteCallListFile(const std::string& path, std::string_view contents_key);
int ReadCallListFile(const std::string& path, std::string_view contents_key);
