#include "tools/customdisplayexchange.h"

#include "common/cmcGTex.h"
#include "platform/filedialog.h"
#include "common/indEnviron.h"
#include "tools/toolhost.h"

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
        if (result == 1) flags.set(kFlagReplaced);
        if (result == 3) flags.set(kFlagRefused);
        return result != 0;
    }
    void CommitRow(const ExchangeColumnTypes& types, int row) override {
        for (int type : types) CommitCustomDisplayRow(type, row);
    }
};

FileDialogRequest CustomDisplayDialog(FileDialogKind kind) {
    FileDialogRequest request;
    request.kind = kind;
    request.owner = Environ() ? Environ()->View.MainForm.data() : nullptr;
    request.default_suffix = LookupText(kCustomDisplayDialogKey, 0);
    request.filter = LookupText(kCustomDisplayDialogKey, 1);
    if (ToolHost* host = GetToolHost()) request.folder = host->LastFolder();
    return request;
}

void CloseEditors() {
    if (ToolHost* host = GetToolHost()) host->CloseCellEditors();
}

}  // namespace

void BeginCustomDisplayLine() {}

int StoreCustomDisplayField(int type, const std::string& text, int row) {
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
    CloseEditors();
    std::string file;
    for (const std::string& key : ListedSectionKeys(contents_key)) {
        WriteSectionHead(file, key, kExchangeSeparator);
        WriteCustomDisplayRows(file, key, kExchangeSeparator);
        WriteSectionEnd(file);
    }
    return SaveExchangeFile(path, file) ? 0 : 1;
}

int ReadCustomDisplayFile(const std::string& path, std::string_view contents_key) {
    CloseEditors();
    CustomDisplayHooks hooks;
    const ExchangeReadOutcome outcome = ReadExchangeFile(path, contents_key, CustomDisplaySection, hooks);
    if (!outcome.opened) {
        ShowExchangeOpenError(path);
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
    if ((outcome.flags.to_ulong() & ((1u << kReportedFlagCount) - 1)) == 0) return 0;
    ShowExchangeWarning(ImportErrorMessage(outcome.flags, false));
    return 1;
}

int ExportCustomDisplay() {
    FileDialogRequest request = CustomDisplayDialog(FileDialogKind::kSave);
    const ToolHost* host = GetToolHost();
    request.file_name = ProposedExchangeName(host ? host->DocumentFileName() : std::string(),
                                             LookupText(kCustomDisplayContentsKey, 0), ".LGP");
    const std::optional<std::string> path = AskFilePath(request);
    if (!path) return 1;
    return WriteCustomDisplayFile(*path, kCustomDisplayContentsKey);
}

int ImportCustomDisplay() {
    CloseEditors();
    const std::optional<std::string> path = AskFilePath(CustomDisplayDialog(FileDialogKind::kOpen));
    if (!path) return 1;
    return ReadCustomDisplayFile(*path, kCustomDisplayContentsKey);
}
