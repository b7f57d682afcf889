#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

std::string InstanceLock::LockFilePath(const std::string& name, const std::string& folder) {
    std::string file;
    for (char c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        file += safe ? c : '_';
    }
    if (file.empty() || file[0] == '.') file.insert(0, "lock");
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + file + ".lock";
}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) : name_(name) {
    AlsoIn(folder);
}

void InstanceLock::AlsoIn(const std::string& folder) {
    if (state_ == State::AlreadyRunning || folder.empty()) return;
    const State found = Take(LockFilePath(name_, folder));
    if (found == State::AlreadyRunning) {
        Release();
        state_ = State::AlreadyRunning;
    } else if (found == State::First) {
        state_ = State::First;
    }
}

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLock::State InstanceLock::Take(const std::string& path) {
    // O_NOFOLLOW: a link planted in the folder cannot point the lock elsewhere.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return State::LockFailed;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fds_.push_back(fd);
            return State::First;
        }
        if (errno != EINTR) break;
    }
    const State found = errno == EWOULDBLOCK ? State::AlreadyRunning : State::LockFailed;
    ::close(fd);
    return found;
}

void InstanceLock::Release() {
    for (const int fd : fds_) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    fds_.clear();
}
