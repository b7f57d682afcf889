// The grid base of every sheet: a scroll area of fixed and scrolling rows and columns that
// scrolls by whole cells. It holds no cell data; what a cell shows is drawn by an override of
// DrawCell, and every move of the current cell asks the overridable SelectCell first.
//
// Geometry: the client area is the viewport. Fixed columns sit at the left and fixed rows at
// the top and never scroll; the others are shown from LeftCol and TopRow on, which never go
// below the fixed counts. There are no grid lines: cells touch. Rectangles are WinRect (right
// and bottom just outside) in client coordinates.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/gridkeys.h"
#include "platform/workarea.h"

class QMenu;
class QPainter;
class QTimer;

enum class MouseButton { Left, Right, Middle };

// A cell position; (-1, -1) is no cell.
struct GridCoord {
    int col = -1;
    int row = -1;
    bool operator==(const GridCoord&) const = default;
};

// Draw state of a cell (bits).
namespace gd {
constexpr unsigned kSelected = 0x01;  // the current cell
constexpr unsigned kFocused = 0x02;   // the current cell while the grid has the focus
constexpr unsigned kFixed = 0x04;     // a cell of a fixed row or column
}  // namespace gd

// Directions of a timed scroll (bits, in this order).
namespace sd {
constexpr unsigned kLeft = 0x01;
constexpr unsigned kRight = 0x02;
constexpr unsigned kUp = 0x04;
constexpr unsigned kDown = 0x08;
}  // namespace sd

// Grid options (bits).
namespace go {
constexpr unsigned kThumbTracking = 0x01;  // the cells follow the scroll bar's thumb while it is dragged
constexpr unsigned kColSizing = 0x02;      // column borders in the fixed rows can be dragged
}  // namespace go

enum class GridScrollBars { None, Vertical, Both };

class TCustomGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kWheelNotch = 120;
    static constexpr int kScrollTimerMs = 60;
    static constexpr int kSizingZone = 2;  // pixels either side of a column border

    explicit TCustomGrid(QWidget* parent = nullptr);
    ~TCustomGrid() override;

    // Input events of the control (empty: not set). Key codes and bytes are those of
    // platform/gridkeys.h; a handler that sets the key to 0 consumes it. Mouse positions are
    // client coordinates.
    std::function<void(int& key, ShiftState shift)> OnKeyDown;
    std::function<void(int& key, ShiftState shift)> OnKeyUp;
    std::function<void(int8_t& key)> OnKeyPress;
    std::function<void(MouseButton button, ShiftState shift, int x, int y)> OnMouseDown;
    std::function<void(MouseButton button, ShiftState shift, int x, int y)> OnMouseUp;
    std::function<void(ShiftState shift, int x, int y)> OnMouseMove;
    std::function<void()> OnDblClick;
    std::function<void(ShiftState shift, int delta, int x, int y, bool& handled)> OnMouseWheel;

    // Counts. A count is at least 1; the fixed counts stay below their count (they are lowered
    // when a count drops to them). At creation: 5 columns and rows, 1 fixed of each.
    int ColCount() const { return static_cast<int>(col_widths_.size()); }
    int RowCount() const { return static_cast<int>(row_heights_.size()); }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return fixed_cols_; }
    int FixedRows() const { return fixed_rows_; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    // Sizes in pixels (0 hides a column or row). Setting a default sets every column or row.
    int DefaultColWidth() const { return default_col_width_; }
    int DefaultRowHeight() const { return default_row_height_; }
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);

    // The current cell; setting it moves through the selection check and scrolls it into view.
    int Col() const { return current_.col; }
    int Row() const { return current_.row; }
    void SetCol(int col);
    void SetRow(int row);

    // The first scrolling row and column shown, kept between the fixed count and the last
    // position that still fills the client area.
    int TopRow() const { return top_row_; }
    int LeftCol() const { return left_col_; }
    void SetTopRow(int row);
    void SetLeftCol(int col);

    // Scrolling rows and columns shown whole from TopRow and LeftCol on.
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // Right (bottom) edge of the last column (row) drawn.
    int GridWidth() const;
    int GridHeight() const;
    // The client area's size, worked out from the geometry, the frame and the scroll bars of
    // the setting, so it is right before Qt lays out a grid that was never shown.
    int ClientWidth() const;
    int ClientHeight() const;

    unsigned Options() const { return options_; }
    void SetOptions(unsigned options);
    GridScrollBars ScrollBars() const { return scroll_bars_; }
    void SetScrollBars(GridScrollBars bars);
    // Background of the client area (the palette's base colour when not set).
    QColor Color() const;
    void SetColor(const QColor& color);

    // The grid's pop-up menu (not owned). The keyboard's context-menu request (menu key,
    // Shift+F10) pops it up at the current cell while AutoPopup is on; mouse requests never do.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
    bool AutoPopup() const { return auto_popup_; }
    void SetAutoPopup(bool on) { auto_popup_ = on; }
    // A widget that edits for the grid (its in-place editor): the focus passes to it and comes
    // back, through the menu bar and menus too, without the grid counting it as lost. When the
    // companion takes the focus while the grid holds none (the window left and regained during
    // an edit), the grid counts that as its own focus-in.
    void SetFocusCompanion(QWidget* companion);

    // Rectangle of a cell in client coordinates, cut at the client area; empty (all 0) for a
    // cell outside the grid or out of view.
    WinRect CellRect(int col, int row) const;
    // The cell under a client point; (-1, -1) where there is no cell.
    GridCoord MouseCoord(int x, int y) const;
    // The last client position a mouse event reported.
    QPoint LastMousePos() const { return last_mouse_; }
    // The painter of the client area while cells are drawn; null otherwise.
    QPainter* Canvas() const { return canvas_; }
    // The number of the paint under way (unique among the paints of every grid): cells drawn
    // with the same number belong to one paint.
    unsigned PaintSerial() const { return paint_serial_; }

    // Moves a column's (row's) width (height) from one index to another; the others shift.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

protected:
    // Overridable operations; the base behaviour is given with each.
    // May the current cell move to (col, row)? Base: yes.
    virtual bool SelectCell(int col, int row);
    // Draws one cell on Canvas(). Base: nothing (the background is already filled).
    virtual void DrawCell(int col, int row, const WinRect& rect, unsigned state);
    // After MoveColumn / MoveRow. Base: nothing.
    virtual void ColumnMoved(int from, int to);
    virtual void RowMoved(int from, int to);
    // Edit mask and text of a cell, and a text to store. The grid does not edit in place; base:
    // empty texts, nothing stored.
    virtual std::string GetEditMask(int col, int row);
    virtual std::string GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const std::string& text);
    // After TopRow or LeftCol changed (the cells are already repainted and the scroll bars
    // follow). Base: nothing more.
    virtual void TopLeftChanged();
    // After a column width changed. Base: the scroll range and the left column follow, the
    // cells are repainted.
    virtual void ColWidthsChanged();
    // While the left button is held outside the whole cells, every kScrollTimerMs. Base: the
    // current cell steps one cell in each direction.
    virtual void TimedScroll(unsigned directions);
    // The grid gained or lost the input focus (not counting pop-up menus, nor the menu bar
    // opened from the keyboard, nor the focus companion, while the focus goes back to the
    // grid; the companion taking the focus while the grid holds none is a gain). Base: the
    // current cell is repainted.
    virtual void FocusGained();
    virtual void FocusLost();
    // A vertical wheel turn of `delta` (positive away from the user). Base: OnMouseWheel, then,
    // unless handled, one row per notch of 120 summed units through the selection check.
    virtual void MouseWheelTurned(ShiftState shift, int delta, QPoint pos);

    // Repaints one cell.
    void InvalidateCell(int col, int row);
    // Moves the current cell through the selection check; `show` scrolls it into view. There
    // is no range selection, so the selection anchor always follows the current cell. False
    // when the move was refused or another move replaced it from inside the check.
    bool MoveCurrent(int col, int row, bool move_anchor, bool show);

    // Qt events.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One axis (columns or rows) of the layout.
    struct Axis {
        const std::vector<int>* sizes;
        int fixed;
        int first;   // LeftCol or TopRow
        int extent;  // client width or height
    };
    static bool ResizeAxis(std::vector<int>& sizes, int& fixed, int count, int default_size);
    static bool SetSize(std::vector<int>& sizes, int index, int size);
    static int SizeOf(const std::vector<int>& sizes, int index);
    static bool MoveSize(std::vector<int>& sizes, int from, int to);
    Axis Horizontal() const;
    Axis Vertical() const;
    static int FixedExtent(const Axis& axis);
    // Start of a cell on its axis, or -1 when it is scrolled off or starts outside the client.
    static int CellStart(const Axis& axis, int index);
    static int CoordAt(const Axis& axis, int pos);
    // Cells shown whole from `first` on; `end` gets the edge of the last of them.
    static int FullyShown(const Axis& axis, int* end = nullptr);
    static int FullEnd(const Axis& axis);
    // The smallest first cell that shows `index` whole (the index itself when it is wider
    // than the room); LastStart does so for the last cell: the highest first cell allowed.
    static int FirstToShow(const Axis& axis, int index);
    static int LastStart(const Axis& axis);
    // Right (bottom) edge of the last cell drawn.
    static int DrawnEnd(const Axis& axis);

    void MoveTopLeft(int left, int top);
    void ClampInView();
    void LayoutChanged();
    void SyncScrollBars();
    void KeepCurrentInGrid();
    void BaseKeyDown(int key, ShiftState shift);
    void KeyboardMenuRequest();
    int SizingColumnAt(int x, int y) const;
    void OnScrollTimer();
    void MousePress(QMouseEvent* event, bool dbl);
    void Wheel(const QWheelEvent& event, QPoint pos);

    std::vector<int> col_widths_;
    std::vector<int> row_heights_;
    int fixed_cols_ = 1;
    int fixed_rows_ = 1;
    int default_col_width_ = 64;
    int default_row_height_ = 24;
    GridCoord current_{1, 1};
    int top_row_ = 1;
    int left_col_ = 1;
    unsigned options_ = 0;
    GridScrollBars scroll_bars_ = GridScrollBars::Both;
    QColor color_;
    QPointer<QMenu> popup_menu_;
    bool auto_popup_ = true;

    QPainter* canvas_ = nullptr;
    unsigned paint_serial_ = 0;
    unsigned moves_ = 0;  // applied cursor moves, to see a move made inside the check
    bool syncing_bars_ = false;
    int wheel_sum_ = 0;

    QPoint last_mouse_;
    bool selecting_ = false;  // left button held after a press on a scrolling cell
    QTimer* scroll_timer_ = nullptr;
    int sizing_col_ = -1;     // column being sized, -1 none
    int sizing_offset_ = 0;   // press position left of the column's right edge
    // The menu bar opened from the keyboard, or the focus companion, holds the focus that the
    // grid had: the focus is counted as lost only when it goes on from them to another widget.
    QPointer<QWidget> companion_;
    QMetaObject::Connection menu_bar_watch_;
    bool HoldsFocus(const QWidget* widget) const;
    void WatchMenuBarFocus();
    void EndMenuBarWatch();
};
