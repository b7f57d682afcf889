/*
 * Lets the cells read, rename and sort auto-save entries through an interface that hides the list
 * class. The adapter keeps no state: each call asks TheAutoSaveList again, so the global list may
 * be exchanged or destroyed between calls. Setting the sort column or order moves no entry until
 * Sort is called.
 */
#include "tools/autosavecells.h"

#include "tools/autosavelist.h"

namespace {

class GlobalAutoSaveList final : public CellAutoSaveList {
public:
    bool GetRadioName(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetRadioName, e, b, n); }
    bool GetCpuRev(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetCpuRev, e, b, n); }
    bool GetUnitId1(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetUnitId1, e, b, n); }
    bool GetUnitId2(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetUnitId2, e, b, n); }
    bool GetUnitId34(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetUnitId34, e, b, n); }
    bool GetTimeStamp(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetTimeStamp, e, b, n); }
    bool GetBuild(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetBuild, e, b, n); }
    bool GetEsn(int e, char* b, int n) const override { return Call(&datAutoSaveList::GetEsn, e, b, n); }

    // The list's result is dropped, so a caller cannot tell a stored name from a refused one, such
    // as a blank or unchanged name.
    void SetRadioName(int entry, const char* text, int size) override {
        if (datAutoSaveList* list = TheAutoSaveList()) list->SetRadioName(entry, text, size);
    }
    int SortColumn() const override {
        const datAutoSaveList* list = TheAutoSaveList();
        // Without a list this gives the same column and order that SetFolder sets: time stamp,
        // descending.
        return list ? list->SortKey : datAutoSaveList::kSortTimeStamp;
    }
    void SetSortColumn(int column) override {
        if (datAutoSaveList* list = TheAutoSaveList()) list->SortKey = column;
    }
    int SortOrder() const override {
        const datAutoSaveList* list = TheAutoSaveList();
        return list ? list->Ascending : 0;
    }
    void SetSortOrder(int order) override {
        // Any nonzero order is stored as 1, so -1 also means ascending.
        if (datAutoSaveList* list = TheAutoSaveList()) list->Ascending = order != 0 ? 1 : 0;
    }
    void Sort() override {
        if (datAutoSaveList* list = TheAutoSaveList()) list->Sort();
    }

private:
    using Getter = int (datAutoSaveList::*)(int, char*, int) const;
    // The null test must come first, as the getter is called through the pointer.
    static bool Call(Getter getter, int entry, char* buffer, int size) {
        const datAutoSaveList* list = TheAutoSaveList();
        return list && (list->*getter)(entry, buffer, size) != 0;
    }
};

}  // namespace

CellAutoSaveList& AutoSaveListForCells() {
    // Built on the first call and kept until the program ends, so the reference may be held.
    static GlobalAutoSaveList adapter;
    return adapter;
}
