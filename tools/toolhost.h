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
#include "platform/panel.h"

class cuiSheet;
class QWidget;
class TCustomImageList;

// Where the main window's bottom pane stood and how wide its memo pane was, as a list window
// found them when it borrowed the pane.
struct BottomPaneLayout {
    TAlign align = TAlign::None;
    int top = 0;
    int height = 0;
    int memo_width = 0;
};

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

    // ---- Documents and the warning check ----
    // Opens a clone file as the document (untitled: the document keeps no file name); 0 opened,
    // 1 cancelled, refused or failed (the open reports its own errors).
    virtual int OpenDocument(const std::string& /*path*/, bool /*untitled*/) { return 1; }
    // Restarts the countdown to the warning check.
    virtual void ScheduleWarningCheck() {}

    // ---- The language switch's steps (ReloadProgramLanguage runs them in this order) ----
    // The language tables of language `language` of the list are loaded.
    virtual void SelectLanguage(int /*language*/) {}
    // A new, empty option cache takes the old one's place (option lists are read again).
    virtual void RenewOptionCache() {}
    // The main menu is built again from its description (the tool bar is not).
    virtual void RebuildMainMenu() {}
    // The window caption: the document's file name and the program's title.
    virtual void UpdateCaption() {}
    // The next sheet opened resets the remembered column widths instead of loading them.
    virtual void SetReopenFlag() {}
    // Closes the current sheet; the controller's task opens it again.
    virtual void CloseMainSheet() {}

    // ---- Tool windows ----
    // Sends the adjustment values the controller holds to the radio.
    virtual void SendAdjustValues() {}
    // The grid position the controller kept for a sheet key when its sheet closed; false when none.
    virtual bool FindSheetPosition(const std::string& /*key*/, int* /*col*/, int* /*row*/, int* /*left_col*/,
                                   int* /*top_row*/) const {
        return false;
    }
    // Loads a repeater list (list kind 25 or 30) from, or saves it to, a repeater-list file.
    virtual void OpenRepeaterFile(int /*list_kind*/) {}
    virtual void SaveRepeaterFile(int /*list_kind*/) {}
    // The key-file dialogs of the key-load window.
    virtual void OpenKeyFile() {}
    virtual void SaveKeyFile() {}
    // Packs the document after its unpacked areas were written back.
    virtual void PackImage() {}
    // Realigns the main window's side panes (the model-image window gave them back).
    virtual void RealignSidePanes() {}
    // A radio picture of the main window's picture list (slots 13..88); null when there is none.
    virtual QPixmap RadioPicture(int /*slot*/) const { return {}; }
    // Whether the sheet the main window shows wants the help pane.
    virtual bool HelpPaneWanted() const { return true; }
    // The bottom-pane layout handed to the main window for the next sheet that shows the panes;
    // the main window keeps one it has not used yet.
    virtual void HandOverPaneLayout(const BottomPaneLayout& /*layout*/) {}
    // Clears the clone manager's key-load request.
    virtual void ClearKeyLoadRequest() {}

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
