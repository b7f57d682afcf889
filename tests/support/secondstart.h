// Starts of the real programs: a second start of a program whose store another instance holds
// ends by itself at once, with status 0 and nothing written; starts as an ordinary user.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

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

// Starts `command` (program and arguments) in `process` with `env`.
inline void StartCommand(QProcess& process, const QStringList& command, const QProcessEnvironment& env) {
    process.setProcessEnvironment(env);
    process.start(command.front(), command.mid(1));
}

// Starts `command` with `env` and waits up to `wait_ms` for it to end by itself; one that runs
// on is killed. Success when it ended by itself with status 0.
inline ::testing::AssertionResult EndsByItselfAtOnce(const QStringList& command, const QProcessEnvironment& env,
                                                     int wait_ms) {
    QProcess second;
    StartCommand(second, command, env);
    if (!second.waitForFinished(wait_ms)) {
        second.kill();
        second.waitForFinished(10000);
        return ::testing::AssertionFailure() << "the second start runs beside the first";
    }
    if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
        return ::testing::AssertionFailure() << "the second start ended with status " << second.exitCode()
                                             << (second.exitStatus() == QProcess::NormalExit ? "" : " (crashed)");
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult EndsByItselfAtOnce(const QString& program, const QProcessEnvironment& env,
                                                     int wait_ms) {
    return EndsByItselfAtOnce(QStringList{program}, env, wait_ms);
}
