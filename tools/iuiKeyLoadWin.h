// The key-load window: the encryption-key sheet in a window of its own with buttons to open and
// save key files. Edits go straight into the document; there is nothing to put back. Its
// KeyLoad button does nothing.
#pragma once

#include <memory>
#include <string>

#include "tools/listwindow.h"

class cmcCellCapsule;

class iuiKeyLoadWin : public ListWindow {
public:
    static constexpr char kSheetKey[] = "GI_Sheet_ScramEnc_High_Level_Encryption";

    iuiKeyLoadWin(QWidget* owner, const std::string& caption, cmcGTex& texts, TCustomImageList* images,
                  const cmcCellCapsule* capsule);

    void OnEvent(const cmcEvRec& event) override;
    // The grid row of the first encryption-option cell (rows top down, each left to right); -1
    // when the sheet has none.
    int EncryptionOptionRow() const;

    QPushButton* CloseButton() const { return right_buttons_.at(0); }
    QPushButton* KeyLoadButton() const { return right_buttons_.at(1); }
    QPushButton* OpenKeyButton() const { return left_buttons_.at(0); }
    QPushButton* SaveKeyButton() const { return left_buttons_.at(1); }

protected:
    void GiveBackPanes() override;

private:
    ~iuiKeyLoadWin() override;
};
