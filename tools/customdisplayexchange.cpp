/*
 * Connects the custom-display sections to the shared exchange reader and writer. During an import
 * the reader calls CustomDisplayHooks for each field and row, and two switches on the column's
 * type number pick the store or commit function. An export builds the whole file in one string
 * before saving it.
 */
#include "tools/customdisplayexchange.h"

#include "platform/filedialog.h"

namespace {

// Per-kind stores and commits: nothing of the texts is carried in this system.
int StoreKeyGuide(const std::string&, int /*sub*/, int) { return 0; }
int StoreButton(const std::string&, int) { return 0; }
int StoreMessage(const std::string&, int) { return 0; }
int StoreMenu(const std::string&, int) { return 0; }
void CommitKeyGuide(int /*sub*/, int) {}
void CommitButton(int) {}
void CommitMessage(int) {}
void CommitMenu(int) {}

class CustomDisplayHooks : public ExchangeRowHooks {
public:
    void BeginLine() override { BeginCustomDisplayLine(); }
    bool ReadField(int type, const std::string& text, int row, ExchangeFlags& flags) override {
        const int result = StoreCustomDisplayField(type, text, row);
        // Results 1 and 3 also leave a flag for the closing message; any other non-zero result
        // rejects the row without one.
        if (result == 1) flags.set(kFlagReplaced);
        if (result == 3) flags.set(kFlagRefused);
        return result != 0;
    }
    void CommitRow(const ExchangeColumnTypes& types, int row) override {
        // Slots whose column was not matched hold 0, which the switch passes over.
        for (int type : types) CommitCustomDisplayRow(type, row);
    }
};

}  // namespace

void BeginCustomDisplayLine() {}

int StoreCustomDisplayField(int type, const std::string& text, int row) {
    // A type is the section's first type plus the column's place among its names: the key guide
    // starts at 1, so its first two columns are 2 and 3. CommitCustomDisplayRow has to handle the
    // same numbers.
    switch (type) {
        case 2: return StoreKeyGuide(text, 0, row);
        case 3: return StoreKeyGuide(text, 2, row);
        case 5: return StoreButton(text, row);
        case 7: return StoreMessage(text, row);
        case 9: return StoreMenu(text, row);
        default: return 0;
    }
}

void CommitCustomDisplayRow(int type, int row) {
    switch (type) {
        case 2: CommitKeyGuide(0, row); break;
        case 3: CommitKeyGuide(2, row); break;
        case 5: CommitButton(row); break;
        case 7: CommitMessage(row); break;
        case 9: CommitMenu(row); break;
        default: break;
    }
}

int WriteCustomDisplayRows(std::string&, std::string_view, std::string_view) {
    return 0;
}

int WriteCustomDisplayFile(const std::string& path, std::string_view contents_key) {
    CloseExchangeCellEditors();
    std::string file;
    // The sections are written in the order in which the contents key lists them.
    for (const std::string& key : ListedSectionKeys(contents_key)) {
        WriteSectionHead(file, key, kExchangeSeparator);
        WriteCustomDisplayRows(file, key, kExchangeSeparator);
        WriteSectionEnd(file);
    }
    return SaveExchangeFile(path, file) ? 0 : 1;
}

int ReadCustomDisplayFile(const std::string& path, std::string_view contents_key) {
    CloseExchangeCellEditors();
    CustomDisplayHooks hooks;
    const ExchangeReadOutcome outcome = ReadExchangeFile(path, contents_key, CustomDisplaySection, hooks);
    // This model keeps no custom-display texts: a file that was recognised says so.
    return FinishExchangeImport(path, outcome, false, "GI_Mess_CustDisp_NotKept");
}

int ExportCustomDisplay() {
    const std::optional<std::string> path =
        AskExportPath(kCustomDisplayDialogKey, kCustomDisplayContentsKey, ".LGP");
    // A cancelled dialog gives the same 1 as a failed save.
    if (!path) return 1;
    return WriteCustomDisplayFile(*path, kCustomDisplayContentsKey);
}

int ImportCustomDisplay() {
    // Editors are closed before the dialog opens. ReadCustomDisplayFile does it again because it
    // can also be called with a path directly.
    CloseExchangeCellEditors();
    const std::optional<std::string> path =
        AskFilePath(ExchangeDialogRequest(FileDialogKind::kOpen, kCustomDisplayDialogKey));
    if (!path) return 1;
    return ReadCustomDisplayFile(*path, kCustomDisplayContentsKey);
}
