// The call context of one cell operation. Every operation on a cell (draw it, act on a key,
// commit typed text, commit a pick from a chooser, run a row command) is one call of the cell
// engine with a cmcCellCapsule: the caller fills in which cell is meant, where it is shown and
// what is asked; the engine and the value editors write the answer back into the capsule and
// call its hooks to have the caller repaint cells or open its in-place editor.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "image/listops.h"
#include "platform/workarea.h"

class cmcCellObj;
class CellCanvas;
class datCh;
// Defined by the sheets; the cells only hand them on.
class cuiSheet;
class TCustomImageList;

// What is asked of the engine.
enum CellMode : int {
    kModeDisplay = 0,  // display and keys: text, colours, marks; with a Key it also acts
    kModeTyped = 1,    // commit the typed text InputText (the sheets send Key 0 with it)
    kModePick = 2,     // commit a pick: Answer is the picked chooser cell's capsule; a pop-up
                       // editor answers with cell id 1 ("Flex0") and its result in InputText
};

// Keys of an operation. Other values from -128 to 127 are typed characters (bytes 128..255 as
// -128..-1).
enum CellKey : int {
    kKeyNone = 0,
    kKeyBack = 8,         // previous option or value
    kKeyEnter = 13,       // run a command, open the chooser, begin editing
    kKeyEsc = 27,         // a few editors act on it
    kKeySpace = 32,       // next option or value
    kKeyDblClick = 256,   // double click; the engine treats it as Enter
    kKeyLeft = 0x25 << 8,   // 9472; the grid moves its cursor itself and does not send it
    kKeyRight = 0x27 << 8,  // 9984
    kKeyF1 = 0x70 << 8,     // 28672; F1..F12 are 28672..31488, no cell kind acts on them
    kKeyF12 = 0x7B << 8,
};

// The repaint requests handed to the RefreshHook: the sheet repaints each visible cell that
// matches any set bit (cells without a cell id never match bits 3..7; a capsule cell without a
// category matches nothing through bits 3, 6 and 7).
enum CellRefreshFlags : int {
    RefreshSelf = 1,          // same cell id and index
    RefreshCategory = 2,      // same category
    RefreshCellId = 4,        // same cell id
    RefreshIndex = 8,         // same index
    RefreshNeighbours = 16,   // same category, index differing by at most 1
    RefreshAll = 32,          // all cells
    RefreshFollowing = 64,    // index at or after the cell's
    RefreshPreceding = 128,   // index at or before the cell's
};

class cmcCellCapsule;

// A hook the caller installs: a function and its data pointer, called as fn(data, capsule,
// flags).
struct CellHook {
    void (*fn)(void* data, cmcCellCapsule& capsule, int flags) = nullptr;
    void* data = nullptr;

    explicit operator bool() const { return fn != nullptr; }
    void operator()(cmcCellCapsule& capsule, int flags) const {
        if (fn) fn(data, capsule, flags);
    }
};

class cmcCellCapsule {
public:
    cmcCellCapsule();
    ~cmcCellCapsule() = default;
    // Copies go through Reset and CopyFrom only, so RowParam and the upper flag bits of the
    // target survive.
    cmcCellCapsule(const cmcCellCapsule&) = delete;
    cmcCellCapsule& operator=(const cmcCellCapsule&) = delete;

    // Mode 2: the capsule of the picked chooser cell (its index is the picked value); for the
    // cells of a sheet the sheet's origin capsule; for menu items a capsule holding a copy of
    // the focused cell's definition. Not owned.
    cmcCellCapsule* Answer = nullptr;
    // Extra parameter of one-cell row evaluations (the bank of the row, or the trunk table);
    // neither reset nor copied.
    int32_t RowParam = 0;
    // The cell's owner (grid, or the menu's or tool bar's form); pop-up editors are placed on
    // it. Reads null once that window is gone.
    QPointer<QWidget> Owner;
    // The grid that hands the cell a key, a command or a commit; null outside grids and while a
    // sheet paints or prints.
    QPointer<QWidget> Grid;
    const cmcCellObj* Cell = nullptr;  // the definition asked about; not owned
    CellCanvas* Canvas = nullptr;      // set only while drawing
    TCustomImageList* Images = nullptr;  // the sheet's image list
    WinRect CellRect;                  // the cell's rectangle on the canvas or grid
    int32_t SelStart = 0;   // out: caret for the in-place editor
    int32_t SelLength = 0;  // out: selection length for the in-place editor
    int32_t Key = kKeyNone;  // CellKey
    int32_t Command = 0;     // RowCommand; 0 none
    std::string InputText;   // the typed text to commit (mode 1)
    std::string Text;        // out: the display text; the in-place editor's start text

    // Flag byte. Bits 4..7 are left alone by Reset and CopyFrom.
    uint8_t IsCurrent : 1 = 0;    // in: the cell is drawn as selected / is the current cell
    uint8_t IsPrinting : 1 = 0;   // in: drawn for printing
    uint8_t MarkWarning : 1 = 0;  // out: the value draws a warning sign
    uint8_t MarkError : 1 = 0;    // out: the value draws an error sign
    uint8_t UpperFlags : 4 = 0;

    // Out: where the sign is drawn: 0 automatic (1 when right-aligned, else 3), 1 near the left
    // edge, 2 at the right edge, 3 right after the text.
    int32_t MarkPos = 0;
    int32_t Mode = kModeDisplay;  // CellMode
    // Out: 1 = the caller moves its cursor to the selectable cell MoveCategory, MoveCellId,
    // MoveIndex (the engine presets these to the cell's own identity).
    int32_t MoveRequest = 0;
    int32_t MoveCategory = 0;
    int32_t MoveCellId = 0;
    int32_t MoveIndex = 0;
    int32_t NextKey = 0;  // out: a key the caller sends next to its (new) current cell
    cuiSheet* Sheet = nullptr;  // the sheet that filled the capsule; not owned

    // Row-selection byte.
    uint8_t RowSelection : 1 = 0;  // in: rows FirstRow..LastRow are selected together
    uint8_t RowsMoved : 1 = 0;     // out: a row command moved them; FirstRow/LastRow their new place
    uint8_t RowSelectionUpper : 6 = 0;
    int32_t FirstRow = 0;
    int32_t LastRow = 0;

    CellHook RefreshHook;  // called by the engine after an operation with CellRefreshFlags
    CellHook EditHook;     // called by an editor (flags 0): open the in-place editor

    // Every field but RowParam and flag bits 4..7 back to 0, null or "".
    void Reset();
    // Copies every field that Reset clears, texts, hooks and the row selection included;
    // RowParam and flag bits 4..7 stay.
    void CopyFrom(const cmcCellCapsule& source);

    // The row-selection byte as a whole.
    int RowSelectionByte() const;
    void SetRowSelectionByte(int byte);

    // Runs the capsule's Command on the list of the record's kind over the allowed rows
    // low..high with the bank of the command, through the image layer's row commands: the
    // command, row selection, first and last row, MoveIndex and MoveRequest go in and come
    // back; the record is reloaded afterwards.
    void RunRowCommand(datCh& record, int low, int high, int bank);

    // Calls the refresh hook with the flags when both are set.
    void Refresh(int flags);
};
