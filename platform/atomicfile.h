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
    kNotRegular,    // the file there is a folder, FIFO, device or socket: nothing was written
};

// Writes `content` as the file `path`. A path that is a symbolic link is written through: the
// file the link (or chain of links) ends at is replaced, from a temporary file beside it, and
// the link stays. Only a regular file, or a name that does not exist yet, at the end of the
// chain is written: anything else there is refused before a file is made or removed. The new
// file gets `mode` when given, else the old file's permissions, else those the process's umask
// gives a new file, never with the set-user-ID or set-group-ID bit;
// the temporary file is user-only until just before it takes the file's place. Temporary files
// of earlier saves into the folder that were left behind (by a save that was killed) are
// removed first.
AtomicWriteResult WriteFileAtomically(const std::string& path, const std::string& content,
                                      std::optional<mode_t> mode = std::nullopt);

// The file a save to `path` writes: `path` itself, or when it is a symbolic link the path the
// link (or chain of links) ends at, whether that exists yet or not; a relative link is read from
// the link's folder. None for a loop, a chain longer than the system follows (40 links) or a
// link that cannot be read.
std::optional<std::string> SaveTarget(const std::string& path);

// SaveTarget with the links of its folder resolved too (when the folder exists), so that two
// names that a save would write into the same file give the same text.
std::optional<std::string> CanonicalSaveTarget(const std::string& path);

// A name to keep a file aside under: "<path><suffix>", or when that names something already
// "<path><suffix>2", "<path><suffix>3" ... up to "<path><suffix>99" (the last when all are taken).
std::string UnusedSideName(const std::string& path, const std::string& suffix);

// True for the name of a save's temporary file (".<name>" + a fixed marker + six characters).
bool IsAtomicTempName(const std::string& name);

// Writes all of `data` to `fd`, going on after interrupted or partial writes.
bool WriteAllToFd(int fd, const std::string& data);
