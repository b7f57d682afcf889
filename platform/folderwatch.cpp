/*
 * Keeps one non-blocking inotify descriptor whose queued events serve only as a yes-or-no signal,
 * their contents being read and dropped. One object at a time owns the descriptor, and -1 means no
 * watch.
 */
#include "platform/folderwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

FolderWatch::FolderWatch(const std::string& folder) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                               IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    // IN_ONLYDIR makes the add fail for a path that is not a folder. fd_ is still -1 here, so the
    // destructor would not close this descriptor.
    if (folder.empty() || ::inotify_add_watch(fd, folder.c_str(), kMask) < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

FolderWatch::~FolderWatch() {
    Close();
}

FolderWatch::FolderWatch(FolderWatch&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FolderWatch::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FolderWatch::Changed() {
    if (fd_ < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        // A buffer too small for the next event would make the read fail.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            changed = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: the queue is empty
    }
    return changed;
}
