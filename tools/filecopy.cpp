/*
 * Works through copy jobs one at a time: a job whose source and target are the same file is passed
 * over, an existing target leads to a question, and what remains is read whole and written
 * atomically. "Yes to all" holds for the rest of the run, while Cancel ends it and keeps the
 * copies already made. Failures are gathered during the loop and shown after it, so one bad file
 * does not stop the others.
 */
#include "tools/filecopy.h"

#include <sys/stat.h>

#include <QApplication>
#include <QProgressDialog>
#include <memory>

#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/textutil.h"
#include "platform/atomicfile.h"
#include "platform/readfile.h"

namespace {

// Larger files are not clone files; they are refused rather than read into memory.
constexpr size_t kMaxCopySize = size_t(64) << 20;

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares device and inode, so two spellings of a path, or a link and its file, count as one.
// When either path cannot be examined the answer is false and the job goes on.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// lstat looks at the link itself, so a symbolic link that points nowhere still counts as existing
// and leads to the question.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool CopyOne(const FileCopyJob& job) {
    const std::optional<std::string> bytes = ReadRegularFile(job.source, kMaxCopySize);
    if (!bytes) return false;
    struct stat st {};
    std::optional<mode_t> mode;
    // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644. If stat
    // fails, mode stays empty.
    if (::stat(job.source.c_str(), &st) == 0) mode = st.st_mode & 07777;
    return WriteFileAtomically(job.target, *bytes, mode) == AtomicWriteResult::kOk;
}

}  // namespace

FileCopyResult CopyFilesAsking(QWidget* owner, const std::vector<FileCopyJob>& jobs) {
    FileCopyResult result;
    const std::string caption = LookupText("GI_Sys_AppTitle", 0);
    std::unique_ptr<QProgressDialog> progress;
    if (static_cast<int>(jobs.size()) >= kCopyProgressThreshold) {
        progress = std::make_unique<QProgressDialog>(QString::fromStdString(LookupText("GI_Mess_AutoSaveList_Copying", 0)),
                                                     QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 1)),
                                                     0, static_cast<int>(jobs.size()), owner);
        progress->setWindowTitle(QString::fromStdString(caption));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
    }
    bool replace_all = false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (progress) {
            // The value is the number of jobs already dealt with. On a modal progress dialog
            // setValue also processes pending events, which lets a click on Cancel reach the test
            // below.
            progress->setValue(static_cast<int>(i));
            if (progress->wasCanceled()) {
                result.cancelled = true;
                break;
            }
        }
        const FileCopyJob& job = jobs[i];
        // Tested before the question, so the user is not asked about replacing a file with itself.
        if (SameFile(job.source, job.target)) continue;
        if (Exists(job.target) && !replace_all) {
            const int answer = ShowOwnedMessage(
                owner, FormatTextArgs(LookupTextBlock("GI_Mess_AutoSaveList_Overwrite"), {BaseName(job.target)}), caption,
                mb::kYesAllNoCancel | mb::kIconQuestion | mb::kTopmost);
            if (answer == kIdCancel) {
                result.cancelled = true;
                break;
            }
            // No skips just this job, which then counts neither as copied nor as failed.
            if (answer == kIdNo) continue;
            if (answer == kIdYesToAll) replace_all = true;
        }
        if (CopyOne(job)) {
            ++result.copied;
        } else {
            result.failed.push_back(job.source);
        }
    }
    if (progress) progress->setValue(static_cast<int>(jobs.size()));
    if (!result.failed.empty()) {
        std::string names;
        for (const std::string& f : result.failed) names += (names.empty() ? "" : "\n") + BaseName(f);
        ShowOwnedMessage(owner, FormatTextArgs(LookupTextBlock("GI_Mess_AutoSaveList_CopyFailed"), {names}), caption,
                         mb::kOk | mb::kIconError | mb::kTopmost);
    }
    return result;
}
