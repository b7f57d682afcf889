/*
 * Lends the main window's help and memo panes to a list window and returns them when that window
 * goes. PaneLoan records parents, geometry and alignment at construction, moves the panes on
 * request and gives them back once. A list window is built by its constructor, then BorrowPanes
 * and FinishOpening; closing it stores its state and releases the form, whose destruction deletes
 * the object and runs Teardown. The panes must leave the form before its children are destroyed,
 * since Qt deletes child widgets with their parent. The flags in the shared view state tell other
 * code, such as the help pane, that the loan is running.
 */
#include "tools/listwindow.h"

#include <algorithm>

#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "platform/panel.h"
#include "platform/splitter.h"
#include "sheets/cuiSheet.h"

namespace {

constexpr int kLastCellLabel = 2929;
constexpr int kMemoFontSize = 12;

// Qt hides a widget when its parent changes, so the state is put back afterwards. isHidden() is
// used because isVisible() is also false for a widget whose parent is not shown.
void Reparent(QWidget* w, QWidget* parent) {
    if (!w || !parent || w->parentWidget() == parent) return;
    const bool hidden = w->isHidden();
    w->setParent(parent);
    w->setVisible(!hidden);
}

}  // namespace

// ---- The pane loan ----

PaneLoan::PaneLoan() {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    // The states are taken here, before anything is moved, because GiveBack restores from them.
    // The QPointers turn null if a pane is destroyed during the loan.
    bottom_ = Take(view.BottomPane);
    help_ = Take(view.HelpArea);
    splitter_ = Take(view.MemoSplitter);
    memo_ = Take(view.MemoArea);
    if (view.BottomPane) {
        remembered_.align = ControlAlign(view.BottomPane);
        remembered_.top = view.BottomPane->y();
        remembered_.height = view.BottomPane->height();
    }
    if (view.MemoArea) {
        remembered_.memo_width = view.MemoArea->width();
        memo_font_ = view.MemoArea->font();
    }
    // Set even if no pane is ever moved; the help pane then does not dock itself or change the
    // main window's help page.
    view.BottomPaneBorrowed = 1;
    view.MemoLockCell = 1;
}

PaneLoan::~PaneLoan() { GiveBack(remembered_); }

PaneLoan::PaneState PaneLoan::Take(QWidget* w) {
    PaneState s;
    s.widget = w;
    if (!w) return s;
    s.parent = w->parentWidget();
    s.align = ControlAlign(w);
    s.geometry = w->geometry();
    s.hidden = w->isHidden();
    return s;
}

void PaneLoan::Move(QWidget* client, TAlign align, int height, bool memo_beside) {
    QWidget* bottom = bottom_.widget;
    if (!client || !bottom) return;
    moved_ = true;
    Reparent(bottom, client);
    // A negative height keeps the present one, as BorrowPanes asks with -1.
    if (height >= 0) bottom->resize(bottom->width(), height);
    if (align == TAlign::Bottom) bottom->move(bottom->x(), client->height() - bottom->height());
    SetControlAlign(bottom, align);
    QWidget* memo_home = memo_beside ? client : bottom;
    AlignByPosition(bottom);
    if (QWidget* memo = memo_.widget) {
        Reparent(memo, memo_home);
        QFont font = memo->font();
        font.setPointSize(kMemoFontSize);
        memo->setFont(font);
        // Zero width at the right edge: the memo pane takes no room until FinishOpening gives it
        // some.
        memo->setGeometry(memo_home->width(), memo->y(), 0, memo->height());
        SetControlAlign(memo, TAlign::Right);
    }
    if (QWidget* splitter = splitter_.widget) {
        Reparent(splitter, memo_home);
        // Just inside the memo pane's right edge, so that the memo pane stays outermost.
        splitter->move(memo_home->width() - splitter->width() - 1, splitter->y());
        SetControlAlign(splitter, TAlign::Right);
    }
    if (QWidget* help = help_.widget) {
        Reparent(help, bottom);
        SetControlAlign(help, TAlign::Client);
    }
    AlignChildren(client);
    AlignChildren(bottom);
}

void PaneLoan::GiveBack(const BottomPaneLayout& layout) {
    // Both Teardown and the loan's destructor come here, so the second call must leave the panes
    // alone.
    if (given_back_) return;
    given_back_ = true;
    if (indEnviron* env = Environ()) {
        env->View.BottomPaneBorrowed = 0;
        env->View.MemoLockCell = 0;
    }
    // The flags above are cleared in either case, but panes that never moved need no restoring and
    // may have been laid out anew meanwhile.
    if (!moved_) return;
    QWidget* bottom = bottom_.widget;
    if (!bottom) return;
    if (bottom_.parent) Reparent(bottom, bottom_.parent);
    for (PaneState* s : {&memo_, &splitter_, &help_}) {
        QWidget* w = s->widget;
        if (!w) continue;
        // If a pane's former parent has been destroyed, the pane goes into the bottom pane
        // instead. The geometry is set before the alignment, which is put back last.
        Reparent(w, s->parent ? s->parent.data() : bottom);
        w->setGeometry(s->geometry);
        w->setVisible(!s->hidden);
        SetControlAlign(w, s->align);
    }
    // The width comes from the layout and overrides the geometry just restored. With a bottom pane
    // 900 wide and a memo width of 300 the memo starts at x 600; with width 0 it sits closed at
    // the edge.
    if (QWidget* memo = memo_.widget) {
        memo->setFont(memo_font_);
        memo->resize(layout.memo_width, memo->height());
        memo->move(bottom->width() - layout.memo_width, memo->y());
    }
    bottom->setGeometry(bottom->x(), layout.top, bottom->width(), layout.height);
    bottom->setVisible(!bottom_.hidden);
    SetControlAlign(bottom, layout.align);
    if (bottom->parentWidget()) AlignChildren(bottom->parentWidget());
    AlignChildren(bottom);
}

// ---- The list window ----

ListWindow::ListWindow(QWidget* owner, const std::string& caption, cmcGTex& texts, std::string sheet_key,
                       TCustomImageList* images, QPointer<QWidget> indViewState::*entry)
    : ToolWindow(owner, caption, texts, std::move(sheet_key), images), entry_(entry) {
    indEnviron* env = Environ();
    // Resizes arrive while the window is still being built; KeepPaneSizes ignores them until
    // entry_set_ is true.
    form_->OnResize = [this] { KeepPaneSizes(); };
    client_panel_ = new TPanel(form_);
    client_panel_->SetBevel(TBevel::Raised, 2);
    AlignByPosition(client_panel_);
    SetControlAlign(client_panel_, TAlign::Client);

    // Made before the window touches any pane, so the remembered layout is the main window's own.
    loan_ = std::make_unique<PaneLoan>();

    sheet_panel_ = new TPanel(client_panel_);
    sheet_panel_->SetBevel(TBevel::Raised, 2);
    sheet_panel_->show();

    auto* aux = new TForm(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    aux->setWindowTitle(QString::fromStdString(caption));
    KeepChildrenAligned(aux);
    aux_panel_ = new TPanel(aux);
    aux_panel_->SetBevel(TBevel::Raised, 2);
    SetControlAlign(aux_panel_, TAlign::Client);
    aux_form_ = aux;
    // Other code finds the sheet panel and the host form through these entries; Teardown resets
    // them. The help pane, for one, focuses this sheet panel after a mouse press.
    if (env) {
        env->View.BorrowedPaneSheetPanel = sheet_panel_.data();
        env->View.PaneHostForm = aux;
    }
}

// Virtual calls made from here reach ListWindow's own hooks, not a derived window's. A derived
// class that overrides them has to call Teardown from its own destructor.
ListWindow::~ListWindow() {
    // A derived window runs the sequence first; the loan still gives the panes back otherwise.
    if (!torn_down_) Teardown();
}

void ListWindow::FirstOpeningSize() {
    if (cuiGrid* grid = sheet_ ? sheet_->Grid() : nullptr) grid->SetScrollBars(GridScrollBars::Both);
    // A fit width of 350 gives 355 and so the minimum of 400; a fit width of 600 gives 605.
    const int width = std::max(400, (sheet_ ? sheet_->GetFitWidth() : 0) + 5);
    const int half_screen = Monitors().empty() ? 300 : Monitors().front().monitor.Height() / 2;
    const QRect inner = sheet_panel_->contentsRect();
    // Adds what the panel's frame takes, so that the inner area is half the screen high: on a
    // screen of 1080 with a frame of 4 in all, 540 + 4 = 544.
    const int panel_height = half_screen + (sheet_panel_->height() - inner.height());
    ResizeControl(sheet_panel_, sheet_panel_->width(), panel_height);
    ResizeControl(form_, width, panel_height);
}

void ListWindow::BorrowPanes(bool memo_beside) {
    indEnviron* env = Environ();
    AlignChildren(form_);
    // With neither pane switched on, or no bottom pane to borrow, nothing is moved and
    // Loan()->Moved() stays false, which later steps test.
    if (!env || (env->HelpPaneOn != 1 && env->MemoPaneOn != 1) || !env->View.BottomPane) {
        SetControlAlign(sheet_panel_, TAlign::Client);
        return;
    }
    // For an inner height of 600 the sheet panel covers 0 to 300, the splitter starts at 300 with
    // a height of 3, and the bottom pane fills the rest.
    const int half = client_panel_->contentsRect().height() / 2;
    sheet_panel_->setGeometry(sheet_panel_->x(), 0, sheet_panel_->width(), half);
    SetControlAlign(sheet_panel_, TAlign::Top);
    pane_splitter_ = new TSplitter(client_panel_);
    pane_splitter_->setGeometry(0, half, client_panel_->width(), 3);
    pane_splitter_->SetMinSize(kLeastBottomPane);
    SetControlAlign(pane_splitter_, TAlign::Top);
    pane_splitter_->show();
    loan_->Move(client_panel_, TAlign::Client, -1, memo_beside);
}

void ListWindow::FinishOpening(bool first) {
    indEnviron* env = Environ();
    // The minimum size first: a form enlarged after the centring would sit off centre.
    ApplyMinimumSize();
    if (first) CenterControlOver(form_, owner_);
    ApplyPlacementRule(first);
    // The main window is disabled while this one is open; CloseWindow enables it again, or
    // Teardown when the form dies without being closed.
    if (owner_) owner_->setEnabled(false);
    form_->OnCloseQuery = [this] { return ConfirmClose(); };
    form_->OnClose = [this] { CloseWindow(); };
    // The form's destruction ends this object's life, so it has to be created with new and not be
    // deleted elsewhere while the form exists.
    form_->OnDestroy = [this] { delete this; };
    ShowForm();

    // Runs after ShowForm; the pane widths below are taken from the client panel of the form as
    // shown.
    if (env && loan_->Moved()) {
        indViewState& view = env->View;
        if (env->HelpPaneOn == 1) {
            if (env->MemoPaneOn == 1) {
                if (view.MemoArea) {
                    // With both panes on, the memo gets a third: 300 of a client panel 900 wide.
                    // Help is client-aligned and takes what remains.
                    const int width = client_panel_->width() / 3;
                    view.MemoArea->setGeometry(view.MemoArea->x(), view.MemoArea->y(), width, view.MemoArea->height());
                    if (view.MemoArea->parentWidget()) AlignChildren(view.MemoArea->parentWidget());
                }
                for (QWidget* w : {view.BottomPane.data(), view.MemoArea.data(), view.MemoSplitter.data()})
                    if (w) w->show();
            } else {
                if (view.MemoSplitter) view.MemoSplitter->hide();
                if (view.BottomPane) view.BottomPane->show();
            }
            if (view.HelpArea) view.HelpArea->show();
            // Makes the help pane navigate, now that its area is visible in this window.
            TheEvMan().SendText(ev::ShowCellHelp, "");
        } else if (env->MemoPaneOn == 1) {
            if (view.MemoSplitter) view.MemoSplitter->hide();
            if (view.HelpArea) {
                // The help area gives up its client alignment so that the memo pane can fill the
                // bottom pane.
                SetControlAlign(view.HelpArea, TAlign::None);
                view.HelpArea->hide();
            }
            if (view.MemoArea) {
                SetControlAlign(view.MemoArea, TAlign::Client);
                view.MemoArea->show();
            }
            if (view.BottomPane) view.BottomPane->show();
        }
        if (view.BottomPane) AlignChildren(view.BottomPane);
        AlignChildren(client_panel_);
    }

    panes_shown_ = 1;
    if (env) env->View.ListWindowOpen = 1;
    if (sheet_ && sheet_->Grid()) sheet_->Grid()->setFocus();
    TheEvMan().Send(ev::RefreshMenus);
    // entry_ is a pointer to a member of the view state, so each kind of list window fills its own
    // slot. entry_set_ marks the opening as complete and lets KeepPaneSizes work.
    if (env) env->View.*entry_ = form_;
    entry_set_ = true;
}

void ListWindow::KeepPaneSizes() {
    indEnviron* env = Environ();
    if (!entry_set_ || !env || env->HelpPaneOn == 0 || !loan_ || !loan_->Moved()) return;
    QWidget* bottom = env->View.BottomPane;
    QWidget* upper = UpperPart();
    if (!bottom || !upper) return;
    // The aligned sizes are brought up to date first, and again after each change, because each
    // test below reads the heights that result.
    AlignChildren(form_);
    AlignChildren(client_panel_);
    const int b = min_height_ / 8;
    const int client = form_->height();
    // With min_height_ 400 and a form height of 600, b is 50: an upper part of 550 or more is cut
    // to 600 - 50 - 90 = 460.
    if (upper->height() >= client - b) SetControlHeight(upper, client - b - kLeastBottomPane);
    AlignChildren(client_panel_);
    if (bottom->height() < kLeastBottomPane)
        SetControlHeight(upper, std::max(0, upper->height() - (kLeastBottomPane - bottom->height())));
    AlignChildren(client_panel_);
}

void ListWindow::CloseWindow() {
    // A close event can come again between Release and the actual destruction; the second call
    // must not repeat the steps.
    if (form_->IsReleased()) return;
    indEnviron* env = Environ();
    SavePlacement(0);
    if (owner_) owner_->setEnabled(true);
    if (env) {
        indViewState& view = env->View;
        // Goes back to the main window's cell. An id outside 0 to 2929 has no name here, and the
        // section texts then stay as they are.
        view.MemoCellId = view.MemoPendingCellId;
        if (view.MemoCellId >= 0 && view.MemoCellId <= kLastCellLabel) {
            const std::string name(cells::CellIdName(view.MemoCellId));
            view.MemoSectionCopy = name;
            view.MemoSection = name;
        }
    }
    if (panes_shown_ == 1 || panes_shown_ == 2) TheEvMan().SendText(ev::ShowCellMemo, "");
    if (env && entry_set_) {
        env->View.*entry_ = nullptr;
        env->View.ListWindowOpen = 0;
    }
    // Cleared so that Teardown does not take its path for a form destroyed without closing.
    entry_set_ = false;
    // The last chance for a derived window to store its state while the sheet still exists.
    BeforeRelease();
    form_->Release();
    TheEvMan().Send(ev::RefreshMenus);
}

bool ListWindow::CloseOnEvent(const cmcEvRec& event, bool on_commit) {
    if (NamesOwnerClosing(event) || (on_commit && event.code == ev::CloseCellEditors)) {
        CloseWindow();
        return true;
    }
    return false;
}

void ListWindow::RestoreHelpPage() {
    if (indEnviron* env = Environ()) {
        // MainHelpPage did not change during the loan because the help pane skips it while
        // BottomPaneBorrowed is set.
        env->View.HelpPageName = env->View.MainHelpPage;
        env->View.HelpPageFound = 1;
    }
}

void ListWindow::GiveBackPanes() {
    BottomPaneLayout layout = loan_->Remembered();
    indEnviron* env = Environ();
    // The copy is changed, not the remembered layout: with the memo pane switched off it returns
    // with width 0.
    if (!env || env->MemoPaneOn != 1) layout.memo_width = 0;
    loan_->GiveBack(layout);
}

void ListWindow::FreeLayoutPanel() { delete aux_panel_.data(); }

void ListWindow::Teardown() {
    // Called by derived destructors and again by ListWindow's; the first call does the work.
    if (torn_down_) return;
    torn_down_ = true;
    indEnviron* env = Environ();
    cmcEvMan& hub = TheEvMan();
    sheet_.reset();
    FreeLayoutPanel();
    RestoreHelpPage();
    // Must come before ShowCellHelp below: it clears BottomPaneBorrowed, so the help pane shows
    // the restored page in the main window and records it as that window's page.
    GiveBackPanes();
    if (panes_shown_ == 1 || panes_shown_ == 2) hub.SendText(ev::ShowCellHelp, "");
    // The form's address tells listeners which window closed.
    hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(static_cast<QWidget*>(form_)));
    StopListening();
    hub.Send(ev::RepaintAll);
    TheCellHost().RestartWarningCountdown();
    // Does nothing if the host form is already gone, since the QPointer is then null.
    delete aux_form_.data();
    if (env) {
        indViewState& view = env->View;
        view.PaneHostForm = nullptr;
        view.BorrowedPaneSheetPanel = nullptr;
        // Destroyed without closing (as with its owner): the main window is usable again.
        if (entry_set_) {
            view.*entry_ = nullptr;
            view.ListWindowOpen = 0;
            if (owner_) owner_->setEnabled(true);
        }
    }
    entry_set_ = false;
}
