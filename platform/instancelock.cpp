#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace {

// The lock `name` made file-safe: the stem of its file names.
std::string LockStem(const std::string& name) {
    std::string stem;
    for (char c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        stem += safe ? c : '_';
    }
    if (stem.empty() || stem[0] == '.') stem.insert(0, "lock");
    return stem;
}

// The lock file's name for `stem`, and the second name for the user `uid`.
std::string LockFileName(const std::string& stem) {
    return stem + ".lock";
}

std::string UserLockFileName(const std::string& stem, uid_t uid) {
    return stem + "." + std::to_string(uid) + ".lock";
}

std::string InFolder(const std::string& folder, const std::string& file) {
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + file;
}

// Opens the lock file `file` of the folder open as `dir` for locking: for writing (made 0600
// when missing), else for reading. -1 where it cannot be opened or is not a regular file.
// O_NOFOLLOW: a link planted in the folder cannot point the lock elsewhere; O_NONBLOCK: a FIFO
// in its place never holds up the start (`flock` itself ignores it).
int OpenOneLockFile(int dir, const std::string& file) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::openat(dir, file.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd < 0) fd = ::openat(dir, file.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock files the `InstanceLock` objects of this process hold, by device and inode. Never
// freed: a lock object may outlive the other statics.
struct HeldFiles {
    std::mutex mutex;
    std::vector<std::pair<dev_t, ino_t>> files;
};

HeldFiles& Held() {
    static HeldFiles& held = *new HeldFiles;
    return held;
}

}  // namespace

bool HeldByInstanceLock(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    HeldFiles& held = Held();
    const std::lock_guard<std::mutex> guard(held.mutex);
    const std::pair<dev_t, ino_t> file(st.st_dev, st.st_ino);
    return std::find(held.files.begin(), held.files.end(), file) != held.files.end();
}

int OpenLockFile(int dir, const std::string& stem) {
    const int fd = OpenOneLockFile(dir, LockFileName(stem));
    return fd >= 0 ? fd : OpenOneLockFile(dir, UserLockFileName(stem, ::geteuid()));
}

std::string InstanceLock::LockFilePath(const std::string& name, const std::string& folder) {
    return InFolder(folder, LockFileName(LockStem(name)));
}

std::string InstanceLock::UserLockFilePath(const std::string& name, const std::string& folder, uid_t uid) {
    return InFolder(folder, UserLockFileName(LockStem(name), uid));
}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) : name_(name) {
    AlsoIn(folder);
}

void InstanceLock::AlsoIn(const std::string& folder) {
    if (state_ == State::AlreadyRunning || folder.empty()) return;
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const State found = TakeIn(dir);
    ::close(dir);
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

InstanceLock::State InstanceLock::TakeIn(int dir) {
    const int fd = OpenLockFile(dir, LockStem(name_));
    if (fd < 0) return State::LockFailed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return State::LockFailed;
    }
    // A file held already (the same folder under another name, or a hard link to the file) is
    // covered by that lock: a second `flock` on it through another descriptor would only meet
    // this process's own lock.
    const std::pair<dev_t, ino_t> file(st.st_dev, st.st_ino);
    if (std::find(files_.begin(), files_.end(), file) != files_.end()) {
        ::close(fd);
        return State::First;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fds_.push_back(fd);
            files_.push_back(file);
            HeldFiles& held = Held();
            const std::lock_guard<std::mutex> guard(held.mutex);
            held.files.push_back(file);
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
    HeldFiles& held = Held();
    const std::lock_guard<std::mutex> guard(held.mutex);
    for (const auto& file : files_) {
        const auto at = std::find(held.files.begin(), held.files.end(), file);
        if (at != held.files.end()) held.files.erase(at);
    }
    files_.clear();
}
