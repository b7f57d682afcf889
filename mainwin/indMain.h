// The model-specific main controller of the series: program code, image size, model code,
// the address ranges of the clone protocol, the option flags of the model-option word, the
// tree's root caption and the status bar's layout.
#pragma once

#include "mainwin/cuiMain.h"

#include <string>
#include <vector>

#include "platform/messagebox.h"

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
    void RealignSidePanes();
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
    int ModelVariantFromInfo() const;

    // The model's listener on the event hub (mainwin/treeprune.cpp): tree rebuild (26), tree
    // pruning and bank nodes (27) and the coalesced refresh request (28).
    void OnModelEvent(const cmcEvRec& event);
    // Event 27: drops the branches of the modes and options that are off and rebuilds the
    // bank nodes under the memory-channel node.
    void PruneTree();
    // Sends the adjustment channel to a radio in adjustment mode (empty until the
    // adjustment commands exist).
    void SendAdjustChannel();
    // Set by event 27; event 28 clears it and posts 27 again.
    uint8_t TreeRebuildPending = 0;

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
};

// What BuildUi throws when the program is to end before its window is shown (main() leaves
// with the status).
struct ProgramEndRequest {
    int status = 0;
};

// The one controller of the program (null before main() builds it and after it is freed).
indMain* TheMain();
