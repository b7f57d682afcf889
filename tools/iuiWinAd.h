// The adjustment window: the adjustment values the main controller holds, in the sheet
// "GI_Sheet_Win_AD", with an Update button that sends them to the radio. It floats beside the
// main window (which stays enabled), keeps above the main window and the memory-channel window,
// and frees itself when its form is destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/toolwindow.h"

class iuiWinAd : public ToolWindow {
public:
    static constexpr char kSheetKey[] = "GI_Sheet_Win_AD";

    iuiWinAd(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
             TCustomImageList* images);

    void CloseWindow() override;
    void OnEvent(const cmcEvRec& event) override;
    // A new sheet in place of the old one, at the position the controller kept for it; only
    // while the grid is showing.
    void RebuildSheet();
    // The main window, then the memory-channel window, then this window on top (only while the
    // memory-channel window floats beside a bank's channel sheet).
    void ApplyZOrder();
    // The Update button: sends the held adjustment values (not while the main window is disabled).
    void Update();

    QPushButton* CloseButton() const { return right_buttons_.at(0); }
    QPushButton* UpdateButton() const { return right_buttons_.at(1); }

private:
    ~iuiWinAd() override;
    void MakeSheet();
    bool OwnerEnabled() const;

    bool had_help_pane_ = false;
    std::string help_page_;
    std::vector<std::unique_ptr<cuiSheet>> retired_;
};
