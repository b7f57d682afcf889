// What the tools need of the main controller. The tools layer owns this interface; the main
// controller implements it and registers itself at start-up (SetToolHost), as it does with the
// document host. Tests register a recording fake (tests/support/faketoolhost.h).
//
// Later tools add their operations here. An operation that the cells' host interface carries
// too is one method of the controller that both interfaces name.
#pragma once

#include <memory>
#include <string>

#include <QPixmap>

#include "image/document.h"

class cuiSheet;
class QWidget;
class TCustomImageList;

class ToolHost {
public:
    virtual ~ToolHost() = default;

    // The controller's eleven option flags (held beside the option word of the settings).
    virtual void SetOptionFlags(const ModelOptionFlags& flags) = 0;
    // A new settings tree for the current options (warning check, sheet closed, first node
    // selected, the root named after the model).
    virtual void RebuildTree() = 0;

    // Commits and closes every open cell editor, so the image holds what was typed.
    virtual void CloseCellEditors() = 0;
    // The document's file path; empty for a document never saved.
    virtual std::string DocumentFileName() const = 0;
    // The folder the file dialogs start in, and changing it.
    virtual std::string LastFolder() const = 0;
    virtual void SetLastFolder(const std::string& folder) = 0;
    // Trunk-network access of the settings tree (0 withdraws it).
    virtual void SetTrunkAccess(int access) = 0;

    // A new sheet for a sheet reference ("[tag]key,param") on `owner`, of the class it picks;
    // not yet shown. The default makes a plain sheet (CreatePlainSheet).
    virtual std::unique_ptr<cuiSheet> CreateSheet(QWidget* owner, const std::string& sheet_ref);
    // The tool bar's pictures (the print preview's page buttons are pictures 13 to 17); null
    // when there are none (the buttons then show short texts).
    virtual TCustomImageList* ToolBarImages() { return nullptr; }

    // ---- Docked panes (the memory-channel window, the help pane and the memo pane) ----
    // Arranges the side panes in the main window's dock site.
    virtual void ArrangeDockedPanes() {}
    // Docks the side panes at the side "PHelp AlignCheck" gives.
    virtual void DockPanesAtSide() {}
    // Stores the bounds of the docked panes.
    virtual void SaveDockedPaneBounds() {}
    // Whether closing the help pane stores the docked pane bounds first (SaveDockedPaneBounds).
    virtual bool SaveBoundsOnPaneClose() const { return false; }
    // The help pane was resized or docked while docked: the sizes of the docked panes are
    // recorded for the pane layout.
    virtual void RecordDockedPaneSizes() {}
    // Clears the pane-arrangement counter (a help pane was built or docked).
    virtual void ClearPaneArrangement() {}

    // The radio picture of a slot 13..88 (the model-image window's pictures); null when none.
    virtual QPixmap RadioPicture(int /*slot*/) const { return {}; }

    // A plain sheet for the reference's key on the program's text table, given the whole reference and
    // its parameter.
    static std::unique_ptr<cuiSheet> CreatePlainSheet(QWidget* owner, const std::string& sheet_ref);
};

// The registered host, or null when none is registered.
ToolHost* GetToolHost();
// Registers the host (null unregisters); returns the previous one.
ToolHost* SetToolHost(ToolHost* host);
// A new sheet for the reference through the registered host (a plain sheet without one).
std::unique_ptr<cuiSheet> CreateToolSheet(QWidget* owner, const std::string& sheet_ref);
