#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/atomicfile.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

}  // namespace

TEST(AtomicFile, ReplacesKeepingTheOldModeOrTakingTheGivenOne) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/a.kpd";
    ASSERT_EQ(WriteFileAtomically(path, "one", 0640), AtomicWriteResult::kOk);
    EXPECT_EQ(ModeOf(path), 0640u);
    ASSERT_EQ(WriteFileAtomically(path, std::string("two\0three", 9)), AtomicWriteResult::kOk);
    EXPECT_EQ(ReadAll(path), std::string("two\0three", 9));
    EXPECT_EQ(ModeOf(path), 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicFile, AMissingFolderCreatesNothing) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/none/a.kpd";
    EXPECT_EQ(WriteFileAtomically(path, "x"), AtomicWriteResult::kCannotCreate);
    EXPECT_EQ(WriteFileAtomically(dir.path().toStdString() + "/", "x"), AtomicWriteResult::kCannotCreate);
}

// A write that fails part way (the file size limit, its signal ignored) leaves the old file and
// no temporary file.
TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/radio.kpd";
    ASSERT_EQ(WriteFileAtomically(path, "old", 0600), AtomicWriteResult::kOk);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool failed =
            WriteFileAtomically(path, std::string(65536, 'x')) == AtomicWriteResult::kWriteFailed;
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Only a regular file, or a name not there yet, at the end of the links is ever written: a
// FIFO, a device, a socket or a folder there, by its own name or through links, is refused
// before anything is made, and stays as it was; no temporary file is left, and a stale one of
// an earlier save stays too (nothing in the folder is touched).
TEST(AtomicFile, ANameThatIsNotARegularFileIsNeverReplaced) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    ASSERT_EQ(::mkfifo((base + "pipe").c_str(), 0600), 0);
    const bool device = ::mknod((base + "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = base + "sock";
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("pipe", (base + "pipe.kpd").c_str()), 0);
    ASSERT_EQ(::symlink("pipe.kpd", (base + "chain.kpd").c_str()), 0);
    ASSERT_EQ(::symlink((base + "null").c_str(), (base + "null.kpd").c_str()), 0);
    ASSERT_EQ(::symlink("folder", (base + "folder.kpd").c_str()), 0);
    const std::string stale = base + ".pipe.pqsave.abcdef";
    std::ofstream(stale) << "stale";
    const timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(stale.c_str(), past), 0);
    struct Case {
        const char* name;
        bool is_device;
        mode_t type;  // what must stay there
    };
    const Case cases[] = {
        {"pipe", false, S_IFIFO},       {"pipe.kpd", false, S_IFIFO}, {"chain.kpd", false, S_IFIFO},
        {"null", true, S_IFCHR},        {"null.kpd", true, S_IFCHR},  {"folder", false, S_IFDIR},
        {"folder.kpd", false, S_IFDIR}, {"sock", false, S_IFSOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.is_device && !device) continue;
        EXPECT_EQ(WriteFileAtomically(base + c.name, "clone data"), AtomicWriteResult::kNotRegular);
        struct stat st {};
        ASSERT_EQ(::stat((base + c.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
    ::close(sock);
    EXPECT_EQ(ReadAll(stale), "stale");
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_TRUE(!IsAtomicTempName(name.toStdString()) || base + name.toStdString() == stale)
            << name.toStdString();
    if (!device) GTEST_SKIP() << "no device node can be made here; the FIFO cases stand";
}

// A save killed while it writes leaves a user-only temporary file with the marker in its name;
// the next save into the folder removes it once it is older than this process, and leaves
// younger ones (a save still running elsewhere) and every other file alone.
TEST(AtomicFile, AKilledSaveLeavesAPrivateTemporaryThatALaterSaveRemoves) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string path = folder + "radio.kpd";
    ASSERT_EQ(WriteFileAtomically(path, "old", 0644), AtomicWriteResult::kOk);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit kills the save in the middle of its write (SIGXFSZ).
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        WriteFileAtomically(path, std::string(65536, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(path), "old");
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2);
    const std::string temp = (left[0] == "radio.kpd" ? left[1] : left[0]).toStdString();
    EXPECT_TRUE(IsAtomicTempName(temp)) << temp;
    EXPECT_EQ(temp.rfind(".radio.kpd", 0), 0u) << temp;
    EXPECT_EQ(ModeOf(folder + temp), 0600u);

    // Made old, it goes at the next save; a fresh leftover and a look-alike stay.
    const timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes((folder + temp).c_str(), past), 0);
    std::ofstream(folder + ".other.kpd.pqsave.abcdef") << "running";
    std::ofstream(folder + ".notes.pqsave") << "kept";
    ASSERT_EQ(::utimes((folder + ".notes.pqsave").c_str(), past), 0);
    ASSERT_EQ(WriteFileAtomically(folder + "b.kpd", "new"), AtomicWriteResult::kOk);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + temp)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + ".other.kpd.pqsave.abcdef")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + ".notes.pqsave")));
    EXPECT_EQ(ModeOf(path), 0644u);
    // A new file takes the mode the umask gives.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(WriteFileAtomically(folder + "c.kpd", "c"), AtomicWriteResult::kOk);
    ::umask(mask);
    EXPECT_EQ(ModeOf(folder + "c.kpd"), 0644u);
}

// A save through a symbolic link replaces the file the link ends at, from a temporary file
// beside that file, and the link stays a link: absolute and relative links, a chain of links,
// a link whose file does not exist yet. A loop of links is refused and changes nothing.
TEST(AtomicFile, SavesThroughSymbolicLinks) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("links"));
    const std::string target = base + "/real/radio.kpd";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link name in links/, its text
        std::string file;                                        // the file the save must write
    };
    const Case cases[] = {
        {"absolute", {{"a.kpd", target}}, target},
        {"relative", {{"b.kpd", "../real/radio.kpd"}}, target},
        {"chain", {{"c1.kpd", "c2.kpd"}, {"c2.kpd", "../real/radio.kpd"}}, target},
        {"to a file not there yet", {{"d.kpd", "../real/new.kpd"}}, base + "/real/new.kpd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : c.links) ASSERT_EQ(::symlink(text.c_str(), (base + "/links/" + name).c_str()), 0);
        const std::string link = base + "/links/" + c.links.front().first;
        ASSERT_EQ(WriteFileAtomically(link, c.what), AtomicWriteResult::kOk);
        EXPECT_EQ(ReadAll(c.file), c.what);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
        if (c.file == target) {
            EXPECT_EQ(ModeOf(target), 0640u);
        }
    }
    // No temporary file is left in either folder.
    for (const char* folder : {"/links", "/real"})
        for (const QString& name : QDir(QString::fromStdString(base + folder)).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(IsAtomicTempName(name.toStdString())) << name.toStdString();
    ASSERT_EQ(::symlink("loop2", (base + "/links/loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (base + "/links/loop2").c_str()), 0);
    EXPECT_EQ(WriteFileAtomically(base + "/links/loop1", "x"), AtomicWriteResult::kCannotCreate);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/links/loop1")).isSymLink());
}

// The file a save writes, as the file system resolves it: two names of one file (a link, a
// linked folder) give one text; a link whose file is not there yet gives that file; a loop and
// a chain longer than the system follows (41 links) give none, 40 links are followed.
TEST(AtomicFile, TheSaveTargetIsTheFileTheLinksEndAt) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    std::ofstream(base + "/real/t.kpd") << "t";
    ASSERT_EQ(::symlink("real", (base + "/alias").c_str()), 0);
    ASSERT_EQ(::symlink("alias/t.kpd", (base + "/l.kpd").c_str()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/sub"));
    ASSERT_EQ(::symlink("real/sub", (base + "/deep").c_str()), 0);
    ASSERT_EQ(::symlink("deep/../new.kpd", (base + "/d.kpd").c_str()), 0);
    ASSERT_EQ(::symlink("l2", (base + "/l1").c_str()), 0);
    ASSERT_EQ(::symlink("l1", (base + "/l2").c_str()), 0);
    for (int n = 0; n < 41; ++n)
        ASSERT_EQ(::symlink(("n" + std::to_string(n + 1)).c_str(), (base + "/n" + std::to_string(n)).c_str()), 0);
    std::ofstream(base + "/n41") << "end";
    const std::optional<std::string> real = CanonicalSaveTarget(base + "/real/t.kpd");
    ASSERT_TRUE(real);
    EXPECT_EQ(real->front(), '/');
    EXPECT_EQ(CanonicalSaveTarget(base + "/alias/t.kpd"), real);
    EXPECT_EQ(CanonicalSaveTarget(base + "/l.kpd"), real);
    EXPECT_EQ(SaveTarget(base + "/l.kpd"), base + "/alias/t.kpd");
    // ".." after a linked folder is the parent of the folder it links to.
    EXPECT_EQ(CanonicalSaveTarget(base + "/d.kpd"), CanonicalSaveTarget(base + "/real/new.kpd"));
    EXPECT_EQ(SaveTarget(base + "/l1"), std::nullopt);
    EXPECT_EQ(CanonicalSaveTarget(base + "/l1"), std::nullopt);
    EXPECT_EQ(SaveTarget(base + "/n0"), std::nullopt);
    EXPECT_EQ(SaveTarget(base + "/n1"), base + "/n41");
}

// A saved file never keeps the set-user-ID or set-group-ID bit, whether its mode is the old
// file's or given.
TEST(AtomicFile, ASavedFileNeverRunsWithOtherRights) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/tool";
    std::ofstream(path) << "old";
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    ASSERT_EQ(WriteFileAtomically(path, "new"), AtomicWriteResult::kOk);
    EXPECT_EQ(ModeOf(path), 0755u);
    ASSERT_EQ(WriteFileAtomically(path, "newer", 06640), AtomicWriteResult::kOk);
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST(AtomicFile, SideNamesCountOnPastTakenOnes) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/settings.conf";
    EXPECT_EQ(UnusedSideName(path, ".bad"), path + ".bad");
    std::ofstream(path + ".bad") << "1";
    EXPECT_EQ(UnusedSideName(path, ".bad"), path + ".bad2");
    // A dangling link takes its name too.
    ASSERT_EQ(::symlink("gone", (path + ".bad2").c_str()), 0);
    EXPECT_EQ(UnusedSideName(path, ".bad"), path + ".bad3");
    for (int n = 3; n <= 99; ++n) std::ofstream(path + ".bad" + std::to_string(n)) << n;
    EXPECT_EQ(UnusedSideName(path, ".bad"), path + ".bad99");
}
