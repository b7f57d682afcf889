// The cell engine: ProcessCell gives every cell its behaviour. A call prepares a frame (the
// record behind the cell, the ranges of the lists on show), runs the row commands of the
// sheets' pop-up menu, redirects typing on empty rows, runs the cell id's case and ends with
// the repaint request and the warning countdown.
//
// The cases live in families; each family registers its cases in the dispatch table through
// a registration function listed in cells/casefamilies.def. The table is filled on first use.
#pragma once

#include <cstdint>
#include <vector>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellsupport.h"
#include "image/datCh.h"
#include "image/dsigaddr.h"

class cmcEeprom;

namespace cells {

// The entry count of the TOLQ address table as datTolqAdr loads it when a frame starts. The
// table's 514 range rows are made only when the count is stored: filling them on every call
// was a sixth of the cost of drawing a cell.
class FrameTolqCount {
public:
    explicit FrameTolqCount(cmcEeprom* image);
    // Writes EntryCount into the image's count word, as datTolqAdr::StoreCount does.
    void StoreCount();

    int32_t EntryCount = 0;

private:
    cmcEeprom* image_;
};

// The working state of one engine call. It lives on the stack of ProcessCell: calls nest and
// re-enter (a case may evaluate other cells, a modal box lets posted repaints run the engine),
// so nothing of it is kept between calls.
struct CellFrame {
    CellFrame(indActiveCell& active, cmcCellCapsule& capsule, int notify);
    CellFrame(const CellFrame&) = delete;
    CellFrame& operator=(const CellFrame&) = delete;

    indActiveCell& Active;
    cmcCellCapsule& Capsule;
    int Notify = 0;
    cmcEeprom* Image = nullptr;  // the document image; null without a document

    datCh Rec;         // the record behind the cell, bound to the document image
    FrameTolqCount TolqAdr;  // the TOLQ address count of the document
    int RecKind = 0;   // record kind of the category; 0 none
    int Category = 0;
    int CellId = 0;
    int Index = 0;     // the cell's index; the frame may replace it (see ProcessCell)
    int ContextWord = 0;  // the capsule's RowParam: the bank of a warning-check evaluation
    int UnitIdMax = 0;    // "GI_AppUnitIdMax"; 0 when absent or not a number
    bool BankOneUsed = false;

    ListRange BankRange;
    ListRange TrunkAaRange, ChIdRange, SHuntRange, PHuntRange;
    ListRange RptRange, VexaRptRange, MultisiteRptRange;
    bool RowOutOfRange = false;

    int Result = 0;        // 0 nothing further, 1 a chooser was opened, 2 edit in place
    int RefreshFlags = RefreshSelf;
    bool RebuildTree = false;
    bool Handled = false;  // the frame did the work: no case runs

    // Short hands for the cases.
    int Key() const { return Capsule.Key; }
    bool Drawing() const { return Capsule.Canvas != nullptr; }
    // Typing: any key whose low byte is not in 0x80..0xA0, no key included.
    bool Typing() const;
};

using CellCaseFn = void (*)(CellFrame& frame);

// The engine. notify: non-zero when the caller wants the RefreshHook called. Returns 0, 1 (a
// chooser or pop-up editor was opened) or 2 (the caller starts in-place editing). A capsule
// without a cell does nothing and answers 0.
int ProcessCell(indActiveCell& active, cmcCellCapsule& capsule, int notify);

// ---- Dispatch table ----

inline constexpr int kDispatchSize = 2931;  // cell ids 0..2930

// Puts a family's case on an own cell id. A registration on an id that is not an own id, or
// a second registration of an id, ends the program: both are defects of the family code.
void RegisterCellCase(int cell_id, CellCaseFn fn);
// The case that runs for a cell id now (null: nothing runs); fills the table on first use.
CellCaseFn CellCaseOf(int cell_id);
// Own ids that no family has registered (they show "<id> *Yet*").
std::vector<int> OwnIdsWithoutCase();
// The two shared cases.
void NotBuiltCase(CellFrame& frame);
void EmptyCase(CellFrame& frame);

// Puts a case on any cell id for the lifetime of the object (tests); the previous case comes
// back at its end.
class ScopedCellCase {
public:
    ScopedCellCase(int cell_id, CellCaseFn fn);
    ~ScopedCellCase();
    ScopedCellCase(const ScopedCellCase&) = delete;
    ScopedCellCase& operator=(const ScopedCellCase&) = delete;

private:
    int cell_id_;
    CellCaseFn previous_;
    bool previous_leaves_image_ = false;
};

// ---- Sharing within one paint ----

// A sheet paint draws many cells, row after row; most of them read the same things. While a
// PaintScope is open, a drawing call (canvas set, no key, mode or command, not nested in another
// call) of a case that never writes the image while drawn reuses what an earlier such call of
// the same paint read: the ranges of the lists on show, the unit-ID limit, the bank-1 flag and
// the decoded record of the row (same image, kind and index). Every case still gets its own copy
// of the record, equal to what datCh::Decode gives.
//
// The share is emptied by any other engine call (a key, a typed text, a pick, a command, a
// nested call, a case that may write while drawn) at its start and at its end, by a record
// commit, by event processing (a box shown from a cell), and by a scope of another paint. A
// store can therefore never leave a later cell painting a stale record.
class PaintScope {
public:
    // A paint is named by its painter (e.g. the grid) and a number that the painter never
    // gives another of its paints.
    PaintScope(const void* painter, unsigned long long paint);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    const void* previous_painter_;
    unsigned long long previous_paint_;
};

// Empties the share (after a write the engine does not see, e.g. by a test).
void ForgetPaintShare();
// Whether the case on the cell id is known never to write the image while drawn (the shared
// path is open to it). A ScopedCellCase takes it away for its lifetime.
bool DrawLeavesImage(int cell_id);

// ---- Single-cell evaluation without a sheet ----

// A fresh handle and capsule {cell, key}, ProcessCell with notify 0; nothing for a null cell.
int EvalCell(const cmcCellObj* cell, int key);
// The same, answering the display text ("" for a null cell).
std::string EvalCellText(const cmcCellObj* cell, int key);
// Evaluates cell {category, cell id, index} of the image's rows with the bank of the row (or
// the ChId table of the row for the trunk ChId category) as RowParam; answers the error and
// warning marks.
struct CellMarks {
    bool error = false;
    bool warning = false;
};
CellMarks EvalCellState(int category, int cell_id, int index);
bool EvalCellError(int category, int cell_id, int index);
bool EvalCellWarning(int category, int cell_id, int index);

}  // namespace cells
