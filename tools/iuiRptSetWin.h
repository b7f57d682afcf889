// The repeater-settings window: one repeater list (kind 25, the repeater banks' list; kind 30,
// the VEXA list) or a zone's digital RX talk-group list (kind 51) in a sheet of its own. The
// sheet edits the document directly; for the repeater lists the window keeps a copy of the list
// taken when it opened, which Cancel can put back. Load and Save read and write the list as a
// repeater-list file.
#pragma once

#include <string>

#include "tools/imagesnapshot.h"
#include "tools/listwindow.h"

class cmcCellCapsule;

class iuiRptSetWin : public ListWindow {
public:
    // The sheet key of a list kind; empty for a kind the window does not edit.
    static std::string SheetKeyOf(int list_kind);

    iuiRptSetWin(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                 TCustomImageList* images, const cmcCellCapsule* capsule, int list_kind);

    // 1 when the window may close (no edit, or the user chose to discard the edits, which are
    // then undone), 0 when it stays open.
    int ConfirmDiscard();
    void OnEvent(const cmcEvRec& event) override;

    int ListKind() const { return kind_; }
    int RecordCount() const { return record_count_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }

protected:
    bool ConfirmClose() override { return ConfirmDiscard() == 1; }

private:
    ~iuiRptSetWin() override;

    int kind_ = 0;
    int record_count_ = 0;
    ImageSnapshot snapshot_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
};
