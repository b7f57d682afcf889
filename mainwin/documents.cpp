// The document's life: new, open and save with the question before losing changes, the memo
// companion beside each clone file, and the auto-save copy of every image read from or written
// to a radio.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fstream>
#include <iterator>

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

// Copies a file over another through a temporary file in the target's folder (user-only).
bool CopyFileReplacing(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return WriteFileAtomically(to, bytes, 0600) == AtomicWriteResult::kOk;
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
        const std::string companion = WithExtension(path, ".mem");
        if (QFileInfo::exists(QString::fromStdString(companion))) {
            const std::string memo = EnsureMemoFile();
            if (!memo.empty()) CopyFileReplacing(companion, memo);
        }
        if (indEnviron* env = Environ()) env->View.MemoSection = "CL_Null";
    }
    return result;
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
    MemoCompanionName = WithExtension(path, ".mem");
    if (env && !env->View.MemoFilePath.empty() && !CopyFileReplacing(env->View.MemoFilePath, MemoCompanionName))
        ShowOwnedMessage(MainForm,
                         FormatTextArgs("%s\n\n%s", {LookupTextBlock("GI_Mess_FileErr_Headline"),
                                                     LookupTextBlock("GI_Mess_FileErr_MemFileOpen")}),
                         LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconWarning | mb::kTopmost);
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
