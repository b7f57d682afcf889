// The model-specific main controller of the series: program code, image size, model code,
// the address ranges of the clone protocol, the option flags of the model-option word, the
// tree's root caption and the status bar's layout.
#pragma once

#include "mainwin/cuiMain.h"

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
    // Event 27: drops the branches of the modes and options that are off and rebuilds the
    // bank nodes under the memory-channel node.
    void PruneTree();
    // Sends the adjustment channel to a radio in adjustment mode (empty until the
    // adjustment commands exist).
    void SendAdjustChannel();
    // Set by event 27; event 28 clears it and posts 27 again.
    uint8_t TreeRebuildPending = 0;
};

// The one controller of the program (null before main() builds it and after it is freed).
indMain* TheMain();
