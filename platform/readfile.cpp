/*
 * Opens a path, checks type and size on the open descriptor, then reads to the end while counting
 * against the limit. ReadOutsideFile reports the outcome as a status, and ReadRegularFile reduces
 * that to bytes or nothing. The type check comes before the first read, so a pipe or device is not
 * read at all.
 */
#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

ReadFileResult ReadOutsideFile(const std::string& path, size_t max_size) {
    ReadFileResult result;
    if (path.empty()) {
        result.status = ReadFileStatus::kMissing;
        return result;
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadFileStatus::kMissing
                        : errno == ENXIO                     ? ReadFileStatus::kNotRegular  // socket
                                                             : ReadFileStatus::kCannotOpen;
        return result;
    }
    struct stat st {};
    // fstat asks about the descriptor, so the file checked is the file read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        result.status = ReadFileStatus::kCannotOpen;
    } else if (!S_ISREG(st.st_mode)) {
        result.status = ReadFileStatus::kNotRegular;
    } else if (static_cast<size_t>(st.st_size) > max_size) {
        result.status = ReadFileStatus::kTooLarge;
    } else {
        std::string data;
        // Room for the whole file at once: large files are not copied as the string grows.
        data.reserve(static_cast<size_t>(st.st_size) + 1);
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                data.append(chunk, static_cast<size_t>(n));
                // The size is checked again because a file can grow after fstat, or report 0 and
                // still hold data as files in /proc do.
                if (data.size() > max_size) {
                    result.status = ReadFileStatus::kTooLarge;
                    break;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) {
                // A read of 0 is the end of the file; bytes is filled only here, so a failure
                // hands out no partial data.
                result.status = ReadFileStatus::kOk;
                result.bytes = std::move(data);
            } else {
                result.status = ReadFileStatus::kReadError;
            }
            break;
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t max_size) {
    ReadFileResult result = ReadOutsideFile(path, max_size);
    if (result.status != ReadFileStatus::kOk) return std::nullopt;
    return std::move(result.bytes);
}
