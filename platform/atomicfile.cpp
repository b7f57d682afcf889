#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Every temporary file of a save is named ".<name>" + this marker + six random characters, so
// one left behind by a save that was killed can be told from other files and removed later.
constexpr char kTempMarker[] = ".pqsave.";
constexpr size_t kTempRandom = 6;
// File names are at most 255 bytes; the temporary name keeps only as much of the name as fits.
constexpr size_t kMaxNamePart = 255 - 1 - (sizeof kTempMarker - 1) - kTempRandom;

// When this process started: leftovers older than that belong to no save still running here.
const std::time_t kInstanceStart = std::time(nullptr);

bool IsTempName(const char* entry) {
    const size_t n = std::strlen(entry);
    const size_t marker = sizeof kTempMarker - 1;
    return n > 1 + marker + kTempRandom && entry[0] == '.' &&
           std::memcmp(entry + n - kTempRandom - marker, kTempMarker, marker) == 0;
}

// Removes the temporary files of earlier, interrupted saves from the folder: regular files of
// this user, named with the marker and last changed before this process started.
void RemoveStaleTemporaries(const std::string& folder) {
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* dir = ::fdopendir(dfd);
    if (dir == nullptr) {
        ::close(dfd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name)) continue;
        struct stat st {};
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime >= kInstanceStart) continue;
        ::unlinkat(dfd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The system's limit of links followed in one path.
constexpr int kMaxLinkDepth = 40;

}  // namespace

std::optional<std::string> SaveTarget(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::nullopt;
        std::string target(buffer.data(), static_cast<size_t>(n));
        if (target[0] != '/') {
            const size_t slash = current.rfind('/');
            if (slash != std::string::npos) target.insert(0, current, 0, slash + 1);
        }
        current = std::move(target);
    }
    return std::nullopt;
}

std::optional<std::string> CanonicalSaveTarget(const std::string& path) {
    std::optional<std::string> target = SaveTarget(path);
    if (!target) return std::nullopt;
    const size_t slash = target->rfind('/');
    const std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return target;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return target;
    std::string canonical(real);
    std::free(real);
    if (canonical.back() != '/') canonical += '/';
    return canonical + name;
}

std::string UnusedSideName(const std::string& path, const std::string& suffix) {
    std::string name = path + suffix;
    struct stat st {};
    for (int n = 2; n <= 99 && ::lstat(name.c_str(), &st) == 0; ++n) name = path + suffix + std::to_string(n);
    return name;
}

bool WriteAllToFd(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool IsAtomicTempName(const std::string& name) {
    return IsTempName(name.c_str());
}

AtomicWriteResult WriteFileAtomically(const std::string& given_path, const std::string& content,
                                      std::optional<mode_t> mode) {
    const std::optional<std::string> target = SaveTarget(given_path);
    if (!target) return AtomicWriteResult::kCannotCreate;
    const std::string& path = *target;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return AtomicWriteResult::kCannotCreate;
    // A rename would put the file in the place of a device, FIFO or socket (or fail on a
    // folder only after the bytes were written): such a name is never replaced.
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) return AtomicWriteResult::kNotRegular;
    RemoveStaleTemporaries(folder);
    // mkstemp makes the file 0600; it stays so until its bytes are written and on the disk.
    std::string temp = (slash == std::string::npos ? std::string() : folder) + "." +
                       name.substr(0, kMaxNamePart) + kTempMarker + std::string(kTempRandom, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return AtomicWriteResult::kCannotCreate;

    if (!mode) {
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }
    // A saved file never runs with another user's or group's rights.
    *mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    bool ok = WriteAllToFd(fd, content) && ::fsync(fd) == 0;
    ok = ok && ::fchmod(fd, *mode) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return AtomicWriteResult::kWriteFailed;
    }
    return AtomicWriteResult::kOk;
}
