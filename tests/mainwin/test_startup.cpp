// Start-up and exit of the program: the window with its tree and first sheet, every node of
// the shipped tree, the damaged initial file, a second instance.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "common/cmcEvMan.h"
#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/closesignals.h"
#include "platform/instancelock.h"
#include "platform/panel.h"
#include "platform/statusbar.h"
#include "sheets/cuiTree.h"
#include "tools/iuiKeyLoadWin.h"
#include "tools/iuiMdlImgWin.h"
#include "tools/iuiRptSetWin.h"
#include "common/textutil.h"
#include "image/kpdfile.h"
#include "tests/mainwin/clonefiletext.h"
#include "tests/mainwin/mainrig.h"
#include "tests/support/lockkinds.h"
#include "tests/support/secondstart.h"
#include "tests/support/testutil.h"
#include "tests/support/shippedtexts.h"

namespace {

TEST(Startup, WindowShowsMenuTreeAndFirstSheet) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    ASSERT_NE(rig.TreeView(), nullptr);
    ASSERT_GT(rig.TreeView()->topLevelItemCount(), 0);
    QTreeWidgetItem* root = rig.TreeView()->topLevelItem(0);
    EXPECT_EQ(rig.TreeView()->currentItem(), root);
    // The root carries the model variant's text.
    EXPECT_TRUE(root->text(0).endsWith(QString::fromStdString(LookupText("GI_AppInd_Model", rig.Settings().ViewType))));
    // The first node's sheet opens through the tree's change handling, or the task's reopen.
    main.OnTreeChange();
    rig.Settle();
    EXPECT_EQ(rig.SheetSpec(), "GI_Sheet_TopPage");
    ASSERT_TRUE(main.CurrentSheet->Grid() != nullptr);
    EXPECT_TRUE(main.CurrentSheet->Grid()->isVisible());
    EXPECT_EQ(rig.form->menuBar()->actions().size() > 0, true);
    EXPECT_TRUE(main.StatusBar != nullptr && main.StatusBar->isVisible());
    EXPECT_EQ(rig.form->windowTitle().toStdString(), "Untitled - " + LookupText("GI_Sys_AppTitle"));
    EXPECT_EQ(rig.Settings().View.MainForm, rig.form.get());
    EXPECT_EQ(rig.Settings().View.SheetPane, main.UpperPanel.data());
    // The sheet pane fills the area right of the tree.
    EXPECT_EQ(main.UpperPanel->geometry(), main.ClientPanel->contentsRect());
    EXPECT_TRUE(main.Pristine == 1 && main.Modified == 0);
    const QImage picture = rig.form->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(std::string(PQ_BIN_DIR) + "/../tests/PQ6110K.png"));
}

TEST(Startup, TaskReopensTheSelectedNodesSheet) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    rig.Main().CloseSheet();
    EXPECT_EQ(rig.Main().CurrentSheet, nullptr);
    rig.Main().OnTaskTick();
    EXPECT_EQ(rig.SheetSpec(), "GI_Sheet_TopPage");
}

// Every node of the shipped tree opens its sheet without a defect exit.
TEST(Startup, EveryNodeOfTheShippedTreeOpens) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(rig.TreeView()); *it; ++it) nodes.push_back(*it);
    ASSERT_FALSE(nodes.empty());
    int named = 0;
    for (QTreeWidgetItem* node : nodes) {
        const cmcCellObj* cell = cuiTree::CellOf(node);
        if (!cell || !cell->Name) continue;
        ++named;
        ASSERT_NO_THROW(rig.Select(node)) << *cell->Name;
        EXPECT_EQ(rig.SheetSpec(), *cell->Name) << node->text(0).toStdString();
        EXPECT_TRUE(rig.Main().CurrentSheet && rig.Main().CurrentSheet->Grid()) << *cell->Name;
    }
    EXPECT_EQ(named, static_cast<int>(nodes.size()));
}

// A model image beside the program that is damaged or missing ends start-up before any window:
// the reader's message naming the file, then "Cannot open".
TEST(Startup, DamagedInitialFileEndsStartUpBeforeAnyWindow) {
    struct Case {
        const char* what;
        const char* name;
        int code;
    };
    for (const Case& c : {Case{"damaged", "PQ6110K_Lmr.kpd", kKpdFormat}, Case{"missing", "PQ6110K_Ext.kpd", kKpdFileOpen}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        const std::string folder = CopyOfDataFiles(data);
        const std::string path = folder + c.name;
        if (c.code == kKpdFileOpen) {
            std::remove(path.c_str());
        } else {
            // Its data lines no longer read.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a clone file\r\n";
        }
        QTemporaryDir dir;
        StartupOptions options;
        options.places = TempPlaces(dir);
        options.program_folder = folder;
        bool ran = false;
        options.run = [&](TForm1&) {
            ran = true;
            return 0;
        };
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RunProgram(options), 1);
        EXPECT_FALSE(ran);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        ScopedShippedTexts shipped;
        EXPECT_EQ(boxes.Shown()[0].text, KpdFileErrorText(c.code) + "\n\n" + path);
        EXPECT_EQ(boxes.Shown()[1].text, "Cannot open '" + path + "'.");
        EXPECT_NE(boxes.Shown()[1].flags & mb::kIconError, 0u);
        EXPECT_NE(boxes.Shown()[1].flags & mb::kTopmost, 0u);
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<TForm1*>(w)) << "a main form exists";
    }
}

// A text-table file that is missing or cut short ends start-up before any lookup, with a box
// naming the file (not an internal key); a key missing from a whole file keeps the key message.
TEST(Startup, AMissingOrDamagedTextTableIsNamed) {
    auto cut = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
    };
    struct Case {
        const char* file;
        bool remove;  // else cut in half
    };
    for (const Case& c : {Case{"PQ6110KA.OVL", true}, Case{"PQ6110KA.OVL", false}, Case{"PQ6110KL.OVL", true},
                          Case{"PQ6110KE.OVL", false}, Case{"PQ6110KEH.OVL", true}, Case{"PQ6110KEH.OVL", false}}) {
        SCOPED_TRACE(std::string(c.file) + (c.remove ? " missing" : " cut"));
        QTemporaryDir data;
        const std::string folder = CopyOfDataFiles(data);
        const std::string path = folder + c.file;
        if (c.remove) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
        } else {
            cut(path);
        }
        QTemporaryDir dir;
        StartupOptions options;
        options.places = TempPlaces(dir);
        options.program_folder = folder;
        EXPECT_EQ(FatalMessageOf([&] { RunProgram(options); }), TextTableFileMessage(path));
        EXPECT_NE(TextTableFileMessage(path).find("'" + path + "'"), std::string::npos);
    }
    // Whole files: trailing line ends are allowed; a key missing from a whole file keeps its message.
    QTemporaryDir data;
    const std::string folder = CopyOfDataFiles(data);
    for (const std::string& text : {std::string("#K\nk\n#End_Of_Ovl"), std::string("#K\r\n#End_Of_Ovl\r\n\r\n")}) {
        std::ofstream(folder + "t.OVL", std::ios::binary | std::ios::trunc) << text;
        EXPECT_TRUE(IsWholeTextTableFile(folder + "t.OVL"));
    }
    for (const std::string& text : {std::string("#K\nk\n"), std::string(), std::string("x#End_Of_Ovl\n")}) {
        std::ofstream(folder + "t.OVL", std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(IsWholeTextTableFile(folder + "t.OVL"));
    }
    EXPECT_FALSE(IsWholeTextTableFile(folder));
    QTemporaryDir dir;
    StartupOptions options;
    options.places = TempPlaces(dir);
    options.program_folder = folder;
    // The language list names a whole resource table without its token key.
    std::ofstream(folder + "PQ6110KE.OVL", std::ios::binary | std::ios::trunc) << "#Other\nx\n#End_Of_Ovl\n";
    EXPECT_EQ(FatalMessageOf([&] { RunProgram(options); }), GTexMissingMessage("GI_LnaguageResource"));
}

TEST(Startup, RunProgramShowsTheFormAndWritesTheSettingsAtExit) {
    QTemporaryDir dir;
    {
        indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
        seed.ModelOptionInit = 1;  // no first-start dialog
        seed.SplitterV = 3;        // below the splitter's minimum
    }
    StartupOptions options;
    options.places = TempPlaces(dir);
    options.program_folder = BinDir() + "/";
    int tree_width = 0;
    options.run = [&](TForm1& form) {
        EXPECT_TRUE(form.isVisible());
        tree_width = TheMain()->TreePanel->width();
        form.close();
        return 0;
    };
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RunProgram(options), 0);
    EXPECT_EQ(tree_width, 8);
    EXPECT_TRUE(boxes.Shown().empty());
    indEnviron after(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
    EXPECT_EQ(after.SplitterV, 8);
    EXPECT_GT(after.MainWidth, 0);
}

// Window geometry at the ends of the integer range in the settings file opens the main window
// on the monitor, no larger than it, and lays out its panes without overflow; what is saved at
// exit is that window's geometry.
TEST(Startup, GeometryBeyondTheScreenOpensTheWindowOnTheMonitor) {
    const WinRect work{0, 0, 1280, 984};
    SetMonitorsForTest({{{0, 0, 1280, 1024}, work}});
    for (const int32_t extreme : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(extreme);
        QTemporaryDir dir;
        {
            indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
            seed.ModelOptionInit = 1;  // no first-start dialog
            seed.MainLeft = seed.MainTop = extreme;
            seed.MainWidth = seed.MainHeight = INT32_MAX;
            seed.SplitterV = seed.DockMemWinHeight = seed.DockPHelpWinHeight = extreme;
            seed.S_MemWinHeight = seed.S_MchWinHeight = seed.S_HelpWinHeight = extreme;
        }
        StartupOptions options;
        options.places = TempPlaces(dir);
        options.program_folder = BinDir() + "/";
        QRect shown;
        options.run = [&](TForm1& form) {
            QCoreApplication::processEvents();
            shown = form.geometry();
            form.close();
            return 0;
        };
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RunProgram(options), 0);
        // On the monitor and no larger than its work area (the frame's few pixels apart).
        EXPECT_TRUE(shown.left() >= work.left && shown.left() < work.right) << shown.left();
        EXPECT_TRUE(shown.top() >= work.top && shown.top() < work.bottom) << shown.top();
        EXPECT_LE(shown.width(), work.Width());
        EXPECT_LE(shown.height(), work.Height());
        indEnviron after(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
        EXPECT_LE(after.MainWidth, work.Width());
        EXPECT_LE(after.MainHeight, work.Height());
    }
    SetMonitorsForTest({});
}

// Settings that could not be read are reset with one box at start that says what becomes of
// the old file: a damaged one is kept beside it (under the first free name), a folder or a
// named pipe is left as it is; settings that cannot be written get a box at exit.
TEST(Startup, ResetAndUnsavedSettingsAreSaid) {
    struct Case {
        const char* name;
        const char* place;  // "file" a damaged file, "kept" the same with a kept file beside it,
                            // "folder", "pipe"
        const char* kept;   // the name the old file is kept under, "" left as it is
    };
    for (const Case& c : {Case{"damaged file", "file", ".bad"}, Case{"second damaged file", "kept", ".bad2"},
                          Case{"folder", "folder", ""}, Case{"named pipe", "pipe", ""}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const indEnviron::Places places = TempPlaces(dir);
        const std::string path = places.user.FilePath();
        const std::string place = c.place;
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        if (place == "folder") {
            QDir().mkpath(QString::fromStdString(path));
        } else if (place == "pipe") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::ofstream(path, std::ios::binary) << "[\"Software\"]\n\"BBT\"=int:\n";
            if (place == "kept") std::ofstream(path + ".bad", std::ios::binary) << "older";
        }
        StartupOptions options;
        options.places = places;
        options.program_folder = BinDir() + "/";
        options.run = [](TForm1& form) {
            form.close();
            return 0;
        };
        ScriptedMessageBoxes boxes;
        // Reset settings bring the first-start dialog: it is closed whenever it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer.start(0);
        EXPECT_EQ(RunProgram(options), 0);
        closer.stop();
        ScopedShippedTexts shipped;
        std::vector<std::string> texts;
        for (const auto& shown : boxes.Shown()) texts.push_back(shown.text);
        ASSERT_GE(texts.size(), 1u);
        const std::string kept = path + c.kept;
        EXPECT_EQ(texts[0], *c.kept ? FormatTextArgs(LookupTextBlock("GI_Mess_Settings_Reset"), {path, kept})
                                    : FormatTextArgs(LookupTextBlock("GI_Mess_Settings_ResetUnreadable"), {path}));
        EXPECT_EQ(std::count(texts.begin(), texts.end(), texts[0]), 1);
        if (*c.kept) {
            EXPECT_EQ(ReadAll(kept), "[\"Software\"]\n\"BBT\"=int:\n");
            EXPECT_EQ(texts.back().find("could not be saved"), std::string::npos);
            if (place == "kept") {
                EXPECT_EQ(ReadAll(path + ".bad"), "older");
            }
        } else {
            EXPECT_EQ(texts.back(), FormatTextArgs(LookupTextBlock("GI_Mess_Settings_NotSaved"), {path}));
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + ".bad")));
        }
    }
}

// The environment of a real program that a test starts: runtime, settings and cache folders
// of its own in `dir` (the runtime folder made), offscreen.
QProcessEnvironment ProgramEnvironment(const QTemporaryDir& dir) {
    const std::string runtime = dir.path().toStdString() + "/run";
    ::mkdir(runtime.c_str(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
    env.insert("HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// One program per store. The first program runs for a user at HOME with a runtime folder and
// the default settings and notes folders (~/.config/PQ6110K, ~/.cache/PQ6110K), and holds its
// lock in both. A second start that would write either store is a second instance: it ends at
// once with status 0 and writes nothing, whatever its runtime folder (another one, or none)
// and whichever one of the two folders its environment moves elsewhere. Only a start whose
// settings and notes both lie elsewhere shares no store and runs, with its locks in its own
// folders.
TEST(Startup, OneProgramPerStore) {
    QTemporaryDir dir;
    const QString home = dir.path();
    QProcessEnvironment base = ProgramEnvironment(dir);
    base.remove("XDG_CONFIG_HOME");
    base.remove("XDG_CACHE_HOME");
    const std::string lock_name = "/Tesk_PS-K7300R__NXDN__APP_Exclusive_Mutex.lock";
    const std::string settings_lock = home.toStdString() + "/.config/PQ6110K" + lock_name;
    const std::string notes_lock = home.toStdString() + "/.cache/PQ6110K" + lock_name;
    QProcess first;
    first.setProcessEnvironment(base);
    first.start(QString::fromStdString(BinDir() + "/PQ6110K"), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    const bool locked = PumpEventsUntil(
        [&] {
            return HoldsFileLock(first.processId(), settings_lock) &&
                   HoldsFileLock(first.processId(), notes_lock);
        },
        30000);
    if (!locked) first.kill();
    ASSERT_TRUE(locked) << "the first program holds no lock in its settings and notes folders";

    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> set;  // an empty value removes the variable
    };
    const Case seconds[] = {
        {"another runtime folder", {{"XDG_RUNTIME_DIR", home + "/run2"}}},
        {"no runtime folder", {{"XDG_RUNTIME_DIR", ""}}},
        {"another cache folder (same settings)",
         {{"XDG_CACHE_HOME", home + "/cache2"}, {"XDG_RUNTIME_DIR", ""}}},
        {"another config folder (same notes store)",
         {{"XDG_CONFIG_HOME", home + "/config2"}, {"XDG_RUNTIME_DIR", ""}}},
    };
    ::mkdir((home.toStdString() + "/run2").c_str(), 0700);
    for (const Case& c : seconds) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = base;
        for (const auto& [name, value] : c.set) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        EXPECT_TRUE(EndsByItselfAtOnce(QString::fromStdString(BinDir() + "/PQ6110K"), env, 60000));
        // Nothing of its own in the folders its environment names elsewhere.
        EXPECT_FALSE(QFile::exists(home + "/config2/PQ6110K/settings.conf"));
        EXPECT_FALSE(QFile::exists(home + "/cache2"));
    }

    // Settings and notes both elsewhere: a program of its own.
    QProcessEnvironment apart = base;
    apart.insert("XDG_CONFIG_HOME", home + "/config3");
    apart.insert("XDG_CACHE_HOME", home + "/cache3");
    QProcess other;
    other.setProcessEnvironment(apart);
    other.start(QString::fromStdString(BinDir() + "/PQ6110K"), {});
    ASSERT_TRUE(other.waitForStarted(30000));
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            return HoldsFileLock(other.processId(), home.toStdString() + "/config3/PQ6110K" + lock_name) &&
                   HoldsFileLock(other.processId(), home.toStdString() + "/cache3/PQ6110K" + lock_name);
        },
        30000));
    EXPECT_EQ(other.state(), QProcess::Running);
    for (QProcess* program : {&other, &first}) {
        program->terminate();
        const bool ended = program->waitForFinished(30000);
        if (!ended) program->kill();
        EXPECT_TRUE(ended);
        EXPECT_EQ(program->exitCode(), 0);
    }
}

// The environment of a real program at HOME `dir` with the default settings and notes folders
// under it (no XDG_CONFIG_HOME or XDG_CACHE_HOME); HOME and its runtime folder become the
// ordinary user's, for starts through `OrdinaryUserCommand`. Empty when they could not.
QProcessEnvironment OrdinaryUserEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment env = ProgramEnvironment(dir);
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_CACHE_HOME");
    const std::string home = dir.path().toStdString();
    if (!GiveToOrdinaryUser(home) || !GiveToOrdinaryUser(home + "/run")) env.clear();
    return env;
}

// Makes the folder `path` for the ordinary user.
bool MakeOrdinaryUserFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 && GiveToOrdinaryUser(path);
}

// Settings and notes in one folder, by the environment or under two names through a link: the
// folder's one lock covers both stores and the program runs as the first instance, so it
// writes its settings when SIGTERM ends it. Started as an ordinary user.
TEST(Startup, SettingsAndNotesInOneFolderRunAsTheFirst) {
    struct Case {
        const char* what;
        const char* config;  // XDG_CONFIG_HOME under HOME; nullptr: unset (~/.config)
        const char* cache;   // XDG_CACHE_HOME under HOME
        const char* folder;  // the one folder, under HOME
        bool link;           // HOME/link names HOME/config
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME equal to XDG_CACHE_HOME", "same", "same", "same", false},
        {"XDG_CACHE_HOME at ~/.config", nullptr, ".config", ".config", false},
        {"a link gives the folder two names", "config", "link", "config", true},
    };
    const QString program = QString::fromStdString(BinDir() + "/PQ6110K");
    const QStringList command = OrdinaryUserCommand(program);
    if (command.isEmpty()) GTEST_SKIP() << kOrdinaryUserCannotRun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QProcessEnvironment env = OrdinaryUserEnvironment(dir);
        ASSERT_FALSE(env.isEmpty());
        const std::string home = dir.path().toStdString();
        if (c.config != nullptr) env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/" + c.config));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(home + "/" + c.cache));
        if (c.link) {
            ASSERT_TRUE(MakeOrdinaryUserFolder(home + "/config"));
            ASSERT_EQ(::symlink((home + "/config").c_str(), (home + "/link").c_str()), 0);
            ASSERT_TRUE(GiveToOrdinaryUser(home + "/link"));
        }
        const std::string folder = home + "/" + c.folder + "/PQ6110K";
        QProcess program;
        StartCommand(program, command, env);
        ASSERT_TRUE(program.waitForStarted(30000));
        EXPECT_TRUE(WaitUntilItHolds(program, {InstanceLock::LockFilePath(kAppMutexName, folder)}))
            << "the program does not run on with its lock";
        EXPECT_TRUE(EndsByTerm(program));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/settings.conf")));
    }
}

// While a program runs, a second start ends at once with status 0 whatever stands at the
// lock's name in both its folders (~/.config/PQ6110K, ~/.cache/PQ6110K): another user's
// private file (what a run as root with the user's HOME leaves), a read-only file of the user,
// a folder or a dangling link. The first holds its locks there through a read-only descriptor
// (the read-only file) or in the user's second name beside them. Started as an ordinary user.
TEST(Startup, ALockFileThatCannotBeOpenedStillKeepsOneProgram) {
    const QString program = QString::fromStdString(BinDir() + "/PQ6110K");
    const QStringList command = OrdinaryUserCommand(program);
    if (command.isEmpty()) GTEST_SKIP() << kOrdinaryUserCannotRun;
    bool skipped = false;
    for (const LockNameCase& c : kLockNameCases) {
        SCOPED_TRACE(c.what);
        if (!CanMake(c.kind)) {
            skipped = true;
            continue;
        }
        QTemporaryDir dir;
        const QProcessEnvironment env = OrdinaryUserEnvironment(dir);
        ASSERT_FALSE(env.isEmpty());
        std::vector<std::string> locks;
        for (const char* store : {"/.config", "/.cache"}) {
            const std::string folder = dir.path().toStdString() + store + "/PQ6110K";
            ASSERT_TRUE(MakeOrdinaryUserFolder(dir.path().toStdString() + store) && MakeOrdinaryUserFolder(folder));
            const std::string lock = InstanceLock::LockFilePath(kAppMutexName, folder);
            ASSERT_TRUE(MakeAtLockName(c.kind, lock));
            locks.push_back(LockedInPlace(c.kind)
                                ? lock
                                : InstanceLock::UserLockFilePath(kAppMutexName, folder, OrdinaryUserId()));
        }
        QProcess first;
        StartCommand(first, command, env);
        ASSERT_TRUE(first.waitForStarted(30000));
        EXPECT_TRUE(WaitUntilItHolds(first, locks)) << "the first program holds no lock in its settings and notes folders";
        EXPECT_TRUE(EndsByItselfAtOnce(command, env, 60000));
        EXPECT_TRUE(EndsByTerm(first));
    }
    if (skipped) GTEST_SKIP() << kOtherUserNeedsRoot;
}

// Whatever stands at the settings lock's name in ~/.config/PQ6110K ("settings.conf.lock":
// another user's private file, what a run as root with the user's HOME leaves, a read-only file
// of the user, a folder or a dangling link), the program still writes its settings when SIGTERM
// ends it, leaves that name as it was and makes nothing where a link there points. Started as an
// ordinary user.
TEST(Startup, ALockFileAtTheSettingsLocksNameNeverStopsTheSave) {
    const QString program = QString::fromStdString(BinDir() + "/PQ6110K");
    const QStringList command = OrdinaryUserCommand(program);
    if (command.isEmpty()) GTEST_SKIP() << kOrdinaryUserCannotRun;
    bool skipped = false;
    for (const LockNameCase& c : kLockNameCases) {
        SCOPED_TRACE(c.what);
        if (!CanMake(c.kind)) {
            skipped = true;
            continue;
        }
        QTemporaryDir dir;
        const QProcessEnvironment env = OrdinaryUserEnvironment(dir);
        ASSERT_FALSE(env.isEmpty());
        const std::string folder = dir.path().toStdString() + "/.config/PQ6110K";
        ASSERT_TRUE(MakeOrdinaryUserFolder(dir.path().toStdString() + "/.config") && MakeOrdinaryUserFolder(folder));
        const std::string lock = folder + "/settings.conf.lock";
        ASSERT_TRUE(MakeAtLockName(c.kind, lock));
        QProcess first;
        StartCommand(first, command, env);
        ASSERT_TRUE(first.waitForStarted(30000));
        EXPECT_TRUE(WaitUntilItHolds(first, {InstanceLock::LockFilePath(kAppMutexName, folder)}))
            << "the program does not run on with its lock";
        EXPECT_TRUE(EndsByTerm(first));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/settings.conf")))
            << "the settings were not saved";
        struct stat st {};
        EXPECT_TRUE(::lstat(lock.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == FileTypeOf(c.kind))
            << "what stood at the settings lock's name was changed";
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/missing")))
            << "a file was made where the link points";
    }
    if (skipped) GTEST_SKIP() << kOtherUserNeedsRoot;
}

// The lock files of the settings and notes folders and the settings lock are one file under
// three names (hard links, as tools that link equal, empty files make them): the start runs as
// the first instance and writes its settings when SIGTERM ends it. Started as an ordinary user.
TEST(Startup, HardLinkedLockFilesRunAsTheFirst) {
    const QString program = QString::fromStdString(BinDir() + "/PQ6110K");
    const QStringList command = OrdinaryUserCommand(program);
    if (command.isEmpty()) GTEST_SKIP() << kOrdinaryUserCannotRun;
    QTemporaryDir dir;
    const QProcessEnvironment env = OrdinaryUserEnvironment(dir);
    ASSERT_FALSE(env.isEmpty());
    std::vector<std::string> locks;
    for (const char* store : {"/.cache", "/.config"}) {
        const std::string folder = dir.path().toStdString() + store + "/PQ6110K";
        ASSERT_TRUE(MakeOrdinaryUserFolder(dir.path().toStdString() + store) && MakeOrdinaryUserFolder(folder));
        locks.push_back(InstanceLock::LockFilePath(kAppMutexName, folder));
    }
    { std::ofstream created(locks[0]); }
    ASSERT_TRUE(GiveToOrdinaryUser(locks[0]));
    ASSERT_EQ(::link(locks[0].c_str(), locks[1].c_str()), 0);
    const std::string config = dir.path().toStdString() + "/.config/PQ6110K";
    ASSERT_EQ(::link(locks[0].c_str(), (config + "/settings.conf.lock").c_str()), 0);
    QProcess first;
    StartCommand(first, command, env);
    ASSERT_TRUE(first.waitForStarted(30000));
    EXPECT_TRUE(WaitUntilItHolds(first, locks)) << "the program does not run on with its lock";
    EXPECT_TRUE(EndsByTerm(first));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(config + "/settings.conf")));
}

// SIGTERM (a kill) and SIGINT (Ctrl+C in the terminal that started it) end the real program
// the same way in every state: exit status 0, the settings written, no question. The first
// start shows the model-option dialog before the main loop runs (the signal is handled inside
// the dialog's loop, the first one the program runs); the second start, on the settings the
// first wrote, shows no dialog. A signal ignored when the program starts (SIGHUP under nohup,
// SIGINT in a shell's background job) stays ignored: sent, it is dropped and the program runs
// on; SIGTERM then ends it as before.
TEST(Startup, TermEndsTheProgramTheSameWayWithAndWithoutADialogOpen) {
    const struct {
        int ignored;  // ignored at the start and sent before the end; 0: none
        int end;
        const char* name;
    } ends[] = {{0, SIGTERM, "SIGTERM"},
                {0, SIGINT, "SIGINT"},
                {SIGHUP, SIGTERM, "SIGHUP ignored at the start, then SIGTERM"},
                {SIGINT, SIGTERM, "SIGINT ignored at the start, then SIGTERM"}};
    for (const auto& s : ends) {
        QTemporaryDir dir;
        const QProcessEnvironment env = ProgramEnvironment(dir);
        const QString settings = dir.path() + "/config/PQ6110K/settings.conf";
        // One start and its end; a failed row goes on to the next.
        const auto start_and_end = [&](const char* state) {
            QProcess process;
            process.setProcessEnvironment(env);
            SetCloseSignalsAtStart(process, s.ignored);
            process.start(QString::fromStdString(BinDir() + "/PQ6110K"), {});
            ASSERT_TRUE(process.waitForStarted(30000));
            const qint64 pid = process.processId();
            QElapsedTimer waited;
            waited.start();
            while (!Catches(pid, s.end) && waited.elapsed() < 30000) QThread::msleep(5);
            ASSERT_TRUE(Catches(pid, s.end)) << "the program has no handler for the signal";
            if (s.ignored != 0) {
                // Once the program catches SIGTERM, the ignored signal is still ignored; the
                // system then drops it as it is sent.
                ASSERT_TRUE(Ignores(pid, s.ignored) && !Catches(pid, s.ignored))
                    << "the program catches the signal ignored at its start";
                ASSERT_EQ(::kill(static_cast<pid_t>(pid), s.ignored), 0);
            }
            QFile::remove(settings);  // what the program wrote while starting does not count
            QElapsedTimer ending;
            ending.start();
            ASSERT_EQ(::kill(static_cast<pid_t>(pid), s.end), 0);
            const bool ended = process.waitForFinished(30000);
            if (!ended) process.kill();
            ASSERT_TRUE(ended) << "the program went on running without its windows";
            // Measured, not asserted: a loaded machine may take longer than the 2 s it needs.
            std::printf("[ measured ] %s, %s: ended %lld ms after the signal\n", s.name, state,
                        static_cast<long long>(ending.elapsed()));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0);
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            EXPECT_TRUE(text.contains("\"ModelOptionInit\"=int:1")) << text.toStdString();
            EXPECT_TRUE(text.contains("\"Width\"=int:")) << text.toStdString();
        };
        for (const char* state : {"first-start dialog open", "no dialog open"}) {
            SCOPED_TRACE(std::string(s.name) + ", " + state);
            start_and_end(state);
        }
    }
}

// Raises SIGTERM once a modal box or dialog is up. Should the end be lost (or a question wait),
// its guard hides the boxes and ends every loop with 9 after 30 s.
class TermWhenModal {
public:
    TermWhenModal() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (!raised && QApplication::activeModalWidget() != nullptr) {
                raised = true;
                ::raise(SIGTERM);
            }
        });
        poll_.start(5);
        guard_.setSingleShot(true);
        QObject::connect(&guard_, &QTimer::timeout, [this] {
            guarded = true;
            while (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
            QCoreApplication::exit(9);
        });
        guard_.start(30000);
    }
    bool raised = false;   // the signal was raised
    bool guarded = false;  // the guard ended the loops

private:
    QTimer poll_;
    QTimer guard_;
};

// Qt's own boxes, each request recorded.
class RecordedQtBoxes : public QtMessageBoxBackend {
public:
    RecordedQtBoxes() { previous_ = SetMessageBoxBackend(this); }
    ~RecordedQtBoxes() override { SetMessageBoxBackend(previous_); }
    int Show(const MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return QtMessageBoxBackend::Show(request);
    }
    std::vector<std::string> texts;

private:
    MessageBoxBackend* previous_ = nullptr;
};

// A start of the program on the settings folder in `dir`, the first start's question answered
// before.
StartupOptions StartAfterTheFirst(const QTemporaryDir& dir) {
    {
        indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
        seed.ModelOptionInit = 1;
    }
    StartupOptions options;
    options.places = TempPlaces(dir);
    options.program_folder = BinDir() + "/";
    return options;
}

// SIGTERM with a box open in the main loop and the document changed: the box answers as its
// close box does, no save question comes, the entry ends with 0 and the settings are written.
TEST(Startup, TermWithABoxOpenAsksNothingAndWritesTheSettings) {
    QTemporaryDir dir;
    StartupOptions options = StartAfterTheFirst(dir);
    RecordedQtBoxes boxes;
    int answer = 0;
    bool closed_by_guard = false;
    options.run = [&](TForm1&) {
        TheMain()->MarkModified();
        QTimer::singleShot(0, [&] { answer = ShowAppMessage("Open box", "Test", mb::kYesNoCancel); });
        TermWhenModal term;
        const int status = QApplication::exec();
        closed_by_guard = term.guarded;
        return status;
    };
    ASSERT_TRUE(InstallCloseSignals(EndProgramBySignal));
    const int status = RunProgram(options);
    RemoveCloseSignals();
    EXPECT_FALSE(closed_by_guard);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, kIdCancel);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Open box"});
    indEnviron after(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
    EXPECT_GT(after.MainWidth, 0);
}

// A close signal with a list window open that holds the main window disabled (repeater
// settings, model image, key load): it closes with the program, its place stored as closed
// where it was moved to while open (the left and top of its frame, its client size), and the
// program's end outlives nothing it needs (a window left to be deleted after the end once
// reached for the event hub after it was gone, and the program aborted). The key-load window
// stays open when the cell editors are told to close as the main window closes; it ends by
// each of the three close signals.
TEST(Startup, TermWithAToolWindowOpenClosesItAndEndsCleanly) {
    const auto key_load = [](indMain& main, const cmcCellCapsule& capsule) { main.ShowKeyLoadWindow(capsule); };
    const struct {
        const char* name;
        std::string record;
        QPointer<QWidget> indViewState::*entry;
        int signal;
        std::function<void(indMain&, const cmcCellCapsule&)> open;
    } windows[] = {
        {"repeater settings, SIGTERM", iuiRptSetWin::SheetKeyOf(25), &indViewState::RepeaterWindowForm, SIGTERM,
         [](indMain& main, const cmcCellCapsule& capsule) { main.ShowRepeaterSetWindow(capsule, 25); }},
        {"model image, SIGTERM", iuiMdlImgWin::kSheetKey, &indViewState::ModelImageWindowForm, SIGTERM,
         [](indMain& main, const cmcCellCapsule& capsule) { main.ShowModelImageWindow(capsule); }},
        {"key load, SIGTERM", iuiKeyLoadWin::kSheetKey, &indViewState::KeyLoadWindowForm, SIGTERM, key_load},
        {"key load, SIGINT", iuiKeyLoadWin::kSheetKey, &indViewState::KeyLoadWindowForm, SIGINT, key_load},
        {"key load, SIGHUP", iuiKeyLoadWin::kSheetKey, &indViewState::KeyLoadWindowForm, SIGHUP, key_load},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        StartupOptions options = StartAfterTheFirst(dir);
        ScriptedMessageBoxes boxes;
        bool opened = false;
        QRect opening;
        QPoint frame_left_top;
        QSize client;
        options.run = [&](TForm1&) {
            const cmcCellCapsule capsule;
            w.open(*TheMain(), capsule);
            opened = !TheMain()->MainForm->isEnabled();
            QWidget* form = Environ()->View.*w.entry;
            if (form == nullptr) return 0;
            opening = form->geometry();
            form->setGeometry(opening.translated(37, 23).adjusted(0, 0, 41, 29));
            QCoreApplication::processEvents();
            frame_left_top = form->frameGeometry().topLeft();
            client = form->size();
            QTimer::singleShot(0, [&w] { ::raise(w.signal); });
            return QApplication::exec();
        };
        // Caught whatever this process was started with (a shell may have it ignored).
        const auto kept = std::signal(w.signal, SIG_DFL);
        ASSERT_TRUE(InstallCloseSignals(EndProgramBySignal));
        const int status = RunProgram(options);
        RemoveCloseSignals();
        std::signal(w.signal, kept);
        // What the end left to be deleted later goes now, as the next loop would take it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened) << "the window holds the main window disabled";
        EXPECT_EQ(status, 0);
        ASSERT_TRUE(frame_left_top != opening.topLeft() && client != opening.size()) << "the window was not moved";
        indEnviron after(kAppMutexName, kAppSettingsKey, kAppSettingsKey, TempPlaces(dir));
        const stFormPosition* record = after.FindFormPosition(w.record);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Open, 0) << "stored as closed";
        EXPECT_EQ((std::vector<int>{record->Left, record->Top, record->Width, record->Height}),
                  (std::vector<int>{frame_left_top.x(), frame_left_top.y(), client.width(), client.height()}))
            << "stored where the window was moved to";
    }
}

// Standard error of this process written to a file while it lives.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStandardError() { Restore(); }
    // Ends the capture; what was written.
    std::string Text() {
        Restore();
        return ReadAll(path_);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

// SIGTERM with a settings file that cannot be written (a folder or a named pipe in its place):
// the program ends with no box after the signal; what the box would have said goes to standard
// error. The signal comes while the first-start dialog is up, as at the first start of a user
// whose settings file is broken.
TEST(Startup, TermWithUnwritableSettingsShowsNoBox) {
    for (const char* place : {"folder", "named pipe"}) {
        SCOPED_TRACE(place);
        QTemporaryDir dir;
        const indEnviron::Places places = TempPlaces(dir);
        const std::string path = places.user.FilePath();
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        if (std::string(place) == "folder") {
            QDir().mkpath(QString::fromStdString(path));
        } else {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        StartupOptions options;
        options.places = places;
        options.program_folder = BinDir() + "/";
        options.run = [](TForm1&) { return QApplication::exec(); };
        ScriptedMessageBoxes boxes;
        TermWhenModal term;
        ASSERT_TRUE(InstallCloseSignals(EndProgramBySignal));
        CapturedStandardError captured(dir.path().toStdString() + "/stderr.txt");
        const int status = RunProgram(options);
        const std::string written = captured.Text();
        RemoveCloseSignals();
        EXPECT_TRUE(term.raised);
        EXPECT_FALSE(term.guarded);
        EXPECT_EQ(status, 0);
        ScopedShippedTexts shipped;
        const std::string not_saved = FormatTextArgs(LookupTextBlock("GI_Mess_Settings_NotSaved"), {path});
        // The one box is the start-up box that says the settings were reset.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, FormatTextArgs(LookupTextBlock("GI_Mess_Settings_ResetUnreadable"), {path}));
        EXPECT_NE(written.find(not_saved), std::string::npos) << written;
    }
}

}  // namespace
