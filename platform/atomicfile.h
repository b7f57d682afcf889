// Replacing a file so that it is either the old file or the whole new one: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the temporary file is then
// renamed over the old one. A failed write leaves the old file untouched.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

enum class AtomicWriteResult {
    kOk,
    kCannotCreate,  // the temporary file could not be made (no folder, no right to write there)
    kWriteFailed,   // writing, flushing or renaming failed; nothing was changed
};

// Writes `content` as the file `path`. The new file gets `mode` when given, else the old
// file's permissions, else those the process's umask gives a new file.
AtomicWriteResult WriteFileAtomically(const std::string& path, const std::string& content,
                                      std::optional<mode_t> mode = std::nullopt);

// Writes all of `data` to `fd`, going on after interrupted or partial writes.
bool WriteAllToFd(int fd, const std::string& data);
