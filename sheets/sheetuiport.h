// The sheets' side of the cells' UI port: the pop-up windows the cells open over a cell (the
// option chooser, the row chooser, the bit-field editor, the date, time and position editor,
// the segment-pattern and segment-text editors) and the Shift state of the key or mouse
// button being handled. The program registers it at start-up (RegisterSheetCellUiPort).
#pragma once

#include "cells/celluiport.h"

class SheetCellUiPort : public CellUiPort {
public:
    bool IsShiftHeld() const override { return shift_held_; }
    // Set by the sheets' input handling from the event being handled.
    void SetShiftHeld(bool held) { shift_held_ = held; }
    int CursorRowOf(const cmcCellCapsule& capsule) const override;

    void OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                           const std::string& sheet_key) override;
    void OpenRowChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                        const std::string& sheet_key, const std::string& param) override;
    void OpenBitFieldEditor(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind,
                            int draw_style) override;
    void OpenPositionEditor(const cmcCellCapsule& capsule, const std::string& text, int kind) override;
    void OpenSegmentPatternEditor(const cmcCellCapsule& capsule, int kind, uint32_t pattern) override;
    void OpenSegmentTextEditor(const cmcCellCapsule& capsule, const std::vector<uint8_t>& start_bytes, bool select_all,
                               int length, const std::array<uint16_t, 16>& user_glyphs) override;

private:
    bool shift_held_ = false;
};

// The one port of the program.
SheetCellUiPort& TheSheetCellUiPort();
// Puts it in place (SetCellUiPort); returns the port that was there.
CellUiPort* RegisterSheetCellUiPort();
