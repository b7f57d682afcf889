// Starts of the real programs: a second start of a program whose store another instance holds
// ends by itself at once, with status 0 and nothing written; starts as an ordinary user; a
// first start holding its locks, and its end by SIGTERM; a start with a close signal ignored.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/testutil.h"

// Whether the ordinary user may read `path` and every folder on the way to it (and run it,
// with `run`).
inline bool OrdinaryUserReaches(const std::string& path, bool run) {
    return RunAsOrdinaryUser([&] { return ::access(path.c_str(), run ? R_OK | X_OK : R_OK) == 0 ? 0 : 1; }) == 0;
}

// A folder of this test process open to every user (mode 0755), removed when the process ends;
// empty when none could be made.
inline std::string FolderOpenToOthers() {
    static QTemporaryDir dir(QDir::tempPath() + "/pq-open-XXXXXX");
    static const bool open = dir.isValid() && ::chmod(dir.path().toLocal8Bit().constData(), 0755) == 0;
    return open ? dir.path().toStdString() : std::string();
}

// `path` where the ordinary user can read it: itself, or else a copy in `FolderOpenToOthers`
// (with its folder's other files and folders where `with_folder`: a program's data files lie
// beside it). Copies are made once per test process. Empty when no copy could be made.
inline std::string OrdinaryUserCopy(const std::string& path, bool run, bool with_folder) {
    if (OrdinaryUserReaches(path, run)) return path;
    static std::map<std::string, std::string> copies;
    if (const auto known = copies.find(path); known != copies.end()) return known->second;
    const std::string open = FolderOpenToOthers();
    if (open.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path from(path);
    const fs::path to = fs::path(open) / std::to_string(copies.size());
    std::error_code error;
    fs::create_directories(to, error);
    if (!error) {
        if (with_folder) {
            fs::copy(from.parent_path(), to, fs::copy_options::recursive, error);
        } else {
            fs::copy_file(from, to / from.filename(), error);
        }
    }
    // Copies keep the owner's modes: open the folders to others.
    for (auto i = fs::recursive_directory_iterator(to, error); !error && i != fs::recursive_directory_iterator(); ++i)
        if (i->is_directory()) fs::permissions(i->path(), fs::perms::owner_all | fs::perms::group_read |
                                                              fs::perms::group_exec | fs::perms::others_read |
                                                              fs::perms::others_exec, error);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec, error);
    const std::string copy = (to / from.filename()).string();
    if (error || !OrdinaryUserReaches(copy, run)) return {};
    return copies[path] = copy;
}

// The sanitizers' options of this process (LSAN_OPTIONS) with their suppressions file where
// the ordinary user can read it: a sanitizer that cannot read its suppressions file ends the
// program. Empty when there is no such option or the file cannot be copied.
inline std::string OrdinaryUserLeakOptions() {
    const char* options = std::getenv("LSAN_OPTIONS");
    if (options == nullptr) return {};
    std::string text = options;
    const std::string key = "suppressions=";
    const size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    const size_t end = text.find(':', start);
    const std::string file = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string copy = OrdinaryUserCopy(file, false, false);
    if (copy.empty()) return {};
    return text.replace(start, file.size(), copy);
}

// The command (program and arguments) that starts `program` with an ordinary user's rights:
// the program itself when the tests do not run as root, else through setpriv as the user and
// group "nobody" with no supplementary groups (setpriv and env exec the program, so the
// process id is the program's). Where that user cannot reach the build folder (a build inside
// a folder only its owner may enter), the program runs from a copy of its folder. Empty when
// it can be had in neither place.
inline QStringList OrdinaryUserCommand(const QString& program) {
    if (::geteuid() != 0) return {program};
    const std::string path = OrdinaryUserCopy(program.toStdString(), true, true);
    if (path.empty()) return {};
    const QString id = QString::number(kNobody);
    QStringList command{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    const std::string leaks = OrdinaryUserLeakOptions();
    if (!leaks.empty()) command << "env" << QString::fromStdString("LSAN_OPTIONS=" + leaks);
    return command << QString::fromStdString(path);
}

// The message of a test skipped because the ordinary user cannot run its program.
inline constexpr const char* kOrdinaryUserCannotRun =
    "the ordinary user (nobody) can run the programs neither from the build folder nor from a copy";

// Starts `command` (program and arguments) in `process` with `env`.
inline void StartCommand(QProcess& process, const QStringList& command, const QProcessEnvironment& env) {
    process.setProcessEnvironment(env);
    process.start(command.front(), command.mid(1));
}

// Waits up to `wait_ms` for the program started in `process` to end, unless it has; one that
// runs on is killed (`runs_on` says so). Success when it ended by itself with status 0.
inline ::testing::AssertionResult EndsWithStatusZero(QProcess& process, int wait_ms, const char* runs_on) {
    if (process.error() == QProcess::FailedToStart) return ::testing::AssertionFailure() << "the program did not start";
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(wait_ms)) {
        process.kill();
        process.waitForFinished(10000);
        return ::testing::AssertionFailure() << runs_on;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program ended with status " << process.exitCode()
                                             << (process.exitStatus() == QProcess::NormalExit ? "" : " (crashed)");
    return ::testing::AssertionSuccess();
}

// Starts `command` with `env` and waits up to `wait_ms` for it to end by itself; one that runs
// on is killed. Success when it ended by itself with status 0.
inline ::testing::AssertionResult EndsByItselfAtOnce(const QStringList& command, const QProcessEnvironment& env,
                                                     int wait_ms) {
    QProcess second;
    StartCommand(second, command, env);
    return EndsWithStatusZero(second, wait_ms, "the second start runs beside the first");
}

inline ::testing::AssertionResult EndsByItselfAtOnce(const QString& program, const QProcessEnvironment& env,
                                                     int wait_ms) {
    return EndsByItselfAtOnce(QStringList{program}, env, wait_ms);
}

// Waits until the program running in `program` holds a lock on every file of `locks` (as
// `HoldsFileLock` sees it); false when it ends before, or a minute passes.
inline bool WaitUntilItHolds(QProcess& program, const std::vector<std::string>& locks) {
    const auto holds = [&] {
        return std::all_of(locks.begin(), locks.end(),
                           [&](const std::string& lock) { return HoldsFileLock(program.processId(), lock); });
    };
    PumpEventsUntil([&] { return program.state() != QProcess::Running || holds(); }, 60000);
    return program.state() == QProcess::Running && holds();
}

// Ends the program running in `program` by SIGTERM (its handler is in place once it holds its
// lock); success when its exit sequence ended it with status 0. One that runs on is killed.
inline ::testing::AssertionResult EndsByTerm(QProcess& program) {
    program.terminate();
    return EndsWithStatusZero(program, 30000, "the program runs on after SIGTERM");
}

// Starts the program of `process` with the close signals (SIGTERM, SIGHUP, SIGINT) at their
// default action, whatever this test process has, and `ignored` (unless 0) ignored, as nohup
// (SIGHUP) and a shell's background job (SIGINT) start a program: set in the child before it
// runs the program, since an ignored signal stays ignored across exec.
inline void SetCloseSignalsAtStart(QProcess& process, int ignored) {
    process.setChildProcessModifier([ignored] {
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, SIG_DFL);
        if (ignored != 0) ::signal(ignored, SIG_IGN);
    });
}

// Whether the process `pid` has `signal` in the set that its status file names `label`
// ("SigCgt:" caught, "SigIgn:" ignored).
inline bool InSignalSet(qint64 pid, const char* label, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(label, 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(std::string(label).size()), nullptr, 16);
        return (mask >> (signal - 1)) & 1u;
    }
    return false;
}
inline bool Catches(qint64 pid, int signal) {
    return InSignalSet(pid, "SigCgt:", signal);
}
inline bool Ignores(qint64 pid, int signal) {
    return InSignalSet(pid, "SigIgn:", signal);
}
