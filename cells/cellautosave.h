// What the auto-save list cells need of the list of auto-saved clone files: the texts of an
// entry, renaming the radio of an entry, and the sort column and order the heading cells set.
// The tools implement it; the cells reach it through CellHost::AutoSaveList.
#pragma once

class CellAutoSaveList {
public:
    virtual ~CellAutoSaveList() = default;

    // Each copies one text of entry `entry` (from 0) into `buffer`, cut to `size` - 1 bytes and
    // terminated, and answers true; false (buffer untouched) when the list is not loaded, the
    // entry does not exist or the file holds no such value.
    virtual bool GetRadioName(int entry, char* buffer, int size) const = 0;
    virtual bool GetCpuRev(int entry, char* buffer, int size) const = 0;
    virtual bool GetUnitId1(int entry, char* buffer, int size) const = 0;
    virtual bool GetUnitId2(int entry, char* buffer, int size) const = 0;
    // The third and fourth unit ID joined by a hyphen.
    virtual bool GetUnitId34(int entry, char* buffer, int size) const = 0;
    virtual bool GetTimeStamp(int entry, char* buffer, int size) const = 0;
    virtual bool GetBuild(int entry, char* buffer, int size) const = 0;
    virtual bool GetEsn(int entry, char* buffer, int size) const = 0;

    // Rewrites the radio name of an entry's file (at most `size` bytes of the text, trimmed);
    // an empty name, an unknown entry or an unchanged name does nothing.
    virtual void SetRadioName(int entry, const char* text, int size) = 0;

    // The sort column (0 name, 1 CPU revision, 2 unit ID, 3 second unit ID, 4 third and fourth,
    // 5 time stamp, 6 build, 7 ESN) and order (0 descending, 1 ascending), and sorting by them.
    virtual int SortColumn() const = 0;
    virtual void SetSortColumn(int column) = 0;
    virtual int SortOrder() const = 0;
    virtual void SetSortOrder(int order) = 0;
    virtual void Sort() = 0;
};
