// What the tool windows share: a form built in code around one sheet, its placement
// remembered in the settings store under the sheet key, a button panel along the bottom, the
// placement rule of a first opening, and the object freeing itself when its form is destroyed.
//
// The forms are top-level windows without a QWidget parent, transient for the main form: a
// list window disables the main form, which would disable its children too. Nobody frees a
// tool window but its form: closing releases the form (deleteLater) and the form's destruction
// destroys the object.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/popupform.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"

class cmcGTex;
class cuiSheet;
class QPushButton;
class TCustomImageList;
class TPanel;
struct cmcEvRec;

// A tool window's form: a form that may refuse its closing and reports resizes and activation.
class ToolForm : public TForm {
public:
    ToolForm();

    // Asked before the form closes (close box, close()); false keeps it open.
    std::function<bool()> OnCloseQuery;
    std::function<void()> OnResize;
    std::function<void()> OnActivate;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
};

class ToolWindow {
public:
    static constexpr int kMargin = 5;

    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    // 1 when the settings store holds no placement for the sheet key (first opening); else the
    // record is applied (RestoreFramePlacement; a window saved minimised opens normal, one
    // saved maximised opens maximised) and 0 is returned. The minimum size is applied first
    // (the buttons are added by then): a record below it opens the form at its minimum.
    int RestorePlacement();
    // Stores the placement (NormalFramePlacement) with the open flag; nothing without a form.
    void SavePlacement(int open);
    // The close sequence.
    virtual void CloseWindow() = 0;
    // Repaints every cell of the sheet.
    void RepaintAllCells();
    virtual void OnEvent(const cmcEvRec& event) = 0;

    ToolForm* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    TPanel* SheetPanel() const { return sheet_panel_; }
    TPanel* ButtonPanel() const { return button_panel_; }
    const std::string& SheetKey() const { return sheet_key_; }
    QWidget* Owner() const { return owner_; }
    // The buttons: right-hand ones from the right, then left-hand ones from the left.
    const std::vector<QPushButton*>& RightButtons() const { return right_buttons_; }
    const std::vector<QPushButton*>& LeftButtons() const { return left_buttons_; }
    int MinWidth() const { return min_width_; }
    int MinHeight() const { return min_height_; }

protected:
    // Copies the sheet key, finds the owner's work area and builds the form (caption given).
    ToolWindow(QWidget* owner, const std::string& caption, cmcGTex& texts, std::string sheet_key,
               TCustomImageList* images);
    virtual ~ToolWindow();

    // A right-hand button (default size, anchored right and bottom), placed left of the ones
    // added before; Esc presses the first when `cancel`.
    QPushButton* AddRightButton(const std::string& caption, bool cancel = false);
    // A left-hand button, as wide as `size_text` plus "WW" on the form, 5 pixels right of the
    // one added before.
    QPushButton* AddLeftButton(const std::string& caption, const std::string& size_text);
    // The button panel's client height: two margins and the button height.
    void FitButtonPanel();
    // Minimum size: width from the right-hand buttons, height 8 x the button panel's own
    // height (FitButtonPanel's); the form grows to it, the panel back to its height.
    void ApplyMinimumSize();
    // The placement rule after the first-opening centring: kept on its monitor, and on the
    // first opening moved above the owner when there is room.
    void ApplyPlacementRule(bool first);
    // Shows the form transient for the owner's window, maximised when its record was stored
    // so; after the last change of the form's size and place.
    void ShowForm();
    // Hands the record's grid position to the sheet as its start cell (adjustment window).
    bool hands_start_cell_ = false;

    // Whether the event is event 1 naming the owner's form (the owner is being destroyed).
    bool NamesOwnerClosing(const cmcEvRec& event) const;

    void Listen();
    void StopListening();
    static void OnEventThunk(void* self, const cmcEvRec& event);

    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::string sheet_key_;
    TCustomImageList* images_ = nullptr;
    WinRect work_area_;
    ToolForm* form_ = nullptr;
    TPanel* button_panel_ = nullptr;
    QPointer<TPanel> sheet_panel_;
    std::unique_ptr<cuiSheet> sheet_;
    std::vector<QPushButton*> right_buttons_;
    std::vector<QPushButton*> left_buttons_;
    int min_width_ = 0;
    int min_height_ = 0;
    // The button panel's height from its buttons (FitButtonPanel).
    int button_panel_height_ = 0;
    bool listening_ = false;
    // The record applied was stored maximised.
    bool opens_maximised_ = false;

private:
    // Makes the form transient for the owner's window.
    void MakeTransient();
    void AnchorRightButtons();
    class Watcher;
    Watcher* watcher_ = nullptr;
};
