/*
 * Shows a sheet of adjustment values in a floating form and has the tool host send them, once on
 * opening and again on Update. The constructor sets up sheet, size and form callbacks before it
 * starts listening; events then close the window or repaint or rebuild its sheet. Closing has two
 * stages: CloseWindow saves the placement and releases the form, and the form's destroy callback
 * deletes this object. It must therefore be created with new and not be used once the form is
 * gone.
 */
#include "tools/iuiWinAd.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTimer>

#include "cells/cellhost.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/dock.h"
#include "platform/panel.h"
#include "sheets/cuiSheet.h"
#include "sheets/iuiMchWin.h"
#include "tools/iuiSheet.h"
#include "tools/toolhost.h"

namespace {
constexpr int kFloatingBit = 2;  // "DockFloatCheck": the adjustment window floats
}

iuiWinAd::iuiWinAd(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                   TCustomImageList* images)
    : ToolWindow(owner, caption, texts, sheet_key, images) {
    indEnviron* env = Environ();
    hands_start_cell_ = true;
    button_panel_->SetBevel(TBevel::Raised, 1);
    sheet_panel_ = new TPanel(form_);
    sheet_panel_->SetBevel(TBevel::Raised, 2);

    QPushButton* close = AddRightButton(LookupText(texts, "GI_AppInd_Button_OkCancel", 0), true);
    QPushButton* update = AddRightButton(LookupText(texts, "GI_AppInd_Update", 0));
    QWidget::setTabOrder(update, close);
    QObject::connect(close, &QPushButton::clicked, form_, [this] {
        if (OwnerEnabled()) CloseWindow();
    });
    QObject::connect(update, &QPushButton::clicked, form_, [this] { Update(); });

    // The window always floats: what ticking its hidden "no docking" box does.
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
    RaiseWindow(form_);
    // Sets just this window's bit; the other bits of DockFloatCheck keep their values.
    if (env) env->DockFloatCheck |= kFloatingBit;

    // The page name is remembered here so that the destructor can put it back.
    if (env && env->View.HelpPane) {
        had_help_pane_ = true;
        help_page_ = env->View.HelpPageName;
    }

    MakeSheet();
    const bool first = RestorePlacement() != 0;
    sheet_->Show();
    SavePlacement(1);

    if (first) {
        cuiGrid* grid = sheet_->Grid();
        if (grid) grid->SetScrollBars(GridScrollBars::Both);
        const int w_height = grid ? QFontMetrics(grid->font()).height() : 0;
        // The fitted size plus one text line as margin: a fit of 400 by 300, a font height of 16
        // and a button panel of 40 give 416 by 356. Without a grid the margin is 0.
        form_->resize(sheet_->GetFitWidth() + w_height, sheet_->GetFitHeight() + w_height + button_panel_->height());
    }
    SetControlAlign(sheet_panel_, TAlign::Client);
    // The minimum size first: a form enlarged after the centring would sit off centre.
    ApplyMinimumSize();
    if (first) CenterControlOver(form_, owner);
    ApplyPlacementRule(first);
    if (owner) owner->setEnabled(true);

    // The query accepts every close; the real work is in CloseWindow, which OnClose calls.
    form_->OnCloseQuery = [] { return true; };
    form_->OnClose = [this] { CloseWindow(); };
    form_->OnDestroy = [this] { delete this; };
    form_->OnActivate = [this] { ApplyZOrder(); };

    if (env) env->View.AdjustWindowForm = form_;
    ShowForm();
    ApplyZOrder();
    if (ToolHost* host = GetToolHost()) host->SendAdjustValues();
    Listen();
}

iuiWinAd::~iuiWinAd() {
    indEnviron* env = Environ();
    if (env && had_help_pane_) {
        env->View.HelpPageFound = 1;
        env->View.HelpPageName = help_page_;
    }
    // Both the live sheet and the retired ones are freed before WindowClosed goes out, so its
    // listeners run when no cells of this window are left.
    sheet_.reset();
    retired_.clear();
    cmcEvMan& hub = TheEvMan();
    hub.Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(static_cast<QWidget*>(form_)));
    StopListening();
    hub.Send(ev::RepaintAll);
    TheCellHost().RestartWarningCountdown();
    if (env) env->View.AdjustSheetShown = 0;
    hub.Send(ev::RefreshMenus);
    if (env) env->View.AdjustWindowForm = nullptr;
}

void iuiWinAd::MakeSheet() {
    sheet_ = std::make_unique<iuiSheet>(sheet_panel_.data(), nullptr, 1, 0, *texts_, sheet_key_, images_);
    sheet_->SetSpec(sheet_key_);
}

// A window without an owner counts as enabled.
bool iuiWinAd::OwnerEnabled() const { return !owner_ || owner_->isEnabled(); }

void iuiWinAd::Update() {
    if (!OwnerEnabled()) return;
    if (ToolHost* host = GetToolHost()) host->SendAdjustValues();
}

void iuiWinAd::CloseWindow() {
    // Button, form and events can each ask for closing; once the form is released, further calls
    // do nothing and the placement is not saved again.
    if (form_->IsReleased()) return;
    SavePlacement(0);
    if (owner_ && owner_->isEnabled()) owner_->setEnabled(true);
    form_->Release();
    TheEvMan().Send(ev::RefreshMenus);
}

void iuiWinAd::ApplyZOrder() {
    indEnviron* env = Environ();
    if (!env) return;
    QWidget* mch = env->View.MchWindowForm;
    if (!mch || env->View.MchSheetShown == 0) return;
    MchFormDocking& docking = TheMchFormDocking();
    // A docked memory-channel window has no stacking order of its own to arrange.
    if (docking.IsDocked(mch)) return;
    QWidget* floating = docking.FloatingWindow(mch);
    // Raised from bottom to top, so the last call decides which window ends up in front.
    if (owner_) RaiseWindow(owner_->window());
    RaiseWindow(floating ? floating : mch);
    RaiseWindow(form_);
}

void iuiWinAd::RebuildSheet() {
    // A request that comes while the grid is hidden or the form minimised is dropped, not kept for
    // later.
    if (!sheet_ || !sheet_->Grid() || !sheet_->Grid()->isVisible() || form_->isMinimized()) return;
    // The request may come from one of the old sheet's own cells: it is freed once control is
    // back in the event loop.
    if (TPanel* p = sheet_->GridPanel()) p->hide();
    if (TPanel* p = sheet_->TitlePanel()) p->hide();
    // Several rebuilds may queue up here before the event loop runs; the first timer then frees
    // them all. The timer is bound to form_, so it cannot fire after the form is destroyed.
    retired_.push_back(std::move(sheet_));
    QTimer::singleShot(0, form_, [this] { retired_.clear(); });
    MakeSheet();
    int col = 0, row = 0, left = 0, top = 0;
    // Without a stored position the new sheet keeps its default start cell. The position has to be
    // set before Show.
    if (ToolHost* host = GetToolHost(); host && host->FindSheetPosition(sheet_key_, &col, &row, &left, &top))
        sheet_->SetStartCell(col, row, left, top);
    sheet_->Show();
    SavePlacement(0);
}

void iuiWinAd::OnEvent(const cmcEvRec& event) {
    switch (event.code) {
    case ev::WindowClosed:
        if (NamesOwnerClosing(event)) CloseWindow();
        break;
    case ev::RepaintAdjustSheet:
        RepaintAllCells();
        break;
    case ev::CloseAdjustWindow:
        // The event names its target by sheet key; other keys are ignored.
        if (event.Text() == sheet_key_) CloseWindow();
        break;
    case ev::RebuildAdjustSheet:
        RebuildSheet();
        break;
    default:
        break;
    }
}
