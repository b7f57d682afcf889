// The layout of the main window's right area: the sheet pane, the memory-channel pane and the
// bottom row of help and memo areas in thirteen layout modes, with the pane heights
// remembered for each family of modes; and the dock tree of the main form's dock sites.
#include "mainwin/panelayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/indEnviron.h"
#include "mainwin/indMain.h"
#include "platform/panel.h"

namespace {

constexpr int kMinPane = 90;      // the least height a lower pane is given room for
constexpr int kLeastPane = 89;    // what a realigned lower pane keeps at least
// RedockSidePanes acts only while PaneArrangeCode holds this value.
constexpr int kArrangeRedock = 500;

// A missing pane counts as height 0, so the sums and positions below need no null tests of their
// own.
int Height(const QWidget* w) { return w ? w->height() : 0; }
int Width(const QWidget* w) { return w ? w->width() : 0; }
void SetHeight(QWidget* w, int h) {
    if (w) SetControlHeight(w, h);
}
void SetWidth(QWidget* w, int width) {
    if (w) SetControlWidth(w, width);
}
void Align(QWidget* w, TAlign align) {
    if (w) SetControlAlign(w, align);
}
// isHidden tells whether the pane itself was hidden. A pane whose parent is not on screen yet
// still counts as shown, which isVisible would deny.
bool Shown(const QWidget* w) { return w && !w->isHidden(); }

// Heights add up as the settings' 32-bit signed integers do (wrapping, without overflow).
int32_t Sum32(std::initializer_list<int32_t> values) {
    // Adding unsigned values makes the wrap well defined: 2147483647 plus 1 gives -2147483648,
    // where a signed addition would be undefined.
    uint32_t sum = 0;
    for (int32_t v : values) sum += static_cast<uint32_t>(v);
    return static_cast<int32_t>(sum);
}

// The panes of the right area, wherever they are parented at the moment.
struct Panes {
    // Holds plain pointers taken from the view state, so it is meant to live for one call only.
    // Sizes are read from the widgets each time and follow every change made meanwhile.
    explicit Panes(indViewState& v)
        : area(v.RightArea), sheet(v.SheetPane), upper(v.UpperSplitter), channel(v.ChannelPane),
          lower(v.LowerSplitter), bottom(v.BottomPane), help(v.HelpArea), memo_splitter(v.MemoSplitter),
          memo(v.MemoArea) {}
    QWidget *area, *sheet, *upper, *channel, *lower, *bottom, *help, *memo_splitter, *memo;

    // Puts the panes in their stacking order: the sheet pane, the upper splitter and the channel
    // pane from the top, the bottom pane and the lower splitter from the bottom, the memo area
    // and its splitter from the right. The alignment helper orders panes of one side by
    // position, so this is what the splitter placements of the layout steps come to.
    void Order() const {
        // For an area of 600 with a sheet of 300, splitters of 4 and a bottom pane of 150, the
        // upper splitter lands at 300, the channel pane at 304, the lower splitter at 446 and the
        // bottom pane at 450.
        const int a = Height(area);
        if (sheet) sheet->move(sheet->x(), 0);
        if (upper) upper->move(upper->x(), Height(sheet));
        if (channel) channel->move(channel->x(), Height(sheet) + Height(upper));
        if (bottom) bottom->move(bottom->x(), a - Height(bottom));
        if (lower) lower->move(lower->x(), a - Height(bottom) - Height(lower));
        const int bw = Width(bottom);
        if (memo) memo->move(bw - Width(memo), memo->y());
        if (memo_splitter) memo_splitter->move(bw - Width(memo) - Width(memo_splitter), memo_splitter->y());
        Realign();
    }
    void Realign() const {
        if (area) AlignChildren(area);
        // The bottom pane may sit in a parent other than the area. That parent is aligned before
        // the bottom pane's own children, because they depend on the size the pane gets from it.
        if (bottom && bottom->parentWidget() && bottom->parentWidget() != area) AlignChildren(bottom->parentWidget());
        if (bottom) AlignChildren(bottom);
    }
};

}  // namespace

// ---- Dock tree ----

void TMyDockTree::PaintDockFrame(QPainter& painter, QWidget* control, const QRect& rect) {
    indEnviron* env = Environ();
    if (env && control && control == env->View.MchSheetControl) {
        // Top and bottom of the frame are the same line, so this control gets just an edge along
        // its top; other controls get the base class's frame.
        DrawRaisedFrame(painter, rect.left(), rect.top(), rect.right(), rect.top());
        return;
    }
    TDockTree::PaintDockFrame(painter, control, rect);
}

bool TMyDockTree::DockSiteWindowProc(QEvent* event) {
    // A left press on the dock site brings the memory-channel window forward if it floats. The
    // result is false whether or not anything was raised.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        indEnviron* env = Environ();
        if (env && env->View.MchWindowForm && env->View.MchSheetShown == 1)
            RaiseFloatingOverMain(env->View.MainForm, env->View.MchWindowForm);
    }
    return false;
}

void RaiseFloatingOverMain(QWidget* main_form, QWidget* control) {
    QWidget* floating = FloatingWindowOf(control);
    if (!floating) return;
    // The main window is raised first so that the floating window ends up above it. A control
    // without a floating window raises nothing.
    if (main_form) RaiseWindow(main_form->window());
    RaiseWindow(floating);
}

// ---- Layout modes ----

int indMain::PaneLayoutFor(int channel_sheet, int side_panes, bool help, bool memo, bool mch) {
    // The column is 0 for help and memo, 1 for help, 2 for memo and 3 for neither. Help alone thus
    // gives mode 3 with side panes and no channel sheet; with a channel sheet it gives 10 if `mch`
    // is set and 6 if not.
    const int column = help && memo ? 0 : help ? 1 : memo ? 2 : 3;
    static constexpr int kSidePanes[4] = {2, 3, 4, 13};
    static constexpr int kNoMch[4] = {5, 6, 7, 8};
    static constexpr int kMch[4] = {9, 10, 11, 12};
    if (channel_sheet == 0 && side_panes == 0) return 1;
    if (channel_sheet == 0 && side_panes == 1) return kSidePanes[column];
    return mch ? kMch[column] : kNoMch[column];
}

void indMain::HideAllPanes() {
    // Uses the environment without a null test, so callers have to check it first, as
    // SelectPaneLayout does.
    indViewState& view = Environ()->View;
    for (QWidget* w : {view.SheetPane.data(), view.ChannelPane.data(), view.BottomPane.data(), view.UpperSplitter.data(),
                       view.LowerSplitter.data(), view.HelpArea.data(), view.MemoArea.data(), view.MemoSplitter.data()})
        if (w) w->hide();
}

void indMain::SelectPaneLayout() {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    const Panes p(view);
    const int mode = PaneLayoutFor(view.MchSheetShown, view.SidePanesAllowed, env->HelpPaneOn == 1,
                                   env->MemoPaneOn == 1, env->MchWinWanted != 0);
    // The work is done only if the mode differs from the applied one. Modes start at 1, so setting
    // PaneLayoutApplied to 0 forces a new layout even in the same mode.
    if (mode != PaneLayoutApplied && p.area) {
        ++PaneArrangeCount;
        const int a = p.area->height();
        // A reference to the area height last remembered for this family of modes: 12 alone, 2 to
        // 7, 9 to 11, or the sheet-only modes 1, 8 and 13. It is only read here; RememberPaneSizes
        // updates it at the end.
        int& family = mode == 12 ? AreaHeightMch
                      : mode >= 2 && mode <= 7 ? AreaHeightBottom
                      : mode >= 9 && mode <= 11 ? AreaHeightMchBottom
                                                : AreaHeightSheet;
        const bool changed = a != family;
        // PaneLayoutMode still holds the previous mode until the end of this block. A layout
        // forced by clearing PaneLayoutApplied is therefore not new.
        const bool is_new = mode != PaneLayoutMode;

        if (mode == 1) {
            // Mode 1 leaves the help area, the memo area and their splitter as they are; their
            // alignments are left alone further down too.
            for (QWidget* w : {p.sheet, p.channel, p.bottom, p.upper, p.lower})
                if (w) w->hide();
        } else {
            HideAllPanes();
        }

        // Alignments.
        const bool three_rows = mode >= 9 && mode <= 12;
        const bool bottom_row = (mode >= 2 && mode <= 7) || (mode >= 9 && mode <= 11);
        // With three rows the sheet sits at the top and the channel pane takes what is left over;
        // otherwise the sheet itself fills the rest of the area.
        Align(p.sheet, three_rows ? TAlign::Top : TAlign::Client);
        Align(p.upper, three_rows ? TAlign::Top : TAlign::None);
        Align(p.channel, three_rows ? TAlign::Client : TAlign::None);
        Align(p.lower, bottom_row ? TAlign::Bottom : TAlign::None);
        Align(p.bottom, bottom_row ? TAlign::Bottom : TAlign::None);
        const bool with_help = mode == 2 || mode == 5 || mode == 3 || mode == 6 || mode == 9 || mode == 10;
        const bool with_memo = mode == 2 || mode == 5 || mode == 9;
        const bool memo_only = mode == 4 || mode == 7 || mode == 11;
        if (mode != 1) {
            Align(p.help, with_help ? TAlign::Client : TAlign::None);
            Align(p.memo, with_memo ? TAlign::Right : memo_only ? TAlign::Client : TAlign::None);
            Align(p.memo_splitter, with_memo ? TAlign::Right : TAlign::None);
        }

        // Heights.
        if (mode >= 2 && mode <= 7) {
            // Gives the sheet 90 and the bottom pane the rest: in an area of 600 the bottom pane
            // gets 510.
            auto fall_back = [&] {
                SetHeight(p.sheet, kMinPane);
                SetHeight(p.bottom, a - kMinPane);
            };
            // If the area still has its remembered height, the panes keep their present heights.
            // The saved heights are set only when the area has changed and the mode is new.
            if (changed) {
                if (is_new) {
                    SetHeight(p.sheet, env->S_MemWinHeightWithHelp);
                    SetHeight(p.bottom, env->S_HelpWinHeight);
                } else if (Height(p.bottom) > a) {
                    fall_back();
                }
            }
            if (is_new && Height(p.bottom) > a) fall_back();
        } else if (mode >= 9 && mode <= 11) {
            // The three saved heights are compared with the area as one sum. If the sum wraps to a
            // negative value, it does not count as larger than the area.
            const int32_t sum =
                Sum32({env->S_MemWinHeightWithMCHandHelp, env->S_MchWinHeightWithHelp, env->S_HelpWinHeightWithMCH});
            auto restore = [&] {
                SetHeight(p.sheet, env->S_MemWinHeightWithMCHandHelp);
                SetHeight(p.channel, env->S_MchWinHeightWithHelp);
                SetHeight(p.bottom, env->S_HelpWinHeightWithMCH);
            };
            // The channel pane gets no height here because its Client alignment takes the rest: an
            // area of 600 gives the sheet 300, the bottom pane 150 and the channel pane the other
            // 150 less the splitters.
            auto default_split = [&] {
                SetHeight(p.sheet, a / 2);
                SetHeight(p.bottom, a / 4);
            };
            if (!changed) {
                restore();
            } else if (!is_new) {
                // Same mode, but the area was resized. If the saved heights fit, the current ones
                // decide: a bottom pane of 90 or more restores all three, else a channel pane of
                // 90 or more leaves the bottom pane at 89. If both are lower, an area of 600 gives
                // the sheet 420 and the bottom pane 90.
                if (sum > a) {
                    default_split();
                } else if (Height(p.bottom) >= kMinPane) {
                    restore();
                } else if (Height(p.channel) >= kMinPane) {
                    SetHeight(p.sheet, env->S_MemWinHeightWithMCHandHelp);
                    SetHeight(p.bottom, kLeastPane);
                } else {
                    SetHeight(p.sheet, a - 2 * kMinPane);
                    SetHeight(p.bottom, kMinPane);
                }
            } else if (PaneLayoutMode == 1 && sum > a) {
                default_split();
            } else {
                restore();
            }
            // A last check on whatever was chosen above: a pane of height 0, or a new mode whose
            // panes together exceed the area, falls back to the default split.
            if (Height(p.sheet) == 0 || Height(p.channel) == 0 || Height(p.bottom) == 0 ||
                (is_new && a < Sum32({Height(p.sheet), Height(p.channel), Height(p.bottom)})))
                default_split();
        } else if (mode == 12) {
            // The sheet is cut so that 90 remain below it for the channel pane and the splitter.
            // The same cut follows for a new mode whose saved height is larger than the area.
            if (changed && !is_new && Height(p.sheet) > a)
                SetHeight(p.sheet, a - kMinPane);
            else
                SetHeight(p.sheet, env->S_MemWinHeightWithMCH);
            if (is_new && Height(p.sheet) > a) SetHeight(p.sheet, a - kMinPane);
        }

        // Widths.
        const int area_width = Width(p.area);
        if (with_memo) {
            // On a new mode a memo width between 0 and the area's width is kept. Otherwise the
            // last width is used, or a third of the area if there is none: 300 of 900.
            if (is_new && (Width(p.memo) <= 0 || Width(p.memo) >= area_width))
                SetWidth(p.memo, view.MemoWidthLast != 0 ? view.MemoWidthLast : area_width / 3);
        } else if (with_help && bottom_row) {
            // Help without memo: the memo's width drops to 0 and help takes the full width.
            SetWidth(p.memo, 0);
            SetWidth(p.help, area_width);
        } else if (memo_only) {
            SetWidth(p.memo, area_width);
        }

        // Show.
        p.Order();
        std::vector<QWidget*> shown;
        switch (mode) {
        case 1: case 8: case 13: shown = {p.sheet}; break;
        case 2: case 5: shown = {p.bottom, p.memo, p.memo_splitter, p.help, p.lower, p.sheet}; break;
        case 3: case 6: shown = {p.bottom, p.help, p.lower, p.sheet}; break;
        case 4: case 7: shown = {p.bottom, p.lower, p.memo, p.sheet}; break;
        case 9: shown = {p.sheet, p.upper, p.bottom, p.memo, p.memo_splitter, p.help, p.lower, p.channel}; break;
        case 10: shown = {p.sheet, p.upper, p.bottom, p.help, p.lower, p.channel}; break;
        case 11: shown = {p.sheet, p.upper, p.bottom, p.memo, p.lower, p.channel}; break;
        default: shown = {p.sheet, p.upper, p.channel}; break;
        }
        // In each list the pane that fills the rest of the area comes last, so its neighbours
        // already have their place. The parent is aligned again after every step because a shown
        // pane changes the room left for the others.
        for (QWidget* w : shown) {
            if (!w) continue;
            w->show();
            if (w->parentWidget()) AlignChildren(w->parentWidget());
        }
        p.Realign();
        if (mode == 5) view.MemoWidthLast = Width(p.memo);
        PaneLayoutMode = PaneLayoutApplied = mode;
    }
    // Runs even if the layout was already applied, so each call also records sizes the user has
    // changed since.
    RememberPaneSizes(PaneLayoutMode);
}

void indMain::RememberPaneSizes(int mode) {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    const Panes p(view);
    const int a = Height(p.area);
    if (p.area)
        for (int* h : {&AreaHeightSheet, &AreaHeightMch, &AreaHeightBottom, &AreaHeightMchBottom})
            if (*h == 0) *h = a;
    // The remembered heights are the settings themselves: a 0 takes the pane's height.
    auto fill = [](int32_t& remembered, const QWidget* pane) {
        if (remembered == 0 && pane) remembered = pane->height();
    };
    for (int32_t* h : {&env->S_MemWinHeight, &env->S_MemWinHeightWithMCH, &env->S_MemWinHeightWithHelp,
                       &env->S_MemWinHeightWithMCHandHelp})
        fill(*h, p.sheet);
    fill(env->S_MchWinHeight, p.channel);
    fill(env->S_MchWinHeightWithHelp, p.channel);
    fill(env->S_HelpWinHeight, p.bottom);
    fill(env->S_HelpWinHeightWithMCH, p.bottom);
    if (MemoWidth == 0) MemoWidth = view.MemoWidthLast != 0 ? view.MemoWidthLast : Width(p.memo);

    auto memo_width = [&] {
        // A hidden memo area does not overwrite the remembered width.
        if (!Shown(p.memo)) return;
        MemoWidth = Width(p.memo);
        view.MemoWidthLast = MemoWidth;
    };
    switch (mode) {
    case 1: case 8: case 13:
        AreaHeightSheet = a;
        env->S_MemWinHeight = Height(p.sheet);
        break;
    case 2: case 3: case 4: case 5: case 6: case 7:
        AreaHeightBottom = a;
        // With the bottom pane hidden the heights say nothing about this layout, so the saved ones
        // stay.
        if (Shown(p.bottom)) {
            env->S_MemWinHeightWithHelp = Height(p.sheet);
            env->S_HelpWinHeight = Height(p.bottom);
        }
        if (mode == 2 || mode == 5) memo_width();
        break;
    case 9: case 10: case 11:
        AreaHeightMchBottom = a;
        if (Shown(p.channel) && Shown(p.bottom)) {
            env->S_MemWinHeightWithMCHandHelp = Height(p.sheet);
            env->S_MchWinHeightWithHelp = Height(p.channel);
            env->S_HelpWinHeightWithMCH = Height(p.bottom);
            // The sheet height is also stored for mode 12: a sheet left at 250 above three rows
            // starts at 250 when help and memo are closed.
            env->S_MemWinHeightWithMCH = Height(p.sheet);
        }
        if (mode == 9) memo_width();
        break;
    case 12:
        AreaHeightMch = a;
        if (Shown(p.channel)) {
            env->S_MemWinHeightWithMCH = Height(p.sheet);
            env->S_MchWinHeight = Height(p.channel);
        }
        break;
    default:
        break;
    }
}

void indMain::RealignSidePanes() {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    // With neither a channel sheet nor side panes there is nothing to realign, and the applied
    // layout stays valid.
    if (view.MchSheetShown == 0 && view.SidePanesAllowed == 0) return;
    // Unless the channel window is wanted and help or memo is on, the panes are not touched; the
    // next SelectPaneLayout just lays them out again.
    if ((view.MchSheetShown == 0 && view.SidePanesAllowed == 1) || (env->HelpPaneOn != 1 && env->MemoPaneOn != 1) ||
        env->MchWinWanted == 0) {
        PaneLayoutApplied = 0;
        return;
    }
    const Panes p(view);
    const int ch = Height(p.channel), bt = Height(p.bottom);
    // Both lower panes are under 90, so the sheet takes the free height and the others gather at
    // the bottom.
    if (ch < kMinPane && bt < kMinPane) {
        for (QWidget* w : {p.bottom, p.lower, p.channel, p.upper}) Align(w, TAlign::Bottom);
        Align(p.sheet, TAlign::Client);
    } else if (ch < kMinPane) {
        // Only the channel pane is too low: it stays under the sheet and the bottom pane takes the
        // free height.
        for (QWidget* w : {p.sheet, p.upper, p.channel, p.lower}) Align(w, TAlign::Top);
        Align(p.bottom, TAlign::Client);
    } else {
        Align(p.sheet, TAlign::Top);
        Align(p.upper, TAlign::Top);
        Align(p.bottom, TAlign::Bottom);
        Align(p.lower, TAlign::Bottom);
        Align(p.channel, TAlign::Client);
    }
    // The least heights are set after the alignments, which could otherwise change them again. A
    // pane of 40 is raised to 89.
    if (p.channel && p.channel->height() < kLeastPane) SetHeight(p.channel, kLeastPane);
    if (p.bottom && p.bottom->height() < kLeastPane) SetHeight(p.bottom, kLeastPane);
    // Forces the next SelectPaneLayout to run although the mode may be the same.
    PaneLayoutApplied = 0;
}

// ---- Docked side panes ----

void indMain::ArrangeDockedPanes() {
    PaneLayoutApplied = 0;
    SelectPaneLayout();
}

void indMain::DockPanesAtSide() {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    // The help pane docks itself into the help area (its menu floats and docks it); here it
    // only takes its side.
    if (!view.HelpPane || !view.HelpArea || env->PHelpFloatingCheck != 0) return;
    if (view.HelpPane->parentWidget() != view.HelpArea) return;
    static constexpr TAlign kSides[] = {TAlign::Client, TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right};
    // The values 1 to 4 choose top, bottom, left and right; any other value, such as 0 or 7, makes
    // the pane fill the help area.
    const int side = env->PHelpAlignCheck >= 1 && env->PHelpAlignCheck <= 4 ? env->PHelpAlignCheck : 0;
    SetControlAlign(view.HelpPane, kSides[side]);
}

void indMain::SaveDockedPaneBounds() {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    QWidget* pane = view.HelpPane;
    if (!pane || !pane->parentWidget()) return;
    // The position is relative to the pane's parent. The height comes from the bottom pane if
    // there is one, as that is the height the row really has.
    const QRect r = pane->geometry();
    env->DockPHelpWinLeft = r.left();
    env->DockPHelpWinTop = r.top();
    env->DockPHelpWinWidth = r.width();
    env->DockPHelpWinHeight = view.BottomPane ? view.BottomPane->height() : r.height();
}

void indMain::RecordDockedPaneSizes() { RememberPaneSizes(PaneLayoutMode); }

void indMain::ClearPaneArrangement() { PaneArrangeCode = 0; }

void indMain::RedockSidePanes() {
    indEnviron* env = Environ();
    // Does nothing unless a redock was requested through PaneArrangeCode.
    if (!env || PaneArrangeCode != kArrangeRedock || !UpperPanel) return;
    indViewState& view = env->View;
    TDockable* sheet = TDockable::Find(view.MchSheetControl);
    TDockable* help = TDockable::Find(view.HelpPane);
    TDockable* mch = TDockable::Find(view.MchWindowForm);
    // All three windows have to be docked already. If one is not, the request code stays set, so a
    // later call can still carry it out.
    if (!sheet || !help || !mch || !sheet->Docked() || !help->Docked() || !mch->Docked()) return;
    sheet->ManualDock(UpperPanel, TAlign::Client);
    help->ManualDock(UpperPanel, TAlign::Bottom);
    mch->ManualDock(UpperPanel, TAlign::Bottom);
    // Clearing the code ends the request; further calls do nothing until it is set again.
    PaneArrangeCode = 0;
}
