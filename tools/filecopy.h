// Copying files for a window that asked for them (the auto-save list's Copy all and Import):
// each file is read whole and written to a temporary file beside its target, flushed and
// renamed over it, so a target is either untouched or the whole copy. An existing target is
// only replaced after the question Yes / Yes to all / No / Cancel; a file copied onto itself
// is skipped; failed copies are reported once, by name, at the end; a long run shows its
// progress and may be cancelled.
#pragma once

#include <string>
#include <vector>

class QWidget;

struct FileCopyJob {
    std::string source;  // the file to copy
    std::string target;  // the path it is copied to (folder + name)
};

struct FileCopyResult {
    int copied = 0;                    // targets written
    std::vector<std::string> failed;   // sources that could not be copied
    bool cancelled = false;            // the user stopped the run (Cancel or the progress window)
};

// Copies the files in order with `owner` owning the questions and messages. The overwrite
// question is "GI_Mess_AutoSaveList_Overwrite" (%s the target's name), the failure message
// "GI_Mess_AutoSaveList_CopyFailed" (%s the names, one a line).
FileCopyResult CopyFilesAsking(QWidget* owner, const std::vector<FileCopyJob>& jobs);

// How many files make the progress window appear.
constexpr int kCopyProgressThreshold = 20;
