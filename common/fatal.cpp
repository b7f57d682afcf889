#include "common/fatal.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace {

FatalHandler& InstalledHandler() {
    static FatalHandler handler;
    return handler;
}

bool g_topmost = true;

void DefaultFatal(const std::string& message) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app != nullptr) {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(ProgramFileName()),
                        QString::fromStdString(message), QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        if (g_topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.exec();
    } else {
        std::fprintf(stderr, "%s: %s\n", ProgramFileName().c_str(), message.c_str());
    }
}

}  // namespace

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
    std::_Exit(EXIT_FAILURE);
}
