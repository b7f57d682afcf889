#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::optional<std::string> ReadRegularFile(const std::string& path, size_t max_size) {
    if (path.empty()) return std::nullopt;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= max_size) {
        std::string data;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                data.append(chunk, static_cast<size_t>(n));
                if (data.size() > max_size) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) bytes = std::move(data);
            break;
        }
    }
    ::close(fd);
    return bytes;
}
