// Reading a whole small file from outside: only a regular file is read (a FIFO or device could
// block or never end), and only up to a size limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The file's bytes; none when it cannot be opened or read, is not a regular file, or holds
// more than `max_size` bytes.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t max_size);
