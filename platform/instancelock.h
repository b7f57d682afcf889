// Our stand-in for the named mutex of the single-instance rule: an exclusive `flock` on a
// lock file in each folder whose files the program writes (its stores), never a shared /tmp
// name, so that two processes never write one store side by side, whatever else their
// environments differ in. The kernel drops the locks when the process ends, however it ends.
//
// Only "already locked by another process" means another instance. Any other failure to
// make a lock (no folder, no permission) lets this process run as the first instance: a
// silent exit on a lock error would be a failure reported as success, and the store of a
// folder that cannot be written cannot be written by either process.
#pragma once

#include <string>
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
    // was already found. When another process holds it there, every lock this object holds
    // is let go and the state becomes AlreadyRunning.
    void AlsoIn(const std::string& folder);

    // The lock file's path for a name in a folder.
    static std::string LockFilePath(const std::string& name, const std::string& folder);

private:
    // Takes one lock; the state it found.
    State Take(const std::string& path);

    std::string name_;
    std::vector<int> fds_;
    State state_ = State::LockFailed;
};
