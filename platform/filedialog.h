// File dialogs behind a service that tests script, as the message boxes are: open one file,
// open several, save (with the question before replacing a file) and choose a folder. The Qt
// backend shows a QFileDialog; ScriptedFileDialogs records each request and answers from a
// script, cancelling once the script is used up.
//
// The service itself asks the save dialog's questions through the message-box service, so they
// are scripted like every other box: replacing an existing file (Yes/No; No shows the dialog
// again) and refusing a file that may not be written (OK; the dialog again).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

enum class FileDialogKind { kOpen, kOpenMany, kSave, kFolder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::kOpen;
    QWidget* owner = nullptr;
    std::string title;             // empty: the dialog's own title
    std::string filter;            // Qt's form: "Call list (*.tsv)", several joined with ";;"
    std::string default_suffix;    // added to a typed name without one ("tsv", no dot)
    std::string folder;            // the folder shown first
    std::string file_name;         // the name proposed (save) or preselected
    bool confirm_overwrite = true;  // save: ask before replacing an existing file
    bool refuse_read_only = true;   // save: refuse an existing file that may not be written
};

class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    // The chosen paths (one, or several for kOpenMany); none when cancelled.
    virtual std::vector<std::string> Show(const FileDialogRequest& request) = 0;
};

// Shows the dialog through the backend in force, with the save questions; the chosen paths,
// none when cancelled.
std::vector<std::string> ShowFileDialog(const FileDialogRequest& request);
// One path of a dialog of any kind but kOpenMany; none when cancelled.
std::optional<std::string> AskFilePath(const FileDialogRequest& request);

// Puts `backend` in force (nullptr: the Qt one); returns the previous one. The caller keeps it.
FileDialogBackend* SetFileDialogBackend(FileDialogBackend* backend);

// The Qt backend: a modal QFileDialog owned by the request's owner.
class QtFileDialogBackend : public FileDialogBackend {
public:
    std::vector<std::string> Show(const FileDialogRequest& request) override;
};

// A backend for tests: records every request and answers from a script; an empty answer (or a
// used-up script) is a cancel. Puts itself in force for its lifetime.
class ScriptedFileDialogs : public FileDialogBackend {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void Answer(const std::string& path) { answers_.push_back({path}); }
    void AnswerMany(std::vector<std::string> paths) { answers_.push_back(std::move(paths)); }
    void Cancel() { answers_.push_back({}); }
    const std::vector<FileDialogRequest>& Shown() const { return shown_; }
    std::vector<std::string> Show(const FileDialogRequest& request) override;

private:
    std::deque<std::vector<std::string>> answers_;
    std::vector<FileDialogRequest> shown_;
    FileDialogBackend* previous_ = nullptr;
};
