// The model-image window: the key assignments in the sheet "GI_Sheet_MdlImgWin" on the left,
// a picture of the radio on the right (the focused key marked on it). The sheet edits the
// document directly; the window keeps a copy of the key-assignment data taken when it opened,
// which Cancel can put back. Window and split sizes persist through four settings.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "tools/imagesnapshot.h"
#include "tools/listwindow.h"

class QLabel;
class cmcCellCapsule;

class iuiMdlImgWin : public ListWindow {
public:
    static constexpr char kSheetKey[] = "GI_Sheet_MdlImgWin";
    static constexpr int kPictureWidth = 610;
    static constexpr int kPictureHeight = 600;
    static constexpr int kSecondPictureLeft = 421;

    // Where the window opens for a calling key cell: the grid row (from the calling grid's
    // row `stored_row`, the sheet's `row_count` and the picture `variant`) and the picture
    // section; row -1 and section 0 leave them unchanged.
    struct Opening {
        int row = -1;
        int section = 0;
        bool help_row = false;  // the row is also kept for the help lookup
    };
    static Opening OpeningFor(int calling_cell_id, int stored_row, int row_count, int variant);
    // The radio pictures of a picture variant: slot and left edge of each.
    struct RadioPicture {
        int slot;
        int left;
    };
    static std::vector<RadioPicture> PicturesOf(int variant);

    iuiMdlImgWin(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                 TCustomImageList* images, const cmcCellCapsule* capsule);

    // 1 when the window may close (no edit, or the user chose to discard the edits, which are
    // then undone), 0 when it stays open.
    int ConfirmDiscard();
    void OnEvent(const cmcEvRec& event) override;

    QPushButton* OkButton() const { return right_buttons_.at(1); }
    QPushButton* CancelButton() const { return right_buttons_.at(0); }
    QLabel* PictureControl() const { return picture_; }
    TPanel* LayoutPanel() const { return layout_panel_; }
    TPanel* PicturePanel() const { return picture_panel_; }
    const std::string& HelpReturnPage() const { return return_page_; }

protected:
    bool ConfirmClose() override { return ConfirmDiscard() == 1; }
    void BeforeRelease() override;
    void RestoreHelpPage() override;
    void FreeLayoutPanel() override;
    QWidget* UpperPart() const override { return layout_panel_; }

private:
    ~iuiMdlImgWin() override;
    void DrawPicture();

    int calling_cell_id_ = -1;
    ImageSnapshot snapshot_;
    QPointer<TPanel> layout_panel_;
    QPointer<TPanel> picture_panel_;
    QPointer<QLabel> picture_;
    std::string return_page_;
    bool discard_checked_ = false;
};
