/*
 * Lets the owner of a grid take over its virtual hooks through callbacks, without deriving a
 * class. A set callback replaces the base behaviour for selection, moving, edit texts and
 * scrolling, while column widths, focus and the wheel run the base method as well.
 */
#include "sheets/cuiGrid.h"

#include "common/indEnviron.h"

cuiGrid::cuiGrid(QWidget* parent) : TCustomGrid(parent) {
    // Typed characters arrive one key press at a time; the sheet assembles them itself.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The viewport is a widget of its own, so the attribute has to be cleared there too.
    viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

cuiGrid::~cuiGrid() = default;

bool cuiGrid::SelectCell(int col, int row) {
    if (!OnSelectCell) return TCustomGrid::SelectCell(col, row);
    // The cell is allowed unless the handler sets this to false; the base class is not asked.
    bool allowed = true;
    OnSelectCell(*this, col, row, allowed);
    return allowed;
}

void cuiGrid::DrawCell(int col, int row, const WinRect& rect, unsigned state) {
    // Without a handler the cell stays undrawn, as there is no base fallback here.
    if (OnDrawCell) OnDrawCell(*this, col, row, rect, state);
}

void cuiGrid::ColumnMoved(int from, int to) {
    if (OnColumnMoved) {
        OnColumnMoved(*this, from, to);
    } else {
        TCustomGrid::ColumnMoved(from, to);
    }
}

void cuiGrid::RowMoved(int from, int to) {
    if (OnRowMoved) {
        OnRowMoved(*this, from, to);
    } else {
        TCustomGrid::RowMoved(from, to);
    }
}

std::string cuiGrid::GetEditMask(int col, int row) {
    if (!OnGetEditMask) return TCustomGrid::GetEditMask(col, row);
    // A handler that leaves the text alone yields an empty mask.
    std::string text;
    OnGetEditMask(*this, col, row, text);
    return text;
}

std::string cuiGrid::GetEditText(int col, int row) {
    if (!OnGetEditText) return TCustomGrid::GetEditText(col, row);
    std::string text;
    OnGetEditText(*this, col, row, text);
    return text;
}

void cuiGrid::SetEditText(int col, int row, const std::string& text) {
    if (OnSetEditText) {
        OnSetEditText(*this, col, row, text);
    } else {
        TCustomGrid::SetEditText(col, row, text);
    }
}

void cuiGrid::TopLeftChanged() {
    if (OnTopLeftChanged) {
        OnTopLeftChanged(*this);
    } else {
        TCustomGrid::TopLeftChanged();
    }
}

void cuiGrid::ColWidthsChanged() {
    // The base goes first, so the handler runs after the grid's own update.
    TCustomGrid::ColWidthsChanged();
    if (OnColWidthsChanged) OnColWidthsChanged(*this);
}

void cuiGrid::TimedScroll(unsigned directions) {
    if (timed_scroll_) {
        timed_scroll_(directions);
    } else {
        TCustomGrid::TimedScroll(directions);
    }
}

void cuiGrid::FocusGained() {
    // The callback runs before the base handles the focus change, in FocusLost too.
    if (focus_in_) focus_in_();
    TCustomGrid::FocusGained();
}

void cuiGrid::FocusLost() {
    if (focus_out_) focus_out_();
    TCustomGrid::FocusLost();
}

void cuiGrid::MouseWheelTurned(ShiftState shift, int delta, QPoint pos) {
    // Stored before the base scrolls, so code run by the scrolling can read it: 1 for a positive
    // delta, 2 otherwise.
    if (indEnviron* env = Environ()) env->View.WheelDirection = delta > 0 ? 1 : 2;
    TCustomGrid::MouseWheelTurned(shift, delta, pos);
}
