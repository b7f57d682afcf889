#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "flashloader/clsGTex.h"
#include "flashloader/loaderini.h"
#include "flashloader/loadersettings.h"
#include "flashloader/loaderstartup.h"
#include "platform/instancelock.h"
#include "platform/messagebox.h"
#include "platform/portresolver.h"
#include "tests/support/lockkinds.h"
#include "tests/support/secondstart.h"
#include "tests/support/testutil.h"

namespace {

std::string ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

void WriteAll(const std::string& path, const std::string& text) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

class LoaderSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::string LockFolder() const { return dir_.path().toStdString(); }

    QTemporaryDir dir_;
};

TEST_F(LoaderSettings, IniIntegerReadRules) {
    struct Case {
        const char* file;
        int expected;
    };
    const Case cases[] = {
        {"[Global]\nComPort=7\n", 7},     {"[Global]\r\nComPort=12\r\n", 12},
        {"[global]\ncomport = 9 \n", 9},  {"[Other]\nComPort=5\n[Global]\nX=1\nComPort=6\n", 6},
        {"[Other]\nComPort=5\n", -1},     {"ComPort=5\n", -1},
        {"[Global]\nComPort=word\n", -1}, {"[Global]\nComPort=12abc\n", -1},
        {"[Global]\nComPort=\n", -1},     {"[Global]\nComPort=99999999999999\n", -1},
        {"[Global]\nComPort=-3\n", -3},   {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteAll(Path("a.INI"), c.file);
        EXPECT_EQ(ReadIniInteger(Path("a.INI"), "Global", "ComPort", -1), c.expected);
    }
    EXPECT_EQ(ReadIniInteger(Path("none.INI"), "Global", "ComPort", 4), 4);
}

TEST_F(LoaderSettings, IniIntegerWriteKeepsOtherLines) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, "[Global]\nComPort=7\n"},
        {"", "[Global]\nComPort=7\n"},
        {"[Global]\nComPort=3\n", "[Global]\nComPort=7\n"},
        {"; note\n[Other]\nA=1\n\n[Global]\nB=2\n\n[Last]\nC=3\n",
         "; note\n[Other]\nA=1\n\n[Global]\nB=2\nComPort=7\n\n[Last]\nC=3\n"},
        {"[Other]\nA=1\n", "[Other]\nA=1\n[Global]\nComPort=7\n"},
        // Every line keeps its own line end; made lines take their neighbour's.
        {"[GLOBAL]\r\ncomport=1\r\n", "[GLOBAL]\r\nComPort=7\r\n"},
        {"[Global]\r\nB=2\r\n[Ports]\nCOM1=/dev/x\n", "[Global]\r\nB=2\r\nComPort=7\r\n[Ports]\nCOM1=/dev/x\n"},
        {"; a\r\n[Other]\r\nA=1", "; a\r\n[Other]\r\nA=1\n[Global]\r\nComPort=7\r\n"},
        {".[Gl;ba\r\r\n[Global]\r\nComPort\n", ".[Gl;ba\r\r\n[Global]\r\nComPort\nComPort=7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before != nullptr ? c.before : "<no file>");
        const std::string path = Path("w.INI");
        QFile::remove(QString::fromStdString(path));
        if (c.before != nullptr) WriteAll(path, c.before);
        EXPECT_TRUE(WriteIniInteger(path, "Global", "ComPort", 7));
        EXPECT_EQ(ReadAll(path), c.after);
        EXPECT_EQ(ReadIniInteger(path, "Global", "ComPort", 0), 7);
        // Writing the same port again changes nothing.
        EXPECT_TRUE(WriteIniInteger(path, "Global", "ComPort", 7));
        EXPECT_EQ(ReadAll(path), c.after);
    }
}

TEST_F(LoaderSettings, IniWriteCreatesTheFolderAndFailsWithoutHarm) {
    const std::string nested = Path("sub/deeper/x.INI");
    EXPECT_TRUE(WriteIniInteger(nested, "Global", "ComPort", 2));
    EXPECT_EQ(ReadAll(nested), "[Global]\nComPort=2\n");

    // Something that is not a readable file is left alone.
    const QString folder = dir_.filePath("folder.INI");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(WriteIniInteger(folder.toStdString(), "Global", "ComPort", 9));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(LoaderSettings, IniWriteIntoAReadOnlyFolderKeepsTheOldFile) {
    // A read-only folder: the write fails and the old file stays as it was.
    const QString ro = dir_.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(ro));
    const std::string path = (ro + "/x.INI").toStdString();
    WriteAll(path, "[Global]\nComPort=3\n");
    // Readable for everybody, written by nobody; root ignores folder modes, so the write runs as
    // an ordinary user.
    const auto all = [](QFileDevice::Permissions p) {
        return p | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    };
    QFile::setPermissions(dir_.path(), all(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QFile::setPermissions(QString::fromStdString(path), all(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile::setPermissions(ro, all(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const int written = RunAsOrdinaryUser([&] { return WriteIniInteger(path, "Global", "ComPort", 9) ? 1 : 0; });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadAll(path), "[Global]\nComPort=3\n");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(LoaderSettings, StoredPortsOutsideTheRangeGivePortOne) {
    struct Case {
        const char* file;
        int port;
    };
    const Case cases[] = {
        {nullptr, 1},
        {"[Global]\nComPort=0\n", 1},
        {"[Global]\nComPort=257\n", 1},
        {"[Global]\nComPort=word\n", 1},
        {"[Global]\nComPort=-5\n", 1},
        {"[Global]\nComPort=256\n", 256},
        {"[Global]\nComPort=7\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "<no file>");
        const std::string path = Path("p.INI");
        QFile::remove(QString::fromStdString(path));
        if (c.file != nullptr) WriteAll(path, c.file);
        clsEnviron env("Tesk PQ-7720L APP Exclusive Mutex", path, LockFolder());
        EXPECT_EQ(env.IsFirstInstance(), 1);
        EXPECT_EQ(env.GetComPort(), c.port);
    }
}

TEST_F(LoaderSettings, PortsSectionPointsNumbersAtDevices) {
    const std::string path = Path("ports.INI");
    WriteAll(path,
             "[Global]\nComPort=3\n[Ports]\nCOM3=/dev/serial/by-id/usb-cable\ncom7 = /dev/ttyX\nCOM0=/dev/a\n"
             "COM257=/dev/b\nCOM9=\nOther=/dev/c\n");
    SetPortOverrides({{11, "/dev/pts/99"}});
    {
        clsEnviron env("lock", path, LockFolder());
        const std::map<int, std::string> want = {{3, "/dev/serial/by-id/usb-cable"}, {7, "/dev/ttyX"}};
        EXPECT_EQ(PortOverrides(), want);
        EXPECT_EQ(PortDevicePath(3), "/dev/serial/by-id/usb-cable");
        // A second instance reads nothing.
        SetPortOverrides({});
        clsEnviron second("lock", path, LockFolder());
        EXPECT_TRUE(PortOverrides().empty());
    }
    // The table is never written back, and the rest of the file stays.
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("[Ports]\nCOM3=/dev/serial/by-id/usb-cable\n"), std::string::npos);
    // Without a Ports section the table in force stays as it was.
    SetPortOverrides({{11, "/dev/pts/99"}});
    { clsEnviron env("lock", Path("plain.INI"), LockFolder()); }
    EXPECT_EQ(PortOverrides().size(), 1u);
    SetPortOverrides({});
}

// A settings file that is a device or a named pipe (by its own name or through a link) is
// neither read (nothing waits on the pipe) nor replaced at exit: the port is the default, and
// the node stays as it was.
TEST_F(LoaderSettings, ASettingsFileThatIsNotARegularFileIsNeitherReadNorReplaced) {
    const bool device = ::mknod(Path("null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", Path("link.INI").c_str()), 0);
    struct Case {
        const char* name;
        const char* node;
        mode_t type;
    };
    const Case cases[] = {
        {"null", "null", S_IFCHR}, {"pipe", "pipe", S_IFIFO}, {"link.INI", "pipe", S_IFIFO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.type == S_IFCHR && !device) continue;
        {
            clsEnviron env("Tesk PQ-7720L APP Exclusive Mutex", Path(c.name), LockFolder());
            EXPECT_EQ(env.GetComPort(), 1);
            env.SetComPort(5);
        }
        EXPECT_FALSE(WriteIniInteger(Path(c.name), "Global", "ComPort", 6));
        struct stat st {};
        ASSERT_EQ(::lstat(Path(c.node).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
    if (!device) GTEST_SKIP() << "no device node can be made here; the named pipe cases stand";
}

TEST_F(LoaderSettings, PortSetterKeepsTheRange) {
    clsEnviron env("lock", Path("r.INI"), LockFolder());
    EXPECT_EQ(env.GetComPortMin(), 1);
    EXPECT_EQ(env.GetComPortMax(), 256);
    EXPECT_EQ(env.SetComPort(256), 256);
    EXPECT_EQ(env.SetComPort(0), 256);
    EXPECT_EQ(env.SetComPort(257), 256);
    EXPECT_EQ(env.SetComPort(1), 1);
}

TEST_F(LoaderSettings, FirstInstanceWritesAtExitSecondWritesNothing) {
    const std::string path = Path("PQ7720L.INI");
    {
        clsEnviron first("Tesk PQ-7720L APP Exclusive Mutex", path, LockFolder());
        ASSERT_EQ(first.IsFirstInstance(), 1);
        first.SetComPort(7);
        {
            clsEnviron second("Tesk PQ-7720L APP Exclusive Mutex", path, LockFolder());
            EXPECT_EQ(second.IsFirstInstance(), 0);
            EXPECT_EQ(second.GetComPort(), 1);  // nothing read
            second.SetComPort(9);
        }
        EXPECT_EQ(ReadAll(path), "<missing>");  // the second one wrote nothing
        // The other variant has a lock of its own and runs beside it.
        clsEnviron other("Tesk PQ-7720M APP Exclusive Mutex", Path("flash.INI"), LockFolder());
        EXPECT_EQ(other.IsFirstInstance(), 1);
    }
    EXPECT_EQ(ReadAll(path), "[Global]\nComPort=7\n");
    clsEnviron again("Tesk PQ-7720L APP Exclusive Mutex", path, LockFolder());
    EXPECT_EQ(again.GetComPort(), 7);
}

TEST(LoaderSettingsPath, ProgramNameWithIniExtensionInTheConfigFolder) {
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/pq-config-test");
    EXPECT_EQ(LoaderSettingsPath("PQ7720L"), "/tmp/pq-config-test/PQ7720L.INI");
    EXPECT_EQ(LoaderSettingsPath("flash"), "/tmp/pq-config-test/flash.INI");
    EXPECT_EQ(LoaderSettingsPath("/opt/pq/flash.bin"), "/tmp/pq-config-test/flash.INI");
    EXPECT_EQ(LoaderSettingsPath(".."), "/tmp/pq-config-test/loader.INI");
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}

// The entry: order of the global objects, the second instance, the marker check.
class LoaderEntry : public LoaderSettings {
protected:
    // A window that sets the port while the program runs and then closes.
    LoaderWindowFactory WindowSettingPort(int port) {
        return [this, port]() {
            ++windows_;
            EXPECT_TRUE(HasLoaderGlobals());
            EXPECT_EQ(LoaderText().GetText("Sys_Ovl", 0), "OVL");
            LoaderEnviron().SetComPort(port);
            QTimer::singleShot(0, [] { QuitLoader(0); });
            return std::make_unique<QWidget>();
        };
    }

    ScriptedMessageBoxes boxes_;
    int windows_ = 0;
};

TEST_F(LoaderEntry, RunWritesThePortAtExit) {
    const std::string path = Path("PQ7720L.INI");
    EXPECT_EQ(RunLoaderEntry(CurrentLoaderProgram(), WindowSettingPort(7), path, LockFolder()), 0);
    EXPECT_EQ(windows_, 1);
    EXPECT_FALSE(HasLoaderGlobals());
    EXPECT_EQ(ReadAll(path), "[Global]\nComPort=7\n");
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(LoaderEntry, ExitAskedForBeforeTheLoopRunsEndsTheEntry) {
    // A SIGTERM handled (or a fault met) while the window is being made, before its event loop
    // runs: the entry ends by its exit sequence instead of running on.
    const std::string path = Path("PQ7720L.INI");
    QObject guard;
    QTimer::singleShot(20000, &guard, [] { QuitLoader(9); });  // fires only if the exit was lost
    const int code = RunLoaderEntry(
        CurrentLoaderProgram(),
        [this] {
            ++windows_;
            LoaderEnviron().SetComPort(5);
            QuitLoader(0);
            return std::make_unique<QWidget>();
        },
        path, LockFolder());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(windows_, 1);
    EXPECT_EQ(ReadAll(path), "[Global]\nComPort=5\n");
}

TEST_F(LoaderEntry, SecondInstanceEndsSilentlyAndWritesNothing) {
    const std::string path = Path("PQ7720L.INI");
    WriteAll(path, "[Global]\nComPort=3\n");
    InstanceLock running("Tesk PQ-7720L APP Exclusive Mutex", LockFolder());
    ASSERT_TRUE(running.Holds());
    EXPECT_EQ(RunLoaderEntry(CurrentLoaderProgram(), WindowSettingPort(9), path, LockFolder()), 0);
    EXPECT_EQ(windows_, 0);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(ReadAll(path), "[Global]\nComPort=3\n");

    // The older variant is not held back by the current one.
    EXPECT_EQ(RunLoaderEntry(OlderLoaderProgram(), WindowSettingPort(5), Path("flash.INI"), LockFolder()), 0);
    EXPECT_EQ(windows_, 1);
    EXPECT_EQ(ReadAll(Path("flash.INI")), "[Global]\nComPort=5\n");
}

TEST_F(LoaderEntry, BadMarkerLineShowsTheFatalBoxBeforeAnyWindow) {
    const char* const lines[] = {"#Sys_Ovl", "OV", "#End_Of_Ovl", "", nullptr};
    LoaderProgram program = CurrentLoaderProgram();
    program.text_lines = lines;
    EXPECT_NE(RunLoaderEntry(program, WindowSettingPort(4), Path("x.INI"), LockFolder()), 0);
    EXPECT_EQ(windows_, 0);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Fatal error !\nCannot open OVL file.\nInstall this application again !");
    EXPECT_EQ(boxes_.Shown()[0].flags, mb::kOk | mb::kIconError);
    EXPECT_FALSE(boxes_.Shown()[0].caption.empty());
    EXPECT_FALSE(HasLoaderGlobals());
}

// The programs themselves: a second start of the same variant on the same settings file ends
// at once with exit code 0 and writes nothing, whatever its runtime folder; the other variant
// runs beside it, and so does the same variant on a settings file of its own (the lock lies
// beside the file); a SIGTERM or SIGINT ends a loader by its exit sequence, which writes the
// port, unless it was ignored at the loader's start.
TEST_F(LoaderSettings, ProgramsKeepOneInstancePerVariantAndSettingsFile) {
    const QString flash = QString::fromStdString(BinDir() + "/flash");
    const QString current = QString::fromStdString(BinDir() + "/PQ7720L");
    if (!QFileInfo(flash).isExecutable() || !QFileInfo(current).isExecutable())
        GTEST_SKIP() << "the loader programs are not built";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir_.filePath("cfg"));
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* folder : {"run", "run2", "cfg"}) ASSERT_TRUE(QDir().mkpath(dir_.filePath(folder)));
    const std::string ini = dir_.filePath("cfg/flash.INI").toStdString();
    WriteAll(ini, "[Global]\nComPort=9\n");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(flash, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const std::string lock = dir_.filePath("cfg/Tesk_PQ-7720M_APP_Exclusive_Mutex.lock").toStdString();
    ASSERT_TRUE(PumpEventsUntil([&] { return HoldsFileLock(first.processId(), lock); }, 10000))
        << "the first loader holds no lock beside its settings file";

    for (const char* runtime : {"run", "run2"}) {
        SCOPED_TRACE(runtime);
        QProcessEnvironment second_env = env;
        second_env.insert("XDG_RUNTIME_DIR", dir_.filePath(runtime));
        EXPECT_TRUE(EndsByItselfAtOnce(flash, second_env, 10000));
        EXPECT_EQ(ReadAll(ini), "[Global]\nComPort=9\n");
    }

    // Each ended by a kill (SIGTERM) or by Ctrl+C in its terminal (SIGINT): the exit sequence
    // runs and writes the port. A signal ignored at the start (SIGHUP under nohup, SIGINT in a
    // shell's background job) stays ignored: sent, it is dropped, and SIGTERM then ends the
    // loader as before.
    const struct {
        int ignored;  // ignored at the start and sent before the end; 0: none
        int end;
        const char* name;
    } ends[] = {{0, SIGTERM, "SIGTERM"},
                {0, SIGINT, "SIGINT"},
                {SIGHUP, SIGTERM, "SIGHUP ignored at the start, then SIGTERM"},
                {SIGINT, SIGTERM, "SIGINT ignored at the start, then SIGTERM"}};
    // Starts `program` in `run_env` beside the first loader, waits until it holds its lock
    // `lock_name` beside `ini` (its handlers for the signals are in place by then, however slowly
    // a loaded machine starts it), sends the signal ignored at its start, ends it with `signal`
    // and checks that it wrote its port.
    auto end_by_signal = [&](const QString& program, const QProcessEnvironment& run_env,
                             const QString& ini_name, const QString& lock_name, int ignored, int signal) {
        const std::string ini_path = dir_.filePath(ini_name).toStdString();
        QFile::remove(QString::fromStdString(ini_path));
        QProcess loader;
        loader.setProcessEnvironment(run_env);
        SetCloseSignalsAtStart(loader, ignored);
        loader.start(program, {});
        ASSERT_TRUE(loader.waitForStarted(10000));
        const std::string lock_path = dir_.filePath(lock_name).toStdString();
        EXPECT_TRUE(PumpEventsUntil([&] { return HoldsFileLock(loader.processId(), lock_path); }, 10000));
        EXPECT_EQ(loader.state(), QProcess::Running);
        if (ignored != 0) {
            ASSERT_TRUE(Ignores(loader.processId(), ignored) && !Catches(loader.processId(), ignored))
                << "the loader catches the signal ignored at its start";
            ASSERT_EQ(::kill(static_cast<pid_t>(loader.processId()), ignored), 0);
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(loader.processId()), signal), 0);
        EXPECT_TRUE(EndsWithStatusZero(loader, 10000, "the loader runs on after the signal"));
        EXPECT_EQ(ReadAll(ini_path), "[Global]\nComPort=1\n");
    };
    for (const auto& s : ends) {
        SCOPED_TRACE(s.name);
        // The same variant on a settings file of its own.
        QProcessEnvironment apart_env = env;
        apart_env.insert("XDG_CONFIG_HOME", dir_.filePath("cfg2"));
        end_by_signal(flash, apart_env, "cfg2/flash.INI", "cfg2/Tesk_PQ-7720M_APP_Exclusive_Mutex.lock",
                      s.ignored, s.end);
        // The other variant beside the first.
        end_by_signal(current, env, "cfg/PQ7720L.INI", "cfg/Tesk_PQ-7720L_APP_Exclusive_Mutex.lock",
                      s.ignored, s.end);
    }

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();  // SIGTERM: the exit sequence runs and writes the port
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(ReadAll(ini), "[Global]\nComPort=9\n");
    EXPECT_EQ(ReadAll(dir_.filePath("cfg/PQ7720L.INI").toStdString()), "[Global]\nComPort=1\n");
}

// While each loader runs, a second start of it ends at once with status 0 whatever stands at
// its lock's name beside its settings file: another user's private file, a read-only file of
// the user, a folder or a dangling link. Each first loader holds its lock there through a
// read-only descriptor (the read-only file) or in the user's second name beside it. Started as
// an ordinary user.
TEST_F(LoaderSettings, ALockFileThatCannotBeOpenedStillKeepsOneLoader) {
    struct Loader {
        const char* program;
        const char* lock_name;
    };
    const Loader loaders[] = {
        {"PQ7720L", "Tesk PQ-7720L APP Exclusive Mutex"},
        {"flash", "Tesk PQ-7720M APP Exclusive Mutex"},
    };
    std::vector<QStringList> commands;
    for (const Loader& loader : loaders) {
        const QString program = QString::fromStdString(BinDir() + "/" + loader.program);
        if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the loader programs are not built";
        commands.push_back(OrdinaryUserCommand(program));
        if (commands.back().isEmpty()) GTEST_SKIP() << kOrdinaryUserCannotRun;
    }
    ASSERT_TRUE(GiveToOrdinaryUser(dir_.path().toStdString()));
    bool skipped = false;
    for (size_t i = 0; i < std::size(kLockNameCases); ++i) {
        const LockNameCase& c = kLockNameCases[i];
        SCOPED_TRACE(c.what);
        if (!CanMake(c.kind)) {
            skipped = true;
            continue;
        }
        const std::string home = Path(std::to_string(i).c_str());
        const std::string config = home + "/cfg";
        for (const std::string& folder : {home, config, home + "/run"})
            ASSERT_TRUE(::mkdir(folder.c_str(), 0700) == 0 && GiveToOrdinaryUser(folder));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home + "/run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess firsts[std::size(loaders)];
        for (size_t l = 0; l < std::size(loaders); ++l) {
            const std::string lock = InstanceLock::LockFilePath(loaders[l].lock_name, config);
            ASSERT_TRUE(MakeAtLockName(c.kind, lock));
            StartCommand(firsts[l], commands[l], env);
            ASSERT_TRUE(firsts[l].waitForStarted(10000));
            EXPECT_TRUE(WaitUntilItHolds(
                firsts[l], {LockedInPlace(c.kind)
                                ? lock
                                : InstanceLock::UserLockFilePath(loaders[l].lock_name, config, OrdinaryUserId())}))
                << loaders[l].program << " holds no lock beside its settings file";
        }
        for (size_t l = 0; l < std::size(loaders); ++l) {
            SCOPED_TRACE(loaders[l].program);
            EXPECT_TRUE(EndsByItselfAtOnce(commands[l], env, 10000));
            EXPECT_TRUE(EndsByTerm(firsts[l]));
        }
    }
    if (skipped) GTEST_SKIP() << kOtherUserNeedsRoot;
}

}  // namespace
