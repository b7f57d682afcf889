// The grid control of every sheet. It turns the overridable operations of the grid base into
// events that the owning sheet fills in, adds focus and timed-scroll hooks, and records the
// direction of the last wheel turn in the run-time view state. It holds no cell data.
#pragma once

#include <functional>
#include <string>

#include "platform/customgrid.h"

class cuiGrid : public TCustomGrid {
    Q_OBJECT

public:
    explicit cuiGrid(QWidget* parent = nullptr);
    ~cuiGrid() override;

    // Events (empty: the base behaviour).
    std::function<void(cuiGrid& sender, int from, int to)> OnColumnMoved;
    std::function<void(cuiGrid& sender, int col, int row, const WinRect& rect, unsigned state)> OnDrawCell;
    std::function<void(cuiGrid& sender, int col, int row, std::string& text)> OnGetEditMask;
    std::function<void(cuiGrid& sender, int col, int row, std::string& text)> OnGetEditText;
    std::function<void(cuiGrid& sender, int from, int to)> OnRowMoved;
    std::function<void(cuiGrid& sender, int col, int row, bool& allowed)> OnSelectCell;
    std::function<void(cuiGrid& sender, int col, int row, const std::string& text)> OnSetEditText;
    std::function<void(cuiGrid& sender)> OnTopLeftChanged;
    std::function<void(cuiGrid& sender)> OnColWidthsChanged;

    // Hooks: run when the grid gains or loses the input focus (before the base handling), and
    // in place of the base's timed scroll with its direction bits (sd::kLeft ... sd::kDown).
    void SetFocusInHandler(std::function<void()> handler) { focus_in_ = std::move(handler); }
    void SetFocusOutHandler(std::function<void()> handler) { focus_out_ = std::move(handler); }
    void SetTimedScrollHandler(std::function<void(unsigned directions)> handler) {
        timed_scroll_ = std::move(handler);
    }

    // The base's cell repaint and cursor move, for the sheet's code (CellRect and MouseCoord
    // are public in the base). MoveCursorTo runs the selection check; `show` scrolls the cell
    // into view.
    void InvalidateCell(int col, int row) { TCustomGrid::InvalidateCell(col, row); }
    bool MoveCursorTo(int col, int row, bool move_anchor, bool show) {
        return MoveCurrent(col, row, move_anchor, show);
    }

protected:
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const WinRect& rect, unsigned state) override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    std::string GetEditMask(int col, int row) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& text) override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void TimedScroll(unsigned directions) override;
    void FocusGained() override;
    void FocusLost() override;
    void MouseWheelTurned(ShiftState shift, int delta, QPoint pos) override;

private:
    std::function<void()> focus_in_;
    std::function<void()> focus_out_;
    std::function<void(unsigned)> timed_scroll_;
};
