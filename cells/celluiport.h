// What the cells ask of the sheets' pop-up windows: the option and row choosers and the
// pop-up editors that open over a cell, and the state of the Shift key. The sheets implement
// it and register it at start-up (SetCellUiPort); without one every request does nothing.
//
// Each request opens a window that lives on its own (it works on its own copy of the capsule,
// commits through the cell engine in mode 2 and frees itself when it closes): the caller sets
// its out flag to 1 and forgets it. Every chooser and editor reads the program's text table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class cmcCellCapsule;

class CellUiPort {
public:
    virtual ~CellUiPort() = default;

    // The option chooser (cuiFlector) on the option list of `sheet_key`, with the cursor on
    // the option cell (start cell id, start index) when there is one.
    virtual void OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                   const std::string& sheet_key);
    // The row chooser (indFlector): the same on a memory-channel sheet whose rows come from the
    // block of the image that `param` names ("B", "C", "O", "G", "g", "T", "t", "U", "u", "v",
    // "x", "Y").
    virtual void OpenRowChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                const std::string& sheet_key, const std::string& param);
    // The bit-field editor (cuiFBitsR) on `value`, with options labelled first..last of the
    // label kind (0, 2 or 3) and the draw style (1: check marks); its sheet comes from its own
    // template.
    virtual void OpenBitFieldEditor(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind,
                                    int draw_style);
    // The date, time and position editor (cuiFTextGps) with the interface text of the current
    // value and the mask kind 0..7.
    virtual void OpenPositionEditor(const cmcCellCapsule& capsule, const std::string& text, int kind);
    // The segment-pattern editor (cuiSegEdit) with the pattern; `kind` is not used by the
    // editor (the user-character cell passes 15).
    virtual void OpenSegmentPatternEditor(const cmcCellCapsule& capsule, int kind, uint32_t pattern);
    // The segment-text editor (cuiFSegText): the start bytes, everything selected or the caret
    // at the end, the field length in bytes (8 or 100) and the 16 user-defined patterns.
    virtual void OpenSegmentTextEditor(const cmcCellCapsule& capsule, const std::vector<uint8_t>& start_bytes,
                                       bool select_all, int length, const std::array<uint16_t, 16>& user_glyphs);
    // Whether the Shift key was held down with the key being handled.
    virtual bool IsShiftHeld() const;
    // The cursor row of the grid that owns the capsule's cell; -1 when its owner is no grid.
    virtual int CursorRowOf(const cmcCellCapsule& capsule) const;
};

// The registered port, or a port that does nothing when none is registered.
CellUiPort& TheCellUiPort();
// Registers the port (null: none); returns the previous one. The caller keeps it.
CellUiPort* SetCellUiPort(CellUiPort* port);
