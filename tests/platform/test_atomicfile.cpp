#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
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

TEST(AtomicFile, AFailedRenameLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir dir;
    // A folder in the file's place: the rename fails after the bytes were written.
    const std::string path = dir.path().toStdString() + "/taken";
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    ASSERT_TRUE(QDir(dir.path() + "/taken").mkdir("inside"));
    EXPECT_EQ(WriteFileAtomically(path, "x", 0600), AtomicWriteResult::kWriteFailed);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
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
        if (c.file == target) EXPECT_EQ(ModeOf(target), 0640u);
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
