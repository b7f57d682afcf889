// The sectioned exchange files (".LGP" custom-display texts, ".tsv" call list): text lines
// with CR LF, fields separated by TAB, no quoting. For each section listed in a contents key of
// the text table: the section's title line, its column-name row, its data rows, and "#".
//
// The writer fills a byte buffer that the command then writes with WriteFileAtomically, so a
// failed write never leaves half a file. The reader is one state machine for both files; what
// a data field means, and what a finished row stores, is the business of its hooks.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filedialog.h"

inline constexpr int kExchangeMaxColumns = 128;        // column positions looked at a line
inline constexpr int kExchangeMaxLines = 10000;        // lines looked at a file
inline constexpr size_t kExchangeLineBuffer = 65536;   // a longer line reads as several lines
inline constexpr int kExchangeMaxSections = 255;       // lines 1..255 of a contents key
inline constexpr std::string_view kExchangeSeparator = "\t";
inline constexpr std::string_view kExchangeLineEnd = "\r\n";

// Error flags of an import; 0..5 are reported (line j of the reason key), 6 is not.
enum ExchangeFlag : int {
    kFlagReplaced = 0,      // a byte was replaced by '*'
    kFlagRefused = 1,       // a field was refused
    kFlagListFull = 2,      // a row would land on position 500 or beyond
    kFlagTooManyColumns = 3,  // a column-name row had more than 128 columns
    kFlagTooManyLines = 4,  // the file had more than 10000 lines (reading stopped)
    kFlagReason5 = 5,       // a reader answered 5
    kFlagLongRow = 6,       // a data row had more than 128 fields
    kExchangeFlagCount = 7,
};
inline constexpr int kReportedFlagCount = 6;
using ExchangeFlags = std::bitset<kExchangeFlagCount>;

// A section the reader knows: its key and the type number before its first column (a column's
// type is the line number of its name in the key plus this number).
struct ExchangeSection {
    std::string_view key;
    int first_type = 0;
};

// ---- Writer ----

void WriteFileText(std::string& file, std::string_view text);
// Line 0 of the key, the line end; lines 1, 2 ... up to before the first line that contains
// '#' (at least line 1), joined with the separator; the line end.
void WriteSectionHead(std::string& file, std::string_view section_key, std::string_view separator);
// "#" and the line end.
void WriteSectionEnd(std::string& file);

// The section keys listed in lines 1..255 of a contents key, up to the first line that starts
// with '#'.
std::vector<std::string> ListedSectionKeys(std::string_view contents_key);

// ---- Reader ----

using ExchangeColumnTypes = std::array<int, kExchangeMaxColumns>;

class ExchangeRowHooks {
public:
    virtual ~ExchangeRowHooks() = default;
    // Once per line read, before its fields.
    virtual void BeginLine() {}
    // The row index the data rows of a section start at, asked at the end of its column-name row.
    virtual int FirstRow() { return 0; }
    // At the start of each line read while data rows are expected.
    virtual void BeginRow(int /*row*/) {}
    // A field at a column position below 128 of a data row. Raises its own flags; answers true
    // when the row must not be stored.
    virtual bool ReadField(int type, const std::string& text, int row, ExchangeFlags& flags) = 0;
    // The end of a data row that was not rejected: the column type of each position.
    virtual void CommitRow(const ExchangeColumnTypes& types, int row) = 0;
};

struct ExchangeReadOutcome {
    bool opened = false;      // false: the file could not be opened (nothing was read)
    bool read_error = false;  // reading stopped on an error of the file
    bool recognised = false;  // a title of a listed section was found
    ExchangeFlags flags;
};

// Reads the file through the state machine: a UTF-8 byte-order mark is skipped, CR LF, LF and
// a lone CR end lines; titles of the listed sections are recognised in column 0 of every line, the line after a title is the column-name row, "#" or an empty line
// ends a section; `table` gives the first type number of the sections that carry data.
ExchangeReadOutcome ReadExchangeFile(const std::string& path, std::string_view contents_key,
                                     std::span<const ExchangeSection> table, ExchangeRowHooks& hooks);

// ---- Shared by the commands ----

// "Untitled" for an empty document path, else the path's file name without its extension;
// then `suffix` appended and the extension (from the last '.' of the name on) set to `ext`.
std::string ProposedExchangeName(const std::string& document_path, std::string_view suffix,
                                 std::string_view ext);
// The folder part of a path ("" without one).
std::string FolderOfPath(const std::string& path);
// The import error message: the common head, then "\n" and the reason line of each set flag
// 0..5 when `with_reasons`.
std::string ImportErrorMessage(const ExchangeFlags& flags, bool with_reasons);
// Writes a whole exchange file atomically; on failure shows the write error with the path and
// answers false.
bool SaveExchangeFile(const std::string& path, const std::string& bytes);
// Shows that the file could not be opened or read.
void ShowExchangeOpenError(const std::string& path);
// A warning box of the program (topmost, caption the program's title).
void ShowExchangeWarning(const std::string& text);
// Asks the main controller to commit and close the cell editors.
void CloseExchangeCellEditors();
// A dialog of the kind with the default extension (line 0) and filter (line 1) of the dialog
// key, owned by the main form, starting in the last folder.
FileDialogRequest ExchangeDialogRequest(FileDialogKind kind, std::string_view dialog_key);
// The save dialog of an export, proposing the document's name with the contents key's suffix
// and the extension; the chosen path, none when cancelled.
std::optional<std::string> AskExportPath(std::string_view dialog_key, std::string_view contents_key,
                                         std::string_view ext);
// The end of an import: an unreadable file is reported; a file without a recognised section
// is reported and changes nothing (result 1). Otherwise trunk-network access is withdrawn, the
// tree rebuilt, and a read error or any reported flag shows its message (the reasons only
// `with_reasons`); the text of `recognised_note_key`, when given, is added to that message or
// shown alone. 1 after an error message, else 0.
int FinishExchangeImport(const std::string& path, const ExchangeReadOutcome& outcome, bool with_reasons,
                         std::string_view recognised_note_key = {});
