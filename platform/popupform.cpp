/*
 * Places a popup beside a cell and gives windows hooks for keys, closing and deactivation. TForm
 * filters the whole application's events, so its key hook runs before the focused child sees the
 * key, and `released_` silences the key and close hooks once the form is on its way out. Hide
 * events reach Hiding, which TPopupForm turns into OnDeactivate.
 */
#include "platform/popupform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <algorithm>

WinRect PopupRectAtCell(const WinRect& cell, int w, int h, const WinRect& work) {
    const int x = cell.left, y = cell.top;
    int top = cell.bottom;
    bool covers = false;
    if (top + h > work.bottom) {
        // In a work area 0 to 1000, a popup 100 high under a cell from 940 to 960 would end at
        // 1060, so it goes above, at 840.
        if (h < y - work.top) {
            top = y - h;
        } else {
            top = work.bottom - h;
            // Neither side has room, so the popup overlaps the cell's rows and is put to the left
            // of the cell if it fits there.
            covers = true;
        }
    }
    int left = x + 8;
    if (left + w > work.right) left = covers && w < x - work.left ? x - w : work.right - w;
    // Applied last, so a popup larger than the work area keeps its top left corner in view.
    left = std::max(left, work.left);
    top = std::max(top, work.top);
    return WinRect::FromSize(left, top, w, h);
}

TForm::TForm(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, Qt::Window | flags) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    qApp->installEventFilter(this);
}

TForm::~TForm() {
    released_ = true;
    qApp->removeEventFilter(this);
    // The objects built on the form free themselves while its children still exist.
    if (auto hook = std::move(OnDestroy)) hook();
}

void TForm::SetDefaultButton(QAbstractButton* button) { default_button_ = button; }

void TForm::SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }

void TForm::Release() {
    if (released_) return;
    released_ = true;
    releasing_ = true;
    hide();
    releasing_ = false;
    // Deletion waits for the event loop, so a hook of the form may call Release.
    deleteLater();
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || released_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)) || !isVisible()) return false;
    // A key the receiver ignores travels on to its parents, through this filter again: it is
    // previewed once, at its first receiver.
    auto* key_event = static_cast<QKeyEvent*>(event);
    const bool travelling = key_event == last_event_ && key_event->key() == last_key_ &&
                            key_event->timestamp() == last_timestamp_ && last_receiver_ &&
                            widget != last_receiver_ && widget->isAncestorOf(last_receiver_);
    last_event_ = key_event;
    last_key_ = key_event->key();
    last_timestamp_ = key_event->timestamp();
    last_receiver_ = widget;
    if (travelling) return false;
    int key = KeyDownCode(*key_event);
    if (key == 0) return false;
    const QPointer<TForm> alive(this);
    if (OnKeyDown) OnKeyDown(key, ShiftStateOf(key_event->modifiers()));
    // The hook may delete the form, so `alive` is tested before any member is touched. A key it
    // set to 0 is used up and goes no further.
    if (!alive || key == 0) return true;
    if (released_) return true;
    if (key == vk::kEscape && cancel_button_) {
        cancel_button_->click();
        return true;
    }
    if (key == vk::kReturn && default_button_) {
        default_button_->click();
        return true;
    }
    return false;
}

void TForm::closeEvent(QCloseEvent* event) {
    if (!released_ && !closing_) {
        // Keeps a close() made inside OnClose from calling the hook again.
        closing_ = true;
        if (OnClose) OnClose();
        closing_ = false;
    }
    event->accept();
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Hiding(releasing_ || released_);
}

TPopupForm::TPopupForm(QWidget* owner) : TForm(owner, Qt::Popup | Qt::FramelessWindowHint) {}

void TPopupForm::Hiding(bool released) {
    if (released || deactivated_) return;
    // Set before the hook, so that a hide caused by it does not report a second time.
    deactivated_ = true;
    if (OnDeactivate) OnDeactivate();
}
