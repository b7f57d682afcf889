// A second start of a program whose store another instance holds ends by itself at once, with
// status 0 and nothing written.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Starts `program` with `env` and waits up to `wait_ms` for it to end by itself; one that runs
// on is killed. Success when it ended by itself with status 0.
inline ::testing::AssertionResult EndsByItselfAtOnce(const QString& program, const QProcessEnvironment& env,
                                                     int wait_ms) {
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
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
