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
