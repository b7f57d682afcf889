/*
 * Keeps a grid with fixed leading columns and rows, one current cell and a scroll position counted
 * in whole cells; what a cell shows is left to DrawCell. Both axes share one set of layout
 * helpers, fed with an Axis. Cursor moves from keys, mouse, wheel and timer go through
 * MoveCurrent, which asks SelectCell first and then scrolls the cell into view. Scroll changes go
 * through MoveTopLeft, which clamps them, updates the bars and repaints. When counts change, the
 * cursor is pulled back into the grid before the layout is redone.
 */
#include "platform/customgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// Clears a pointer when the scope ends, also when a draw handler throws.
struct CanvasScope {
    QPainter*& slot;
    CanvasScope(QPainter*& s, QPainter* painter) : slot(s) { slot = painter; }
    ~CanvasScope() { slot = nullptr; }
};

// Buttons other than these three give no value; the press and release handlers then only note the
// mouse position and return.
std::optional<MouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

}  // namespace

TCustomGrid::TCustomGrid(QWidget* parent)
    : QAbstractScrollArea(parent), col_widths_(5, 64), row_heights_(5, 24) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Moves must arrive with no button held as well: the split cursor over a column edge depends
    // on them.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill the exposed area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    scroll_timer_ = new QTimer(this);
    scroll_timer_->setInterval(kScrollTimerMs);
    connect(scroll_timer_, &QTimer::timeout, this, &TCustomGrid::OnScrollTimer);
    // Applies the initial options to the scroll bars, whose tracking would otherwise keep Qt's own
    // default until the first outside call.
    SetOptions(options_);
    SyncScrollBars();
    // The scroll bars belong to the grid: a wheel turn over them moves the cursor too.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

TCustomGrid::~TCustomGrid() = default;

// ---- Counts and sizes ----

// Shared by both axes: each returns true when something changed.
bool TCustomGrid::ResizeAxis(std::vector<int>& sizes, int& fixed, int count, int default_size) {
    // An axis has at least one cell, and at least one that is not fixed: 5 columns with 2 fixed,
    // cut to 2 columns, leave 1 fixed. The clamps on cursor and scroll position rely on this,
    // since their lower bound is the fixed count.
    count = std::max(1, count);
    if (count == static_cast<int>(sizes.size())) return false;
    sizes.resize(static_cast<size_t>(count), default_size);
    fixed = std::min(fixed, count - 1);
    return true;
}

bool TCustomGrid::SetSize(std::vector<int>& sizes, int index, int size) {
    // An index outside the axis changes nothing and a negative size becomes 0, which hides the
    // cell. The false result for an unchanged size spares the callers a new layout.
    if (index < 0 || index >= static_cast<int>(sizes.size())) return false;
    size = std::max(0, size);
    if (sizes[static_cast<size_t>(index)] == size) return false;
    sizes[static_cast<size_t>(index)] = size;
    return true;
}

// An index outside the axis has size 0, so callers can ask without checking the range first.
int TCustomGrid::SizeOf(const std::vector<int>& sizes, int index) {
    return index >= 0 && index < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(index)] : 0;
}

bool TCustomGrid::MoveSize(std::vector<int>& sizes, int from, int to) {
    const int count = static_cast<int>(sizes.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return false;
    const int size = sizes[static_cast<size_t>(from)];
    // Since the size is taken out first, `to` is the index it has afterwards: moving 1 to 3 turns
    // a, b, c, d into a, c, d, b.
    sizes.erase(sizes.begin() + from);
    sizes.insert(sizes.begin() + to, size);
    return true;
}

void TCustomGrid::SetColCount(int count) {
    if (!ResizeAxis(col_widths_, fixed_cols_, count, default_col_width_)) return;
    // The cursor is corrected before the layout, because LayoutChanged can call TopLeftChanged,
    // and an override must not find a current cell that no longer exists.
    KeepCurrentInGrid();
    LayoutChanged();
}

void TCustomGrid::SetRowCount(int count) {
    if (!ResizeAxis(row_heights_, fixed_rows_, count, default_row_height_)) return;
    KeepCurrentInGrid();
    LayoutChanged();
}

void TCustomGrid::SetFixedCols(int count) {
    // At least one column stays scrollable. A cursor on a column that becomes fixed is pushed out:
    // with the cursor on column 1, going from 1 to 2 fixed columns puts it on column 2.
    fixed_cols_ = std::clamp(count, 0, ColCount() - 1);
    KeepCurrentInGrid();
    LayoutChanged();
}

void TCustomGrid::SetFixedRows(int count) {
    fixed_rows_ = std::clamp(count, 0, RowCount() - 1);
    KeepCurrentInGrid();
    LayoutChanged();
}

void TCustomGrid::SetDefaultColWidth(int width) {
    default_col_width_ = std::max(0, width);
    // Columns sized one by one lose their own width here; the default is not just for columns
    // added later.
    std::fill(col_widths_.begin(), col_widths_.end(), default_col_width_);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int height) {
    default_row_height_ = std::max(0, height);
    std::fill(row_heights_.begin(), row_heights_.end(), default_row_height_);
    LayoutChanged();
}

int TCustomGrid::ColWidth(int col) const {
    return SizeOf(col_widths_, col);
}

int TCustomGrid::RowHeight(int row) const {
    return SizeOf(row_heights_, row);
}

void TCustomGrid::SetColWidth(int col, int width) {
    if (SetSize(col_widths_, col, width)) ColWidthsChanged();
}

void TCustomGrid::SetRowHeight(int row, int height) {
    if (SetSize(row_heights_, row, height)) LayoutChanged();
}

void TCustomGrid::MoveColumn(int from, int to) {
    if (!MoveSize(col_widths_, from, to)) return;
    // The override hears of the move before the layout is redone and can reorder its own data
    // first. The current cell keeps its index, so the cursor does not travel with the moved
    // column.
    ColumnMoved(from, to);
    LayoutChanged();
}

void TCustomGrid::MoveRow(int from, int to) {
    if (!MoveSize(row_heights_, from, to)) return;
    RowMoved(from, to);
    LayoutChanged();
}

void TCustomGrid::SetOptions(unsigned options) {
    options_ = options;
    const bool tracking = (options & go::kThumbTracking) != 0;
    horizontalScrollBar()->setTracking(tracking);
    verticalScrollBar()->setTracking(tracking);
    // With column sizing off, mouse moves no longer touch the cursor shape, so a split cursor
    // still showing would stay for good.
    if (!(options & go::kColSizing)) viewport()->unsetCursor();
}

void TCustomGrid::SetScrollBars(GridScrollBars bars) {
    scroll_bars_ = bars;
    // The horizontal bar shows only for Both, the vertical one for everything but None. The layout
    // follows because a bar that appears or goes changes the client size.
    setHorizontalScrollBarPolicy(bars == GridScrollBars::Both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bars == GridScrollBars::None ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    LayoutChanged();
}

QColor TCustomGrid::Color() const {
    // While no valid colour is set, the palette decides, so the background follows a palette
    // change.
    return color_.isValid() ? color_ : palette().color(QPalette::Base);
}

void TCustomGrid::SetColor(const QColor& color) {
    color_ = color;
    viewport()->update();
}

QMenu* TCustomGrid::PopupMenu() const {
    return popup_menu_;
}

void TCustomGrid::SetPopupMenu(QMenu* menu) {
    popup_menu_ = menu;
}

// ---- Layout ----

TCustomGrid::Axis TCustomGrid::Horizontal() const {
    // Built from the members at each call, so the static helpers below work the same for columns
    // and rows and see the present scroll position and client size.
    return {&col_widths_, fixed_cols_, left_col_, ClientWidth()};
}

TCustomGrid::Axis TCustomGrid::Vertical() const {
    return {&row_heights_, fixed_rows_, top_row_, ClientHeight()};
}

int TCustomGrid::FixedExtent(const Axis& axis) {
    int sum = 0;
    for (int i = 0; i < axis.fixed; ++i) sum += (*axis.sizes)[static_cast<size_t>(i)];
    return sum;
}

// Start of a cell in viewport pixels, or -1 when it is scrolled off or begins past the visible
// extent. Fixed cells ignore the scroll position. With one fixed column, all 64 wide, and column 3
// first, column 3 starts at 64, column 4 at 128, and column 2 gives -1.
int TCustomGrid::CellStart(const Axis& axis, int index) {
    const auto& sizes = *axis.sizes;
    if (index < 0 || index >= static_cast<int>(sizes.size())) return -1;
    int pos = 0;
    if (index < axis.fixed) {
        for (int i = 0; i < index; ++i) pos += sizes[static_cast<size_t>(i)];
    } else {
        if (index < axis.first) return -1;
        pos = FixedExtent(axis);
        for (int i = axis.first; i < index; ++i) pos += sizes[static_cast<size_t>(i)];
    }
    return pos < axis.extent ? pos : -1;
}

// The reverse of CellStart: walks the fixed cells, then those from the first scrolled one, and
// returns the cell that covers the pixel. Cells of size 0 are never hit, and the blank area past
// the last cell gives -1.
int TCustomGrid::CoordAt(const Axis& axis, int pos) {
    if (pos < 0 || pos >= axis.extent) return -1;
    const auto& sizes = *axis.sizes;
    const int count = static_cast<int>(sizes.size());
    int start = 0;
    for (int i = 0; i < axis.fixed; ++i) {
        const int size = sizes[static_cast<size_t>(i)];
        if (pos < start + size) return i;
        start += size;
    }
    for (int i = axis.first; i < count && start < axis.extent; ++i) {
        const int size = sizes[static_cast<size_t>(i)];
        if (pos < start + size) return i;
        start += size;
    }
    return -1;
}

// Counts the scrolling cells that fit whole after the fixed ones, and reports where the last of
// them ends. With an extent of 200, one fixed column and first column 1, all 64 wide, the ends are
// 128 and 192; the next would be 256, so the count is 2 and the end 192.
int TCustomGrid::FullyShown(const Axis& axis, int* end) {
    const auto& sizes = *axis.sizes;
    int pos = FixedExtent(axis);
    int shown = 0;
    for (size_t i = static_cast<size_t>(axis.first); i < sizes.size(); ++i) {
        if (pos + sizes[i] > axis.extent) break;
        pos += sizes[i];
        ++shown;
    }
    if (end) *end = pos;
    return shown;
}

int TCustomGrid::FullEnd(const Axis& axis) {
    int end = 0;
    FullyShown(axis, &end);
    return end;
}

// The smallest first cell that still shows `index` whole, found by walking back while the cells
// fit. With an extent of 200 and 64 wide columns, one of them fixed, 136 pixels are left: column 4
// takes 64, column 3 makes 128, column 2 would make 192, so the result is 3. A cell larger than
// the room gives its own index.
int TCustomGrid::FirstToShow(const Axis& axis, int index) {
    const auto& sizes = *axis.sizes;
    const int room = axis.extent - FixedExtent(axis);
    int first = index;
    int used = sizes[static_cast<size_t>(index)];
    while (first - 1 >= axis.fixed && used + sizes[static_cast<size_t>(first - 1)] <= room) {
        --first;
        used += sizes[static_cast<size_t>(first)];
    }
    return first;
}

int TCustomGrid::LastStart(const Axis& axis) {
    // The furthest scroll position, at which the last cell is just shown whole. It is never below
    // the fixed count, which keeps the clamps in MoveTopLeft and the scroll bar ranges in order.
    return std::max(axis.fixed, FirstToShow(axis, static_cast<int>(axis.sizes->size()) - 1));
}

// End of the last cell drawn, including one cut off by the edge, so the result can exceed the
// extent: with an extent of 200 and 64 wide columns enough to fill it, it is 256.
int TCustomGrid::DrawnEnd(const Axis& axis) {
    const auto& sizes = *axis.sizes;
    int end = 0;
    for (int i = 0; i < axis.fixed && end < axis.extent; ++i) end += sizes[static_cast<size_t>(i)];
    for (size_t i = static_cast<size_t>(axis.first); i < sizes.size() && end < axis.extent; ++i) end += sizes[i];
    return end;
}

int TCustomGrid::VisibleColCount() const {
    return FullyShown(Horizontal());
}

int TCustomGrid::VisibleRowCount() const {
    return FullyShown(Vertical());
}

int TCustomGrid::GridWidth() const {
    return DrawnEnd(Horizontal());
}

int TCustomGrid::GridHeight() const {
    return DrawnEnd(Vertical());
}

int TCustomGrid::ClientWidth() const {
    // This size depends on the bar policies and not on the bars' current ranges, so setting the
    // ranges in SyncScrollBars cannot change the layout they were computed from.
    return std::max(0, maximumViewportSize().width());
}

int TCustomGrid::ClientHeight() const {
    return std::max(0, maximumViewportSize().height());
}

WinRect TCustomGrid::CellRect(int col, int row) const {
    const Axis h = Horizontal();
    const Axis v = Vertical();
    const int left = CellStart(h, col);
    const int top = CellStart(v, row);
    if (left < 0 || top < 0) return {};
    // Right and bottom are clipped to the client area, unlike the rectangles paintEvent hands to
    // DrawCell, which keep the full cell size.
    return {left, top, std::min(left + ColWidth(col), h.extent), std::min(top + RowHeight(row), v.extent)};
}

GridCoord TCustomGrid::MouseCoord(int x, int y) const {
    const int col = CoordAt(Horizontal(), x);
    const int row = CoordAt(Vertical(), y);
    if (col < 0 || row < 0) return {};
    return {col, row};
}

void TCustomGrid::SetTopRow(int row) {
    MoveTopLeft(left_col_, row);
}

void TCustomGrid::SetLeftCol(int col) {
    MoveTopLeft(col, top_row_);
}

void TCustomGrid::MoveTopLeft(int left, int top) {
    // Out-of-range requests are pulled to the nearest valid position, which lets callers pass
    // values such as top_row_ - 1 without a check.
    left = std::clamp(left, fixed_cols_, LastStart(Horizontal()));
    top = std::clamp(top, fixed_rows_, LastStart(Vertical()));
    if (left == left_col_ && top == top_row_) {
        // The position may be unchanged while counts or sizes are not, so the bars still need
        // their new range and page step.
        SyncScrollBars();
        return;
    }
    left_col_ = left;
    top_row_ = top;
    SyncScrollBars();
    viewport()->update();
    // Called last, when position and bars agree, so an override sees the finished state.
    TopLeftChanged();
}

// Scrolls as little as needed to show the current cell. One before the first shown cell becomes
// the first; one further on moves the view forward just until it fits whole; one already shown
// whole changes nothing. A cursor on a fixed cell needs no scrolling on that axis.
void TCustomGrid::ClampInView() {
    int left = left_col_;
    if (current_.col >= fixed_cols_) {
        left = current_.col < left_col_ ? current_.col : std::max(left_col_, FirstToShow(Horizontal(), current_.col));
    }
    int top = top_row_;
    if (current_.row >= fixed_rows_) {
        top = current_.row < top_row_ ? current_.row : std::max(top_row_, FirstToShow(Vertical(), current_.row));
    }
    MoveTopLeft(left, top);
}

// Has to follow every change of sizes, counts or client size: the scroll position is clamped anew,
// as the furthest start may have moved, and the repaint happens even when the position stays.
void TCustomGrid::LayoutChanged() {
    MoveTopLeft(left_col_, top_row_);
    viewport()->update();
}

void TCustomGrid::SyncScrollBars() {
    // Setting a range or value can make Qt call scrollContentsBy at once. Without this flag that
    // call would scroll the grid from bars of which only one is up to date.
    syncing_bars_ = true;
    const Axis h = Horizontal();
    const Axis v = Vertical();
    QScrollBar* hbar = horizontalScrollBar();
    // The bars count cells, not pixels: 5 columns of 64, one fixed, in an extent of 200 give a
    // range of 1 to 3.
    hbar->setRange(fixed_cols_, LastStart(h));
    hbar->setSingleStep(1);
    hbar->setPageStep(std::max(1, FullyShown(h)));
    hbar->setValue(left_col_);
    QScrollBar* vbar = verticalScrollBar();
    vbar->setRange(fixed_rows_, LastStart(v));
    vbar->setSingleStep(1);
    vbar->setPageStep(std::max(1, FullyShown(v)));
    vbar->setValue(top_row_);
    syncing_bars_ = false;
}

void TCustomGrid::KeepCurrentInGrid() {
    const GridCoord old = current_;
    current_.col = std::clamp(current_.col, fixed_cols_, ColCount() - 1);
    current_.row = std::clamp(current_.row, fixed_rows_, RowCount() - 1);
    // The cursor moves here without asking SelectCell. Counting the move makes a MoveCurrent that
    // is waiting for its check give up its own, possibly outdated target.
    if (!(old == current_)) ++moves_;
}

// ---- Cursor ----

void TCustomGrid::InvalidateCell(int col, int row) {
    // A cell scrolled out of view or of size 0 has nothing to repaint.
    const WinRect r = CellRect(col, row);
    if (r.Width() > 0 && r.Height() > 0) viewport()->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

bool TCustomGrid::MoveCurrent(int col, int row, bool move_anchor, bool show) {
    (void)move_anchor;
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return false;
    // Asking for the cell that is already current succeeds without a SelectCell call, but still
    // brings the cell back if it was scrolled away.
    if (col == current_.col && row == current_.row) {
        if (show) ClampInView();
        return true;
    }
    const unsigned moves_before = moves_;
    const bool allowed = SelectCell(col, row);
    // A move made inside the check stands; the move asked for here is dropped.
    if (!allowed || moves_ != moves_before) return false;
    const GridCoord old = current_;
    current_ = {col, row};
    ++moves_;
    InvalidateCell(old.col, old.row);
    if (show) ClampInView();
    // This has to come after the scrolling, as CellRect answers for the present scroll position
    // and the new cell may have been out of view before.
    InvalidateCell(col, row);
    return true;
}

void TCustomGrid::SetCol(int col) {
    MoveCurrent(col, current_.row, true, true);
}

void TCustomGrid::SetRow(int row) {
    MoveCurrent(current_.col, row, true, true);
}

// ---- Overridable operations: base behaviour ----

bool TCustomGrid::SelectCell(int, int) {
    return true;
}

void TCustomGrid::DrawCell(int, int, const WinRect&, unsigned) {}

void TCustomGrid::ColumnMoved(int, int) {}

void TCustomGrid::RowMoved(int, int) {}

std::string TCustomGrid::GetEditMask(int, int) {
    return {};
}

std::string TCustomGrid::GetEditText(int, int) {
    return {};
}

void TCustomGrid::SetEditText(int, int, const std::string&) {}

void TCustomGrid::TopLeftChanged() {}

// Width changes report only here, so an override must call this base or LayoutChanged itself;
// otherwise the bars and the picture keep the old widths.
void TCustomGrid::ColWidthsChanged() {
    LayoutChanged();
}

// Steps the cursor one cell in each given direction, so left and up together go diagonally. The
// view scrolls only because MoveCurrent brings the new cell into view; at the edge of the grid the
// index stays.
void TCustomGrid::TimedScroll(unsigned directions) {
    int col = current_.col;
    int row = current_.row;
    if ((directions & sd::kLeft) && col > fixed_cols_) --col;
    if ((directions & sd::kRight) && col < ColCount() - 1) ++col;
    if ((directions & sd::kUp) && row > fixed_rows_) --row;
    if ((directions & sd::kDown) && row < RowCount() - 1) ++row;
    MoveCurrent(col, row, true, true);
}

void TCustomGrid::FocusGained() {
    // The focused state is part of what DrawCell is told, so the current cell is drawn again on
    // both gain and loss.
    InvalidateCell(current_.col, current_.row);
}

void TCustomGrid::FocusLost() {
    InvalidateCell(current_.col, current_.row);
}

void TCustomGrid::MouseWheelTurned(ShiftState shift, int delta, QPoint pos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(shift, delta, pos.x(), pos.y(), handled);
    // A turn the handler has dealt with is not added to the sum, so it cannot move the cursor
    // later.
    if (handled) return;
    // Fine-grained wheels send parts of a notch, which add up here: three turns of half a notch
    // move one row and leave half a notch. Positive turns go up.
    wheel_sum_ += delta;
    while (wheel_sum_ >= kWheelNotch) {
        // The notch is used up even when the cursor is at the edge or SelectCell refuses, so turns
        // against the edge do not pile up and delay the way back.
        wheel_sum_ -= kWheelNotch;
        if (current_.row > fixed_rows_) SetRow(current_.row - 1);
    }
    while (wheel_sum_ <= -kWheelNotch) {
        wheel_sum_ += kWheelNotch;
        if (current_.row < RowCount() - 1) SetRow(current_.row + 1);
    }
}

// ---- Qt events ----

void TCustomGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRegion& exposed = event->region();
    for (const QRect& part : exposed) painter.fillRect(part, Color());
    // Numbered across every grid: a grid made later never repeats an earlier grid's number.
    static unsigned paints = 0;
    paint_serial_ = ++paints;
    CanvasScope scope(canvas_, &painter);
    const Axis h = Horizontal();
    const Axis v = Vertical();
    // The cells drawn on one axis: (index, start), fixed ones first.
    auto drawn = [](const Axis& axis) {
        std::vector<std::pair<int, int>> cells;
        const auto& sizes = *axis.sizes;
        int pos = 0;
        auto take = [&](int i) {
            const int size = sizes[static_cast<size_t>(i)];
            // A hidden cell is left out of the list, but its index is still passed over, so the
            // cells after it keep their right numbers.
            if (size > 0) cells.emplace_back(i, pos);
            pos += size;
        };
        for (int i = 0; i < axis.fixed && pos < axis.extent; ++i) take(i);
        for (int i = axis.first; i < static_cast<int>(sizes.size()) && pos < axis.extent; ++i) take(i);
        return cells;
    };
    const auto cols = drawn(h);
    const auto rows = drawn(v);
    const bool focused = hasFocus();
    const QRect bounds = exposed.boundingRect();
    // Only the cells that meet the exposed region are drawn: a cursor move repaints two cells.
    for (const auto& [row, top] : rows) {
        const int height = RowHeight(row);
        // QRect's bottom is the last pixel inside, hence the + 1: an area of 24 pixels from 0 has
        // bottom 23, and a row starting at 24 is skipped.
        if (top >= bounds.bottom() + 1 || top + height <= bounds.top()) continue;
        for (const auto& [col, left] : cols) {
            const WinRect rect{left, top, left + ColWidth(col), top + height};
            if (rect.left >= bounds.right() + 1 || rect.right <= bounds.left()) continue;
            // The bounding box can span cells between two separate exposed parts; this check
            // leaves those out.
            if (!exposed.intersects(QRect(rect.left, rect.top, rect.Width(), rect.Height()))) continue;
            unsigned state = 0;
            if (col == current_.col && row == current_.row) state |= gd::kSelected | (focused ? gd::kFocused : 0);
            if (col < fixed_cols_ || row < fixed_rows_) state |= gd::kFixed;
            DrawCell(col, row, rect, state);
        }
    }
}

void TCustomGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A larger view can show more cells, so the furthest scroll position may fall and the present
    // one has to be clamped to it.
    LayoutChanged();
}

void TCustomGrid::scrollContentsBy(int, int) {
    if (syncing_bars_) return;
    // The pixel distances Qt passes are ignored, as the bar values are themselves the first column
    // and row.
    MoveTopLeft(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TCustomGrid::keyPressEvent(QKeyEvent* event) {
    event->accept();
    const ShiftState shift = ShiftStateOf(event->modifiers());
    int key = KeyDownCode(*event);
    if (key != 0) {
        // The handler can change the key as well as clear it: the base handling below acts on what
        // is left in it.
        if (OnKeyDown) OnKeyDown(key, shift);
        if (key == 0) return;  // consumed: no key press follows
        BaseKeyDown(key, shift);
    }
    // Also reached when the key has no key-down code, so typed characters do not depend on one.
    if (const auto typed = KeyPressByte(*event)) {
        int8_t byte = *typed;
        if (OnKeyPress) OnKeyPress(byte);
    }
}

void TCustomGrid::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    // A held key repeats releases too; only the real one counts as key-up.
    if (event->isAutoRepeat()) return;
    int key = KeyDownCode(*event);
    if (key == 0) return;
    if (OnKeyUp) OnKeyUp(key, ShiftStateOf(event->modifiers()));
    // The menu key asks for the context menu once it is released, after the key-up handler.
    if (key == vk::kApps) KeyboardMenuRequest();
}

void TCustomGrid::BaseKeyDown(int key, ShiftState shift) {
    const bool ctrl = (shift & shift::kCtrl) != 0;
    if (key == vk::kF10 && (shift & (shift::kShift | shift::kCtrl | shift::kAlt)) == shift::kShift) {
        KeyboardMenuRequest();
        return;
    }
    int col = current_.col;
    int row = current_.row;
    // At least one row, so that paging still moves when not even one scrolling row fits whole.
    const int page = std::max(1, VisibleRowCount());
    switch (key) {
        case vk::kUp:
            if (ctrl) {
                // Ctrl with Up or Down scrolls the view and leaves the cursor where it is, even if
                // it goes out of sight.
                SetTopRow(top_row_ - 1);
                return;
            }
            --row;
            break;
        case vk::kDown:
            if (ctrl) {
                SetTopRow(top_row_ + 1);
                return;
            }
            ++row;
            break;
        case vk::kLeft:
            --col;
            break;
        case vk::kRight:
            ++col;
            break;
        case vk::kPrior:
            row -= page;
            break;
        case vk::kNext:
            row += page;
            break;
        case vk::kHome:
            col = fixed_cols_;
            if (ctrl) row = fixed_rows_;
            break;
        case vk::kEnd:
            col = ColCount() - 1;
            if (ctrl) row = RowCount() - 1;
            break;
        default:
            return;
    }
    // The steps above may overshoot. With 5 rows and a page of 2, Page Down from row 3 asks for
    // row 5 and gets row 4; the lower bound keeps the cursor off the fixed cells.
    col = std::clamp(col, fixed_cols_, ColCount() - 1);
    row = std::clamp(row, fixed_rows_, RowCount() - 1);
    MoveCurrent(col, row, true, true);
}

void TCustomGrid::KeyboardMenuRequest() {
    if (!popup_menu_ || !auto_popup_) return;
    const WinRect cell = CellRect(current_.col, current_.row);
    popup_menu_->popup(viewport()->mapToGlobal(QPoint(cell.left, cell.bottom)));
}

void TCustomGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Mouse requests never pop the menu up (the owner does on a right press); keyboard
    // requests come through the key handling above.
    event->accept();
}

// Finds the column whose right edge is within kSizingZone pixels of x, or -1. Only the band of the
// fixed rows counts, so without fixed rows no column can be sized by mouse. The nearest edge wins,
// and on a tie the column further left: with edges at 64 and 68, x = 66 takes the first, if the
// zone reaches that far.
int TCustomGrid::SizingColumnAt(int x, int y) const {
    if (!(options_ & go::kColSizing)) return -1;
    const Axis h = Horizontal();
    if (y < 0 || y >= std::min(FixedExtent(Vertical()), ClientHeight())) return -1;
    int best = -1;
    int best_distance = kSizingZone + 1;
    for (int col = 0; col < ColCount(); ++col) {
        const int width = ColWidth(col);
        const int left = CellStart(h, col);
        if (width <= 0 || left < 0) continue;
        const int distance = std::abs(x - (left + width));
        if (distance < best_distance) {
            best = col;
            best_distance = distance;
        }
    }
    return best;
}

void TCustomGrid::MousePress(QMouseEvent* event, bool dbl) {
    const QPoint pos = event->position().toPoint();
    last_mouse_ = pos;
    const auto pressed = ButtonOf(event->button());
    if (!pressed) return;
    const MouseButton button = *pressed;
    if (!hasFocus() && (focusPolicy() & Qt::ClickFocus)) setFocus(Qt::MouseFocusReason);
    if (dbl) {
        // The click's own press came before and was handled as such.
        if (button == MouseButton::Left && OnDblClick) OnDblClick();
        return;
    }
    if (button == MouseButton::Left) {
        if (const int col = SizingColumnAt(pos.x(), pos.y()); col >= 0) {
            sizing_col_ = col;
            // Keeps the distance from the pointer to the edge so that the width does not jump at
            // the first move: a press at 126 on an edge at 128 stores 2.
            sizing_offset_ = CellStart(Horizontal(), col) + ColWidth(col) - pos.x();
        } else {
            const GridCoord cell = MouseCoord(pos.x(), pos.y());
            if (cell.col >= fixed_cols_ && cell.row >= fixed_rows_) {
                MoveCurrent(cell.col, cell.row, true, true);
                // Set even when SelectCell refused the pressed cell, so a drag from there can
                // still reach others.
                selecting_ = true;
                scroll_timer_->start();
            }
        }
    }
    // Called after the cursor has moved, so the handler already finds the pressed cell as the
    // current one.
    if (OnMouseDown) OnMouseDown(button, ShiftStateOf(event->modifiers(), event->buttons()), pos.x(), pos.y());
}

void TCustomGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    MousePress(event, false);
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    MousePress(event, true);
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint pos = event->position().toPoint();
    last_mouse_ = pos;
    if (!(event->buttons() & Qt::LeftButton)) {
        // A release that never reached the grid ends sizing and selecting.
        sizing_col_ = -1;
        selecting_ = false;
        scroll_timer_->stop();
    }
    if (sizing_col_ >= 0) {
        const int left = CellStart(Horizontal(), sizing_col_);
        // For a column starting at 64 with an offset of 2, x = 150 gives a width of 88. The
        // minimum is 1 because SizingColumnAt skips columns of width 0, which could then not be
        // dragged open again.
        if (left >= 0) SetColWidth(sizing_col_, std::max(1, pos.x() + sizing_offset_ - left));
    } else if (selecting_) {
        const GridCoord cell = MouseCoord(pos.x(), pos.y());
        // Fixed cells are left out here; with the pointer over them, the timer moves the cursor
        // instead.
        if (cell.col >= fixed_cols_ && cell.row >= fixed_rows_) MoveCurrent(cell.col, cell.row, true, true);
    } else if (options_ & go::kColSizing) {
        if (SizingColumnAt(pos.x(), pos.y()) >= 0) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    if (OnMouseMove) OnMouseMove(ShiftStateOf(event->modifiers(), event->buttons()), pos.x(), pos.y());
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPoint pos = event->position().toPoint();
    last_mouse_ = pos;
    const auto button = ButtonOf(event->button());
    if (!button) return;
    if (*button == MouseButton::Left) {
        sizing_col_ = -1;
        selecting_ = false;
        scroll_timer_->stop();
    }
    if (OnMouseUp) OnMouseUp(*button, ShiftStateOf(event->modifiers(), event->buttons()), pos.x(), pos.y());
}

// Goes on moving the cursor while the button is held and the mouse rests outside the whole cells,
// when no move events come. It works from the last noted mouse position.
void TCustomGrid::OnScrollTimer() {
    if (!selecting_) {
        scroll_timer_->stop();
        return;
    }
    const Axis h = Horizontal();
    const Axis v = Vertical();
    unsigned directions = 0;
    // Outside the whole scrolling cells: over the fixed ones or past the last whole one.
    if (last_mouse_.x() < FixedExtent(h)) {
        directions |= sd::kLeft;
    } else if (last_mouse_.x() > FullEnd(h)) {
        // A cell that is cut off counts as outside: with an extent of 200 and whole cells ending
        // at 192, x = 195 moves right.
        directions |= sd::kRight;
    }
    if (last_mouse_.y() < FixedExtent(v)) {
        directions |= sd::kUp;
    } else if (last_mouse_.y() > FullEnd(v)) {
        directions |= sd::kDown;
    }
    if (directions != 0) TimedScroll(directions);
}

void TCustomGrid::wheelEvent(QWheelEvent* event) {
    event->accept();
    Wheel(*event, event->position().toPoint());
}

void TCustomGrid::SetFocusCompanion(QWidget* companion) {
    // The old companion must lose the filter first, or its focus events would still arrive here. A
    // null companion just ends the link.
    if (companion_) companion_->removeEventFilter(this);
    companion_ = companion;
    if (companion_) companion_->installEventFilter(this);
}

bool TCustomGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == companion_.data() && !menu_bar_watch_) {
        // The companion takes the focus while the grid holds none: Qt gives the focus back to
        // it when its window is activated again, and the grid sees no focus-in of its own.
        // The grid holds the focus through it from now on.
        WatchMenuBarFocus();
        FocusGained();
    }
    if (event->type() == QEvent::Wheel &&
        (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheel->accept();
        const QPoint global = static_cast<QWidget*>(watched)->mapToGlobal(wheel->position().toPoint());
        // The position is relative to the bar; it is converted so that handlers get viewport
        // coordinates as for any other turn. Returning true keeps the bar from scrolling by
        // itself.
        Wheel(*wheel, viewport()->mapFromGlobal(global));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TCustomGrid::Wheel(const QWheelEvent& event, QPoint pos) {
    const QPoint delta = event.angleDelta();
    if (delta.y() == 0 && delta.x() != 0) return;  // a sideways turn only
    MouseWheelTurned(ShiftStateOf(event.modifiers(), event.buttons()), delta.y(), pos);
}

void TCustomGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // A pop-up menu takes the focus only for its own run; the grid keeps it meanwhile. So does
    // the menu bar opened from the keyboard (Alt+letter, or Alt and the arrows), which hands
    // the focus back, and the companion. The focus back from such a hold is no gain.
    const bool back_from_hold = static_cast<bool>(menu_bar_watch_);
    if (event->reason() == Qt::PopupFocusReason && !back_from_hold) return;
    // Ending the watch clears the connection, which is why the hold was read before this.
    EndMenuBarWatch();
    if (!back_from_hold && event->reason() != Qt::PopupFocusReason) FocusGained();
}

void TCustomGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) return;
    // Qt has already switched to the new focus widget by the time the focus-out arrives, so this
    // tells where the focus went.
    QWidget* next = QApplication::focusWidget();
    // The null check matters: with no companion set, focus going to no widget at all would
    // otherwise match it and pass for a hold.
    if ((event->reason() == Qt::MenuBarFocusReason && qobject_cast<QMenuBar*>(next)) ||
        (next && next == companion_)) {
        WatchMenuBarFocus();
        return;
    }
    FocusLost();
}

bool TCustomGrid::HoldsFocus(const QWidget* widget) const {
    return widget == this || (widget && widget == companion_) || qobject_cast<const QMenuBar*>(widget) ||
           qobject_cast<const QMenu*>(widget);
}

void TCustomGrid::WatchMenuBarFocus() {
    // The connection doubles as the state: while it exists, the grid holds the focus through
    // another widget. A second one would report the same loss twice.
    if (menu_bar_watch_) return;
    menu_bar_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The menu bar, its menus and the companion pass the focus among themselves; anything
        // else (another widget, another window, none) ends the grid's hold.
        if (HoldsFocus(now)) return;
        // The watch ends before the loss is reported, so a focus change made inside FocusLost is
        // not taken for another loss.
        EndMenuBarWatch();
        FocusLost();
    });
}

void TCustomGrid::EndMenuBarWatch() {
    if (menu_bar_watch_) disconnect(menu_bar_watch_);
    menu_bar_watch_ = {};
}
