// The program started in-process as main() starts it: the six globals on a temporary settings
// folder, the shipped data files (or a copy of them), scripted message boxes and the throwing
// defect handler of the test main, then the main form with its window.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <memory>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/indEnviron.h"
#include "mainwin/TForm1.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"
#include "mainwin/startup.h"
#include "platform/messagebox.h"
#include "platform/settingsfile.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiSheet.h"
#include "tests/support/testutil.h"

// Settings and lock folder in a temporary folder.
inline indEnviron::Places TempPlaces(const QTemporaryDir& dir) {
    const std::string d = dir.path().toStdString();
    ::mkdir((d + "/locks").c_str(), 0700);
    return {SettingsStore(d + "/user/settings.conf", true), SettingsStore(d + "/machine/settings.conf", false),
            d + "/locks"};
}

// A copy of the program's data files in a folder of its own (for damaged or changed files).
inline std::string CopyOfDataFiles(const QTemporaryDir& dir) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(dir.path().toStdString()) / "bin";
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(BinDir()))
        if (entry.is_regular_file() && entry.path().extension() != "" && entry.path().filename().string().rfind("PQ6110K", 0) == 0)
            fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing);
    return target.string() + "/";
}

// A copy of the data files whose text table holds `lines` as well (before its end mark).
inline std::string DataWithExtraTexts(const QTemporaryDir& dir, const std::vector<std::string>& lines) {
    const std::string folder = CopyOfDataFiles(dir);
    const std::string path = folder + "PQ6110KA.OVL";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string extra;
    for (const std::string& line : lines) extra += line + "\n";
    const size_t end = text.rfind("#End_Of_Ovl");
    text.insert(end == std::string::npos ? text.size() : end, extra);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

struct MainRig {
    explicit MainRig(std::string program_folder = {},
                     std::function<std::unique_ptr<indMain>(const std::string&)> make_main = {},
                     std::function<void(indEnviron&)> settings = {}) {
        StartupOptions options;
        options.places = TempPlaces(dir);
        options.program_folder = program_folder.empty() ? BinDir() + "/" : std::move(program_folder);
        options.make_main = std::move(make_main);
        globals = std::make_unique<ProgramGlobals>(options);
        if (settings) settings(globals->Settings());
    }
    ~MainRig() {
        globals.reset();
        form.reset();
    }

    // Builds the main form (and with it the window), as main() does. The tree's delayed change
    // handling, started while the form is built, is stopped before any event runs: whether its
    // delay ran out by the first event pass would depend on how loaded the machine is.
    void MakeForm() {
        form = std::make_unique<TForm1>(Main());
        StopTreeChangeDelay();
    }
    // Shows the form; the tree's delayed change handling is stopped, so that only the test
    // opens sheets (a loaded machine could otherwise let the delay run out at any point).
    void Show() {
        form->show();
        Settle();
        StopTreeChangeDelay();
    }
    void StopTreeChangeDelay() {
        if (TreeView())
            for (QTimer* timer : TreeView()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) timer->stop();
    }
    indMain& Main() { return globals->Main(); }
    indEnviron& Settings() { return globals->Settings(); }
    QTreeWidget* TreeView() { return Main().Tree ? Main().Tree->View() : nullptr; }
    std::string SheetSpec() { return Main().CurrentSheet ? Main().CurrentSheet->GetSpec() : std::string(); }

    // Lets queued work run: posted events, deferred deletes (closed sheets).
    void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Delivers the posted events (the hub's ticks, run here rather than by its timer) and what
    // they post in turn, with the window work they queue.
    void Deliver() {
        for (int i = 0; i < 10 && (i < 2 || TheEvMan().QueuedCount() > 0); ++i) {
            TheEvMan().Tick();
            Settle();
            Main().SelectPaneLayout();  // the form's idle step
        }
    }
    // Clicks the main menu's item of the command cell and delivers what it posts.
    void Click(const char* cell_name) {
        QAction* item = Main().Menu->FindItemByCell(nullptr, cells::CellIdOfName(cell_name));
        ASSERT_NE(item, nullptr) << cell_name;
        item->trigger();
        Deliver();
    }
    // Selects a node and runs the tree's change handling at once (without its delay).
    void Select(QTreeWidgetItem* node) {
        TreeView()->setCurrentItem(node);
        StopTreeChangeDelay();
        Main().OnTreeChange();
        Settle();
    }

    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TForm1> form;  // destroyed after the globals, as in the program
    std::unique_ptr<ProgramGlobals> globals;
};

// The codes of the events the hub delivers while it exists.
struct CodeLog {
    CodeLog() { TheEvMan().AddListener(&CodeLog::On, this); }
    ~CodeLog() { TheEvMan().RemoveListener(&CodeLog::On, this); }
    static void On(void* self, const cmcEvRec& e) { static_cast<CodeLog*>(self)->codes.push_back(e.code); }
    int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
};
