// Small helpers shared by the tests.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QString>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/clock.h"
#include "common/fatal.h"
#include "common/qtfontcolor.h"

// Puts a manual clock in force for the lifetime of the object.
class ScopedManualClock {
public:
    ScopedManualClock() { previous_ = SetClock(&clock_); }
    ~ScopedManualClock() { SetClock(previous_); }
    ManualClock& operator*() { return clock_; }
    ManualClock* operator->() { return &clock_; }

private:
    ManualClock clock_;
    Clock* previous_ = nullptr;
};

// Puts in force a clock that follows real time at 1/`slowdown` of its pace, for end-to-end
// tests of success paths: time-outs stretch so that a loaded machine does not fire them, while
// the protocol's own pauses still run out.
class ScopedSlowClock : public Clock {
public:
    explicit ScopedSlowClock(int slowdown = 4) : slowdown_(slowdown) {
        timer_.start();
        previous_ = SetClock(this);
    }
    ~ScopedSlowClock() override { SetClock(previous_); }
    ScopedSlowClock(const ScopedSlowClock&) = delete;
    ScopedSlowClock& operator=(const ScopedSlowClock&) = delete;
    int64_t NowMs() override { return 1000 + timer_.elapsed() / slowdown_; }

private:
    QElapsedTimer timer_;
    int slowdown_;
    Clock* previous_ = nullptr;
};

// Runs the event loop until `done` is true or `timeout_ms` of real time pass; returns done().
// A limit of a second or more guards a wait that should succeed: it is stretched to a minute,
// since a loaded machine (a sanitizer build, tests side by side on two cores) can take many
// seconds for what takes milliseconds alone; the wait still ends as soon as `done` holds.
inline bool PumpEventsUntil(const std::function<bool()>& done, int timeout_ms) {
    const int limit_ms = timeout_ms >= 1000 ? std::max(timeout_ms, 60000) : timeout_ms;
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit_ms) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}

// The message of the defect that `action` ends with under the test's throwing defect handler,
// or "(no defect)".
inline std::string FatalMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalDefectError& e) {
        return e.what();
    }
    return "(no defect)";
}

// Saves a picture of `window` as docs/`name`, the README's picture, where the window is drawn
// in the program's face; where the desktop's default face is another (the test packages bring
// Noto Sans, which fontconfig then prefers), the README's picture stays as it is.
inline void SaveReadmePicture(QWidget& window, const std::string& name) {
    if (QFontInfo(window.font()).family() != QLatin1String(kProgramFace)) return;
    window.grab().save(QString::fromStdString(std::string(PQ_SOURCE_DIR) + "/docs/" + name));
}

// The folder where the programs and their data files are built.
inline std::string BinDir() {
    return PQ_BIN_DIR;
}

// The user and group "nobody", whose rights the tests take for an ordinary user's when they
// run as root.
inline constexpr uid_t kNobody = 65534;

// The ordinary user's id: "nobody" when the tests run as root, else the tests' own user.
inline uid_t OrdinaryUserId() {
    return ::geteuid() == 0 ? kNobody : ::geteuid();
}

// Makes `path` (a link itself, not what it names) the ordinary user's when the tests run as
// root, so that a program started as that user can use it; true when done or not needed.
inline bool GiveToOrdinaryUser(const std::string& path) {
    return ::geteuid() != 0 || ::lchown(path.c_str(), kNobody, kNobody) == 0;
}

// Runs `step` with the rights of an ordinary user and returns its result (0..255): as it is
// when the test does not run as root, else in a child process switched to the user and group
// "nobody", so read-only folders refuse writes as they do for a user. -1 when the child could
// not be made or did not end normally; 99 when the switch failed. Everything the step touches
// must be reachable for that user.
inline int RunAsOrdinaryUser(const std::function<int()>& step) {
    if (::geteuid() != 0) return step();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
        ::_exit(step() & 0xFF);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Whether process `pid` holds a `flock` on the file at `path`, as the kernel lists its locks
// (/proc/locks: "n: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> ...").
inline bool HoldsFileLock(long long pid, const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, device;
        long long holder = 0;
        // A waiter's line ("n: -> FLOCK ...") is not a lock held.
        if (!(fields >> number >> kind) || kind != "FLOCK" ||
            !(fields >> advisory >> access >> holder >> device) || holder != pid)
            continue;
        const size_t colon = device.rfind(':');
        if (colon != std::string::npos && device.substr(colon + 1) == std::to_string(st.st_ino)) return true;
    }
    return false;
}
