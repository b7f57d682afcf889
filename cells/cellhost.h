// What the cells ask of the main controller: the warning countdown and the modified state
// after an edit, the model-image window, the read/write password dialog, the settings tree,
// the document's clipboard, the segment-font geometry, the pictures of the resource forms, and
// the operations of the main-menu and tool-bar command cells (documents, printing, import and
// export, ports, clone jobs, model, tool windows, help, the main menu and the auto-save list).
// The main controller implements it and registers it at start-up (SetCellHost); without one
// every request does nothing and every question answers "none".
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class cmcCellCapsule;
class cmcCellObj;
class datClipCh;
class CellAutoSaveList;

// The geometry of one character of the radio's segment display: segment i is drawn as its
// triangles; the extents cover every point of every triangle.
struct SegFontGeometry {
    struct Point {
        int x = 0;
        int y = 0;
    };
    using Triangle = std::array<Point, 3>;
    std::vector<std::vector<Triangle>> segments;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    // The width and height of the extents, at least 1, for the scales that divide by them.
    int SpanX() const { return maxX > minX ? maxX - minX : 1; }
    int SpanY() const { return maxY > minY ? maxY - minY : 1; }
};

// Positions in the adjustment window's held values (`AdjustSheetState::AdjustHeldValues`):
// the A/D readings at 0..5 and the D/A values at 20..29. The update command's all-values
// table reads and fills the same 37 bytes.
inline constexpr int kAdjustHeldValueCount = 37;
enum AdjustHeldValue : int {
    kHeldTEMPS = 0,
    kHeldSD = 1,
    kHeldLVIN = 2,
    kHeldVIN = 3,
    kHeldRSSIc = 4,
    kHeldPDET = 5,
    kHeldSql = 20,
    kHeldDEV = 21,
    kHeldCTCS = 22,
    kHeldBAL = 23,
    kHeldREF = 24,
    kHeldT1 = 25,
    kHeldT2 = 26,
    kHeldTXLVA = 27,
    kHeldRXLVA = 28,
    kHeldRFP = 29,
};

// The adjustment sheet's state, held by the main controller for the whole run: the test
// channel and modes, the values last handed to the radio (a refused command is sent again at
// the next call), the RSSI capture step, the adjust-read unlock and the held readings.
struct AdjustSheetState {
    uint8_t AdjustChannel = 1;      // 1..128: memory channel AdjustChannel - 1
    uint8_t AdjustTxMode = 1;       // 1..18
    uint8_t AdjustRxMode = 1;       // 1..4
    uint8_t SentAdjustChannel = 1;
    uint8_t SentAdjustTxMode = 1;
    uint8_t SentAdjustRxMode = 1;
    uint8_t RssiCaptureState = 0;   // 0 idle; 1 / 3 reading into 713 / 712; 2 / 4 stopping
    int AdjustReadUnlocked = 0;     // the adjust-read password was right, or none is set
    std::array<uint8_t, kAdjustHeldValueCount> AdjustHeldValues{};
};

// A node of the settings tree, as the host names it; 0 is none.
using CellTreeNode = intptr_t;

class CellHost {
public:
    virtual ~CellHost() = default;

    // Starts the countdown to the warning check again (after an edit).
    virtual void RestartWarningCountdown() {}
    // Compares the document with its compare copy and shows the modified state.
    virtual void RefreshModifiedState() {}
    // Remembers the grid cursor and opens the model-image window for the current sheet.
    virtual void ShowModelImageWindow(const cmcCellCapsule&) {}
    // The read/write password dialog on the current password (16 bytes and a zero): the 16
    // bytes entered when the user confirmed, none when cancelled.
    virtual std::optional<std::array<uint8_t, 16>> AskRdWrPassword(const std::array<uint8_t, 17>&) {
        return std::nullopt;
    }

    // The settings tree: its selected node, a node's children, their text, picture index,
    // overlay index (-1 none, 0 error, 1 warning) and whether it is expanded, and selecting a
    // node (which opens its sheet).
    virtual CellTreeNode SelectedTreeNode() const { return 0; }
    virtual std::vector<CellTreeNode> TreeChildren(CellTreeNode) const { return {}; }
    virtual std::string TreeNodeText(CellTreeNode) const { return {}; }
    virtual int TreeNodeImageIndex(CellTreeNode) const { return -1; }
    virtual int TreeNodeOverlayIndex(CellTreeNode) const { return -1; }
    virtual bool TreeNodeExpanded(CellTreeNode) const { return false; }
    virtual void SelectTreeNode(CellTreeNode) {}
    // Gives the input focus to the current sheet's grid.
    virtual void FocusCurrentGrid() {}

    // The document's channel clipboard; null when there is none.
    virtual datClipCh* DocumentClipboard() { return nullptr; }
    // The shared segment-font character; null when none is built.
    virtual const SegFontGeometry* SegmentFontGeometry() const { return nullptr; }
    // The help topic of a cell (for a channel cell the help of its bank's kind); 0 none.
    virtual int SelectCellHelp(const cmcCellObj&) { return 0; }
    // The same for the cell under the grid cursor on `cursor_row`.
    virtual int SelectCellHelpAtRow(const cmcCellObj& cell, int /*cursor_row*/) { return SelectCellHelp(cell); }
    // Shows the topic of the help file in the context-help pop-up at the cursor.
    virtual void ShowContextHelp(const std::string& /*help_file*/, int /*topic*/) {}
    // Shows a page of the help file in the context-help pop-up at the cursor.
    virtual void ShowHelpPagePopup(const std::string& /*help_file*/, const std::string& /*page*/) {}
    // A picture of the resource forms by name (such as "Res_EqualImgBase"); a null image when
    // there is none.
    virtual QImage Picture(std::string_view) const { return {}; }
    // Whether the sheet on show is the sheet the main controller keeps by name (its kept sheet
    // name equals the shown sheet's); the frequency check of the channel cells reads it.
    virtual bool KeptSheetShown() const { return false; }
    // The repeater window on the list of the calling bank cell: list kind 25 (LTR repeaters),
    // 30 (VEXA repeaters) or 51 (the zone's receive talk groups).
    virtual void ShowRepeaterSetWindow(const cmcCellCapsule&, int /*list_kind*/) {}
    // The roaming-expert edit switch of the multi-site settings.
    virtual void SetRoamEdit(bool /*on*/) {}
    virtual bool RoamEditOn() const { return false; }

    // ---- Main-menu and tool-bar commands ----

    // Documents: a new one from the model's initial image (asks to save changes first), the
    // open-file dialog, opening a clone file by its full path, whether the document has no file
    // name yet, its file name (a default name in the last folder when it has none), writing it
    // to a file, and the save-as dialog.
    virtual void NewDocument() {}
    virtual void OpenDocumentDialog() {}
    virtual void OpenDocument(const std::string& /*path*/) {}
    virtual bool IsUntitled() const { return true; }
    virtual std::string DocumentFileName() const { return {}; }
    virtual void SaveDocument(const std::string& /*file_name*/) {}
    virtual void SaveDocumentAsDialog() {}
    // The folder whose files the recent-file menu shows by name alone.
    virtual std::string LastFolder() const { return {}; }
    // Checks the auto-save folder and opens the auto-save list window.
    virtual void ShowAutoSaveList() {}
    // Whether the current sheet can be printed; printing it, or every sheet of the tree.
    virtual bool IsCurrentSheetPrintable() const { return false; }
    virtual void PrintCurrentSheet() {}
    virtual void PrintTreeSheets() {}
    // The import and export commands; each shows its own dialogs and reports its own failures.
    virtual void ImportCustomDisplay() {}
    virtual void ExportCustomDisplay() {}
    virtual void ImportCallList() {}
    virtual void ExportCallList() {}
    // The exit command: marks the exit as asked from the menu; closing the main form.
    virtual void MarkExitFromMenu() {}
    virtual void CloseMainForm() {}

    // The main menu: its identity (the object event 11 names as its source; 0 none) and the
    // number of sub-items of its item of CL_Menu_Edit_Top (-1: the menu has no such item).
    virtual intptr_t MainMenuIdentity() const { return 0; }
    virtual int EditTopSubItemCount() const { return -1; }

    // Sheets and tree: closing the current sheet (its grid position kept), rebuilding the tree
    // for the model type, showing the sheet of a sheet reference "[tag]key,param" (the current one closed first), marking
    // the memo key to be posted again, and, when a help-pane layout restore is pending and the
    // help pane is docked, giving the pane hosts their saved geometry and clearing the mark.
    virtual void CloseMainSheet() {}
    // Drops the remembered column widths of every sheet, so that each sheet measures its
    // columns again (the font size changed).
    virtual void ResetColWidths() {}
    virtual void RebuildTree() {}
    virtual void ShowSheet(const std::string& /*ref*/) {}
    virtual void MarkMemoRepost() {}
    virtual void RestorePendingPaneLayout() {}
    // Flips "Toolbar Visible" and shows or hides the tool bar.
    virtual void ToggleToolBar() {}
    // The modal port-selection dialog, variant 0, 1 or 2.
    virtual void ShowComPortDialog(int /*variant*/) {}

    // Jobs with the radio (each refuses while a job runs): clone read, clone write, reading the
    // model information (then the clone-information sheet), adjustment read, and sending the
    // values of the open adjustment window.
    virtual void StartCloneRead() {}
    virtual void StartCloneWrite() {}
    virtual void ReadCloneInfo() {}
    virtual void StartAdjustRead() {}
    virtual void SendAdjustValues() {}

    // Model 0 or 1 (nothing when already selected; interactive: asks first); the model-option
    // dialog for a model type; the key-load window and the language dialog for the calling cell.
    virtual void ChangeModel(int /*model*/, bool /*interactive*/) {}
    virtual void ShowModelOptions(int /*model_type*/) {}
    virtual void ShowKeyLoadWindow(const cmcCellCapsule&) {}
    virtual void ShowLanguageDialog(const cmcCellCapsule&) {}
    // The ringer-program window for the calling cell and the program's name (an empty window in
    // this model: no ringer program is stored).
    virtual void ShowRingerWindow(const cmcCellCapsule&, const std::string& /*name*/) {}
    // The contents page of the help file.
    virtual void ShowHelpContents(const std::string& /*help_file*/) {}

    // The auto-save list the auto-save list cells show; null when there is none.
    virtual CellAutoSaveList* AutoSaveList() { return nullptr; }

    // The security-setting edit switch of the main controller: its state and switching it
    // (switching on may be refused after the caution; a change rebuilds the settings tree).
    virtual int SecurityEdit() const { return 0; }
    virtual void SetSecurityEdit(int /*on*/) {}
    // Whether the program runs in maker mode (cells for the factory are shown only then).
    virtual bool MakerMode() const { return false; }

    // ---- Adjustment commands (answers are the controller's results; defaults do nothing) ----

    // One adjustment command job (code, value). Without reply the value is stored through
    // `byte` at once as the value sent; with reply the job writes the radio's reply byte
    // through it when it ends (the cells pass bytes of the document image). Refused while a
    // clone or adjustment job runs or the main form is disabled.
    virtual int RunAdjustCommand(int /*code*/, int /*value*/, uint8_t* /*byte*/, bool /*with_reply*/) { return 0; }
    // Writes a 16-bit value (high byte first) or a byte at an image address of the radio.
    virtual int SendAdjustWordPair(int /*address*/, int /*value*/) { return 0; }
    virtual int SendAdjustWordByte(int /*address*/, int /*value*/) { return 0; }
    // The band-pass sweep of the item at the image address; the level search of list 0 (RX)
    // or 1 (TX), row `row`.
    virtual int StartBpfSweep(int /*address*/) { return 0; }
    virtual int StartLevelSearch(int /*list*/, int /*row*/) { return 0; }
    // Non-zero while an adjustment value or table handed to the driver is not yet sent, and
    // while either driver runs a job.
    virtual int GetAdjustState() const { return 0; }
    virtual int IsCloneBusy() const { return 0; }
    // The adjustment sheet's state record; the host that registers itself is the one that
    // holds it, so the controller and the cells share it.
    AdjustSheetState& AdjustSheet() { return adjust_sheet_; }

private:
    AdjustSheetState adjust_sheet_;
};

// The registered host, or a host that does nothing when none is registered.
CellHost& TheCellHost();
// Registers the host (null: none); returns the previous one. The caller keeps it.
CellHost* SetCellHost(CellHost* host);
