#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <memory>
#include <set>
#include <vector>

#include "common/indEnviron.h"
#include "sheets/cuiGrid.h"
#include "tests/support/testutil.h"

namespace {

// A grid of 10 columns of 50 pixels (the fixed one 40) and 20 rows of 20 pixels, one fixed row
// and column, on a client area of exactly 240 x 130 pixels.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = dir_.path().toStdString();
        env_ = std::make_unique<indEnviron>("grid-test", kAppSettingsKey, kAppSettingsKey,
                                            indEnviron::Places{SettingsStore(dir + "/u.conf", true),
                                                               SettingsStore(dir + "/m.conf", false), dir});
        previous_ = SetEnviron(env_.get());
        grid_.setFrameShape(QFrame::NoFrame);
        grid_.SetScrollBars(GridScrollBars::None);
        grid_.SetColCount(10);
        grid_.SetRowCount(20);
        grid_.SetDefaultColWidth(50);
        grid_.SetDefaultRowHeight(20);
        grid_.SetColWidth(0, 40);
        grid_.setGeometry(0, 0, 240, 130);
    }
    void TearDown() override { SetEnviron(previous_); }

    int& Wheel() { return env_->View.WheelDirection; }
    QWidget* Port() { return grid_.viewport(); }

    void SendWheel(QPoint angle) {
        const QPointF pos(60, 50);
        QWheelEvent event(pos, Port()->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Port(), &event);
    }
    void SendMove(QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(pos), Port()->mapToGlobal(QPointF(pos)), Qt::NoButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(Port(), &event);
    }
    // The centre of a cell in client coordinates.
    QPoint Centre(int col, int row) {
        const WinRect r = grid_.CellRect(col, row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    QTemporaryDir dir_;
    std::unique_ptr<indEnviron> env_;
    indEnviron* previous_ = nullptr;
    cuiGrid grid_;
};

GridCoord Current(const cuiGrid& grid) {
    return {grid.Col(), grid.Row()};
}

TEST_F(GridTest, GeometryOfFixedAndScrolledCells) {
    EXPECT_EQ(grid_.ClientWidth(), 240);
    EXPECT_EQ(grid_.ClientHeight(), 130);
    EXPECT_EQ(grid_.VisibleColCount(), 4);
    EXPECT_EQ(grid_.VisibleRowCount(), 5);
    EXPECT_EQ(grid_.GridWidth(), 240);
    EXPECT_EQ(grid_.GridHeight(), 140);

    struct Case {
        int top, left;
        int col, row;
        WinRect rect;
    };
    const Case rects[] = {
        {1, 1, 0, 0, {0, 0, 40, 20}},         // the fixed corner
        {1, 1, 1, 1, {40, 20, 90, 40}},       // first scrolling cell
        {1, 1, 4, 6, {190, 120, 240, 130}},   // partly shown: cut at the client area
        {1, 1, 5, 1, {}},                     // starts at the right edge
        {1, 1, 1, 7, {}},                     // below the client area
        {1, 1, 10, 1, {}},                    // outside the grid
        {3, 1, 0, 0, {0, 0, 40, 20}},         // fixed rows and columns never scroll
        {3, 1, 1, 0, {40, 0, 90, 20}},
        {3, 1, 0, 3, {0, 20, 40, 40}},
        {3, 1, 1, 3, {40, 20, 90, 40}},
        {3, 1, 1, 2, {}},                     // scrolled off
        {3, 4, 4, 3, {40, 20, 90, 40}},
        {3, 4, 3, 0, {}},
    };
    for (const Case& c : rects) {
        grid_.SetTopRow(c.top);
        grid_.SetLeftCol(c.left);
        EXPECT_EQ(grid_.CellRect(c.col, c.row), c.rect) << c.col << "," << c.row << " top " << c.top;
    }

    struct Point {
        int top, x, y;
        GridCoord cell;
    };
    const Point points[] = {
        {1, 39, 19, {0, 0}},  {1, 40, 20, {1, 1}},  {1, 239, 129, {4, 6}}, {1, 240, 10, {-1, -1}},
        {1, -1, 5, {-1, -1}}, {1, 10, 130, {-1, -1}}, {3, 45, 25, {1, 3}},  {3, 5, 5, {0, 0}},
    };
    grid_.SetLeftCol(1);
    for (const Point& p : points) {
        grid_.SetTopRow(p.top);
        EXPECT_EQ(grid_.MouseCoord(p.x, p.y), p.cell) << p.x << "," << p.y;
    }

    // A hidden column takes no point; its rectangle has no width.
    grid_.SetTopRow(1);
    grid_.SetColWidth(2, 0);
    EXPECT_EQ(grid_.CellRect(2, 1), (WinRect{90, 20, 90, 40}));
    EXPECT_EQ(grid_.MouseCoord(90, 25), (GridCoord{3, 1}));
    EXPECT_EQ(grid_.VisibleColCount(), 5);
}

TEST_F(GridTest, TopRowAndLeftColStayBetweenTheFixedCellsAndTheLastPage) {
    const struct {
        int asked, top;
    } tops[] = {{0, 1}, {-5, 1}, {7, 7}, {15, 15}, {16, 15}, {100, 15}};
    for (const auto& c : tops) {
        grid_.SetTopRow(c.asked);
        EXPECT_EQ(grid_.TopRow(), c.top) << c.asked;
        EXPECT_EQ(grid_.verticalScrollBar()->value(), c.top);
    }
    grid_.SetLeftCol(0);
    EXPECT_EQ(grid_.LeftCol(), 1);
    grid_.SetLeftCol(100);
    EXPECT_EQ(grid_.LeftCol(), 6);  // columns 6..9 fill the 200 pixels beside the fixed one

    // Moving the cursor scrolls by whole cells until the cell is shown whole.
    grid_.SetTopRow(1);
    grid_.SetLeftCol(1);
    grid_.MoveCursorTo(2, 6, true, true);
    EXPECT_EQ(grid_.TopRow(), 2);
    grid_.MoveCursorTo(5, 6, true, false);
    EXPECT_EQ(grid_.LeftCol(), 1);  // not shown when not asked
    grid_.SetRow(1);
    EXPECT_EQ(grid_.TopRow(), 1);
    EXPECT_EQ(grid_.LeftCol(), 2);

    // A larger client area pulls the top row back so that the last page stays filled.
    grid_.show();
    grid_.SetTopRow(15);
    grid_.setGeometry(0, 0, 240, 250);
    EXPECT_EQ(grid_.TopRow(), 9);

    // Fixed counts are lowered when a count drops to them.
    grid_.SetFixedRows(3);
    EXPECT_EQ(grid_.FixedRows(), 3);
    grid_.SetRowCount(3);
    EXPECT_EQ(grid_.FixedRows(), 2);
    EXPECT_EQ(grid_.TopRow(), 2);
    grid_.SetFixedCols(20);
    EXPECT_EQ(grid_.FixedCols(), 9);
}

TEST_F(GridTest, NeverShownGridReportsItsClientSize) {
    for (const bool bars : {false, true}) {
        for (const auto shape : {QFrame::NoFrame, QFrame::StyledPanel}) {
            cuiGrid grid;
            grid.setFrameShape(shape);
            grid.SetScrollBars(bars ? GridScrollBars::Both : GridScrollBars::None);
            grid.setGeometry(10, 10, 300, 200);
            const int width = grid.ClientWidth();
            const int height = grid.ClientHeight();
            if (!bars && shape == QFrame::NoFrame) {
                EXPECT_EQ(width, 300);
                EXPECT_EQ(height, 200);
            }
            if (bars) {
                EXPECT_LT(width, 300 - 2 * grid.frameWidth());
            }
            grid.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(grid.viewport()->width(), width) << bars << " " << shape;
            EXPECT_EQ(grid.viewport()->height(), height) << bars << " " << shape;
        }
    }
}

TEST_F(GridTest, SelectionCheck) {
    // Without a handler every move is allowed.
    grid_.MoveCursorTo(3, 4, true, true);
    EXPECT_EQ(Current(grid_), (GridCoord{3, 4}));

    // A handler that does nothing allows every cell, fixed ones included.
    std::vector<GridCoord> asked;
    grid_.OnSelectCell = [&](cuiGrid& sender, int col, int row, bool&) {
        EXPECT_EQ(&sender, &grid_);
        asked.push_back({col, row});
    };
    for (int row = 0; row < grid_.RowCount(); ++row) {
        for (int col = 0; col < grid_.ColCount(); ++col) {
            if (col == grid_.Col() && row == grid_.Row()) continue;
            EXPECT_TRUE(grid_.MoveCursorTo(col, row, true, false));
            EXPECT_EQ(Current(grid_), (GridCoord{col, row}));
        }
    }
    EXPECT_EQ(asked.size(), 200u);

    // A refusing handler keeps the cursor.
    grid_.MoveCursorTo(2, 2, true, false);
    grid_.OnSelectCell = [](cuiGrid&, int, int, bool& allowed) { allowed = false; };
    EXPECT_FALSE(grid_.MoveCursorTo(5, 5, true, true));
    grid_.SetRow(7);
    grid_.SetCol(4);
    EXPECT_EQ(Current(grid_), (GridCoord{2, 2}));

    // A move made inside the handler ends where that move put it, refused or allowed outside.
    for (const bool allow_outer : {false, true}) {
        grid_.OnSelectCell = nullptr;
        grid_.MoveCursorTo(1, 1, true, false);
        grid_.OnSelectCell = [&](cuiGrid& g, int col, int row, bool& allowed) {
            if (col == 5 && row == 5) {
                EXPECT_TRUE(g.MoveCursorTo(3, 6, true, false));
                allowed = allow_outer;
            }
        };
        EXPECT_FALSE(grid_.MoveCursorTo(5, 5, true, false));
        EXPECT_EQ(Current(grid_), (GridCoord{3, 6})) << allow_outer;
    }

    // Out of the grid: nothing is asked.
    asked.clear();
    grid_.OnSelectCell = [&](cuiGrid&, int col, int row, bool&) { asked.push_back({col, row}); };
    EXPECT_FALSE(grid_.MoveCursorTo(10, 1, true, false));
    EXPECT_FALSE(grid_.MoveCursorTo(1, -1, true, false));
    EXPECT_TRUE(asked.empty());
}

TEST_F(GridTest, EveryMoveRepaintsTheOldAndTheNewCell) {
    std::set<std::pair<int, int>> drawn;
    grid_.OnDrawCell = [&](cuiGrid&, int col, int row, const WinRect&, unsigned) { drawn.insert({col, row}); };
    grid_.show();
    ASSERT_TRUE(PumpEventsUntil([&] { return !drawn.empty(); }, 5000));
    grid_.MoveCursorTo(2, 2, true, false);
    QCoreApplication::processEvents();
    drawn.clear();
    grid_.MoveCursorTo(3, 4, true, false);
    ASSERT_TRUE(PumpEventsUntil([&] { return drawn.size() >= 2; }, 5000));
    EXPECT_TRUE(drawn.count({2, 2}));
    EXPECT_TRUE(drawn.count({3, 4}));
    EXPECT_FALSE(drawn.count({1, 1}));
}

TEST_F(GridTest, APaintDrawsOnlyTheCellsMeetingItsRegion) {
    std::set<std::pair<int, int>> drawn;
    std::set<unsigned> paints;
    grid_.OnDrawCell = [&](cuiGrid& g, int col, int row, const WinRect&, unsigned) {
        drawn.insert({col, row});
        paints.insert(g.PaintSerial());
    };
    grid_.show();
    ASSERT_TRUE(PumpEventsUntil([&] { return !drawn.empty(); }, 5000));
    QCoreApplication::processEvents();
    auto rect_of = [&](int col, int row) {
        const WinRect r = grid_.CellRect(col, row);
        return QRect(r.left, r.top, r.Width(), r.Height());
    };
    // Two cells far apart: the cells inside their bounding rectangle are not drawn.
    drawn.clear();
    paints.clear();
    grid_.viewport()->repaint(QRegion(rect_of(1, 1)) + QRegion(rect_of(4, 6)));
    EXPECT_EQ(drawn, (std::set<std::pair<int, int>>{{1, 1}, {4, 6}}));
    // A part of one cell draws that cell alone; each paint has a number of its own.
    const unsigned first = *paints.begin();
    drawn.clear();
    paints.clear();
    grid_.viewport()->repaint(rect_of(3, 2).adjusted(5, 5, -5, -5));
    EXPECT_EQ(drawn, (std::set<std::pair<int, int>>{{3, 2}}));
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_NE(*paints.begin(), first);
}

TEST_F(GridTest, WheelDirectionAndRows) {
    grid_.MoveCursorTo(3, 5, true, false);
    struct Case {
        std::vector<QPoint> turns;
        int direction;
        int row;
    };
    const Case cases[] = {
        {{{0, 120}}, 1, 4},              // away from the user: up one row
        {{{0, -120}}, 2, 5},             // towards the user: down one row
        {{{0, -60}, {0, -60}}, 2, 6},    // high resolution: summed to one notch
        {{{0, 60}}, 1, 6},               // half a notch moves nothing yet
        {{{0, 60}}, 1, 5},
        {{{120, 0}}, 0, 5},              // sideways only: ignored
        {{{0, 0}}, 2, 5},                // delta 0 records down
        {{{0, 360}}, 1, 2},
        {{{0, 240}}, 1, 1},              // stops at the first scrolling row
    };
    for (const Case& c : cases) {
        Wheel() = 0;
        for (const QPoint& turn : c.turns) SendWheel(turn);
        EXPECT_EQ(Wheel(), c.direction) << c.turns.front().y();
        EXPECT_EQ(grid_.Row(), c.row) << c.turns.front().y();
    }

    // A wheel handler that handles the turn keeps the row; the direction is still recorded.
    int seen_delta = 0;
    grid_.OnMouseWheel = [&](ShiftState, int delta, int, int, bool& handled) {
        seen_delta = delta;
        handled = true;
    };
    Wheel() = 0;
    SendWheel({0, -120});
    EXPECT_EQ(seen_delta, -120);
    EXPECT_EQ(Wheel(), 2);
    EXPECT_EQ(grid_.Row(), 1);

    // A wheel step goes through the selection check.
    grid_.OnMouseWheel = nullptr;
    grid_.OnSelectCell = [](cuiGrid&, int, int, bool& allowed) { allowed = false; };
    SendWheel({0, -120});
    EXPECT_EQ(grid_.Row(), 1);

    // The scroll bars are part of the grid: a turn over them moves the cursor as well.
    grid_.OnSelectCell = nullptr;
    grid_.SetScrollBars(GridScrollBars::Both);
    {
        QScrollBar* bar = grid_.verticalScrollBar();
        const QPointF pos(2, 10);
        QWheelEvent event(pos, bar->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        Wheel() = 0;
        QCoreApplication::sendEvent(bar, &event);
        EXPECT_EQ(Wheel(), 2);
        EXPECT_EQ(grid_.Row(), 2);
        EXPECT_EQ(grid_.TopRow(), 1);
    }

    // No settings store: the turn still works.
    grid_.OnSelectCell = nullptr;
    SetEnviron(nullptr);
    SendWheel({0, -120});
    EXPECT_EQ(grid_.Row(), 3);
}

TEST_F(GridTest, TopLeftHandlerRunsOncePerScroll) {
    int calls = 0;
    grid_.OnTopLeftChanged = [&](cuiGrid& sender) {
        EXPECT_EQ(&sender, &grid_);
        ++calls;
    };
    grid_.SetTopRow(3);
    EXPECT_EQ(calls, 1);
    grid_.SetTopRow(3);
    grid_.SetTopRow(-3);  // clamped to 1: a change
    EXPECT_EQ(calls, 2);
    grid_.verticalScrollBar()->setValue(6);  // the scroll bar moves the rows
    EXPECT_EQ(grid_.TopRow(), 6);
    EXPECT_EQ(calls, 3);
    grid_.SetLeftCol(3);
    EXPECT_EQ(grid_.horizontalScrollBar()->value(), 3);  // the bars still follow
    EXPECT_EQ(calls, 4);
    grid_.MoveCursorTo(2, 18, true, true);  // showing a cell scrolls both ways at once
    EXPECT_EQ(grid_.TopRow(), 14);
    EXPECT_EQ(grid_.LeftCol(), 2);
    EXPECT_EQ(calls, 5);
}

TEST_F(GridTest, NoDrawHandlerPaintsOnlyTheBackground) {
    const QColor background(255, 250, 205);
    grid_.SetColor(background);
    grid_.show();
    const QImage picture = grid_.grab().toImage();
    ASSERT_EQ(picture.size(), QSize(240, 130));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
    }
    EXPECT_EQ(colours, std::set<QRgb>{background.rgb()});
}

TEST_F(GridTest, DrawnGridWithFixedRowsAndColumns) {
    grid_.SetScrollBars(GridScrollBars::Both);
    grid_.setGeometry(0, 0, 320, 200);
    grid_.SetFixedCols(1);
    grid_.SetFixedRows(1);
    grid_.SetColor(Qt::white);
    std::vector<std::pair<GridCoord, unsigned>> states;
    grid_.OnDrawCell = [&](cuiGrid& g, int col, int row, const WinRect& r, unsigned state) {
        QPainter* canvas = g.Canvas();
        ASSERT_NE(canvas, nullptr);
        states.push_back({{col, row}, state});
        const QRect box(r.left, r.top, r.Width(), r.Height());
        const bool fixed = state & gd::kFixed;
        canvas->fillRect(box, fixed ? QColor(212, 208, 200) : (state & gd::kSelected ? QColor(49, 106, 197)
                                                                                      : QColor(Qt::white)));
        canvas->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), QColor(128, 128, 128));
        canvas->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), QColor(128, 128, 128));
        canvas->setPen(state & gd::kSelected ? Qt::white : Qt::black);
        const QString text = fixed ? (row == 0 ? QString("Col %1").arg(col) : QString("Row %1").arg(row))
                                   : QString("%1,%2").arg(col).arg(row);
        canvas->drawText(box, Qt::AlignCenter, text);
    };
    grid_.MoveCursorTo(3, 12, true, true);
    grid_.SetLeftCol(2);
    grid_.show();
    const QImage picture = grid_.grab().toImage();
    picture.save(QString::fromStdString(BinDir()) + "/../tests/sheets_grid.png");
    EXPECT_EQ(grid_.Canvas(), nullptr);

    // The fixed corner, the fixed row over column 2 and the current cell were drawn with their
    // states; columns and rows scrolled off were not.
    auto state_of = [&](GridCoord cell) -> int {
        for (const auto& [c, s] : states) {
            if (c == cell) return static_cast<int>(s);
        }
        return -1;
    };
    EXPECT_EQ(state_of({0, 0}), static_cast<int>(gd::kFixed));
    EXPECT_EQ(state_of({2, 0}), static_cast<int>(gd::kFixed));
    EXPECT_EQ(state_of({0, 12}), static_cast<int>(gd::kFixed));
    EXPECT_EQ(state_of({3, 12}) & static_cast<int>(gd::kSelected), static_cast<int>(gd::kSelected));
    EXPECT_EQ(state_of({1, 12}), -1);
    EXPECT_EQ(state_of({2, 1}), -1);
    // The fixed corner keeps its colour at the top left, the current cell shows highlighted.
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(212, 208, 200));
    const WinRect current = grid_.CellRect(3, 12);
    EXPECT_EQ(picture.pixelColor(current.left + 2, current.top + 2), QColor(49, 106, 197));
}

TEST_F(GridTest, HeldButtonBelowTheGridRunsTheTimedScroll) {
    grid_.show();
    std::vector<unsigned> calls;
    grid_.SetTimedScrollHandler([&](unsigned directions) { calls.push_back(directions); });
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, Centre(2, 3));
    EXPECT_EQ(Current(grid_), (GridCoord{2, 3}));
    SendMove({Centre(2, 3).x(), grid_.ClientHeight() + 10}, Qt::LeftButton);
    ASSERT_TRUE(PumpEventsUntil([&] { return calls.size() >= 2; }, 10000));
    for (const unsigned directions : calls) EXPECT_EQ(directions, sd::kDown);
    QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, {Centre(2, 3).x(), grid_.ClientHeight() + 10});
    const size_t after_release = calls.size();
    PumpEventsUntil([] { return false; }, 3 * TCustomGrid::kScrollTimerMs);
    EXPECT_EQ(calls.size(), after_release);

    // Without the hook the base steps the cursor down while the button is held.
    grid_.SetTimedScrollHandler(nullptr);
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, Centre(2, 3));
    SendMove({Centre(2, 3).x(), grid_.ClientHeight() + 10}, Qt::LeftButton);
    ASSERT_TRUE(PumpEventsUntil([&] { return grid_.Row() >= 5; }, 10000));
    QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, {10, grid_.ClientHeight() + 10});
    EXPECT_EQ(grid_.Col(), 2);
}

TEST_F(GridTest, MouseButtons) {
    grid_.show();
    std::vector<std::pair<MouseButton, ShiftState>> downs;
    grid_.OnMouseDown = [&](MouseButton button, ShiftState shift, int, int) {
        downs.push_back({button, shift});
    };
    int double_clicks = 0;
    grid_.OnDblClick = [&] { ++double_clicks; };

    QTest::mouseClick(Port(), Qt::LeftButton, Qt::NoModifier, Centre(2, 2));
    EXPECT_EQ(Current(grid_), (GridCoord{2, 2}));
    QTest::mouseClick(Port(), Qt::RightButton, Qt::NoModifier, Centre(3, 4));
    EXPECT_EQ(Current(grid_), (GridCoord{2, 2}));  // a right press does not move the cursor
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::NoModifier, Centre(0, 4));
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::NoModifier, Centre(3, 0));
    EXPECT_EQ(Current(grid_), (GridCoord{2, 2}));  // nor does a press on a fixed cell
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].first, MouseButton::Left);
    EXPECT_EQ(downs[1].first, MouseButton::Right);
    // A double click as the window system delivers it: click, press, double-click event,
    // release. The presses move the cursor; the double-click event runs OnDblClick only.
    downs.clear();
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::NoModifier, Centre(3, 3));
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, Centre(3, 3));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(Centre(3, 3)), Port()->mapToGlobal(QPointF(Centre(3, 3))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Port(), &dbl);
    QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, Centre(3, 3));
    EXPECT_EQ(double_clicks, 1);
    EXPECT_EQ(Current(grid_), (GridCoord{3, 3}));
    EXPECT_EQ(downs.size(), 2u);
    EXPECT_EQ(grid_.LastMousePos(), Centre(3, 3));

    // Dragging with the left button held moves the cursor along.
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, Centre(1, 1));
    SendMove(Centre(3, 2), Qt::LeftButton);
    EXPECT_EQ(Current(grid_), (GridCoord{3, 2}));
    QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, Centre(3, 2));
    SendMove(Centre(4, 4), Qt::NoButton);
    EXPECT_EQ(Current(grid_), (GridCoord{3, 2}));
}

TEST_F(GridTest, DraggingAHeaderBorderSizesTheColumn) {
    grid_.show();
    const int border = grid_.CellRect(2, 0).right;  // 140
    auto drag = [&](int from_x, int to_x, int y) {
        QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, {from_x, y});
        SendMove({(from_x + to_x) / 2, y}, Qt::LeftButton);
        SendMove({to_x, y}, Qt::LeftButton);
        QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, {to_x, y});
    };

    // Without column sizing nothing changes.
    drag(border - 1, border + 30, 10);
    EXPECT_EQ(grid_.ColWidth(2), 50);

    grid_.SetOptions(go::kColSizing);
    std::vector<std::pair<int, int>> seen;  // width and scroll range when the event ran
    grid_.OnColWidthsChanged = [&](cuiGrid& g) {
        seen.push_back({g.ColWidth(2), g.horizontalScrollBar()->maximum()});
    };
    drag(border - 1, border + 29, 10);
    EXPECT_EQ(grid_.ColWidth(2), 80);
    EXPECT_EQ(grid_.ColWidth(1), 50);
    ASSERT_FALSE(seen.empty());
    // The base ran first: the scroll range already counts the new width.
    EXPECT_EQ(seen.back(), std::make_pair(80, grid_.horizontalScrollBar()->maximum()));
    EXPECT_EQ(Current(grid_), (GridCoord{1, 1}));

    // A border below the fixed rows is a plain press.
    drag(grid_.CellRect(2, 2).right - 1, grid_.CellRect(2, 2).right + 20, Centre(2, 2).y());
    EXPECT_EQ(grid_.ColWidth(2), 80);
}

TEST(GridKeys, Table) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int down;
        int press;  // 1000: no key press
    };
    const int none = 1000;
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, "", 0x70, none},
        {Qt::Key_F5, Qt::NoModifier, "", 0x74, none},
        {Qt::Key_F12, Qt::ShiftModifier, "", 0x7B, none},
        {Qt::Key_Left, Qt::NoModifier, "", 0x25, none},
        {Qt::Key_Up, Qt::ControlModifier, "", 0x26, none},
        {Qt::Key_Right, Qt::NoModifier, "", 0x27, none},
        {Qt::Key_Down, Qt::NoModifier, "", 0x28, none},
        {Qt::Key_PageUp, Qt::NoModifier, "", 0x21, none},
        {Qt::Key_PageDown, Qt::NoModifier, "", 0x22, none},
        {Qt::Key_End, Qt::NoModifier, "", 0x23, none},
        {Qt::Key_Home, Qt::NoModifier, "", 0x24, none},
        {Qt::Key_Menu, Qt::NoModifier, "", 0x5D, none},
        {Qt::Key_Return, Qt::NoModifier, "\r", 0x0D, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 0x0D, 13},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 0x08, 8},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x1B, 27},
        {Qt::Key_Space, Qt::NoModifier, " ", 0x20, 32},
        {Qt::Key_A, Qt::ControlModifier, "\x01", 0, 1},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a", 0, 26},
        {Qt::Key_1, Qt::ControlModifier, "1", 0, none},
        {Qt::Key_A, Qt::NoModifier, "a", 0, 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 0, 'A'},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, "~", 0, '~'},
        {Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), 0, -23},
        {Qt::Key_degree, Qt::NoModifier, QString(QChar(0xB0)), 0, -80},
        {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), 0, none},  // euro sign
        {Qt::Key_A, Qt::AltModifier, "a", 0, none},
        {Qt::Key_Tab, Qt::NoModifier, "\t", 0, none},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", 0, none},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0x2E, none},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(KeyDownCode(event), c.down) << c.key;
        const auto press = KeyPressByte(event);
        EXPECT_EQ(press ? *press : none, c.press) << c.key;
    }
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton),
              shift::kShift | shift::kCtrl | shift::kLeft);
}

TEST_F(GridTest, KeysReachTheOwner) {
    grid_.show();
    std::vector<std::pair<int, ShiftState>> downs;
    std::vector<int> ups;
    std::vector<int> presses;
    std::set<int> consume;
    grid_.OnKeyDown = [&](int& key, ShiftState shift) {
        downs.push_back({key, shift});
        if (consume.count(key)) key = 0;
    };
    grid_.OnKeyUp = [&](int& key, ShiftState) { ups.push_back(key); };
    grid_.OnKeyPress = [&](int8_t& key) { presses.push_back(key); };

    QTest::keyClick(&grid_, Qt::Key_F5);
    EXPECT_EQ(downs.back().first, 0x74);
    EXPECT_EQ(ups.back(), 0x74);
    QTest::keyClick(&grid_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(presses.back(), 1);
    EXPECT_EQ(downs.back().first, 0x74);  // a letter sends no key down
    QTest::keyClick(&grid_, Qt::Key_Return);
    EXPECT_EQ(downs.back().first, 13);
    EXPECT_EQ(presses.back(), 13);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QCoreApplication::sendEvent(&grid_, &press);
    EXPECT_EQ(presses.back(), -23);

    // A consumed key down sends no key press and leaves the cursor.
    consume = {13, 0x28};
    presses.clear();
    grid_.MoveCursorTo(2, 2, true, false);
    QTest::keyClick(&grid_, Qt::Key_Return);
    QTest::keyClick(&grid_, Qt::Key_Down);
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(Current(grid_), (GridCoord{2, 2}));

    // Keys passed on move the cursor through the base.
    consume.clear();
    QTest::keyClick(&grid_, Qt::Key_Down);
    QTest::keyClick(&grid_, Qt::Key_Right);
    EXPECT_EQ(Current(grid_), (GridCoord{3, 3}));
    QTest::keyClick(&grid_, Qt::Key_PageDown);
    EXPECT_EQ(grid_.Row(), 8);
    QTest::keyClick(&grid_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Current(grid_), (GridCoord{1, 1}));
    QTest::keyClick(&grid_, Qt::Key_Up);
    EXPECT_EQ(Current(grid_), (GridCoord{1, 1}));
    EXPECT_EQ(downs.back().second, 0u);
    QTest::keyClick(&grid_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Current(grid_), (GridCoord{9, 19}));
    EXPECT_EQ(downs.back().second, shift::kCtrl);

    EXPECT_FALSE(grid_.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(GridTest, KeyboardContextMenuOnlyWhileAutoPopupIsOn) {
    grid_.show();
    QMenu menu;
    menu.addAction("Item");
    grid_.SetPopupMenu(&menu);
    int consumed_f10 = 0;
    grid_.OnKeyDown = [&](int& key, ShiftState) {
        if (consumed_f10 && key == 0x79) key = 0;
    };
    struct Case {
        bool auto_popup;
        std::function<void()> request;
        bool shown;
    };
    auto mouse_request = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 30), Port()->mapToGlobal(QPoint(50, 30)));
        QCoreApplication::sendEvent(Port(), &event);
    };
    auto menu_key = [&] { QTest::keyClick(&grid_, Qt::Key_Menu); };
    auto shift_f10 = [&] { QTest::keyClick(&grid_, Qt::Key_F10, Qt::ShiftModifier); };
    const Case cases[] = {
        {false, menu_key, false},  {true, menu_key, true},        {true, shift_f10, true},
        {false, shift_f10, false}, {true, mouse_request, false},
    };
    for (const Case& c : cases) {
        grid_.SetAutoPopup(c.auto_popup);
        c.request();
        EXPECT_EQ(menu.isVisible(), c.shown) << c.auto_popup;
        menu.hide();
    }
    // A key-up handler may turn the auto pop-up on: the menu key asks once it is released.
    grid_.SetAutoPopup(false);
    grid_.OnKeyUp = [&](int&, ShiftState) { grid_.SetAutoPopup(true); };
    menu_key();
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    // Shift+F10 taken by the key-down handler opens nothing.
    consumed_f10 = 1;
    shift_f10();
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(GridTest, FocusHooksLeaveOutPopupMenus) {
    std::vector<std::string> log;
    grid_.SetFocusInHandler([&] { log.push_back("in"); });
    grid_.SetFocusOutHandler([&] { log.push_back("out"); });
    for (const auto& [type, reason] : {std::pair{QEvent::FocusIn, Qt::OtherFocusReason},
                                       std::pair{QEvent::FocusOut, Qt::PopupFocusReason},
                                       std::pair{QEvent::FocusIn, Qt::PopupFocusReason},
                                       std::pair{QEvent::FocusOut, Qt::TabFocusReason}}) {
        QFocusEvent event(type, reason);
        QCoreApplication::sendEvent(&grid_, &event);
    }
    // A pop-up menu's run does not count as leaving the grid.
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));
}

// Exposes the edit operations, which the grid itself never calls (it does not edit in place).
class EditProbe : public cuiGrid {
public:
    using cuiGrid::GetEditMask;
    using cuiGrid::GetEditText;
    using cuiGrid::SetEditText;
};

TEST(GridEvents, EditTextsAndMoves) {
    EditProbe grid;
    EXPECT_EQ(grid.GetEditMask(1, 1), "");
    EXPECT_EQ(grid.GetEditText(1, 1), "");
    grid.SetEditText(1, 1, "x");  // no handler: nothing happens
    std::string stored;
    grid.OnGetEditMask = [](cuiGrid&, int col, int row, std::string& text) {
        EXPECT_TRUE(text.empty());
        text = "mask " + std::to_string(col) + std::to_string(row);
    };
    grid.OnGetEditText = [](cuiGrid&, int, int, std::string& text) {
        EXPECT_TRUE(text.empty());
        text = "text";
    };
    grid.OnSetEditText = [&](cuiGrid&, int col, int, const std::string& text) {
        stored = text + std::to_string(col);
    };
    EXPECT_EQ(grid.GetEditMask(2, 3), "mask 23");
    EXPECT_EQ(grid.GetEditText(2, 3), "text");
    grid.SetEditText(4, 1, "abc");
    EXPECT_EQ(stored, "abc4");

    std::vector<std::pair<int, int>> moves;
    grid.OnColumnMoved = [&](cuiGrid&, int from, int to) { moves.push_back({from, to}); };
    grid.OnRowMoved = [&](cuiGrid&, int from, int to) { moves.push_back({-from, -to}); };
    grid.SetColWidth(1, 11);
    grid.MoveColumn(1, 3);
    grid.MoveRow(2, 1);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}, {-2, -1}}));
    EXPECT_EQ(grid.ColWidth(3), 11);
    EXPECT_EQ(grid.ColWidth(1), 64);
}

}  // namespace
