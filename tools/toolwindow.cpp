#include "tools/toolwindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWindow>
#include <QFontMetrics>
#include <QPushButton>
#include <algorithm>

#include "cells/cellcapsule.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "sheets/cuiSheet.h"

// ---- The form ----

// A dialog-type window: only such windows carry their transient parent to the window system
// (a plain window's is dropped), and without it the window falls behind the main window.
ToolForm::ToolForm()
    : TForm(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

void ToolForm::closeEvent(QCloseEvent* event) {
    if (!IsReleased() && OnCloseQuery && !OnCloseQuery()) {
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

void ToolForm::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    if (OnResize) OnResize();
}

bool ToolForm::event(QEvent* event) {
    const bool handled = TForm::event(event);
    if (event->type() == QEvent::WindowActivate && OnActivate) OnActivate();
    return handled;
}

// ---- The window ----

class ToolWindow::Watcher : public QObject {
public:
    Watcher(ToolWindow* win, QObject* parent) : QObject(parent), win_(win) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == win_->button_panel_ && event->type() == QEvent::Resize) win_->AnchorRightButtons();
        return false;
    }

private:
    ToolWindow* win_;
};

ToolWindow::ToolWindow(QWidget* owner, const std::string& caption, cmcGTex& texts, std::string sheet_key,
                       TCustomImageList* images)
    : owner_(owner), texts_(&texts), sheet_key_(std::move(sheet_key)), images_(images) {
    work_area_ = WorkAreaOfForm(owner);
    form_ = new ToolForm();
    form_->setWindowTitle(QString::fromStdString(caption));
    KeepChildrenAligned(form_);
    WatchNormalFramePlace(form_);
    button_panel_ = new TPanel(form_);
    button_panel_->SetBevel(TBevel::None, 0);
    watcher_ = new Watcher(this, form_);
    button_panel_->installEventFilter(watcher_);
}

ToolWindow::~ToolWindow() {
    StopListening();
    if (button_panel_) button_panel_->removeEventFilter(watcher_);
}

void ToolWindow::OnEventThunk(void* self, const cmcEvRec& event) { static_cast<ToolWindow*>(self)->OnEvent(event); }

bool ToolWindow::NamesOwnerClosing(const cmcEvRec& event) const {
    return event.code == ev::WindowClosed && owner_ && event.b == reinterpret_cast<intptr_t>(owner_.data());
}

void ToolWindow::Listen() {
    if (listening_) return;
    TheEvMan().AddListener(&ToolWindow::OnEventThunk, this);
    listening_ = true;
}

void ToolWindow::StopListening() {
    if (!listening_) return;
    TheEvMan().RemoveListener(&ToolWindow::OnEventThunk, this);
    listening_ = false;
}

// ---- Buttons ----

QPushButton* ToolWindow::AddRightButton(const std::string& caption, bool cancel) {
    auto* b = new QPushButton(QString::fromStdString(caption), button_panel_);
    b->setAutoDefault(false);
    b->resize(b->sizeHint());
    right_buttons_.push_back(b);
    if (cancel) form_->SetCancelButton(b);
    FitButtonPanel();
    return b;
}

QPushButton* ToolWindow::AddLeftButton(const std::string& caption, const std::string& size_text) {
    auto* b = new QPushButton(QString::fromStdString(caption), button_panel_);
    b->setAutoDefault(false);
    const QFontMetrics metrics(form_->font());
    const int width = metrics.horizontalAdvance(QString::fromStdString(size_text)) + metrics.horizontalAdvance("WW");
    int left = kMargin;
    if (!left_buttons_.empty()) left = left_buttons_.back()->geometry().right() + 1 + kMargin;
    b->setGeometry(left, kMargin, width, b->sizeHint().height());
    left_buttons_.push_back(b);
    FitButtonPanel();
    return b;
}

void ToolWindow::FitButtonPanel() {
    int height = 0;
    for (QPushButton* b : right_buttons_) height = std::max(height, b->height());
    for (QPushButton* b : left_buttons_) height = std::max(height, b->height());
    button_panel_height_ = 2 * kMargin + height + 2 * button_panel_->FrameExtent();
    ResizeControl(button_panel_, button_panel_->width(), button_panel_height_);
    SetControlAlign(button_panel_, TAlign::Bottom);
    AnchorRightButtons();
}

void ToolWindow::AnchorRightButtons() {
    const QRect client = button_panel_->contentsRect();
    int right = client.width();
    for (QPushButton* b : right_buttons_) {
        b->move(right - b->width() - kMargin, client.height() - b->height() - kMargin);
        right -= b->width() + kMargin;
    }
    for (QPushButton* b : left_buttons_) b->move(b->x(), client.height() - b->height() - kMargin);
}

void ToolWindow::ApplyMinimumSize() {
    const int bw = right_buttons_.empty() ? 0 : right_buttons_.front()->width();
    min_width_ = right_buttons_.size() == 1 ? bw + 5 * kMargin - 1 : 4 * bw + 7 * kMargin - 1;
    // From the panel's own height, not its present one: a form smaller than its minimum has
    // squeezed the panel.
    min_height_ = 8 * button_panel_height_;
    form_->setMinimumSize(min_width_, min_height_);
    if (form_->width() < min_width_ || form_->height() < min_height_)
        ResizeControl(form_, std::max(form_->width(), min_width_), std::max(form_->height(), min_height_));
    if (button_panel_->height() != button_panel_height_) FitButtonPanel();
}

// ---- Placement ----

int ToolWindow::RestorePlacement() {
    // The minimum before the place: a record below it opens the form at its minimum, where
    // the record puts it.
    ApplyMinimumSize();
    indEnviron* env = Environ();
    stFormPosition* record = env ? env->FindFormPosition(sheet_key_) : nullptr;
    if (!record) {
        // The first opening's rule places the form by the frame the window system gives it
        // with its native window (offscreen at once; a window manager frames it as it shows).
        MakeTransient();
        return 1;
    }
    RestoreFramePlacement(form_, WinRect::FromSize(record->Left, record->Top, record->Width, record->Height));
    // A window saved minimised opens in its normal state; one saved maximised is maximised as
    // it shows.
    opens_maximised_ = record->WindowState == 2;
    if (hands_start_cell_ && sheet_) sheet_->SetStartCell(record->CurCol, record->CurRow, record->LeftCol, record->TopRow);
    return 0;
}

void ToolWindow::SavePlacement(int open) {
    indEnviron* env = Environ();
    if (!env || !form_) return;
    const WinRect r = NormalFramePlacement(form_);
    const cuiSheet::GridPlace g = sheet_ ? sheet_->CurrentGridPlace() : cuiSheet::GridPlace{};
    const int state = form_->isMinimized() ? 1 : form_->isMaximized() ? 2 : 0;
    env->StoreFormPosition(sheet_key_, r.left, r.top, r.Width(), r.Height(), g.col, g.row, g.left_col,
                           g.top_row, state, open);
}

void ToolWindow::MakeTransient() {
    if (!owner_) return;
    // Transient for the owner's window: it stays above it without being its child. Both need
    // their native windows for that link.
    QWidget* main = owner_->window();
    (void)form_->winId();
    (void)main->winId();
    if (form_->windowHandle() && main->windowHandle())
        form_->windowHandle()->setTransientParent(main->windowHandle());
}

void ToolWindow::ShowForm() {
    // A remembered place is the frame's only while the form has no native window (one that
    // has moves by its client area): the link to the owner is made once it is placed.
    MakeTransient();
    if (opens_maximised_) form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
    form_->show();
}

void ToolWindow::ApplyPlacementRule(bool first) {
    KeepControlOnMonitor(form_);
    if (!first || !owner_) return;
    const WinRect main = WindowRect(owner_->window());
    const WinRect mine = WindowRect(form_);
    if (mine.top < main.bottom && main.top - work_area_.top >= mine.Height()) {
        MoveWindowTo(form_, mine.left, main.top - mine.Height());
        KeepControlOnMonitor(form_);
    }
}

void ToolWindow::RepaintAllCells() {
    if (!sheet_) return;
    cmcCellObj scratch;
    scratch.Category = 0;
    scratch.CellId = 0;
    scratch.Index = -1;
    cmcCellCapsule capsule;
    capsule.Cell = &scratch;
    sheet_->InvalidateMatchingCells(capsule, RefreshAll);
}
