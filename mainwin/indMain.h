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
};

// The one controller of the program (null before main() builds it and after it is freed).
indMain* TheMain();
