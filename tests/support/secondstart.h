// Starts of the real programs: a second start of a program whose store another instance holds
// ends by itself at once, with status 0 and nothing written; starts as an ordinary user; a
// first start holding its locks, and its end by SIGTERM.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/testutil.h"

// The command (program and arguments) that starts `program` with an ordinary user's rights:
// the program itself when the tests do not run as root, else through setpriv as the user and
// group "nobody" with no supplementary groups (setpriv runs the program in its own process, so
// the process id is the program's).
inline QStringList OrdinaryUserCommand(const QString& program) {
    if (::geteuid() != 0) return {program};
    const QString id = QString::number(kNobody);
    return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program};
}

// Whether the ordinary user may run `program` and read the folder it and its data files lie
// in; a build inside a folder only its owner may enter cannot be started that way.
inline bool OrdinaryUserCanRun(const QString& program) {
    const std::string path = program.toStdString();
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return RunAsOrdinaryUser([&] {
               return ::access(path.c_str(), X_OK) == 0 && ::access(folder.c_str(), R_OK | X_OK) == 0 ? 0 : 1;
           }) == 0;
}

// The message of a test skipped because the ordinary user cannot run its program.
inline constexpr const char* kOrdinaryUserCannotRun =
    "the ordinary user (nobody) cannot run the programs: the build folder is not open to other users";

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
