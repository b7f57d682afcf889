// The programming software PQ6110K.
#include <QWidget>

#include "mainwin/startup.h"
#include "platform/closesignals.h"

int main(int argc, char** argv) {
    PqApplication app(argc, argv);
    // A logout, a kill or Ctrl+C in its terminal ends the program by its exit road, so the
    // settings are written.
    InstallCloseSignals(EndProgramBySignal);
    const int status = RunProgram({});
    RemoveCloseSignals();
    return status;
}
