// The catalogue of the auto-saved clone files: every image read from or written to a radio is
// kept in the auto-save folder as "<serial number>.kpx". The list scans the folder, reads the
// header lines of each file, keeps one entry per valid file, sorts the entries by a column,
// hands their texts to the auto-save list cells, rewrites the radio name stored in a file and
// drops an entry after its file was deleted. A folder watch tells it whether the folder changed
// since the last look, so the folder is scanned again only when needed.
//
// The folder is the settings store's "AutoSave Directory" (a path ending with '/'). One global
// list exists, made last among the global objects by main() and freed first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/folderwatch.h"

// One auto-saved file: the header values that the list shows and sorts by.
struct stAutoSaveList_Data {
    std::string FileName;    // file name with extension, without folder
    std::string TimeStamp;   // "TimeStamp="
    std::string Build;       // "Build="
    std::string RadioName;   // "RadioName="
    std::string CpuRev;      // "CpuRev="
    std::string UnitID1;     // "UnitID1="
    std::string UnitID2;     // "UnitID2="
    std::string UnitID34;    // the "UnitID3=" value, "-", the "UnitID4=" value
    std::string UnitID3Raw;  // the "UnitID3=" value with its line end (for sorting)
    std::string UnitID4Raw;  // the "UnitID4=" value with its line end (for sorting)
    std::string ESN;         // "ESN="
    uint8_t HasTimeStamp = 0;
    uint8_t HasBuild = 0;
    uint8_t HasRadioName = 0;
    uint8_t HasCpuRev = 0;
    uint8_t HasUnitID1 = 0;
    uint8_t HasUnitID2 = 0;
    uint8_t HasUnitID3 = 0;  // also governs UnitID34; "UnitID4=" has no flag of its own
    uint8_t HasESN = 0;

    void Clear() { *this = stAutoSaveList_Data{}; }
};

// Reads the header of one file into `entry` (cleared first); 1 for a valid auto-save file
// (first line "40030000", then '#' header lines up to a line that is not one), else 0. The
// entry keeps what was read so far. A key counts only right after the '#'.
int ReadAutoSaveHeader(const std::string& path, stAutoSaveList_Data& entry);

// The radio name stored in the auto-save file of a serial-number text (folder + name + ".kpx"),
// trimmed of blanks and control characters at both ends; empty when the file is missing, not
// valid or holds no radio name, and for a name that is not a plain file name.
std::string ReadAutoSaveRadioName(const std::string& name);

// The names in `folder` that end with ".kpx" in any case, in name order (folders and other
// files of that name included; readers check what they open).
std::vector<std::string> ListKpxNames(const std::string& folder);

class datAutoSaveList {
public:
    static constexpr int kMaxEntries = 10000;
    // Sort keys (the list's columns).
    enum : int32_t {
        kSortRadioName = 0,
        kSortCpuRev = 1,
        kSortUnitId1 = 2,
        kSortUnitId2 = 3,
        kSortUnitId34 = 4,
        kSortTimeStamp = 5,
        kSortBuild = 6,
        kSortEsn = 7,
    };

    // An empty, unloaded list watching the current auto-save folder.
    datAutoSaveList();
    ~datAutoSaveList();
    datAutoSaveList(const datAutoSaveList&) = delete;
    datAutoSaveList& operator=(const datAutoSaveList&) = delete;

    // A new auto-save folder: it becomes the setting, the sort goes back to the newest time
    // stamp first, the list is unloaded and the watch moves to the new folder.
    void SetFolder(const std::string& path);
    // Scans the folder when needed (not loaded yet, a reload requested, the folder changed),
    // then sorts; does nothing otherwise.
    void Load();
    // Sorts the entries by SortKey and Ascending.
    void Sort();
    // Drops the entry whose file was just deleted; acts only when the watch reports the change
    // (the look re-arms it, so the next Load does not scan for that deletion).
    void RemoveEntry(int index);
    // Drops the entry of a file that was deleted here and is known to be gone, whatever the
    // watch reports (its report is still taken, so the next Load does not scan for it).
    void DropDeletedEntry(int index);

    int GetCount() const { return Count; }
    bool IsLoaded() const { return Loaded != 0; }
    const std::vector<stAutoSaveList_Data>& Entries() const { return Entries_; }
    // Folder + file name of an entry; empty when not loaded or out of range.
    std::string GetEntryPath(int index) const;

    // Copy an entry's text into `buffer`, cut to size - 1 characters and terminated; 0 (buffer
    // untouched) when the buffer is null or too small, the list not loaded, the index out of
    // range or the value absent from the file.
    int GetRadioName(int index, char* buffer, int size) const;
    int GetCpuRev(int index, char* buffer, int size) const;
    int GetUnitId1(int index, char* buffer, int size) const;
    int GetUnitId2(int index, char* buffer, int size) const;
    int GetUnitId34(int index, char* buffer, int size) const;
    int GetEsn(int index, char* buffer, int size) const;
    int GetTimeStamp(int index, char* buffer, int size) const;
    int GetBuild(int index, char* buffer, int size) const;

    // Rewrites the radio name stored in an entry's file (the text cut to `size` characters,
    // control characters as blanks, trimmed). 1 when the new name differed from the stored one
    // and the rewrite was carried out, whatever its outcome; 0 when refused or unchanged.
    int SetRadioName(int index, const char* text, int size);

    // Set by the auto-save step after it wrote a file: the next Load scans.
    uint8_t ReloadRequested = 0;
    // The sort column (also called the sort column of the cells) and order (0 descending,
    // 1 ascending); the heading cells set them and call Sort.
    int32_t SortKey = kSortTimeStamp;
    uint8_t Ascending = 0;

private:
    // The auto-save folder with its trailing '/'; empty when none is set.
    static std::string Folder();
    void Scan();
    int CopyText(int index, const std::string stAutoSaveList_Data::*text, const uint8_t stAutoSaveList_Data::*flag,
                 char* buffer, int size) const;

    std::vector<stAutoSaveList_Data> Entries_;
    uint8_t Loaded = 0;
    int32_t Count = 0;
    FolderWatch FolderWatch_;
};

// Rewrites the radio-name header lines of a clone file, or inserts one before the first data
// line when it has none; every other byte stays. The file keeps its permissions and is
// replaced atomically. False when it could not be read or written (it is then unchanged), or
// when the name line would stand after a header line too long for the header reader, which
// would never read it back (`beyond_reader` then set; the file is not touched).
bool RewriteAutoSaveRadioName(const std::string& path, const std::string& name, bool* beyond_reader = nullptr);

// The global list, owned by main() (null when none is in place); returns the previous one.
datAutoSaveList* TheAutoSaveList();
datAutoSaveList* SetTheAutoSaveList(datAutoSaveList* list);
