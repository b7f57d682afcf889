/*
 * Builds the folder path from the environment, creates its last two levels if needed, and hands it
 * out only after checking what really stands there.
 */
#include "platform/privatefolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The base folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::string CacheBase() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') return cache;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.cache";
}

}  // namespace

std::string PrivateTempFolderName(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos || program == "." || program == "..") return {};
    return CacheBase() + "/" + program + "/";
}

std::string PrivateTempFolder(const std::string& program) {
    const std::string name = PrivateTempFolderName(program);
    if (name.empty()) return {};
    const std::string base = CacheBase();
    ::mkdir(base.c_str(), 0700);
    // The slash must go: with it lstat would follow a link and report the target.
    const std::string dir = name.substr(0, name.size() - 1);
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    // The mkdir results are ignored because the folder usually exists already; this test decides
    // instead.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return {};
    return dir + "/";
}
