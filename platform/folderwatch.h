// A change watch on one folder (not its subfolders) through inotify: it is signalled when a
// file in the folder is created, deleted, renamed or written, or the folder itself goes away.
// It is polled, never waited on: each look drains what has come so far, says whether anything
// came, and leaves the watch armed for the next change.
#pragma once

#include <string>

class FolderWatch {
public:
    FolderWatch() = default;
    // Starts watching `folder`; the watch is invalid when the folder does not exist or cannot
    // be watched.
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    FolderWatch(FolderWatch&& other) noexcept;
    FolderWatch& operator=(FolderWatch&& other) noexcept;

    bool IsValid() const { return fd_ >= 0; }
    // True when the watch is valid and something changed since the last look; never waits.
    bool Changed();
    void Close();

private:
    int fd_ = -1;
};
