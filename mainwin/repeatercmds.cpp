// The repeater-settings window's Load and Save and the key-load window's key files: dialogs,
// the clone file of a repeater list and the document's list rebuilt from it.
#include <QApplication>
#include <QFileInfo>

#include "cells/editsupport.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "image/kpdfile.h"
#include "image/pack.h"
#include "mainwin/cuiMain.h"
#include "mainwin/filehelpers.h"
#include "mainwin/repeaterfile.h"
#include "platform/filedialog.h"
#include "tools/exchangefile.h"
#include "tools/toolwindows.h"

namespace {

// The slash is added only where it is missing, so "/data" and "/data/" both give "/data/Untitled".
// An empty folder gives "/Untitled".
std::string UntitledIn(const std::string& folder) {
    std::string name = folder;
    if (name.empty() || name.back() != '/') name += '/';
    return name + "Untitled";
}

}  // namespace

// An empty RepeaterFileName stands for "no file yet". The substitute is built anew on each call,
// so it follows last_folder_.
std::string cuiMain::GetRepeaterFileName() const {
    return RepeaterFileName.empty() ? UntitledIn(last_folder_) : RepeaterFileName;
}

std::string cuiMain::GetKeyFileName() const { return KeyFileName.empty() ? UntitledIn(last_folder_) : KeyFileName; }

namespace {

// Starts from the request prepared for this kind and text key, then fills in the owner, start
// folder and proposed name. The callers take an empty result as "no file chosen" and return 1
// without reading or writing a file.
std::optional<std::string> AskPath(FileDialogKind kind, const char* key, QWidget* owner, const std::string& folder,
                                   const std::string& name) {
    FileDialogRequest request = ExchangeDialogRequest(kind, key);
    request.owner = owner;
    request.folder = folder;
    request.file_name = name;
    return AskFilePath(request);
}

}  // namespace

void cuiMain::ShowRepeaterSetWindow(const cmcCellCapsule& capsule, int list_kind) {
    OpenRepeaterSetWindow(MainForm, TreeImages(), capsule, list_kind);
}

void cuiMain::ShowModelImageWindow(const cmcCellCapsule& capsule) {
    OpenModelImageWindow(MainForm, TreeImages(), capsule);
}

void cuiMain::ShowKeyLoadWindow(const cmcCellCapsule& capsule) { OpenKeyLoadWindow(MainForm, TreeImages(), capsule); }

int cuiMain::OpenRepeaterFileOp(int list_kind) {
    const auto path = AskPath(FileDialogKind::kOpen, "GI_Sys_Dialog_FOpenRpt", MainForm, last_folder_, {});
    return path ? ReadRepeaterFile(*path, list_kind) : 1;
}

// The dialog gets folder and name separately, so the full path is cut to its name part and
// last_folder_ supplies the folder.
int cuiMain::SaveRepeaterFileOp(int list_kind) {
    const auto path = AskPath(FileDialogKind::kSave, "GI_Sys_Dialog_FOpenRpt", MainForm, last_folder_,
                              FileNamePart(GetRepeaterFileName()));
    return path ? WriteRepeaterFile(*path, list_kind) : 1;
}

int cuiMain::OpenKeyFileOp() {
    const auto path = AskPath(FileDialogKind::kOpen, "GI_Sys_Dialog_FOpenKey", MainForm, last_folder_, {});
    return path ? ReadKeyFile(*path) : 1;
}

int cuiMain::SaveKeyFileOp() {
    const auto path = AskPath(FileDialogKind::kSave, "GI_Sys_Dialog_FOpenKey", MainForm, last_folder_,
                              FileNamePart(GetKeyFileName()));
    return path ? WriteKeyFile(*path) : 1;
}

// Returns 0 when the file was written and 1 otherwise. The folder and the file name are remembered
// only after success, so a failed save leaves the earlier ones in force.
int cuiMain::WriteRepeaterFile(const std::string& path, int list_kind) {
    const ChKind kind = static_cast<ChKind>(list_kind);
    const int bank = QueryCurrentBank();
    // The file is built in a copy of the document: the document itself never changes.
    cmcEeprom working(Document);
    // The list is collected into its own buffer first and then laid over the start of the copy,
    // because the small file layout begins at address 0.
    const std::vector<uint8_t> data = rptfile::BuildRepeaterFileData(working, bank, kind);
    working.WriteBlock(0, data.data(), static_cast<int>(data.size()));
    cmcKpdFile file;
    file.SetImage(&working);
    file.SetModelCode(rptfile::kModelCode);
    file.SetSubCode(0);
    file.SetMapRev(4);
    file.SetAdrBit(16);
    file.SetComment("Repeater Data");
    // The prepared range covers the header, so its end moves by the entry bytes alone. Three
    // entries make 38 bytes of data, and the end moves by 38 - 8 = 30.
    CloneAddressRanges ranges = NewAddressRanges(6);
    ranges[0].last += static_cast<int>(data.size()) - rptfile::kHeaderSize;
    int result;
    {
        WaitCursor wait;
        result = file.SaveToFile(path, ranges) == kKpdOk ? 0 : 1;
    }
    if (result == 0) {
        last_folder_ = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
        SetRepeaterFileName(path);
    }
    return result;
}

// Loads into a separate image and rebuilds the bank's list from it, so a file that cannot be read
// leaves the document as it was.
int cuiMain::ReadRepeaterFile(const std::string& path, int list_kind) {
    const ChKind kind = static_cast<ChKind>(list_kind);
    cmcEeprom loaded;
    loaded.SetSize(Document.Size());
    cmcKpdFile file;
    file.SetImage(&loaded);
    file.SetModelCode(rptfile::kModelCode);
    file.SetSubCode(0);
    // Both layouts are let through here. ReadFileList later picks the header form by the same
    // number.
    file.SetMapRevCheck([](int map_rev) { return map_rev == 3 || map_rev == 4; });
    int result = 0;
    {
        // The block ends the wait cursor before a message box can appear.
        WaitCursor wait;
        if (file.LoadFromFile(path, nullptr) != kKpdOk) return 1;
    }
    last_folder_ = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    SetRepeaterFileName(path);
    // Only the older form is checked for coverage here, before its fixed header and entry places
    // are read.
    if (file.GetMapRev() == 3) {
        const CloneAddressRanges ranges = NewAddressRanges(5);
        if (const int code = file.CheckCoverage(&ranges); code != kKpdOk) {
            ShowKpdFileError(code);
            return 1;
        }
    }
    const int bank = QueryCurrentBank();
    int old_count = 0, new_count = 0;
    // A refusal comes before the first change to the document, so there is nothing to undo; the
    // message belongs to the front window, or to the main form when there is none.
    if (!rptfile::ApplyRepeaterFile(Document, Default, loaded, file.GetMapRev(), kind, bank, &old_count,
                                    &new_count)) {
        QWidget* owner = FrontmostProgramWindow();
        ShowOwnedMessage(owner ? owner : MainForm.data(), LookupText("GI_AppMess_ChErr_Overflow", 0),
                         LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconError);
        return result;
    }
    // Packing comes before the events, so that their receivers find the list in its final state.
    pack::PackImage(Document, pack::HostPackContext());
    // Only the difference is announced: 12 entries replaced by 9 send RowsDeleted with 3. Equal
    // counts send neither row event, but the contents may still differ, so RepaintAll follows in
    // either case.
    if (new_count < old_count) TheEvMan().Send(ev::RowsDeleted, old_count - new_count);
    if (new_count > old_count) TheEvMan().Send(ev::RowsInserted, new_count - old_count);
    MarkModified();
    TheEvMan().Send(ev::RepaintAll);
    TheEvMan().Send(ev::RewriteSheetTitle);
    return result;
}
