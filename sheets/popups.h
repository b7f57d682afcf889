// What the pop-up choosers and editors that open over a cell share: where they open, the
// events they answer and the cell engine they commit through. Their grids' keys and mouse,
// and the pick of a chooser, are the sheet's own (chooser mode).
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "platform/workarea.h"
#include "sheets/cuiSheet.h"

class cmcCellCapsule;
class TForm;
struct cmcEvRec;

// What an event of the hub asks of a pop-up opened over the grid `owner`: event 1 naming that
// grid (it is being destroyed), event 21 (close the cell editors); event 25 asked for that grid
// is answered here with 1 while the pop-up is `open`, and gives None like every other event.
enum class PopupEvent { None, OwnerClosing, CloseEditors };
PopupEvent ReadPopupEvent(const cmcEvRec& event, const QWidget* owner, bool open);

// The answer of an editor pop-up on `form` to an event: its owner closing sets `cancelled` and
// releases the form; the close-editors event, like the loss of the activation, runs `commit`
// unless cancelled and releases the form (nothing once the form is released).
void AnswerEditorEvent(const cmcEvRec& event, const QWidget* owner, TForm& form, bool& cancelled,
                       const std::function<void()>& commit);
// Ends an editor pop-up as the loss of its activation does: `commit` runs unless cancelled,
// then the form is released; nothing once the form is released.
void CloseEditorForm(TForm& form, bool cancelled, const std::function<void()>& commit);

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
// Commits an editor's answer through the capsule: a fresh answer capsule on a "Flex0" cell,
// Mode 2, Key 0 and `text` as InputText, the engine with notify 1; Answer is cleared again.
void CommitPopupText(cmcCellCapsule& capsule, const std::string& text);
// Puts a handler in place of the engine for the pop-ups (empty: the engine again); returns
// the previous one. Choosers made while one is in place use it as their sheet's cell handler.
SheetCellHandler SetPopupEngineForTest(SheetCellHandler handler);
// The handler in place for tests; empty normally.
const SheetCellHandler& PopupEngineForTest();
