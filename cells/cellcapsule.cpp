/*
 * Clears, copies and converts the state of one cell call. The constructor goes through Reset, so a
 * new capsule and a reused one start alike, and CopyFrom carries over the same set of fields. A
 * row command travels through a separate state struct: the selection is packed into one byte on
 * the way in and unpacked on the way out.
 */
#include "cells/cellcapsule.h"

#include "image/datCh.h"

cmcCellCapsule::cmcCellCapsule() {
    Reset();
}

void cmcCellCapsule::Reset() {
    Answer = nullptr;
    Owner = nullptr;
    Grid = nullptr;
    Cell = nullptr;
    Canvas = nullptr;
    Images = nullptr;
    CellRect = WinRect();
    SelStart = 0;
    SelLength = 0;
    Key = kKeyNone;
    Command = 0;
    InputText.clear();
    Text.clear();
    IsCurrent = 0;
    IsPrinting = 0;
    MarkWarning = 0;
    MarkError = 0;
    MarkPos = 0;
    Mode = kModeDisplay;
    MoveRequest = 0;
    MoveCategory = 0;
    MoveCellId = 0;
    MoveIndex = 0;
    NextKey = 0;
    Sheet = nullptr;
    SetRowSelectionByte(0);
    FirstRow = 0;
    LastRow = 0;
    RefreshHook = CellHook();
    EditHook = CellHook();
}

// Pointers are copied as they are, so both capsules then refer to the same cell, canvas and
// answer. A field added to the class needs a line here and in Reset, as copy construction and
// assignment are deleted.
void cmcCellCapsule::CopyFrom(const cmcCellCapsule& source) {
    if (&source == this) return;
    Answer = source.Answer;
    Owner = source.Owner;
    Grid = source.Grid;
    Cell = source.Cell;
    Canvas = source.Canvas;
    Images = source.Images;
    CellRect = source.CellRect;
    SelStart = source.SelStart;
    SelLength = source.SelLength;
    Key = source.Key;
    Command = source.Command;
    InputText = source.InputText;
    Text = source.Text;
    IsCurrent = source.IsCurrent;
    IsPrinting = source.IsPrinting;
    MarkWarning = source.MarkWarning;
    MarkError = source.MarkError;
    MarkPos = source.MarkPos;
    Mode = source.Mode;
    MoveRequest = source.MoveRequest;
    MoveCategory = source.MoveCategory;
    MoveCellId = source.MoveCellId;
    MoveIndex = source.MoveIndex;
    NextKey = source.NextKey;
    Sheet = source.Sheet;
    SetRowSelectionByte(source.RowSelectionByte());
    FirstRow = source.FirstRow;
    LastRow = source.LastRow;
    RefreshHook = source.RefreshHook;
    EditHook = source.EditHook;
}

// Bit 0 is RowSelection, bit 1 RowsMoved and bits 2..7 the upper six: 1, 1 and 5 give 1 + 2 + 20 =
// 23.
int cmcCellCapsule::RowSelectionByte() const {
    return RowSelection | RowsMoved << 1 | RowSelectionUpper << 2;
}

// Bits above 7 are dropped; 23 unpacks to 1, 1 and 5.
void cmcCellCapsule::SetRowSelectionByte(int byte) {
    RowSelection = byte & 1;
    RowsMoved = byte >> 1 & 1;
    RowSelectionUpper = byte >> 2 & 0x3F;
}

void cmcCellCapsule::RunRowCommand(datCh& record, int low, int high, int bank) {
    // MoveCategory and MoveCellId stay out of the state, so a row command can change only the
    // index of the move target.
    RowCommandState state;
    state.command = Command;
    state.selectionFlags = RowSelectionByte();
    state.selFirst = FirstRow;
    state.selLast = LastRow;
    state.jumpIndex = MoveIndex;
    state.jumpRequest = MoveRequest;
    ::RunRowCommand(state, record, low, high, bank);
    SetRowSelectionByte(state.selectionFlags);
    FirstRow = state.selFirst;
    LastRow = state.selLast;
    MoveIndex = state.jumpIndex;
    MoveRequest = state.jumpRequest;
}

void cmcCellCapsule::Refresh(int flags) {
    if (flags != 0 && RefreshHook) RefreshHook(*this, flags);
}
