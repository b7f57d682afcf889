// Reading a whole small file from outside: only a regular file is read (a FIFO or device could
// block or never end), and only up to a size limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Why a file from outside was or was not read.
enum class ReadFileStatus {
    kOk,
    kMissing,     // no file of that name
    kCannotOpen,  // it exists but cannot be opened (no permission ...)
    kNotRegular,  // a folder, a FIFO, a device or a socket
    kTooLarge,    // more than the size limit
    kReadError,   // reading failed part way
};

struct ReadFileResult {
    ReadFileStatus status = ReadFileStatus::kCannotOpen;
    std::string bytes;  // the whole file when the status is kOk
};

// Reads the whole file; never waits on a FIFO.
ReadFileResult ReadOutsideFile(const std::string& path, size_t max_size);

// The file's bytes; none when it cannot be opened or read, is not a regular file, or holds
// more than `max_size` bytes.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t max_size);
