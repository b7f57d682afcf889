// Start-up benchmark (run by hand, not by ctest): the time from entering main() to the main
// window's first paint through the program's own start-up code (target 500 ms), and the peak
// resident memory after every sheet of the settings tree was opened once (target 150 MB).
// Run with QT_QPA_PLATFORM=offscreen for a headless figure.
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "cells/cellobj.h"
#include "common/indEnviron.h"
#include "mainwin/TForm1.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"
#include "mainwin/startup.h"
#include "platform/settingsfile.h"
#include "sheets/cuiSheet.h"
#include "tests/support/testutil.h"

namespace {

// Peak resident set size in kB (VmHWM).
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class PaintWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
    bool painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    PqApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    {
        indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey,
                        {SettingsStore(d + "/user/settings.conf", true), SettingsStore(d + "/m/settings.conf", false), d});
        seed.ModelOptionInit = 1;
    }
    StartupOptions options;
    options.places = indEnviron::Places{SettingsStore(d + "/user/settings.conf", true),
                                        SettingsStore(d + "/m/settings.conf", false), d};
    options.program_folder = BinDir() + "/";
    double first_paint_ms = -1;
    int sheets = 0;
    options.run = [&](TForm1& form) {
        PaintWatch watch;
        form.installEventFilter(&watch);
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        first_paint_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        indMain& main = *TheMain();
        for (QTreeWidgetItemIterator it(main.Tree->View()); *it; ++it) {
            main.Tree->View()->setCurrentItem(*it);
            main.OnTreeChange();
            QCoreApplication::processEvents();
            ++sheets;
        }
        form.close();
        return 0;
    };
    const int status = RunProgram(options);
    std::printf("first paint: %.1f ms (target 500 ms)\n", first_paint_ms);
    std::printf("peak RSS after opening %d tree sheets: %.1f MB (target 150 MB)\n", sheets, PeakRssKb() / 1024.0);
    return status;
}
