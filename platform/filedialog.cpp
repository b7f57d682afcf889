/*
 * Asks the user for file or folder paths through one process-wide backend, which is a Qt dialog
 * unless another is installed. An answer to a save request is checked against the disk first, and
 * a refused name brings the dialog back until a path is accepted or the user cancels. An empty
 * list means cancelled throughout. The scripted backend installs itself while it lives and answers
 * from a queue instead of showing anything.
 */
#include "platform/filedialog.h"

#include <unistd.h>

#include <QFileDialog>
#include <QStringList>
#include <sys/stat.h>

#include "platform/messagebox.h"

namespace {

// Null stands for the Qt backend. The pointer owns nothing, so an installed backend must outlive
// its use.
FileDialogBackend*& InstalledBackend() {
    static FileDialogBackend* backend = nullptr;
    return backend;
}

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "/a/b.txt" gives "b.txt", a path without a slash comes back whole, and "/a/" gives an empty
// name.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // For "/b.txt" the slash is at 0 and the cut would leave nothing, so the root is named
    // outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Exists(const std::string& path) {
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A file without any write permission counts as read-only even for a user who could write it.
bool IsReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // Mode 0444 has no bit in common with 0222 and is read-only even for root, whom access would
    // let through. Mode 0644 passes that test, but access fails for a user who is neither its
    // owner nor privileged.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// The question a save dialog asks before it gives a path back; true when the path may be used.
bool AcceptSavePath(const FileDialogRequest& request, const std::string& path) {
    if (!Exists(path)) return true;
    const std::string caption = request.title.empty() ? std::string("Save As") : request.title;
    // Comes before the overwrite question, so that nobody confirms replacing a file that is then
    // refused.
    if (request.refuse_read_only && IsReadOnly(path)) {
        MessageBoxRequest box{request.owner, path + "\nThis file is set read-only.\nTry again with a different file name.",
                              caption, mb::kOk | mb::kIconWarning, {}};
        ShowMessageBox(box);
        return false;
    }
    if (!request.confirm_overwrite) return true;
    MessageBoxRequest box{request.owner, path + " already exists.\nDo you want to replace it?", caption,
                          mb::kYesNo | mb::kIconWarning | mb::kDefButton2, {}};
    // Anything but Yes refuses the path and brings the save dialog back.
    return ShowMessageBox(box) == kIdYes;
}

}  // namespace

// Hands back the previous backend, possibly null, so that a caller can put it back later.
FileDialogBackend* SetFileDialogBackend(FileDialogBackend* backend) {
    FileDialogBackend* old = InstalledBackend();
    InstalledBackend() = backend;
    return old;
}

std::vector<std::string> ShowFileDialog(const FileDialogRequest& request) {
    static QtFileDialogBackend qt_backend;
    // A copy, because each refused name changes the folder and file name for the next round.
    FileDialogRequest current = request;
    for (;;) {
        FileDialogBackend* backend = InstalledBackend() != nullptr ? InstalledBackend() : &qt_backend;
        std::vector<std::string> paths = backend->Show(current);
        if (paths.empty() || current.kind != FileDialogKind::kSave) return paths;
        // Only the first path of a save is checked, so only that one is returned.
        paths.resize(1);
        if (AcceptSavePath(current, paths[0])) return paths;
        // Shown again where the refused name was chosen, with that name proposed.
        current.folder = FolderOf(paths[0]);
        // After "/tmp/a.txt" is refused, the dialog opens in "/tmp" with "a.txt" filled in.
        current.file_name = FileNameOf(paths[0]);
    }
}

std::optional<std::string> AskFilePath(const FileDialogRequest& request) {
    std::vector<std::string> paths = ShowFileDialog(request);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::vector<std::string> QtFileDialogBackend::Show(const FileDialogRequest& request) {
    QFileDialog dialog(request.owner);
    if (!request.title.empty()) dialog.setWindowTitle(Q(request.title));
    dialog.setDirectory(Q(request.folder));
    // The service asks about replacing files itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    switch (request.kind) {
        case FileDialogKind::kOpen:
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case FileDialogKind::kOpenMany:
            dialog.setFileMode(QFileDialog::ExistingFiles);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case FileDialogKind::kSave:
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            break;
        case FileDialogKind::kFolder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    if (request.kind != FileDialogKind::kFolder) {
        // "Text (*.txt);;All (*)" becomes two entries in the filter list.
        if (!request.filter.empty()) dialog.setNameFilters(Q(request.filter).split(QStringLiteral(";;")));
        // Qt adds the suffix to a name typed without one, so the overwrite check sees the name
        // that will be written.
        if (!request.default_suffix.empty()) dialog.setDefaultSuffix(Q(request.default_suffix));
    }
    if (!request.file_name.empty()) dialog.selectFile(Q(request.file_name));
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
    return paths;
}

ScriptedFileDialogs::ScriptedFileDialogs() {
    previous_ = SetFileDialogBackend(this);
}

// Restores what the constructor replaced, so nested objects must go in reverse order of their
// making.
ScriptedFileDialogs::~ScriptedFileDialogs() {
    SetFileDialogBackend(previous_);
}

std::vector<std::string> ScriptedFileDialogs::Show(const FileDialogRequest& request) {
    // Repeated rounds of a refused save are recorded too, and each takes its own answer.
    shown_.push_back(request);
    // With no answers left it acts like a cancel, which also ends the save loop.
    if (answers_.empty()) return {};
    std::vector<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}
