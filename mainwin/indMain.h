// The model-specific main controller of the series: program code, image size, model code,
// the address ranges of the clone protocol, the option flags of the model-option word, the
// tree's root caption and the status bar's layout.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <array>
#include <vector>

#include "image/imcCloneDrv.h"
#include "mainwin/cuiMain.h"
#include "mainwin/smalldialog.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messagebox.h"
#include "tools/cuiPrinter.h"

class indMain : public cuiMain {
public:
    static constexpr int kModelCode = 0x4003;
    static constexpr int kEndAddress = 0xFF7F;

    explicit indMain(const std::string& program_folder = {});
    ~indMain() override;

    void InitModelInfo() override;
    void BuildUi(QWidget* form, TCustomImageList* tree_images, TCustomImageList* bar_images) override;
    void RebuildTree() override;
    bool IsNewerDataLocked(const cmcEeprom& image) const override;
    void CheckWarnings(int* errors, int* warnings) override;
    CloneAddressRanges NewAddressRanges(int kind) override;
    void LayoutStatusBar() override;

    // ---- Docked pane layout (panelayout.cpp) ----
    // Selects the layout mode of the right area from the view flags, arranges it unless it is
    // the one applied, then records the sizes of the mode's family (every idle step runs it).
    void SelectPaneLayout() override;
    // Fills the remembered heights that are 0 and records the sizes of `mode`'s family.
    void RememberPaneSizes(int mode) override;
    // The main form's resize handler: realigns the three rows by the heights of the lower two.
    void RealignSidePanes() override;
    void HideAllPanes();
    // Arranges the panes again at once (the side panes were docked, floated or shown).
    void ArrangeDockedPanes() override;
    // Aligns the help pane, docked in the help area, at the side "PHelp AlignCheck" gives.
    void DockPanesAtSide() override;
    // Stores the docked help pane's bounds.
    void SaveDockedPaneBounds() override;
    // The end of docking of the help pane: the sizes of the mode in use are recorded as on
    // resize, and the pane arrangement code is cleared.
    void RecordDockedPaneSizes() override;
    void ClearPaneArrangement() override;
    // With arrangement code 500 and the three side forms docked: docks them into the sheet
    // pane again, once.
    void RedockSidePanes() override;
    // The layout mode for the memory-channel sheet flag, the side-panes flag and the view
    // flags of the help pane, the memo pane and the memory-channel window.
    static int PaneLayoutFor(int channel_sheet, int side_panes, bool help, bool memo, bool mch);

    int PaneLayoutApplied = 0;  // the mode last arranged; 0 arranges at the next refresh
    int PaneLayoutMode = 0;     // the mode selected last
    int AreaHeightSheet = 0, AreaHeightMch = 0, AreaHeightBottom = 0, AreaHeightMchBottom = 0;
    int MemoWidth = 0;
    int PaneArrangeCode = 0;   // 500: the next sheet shown docks the side panes again
    int PaneArrangeCount = 0;  // how many arrangements ran (a mode arranged anew)

    // The option flags from the settings store's model-option word.
    void SetOptionFlagsFromWord(uint32_t word);
    // The picture variant of the connected radio from the model information.
    int ModelVariantFromInfo() const override;

    // ---- Radio pictures and the focused-cell mark (mainwin/mainpictures.cpp) ----
    // The radio picture of a slot 13..88 (ToolHost).
    QPixmap RadioPicture(int slot) const override;
    // The cursor of a key sheet stands on the capsule's cell (SheetHost).
    void MarkRadioPicture(const cmcCellCapsule& capsule) override;
    // Marks the cell's key on the model-image window's picture by the variant "ViewType"
    // gives: nothing without that window; a cell without entry only repaints.
    void DrawRadioPictureMark(int cell_id);

    // The model's listener on the event hub (mainwin/treeprune.cpp): tree rebuild (26), tree
    // pruning and bank nodes (27) and the coalesced refresh request (28).
    void OnModelEvent(const cmcEvRec& event);
    // Event 27: drops the branches of the modes and options that are off, rebuilds the bank
    // nodes under the memory-channel node and runs the warning check again, so that the new
    // nodes carry their marks at once.
    void PruneTree();
    // Sends the adjustment channel to a radio in adjustment mode (empty until the
    // adjustment commands exist).
    void SendAdjustChannel();
    // Set by event 27; event 28 clears it and posts 27 again.
    uint8_t TreeRebuildPending = 0;

    // ---- Cell help (mainwin/cellhelp.cpp) ----
    // Looks up the help page of a cell (CellHost): by its name, by the function its key or
    // port holds, or by its channel's bank kind. The page goes to HelpPageName; 1 found.
    int SelectCellHelp(const cmcCellObj& cell) override;
    // The same for the cell under the grid cursor on `cursor_row` (the model-image window's
    // request for its first page becomes pending on its row).
    int SelectCellHelpAtRow(const cmcCellObj& cell, int cursor_row) override;
    // Searches a help table for the item: the last line naming it gives the page; a line with
    // an empty page ends the search. HelpPageName := the page (empty when not found); 1 found.
    int LookupHelpPage(std::string_view table, std::string_view item);
    // A byte of the document image; 0 without a document or outside it.
    static uint8_t DocumentByte(int address);

    // ---- Pane commands (mainwin/panecmds.cpp) ----
    // Events 92, 97, 108, 113, 119, 123 and 127 of the listener, with b the event's second integer.
    void RunPaneCommand(const cmcEvRec& event);
    // Opens the adjustment window; when it is open (its record's open mark) sends 94 instead.
    void ShowAdjustWindow();
    // b not 0: sends 98 (the open window closes); 0: opens the memory-channel window on the
    // bank and channel of the current sheet's cursor cell when it is a channel cell, else 0, 0.
    void ToggleMchWindow(int b);
    // b not 0: sends 114 (the help pane closes); 0: opens the help pane.
    void ToggleHelpPane(int b);
    // 0 sends 121 (hide), 1 sends 120 (dock), 2 sends 122 (show); any other kind nothing.
    void PostHelpPaneCommand(int kind);
    // b not 0: sends 124 (the memo pane closes); 0: opens the memo pane.
    void ToggleMemoPane(int b);
    // b not 0: sends 128 (load the current cell's memo); 0: sends 129 (hide the memo text).
    void ShowOrHideMemoText(int b);
    // The windows the commands open (each frees itself when it closes).
    virtual void CreateMchWindow(int bank, int channel);
    virtual void CreateHelpPane();
    virtual void CreateMemoPane();
    // Frees the panes and the memory-channel window still open while the event hub they
    // leave on closing is there (the controller goes before it).
    void CloseOwnWindows();

    // ---- Print commands (mainwin/printcmds.cpp) ----
    // Prints the current sheet; the bank operation-letter sheet and the site list print their
    // lists instead.
    void PrintCurrentSheet() override;
    // Prints every sheet of the tree, with the banks' repeater and talk-group sheets after the
    // third node.
    void PrintTreeSheets() override;
    void PrintBankOpLetterSheets();
    void PrintSiteList();
    // Adds the repeater, VEXA repeater and talk-group sheets of the banks that have them.
    void AddRepeaterSheets(std::vector<std::string>& list);
    // The sheet references of the tree's nodes (of the first `first_nodes`; -1 all) with the
    // bank sheets after the third node.
    std::vector<std::string> TreeSheetList(int first_nodes);
    // Hands the list to the printer (list mode); nothing while a list job runs.
    virtual void PrintSheetList(const std::vector<std::string>& list);
    int RepeaterPrint = 0;  // a repeater or talk-group sheet is in the print list
    int PrintOffset = 0;
    // The one printer (made with the main form, freed with the controller).
    std::unique_ptr<cuiPrinter> Printer;

    // ---- Packed image ----
    // The last address of the 128-byte block that holds the end of the packed area.
    static int GetPackedEndBlock(const cmcEeprom& image);
    // Called on an image just before it is sent or written out; nothing to do in this model.
    void PrepareOutputImage(cmcEeprom&) {}

    // ---- Clone roads (mainwin/cloneroads.cpp) ----
    void StartCloneRead() override;
    void StartAdjustRead() override;
    void StartCloneWrite() override;
    void OnReadModelInfo(dst_CDrv_Result* job) override;
    void OnWriteModelInfo(dst_CDrv_Result* job) override;
    // After an adjust read: the entry into adjustment mode.
    void StartAdjustment() override;
    // In adjustment state 2: state 3 (the channel number follows), the mode command at once,
    // the adjustment data shown and the tree rebuilt.
    void EnterFactoryAdjustMode() override;
    // The radio's own-ID block may be overwritten: the setting, or the user accepted it.
    bool OwnIdOverwrite() const override { return cuiMain::OwnIdOverwrite() || OwnIdOverride != 0; }
    // OwnSerial := the 6-digit part of the reply's ESN (0 when not all hexadecimal).
    void ParseOwnSerial();
    // Compares the own IDs the image will write with the radio's; on a difference asks
    // whether to write anyway (true = go on).
    bool CheckOwnIds();
    // The own IDs the image will write: conventional ("%05d") and single-site ("%04d").
    std::string ImageConvOwnId() const;
    std::string ImageSstOwnId() const;

    // ---- Write confirmation and radio name (mainwin/clonedialogs.cpp) ----
    // 1 = go on, 0 = stop. Sets OwnIdOverride, the radio name and "Own ID Overwrite".
    int ShowWriteConfirmation();
    void AskRadioName();
    void OnRadioNameOk();
    void OnRadioNameCancel();
    // The image's clone password will be written: OK/Cancel (the button).
    int AskClonePassConfirm();
    // Sets the radio name held for the next clone file: at most 24 bytes, cut at a character
    // boundary.
    void SetRadioNameBuf(const std::string& name);
    static std::string CutRadioName(const std::string& name);

    int PasswordPass = 0;     // the reply of the pass that carried the password is awaited
    int WriteSecondPass = 0;  // the write's confirmations were given
    uint32_t OwnSerial = 0;
    int OwnIdOk = 0;
    int OwnIdOverride = 0;
    QPointer<QDialog> ConfirmDialog;
    QPointer<QLabel> NamePanel;
    QPointer<QLineEdit> NameEdit;
    QPointer<SmallDialog> NameDialog;

    // ---- Adjustment commands (mainwin/adjustcmds.cpp) ----
    // One adjustment command; with a reply the radio's answer arrives in `reply`, without one
    // reply[0] shows the sent value at once. Busy answer, 0 while the main form is disabled,
    // else the clone manager's start answer.
    int RunAdjustCommand(int code, int value, uint8_t* reply, bool with_reply) override;
    // One value of 16 or 8 bits at an adjustment address, as a table job.
    int SendAdjustWordPair(int address, int value) override;
    int SendAdjustWordByte(int address, int value) override;
    int GetAdjustState() const override;
    int IsCloneBusy() const override;
    int StartBpfSweep(int address) override;
    int StartLevelSearch(int a, int b) override;
    // Every held adjustment value, as one table job.
    void SendAdjustValues() override;
    int SendAdjustValueTable();
    void StartAdjustModeEntry();
    void OnAdjustCommandDone(dst_CDrv_Result* job);
    void OnAdjustTableDone(dst_CDrv_Result* job);
    void OnAdjustModelInfo(dst_CDrv_Result* job);
    void OnAdjustModeEntered(dst_CDrv_Result* job);
    void OnBpfSweepDone(dst_CDrv_Result* job);
    void OnLevelSearchDone(dst_CDrv_Result* job);
    // The first used memory channel (1..40; 1 when none is used).
    int FirstUsedAdjustChannel();

    static constexpr int kAdjustValueCount = 37;
    static constexpr int kAdjustItemCount = 23;
    std::array<uint8_t, 2> AdjustShown{};
    std::array<uint8_t, 6> AdjustCommand{};
    int AdjustReply = 0;
    int AdjustRetries = 0;
    std::array<int, 3> SweepResult{};
    int SweepStatus = 8;
    int LevelStep = 0;
    int LevelStatus = 8;
    // The item numbers of the all-values table, in record order, and where each value is held.
    std::array<uint8_t, kAdjustItemCount> AdjustItems{0, 1, 2, 3, 4, 5, 10, 11, 12, 32, 33, 34,
                                                      35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 48};
    static constexpr std::array<uint8_t, kAdjustItemCount> kAdjustValuePlaces{
        0, 1, 2, 3, 4, 5, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 36};
    // The adjustment tables handed to the clone manager (their records point into the fields).
    std::vector<AdjustCommandRec> AdjustTable;
    // ---- Maker mode, cautions and status panel (mainwin/makermode.cpp) ----
    // The cautions: OK/Cancel warning boxes over all lines of their keys. The maker, factory-
    // adjust, model-type and profile cautions are topmost and answer the button (kIdOk, kIdCancel).
    int AskMakerCaution();
    bool AskRoamEditCaution();
    bool AskSecurityEditCaution();
    int AskFactoryAdjCaution();
    int AskModelTypeError();
    int AskProfileErase(bool save);
    // After the caution: maker mode on for the rest of the run, the tree rebuilt, the maroon
    // maker panel inserted before the last status panel.
    void EnterMakerMode();
    // After the caution: the factory-adjust flag on.
    void EnterFactoryAdjust();
    // A character typed in the main window: the maker word typed last opens maker mode.
    void OnKey(int ch) override;
    // The About box opened: the typed characters start again.
    void ResetMakerKeyPosition() override { MakerKeysTyped.clear(); }
    void SetRoamEdit(bool on) override;
    void SetSecurityEdit(int on) override;
    void DrawStatusPanel(QPainter& painter, int panel, const QRect& rect) override;
    // The radio type of the connected radio: ModelInfoReply byte 50 bits 0..1, 3 -> 0, 2 -> 1,
    // anything else 2.
    int GetRadioType() const;
    // Whether the document holds a profile in use that no channel in use refers to.
    bool HasUnusedProfiles();
    bool ConfirmProfilesDropped(bool save) override { return !HasUnusedProfiles() || AskProfileErase(save) == kIdOk; }
    // Installs the application key watch that feeds OnKey (BuildUi does it).
    void WatchMakerKeys();
    std::string MakerPanelText;
    int MakerPanel = -1;        // index of the maker panel in the status bar; -1 none
    std::string MakerKeysTyped;  // the characters typed last, lower-cased (the maker key position)

    // ---- Image options, model change, command line (mainwin/modelchange.cpp) ----
    // After an image was read or opened: unpacks it, takes its option word (bytes 106778/9),
    // changes to model 0 without asking and converts it for editing.
    void ApplyImageOptions(cmcEeprom& image) override;
    void ConvertImageForFile(cmcEeprom& image, int direction) override;
    void ConvertImage(cmcEeprom& image, int direction, int for_radio) override;
    // The model change: reloads the model's initial files; interactive, also a new document.
    void ChangeModel(int model, bool interactive) override;
    // The model-option dialog, modal over the main form: OK stores the word and rebuilds the
    // tree, Cancel changes nothing.
    void ShowModelOptions(int model_type) override;
    // A model-option word normalised: 2-tone wins over 5-tone; neither turns the pair off and
    // 2-tone on.
    static uint32_t NormalisedOptionWord(uint32_t word);
    // "/otap_reg:<key>" among the arguments: writes the two values and answers true (the
    // program then ends with 0). Only the exact lower-case name with a colon counts.
    static bool RunRegistryExport(const std::vector<std::string>& args);
    // The other switches, each in its own pass: the maker word, "/factory_adj", "/plain_kpd",
    // "/write_all".
    void RunCommandLineSwitches(const std::vector<std::string>& args);
    // The beta notice when "GI_Sys_BRC" is not 0.
    void ShowBetaNotice();
    uint8_t WriteAll = 0;
    // The arguments BuildUi reads; empty: the application's.
    std::vector<std::string> Arguments;
    std::vector<std::string> CommandLine() const;

private:
    QPointer<QObject> key_filter_;  // the maker-key watch, owned by the application
    // Every help pane, memo pane and memory-channel window the listener opened (null once they
    // closed): all of them go before the event hub, even one opened while another was open.
    std::vector<QPointer<QObject>> own_windows_;
    void KeepOwnWindow(QObject* window);
};

// What BuildUi throws when the program is to end before its window is shown (main() leaves
// with the status).
struct ProgramEndRequest {
    int status = 0;
};

// The variant of a channel cell for the kind of bank its index lies in (VEXA, type B or
// another bank); any other cell keeps its id.
int BankVariantCellId(int cell_id, int index);

// The one controller of the program (null before main() builds it and after it is freed).
indMain* TheMain();
