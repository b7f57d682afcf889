#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/instancelock.h"
#include "platform/settingsfile.h"
#include "tests/support/lockkinds.h"
#include "tests/support/testutil.h"

namespace {

const char kGlobal[] = "Software\\Tesk\\PS-K7300R (NXDN)\\Global";

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SettingsFile, KeyPathsAreNamesNeverFilePaths) {
    struct Case {
        const char* path;
        bool valid;
    } cases[] = {
        {"Software", true},
        {"Software\\Tesk\\PS-K7300R (NXDN)\\Global", true},
        {"a/b\\c d", true},  // '/' is an ordinary character of a name
        {"", false},
        {"\\Software", false},
        {"Software\\", false},
        {"Software\\\\Tesk", false},
        {"Software\\..\\x", false},
        {"..", false},
        {"Software\\.", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingsFile::IsValidKeyPath(c.path), c.valid) << c.path;
    EXPECT_FALSE(SettingsFile::IsValidKeyPath(std::string_view("a\0b", 3)));

    SettingsFile file;
    EXPECT_FALSE(file.WriteInteger("Software\\..\\etc", "x", 1));
    EXPECT_FALSE(file.CreateKey(""));
    EXPECT_TRUE(file.Empty());
}

TEST(SettingsFile, TypedValuesAndCaseInsensitiveNames) {
    SettingsFile file;
    EXPECT_FALSE(file.KeyExists(kGlobal));
    ASSERT_TRUE(file.WriteInteger(kGlobal, "BBT", 753951));
    ASSERT_TRUE(file.WriteText(kGlobal, "Current Directory", "/home/u/clone files"));
    ASSERT_TRUE(file.WriteBinary(kGlobal, "Widths", std::string("\x00\x10\xFF", 3)));

    EXPECT_TRUE(file.KeyExists(kGlobal));
    EXPECT_TRUE(file.KeyExists("software\\TESK"));  // a parent of a stored key exists
    EXPECT_FALSE(file.KeyExists("Software\\Other"));
    EXPECT_EQ(file.ReadInteger(kGlobal, "bbt"), 753951);
    EXPECT_EQ(file.ReadText("SOFTWARE\\tesk\\ps-k7300r (nxdn)\\global", "Current Directory"),
              "/home/u/clone files");
    EXPECT_EQ(file.ReadBinary(kGlobal, "Widths"), std::string("\x00\x10\xFF", 3));
    // Another type or a missing value reads as nothing.
    EXPECT_FALSE(file.ReadText(kGlobal, "BBT"));
    EXPECT_FALSE(file.ReadInteger(kGlobal, "Current Directory"));
    EXPECT_FALSE(file.ReadInteger(kGlobal, "Missing"));
    // A rewrite in another letter case keeps the first spelling.
    file.WriteInteger(kGlobal, "bbt", 1);
    EXPECT_EQ(file.ValueNames(kGlobal), (std::vector<std::string>{"BBT", "Current Directory", "Widths"}));
}

TEST(SettingsFile, DeleteKeyRemovesTheSubtreeOnly) {
    SettingsFile file;
    file.WriteInteger("A\\B", "x", 1);
    file.WriteInteger("A\\B\\C", "y", 2);
    file.WriteInteger("A\\BC", "z", 3);
    EXPECT_TRUE(file.DeleteKey("a\\b"));
    EXPECT_FALSE(file.KeyExists("A\\B"));
    EXPECT_FALSE(file.ReadInteger("A\\B\\C", "y"));
    EXPECT_EQ(file.ReadInteger("A\\BC", "z"), 3);
    EXPECT_FALSE(file.DeleteKey("A\\B"));
}

TEST(SettingsFile, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    SettingsFile file;
    file.WriteText("K\\\"quoted\" ]key", "name \"with\"\nnewline\\", all);
    file.WriteBinary("K", "bin", all);
    file.WriteInteger("K", "min", INT32_MIN);
    file.WriteInteger("K", "max", INT32_MAX);
    file.CreateKey("Empty\\Key");

    SettingsFile copy;
    ASSERT_TRUE(copy.Parse(file.Serialize()));
    EXPECT_EQ(copy.ReadText("K\\\"quoted\" ]key", "name \"with\"\nnewline\\"), all);
    EXPECT_EQ(copy.ReadBinary("K", "bin"), all);
    EXPECT_EQ(copy.ReadInteger("K", "min"), INT32_MIN);
    EXPECT_EQ(copy.ReadInteger("K", "max"), INT32_MAX);
    EXPECT_TRUE(copy.KeyExists("Empty\\Key"));
    EXPECT_EQ(copy.Serialize(), file.Serialize());
}

TEST(SettingsFile, MalformedTextIsRefusedWhole) {
    const char* bad[] = {
        "[\"K\"]\n\"v\"=int:12x\n",
        "[\"K\"]\n\"v\"=int:99999999999\n",
        "\"v\"=int:1\n",
        "[\"K\"]\n\"v\"=text:\"open\n",
        "[\"K\"]\n\"v\"=binary:ABC\n",
        "[\"K\"]\n\"v\"=float:1\n",
        "[\"..\"]\n",
        "[\"K\"] trailing\n",
        "[\"K\"]\n\"v\"=text:\"bad \\q\"\n",
        "[\"K\"]\n\"v\"=int:\n",
    };
    for (const char* text : bad) {
        SettingsFile file;
        EXPECT_FALSE(file.Parse(text)) << text;
        EXPECT_TRUE(file.Empty()) << text;
    }
    SettingsFile file;
    EXPECT_TRUE(file.Parse("; comment\r\n\r\n[\"K\"]\r\n\"v\"=int:-5\r\n"));
    EXPECT_EQ(file.ReadInteger("K", "v"), -5);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    std::string Path() const { return dir_.path().toStdString() + "/cfg/PQ/settings.conf"; }
};

TEST_F(SettingsStoreTest, UpdateCreatesAPrivateFileAndKeepsOtherKeys) {
    SettingsStore store(Path(), true);
    EXPECT_TRUE(store.Read().Empty());  // no file yet
    ASSERT_TRUE(store.Update([](SettingsFile& f) { return f.WriteInteger("A", "x", 1); }));
    ASSERT_TRUE(store.Update([](SettingsFile& f) { return f.WriteText("B", "y", "two"); }));

    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const SettingsFile file = store.Read();
    EXPECT_EQ(file.ReadInteger("A", "x"), 1);
    EXPECT_EQ(file.ReadText("B", "y"), "two");
}

TEST_F(SettingsStoreTest, DeclinedChangeOrReadOnlyStoreWritesNothing) {
    SettingsStore store(Path(), true);
    ASSERT_TRUE(store.Update([](SettingsFile& f) { return f.WriteInteger("A", "x", 1); }));
    const std::string before = Slurp(Path());
    EXPECT_FALSE(store.Update([](SettingsFile& f) {
        f.WriteInteger("A", "x", 2);
        return false;
    }));
    EXPECT_EQ(Slurp(Path()), before);

    SettingsStore machine(Path(), false);
    EXPECT_FALSE(machine.Update([](SettingsFile& f) { return f.WriteInteger("A", "x", 3); }));
    EXPECT_EQ(machine.Read().ReadInteger("A", "x"), 1);
}

// A file that cannot be parsed reads as empty and is moved aside at the next update, under the
// first free name: ".bad", then ".bad2" ..., so an earlier kept file stays.
TEST_F(SettingsStoreTest, AnUnreadableFileIsKeptAsideAndReadsEmpty) {
    SettingsStore store(Path(), true);
    ASSERT_TRUE(store.Update([](SettingsFile& f) { return f.WriteInteger("A", "x", 1); }));
    for (const char* kept : {".bad", ".bad2", ".bad3"}) {
        SCOPED_TRACE(kept);
        { std::ofstream(Path(), std::ios::trunc) << "garbage" << kept << "\n"; }
        SettingsStore::ReadStatus status = SettingsStore::ReadStatus::kOk;
        EXPECT_TRUE(store.Read(&status).Empty());
        EXPECT_EQ(status, SettingsStore::ReadStatus::kDamaged);
        EXPECT_EQ(store.DamagedFileName(), Path() + kept);
        ASSERT_TRUE(store.Update([](SettingsFile& f) { return f.WriteInteger("B", "y", 2); }));
        EXPECT_EQ(Slurp(Path() + kept), std::string("garbage") + kept + "\n");
        EXPECT_EQ(store.Read().ReadInteger("B", "y"), 2);
    }
    EXPECT_EQ(Slurp(Path() + ".bad"), "garbage.bad\n");
}

// A settings file that is a symbolic link (kept with the user's other settings elsewhere) is
// updated where the link points, and stays a link.
TEST_F(SettingsStoreTest, ALinkedFileIsUpdatedWhereItLies) {
    const std::string real = dir_.path().toStdString() + "/dotfiles.conf";
    { std::ofstream(real) << "[\"A\"]\n\"x\"=int:1\n"; }
    QDir().mkpath(QFileInfo(QString::fromStdString(Path())).path());
    ASSERT_EQ(::symlink(real.c_str(), Path().c_str()), 0);
    SettingsStore store(Path(), true);
    ASSERT_TRUE(store.Update([](SettingsFile& f) { return f.WriteInteger("A", "x", 2); }));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path())).isSymLink());
    SettingsFile file;
    ASSERT_TRUE(file.Parse(Slurp(real)));
    EXPECT_EQ(file.ReadInteger("A", "x"), 2);
}

TEST_F(SettingsStoreTest, ProgramFilesFollowTheXdgFolders) {
    const QByteArray old_home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    EXPECT_EQ(SettingsStore::ForProgram(SettingsRoot::CurrentUser, "PQ6110K").FilePath(),
              dir_.path().toStdString() + "/PQ6110K/settings.conf");
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_NE(SettingsStore::ForProgram(SettingsRoot::CurrentUser, "PQ6110K").FilePath().rfind("relative", 0),
              0u);
    qputenv("XDG_CONFIG_HOME", old_home);
}

// Whatever a user may find at the settings lock's name ("settings.conf.lock") never stops a
// save. A regular file they may only read is locked through a read-only descriptor; anything
// that cannot be opened at all or is not a regular file is never followed or changed, and the
// lock lies in the user's second name beside it, "settings.conf.<uid>.lock". Run with an
// ordinary user's rights.
TEST(SettingsStoreLock, ALockFileThatCannotBeOpenedNeverStopsASave) {
    const LockNameCase cases[] = {
        {"another user's private file", LockNameKind::kOtherUsersFile},
        {"a read-only file of the user", LockNameKind::kReadOnlyFile},
        {"a folder", LockNameKind::kFolder},
        {"a dangling link", LockNameKind::kDanglingLink},
        {"a link to a file of the user", LockNameKind::kLinkToFile},
        {"a FIFO", LockNameKind::kFifo},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(GiveToOrdinaryUser(dir.path().toStdString()));
    bool skipped = false;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LockNameCase& c = cases[i];
        SCOPED_TRACE(c.what);
        if (!CanMake(c.kind)) {
            skipped = true;
            continue;
        }
        const std::string folder = dir.path().toStdString() + "/" + std::to_string(i);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(GiveToOrdinaryUser(folder));
        const std::string path = folder + "/settings.conf";
        const std::string lock = path + ".lock";
        const std::string user_lock = folder + "/settings.conf." + std::to_string(OrdinaryUserId()) + ".lock";
        ASSERT_TRUE(MakeAtLockName(c.kind, lock));
        const int result = RunAsOrdinaryUser([&] {
            SettingsStore store(path, true);
            bool held = false;
            const bool saved = store.Update([&](SettingsFile& file) {
                held = HoldsFileLock(::getpid(), LockedInPlace(c.kind) ? lock : user_lock);
                return file.WriteInteger("A", "x", 1);
            });
            if (!saved || store.Read().ReadInteger("A", "x") != 1) return 1;
            return held ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << "1: the settings were not saved; 2: the lock is not where it belongs";
        struct stat st {};
        EXPECT_TRUE(::lstat(lock.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == FileTypeOf(c.kind))
            << "what stood at the lock's name was changed";
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/missing")))
            << "a file was made where the link points";
    }
    if (skipped) GTEST_SKIP() << kOtherUserNeedsRoot;
}

// The settings lock that is one of this process's instance lock files under another name (a
// hard link, as tools that link equal, empty files make them) is held already: a save goes
// ahead rather than wait for the process itself, which would never end. Saved in a child
// process, whose alarm ends such a wait.
TEST(SettingsStoreLock, ALockFileLinkedToAHeldInstanceLockIsNoWait) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string name = "Tesk PS-K7300R (NXDN) APP Exclusive Mutex";
    InstanceLock instance(name, folder);
    ASSERT_TRUE(instance.Holds());
    const std::string path = folder + "/settings.conf";
    ASSERT_EQ(::link(InstanceLock::LockFilePath(name, folder).c_str(), (path + ".lock").c_str()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);
        SettingsStore store(path, true);
        ::_exit(store.Update([](SettingsFile& file) { return file.WriteInteger("A", "x", 1); }) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the save waits for the process's own lock";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(SettingsStore(path, true).Read().ReadInteger("A", "x"), 1);
}

TEST(InstanceLock, OnlyAHeldLockMeansAnotherInstance) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    InstanceLock first("Tesk PS-K7300R (NXDN) APP Exclusive Mutex", folder);
    EXPECT_EQ(first.GetState(), InstanceLock::State::First);
    EXPECT_TRUE(first.IsFirstInstance());
    {
        InstanceLock second("Tesk PS-K7300R (NXDN) APP Exclusive Mutex", folder);
        EXPECT_EQ(second.GetState(), InstanceLock::State::AlreadyRunning);
        EXPECT_FALSE(second.IsFirstInstance());
        // Another name is another lock (the two flash loaders run side by side).
        InstanceLock other("PQ7720L", folder);
        EXPECT_TRUE(other.Holds());
    }
    first.Release();
    InstanceLock third("Tesk PS-K7300R (NXDN) APP Exclusive Mutex", folder);
    EXPECT_EQ(third.GetState(), InstanceLock::State::First);
}

// A lock taken in several folders (one for each store): a lock held by another process in any
// of them makes a second instance, which then holds none and takes no more; a folder whose
// lock cannot be made (none, or missing) does not count, and with none made at all the
// process runs as the first.
TEST(InstanceLock, ALockHeldInAnyOfItsFoldersMeansAnotherInstance) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    for (const char* name : {"/config", "/cache", "/other-config", "/other-cache", "/third"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + name)));
    const std::string name = "Tesk PS-K7300R (NXDN) APP Exclusive Mutex";
    InstanceLock first(name, base + "/config");
    first.AlsoIn(base + "/cache");
    EXPECT_EQ(first.GetState(), InstanceLock::State::First);
    struct Case {
        std::vector<std::string> folders;
        InstanceLock::State state;
    };
    const Case cases[] = {
        {{base + "/other-config", base + "/cache", base + "/third"}, InstanceLock::State::AlreadyRunning},
        {{base + "/config", base + "/other-cache"}, InstanceLock::State::AlreadyRunning},
        {{"", base + "/cache"}, InstanceLock::State::AlreadyRunning},
        {{base + "/other-config", base + "/other-cache"}, InstanceLock::State::First},
        {{"", base + "/other-cache"}, InstanceLock::State::First},
        {{base + "/missing", base + "/other-cache"}, InstanceLock::State::First},
        {{"", base + "/missing"}, InstanceLock::State::LockFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders[0] + " " + c.folders[1]);
        InstanceLock lock(name, c.folders[0]);
        for (size_t i = 1; i < c.folders.size(); ++i) lock.AlsoIn(c.folders[i]);
        EXPECT_EQ(lock.GetState(), c.state);
        EXPECT_EQ(lock.Holds(), c.state == InstanceLock::State::First);
        // What a second instance took before it found the held lock is free again.
        InstanceLock probe(name, base + "/other-config");
        EXPECT_EQ(probe.GetState(),
                  c.state == InstanceLock::State::First && c.folders[0] == base + "/other-config"
                      ? InstanceLock::State::AlreadyRunning
                      : InstanceLock::State::First);
    }
    EXPECT_FALSE(QFileInfo::exists(
        QString::fromStdString(base + "/third/Tesk_PS-K7300R__NXDN__APP_Exclusive_Mutex.lock")));
}

// One folder under several names (a link, a trailing slash, "/.", a way through ".."): the
// lock taken there covers every name of it, so the process stays the first instance; another
// process (another lock of this one stands for it) still meets it under any of them.
TEST(InstanceLock, OneFolderUnderTwoNamesTakesOneLock) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "/store")));
    ASSERT_EQ(::symlink((base + "/store").c_str(), (base + "/link").c_str()), 0);
    const std::string name = "Tesk PS-K7300R (NXDN) APP Exclusive Mutex";
    InstanceLock lock(name, base + "/store");
    for (const std::string& other : {base + "/link", base + "/store/", base + "/store/.", base + "/link/../store"}) {
        SCOPED_TRACE(other);
        lock.AlsoIn(other);
        EXPECT_EQ(lock.GetState(), InstanceLock::State::First);
        EXPECT_TRUE(lock.Holds());
    }
    InstanceLock second(name, base + "/link");
    EXPECT_EQ(second.GetState(), InstanceLock::State::AlreadyRunning);
}

// One lock file under two names (hard links, as tools that link equal files make them): the
// lock taken through one name covers the other, so the process stays the first instance; another
// process (another lock of this one stands for it) still meets it under either name. The second
// name may be the lock's own name in another folder, or the user's second name there.
TEST(InstanceLock, OneLockFileUnderTwoNamesIsOneLock) {
    const std::string name = "Tesk PS-K7300R (NXDN) APP Exclusive Mutex";
    for (const bool second_name : {false, true}) {
        SCOPED_TRACE(second_name ? "the user's second name" : "the lock's own name");
        QTemporaryDir dir;
        const std::string one = dir.path().toStdString() + "/config";
        const std::string two = dir.path().toStdString() + "/cache";
        ASSERT_EQ(::mkdir(one.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(two.c_str(), 0700), 0);
        const std::string lock = InstanceLock::LockFilePath(name, one);
        { std::ofstream created(lock); }
        std::string linked = InstanceLock::LockFilePath(name, two);
        if (second_name) {
            // A folder at the lock's name sends the lock to the user's second name.
            ASSERT_EQ(::mkdir(linked.c_str(), 0700), 0);
            linked = InstanceLock::UserLockFilePath(name, two, ::geteuid());
        }
        ASSERT_EQ(::link(lock.c_str(), linked.c_str()), 0);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "taken there first" : "taken here first");
            InstanceLock first(name, reversed ? two : one);
            first.AlsoIn(reversed ? one : two);
            EXPECT_EQ(first.GetState(), InstanceLock::State::First);
            EXPECT_TRUE(first.Holds());
            EXPECT_TRUE(HoldsFileLock(::getpid(), lock));
            for (const std::string& folder : {one, two}) {
                InstanceLock other(name, folder);
                EXPECT_EQ(other.GetState(), InstanceLock::State::AlreadyRunning) << folder;
            }
        }
    }
}

// What a user may find at the lock's name in a folder of their own. A regular file they may
// only read is locked through a read-only descriptor; anything that cannot be opened at all or
// is not a regular file stays as it is, and the lock lies in the user's second name beside it,
// where every process of the user meets (another lock of this process stands for one); only
// where neither name gives a lock file does the folder give no lock, and the process runs as
// the first. Run with an ordinary user's rights.
TEST(InstanceLock, ALockFileThatCannotBeOpenedNeverSwitchesTheLockOff) {
    struct Case {
        const char* what;
        LockNameKind kind;
        bool also_second_name;  // the same kind at the user's second name
    };
    const Case cases[] = {
        {"another user's private file", LockNameKind::kOtherUsersFile, false},
        {"a read-only file of the user", LockNameKind::kReadOnlyFile, false},
        {"a folder", LockNameKind::kFolder, false},
        {"a dangling link", LockNameKind::kDanglingLink, false},
        {"a link to a file of the user", LockNameKind::kLinkToFile, false},
        {"a FIFO", LockNameKind::kFifo, false},
        {"a folder at both names", LockNameKind::kFolder, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(GiveToOrdinaryUser(dir.path().toStdString()));
    const std::string name = "Tesk PS-K7300R (NXDN) APP Exclusive Mutex";
    bool skipped = false;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        if (!CanMake(c.kind)) {
            skipped = true;
            continue;
        }
        const std::string folder = dir.path().toStdString() + "/" + std::to_string(i);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(GiveToOrdinaryUser(folder));
        const std::string lock = InstanceLock::LockFilePath(name, folder);
        const std::string user_lock = InstanceLock::UserLockFilePath(name, folder, OrdinaryUserId());
        ASSERT_TRUE(MakeAtLockName(c.kind, lock));
        if (c.also_second_name) {
            ASSERT_TRUE(MakeAtLockName(c.kind, user_lock));
        }
        const int result = RunAsOrdinaryUser([&] {
            InstanceLock first(name, folder);
            if (c.also_second_name)
                return first.GetState() == InstanceLock::State::LockFailed && first.IsFirstInstance() ? 0 : 1;
            if (first.GetState() != InstanceLock::State::First ||
                !HoldsFileLock(::getpid(), LockedInPlace(c.kind) ? lock : user_lock))
                return 1;
            InstanceLock second(name, folder);
            return second.GetState() == InstanceLock::State::AlreadyRunning ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << "1: the first lock is not where it belongs; 2: a second lock is taken";
        struct stat st {};
        EXPECT_TRUE(::lstat(lock.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == FileTypeOf(c.kind))
            << "what stood at the lock's name was changed";
    }
    if (skipped) GTEST_SKIP() << kOtherUserNeedsRoot;
}

TEST(InstanceLock, ALockErrorRunsAsTheFirstInstance) {
    InstanceLock lock("x", "/nonexistent/folder/for/locks");
    EXPECT_EQ(lock.GetState(), InstanceLock::State::LockFailed);
    EXPECT_TRUE(lock.IsFirstInstance());
    EXPECT_FALSE(lock.Holds());
}

TEST(InstanceLock, NamesBecomeSafeFileNames) {
    EXPECT_EQ(InstanceLock::LockFilePath("a/../b c", "/run"), "/run/a_.._b_c.lock");
    EXPECT_EQ(InstanceLock::LockFilePath("..", "/run"), "/run/lock...lock");
    EXPECT_EQ(InstanceLock::LockFilePath("x", "/cache/PQ6110K/"), "/cache/PQ6110K/x.lock");
}

}  // namespace
