#include <gtest/gtest.h>
#include <sys/stat.h>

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
