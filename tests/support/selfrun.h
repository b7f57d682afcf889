// This test program started again by one of its tests, for what must run in a process of its
// own: on an X display of the test's (XSession), under a font configuration of the test's
// (desktopfaces.h).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>

// Starts this test program again in `env` less the running test's shard, filter and output
// settings, so that it runs just what `args` name; its output and errors are merged. `setup`
// runs in the child before the program starts (only calls that are safe after a fork); without
// one the child ends with the test process.
void StartTestProgramAgain(QProcess& process, QProcessEnvironment env, const QStringList& args,
                           std::function<void()> setup = {});
