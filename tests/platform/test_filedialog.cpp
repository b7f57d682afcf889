// The file-dialog service: scripted answers, the save questions through the message boxes,
// and the Qt dialog built from a request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>

#include "platform/filedialog.h"
#include "platform/messagebox.h"

namespace {

// Each test gets a fresh folder and fresh scripts. The scripted objects are not passed to the
// calls under test; their existence is enough to make them answer in the user's place.
class FileDialogs : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    void Touch(const std::string& path, mode_t mode = 0644) {
        // The file is written first and given its mode after, so a read-only one can still be
        // filled. chmod also sets the exact bits, whatever the umask.
        std::ofstream(path) << "x";
        ::chmod(path.c_str(), mode);
    }
    // Folder and file name stay unset, so what a second showing carries there comes from the path
    // chosen in the first.
    FileDialogRequest Save() const {
        FileDialogRequest r;
        r.kind = FileDialogKind::kSave;
        r.filter = "Call list (*.tsv)";
        r.default_suffix = "tsv";
        return r;
    }

    QTemporaryDir dir_;
    ScriptedFileDialogs dialogs;
    ScriptedMessageBoxes boxes;
};

TEST_F(FileDialogs, ScriptedAnswersAndCancel) {
    dialogs.Answer("/a/b.tsv");
    dialogs.AnswerMany({"/a/1", "/a/2"});
    FileDialogRequest open;
    open.folder = "/a";
    EXPECT_EQ(AskFilePath(open), std::optional<std::string>("/a/b.tsv"));
    open.kind = FileDialogKind::kOpenMany;
    EXPECT_EQ(ShowFileDialog(open), (std::vector<std::string>{"/a/1", "/a/2"}));
    // Both answers are used up by the calls above, as each serves one showing. The cancelled
    // showing is still recorded, hence three below.
    EXPECT_EQ(AskFilePath(open), std::nullopt);  // script used up: cancelled
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    EXPECT_EQ(dialogs.Shown()[0].folder, "/a");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FileDialogs, SaveAsksBeforeReplacingAndShowsTheDialogAgainOnNo) {
    const std::string existing = Path("old.tsv");
    Touch(existing);
    dialogs.Answer(existing);
    dialogs.Answer(existing);
    boxes.Answer(kIdNo);
    boxes.Answer(kIdYes);
    // One call runs through both rounds: the path with No, then the same path with Yes.
    EXPECT_EQ(AskFilePath(Save()), std::optional<std::string>(existing));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].text.find(existing), std::string::npos);
    // The low four bits hold the button set; the mask keeps other flags out of the comparison.
    EXPECT_EQ(boxes.Shown()[0].flags & 0xF, mb::kYesNo);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    // Shown again in the chosen folder with the chosen name.
    EXPECT_EQ(dialogs.Shown()[1].folder, dir_.path().toStdString());
    EXPECT_EQ(dialogs.Shown()[1].file_name, "old.tsv");
}

TEST_F(FileDialogs, SaveOfANewFileAsksNothing) {
    dialogs.Answer(Path("new.tsv"));
    EXPECT_EQ(AskFilePath(Save()), std::optional<std::string>(Path("new.tsv")));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FileDialogs, SaveRefusesAReadOnlyFile) {
    const std::string locked = Path("locked.tsv");
    Touch(locked, 0444);
    dialogs.Answer(locked);
    // The refusal offers only OK and leads back to the dialog, so a second answer is needed to end
    // the call.
    dialogs.Cancel();
    EXPECT_EQ(AskFilePath(Save()), std::nullopt);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].flags & 0xF, mb::kOk);
    EXPECT_EQ(dialogs.Shown().size(), 2u);
}

// The Qt dialog takes the request's filter, suffix, folder and proposed name; closing it cancels.
TEST(QtFileDialog, BuiltFromTheRequest) {
    QTemporaryDir dir;
    FileDialogRequest r;
    r.kind = FileDialogKind::kSave;
    r.filter = "Call list (*.tsv)";
    r.default_suffix = "tsv";
    r.folder = dir.path().toStdString();
    r.file_name = "radio_CallList.tsv";
    QStringList filters;
    QString suffix;
    QString folder;
    bool seen = false;
    // Show blocks in the dialog's own event loop, so the check is queued beforehand and runs
    // inside that loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d == nullptr) return;
        seen = true;
        // The values are copied out while the dialog is open, for comparison after Show has
        // returned.
        filters = d->nameFilters();
        suffix = d->defaultSuffix();
        folder = d->directory().absolutePath();
        d->resize(640, 400);
        d->grab().save(QDir(QStringLiteral(PQ_BIN_DIR)).filePath(QStringLiteral("../tests/filedialog.png")));
        // Rejecting ends the modal loop, so Show returns, and with an empty list.
        d->reject();
    });
    QtFileDialogBackend backend;
    EXPECT_TRUE(backend.Show(r).empty());
    // Without this stop, a dialog that was not found would show up as three confusing mismatches
    // against empty values.
    ASSERT_TRUE(seen);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Call list (*.tsv)")});
    EXPECT_EQ(suffix, QStringLiteral("tsv"));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
}

}  // namespace
