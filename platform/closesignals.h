// SIGTERM, SIGHUP and SIGINT (a kill, a desktop logout, Ctrl+C in the terminal that started
// the program) end the program by its normal close road, so that settings are written at exit
// as on a normal close. The signal handler only writes a byte to a pipe; the close itself runs
// on the GUI thread from the event loop. A signal ignored when the handlers are installed (by
// nohup, or by a shell for its background job) is left ignored.
#pragma once

#include <functional>

// Installs the handlers, for each signal that is not ignored. `on_close` runs on the GUI thread
// once per signal; without one, all windows are asked to close and the event loop ends. False
// when the pipe or the handlers could not be set up (the signals then keep the actions they
// had).
bool InstallCloseSignals(std::function<void()> on_close = {});
// Puts back the actions that InstallCloseSignals found.
void RemoveCloseSignals();
