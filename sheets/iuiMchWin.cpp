/*
 * Runs a tool window that steps through the channels of a bank, while the cells of the current
 * channel are drawn on a panel in the main window's channel pane. Buttons and hub events change
 * the bank, channel or sheet key, and most of these changes go through ShowSheetKey, which builds
 * a new sheet only when it must and then writes the channel into its cells. Docking goes through
 * one replaceable MchFormDocking object, so the window never touches TDockable for it directly.
 * Flags, the floating rectangle and pointers to the form are shared with the rest of the program
 * through the view state of Environ(). The object lives as long as its form and deletes itself
 * when the form is destroyed.
 */
#include "sheets/iuiMchWin.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "cells/cellcapsule.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "platform/dock.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"
#include "sheets/iuiSh_Mch.h"
#include "sheets/sheetdesc.h"
#include "sheets/sheethost.h"

namespace {

constexpr int kMargin = 5;
// The key of the sheet the window starts with and returns to on HideMch. ShowSheetKey treats it
// apart: it is not remembered as the last profile key and does not clear the rebuild mark.
const char* const kNoneKey = "GI_Sheet_None";

// ---- Docking ----

MchFormDocking& PlatformDocking() {
    static MchFormDocking platform;
    return platform;
}

// Returned by reference so that SetMchFormDocking can assign through it. Null means that the
// platform docking is in use.
MchFormDocking*& DockingSlot() {
    static MchFormDocking* docking = nullptr;
    return docking;
}

// Side 2 and each value outside 1 to 4 give the bottom, which is why the DockMch event can pass 0.
TAlign AlignOfSide(int side) {
    switch (side) {
    case 1:
        return TAlign::Top;
    case 3:
        return TAlign::Left;
    case 4:
        return TAlign::Right;
    default:
        return TAlign::Bottom;
    }
}

indEnviron* Env() { return Environ(); }

}  // namespace

bool MchFormDocking::IsDocked(const QWidget* form) const {
    const TDockable* dock = TDockable::Find(form);
    return dock && dock->Docked();
}

void MchFormDocking::Dock(QWidget* form, QWidget* site, int side) {
    if (form && site) TDockable::Of(form)->ManualDock(site, AlignOfSide(side));
}

void MchFormDocking::Float(QWidget* form, const WinRect& place, bool maximised) {
    if (form) TDockable::Of(form)->FloatAt(place, maximised);
}

QWidget* MchFormDocking::FloatingWindow(QWidget* form) const { return FloatingWindowOf(form); }

// Once docked, the frame around the form is what has to be resized; otherwise the form stands for
// itself. Dock compares the answer with the form to tell the two apart.
QWidget* MchFormDocking::DockedControl(QWidget* form) const {
    const TDockable* dock = TDockable::Find(form);
    return dock && dock->Docked() ? dock->Frame() : form;
}

void MchFormDocking::SetDragDockable(QWidget* form, bool on) {
    // The sense turns round here: allowing drag docking means not refusing it.
    if (form) TDockable::Of(form)->SetDragDockRefused(!on);
}

void MchFormDocking::SetUndockedSize(QWidget* form, int width, int height) {
    // An empty rectangle, such as a floating place not yet known, leaves the undocked size as it
    // was.
    if (form && width > 0 && height > 0) TDockable::Of(form)->SetUndockedSize(width, height);
}

void MchFormDocking::SetHandlers(QWidget* form, std::function<void()> end_dock, std::function<void()> caption_press,
                                 std::function<void(const QRect&)> float_rect_changed) {
    if (!form) return;
    TDockable* dock = TDockable::Of(form);
    dock->OnEndDock = std::move(end_dock);
    dock->OnCaptionPress = std::move(caption_press);
    dock->OnFloatRectChanged = std::move(float_rect_changed);
}

MchFormDocking& TheMchFormDocking() { return DockingSlot() ? *DockingSlot() : PlatformDocking(); }

// Hands back the earlier docking so that a caller can restore it. The pointer is not owned here,
// so it must outlive its use; null brings the platform docking back.
MchFormDocking* SetMchFormDocking(MchFormDocking* docking) {
    MchFormDocking* previous = DockingSlot();
    DockingSlot() = docking;
    return previous;
}

// ---- Window events of the form ----

class iuiMchWin::FormWatcher : public QObject {
public:
    // The form owns the watcher as its QObject parent, while win_ is a plain back pointer. The
    // window's destructor therefore removes both filters before the pointer goes stale.
    FormWatcher(iuiMchWin* win, QObject* parent) : QObject(parent), win_(win) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == win_->form_) {
            if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate ||
                type == QEvent::WindowDeactivate)
                win_->OnFormEvent(type);
        } else if (watched == win_->button_row_) {
            // Sent through the hub rather than calling RaiseWindows, so that the conditions under
            // RestoreMchZOrder in OnEvent decide whether anything is raised.
            if (type == QEvent::MouseButtonPress) TheEvMan().SendText(ev::RestoreMchZOrder, "");
            if (type == QEvent::Resize) win_->AnchorCloseButton();
        }
        // The filter only observes; answering true would keep the events from the form and the
        // button row.
        return false;
    }

private:
    iuiMchWin* win_;
};

// ---- Sheet keys ----

const std::vector<std::string>& iuiMchWin::AcceptedSheetKeys() {
    // ShowSheetKey compares the whole string, so a key given without the part after its comma is
    // refused.
    static const std::vector<std::string> keys = {
        kNoneKey,
        "GI_Sheet_Profile_Digital_Conv,P_DC",
        "GI_Sheet_Profile_Digital_SST,P_DS",
        "GI_Sheet_Profile_Digital_MST,P_DM",
        "GI_Sheet_Profile_dPMR_Common,P_DPC",
        "GI_Sheet_Profile_Analog_Signaling,P_AS",
        "GI_Sheet_Profile_Analog_Common,P_AC",
        "GI_Sheet_Profile_Analog_5Tone,P_A5",
        "GI_Sheet_Profile_Analog_2Tone,P_A2",
        "GI_Sheet_Profile_Analog_MSK,P_AM",
        "GI_Sheet_MDC_System",
    };
    return keys;
}

bool iuiMchWin::IsAcceptedSheetKey(const std::string& key) {
    const auto& keys = AcceptedSheetKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// `kind` counts only for CL_AnaPro_ProfListSel: there kind 2 gives GI_Sheet_MDC_System, and a kind
// outside 0 to 3 gives the empty key. Each key returned here must also stand in AcceptedSheetKeys,
// or ShowSheetKey ignores it.
std::string iuiMchWin::ProfileSheetKey(int cell_id, int kind) {
    using namespace cells;
    switch (cell_id) {
    case CL_DigiProSst_ProfListSel:
        return "GI_Sheet_Profile_Digital_SST,P_DS";
    case CL_DigiProMst_ProfListSel:
        return "GI_Sheet_Profile_Digital_MST,P_DM";
    case CL_DigiProConv_ProfListSel:
        return "GI_Sheet_Profile_Digital_Conv,P_DC";
    case CL_DpmrProCom_ProfListSel:
        return "GI_Sheet_Profile_dPMR_Common,P_DPC";
    case CL_AnaPro_SigListSel:
        return "GI_Sheet_Profile_Analog_Signaling,P_AS";
    case CL_AnaPro_ComListSel:
        return "GI_Sheet_Profile_Analog_Common,P_AC";
    case CL_AnaPro_ProfListSel:
        switch (kind) {
        case 0:
            return "GI_Sheet_Profile_Analog_2Tone,P_A2";
        case 1:
            return "GI_Sheet_Profile_Analog_5Tone,P_A5";
        case 2:
            return "GI_Sheet_MDC_System";
        case 3:
            return "GI_Sheet_Profile_Analog_MSK,P_AM";
        default:
            break;
        }
        break;
    default:
        break;
    }
    return kNoneKey;
}

// ---- Life cycle ----

iuiMchWin::iuiMchWin(QWidget* main_form, cmcGTex& texts, TCustomImageList* images, int bank, int channel)
    : channel_(channel),
      bank_(bank),
      sheet_key_(kNoneKey),
      owner_(main_form),
      texts_(&texts),
      images_(images),
      placement_name_(sheet_key_) {
    indEnviron* env = Env();
    const WinRect work = WorkAreaOfForm(main_form);

    form_ = new TForm(main_form, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    form_->setWindowTitle(QString::fromStdString(LookupText(texts, "GI_Sys_AppTitle", 0)));
    KeepChildrenAligned(form_);

    // The button row at the bottom of the form; the sheet's panel in the channel pane (on the
    // form itself when the main window has no channel pane).
    button_row_ = new TPanel(form_);
    button_row_->SetBevel(TBevel::None, 0);
    watcher_ = new FormWatcher(this, form_);
    button_row_->installEventFilter(watcher_);
    QWidget* pane = env && env->View.ChannelPane ? env->View.ChannelPane.data() : form_;
    sheet_panel_ = new TPanel(pane);
    sheet_panel_->SetBevel(TBevel::None, 0);
    sheet_panel_->show();

    // Texts 0 to 2 label the buttons for close, next and previous, in that order; text 3 of the
    // same entry labels the check box.
    for (int i = 0; i < 3; ++i)
        buttons_[i] = new QPushButton(QString::fromStdString(LookupText(texts, "GI_AppInd_MchWin_Button", i)),
                                      button_row_);
    // All three buttons take the largest size hint, so a longer text in one language widens them
    // together.
    QSize size = buttons_[0]->sizeHint();
    for (QPushButton* b : buttons_) size = size.expandedTo(b->sizeHint());
    const int bw = size.width(), bh = size.height();
    // With buttons of 80 by 24 the row is at least 439 wide and 34 high. At that width the check
    // box runs from 175 to 330 and the close button starts at 354, so they do not overlap.
    ResizeControl(button_row_, std::max(button_row_->width(), 4 * bw + 119), bh + 2 * kMargin);
    SetControlAlign(button_row_, TAlign::Bottom);
    buttons_[0]->setGeometry(button_row_->width() - bw - kMargin, kMargin, bw, bh);
    buttons_[1]->setGeometry(kMargin, kMargin, bw, bh);
    buttons_[2]->setGeometry(bw + 2 * kMargin, kMargin, bw, bh);
    form_->SetCancelButton(buttons_[0]);
    check_box_ = new QCheckBox(QString::fromStdString(LookupText(texts, "GI_AppInd_MchWin_Button", 3)), button_row_);
    check_box_->setGeometry(2 * bw + 3 * kMargin, kMargin, bw + 15 * kMargin, bh);
    // Only bit 0 of DockFloatCheck belongs to this box.
    check_box_->setChecked(env && (env->DockFloatCheck & 1) != 0);
    if (env) env->View.MchCheckBox = check_box_;
    // With the form as context object, Qt drops these connections when the form is destroyed, so
    // no click reaches a freed window.
    QObject::connect(buttons_[0], &QPushButton::clicked, form_, [this] { Close(); });
    QObject::connect(buttons_[1], &QPushButton::clicked, form_, [this] { NextChannel(); });
    QObject::connect(buttons_[2], &QPushButton::clicked, form_, [this] { PreviousChannel(); });
    QObject::connect(check_box_, &QCheckBox::clicked, form_, [this] { OnCheckBoxClick(); });

    // The minimum from the button row's own height, known before a record places the form
    // (LoadPlacement): a form below it squeezes the row.
    const int row_height = bh + 2 * kMargin;
    min_width_ = 4 * bw + 119;
    // Eight rows high: a row of 34 gives a minimum height of 272.
    min_height_ = 8 * row_height;

    // The first sheet is a plain cuiSheet for the empty key; MakeSheet replaces it with an
    // iuiSh_Mch at the first change of key or rebuild.
    sheet_ = std::make_unique<cuiSheet>(sheet_panel_.data(), nullptr, 0, 0, texts, sheet_key_, images_);
    const bool no_record = LoadPlacement() != 0;
    // Listening before the first show: the channel cells ask the window for its bank and
    // channel (event 106) while the sheet measures them.
    TheEvMan().AddListener(&EvMethod<iuiMchWin, &iuiMchWin::OnEvent>, this);
    if (env) env->View.MchSheetOpening = env->View.SheetOpening = 1;
    sheet_->Show();
    if (env) env->View.MchSheetOpening = env->View.SheetOpening = 0;
    // The cells get their channel only after Show. The placement is then stored with the open mark
    // 1, which Close later stores as 0.
    AssignChannel();
    SavePlacement(1);

    // Without a record the sizes come from the sheet: the panel gets half the height of the first
    // monitor (540 of 1080) and the form the width the sheet needs. This has to come before the
    // panel is aligned to its parent, which then decides its size.
    if (no_record) {
        if (cuiGrid* grid = sheet_->Grid()) grid->SetScrollBars(GridScrollBars::Both);
        const int half_screen = Monitors().front().monitor.Height() / 2;
        ResizeControl(sheet_panel_, sheet_panel_->width(), half_screen);
        ResizeControl(form_, sheet_->GetFitWidth(), sheet_panel_->height());
    }
    SetControlAlign(sheet_panel_, TAlign::Client);
    if (no_record) CenterControlOver(form_, main_form);

    form_->setMinimumSize(min_width_, min_height_);
    if (form_->width() < min_width_ || form_->height() < min_height_)
        ResizeControl(form_, std::max(form_->width(), min_width_), std::max(form_->height(), min_height_));
    // The row back at its own height where a smaller form squeezed it before.
    if (button_row_->height() != row_height) {
        ResizeControl(button_row_, button_row_->width(), row_height);
        AlignChildren(form_);
    }
    // Kept on its monitor by a move, which takes the maximised state off a form that has its
    // native window: the state the record gave it goes back on.
    const bool maximised = form_->isMaximized();
    KeepControlOnMonitor(form_);
    if (maximised && !form_->isMaximized()) form_->setWindowState(form_->windowState() | Qt::WindowMaximized);

    if (no_record && main_form) {
        const WinRect main = WindowRect(main_form->window());
        const WinRect mine = WindowRect(form_);
        // The form moves to just above the main window when the work area has room there. With the
        // work area starting at 0, the main window at 400 and a form 300 high, its top becomes
        // 100; with the main window at 200 it stays centred.
        if (mine.top < main.bottom && main.top - work.top >= mine.Height()) {
            MoveWindowTo(form_, mine.left, main.top - mine.Height());
            KeepControlOnMonitor(form_);
        }
    }

    // Installed only now, so the moves and resizes made while placing the form do not reach
    // OnFormEvent and overwrite MchFloatRect.
    form_->installEventFilter(watcher_);
    form_->OnClose = [this] { Close(); };
    // The form's destruction frees this object, so it must be made with new and nobody else may
    // delete it. Closing ends here too: Close releases the form.
    form_->OnDestroy = [this] { delete this; };
    MchFormDocking& docking = TheMchFormDocking();
    docking.SetHandlers(
        form_, [this] { OnEndDock(); }, [] { TheEvMan().SendText(ev::RestoreMchZOrder, ""); },
        [](const QRect& r) {
            if (indEnviron* e = Env()) e->View.MchFloatRect = WinRect::FromSize(r.x(), r.y(), r.width(), r.height());
        });
    if (env) {
        env->View.MchWindowForm = form_;
        docking.SetUndockedSize(form_, env->View.MchFloatRect.Width(), env->View.MchFloatRect.Height());
        // Lets the first ShowDockedMch dock the form when FloatingCheck is 0. That event clears
        // the mark, so later ones do not dock it again.
        env->View.MchDockPending = 1;
    }
    docking.SetDragDockable(form_, !check_box_->isChecked());
}

iuiMchWin::~iuiMchWin() {
    indEnviron* env = Env();
    if (env) env->View.HelpPageName = env->View.HelpPaneShownPage;
    // The sheets, retired ones included, go before the panel they were built on.
    sheet_.reset();
    retired_.clear();
    // Sent while this window still listens; its own handler ignores it, because the pointer names
    // the form and not the owner. The cast to QWidget* gives the same kind of address that the
    // handler compares.
    TheEvMan().Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(static_cast<QWidget*>(form_)));
    TheEvMan().RemoveListener(&EvMethod<iuiMchWin, &iuiMchWin::OnEvent>, this);
    form_->removeEventFilter(watcher_);
    button_row_->removeEventFilter(watcher_);
    // The sheet's panel lives in the main window's channel pane, not on the form.
    if (sheet_panel_ && sheet_panel_->parentWidget() != form_) delete sheet_panel_.data();
    // Other code reaches the form and the check box through these pointers, so they are cleared
    // before the menus are refreshed.
    if (env) {
        env->View.MchWinOpen = 0;
        env->View.MchWindowActive = 0;
        env->View.MchWindowForm = nullptr;
        env->View.MchCheckBox = nullptr;
    }
    TheEvMan().Send(ev::RefreshMenus);
}

// ---- Sheet ----

void iuiMchWin::RetireSheet() {
    // The old sheet is hidden at once but deleted only when control is back in the event loop. The
    // change may have been started by one of that sheet's own cells, whose code would otherwise
    // still be running in a freed object.
    if (!sheet_) return;
    if (TPanel* p = sheet_->GridPanel()) p->hide();
    if (TPanel* p = sheet_->TitlePanel()) p->hide();
    retired_.push_back(std::move(sheet_));
    // The first timer to fire frees all the sheets retired so far; later ones find the list empty.
    QTimer::singleShot(0, form_, [this] { retired_.clear(); });
}

// Builds the sheet for sheet_key_ but does not show it, so a caller can still set the start cell
// before Show.
void iuiMchWin::MakeSheet() {
    RetireSheet();
    const SheetSpecParts parts = SplitSheetSpec(sheet_key_);
    sheet_ = std::make_unique<iuiSh_Mch>(sheet_panel_.data(), nullptr, 0, 0, *texts_, parts.key, images_);
    sheet_->SetSpec(parts.key);
    sheet_->SetParam(parts.param);
}

void iuiMchWin::ShowSheetKey(std::string key) {
    indEnviron* env = Env();
    indViewState* view = env ? &env->View : nullptr;
    // A set rebuild mark matters only when the empty key is asked for: the last profile sheet is
    // then built instead. With the mark set and GI_Sheet_MDC_System last shown, asking for the
    // empty key builds that sheet again. Asking for another key clears the mark and shows that
    // key.
    int mark = view ? view->MchRebuildMark : 0;
    if (mark && key != kNoneKey) {
        view->MchRebuildMark = 0;
        mark = 0;
    }
    if (!IsAcceptedSheetKey(key)) return;
    // A sheet whose description is not in the text table cannot be built: kept as it is.
    if (!texts_->TryLookup(SplitSheetSpec(key).key + "_Cells", 0)) return;
    // For an unchanged key without a mark the present sheet stays and only its cells move to the
    // new channel. The next and previous buttons rely on this.
    if (key != sheet_key_ || mark) {
        if (view) {
            if (!mark && key != kNoneKey) view->MchLastProfileKey = key;
            if (mark && !view->MchLastProfileKey.empty() && view->MchLastProfileKey != kNoneKey)
                key = view->MchLastProfileKey;
        }
        sheet_key_ = key;
        MakeSheet();
        sheet_->Show();
    }
    AssignChannel();
}

void iuiMchWin::AssignChannel() {
    if (!sheet_ || !sheet_->Grid()) return;
    cuiGrid* grid = sheet_->Grid();
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col) {
            // The reference is into the sheet's own cells, so writing Index is what ties each
            // matching cell to the channel; the repaint then shows it.
            cmcCellObj& cell = sheet_->GetCellAt(col, row);
            if (cell.Category == cells::CT_Mch_Win || cell.CellId == cells::CL_MchWin_No) cell.Index = channel_;
        }
    RepaintSheet();
}

void iuiMchWin::RepaintSheet() {
    if (!sheet_) return;
    // A default cell gives the capsule something to point at, and both last just for the call.
    cmcCellObj scratch;
    cmcCellCapsule capsule;
    capsule.Cell = &scratch;
    sheet_->InvalidateMatchingCells(capsule, RefreshAll);
}

void iuiMchWin::RebuildSheet() {
    if (!sheet_) return;
    MakeSheet();
    // The saved position must be set between MakeSheet and Show, so that the sheet opens at it.
    int col = 0, row = 0, left = 0, top = 0;
    if (TheSheetHost().SavedSheetPosition(placement_name_, &col, &row, &left, &top))
        sheet_->SetStartCell(col, row, left, top);
    // Set before Show, because the channel cells ask this window for its bank and channel while
    // they are measured.
    channel_ = 0;
    sheet_->Show();
    SavePlacement(0);
}

// ---- Closing and placement ----

void iuiMchWin::Close() {
    indEnviron* env = Env();
    if (env) {
        indViewState& view = env->View;
        // MchWinWanted is dropped only when this window closes by itself; while WindowsClosing is
        // set it keeps its value.
        if (view.WindowsClosing == 0) env->MchWinWanted = 0;
        if (view.MchSheetShown == 1 && view.SidePanesAllowed == 1) {
            if (view.SheetPane) env->DockMemWinHeight = view.SheetPane->height();
            if (view.UpperSplitter && view.RightArea) view.UpperSplitter->move(view.UpperSplitter->x(), view.RightArea->height());
        }
    }
    // Saved before the release, while the form and its sheet still have their geometry.
    SavePlacement(0);
    form_->Release();
}

void iuiMchWin::SavePlacement(int open_mark) {
    indEnviron* env = Env();
    if (!env) return;
    // The window the user sees: the frame that carries the form while it floats.
    const QWidget* placed = PlacedWindow();
    // The normal placement, so a maximised window records the size it returns to, and the state 2
    // beside it records that it was maximised.
    const WinRect r = NormalFramePlacement(placed);
    const cuiSheet::GridPlace g = sheet_ ? sheet_->CurrentGridPlace() : cuiSheet::GridPlace{};
    const int state = placed->isMaximized() ? 2 : 0;
    // The name is fixed at construction from the empty key, so one record serves whatever sheet is
    // on show.
    env->StoreFormPosition(placement_name_, r.left, r.top, r.Width(), r.Height(), g.col, g.row, g.left_col,
                           g.top_row, state, open_mark);
    // While the windows are closing, the record is stored again with the floating rectangle. A
    // docked form thus records where it last floated and not its docked place; a floating one
    // first updates that rectangle.
    if (env->View.WindowsClosing == 1) {
        if (env->FloatingCheck) env->View.MchFloatRect = r;
        const WinRect& f = env->View.MchFloatRect;
        env->StoreFormPosition(placement_name_, f.left, f.top, f.Width(), f.Height(), g.col, g.row, g.left_col,
                               g.top_row, state, open_mark);
    }
}

// Answers 1 when there is no record, which makes the constructor choose a default size and place,
// and 0 when the record was applied.
int iuiMchWin::LoadPlacement() {
    indEnviron* env = Env();
    stFormPosition* record = env ? env->FindFormPosition(placement_name_) : nullptr;
    if (!record) return 1;
    // A record below the minimum opens the form at its minimum, at the record's place.
    form_->setMinimumSize(min_width_, min_height_);
    form_->move(record->Left, record->Top);
    ResizeControl(form_, record->Width, record->Height);
    // A state other than 0 or 2 leaves the form's window state alone.
    if (record->WindowState == 0)
        form_->setWindowState(form_->windowState() & ~Qt::WindowMaximized);
    else if (record->WindowState == 2)
        form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
    if (env->FloatingCheck)
        env->View.MchFloatRect = WinRect::FromSize(form_->x(), form_->y(), form_->width(), form_->height());
    return 0;
}

// ---- Buttons ----

bool iuiMchWin::IsDocked() const { return TheMchFormDocking().IsDocked(form_); }

// Not null while the form exists: without a frame around it, the form is the placed window.
QWidget* iuiMchWin::PlacedWindow() const {
    QWidget* floating = TheMchFormDocking().FloatingWindow(form_);
    return floating ? floating : form_;
}

void iuiMchWin::RaiseWindows() {
    // Raising can activate a window, and activation sends RestoreMchZOrder, which leads back here;
    // the flag ends that circle.
    if (raising_) return;
    raising_ = true;
    // The main window comes first, so the floating window ends up above it.
    if (owner_) RaiseWindow(owner_->window());
    if (QWidget* floating = TheMchFormDocking().FloatingWindow(form_)) RaiseWindow(floating);
    raising_ = false;
}

void iuiMchWin::AnchorCloseButton() {
    QPushButton* b = buttons_[0];
    if (b) b->move(button_row_->width() - b->width() - kMargin, b->y());
}

void iuiMchWin::Dock(int side) {
    indEnviron* env = Env();
    if (!env || !env->View.SheetPane) return;
    MchFormDocking& docking = TheMchFormDocking();
    docking.Dock(form_, env->View.SheetPane, side);
    // A docking object may decline; the form then keeps its floating minimum and size.
    if (!docking.IsDocked(form_)) return;
    // Docked, the form holds only its button row: as high as the row at the top or bottom,
    // as wide as its minimum at the sides.
    form_->setMinimumSize(0, 0);
    QWidget* site = env->View.SheetPane;
    QWidget* carrier = docking.DockedControl(form_);
    // Lays out the frame first, so the form's size inside it is current when the frame's share is
    // measured below.
    if (carrier != form_) AlignChildren(carrier);
    // What the frame adds around the form. With a frame 60 high, a form 40 high and a row of 34,
    // docking at the top or bottom makes the frame 34 + 20 = 54 high.
    const int extra_w = std::max(0, carrier->width() - form_->width());
    const int extra_h = std::max(0, carrier->height() - form_->height());
    if (ControlAlign(carrier) == TAlign::Left || ControlAlign(carrier) == TAlign::Right)
        ResizeControl(carrier, min_width_ + extra_w, carrier->height());
    else
        ResizeControl(carrier, carrier->width(), button_row_->height() + extra_h);
    AlignChildren(site);
}

void iuiMchWin::NextChannel() {
    if (!IsDocked()) RaiseWindows();
    // The last channel of the bank is the end; an empty bank steps nowhere.
    if (BankChannelCount(bank_) <= 0 || channel_ >= BankLastChannel(bank_)) return;
    // The key stays the same, so the call below only renumbers the cells.
    ++channel_;
    ShowSheetKey(sheet_key_);
    // When nobody answers the question, there is no cursor to move and the step is counted
    // instead. Two steps forward and one back leave 1, which AskMchPending hands over later.
    if (TheEvMan().Ask(ev::AskBankRange))
        TheEvMan().Send(ev::MoveCursorRows, 0, 1);
    else
        ++pending_steps_;
}

void iuiMchWin::PreviousChannel() {
    if (!IsDocked()) RaiseWindows();
    // Stops at the bank's first channel, as NextChannel stops at its last.
    if (channel_ <= BankFirstChannel(bank_)) return;
    --channel_;
    ShowSheetKey(sheet_key_);
    if (TheEvMan().Ask(ev::AskBankRange))
        TheEvMan().Send(ev::MoveCursorRows, 0, -1);
    else
        --pending_steps_;
}

void iuiMchWin::OnCheckBoxClick() {
    if (!IsDocked()) RaiseWindows();
    const bool ticked = check_box_->isChecked();
    TheMchFormDocking().SetDragDockable(form_, !ticked);
    // Sets or clears bit 0 only; the other bits of DockFloatCheck keep their values.
    if (indEnviron* env = Env()) env->DockFloatCheck = ticked ? (env->DockFloatCheck | 1) : (env->DockFloatCheck & ~1);
}

void iuiMchWin::ApplyFloatingMinimum() {
    QWidget* window = PlacedWindow();
    if (window == form_) {
        form_->setMinimumSize(min_width_, min_height_);
        return;
    }
    // A frame carries the form: the minimum holds for the form below the frame's caption.
    form_->setMinimumSize(0, 0);
    window->setMinimumSize(min_width_, min_height_ + TDockable::kCaptionHeight);
}

void iuiMchWin::OnEndDock() {
    // Dock sets the minimum to zero so the form can shrink to its row; once it floats again, the
    // full minimum has to come back.
    if (!IsDocked()) ApplyFloatingMinimum();
    if (indEnviron* env = Env()) env->FloatingCheck = IsDocked() ? 0 : 1;
}

void iuiMchWin::OnFormEvent(int type) {
    indEnviron* env = Env();
    if (!env) return;
    switch (type) {
    case QEvent::WindowActivate:
        env->View.MchWindowActive = 1;
        env->View.MemoLockCell = 1;
        TheEvMan().SendText(ev::RestoreMchZOrder, "");
        break;
    case QEvent::WindowDeactivate:
        env->View.MchWindowActive = 0;
        env->View.MemoLockCell = 0;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // While the form is a window of its own; a frame that carries it reports its own moves.
        if (form_->isWindow()) {
            env->View.MchFloatRect = WinRect::FromSize(form_->x(), form_->y(), form_->width(), form_->height());
            // Moves made while the form is hidden update the rectangle but raise nothing.
            if (type == QEvent::Move && form_->isVisible()) TheEvMan().SendText(ev::RestoreMchZOrder, "");
        }
        break;
    default:
        break;
    }
}

// ---- Events ----

void iuiMchWin::OnEvent(const cmcEvRec& event) {
    cmcEvMan& hub = TheEvMan();
    indEnviron* env = Env();
    switch (event.code) {
    case ev::WindowClosed:
        // The main window's closing takes this window with it; other windows' messages carry
        // another pointer.
        if (owner_ && event.b == reinterpret_cast<intptr_t>(owner_.data())) Close();
        break;
    case ev::CloseMchWindow:
        form_->close();
        break;
    case ev::RepaintMchWindow:
        RepaintSheet();
        break;
    case ev::ReloadMchSheet:
        if (env) env->CountModalWindow(1);
        ShowSheetKey(sheet_key_);
        if (env) env->CountModalWindow(0);
        break;
    case ev::RebuildMchSheet:
        RebuildSheet();
        break;
    case ev::FollowBankSheet:
        if (event.b != bank_) {
            // This window hears the message as well: it hides the pane and asks for the empty key.
            // The bank and channel change after that, and sheet_key_ below is whatever key that
            // left.
            hub.SendText(ev::HideMch, "");
            bank_ = static_cast<int>(event.b);
            channel_ = BankFirstChannel(bank_);
            ShowSheetKey(sheet_key_);
        }
        break;
    case ev::FollowChannel:
        if (event.b != channel_) {
            channel_ = static_cast<int>(event.b);
            ShowSheetKey(sheet_key_);
        }
        break;
    case ev::ShowProfileSheet:
        // The event carries the cell id in b and the kind in a.
        ShowSheetKey(ProfileSheetKey(static_cast<int>(event.b), static_cast<int>(event.a)));
        break;
    case ev::DropMchContext:
        bank_ = 0;
        channel_ = 0;
        ShowSheetKey(sheet_key_);
        break;
    case ev::AskMchContext:
        hub.AnswerPair(bank_, channel_);
        break;
    case ev::AskMchPending:
        // The count is reset as it is handed over, so no step is delivered twice; a message that
        // is not a question leaves it alone.
        if (event.mode == cmcEvRec::Asked) {
            hub.AnswerPair(pending_steps_, 0);
            pending_steps_ = 0;
        }
        break;
    // Three cases follow the check box update: dock once if docking is pending, put a form that is
    // its own window into a floating frame, or just show a hidden floating form.
    case ev::ShowDockedMch:
        if (env) {
            indViewState& view = env->View;
            view.MchWindowShown = 1;
            if (view.ChannelPane) view.ChannelPane->show();
            if (view.HelpPane) view.HelpPane->window()->raise();
            check_box_->setVisible(env->FloatingCheck != 0);
            if (env->FloatingCheck == 0 && view.MchDockPending == 1) {
                // A stored side outside 1 to 4 falls back to 2, the bottom.
                const int side = env->AlignCheck >= 1 && env->AlignCheck <= 4 ? env->AlignCheck : 2;
                Dock(side);
                view.MchDockPending = 0;
            } else if (env->FloatingCheck != 0 && form_->isWindow()) {
                // Floating in a frame whose caption strip drags it into a dock site. The frame's
                // window takes the form's place, the one remembered of that window, and state;
                // the strip lies inside it. The form's minimum goes with it to the frame before
                // the frame is placed (TDockable::FloatAt).
                const bool maximised = form_->windowState() & Qt::WindowMaximized;
                // The maximised state comes off before the rectangle is read, and is passed to
                // Float separately so that the frame can take it on.
                form_->setWindowState(form_->windowState() & ~Qt::WindowMaximized);
                TheMchFormDocking().Float(
                    form_, WinRect::FromSize(form_->x(), form_->y(), form_->width(), form_->height()),
                    maximised);
                ApplyFloatingMinimum();
            } else if (env->FloatingCheck != 0 && !IsDocked() && !form_->isVisible()) {
                form_->show();
            }
        }
        break;
    case ev::HideMch:
        if (env && env->View.ChannelPane) env->View.ChannelPane->hide();
        // With the rebuild mark set, this builds the last profile sheet and not the empty one.
        ShowSheetKey(kNoneKey);
        break;
    case ev::DockMch:
        Dock(0);
        break;
    case ev::RestoreMchZOrder:
        // A docked form moves with the main window's own stacking, so only a floating one is
        // raised, and only while its sheet counts as shown.
        if (env && env->View.MchWindowForm && env->View.MchSheetShown == 1 && !IsDocked()) RaiseWindows();
        break;
    default:
        break;
    }
}
