// What only the sheets ask of the main window: the memo cell and section, the memory-channel
// window, the radio-picture mark, the trunk-network check, the saved sheet positions, the
// maker mode and the page tree's pictures. The main controller implements it and registers it at start-up
// (SetSheetHost); without one every request does nothing and every question answers "none".
#pragma once

#include <string>

class cmcCellCapsule;
class TCustomImageList;

class SheetHost {
public:
    virtual ~SheetHost() = default;
    // Shows the memo of the current cell (the capsule's cell).
    virtual void ShowCellMemo(const cmcCellCapsule&) {}
    // Tells the memory-channel window that the channel of the capsule's cell changed.
    virtual void NotifyMemoryChannelWindow(const cmcCellCapsule&) {}
    // Marks the capsule's cell on the radio picture.
    virtual void MarkRadioPicture(const cmcCellCapsule&) {}
    // The main controller's trunk-network access check.
    virtual void CheckTrunkNetworkAccess() {}
    // Gives the input focus to the settings tree.
    virtual void FocusSettingsTree() {}
    // The saved position of a sheet reference: cursor, left column and top row; false when none.
    virtual bool SavedSheetPosition(const std::string& /*ref*/, int* /*col*/, int* /*row*/, int* /*left_col*/,
                                    int* /*top_row*/) const {
        return false;
    }
    virtual void SaveSheetPosition(const std::string& /*ref*/, int /*col*/, int /*row*/, int /*left_col*/,
                                   int /*top_row*/) {}
    // The memo section of a cell id: true (and the section set in the view state) for a cell
    // id that has one.
    virtual bool SetMemoCell(int /*cell_id*/) { return false; }
    // Shows (b not 0) or hides (0) the memory-channel window's sheet.
    virtual void ShowOrHideMchWindow(int /*b*/) {}
    // The maker mode of the main window.
    virtual bool MakerMode() const { return false; }
    // The pictures of the main window's tree (the page tree's pictures); null when none.
    virtual TCustomImageList* TreeImages() const { return nullptr; }
};

// The registered host, or a host that does nothing when none is registered.
SheetHost& TheSheetHost();
// Registers the host (null: none); returns the previous one. The caller keeps it.
SheetHost* SetSheetHost(SheetHost* host);
