// Start-up benchmark (run by hand, not by ctest): the time from entering main() to the main
// window's first paint through the program's own start-up code (target 500 ms), and the peak
// resident memory after every sheet of the settings tree was opened once, and again with the
// memory-channel window docked and the help and memo panes open while the largest sheets are
// shown (target 150 MB).
// Run with QT_QPA_PLATFORM=offscreen for a headless figure.
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "cells/cellobj.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "mainwin/TForm1.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"
#include "mainwin/startup.h"
#include "platform/messagebox.h"
#include "platform/settingsfile.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "sheets/iuiMchWin.h"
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

// Peak resident set size in kB as the kernel accounts it for the process (ru_maxrss).
long MaxRssKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

// Lets the posted work run (the windows' delayed steps, deferred deletes).
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    long tree_peak_kb = -1;
    bool mch_docked = false;
    bool panes_open = false;
    constexpr int kLargest = 5;
    std::vector<std::pair<long, std::string>> largest;  // cells, sheet title
    options.run = [&](TForm1& form) {
        PaintWatch watch;
        form.installEventFilter(&watch);
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        first_paint_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        indMain& main = *TheMain();
        // A full memory in the first bank: its channel sheet is among the largest sheets.
        SetBankChannelCount(0, places::kMaxChannels);
        std::vector<std::pair<long, QTreeWidgetItem*>> sizes;
        for (QTreeWidgetItemIterator it(main.Tree->View()); *it; ++it) {
            main.Tree->View()->setCurrentItem(*it);
            main.OnTreeChange();
            QCoreApplication::processEvents();
            ++sheets;
            if (main.CurrentSheet && main.CurrentSheet->Grid()) {
                const cuiGrid& grid = *main.CurrentSheet->Grid();
                sizes.emplace_back(static_cast<long>(grid.RowCount()) * grid.ColCount(), *it);
            }
        }
        tree_peak_kb = PeakRssKb();

        // The memory-channel window docked into the sheet pane, the help pane docked, the memo
        // pane with its text (each opened as the View menu opens it: only when not open yet);
        // then the largest sheets once more under them.
        indEnviron& env = *Environ();
        indViewState& view = env.View;
        if (!view.MchWindowForm) {
            env.MchWinWanted = 1;
            view.MchWinOpen = 1;
            main.ToggleMchWindow(0);
        }
        if (!view.HelpPane) {
            main.ToggleHelpPane(0);
            view.HelpPaneCreated = 1;
        }
        main.PostHelpPaneCommand(1);
        if (!view.MemoPane) {
            main.ToggleMemoPane(0);
            view.MemoPaneCreated = 1;
        }
        main.ShowOrHideMemoText(1);
        Settle();
        std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (sizes.size() > kLargest) sizes.resize(kLargest);
        for (const auto& [cells, node] : sizes) {
            main.Tree->View()->setCurrentItem(node);
            main.OnTreeChange();
            Settle();
            // A bank's channel sheet brings the docked memory-channel window up.
            if (view.MchSheetShown == 1) main.ShowOrHideMchWindow(1);
            Settle();
            largest.emplace_back(cells, node->text(0).toStdString());
        }
        // The full bank's channel sheet, which docks the memory-channel window under it.
        main.ShowSheet("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
        Settle();
        main.ShowOrHideMchWindow(1);
        Settle();
        if (main.CurrentSheet && main.CurrentSheet->Grid()) {
            const cuiGrid& grid = *main.CurrentSheet->Grid();
            largest.emplace_back(static_cast<long>(grid.RowCount()) * grid.ColCount(), "channels of bank 1");
        }
        mch_docked = view.MchWindowForm && TheMchFormDocking().IsDocked(view.MchWindowForm);
        panes_open = view.HelpPane && view.MemoPane;
        // The filled bank changed the document: closing answers "No" to saving it.
        ScriptedMessageBoxes boxes;
        boxes.Answer(kIdNo);
        form.close();
        return 0;
    };
    const int status = RunProgram(options);
    std::printf("first paint: %.1f ms (target 500 ms)\n", first_paint_ms);
    std::printf("peak RSS after opening %d tree sheets: %.1f MB (target 150 MB)\n", sheets, tree_peak_kb / 1024.0);
    for (const auto& [cells, title] : largest) std::printf("  large sheet: %ld cells, %s\n", cells, title.c_str());
    std::printf("peak RSS with the memory-channel window %s, help and memo panes %s, over the %zu largest "
                "sheets: ru_maxrss %.1f MB, VmHWM %.1f MB (target 150 MB)\n",
                mch_docked ? "docked" : "NOT docked", panes_open ? "open" : "NOT open", largest.size(),
                MaxRssKb() / 1024.0, PeakRssKb() / 1024.0);
    return status;
}
