// Our stand-in for the named mutex of the single-instance rule: an exclusive `flock` on a
// lock file in the user's runtime folder ($XDG_RUNTIME_DIR, else a private per-user folder),
// never a shared /tmp name. The kernel drops the lock when the process ends, however it ends.
//
// Only "already locked by another process" means another instance. Any other failure to
// make the lock (no folder, no permission) lets this process run as the first instance: a
// silent exit on a lock error would be a failure reported as success.
#pragma once

#include <string>

class InstanceLock {
public:
    enum class State { First, AlreadyRunning, LockFailed };

    // Takes the lock named `name` (any text: it is turned into a safe file name) at once.
    explicit InstanceLock(const std::string& name);
    // The same in a given folder (tests).
    InstanceLock(const std::string& name, const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return state_; }
    // True unless another process holds the lock.
    bool IsFirstInstance() const { return state_ != State::AlreadyRunning; }
    // True while this object holds the lock.
    bool Holds() const { return fd_ >= 0; }
    // Lets go of the lock (the destructor does it too).
    void Release();

    // The folder lock files go to, and the lock file's path for a name.
    static std::string LockFolder();
    static std::string LockFilePath(const std::string& name, const std::string& folder);

private:
    void Take(const std::string& path);

    int fd_ = -1;
    State state_ = State::LockFailed;
};
