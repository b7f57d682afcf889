// Forms of the pop-up choosers and editors that open over a cell, and where such a pop-up goes.
//
// TForm is a top-level window whose lifetime follows the class library's forms:
//   - OnDestroy runs in the form's destructor before any child widget is deleted, so the
//     objects built on the form (a chooser, an editor) free themselves from it while their
//     controls still exist;
//   - Release() hides the form and deletes it after the current event (deleteLater): a handler
//     of the form may release it safely;
//   - key preview: OnKeyDown sees each key pressed in the form or any of its children before
//     the child does (an application event filter); a handler that sets the key to 0 consumes
//     it. Escape not consumed clicks the cancel button, Enter the default button, when set.
// A form given an owner is deleted with the owner (a window owned by a grid goes with it).
//
// TPopupForm is the borderless pop-up (Qt::Popup: it takes the mouse and keyboard grab, and a
// click outside closes it). Any hiding of the form that its owner did not do through Release()
// counts as losing the activation and runs OnDeactivate once: a click outside, or a pick that
// only hides the form.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/gridkeys.h"
#include "platform/workarea.h"

class QAbstractButton;

// Where a pop-up of width w and height h opens next to a cell (both in screen pixels) inside
// the work area: just below the cell and 8 pixels right of its left edge; above the cell when
// there is no room below but room above, else with its bottom on the work area's bottom edge
// over the cell; when too wide for the room on the right, left of the cell when it covers the
// cell and fits there, else with its right edge on the work area's. Finally the left and top
// edges are kept at or after the work area's, so a pop-up larger than the room never opens
// off-screen. The result has the size w x h.
WinRect PopupRectAtCell(const WinRect& cell, int w, int h, const WinRect& work);

class TForm : public QWidget {
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    // A top-level window (flags add to Qt::Window) owned by `owner` (may be null).
    explicit TForm(QWidget* owner, Qt::WindowFlags flags = {});
    ~TForm() override;

    std::function<void()> OnDestroy;
    std::function<void(int& key, ShiftState shift)> OnKeyDown;
    // The form is being closed (close(), the window manager); it is released afterwards.
    std::function<void()> OnClose;

    // Hides the form and deletes it after the current event; later calls do nothing.
    void Release();
    bool IsReleased() const { return released_; }

    int ModalResultValue() const { return modal_result_; }
    void SetModalResult(int result) { modal_result_ = result; }

    void SetDefaultButton(QAbstractButton* button);
    void SetCancelButton(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The form is being hidden; `released` tells whether Release() does it.
    virtual void Hiding(bool released) { (void)released; }
    void hideEvent(QHideEvent* event) override;

private:
    bool released_ = false;
    bool releasing_ = false;
    bool closing_ = false;
    int modal_result_ = mrNone;
    // The key event seen last, to tell a key travelling to the parents from a new one.
    const void* last_event_ = nullptr;
    int last_key_ = 0;
    quint64 last_timestamp_ = 0;
    QPointer<QWidget> last_receiver_;
    QPointer<QAbstractButton> default_button_;
    QPointer<QAbstractButton> cancel_button_;
};

class TPopupForm : public TForm {
public:
    explicit TPopupForm(QWidget* owner);

    // The form lost the activation (hidden other than by Release()); runs once at most.
    std::function<void()> OnDeactivate;

protected:
    void Hiding(bool released) override;

private:
    bool deactivated_ = false;
};
