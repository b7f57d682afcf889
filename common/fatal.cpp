/*
 * Reports a fatal defect and ends the process. FatalDefect runs the installed handler, or else the
 * default one, which picks a message box or standard error by the kind of application object that
 * exists. The handler and the topmost flag are process-wide state, to be set before a defect
 * occurs.
 */
#include "common/fatal.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "common/appmessage.h"
#include "common/indEnviron.h"

namespace {

// A local static is built on first use, so the handler can be reached even while other files'
// statics are being initialised.
FatalHandler& InstalledHandler() {
    static FatalHandler handler;
    return handler;
}

bool g_topmost = true;

void DefaultFatal(const std::string& message) {
    // The cast is null both without an application object and with one that has no widgets, so
    // neither tries to open a box.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        ShowDefectBox(message);
    } else {
        std::fprintf(stderr, "%s: %s\n", ProgramFileName().c_str(), message.c_str());
    }
}

}  // namespace

void ShowDefectBox(const std::string& message) {
    const uint32_t flags = mb::kOk | mb::kIconError | (g_topmost ? mb::kTopmost : 0);
    const indEnviron* env = Environ();
    QWidget* const active = QApplication::activeWindow();
    if ((env == nullptr || env->View.MainForm.isNull()) && active != nullptr) {
        // A program without a main form in the settings store (a flash loader): its window.
        MessageBoxOnMonitor(active, message, ProgramFileName(), flags, active);
    } else {
        // On the main form's monitor, as the program's other messages.
        ShowAppMessage(message, ProgramFileName(), flags);
    }
}

std::string ProgramFileName() {
    if (QCoreApplication::instance() == nullptr) return {};
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

FatalHandler SetFatalHandler(FatalHandler handler) {
    FatalHandler old = InstalledHandler();
    InstalledHandler() = std::move(handler);
    return old;
}

void SetFatalBoxTopmost(bool topmost) { g_topmost = topmost; }

void FatalDefect(const std::string& message) {
    if (InstalledHandler())
        InstalledHandler()(message);
    else
        DefaultFatal(message);
    // Reached when the handler returns; one that throws leaves before it.
    std::_Exit(EXIT_FAILURE);
}
