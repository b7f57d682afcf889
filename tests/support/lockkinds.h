// What may stand at the name of a single-instance lock file in a folder of the user's own
// besides a file the user can write: things a start cannot open for writing, or at all.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/testutil.h"

enum class LockNameKind { kOtherUsersFile, kReadOnlyFile, kFolder, kDanglingLink, kLinkToFile, kFifo };

struct LockNameCase {
    const char* what;
    LockNameKind kind;
};

// The kinds a real program's test starts meet (the slow tests take these four only).
inline constexpr LockNameCase kLockNameCases[] = {
    {"another user's private file", LockNameKind::kOtherUsersFile},
    {"a read-only file of the user", LockNameKind::kReadOnlyFile},
    {"a folder", LockNameKind::kFolder},
    {"a dangling link", LockNameKind::kDanglingLink},
};

// Makes `kind` at `path` in a folder of the ordinary user's (`OrdinaryUserId`): another
// user's private file is root's, mode 0600, so it can only be made when the tests run as root
// (`CanMake`); everything else is the ordinary user's. False when it could not be made.
inline bool MakeAtLockName(LockNameKind kind, const std::string& path) {
    const auto file = [](const std::string& at, mode_t mode) {
        std::ofstream(at) << "x";
        return ::chmod(at.c_str(), mode) == 0;
    };
    switch (kind) {
        case LockNameKind::kOtherUsersFile:
            return ::geteuid() == 0 && file(path, 0600);
        case LockNameKind::kReadOnlyFile:
            return file(path, 0400) && GiveToOrdinaryUser(path);
        case LockNameKind::kFolder:
            return ::mkdir(path.c_str(), 0700) == 0 && GiveToOrdinaryUser(path);
        case LockNameKind::kDanglingLink:
            return ::symlink("missing", path.c_str()) == 0 && GiveToOrdinaryUser(path);
        case LockNameKind::kLinkToFile:
            return file(path + ".real", 0600) && GiveToOrdinaryUser(path + ".real") &&
                   ::symlink((path + ".real").c_str(), path.c_str()) == 0 && GiveToOrdinaryUser(path);
        case LockNameKind::kFifo:
            return ::mkfifo(path.c_str(), 0600) == 0 && GiveToOrdinaryUser(path);
    }
    return false;
}

// Whether `kind` can be made where the tests run: another user's file needs root.
inline bool CanMake(LockNameKind kind) {
    return kind != LockNameKind::kOtherUsersFile || ::geteuid() == 0;
}

// The file type that stays at the lock's name after `kind` was made there.
inline mode_t FileTypeOf(LockNameKind kind) {
    switch (kind) {
        case LockNameKind::kOtherUsersFile:
        case LockNameKind::kReadOnlyFile:
            return S_IFREG;
        case LockNameKind::kFolder:
            return S_IFDIR;
        case LockNameKind::kDanglingLink:
        case LockNameKind::kLinkToFile:
            return S_IFLNK;
        case LockNameKind::kFifo:
            return S_IFIFO;
    }
    return 0;
}

// Whether a start locks the file at the lock's name itself (a regular file it may read),
// rather than the user's second name beside it.
inline bool LockedInPlace(LockNameKind kind) {
    return kind == LockNameKind::kReadOnlyFile;
}

// The message of a test that left out the kinds it could not make.
inline constexpr const char* kOtherUserNeedsRoot =
    "another user's file is made by root (owner 0, mode 0600), and the tests do not run as root: "
    "that case did not run";
