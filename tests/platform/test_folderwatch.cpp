// The folder watch and the private folder for temporary files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

#include "platform/folderwatch.h"
#include "platform/privatefolder.h"

namespace {

// The temporary stream is closed when the statement ends, so the file is fully written before the
// caller looks at the watch.
void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

TEST(FolderWatch, ReportsEachChangeOnceWithoutWaiting) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    FolderWatch watch(folder);
    ASSERT_TRUE(watch.IsValid());
    EXPECT_FALSE(watch.Changed());
    Touch(folder + "/a.kpx");
    EXPECT_TRUE(watch.Changed());
    // Creating, writing and closing a file can raise several events; one look has to take them
    // all, or this second look would still see a change.
    EXPECT_FALSE(watch.Changed());  // the look drained it and re-armed the watch
    ::rename((folder + "/a.kpx").c_str(), (folder + "/b.kpx").c_str());
    EXPECT_TRUE(watch.Changed());
    ::unlink((folder + "/b.kpx").c_str());
    EXPECT_TRUE(watch.Changed());
    ::mkdir((folder + "/sub").c_str(), 0700);
    EXPECT_TRUE(watch.Changed());
    Touch(folder + "/sub/inner");  // subfolders are not watched
    EXPECT_FALSE(watch.Changed());

    // The move hands the watch over, so the source must turn invalid while the target carries on.
    FolderWatch moved = std::move(watch);
    EXPECT_FALSE(watch.IsValid());
    EXPECT_TRUE(moved.IsValid());
    moved.Close();
    EXPECT_FALSE(moved.Changed());
}

TEST(FolderWatch, MissingFolderGivesAnInvalidWatch) {
    QTemporaryDir dir;
    FolderWatch watch(dir.path().toStdString() + "/missing");
    EXPECT_FALSE(watch.IsValid());
    EXPECT_FALSE(watch.Changed());
    EXPECT_FALSE(FolderWatch("").IsValid());
}

TEST(PrivateFolder, MadeForTheUserAlone) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied because the setenv below may invalidate the pointer; from then on `old` only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);

    const std::string folder = PrivateTempFolder("PQ6110K");
    EXPECT_EQ(folder, base + "/cache/PQ6110K/");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so the mode
    // must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ::chmod(folder.c_str(), 0755);  // opened up by someone: closed again
    EXPECT_EQ(PrivateTempFolder("PQ6110K"), folder);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    ::symlink("/tmp", (base + "/cache/Linked").c_str());  // a link in its place is refused
    EXPECT_EQ(PrivateTempFolder("Linked"), "");
    // Joined to the cache folder this name would lead to base + "/x", outside it; the refusal is
    // an empty string.
    EXPECT_EQ(PrivateTempFolder("../x"), "");

    ::unsetenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        const std::string saved_home = home;
        ::setenv("HOME", base.c_str(), 1);
        // Without XDG_CACHE_HOME the path falls back to .cache under HOME, which does not exist
        // yet in the temporary folder and has to be made too.
        EXPECT_EQ(PrivateTempFolder("PQ6110K"), base + "/.cache/PQ6110K/");
        ::setenv("HOME", saved_home.c_str(), 1);
    }
    if (old) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

}  // namespace
