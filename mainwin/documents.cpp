// The document's life: new, open and save with the question before losing changes, the memo
// companion beside each clone file, and the auto-save copy of every image read from or written
// to a radio.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "cells/editname.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/kpdfile.h"
#include "image/listops.h"
#include "image/pack.h"
#include "mainwin/cuiMain.h"
#include "mainwin/filehelpers.h"
#include "platform/atomicfile.h"
#include "platform/filedialog.h"
#include "platform/readfile.h"
#include "tools/autosavelist.h"
#include "tools/exchangefile.h"
#include "tools/iuiAutoSaveList.h"
#include "tools/memostore.h"

namespace {

constexpr int kCommentLine1 = 106912;
constexpr int kCommentLine2 = 106928;
constexpr int kCommentLineSize = 16;
constexpr int kRadioNameMax = 24;
constexpr char kAutoSaveParent[] = "KPD Auto Save";
constexpr char kAutoSaveFolderName[] = "PS-K7300R (NXDN)";

std::string FolderOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

std::string WithExtension(const std::string& path, const char* ext) {
    const QFileInfo info(QString::fromStdString(path));
    return QDir(info.path()).filePath(info.completeBaseName() + ext).toStdString();
}

void TrimRight(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

enum class FileKind { kNotes, kCloneFile, kOther };

// What a file's bytes are: notes when they start with a byte-order mark (FF FE, FE FF,
// EF BB BF) or their first line that is not blank is a "[section]" line; a clone file when
// the first line is eight decimal digits.
FileKind KindOfFile(const std::string& bytes) {
    for (const char* mark : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"}) {
        if (bytes.rfind(mark, 0) == 0) return FileKind::kNotes;
    }
    auto line_at = [&bytes](size_t pos) {
        const size_t end = std::min(bytes.find('\n', pos), bytes.size());
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return std::make_pair(line, end);
    };
    const std::string first = line_at(0).first;
    if (first.size() == 8 && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return FileKind::kCloneFile;
    for (size_t pos = 0; pos < bytes.size();) {
        auto [line, end] = line_at(pos);
        pos = end + 1;
        const size_t from = line.find_first_not_of(" \t\r");
        if (from == std::string::npos) continue;  // a blank line
        const size_t to = line.find_last_not_of(" \t\r");
        return line[from] == '[' && line[to] == ']' ? FileKind::kNotes : FileKind::kOther;
    }
    return FileKind::kOther;
}

// The notes file of a clone file: beside the file itself, under its name with ".mem". A clone
// file reached through a symbolic link (or a chain of them) is the file the link ends at, which
// a save writes and an open reads; the link's own folder has nothing to do with it. `path`
// itself when the chain cannot be followed (a loop: the save or open fails and says so).
std::string NotesFileOf(const std::string& path) {
    return WithExtension(SaveTarget(path).value_or(path), ".mem");
}

// True when saving to `path` would write the clone data into the file the notes are written
// to: the notes file, followed through its links, is the very file the save replaces.
bool NotesFileIsTheFile(const std::string& path) {
    const std::optional<std::string> target = CanonicalSaveTarget(path);
    return target && CanonicalSaveTarget(NotesFileOf(path)) == target;
}

void ShowDocumentWarning(QWidget* owner, const std::string& text) {
    ShowOwnedMessage(owner, text, LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconWarning | mb::kTopmost);
}

// A folder made when missing, user-only when made here.
bool MakeFolder(const QString& path) {
    if (QDir(path).exists()) return true;
    if (!QDir().mkpath(path)) return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

}  // namespace

void cuiMain::SetViewTypeNibble(cmcEeprom& image) const {
    if (image.IsValidAddress(kViewTypeByte))
        image.SetByte(kViewTypeByte, static_cast<uint8_t>((ViewType() << 4) | (image.GetByte(kViewTypeByte) & 0x0F)));
}

void cuiMain::DocumentFromDefault() {
    Document.Assign(Default);
    Second.Assign(Default);
    InsertExtendedImage(Document);
    PrepareNewImage(Document);
    SetViewTypeNibble(Document);
    pack::PackImage(Document, pack::HostPackContext());
    pack::PackImage(Second, pack::HostPackContext());
}

void cuiMain::SetUpCloneFile(cmcKpdFile& file, cmcEeprom* image) {
    file.SetImage(image);
    file.SetModelCode(ModelCode);
    file.SetSubCode(SubCode);
    file.SetMapRev(3);
    file.SetAdrBit(32);
    file.SetMapRevCheck([](int map_rev) { return map_rev < 4; });
    file.SetHeaderCheck([this](int model, int sub, int& error) { return MatchModel(model, sub, &error); });
}

std::string cuiMain::DocumentComment(int field, char other_high) const {
    std::string comment;
    for (const int at : {kCommentLine1, kCommentLine2}) {
        std::string part;
        for (int i = 0; i < field; ++i) {
            const uint8_t b = Document.IsValidAddress(at + i) ? Document.GetByte(at + i) : 0;
            part += (b >= 32 && b <= 126) ? static_cast<char>(b) : b >= 0x7F ? other_high : ' ';
        }
        TrimRight(part);
        comment += part;
    }
    TrimRight(comment);
    return comment;
}

int cuiMain::AskSaveChanges(bool save_as) {
    CloseCellEditors();
    if (Modified == 0) return kIdYes;
    const std::string text =
        save_as ? LookupTextBlock("GI_Mess_Confirm_WriteAnother")
                : FormatTextArgs(LookupTextBlock("GI_Mess_Confirm_WriteFile"), {FileNamePart(GetDocumentFileName())});
    int answer = ShowAppMessage(text, LookupText("GI_Sys_AppTitle", 0), mb::kYesNoCancel | mb::kIconWarning | mb::kTopmost);
    if (answer == kIdYes) {
        const int result = (IsUntitled() || save_as) ? SaveDocumentAsDialogOp() : SaveDocumentOp(GetDocumentFileName());
        if (result != 0) answer = kIdCancel;
    }
    return answer;
}

int cuiMain::NewDocumentOp() {
    if (AskSaveChanges(false) == kIdCancel) return 1;
    DocumentFromDefault();
    Pristine = 1;
    TakeCompareCopy();
    SetDocumentFileName({});
    CloseSheet();
    InitDigStatusSavedFields();
    for (int bank = 0; bank < 8; ++bank) {
        std::string caption = FormatBankCaption(Document, bank);
        if (caption.size() > 25) caption.resize(25);
        TheEvMan().PostWithText(ev::SetNodeCaption, 0, bank, caption);
    }
    AdjustDataShown = 0;
    RebuildTree();
    SetRoamEdit(false);
    TheEvMan().Send(ev::DropMchContext);
    return 1;
}

int cuiMain::OpenDocumentDialogOp() {
    CloseCellEditors();
    FileDialogRequest request = ExchangeDialogRequest(FileDialogKind::kOpen, "GI_Sys_Dialog_FOpen");
    request.owner = MainForm;
    request.folder = last_folder_;
    const std::optional<std::string> path = AskFilePath(request);
    return path ? OpenDocumentOp(*path, false) : 1;
}

int cuiMain::OpenDocumentOp(const std::string& path, bool as_untitled) {
    if (AskSaveChanges(path == GetDocumentFileName()) == kIdCancel) return 1;
    cmcEeprom working;
    working.SetSize(Document.Size());
    int result = 0;
    {
        WaitCursor wait;
        cmcKpdFile file;
        SetUpCloneFile(file, &working);
        const CloneAddressRanges ranges = NewAddressRanges(3);
        int code = kKpdOk;
        if (file.LoadFromFile(path, nullptr) != kKpdOk) {
            result = 1;
        } else if (CheckCloneHeader(working, false) != 0) {
            code = kKpdData;
        } else if (IsNewerDataLocked(working)) {
            code = kKpdNewer;
        } else {
            code = file.CheckCoverageUsedAreas(&ranges);
        }
        if (code != kKpdOk) {
            ShowKpdFileError(code);
            result = 1;
        }
        if (result == 0) {
            Document.Assign(Default);
            InsertExtendedImage(Document);
            pack::PackImage(Document, pack::HostPackContext());
            if (as_untitled) {
                SetDocumentFileName({});
            } else {
                last_folder_ = FolderOf(path);
                if (indEnviron* env = Environ()) {
                    env->CurrentDirectory = last_folder_;
                    env->RecentFiles.AddToTop(path);
                }
                SetDocumentFileName(path);
            }
            CopyReceivedImage(&Document, &working);
            CopyReceivedImage(&Second, &working);
            ApplyImageOptions(Document);
            // The packed area still holds the file's packing, which need not be ours (another
            // packer, free space as the radio left it). Cells pack the document as they draw:
            // packed here, the compare copy is what they leave, and only an edit changes it.
            pack::PackImage(Document, pack::HostPackContext());
            Pristine = 0;
            TakeCompareCopy();
            InitDigStatusSavedFields();
            CloseSheet();
            TheEvMan().Send(ev::UpdateTree);
            TheEvMan().Send(ev::DropMchContext);
        }
        if (indEnviron* env = Environ(); env && Document.IsValidAddress(kViewTypeByte))
            env->ViewType = Document.GetByte(kViewTypeByte) >> 4;
    }
    SetRoamEdit(false);
    AdjustDataShown = 0;
    RebuildTree();
    // The notes of the file come with it, only when it was opened.
    if (result == 0) {
        TakeMemoCompanion(NotesFileOf(path));
        if (indEnviron* env = Environ()) env->View.MemoSection = "CL_Null";
    }
    return result;
}

// The notes beside an opened clone file become the memo file. Only a readable notes file is
// taken: a clone file (the opened file itself, when it ends in ".mem"), a folder, a named
// pipe, a file far too large or an unreadable file is left alone with a message saying why,
// and the open stands without notes: the notes of the file opened before do not stay, nor do
// the notes kept from their refused stores (ReplaceMemos). With no companion at all the notes
// stay as they are. When the memo file cannot be written, the store holds the notes taken (or
// none) in its place until it can: the notes of the file opened before are never shown,
// stored into or copied beside a clone file again (WriteMemoCompanion), and no box more is
// shown here.
void cuiMain::TakeMemoCompanion(const std::string& companion) {
    const ReadFileResult file = ReadOutsideFile(companion, kMaxMemoFileSize);
    const char* refusal = nullptr;
    switch (file.status) {
        case ReadFileStatus::kMissing:
            return;
        case ReadFileStatus::kOk:
            if (KindOfFile(file.bytes) == FileKind::kCloneFile) refusal = "GI_Mess_FileErr_MemIsClone";
            break;
        case ReadFileStatus::kNotRegular:
            refusal = "GI_Mess_FileErr_MemNotRegular";
            break;
        case ReadFileStatus::kTooLarge:
            refusal = "GI_Mess_FileErr_MemTooLarge";
            break;
        default:
            refusal = "GI_Mess_FileErr_MemUnreadable";
            break;
    }
    if (refusal != nullptr) {
        // The size limit is named where the text asks for it.
        const std::string limit = std::to_string(kMaxMemoFileSize >> 20) + " MiB";
        ShowDocumentWarning(MainForm, FormatTextArgs(LookupTextBlock(refusal), {companion, limit}));
        ClearMemos();
        return;
    }
    ReplaceMemos(file.bytes);
}

// Copies the memo file beside a saved clone file. A file of that name that is not a notes
// file (nor empty) is never written over.
void cuiMain::WriteMemoCompanion(const std::string& memo, const std::string& companion) {
    const ReadFileResult existing = ReadOutsideFile(companion, kMaxMemoFileSize);
    const bool replaceable =
        existing.status == ReadFileStatus::kMissing ||
        (existing.status == ReadFileStatus::kOk &&
         (existing.bytes.empty() || KindOfFile(existing.bytes) == FileKind::kNotes));
    if (!replaceable && existing.status != ReadFileStatus::kCannotOpen && existing.status != ReadFileStatus::kReadError) {
        ShowDocumentWarning(MainForm, FormatTextArgs(LookupTextBlock("GI_Mess_FileErr_MemForeign"), {companion}));
        return;
    }
    // Only a memo file that holds the notes in use is copied: while the notes taken at open are
    // held in its place (it could not be written), it still holds another file's notes.
    const std::optional<std::string> notes =
        replaceable && FlushMemos() ? ReadRegularFile(memo, kMaxMemoFileSize) : std::nullopt;
    if (!replaceable || !notes || WriteFileAtomically(companion, *notes, 0600) != AtomicWriteResult::kOk)
        // The clone file was saved: the box speaks of the notes only, without the headline of a
        // clone file that failed.
        ShowDocumentWarning(MainForm, LookupTextBlock("GI_Mess_FileErr_MemFileOpen"));
}

int cuiMain::SaveDocumentAsDialogOp() {
    FileDialogRequest request = ExchangeDialogRequest(FileDialogKind::kSave, "GI_Sys_Dialog_FOpen");
    request.owner = MainForm;
    request.folder = last_folder_;
    request.file_name = FileNamePart(GetDocumentFileName());
    const std::optional<std::string> path = AskFilePath(request);
    return path ? SaveDocumentOp(*path) : 1;
}

int cuiMain::SaveDocumentOp(const std::string& path) {
    CloseCellEditors();
    // The notes go beside the file written under its name with ".mem": that must not be the file.
    if (NotesFileIsTheFile(path)) {
        ShowDocumentWarning(MainForm, LookupTextBlock("GI_Mess_FileErr_MemSelfName"));
        return 1;
    }
    cmcEeprom working(Document);
    ConvertImageForFile(working, 1);
    pack::PackImage(working, pack::HostPackContext());
    if (!ConfirmProfilesDropped(true)) return 1;
    int result = 0;
    {
        WaitCursor wait;
        cmcKpdFile file;
        SetUpCloneFile(file, &working);
        file.SetComment(DocumentComment(8, '?'));
        file.SetSaveKind(0);
        ModelInfoReply.fill(0);
        radio_name_.clear();
        result = file.SaveToFile(path, NewAddressRanges(2)) == kKpdOk ? 0 : 1;
    }
    if (result != 0) return 1;
    last_folder_ = FolderOf(path);
    indEnviron* env = Environ();
    if (env) {
        env->CurrentDirectory = last_folder_;
        env->RecentFiles.AddToTop(path);
    }
    SetDocumentFileName(path);
    Pristine = 0;
    TheEvMan().SendText(ev::StoreMemo, "");
    MemoCompanionName = NotesFileOf(path);
    if (env && !env->View.MemoFilePath.empty()) WriteMemoCompanion(env->View.MemoFilePath, MemoCompanionName);
    TakeCompareCopy();
    return 0;
}

void cuiMain::EnsureAutoSaveFolder() {
    indEnviron* env = Environ();
    if (env == nullptr) return;
    if (!env->AutoSaveFolder.empty()) {
        if (QDir(QString::fromStdString(env->AutoSaveFolder)).exists()) return;
        ShowAppMessage(LookupTextBlock("GI_Mess_AutoSaveList_AccessFailed"), LookupText("GI_Sys_AppTitle", 0),
                       mb::kOk | mb::kIconWarning | mb::kTopmost);
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return;
    const QString parent = QDir(documents).filePath(kAutoSaveParent);
    const QString folder = QDir(parent).filePath(kAutoSaveFolderName);
    MakeFolder(parent);
    MakeFolder(folder);
    const std::string setting = folder.toStdString() + "/";
    if (datAutoSaveList* list = TheAutoSaveList())
        list->SetFolder(setting);
    else
        env->AutoSaveFolder = setting;
}

void cuiMain::AutoSaveImage(int after_write) {
    EnsureAutoSaveFolder();
    const std::string esn = FormatRadioEsn();
    if (esn.empty()) return;
    const std::string name = esn + ".kpx";
    CloseCellEditors();
    cmcEeprom working(Document);
    ConvertImageForFile(working, 1);
    pack::PackImage(working, pack::HostPackContext());
    WaitCursor wait;
    cmcKpdFile file;
    SetUpCloneFile(file, &working);
    file.SetComment(DocumentComment(kCommentLineSize, ' '));
    if (after_write != 0) {
        file.SetSaveKind(MakerModeOn != 0 ? 3 : 2);
    } else {
        radio_name_ = ReadAutoSaveRadioName(esn);
        if (radio_name_.size() > kRadioNameMax) radio_name_.resize(kRadioNameMax);
        file.SetSaveKind(1);
    }
    const indEnviron* env = Environ();
    const QString folder = QString::fromStdString(env ? env->AutoSaveFolder : std::string());
    if (folder.isEmpty() || !MakeFolder(folder)) return;
    file.SaveToFile(QDir(folder).filePath(QString::fromStdString(name)).toStdString(), NewAddressRanges(2));
    if (datAutoSaveList* list = TheAutoSaveList()) list->ReloadRequested = 1;
}

void cuiMain::ShowAutoSaveList() {
    EnsureAutoSaveFolder();
    RunAutoSaveList(MainForm, LookupText("GI_Sys_AppTitle"), TheGTex(), "GI_Sheet_AutoSaveList", TreeImages());
}
