/*
 * Restarts the running test binary as a child process, without the GoogleTest settings it would
 * otherwise inherit from this one.
 */
#include "tests/support/selfrun.h"

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <utility>

void StartTestProgramAgain(QProcess& process, QProcessEnvironment env, const QStringList& args,
                           std::function<void()> setup) {
    for (const char* gtest :
         {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER", "GTEST_OUTPUT", "GTEST_REPEAT"})
        env.remove(QString::fromLatin1(gtest));
    // The death signal survives exec, and a caller's own setup replaces it, so such a child can
    // outlive the test.
    if (!setup) setup = [] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); };
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier(std::move(setup));
    process.start(QCoreApplication::applicationFilePath(), args);
}
