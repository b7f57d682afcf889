// Times a scan and sort of a full auto-save folder (10000 files), run by hand:
//   build/tests/bench_autosave [folder]
// The files hold a full clone-file header and a few data lines (the scan reads headers only).
#include <sys/stat.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "common/indEnviron.h"
#include "tools/autosavelist.h"

namespace {

// Fills a folder with generated clone files, then times one load of the list and a sort by keys 0
// to 7 in both directions. The list finds its folder through the environment, so that is installed
// before the list loads. The steady clock is used because changes to the system time don't move
// it.
double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    // The temporary folder goes when main returns, but files under a folder given as argument
    // stay. mkdir makes one level only, so that folder must already exist.
    QTemporaryDir dir;
    const std::string base = argc > 1 ? argv[1] : dir.path().toStdString();
    const std::string folder = base + "/auto/";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((base + "/locks").c_str(), 0700);
    indEnviron env(kAppMutexName, kAppSettingsKey, kAppSettingsKey,
                   indEnviron::Places{SettingsStore(base + "/user/settings.conf", true),
                                      SettingsStore(base + "/machine/settings.conf", false), base + "/locks"});
    SetEnviron(&env);
    env.AutoSaveFolder = folder;

    const std::string data(32, 'A');
    for (int i = 0; i < datAutoSaveList::kMaxEntries; ++i) {
        char esn[16], stamp[32];
        // 7919 shares no factor with 100000, so no file name repeats; i = 13 gives 102947 % 100000
        // = 2947, which also keeps creation out of name order.
        std::snprintf(esn, sizeof esn, "%013d", (i * 7919) % 100000);
        // Days stop at 28 so that every month has them; i = 61 gives 2024/02/06 13:01:01.
        std::snprintf(stamp, sizeof stamp, "2024/%02d/%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                      (i / 60) % 60);
        std::ofstream out(folder + esn + ".kpx", std::ios::binary);
        out << "40030000\r\n#TimeStamp=" << stamp << "\r\n#Save=Read\r\n#Build=1.0." << i % 97
            << "\r\n#GC=\r\n#ESN=" << esn << "\r\n#RadioName=Radio " << i % 500 << "\r\n#CpuRev=1." << i % 16
            << "\r\n#CpuSum=ABCD\r\n#UnitID1=" << i % 1000 << "\r\n#UnitID2=" << i % 777
            << "\r\n#Comment=\r\n#MapRev=3\r\n#ENC=1\r\n#AdrBit=32\r\n";
        for (int a = 0; a < 8; ++a) out << "0000040010" << data << "\r\n";
        out << "#CD=00000000000000000000000000000000\r\n";
    }

    datAutoSaveList list;
    const auto t0 = std::chrono::steady_clock::now();
    list.Load();
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("scan and sort (time stamp, newest first) of %d files: %.1f ms\n", list.GetCount(), Ms(t1 - t0));
    // Each sort starts from the order the previous one left, so an ascending run begins with a
    // descending list.
    for (int32_t key = 0; key <= 7; ++key) {
        for (uint8_t ascending = 0; ascending <= 1; ++ascending) {
            list.SortKey = key;
            list.Ascending = ascending;
            const auto s0 = std::chrono::steady_clock::now();
            list.Sort();
            const auto s1 = std::chrono::steady_clock::now();
            std::printf("sort key %d %s: %.1f ms\n", key, ascending ? "ascending" : "descending", Ms(s1 - s0));
        }
    }
    // env is a local, so the global pointer must let go of it before main returns.
    SetEnviron(nullptr);
    return 0;
}
