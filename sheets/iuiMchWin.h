// The memory-channel window: the settings of one memory channel beside the bank's channel
// sheet. Its sheet sits in the main window's channel pane (View.ChannelPane) and follows the
// bank and the channel that the bank sheet shows; it switches to the sheet of a signalling
// profile when the focused profile cell asks for it (event 104). The window also owns a small
// form with a button row (close, next channel, previous channel, a "no docking" check box),
// which is docked into the main window's sheet pane or floats above the main window.
//
// The main controller makes the window with new and forgets it: the window frees itself when
// its form is destroyed (close button, event 98, event 1 naming the main form, the main window
// closing its tool windows). Everything else reaches it through the event hub.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/workarea.h"

class cmcGTex;
class cuiSheet;
class QCheckBox;
class QPushButton;
class QWidget;
class TCustomImageList;
class TForm;
class TPanel;
struct cmcEvRec;

// What the window needs of the docking of forms: by default the platform's docking
// (platform/dock.h: a docked form sits in a frame with a caption strip that drags it out, a
// floating one is a tool window above the main form). Tests put a recording one in place.
class MchFormDocking {
public:
    virtual ~MchFormDocking() = default;
    // Whether `form` sits in a dock site.
    virtual bool IsDocked(const QWidget* form) const;
    // Docks `form` into `site` at `side` (1 top, 2 bottom, 3 left, 4 right; 0: none given,
    // bottom) and shows it.
    virtual void Dock(QWidget* form, QWidget* site, int side);
    // Floats `form` as a tool window above the main form at a remembered place (its window
    // frame's left and top, its client area's size: TDockable::FloatAt), maximised when
    // `maximised`, and shows it.
    virtual void Float(QWidget* form, const WinRect& place, bool maximised);
    // The window that carries the floating form (to raise or to place); null while docked.
    virtual QWidget* FloatingWindow(QWidget* form) const;
    // The rectangle the docked form takes in its site (the frame around it while docked).
    virtual QWidget* DockedControl(QWidget* form) const;
    // Whether the user may dock the floating form by dragging it over a dock site.
    virtual void SetDragDockable(QWidget* form, bool on);
    // The size the form takes when it floats again.
    virtual void SetUndockedSize(QWidget* form, int width, int height);
    // The form's notices: the end of a docking or undocking by the user; a press on the
    // caption that drags it; the floating window moved or resized.
    virtual void SetHandlers(QWidget* form, std::function<void()> end_dock, std::function<void()> caption_press,
                             std::function<void(const QRect&)> float_rect_changed);
};

// The registered docking (the platform's when none is registered).
MchFormDocking& TheMchFormDocking();
// Registers `docking` (null: the platform's again); returns the previous one. The caller keeps it.
MchFormDocking* SetMchFormDocking(MchFormDocking* docking);

class iuiMchWin {
public:
    // The sheet keys the window shows; any other key is ignored.
    static const std::vector<std::string>& AcceptedSheetKeys();
    static bool IsAcceptedSheetKey(const std::string& key);
    // The sheet key of event 104: the profile selection cell `cell_id` with signalling kind `kind`.
    static std::string ProfileSheetKey(int cell_id, int kind);

    iuiMchWin(QWidget* main_form, cmcGTex& texts, TCustomImageList* images, int bank, int channel);
    iuiMchWin(const iuiMchWin&) = delete;
    iuiMchWin& operator=(const iuiMchWin&) = delete;

    void OnEvent(const cmcEvRec& event);
    void ShowSheetKey(std::string key);
    void RebuildSheet();
    // Every channel cell of the sheet shows `Channel`; then all cells are repainted.
    void AssignChannel();
    void RepaintSheet();
    // The user or the program closes the window: remembers what is to be remembered and
    // releases the form.
    void Close();
    void SavePlacement(int open_mark);
    // 1 when no placement is stored for the window, else 0 (the stored placement applied, the
    // minimum size first).
    int LoadPlacement();
    // The buttons and the check box of the button row.
    void NextChannel();
    void PreviousChannel();
    void OnCheckBoxClick();
    // The end of a docking or undocking by the user.
    void OnEndDock();

    int Channel() const { return channel_; }
    int Bank() const { return bank_; }
    int PendingSteps() const { return pending_steps_; }
    const std::string& SheetKey() const { return sheet_key_; }
    const std::string& PlacementName() const { return placement_name_; }
    TForm* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    TPanel* SheetPanel() const { return sheet_panel_; }
    TPanel* ButtonRow() const { return button_row_; }
    QPushButton* Button(int i) const { return buttons_[i]; }
    QCheckBox* CheckBox() const { return check_box_; }
    int MinWidth() const { return min_width_; }
    int MinHeight() const { return min_height_; }

private:
    class FormWatcher;
    // Runs from the form's destruction only.
    ~iuiMchWin();
    // A new memory-channel sheet for SheetKey on the sheet panel (the old one retired).
    void MakeSheet();
    // The old sheet is hidden and freed once control is back in the event loop (the request
    // may come from one of its own handlers).
    void RetireSheet();
    // Brings the main form and then the floating form to the top without activating them.
    void RaiseWindows();
    bool IsDocked() const;
    // The window that is placed and stored: the floating frame, else the form.
    QWidget* PlacedWindow() const;
    // The minimum size on the floating window (the frame that carries the form, or the form).
    void ApplyFloatingMinimum();
    // Docks the form into the sheet pane at `side` and fits it to its button row there.
    void Dock(int side);
    // Button 0 keeps its distance from the row's right edge.
    void AnchorCloseButton();
    // The form's window events (the window procedure of the class library).
    void OnFormEvent(int type);

    int channel_ = 0;
    int bank_ = 0;
    std::string sheet_key_;
    int pending_steps_ = 0;
    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    TCustomImageList* images_ = nullptr;
    std::string placement_name_;
    TForm* form_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
    std::vector<std::unique_ptr<cuiSheet>> retired_;
    QPointer<TPanel> sheet_panel_;
    TPanel* button_row_ = nullptr;
    QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};
    QCheckBox* check_box_ = nullptr;
    FormWatcher* watcher_ = nullptr;
    int min_width_ = 0;
    int min_height_ = 0;
    bool raising_ = false;
};
