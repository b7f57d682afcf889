// Our stand-in for the named mutex of the single-instance rule: an exclusive `flock` on a
// lock file in each folder whose files the program writes (its stores), never a shared /tmp
// name, so that two processes never write one store side by side, whatever else their
// environments differ in. The kernel drops the locks when the process ends, however it ends.
//
// A lock file is one lock whatever its names (compared by device and inode): one folder under
// two names, or one file linked into two folders, is locked once and the lock covers every name
// of it. A lock file that cannot be opened for writing is locked through a read-only descriptor
// (`flock` needs no write access); one that cannot be opened at all or is not a regular file
// (another user's private file, a folder, a link) is left as it is and the lock lies in a
// second name of the same folder that carries the user's id, so every start of one user meets
// on one file. `OpenLockFile` opens every lock file of the programs that way.
//
// Only "already locked by another process" means another instance. Where no lock file can be
// made in a folder (no folder, no permission) that folder gives no lock, and with none at all
// the process runs as the first instance: a silent exit on a lock error would be a failure
// reported as success, and the store of a folder that cannot be written cannot be written by
// either process.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class InstanceLock {
public:
    enum class State { First, AlreadyRunning, LockFailed };

    // Takes the lock named `name` (any text: it is turned into a safe file name) in `folder` at
    // once. An empty folder name stands for a folder that could not be had: no lock there.
    InstanceLock(const std::string& name, const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // First: at least one lock is held, and no other process held one; LockFailed: none
    // could be made.
    State GetState() const { return state_; }
    // True unless another process holds one of the locks.
    bool IsFirstInstance() const { return state_ != State::AlreadyRunning; }
    // True while this object holds a lock.
    bool Holds() const { return !fds_.empty(); }
    // Lets go of the locks (the destructor does it too).
    void Release();
    // Takes the same lock in one more folder (an empty name: none), unless another instance
    // was already found; a lock file there that this object already holds under another name
    // (the same folder, or a link to the same file) is covered by that lock. When another
    // process holds it there, every lock this object holds is let go and the state becomes
    // AlreadyRunning.
    void AlsoIn(const std::string& folder);

    // The lock file's path for a name in a folder.
    static std::string LockFilePath(const std::string& name, const std::string& folder);
    // The second name in that folder, for the user `uid`: "<file-safe name>.<uid>.lock".
    static std::string UserLockFilePath(const std::string& name, const std::string& folder, uid_t uid);

private:
    // Takes the lock in the folder open as `dir`, in the lock file or else in the user's
    // second name; the state it found.
    State TakeIn(int dir);

    std::string name_;
    std::vector<int> fds_;
    std::vector<std::pair<dev_t, ino_t>> files_;  // the lock files held, by device and inode
    State state_ = State::LockFailed;
};

// Opens a lock file for `flock` in the folder open as `dir` (an O_PATH descriptor will do):
// "<stem>.lock", for writing (made 0600 when missing) or else for reading; where that name gives
// no regular file that can be opened, the user's second name beside it, "<stem>.<uid>.lock"
// (the effective user id), the same way. Never through a link; whatever else stands at either
// name is left as it is. The descriptor (close-on-exec), or -1 when neither name gives one.
int OpenLockFile(int dir, const std::string& stem);

// Whether the file open as `fd` is a lock file that an `InstanceLock` of this process holds
// (one file under two names: a hard link): a `flock` on it through another descriptor would
// wait for this process itself.
bool HeldByInstanceLock(int fd);
