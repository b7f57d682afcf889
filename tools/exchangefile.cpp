/*
 * Reads and writes sectioned text files: a title line, a line of column names, data rows and a
 * closing "#". The writing functions append to one string, which SaveExchangeFile stores in one
 * go. ReadExchangeFile steps through a file as a state machine, turns column names into type
 * numbers and leaves the data to the caller's hooks. FinishExchangeImport then takes its outcome,
 * updates the tool host and chooses the message. Titles and column names come from LookupText in
 * both directions, so a file is matched against the current texts.
 */
#include "tools/exchangefile.h"

#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "platform/atomicfile.h"
#include "tools/linereader.h"
#include "tools/toolhost.h"

namespace {

// A title line leads to kExpectHeader, and the line after it to kReadRows. A blank or "#" line
// enters kSectionEnd and is back at kSeekTitle when that same line is finished.
enum class ReadState { kSeekTitle, kExpectHeader, kReadRows, kSectionEnd };

// A section key's column names end before the first line that contains '#'.
bool IsNameLine(const std::string& line) {
    return line.find('#') == std::string::npos;
}

}  // namespace

void WriteFileText(std::string& file, std::string_view text) {
    file.append(text);
}

void WriteSectionHead(std::string& file, std::string_view section_key, std::string_view separator) {
    WriteFileText(file, LookupText(section_key, 0));
    WriteFileText(file, kExchangeLineEnd);
    WriteFileText(file, LookupText(section_key, 1));
    // Text lines "Title", "A", "B", "#" give the title on one line and A and B with one separator
    // on the next. Only a line with '#' ends this loop, so each section's text must have one.
    for (int j = 1;; ++j) {
        const std::string next = LookupText(section_key, j + 1);
        if (!IsNameLine(next)) break;
        WriteFileText(file, separator);
        WriteFileText(file, next);
    }
    WriteFileText(file, kExchangeLineEnd);
}

void WriteSectionEnd(std::string& file) {
    WriteFileText(file, "#");
    WriteFileText(file, kExchangeLineEnd);
}

std::vector<std::string> ListedSectionKeys(std::string_view contents_key) {
    std::vector<std::string> keys;
    for (int i = 1; i <= kExchangeMaxSections; ++i) {
        std::string key = LookupText(contents_key, i);
        if (!key.empty() && key[0] == '#') break;
        keys.push_back(std::move(key));
    }
    return keys;
}

ExchangeReadOutcome ReadExchangeFile(const std::string& path, std::string_view contents_key,
                                     std::span<const ExchangeSection> table, ExchangeRowHooks& hooks) {
    ExchangeReadOutcome out;
    FixedLineReader reader(kExchangeLineBuffer, FixedLineReader::LineEnds::kAny);
    if (!reader.Open(path)) return out;
    out.opened = true;

    struct Listed {
        std::string key;
        std::string title;
        int first_type = -1;  // -1: not in the table
    };
    // Filled completely before the reading starts: section points into this vector, so it must not
    // grow afterwards.
    std::vector<Listed> listed;
    for (std::string& key : ListedSectionKeys(contents_key)) {
        Listed l{key, LookupText(key, 0), -1};
        for (const ExchangeSection& s : table)
            if (s.key == key) l.first_type = s.first_type;
        listed.push_back(std::move(l));
    }

    ReadState state = ReadState::kSeekTitle;
    const Listed* section = nullptr;
    int first_type = 0;
    ExchangeColumnTypes types{};
    int row = 0;
    bool row_rejected = false;
    int lines = 0;
    std::string line;
    std::string field;
    while (reader.ReadLine(line)) {
        // Tested before the line is handled, so a file of exactly kExchangeMaxLines lines passes
        // and one more line raises the flag.
        if (lines == kExchangeMaxLines) {
            out.flags.set(kFlagTooManyLines);
            break;
        }
        ++lines;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        // Set before the fields are split, so the closing line is not handed to ReadField as data.
        if (line.empty() || line == "#") state = ReadState::kSectionEnd;
        hooks.BeginLine();
        if (state == ReadState::kReadRows) hooks.BeginRow(row);

        int pos = 0;
        size_t start = 0;
        // The bound lets a start equal to the line's length through, so a trailing tab yields a
        // last empty field: "a" followed by a tab gives "a" and "".
        while (!line.empty() && start <= line.size()) {
            size_t tab = line.find('\t', start);
            if (tab == std::string::npos) tab = line.size();
            field.assign(line, start, tab - start);
            start = tab + 1;
            if (pos == 0) {
                for (const Listed& l : listed) {
                    // Titles are looked for in every state, so a new section is found even when
                    // the one before it has no "#" line. A data row whose first field equals a
                    // title is therefore taken as a title too.
                    if (l.title != field) continue;
                    out.recognised = true;
                    section = &l;
                    state = ReadState::kSeekTitle;
                    if (l.first_type >= 0) first_type = l.first_type;
                    break;
                }
            }
            switch (state) {
                case ReadState::kSeekTitle:
                    // Further fields of a title line are only counted, so they are not compared
                    // with the titles.
                    ++pos;
                    break;
                case ReadState::kExpectHeader:
                    if (pos >= kExchangeMaxColumns) {
                        out.flags.set(kFlagTooManyColumns);
                        ++pos;
                        break;
                    }
                    // Without a type base the names on this line are not matched.
                    if (first_type == 0) break;
                    // Columns are found by name, so their order in the file is free. The second
                    // name of a section whose first type is 1 gets type 3 wherever it stands; an
                    // unknown name leaves its slot as it was.
                    for (int j = 1; j < kExchangeMaxColumns; ++j) {
                        const std::string name = LookupText(section->key, j);
                        if (!IsNameLine(name)) break;
                        if (name == field) {
                            types[static_cast<size_t>(pos)] = j + first_type;
                            break;
                        }
                    }
                    ++pos;
                    break;
                case ReadState::kReadRows:
                    if (pos >= kExchangeMaxColumns) {
                        // Surplus fields are flagged and dropped, but they do not reject the row.
                        out.flags.set(kFlagLongRow);
                    } else if (hooks.ReadField(types[static_cast<size_t>(pos)], field, row, out.flags)) {
                        row_rejected = true;
                    }
                    ++pos;
                    break;
                case ReadState::kSectionEnd:
                    break;
            }
            if (tab == line.size()) break;
        }

        switch (state) {
            case ReadState::kSeekTitle:
                if (section != nullptr) state = ReadState::kExpectHeader;
                break;
            case ReadState::kExpectHeader:
                row = hooks.FirstRow();
                state = ReadState::kReadRows;
                break;
            case ReadState::kReadRows:
                // A rejected row is not committed and does not advance the row number, so the next
                // line of the file takes its place.
                if (row_rejected) {
                    row_rejected = false;
                } else {
                    // Each row is committed as its line ends, so a file that stops without "#"
                    // loses none of the rows it had.
                    hooks.CommitRow(types, row);
                    ++row;
                }
                break;
            case ReadState::kSectionEnd:
                row = 0;
                section = nullptr;
                first_type = 0;
                types.fill(0);
                state = ReadState::kSeekTitle;
                break;
        }
    }
    // Asked after the loop, because a read error ends it just as the end of the file does.
    out.read_error = reader.HadError();
    return out;
}

std::string ProposedExchangeName(const std::string& document_path, std::string_view suffix,
                                 std::string_view ext) {
    std::string name = "Untitled";
    if (!document_path.empty()) {
        const size_t slash = document_path.rfind('/');
        // "/a/plan.prj" becomes "plan"; with suffix "_Text" and ext ".LGP" the result is
        // "plan_Text.LGP". An extension that comes with the suffix is cut as well before ext is
        // added.
        name = slash == std::string::npos ? document_path : document_path.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    name.append(suffix);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
    name.append(ext);
    return name;
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // "/a/x.LGP" gives "/a" and "/x.LGP" gives "/"; a bare file name gives an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ImportErrorMessage(const ExchangeFlags& flags, bool with_reasons) {
    std::string text = LookupTextBlock("GI_Sys_CustDisp_ImportExport_ImportErrorMessageCommon");
    if (!with_reasons) return text;
    // Flag number j selects line j of the reason text, so the two must stay in the same order.
    // Flags from kReportedFlagCount upwards add no line.
    for (int j = 0; j < kReportedFlagCount; ++j) {
        if (!flags.test(static_cast<size_t>(j))) continue;
        text += "\n";
        text += LookupText("GI_Sys_ImportExport_ImportErrorMessageReason", j);
    }
    return text;
}

void ShowExchangeWarning(const std::string& text) {
    ShowAppMessage(text, LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconWarning | mb::kTopmost);
}

bool SaveExchangeFile(const std::string& path, const std::string& bytes) {
    if (WriteFileAtomically(path, bytes) == AtomicWriteResult::kOk) return true;
    // The user is told here, so callers need only pass the result on.
    ShowExchangeWarning(LookupText("GI_Mess_FileErr_FileAccess", 0) + "\n" + path);
    return false;
}

void ShowExchangeOpenError(const std::string& path) {
    ShowExchangeWarning(LookupText("GI_Mess_FileErr_FileOpen", 0) + "\n" + path);
}

void CloseExchangeCellEditors() {
    if (ToolHost* host = GetToolHost()) host->CloseCellEditors();
}

FileDialogRequest ExchangeDialogRequest(FileDialogKind kind, std::string_view dialog_key) {
    FileDialogRequest request;
    request.kind = kind;
    // Without an environment the dialog has no owner, and without a tool host no folder is preset.
    request.owner = Environ() ? Environ()->View.MainForm.data() : nullptr;
    request.default_suffix = LookupText(dialog_key, 0);
    request.filter = LookupText(dialog_key, 1);
    if (ToolHost* host = GetToolHost()) request.folder = host->LastFolder();
    return request;
}

std::optional<std::string> AskExportPath(std::string_view dialog_key, std::string_view contents_key,
                                         std::string_view ext) {
    FileDialogRequest request = ExchangeDialogRequest(FileDialogKind::kSave, dialog_key);
    const ToolHost* host = GetToolHost();
    request.file_name = ProposedExchangeName(host ? host->DocumentFileName() : std::string(),
                                             LookupText(contents_key, 0), ext);
    return AskFilePath(request);
}

int FinishExchangeImport(const std::string& path, const ExchangeReadOutcome& outcome, bool with_reasons,
                         std::string_view recognised_note_key) {
    // A read error counts as a failed open only while no section was recognised. After that, rows
    // may already have been committed, so the host is updated below before the error is shown.
    if (!outcome.opened || (!outcome.recognised && outcome.read_error)) {
        ShowExchangeOpenError(path);
        return 1;
    }
    if (!outcome.recognised) {
        // Nothing of the file was taken: the document, trunk access and the tree stay.
        ShowExchangeWarning(FormatTextArgs(LookupTextBlock("GI_Mess_Exchange_NoSection"), {path}));
        return 1;
    }
    if (ToolHost* host = GetToolHost()) {
        host->SetTrunkAccess(0);
        host->RebuildTree();
    }
    if (outcome.read_error) {
        ShowExchangeOpenError(path);
        return 1;
    }
    const std::string note = recognised_note_key.empty() ? std::string() : LookupTextBlock(recognised_note_key);
    // The mask keeps only the reported flags: a count of 3 would give binary 111. If other flags
    // alone are set, the import still counts as done.
    if ((outcome.flags.to_ulong() & ((1u << kReportedFlagCount) - 1)) == 0) {
        if (!note.empty())
            ShowAppMessage(note, LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconInformation | mb::kTopmost);
        return 0;
    }
    std::string text = ImportErrorMessage(outcome.flags, with_reasons);
    if (!note.empty()) text += "\n\n" + note;
    ShowExchangeWarning(text);
    // Tells the caller that something was reported; rows committed before that are not taken back.
    return 1;
}
