// What the pop-up choosers and editors that open over a cell share: where they open, the
// cell engine they commit through, and the pick of a sheet in chooser mode.
#pragma once

#include <QWidget>

#include "platform/workarea.h"
#include "sheets/cuiSheet.h"

class cmcCellCapsule;
struct cmcEvRec;

// What an event of the hub asks of a pop-up opened over the grid `owner`: event 1 naming that
// grid (it is being destroyed), event 21 (close the cell editors); event 25 asked for that grid
// is answered here with 1 while the pop-up is `open`, and gives None like every other event.
enum class PopupEvent { None, OwnerClosing, CloseEditors };
PopupEvent ReadPopupEvent(const cmcEvRec& event, const QWidget* owner, bool open);

// The capsule's cell rectangle on the screen: its CellRect moved by the screen position of
// the client area of the capsule's Owner (a grid's viewport).
WinRect CellScreenRect(const cmcCellCapsule& capsule);

// Moves the window next to the capsule's cell inside the work area of the nearest monitor
// (PopupRectAtCell).
void PlacePopupAtCell(const cmcCellCapsule& capsule, QWidget* window);

// Sizes a pop-up window to its sheet: the sheet's fit size without scroll bars; when that does
// not fit the work area of the monitor nearest the capsule's cell, the grid gets both scroll
// bars and the window at most the work area's width and height.
void FitPopupToSheet(const cmcCellCapsule& capsule, QWidget* window, cuiSheet& sheet);

// The cell engine the pop-ups commit through: ProcessCell on a fresh active-cell handle,
// unless a test put another handler in place.
int RunPopupEngine(cmcCellCapsule& capsule, int notify);
// Puts a handler in place of the engine for the pop-ups (empty: the engine again); returns
// the previous one. Choosers made while one is in place use it as their sheet's cell handler.
SheetCellHandler SetPopupEngineForTest(SheetCellHandler handler);
// The handler in place for tests; empty normally.
const SheetCellHandler& PopupEngineForTest();

// The call context of the cell (col, row) of the sheet as the sheet hands a cell to its
// handler: owner and grid, the cell, its rectangle, the sheet's origin capsule as Answer, and a
// refresh hook whose data must be set to a QPointer<cuiGrid> of the grid (it repaints the
// grid). False outside the grid.
bool FillSheetCellCapsule(cuiSheet& sheet, int col, int row, cmcCellCapsule& capsule);
// Sends a key to the sheet's current cell through its handler with notify 1.
int SendKeyToCurrentCell(cuiSheet& sheet, int key);
// Binds the keys of a pop-up editor's grid: Space and a double click go to the current cell
// (keys 32 and 256).
void BindCellKeys(cuiSheet& sheet);

// The pick of a sheet in chooser mode: the cell (col, row) is committed to the cell that
// opened the chooser. The sheet's window is hidden first (the commit may show a message box,
// which must not open under the pop-up's grab), then a pick capsule, a copy of the sheet's
// origin capsule with Mode 2 and the picked cell's call context as Answer, goes to the sheet's
// cell handler with notify 1. Nothing without an origin capsule or outside the grid.
void CommitChooserPick(cuiSheet& sheet, int col, int row);

// Binds the input of a pick list: Enter, a double click or a single left click picks the
// current cell; Space does nothing; the cursor follows the mouse.
void BindChooserInput(cuiSheet& sheet);
