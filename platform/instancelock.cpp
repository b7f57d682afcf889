#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string InstanceLock::LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return runtime;
    // No runtime folder: a private folder of our own under the user's cache folder.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.cache";
    }
    ::mkdir(base.c_str(), 0700);
    const std::string dir = base + "/pq-locks";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::string InstanceLock::LockFilePath(const std::string& name, const std::string& folder) {
    std::string file;
    for (char c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        file += safe ? c : '_';
    }
    if (file.empty() || file[0] == '.') file.insert(0, "lock");
    return folder + "/" + file + ".lock";
}

InstanceLock::InstanceLock(const std::string& name) {
    Take(LockFilePath(name, LockFolder()));
}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) {
    Take(LockFilePath(name, folder));
}

InstanceLock::~InstanceLock() {
    Release();
}

void InstanceLock::Take(const std::string& path) {
    state_ = State::LockFailed;
    // O_NOFOLLOW: a link planted in the folder cannot point the lock elsewhere.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            state_ = State::First;
            return;
        }
        if (errno != EINTR) break;
    }
    if (errno == EWOULDBLOCK) state_ = State::AlreadyRunning;
    ::close(fd);
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
