// The page printer's arithmetic on plain numbers: margins, frame, page split, the walk over a
// page's cells, preview pixels and the fitting of a preview page.
#include <gtest/gtest.h>

#include "tools/printlayout.h"

namespace {

PageGrid Columns(std::vector<int> widths, int fixed, std::vector<bool> breaks = {}) {
    PageGrid g;
    g.widths = std::move(widths);
    g.fixed_cols = fixed;
    g.break_before = std::move(breaks);
    return g;
}

PageGrid Rows(std::vector<int> heights, int fixed) {
    PageGrid g;
    g.heights = std::move(heights);
    g.fixed_rows = fixed;
    return g;
}

}  // namespace

TEST(PrintLayout, PrintableRectFromMarginsInMillimetres) {
    struct Case {
        const char* margins;
        int dpi, width, height;
        WinRect expected;
    };
    const Case cases[] = {
        // 10 mm at 600 dpi is 236.2 pixels: 236 from the left and top, the page size - 236.2
        // truncated from the right and bottom.
        {"10,10,10,10", 600, 4961, 7016, {236, 236, 4961 - 237, 7016 - 237}},
        {" 5 , 0 ,20, 3", 300, 2480, 3508, {59, 0, 2480 - 237, 3508 - 36}},
        // Missing or unreadable numbers count as 0 mm.
        {"10,10", 600, 4961, 7016, {236, 236, 4961, 7016}},
        {"x,10mm,,7", 600, 4961, 7016, {0, 0, 4961, 7016 - 166}},
        {"", 600, 1000, 1000, {0, 0, 1000, 1000}},
        // Margins wider than the page leave an empty rectangle.
        {"200,0,200,0", 600, 4961, 7016, {4724, 0, 236, 7016}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableRect(c.margins, c.dpi, c.width, c.height), c.expected) << c.margins;
    }
}

TEST(PrintLayout, FrameTakesTitleAndMakerLinesWithTheirRules) {
    // a = 50: b = 6; the title line, the rule and five rules' gap above, the same below.
    EXPECT_EQ(FrameRuleWidth(50), 6);
    EXPECT_EQ(FrameCellArea({236, 236, 4724, 6779}, 50), (WinRect{236, 236 + 86, 4724, 6779 - 86}));
    EXPECT_EQ(FrameRuleWidth(0), 1);
    EXPECT_EQ(FrameCellArea({0, 0, 100, 100}, 13), (WinRect{0, 13 + 2 + 10, 100, 100 - 25}));
}

TEST(PrintLayout, PageColumnsBreakOnlyBeforeColumnsThatBeginAHeader) {
    struct Case {
        const char* what;
        PageGrid grid;
        int width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"three columns, two fit beside the fixed one", Columns({10, 40, 40, 40}, 1), 100, {2, 1}},
        {"the second and third columns form one header", Columns({10, 40, 40, 40}, 1, {true, true, true, false}), 100,
         {1, 2}},
        {"everything fits", Columns({10, 20, 20, 20}, 1), 100, {3}},
        {"a column wider than the area alone", Columns({10, 500, 20}, 1), 100, {1, 1}},
        {"a header wider than the area stays whole", Columns({10, 60, 60, 60}, 1, {true, true, false, false}), 100,
         {3}},
        {"no fixed columns", Columns({60, 60, 60}, 0), 100, {1, 1, 1}},
        {"only fixed columns", Columns({10, 10}, 2), 100, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitPageColumns(c.grid, c.width), c.expected) << c.what;
}

TEST(PrintLayout, PageRowsHoldAtLeastOneRow) {
    struct Case {
        const char* what;
        PageGrid grid;
        int height;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"title row and five rows, two fit", Rows({10, 40, 40, 40, 40, 40}, 1), 100, {2, 2, 1}},
        {"a row taller than the area alone", Rows({10, 20, 500, 20}, 1), 100, {1, 1, 1}},
        {"everything fits", Rows({10, 20, 20}, 1), 100, {2}},
        {"no rows below the title", Rows({10}, 1), 100, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitPageRows(c.grid, c.height), c.expected) << c.what;
}

TEST(PrintLayout, WalkTakesFixedAndPageCellsFromTheAreaCorner) {
    PageGrid g = Columns({10, 20, 30, 40}, 1);
    g.heights = {5, 6, 7, 8};
    g.fixed_rows = 1;
    std::vector<std::pair<int, int>> cells;
    std::vector<WinRect> rects;
    const WinRect covered = WalkPageCells(g, {100, 200, 1000, 1000}, {2, 2, 2, 1}, [&](int c, int r, const WinRect& rc) {
        cells.emplace_back(c, r);
        rects.push_back(rc);
    });
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {2, 0}, {3, 0}, {0, 2}, {2, 2}, {3, 2}};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(rects[4], (WinRect{110, 205, 140, 212}));
    EXPECT_EQ(covered, (WinRect{100, 200, 180, 212}));
    // A page past the grid covers the fixed cells only.
    EXPECT_EQ(WalkPageCells(g, {0, 0, 9, 9}, {9, 9, 3, 3}), (WinRect{0, 0, 10, 5}));
}

TEST(PrintLayout, PreviewRectScalesPrinterPixels) {
    EXPECT_EQ(ToPreviewRect({0, 0, 4961, 7016}, 96, 600), (WinRect{0, 0, 793, 1122}));
    EXPECT_EQ(ToPreviewRect({236, 236, 4724, 6779}, 96, 600), (WinRect{37, 37, 755, 1084}));
    EXPECT_EQ(ToPreviewRect({1, 2, 3, 4}, 96, 0), WinRect{});
}

TEST(PrintLayout, FitPageToRecordMovesTheGridTowardsThePrintedCells) {
    struct Case {
        const char* what;
        WinRect record, measured;
        std::vector<int> widths, heights;
    };
    // Fixed column 0 and row 0; the page holds columns 1..3 and rows 1..2. Margins right 700.
    const Case cases[] = {
        // Wider by 90, less a tenth of the 100 between the record and the margin: 80 to take.
        // 26, 18 and 12 come off in the first pass (each step in proportion to what is left);
        // then the columns' sum (544) is below the record's right edge and the phase ends.
        // Taller by 20: 10 off each row.
        {"wider and taller", {0, 0, 600, 300}, {0, 0, 690, 320}, {50, 174, 182, 188}, {30, 90, 90}},
        // Narrower by 30: 10, 6, 4, then 3, 2, 1, then 1, 1, 1, then 1 added; shorter by 6:
        // 3 added to each row.
        {"narrower and shorter", {0, 0, 600, 300}, {0, 0, 570, 294}, {50, 215, 209, 206}, {30, 103, 103}},
        {"already right", {0, 0, 600, 300}, {0, 0, 600, 300}, {50, 200, 200, 200}, {30, 100, 100}},
    };
    for (const Case& c : cases) {
        PageGrid g;
        g.widths = {50, 200, 200, 200};
        g.heights = {30, 100, 100};
        g.fixed_cols = 1;
        g.fixed_rows = 1;
        FitPageToRecord(g, {1, 1, 3, 2}, c.record, {0, 0, 700, 400}, c.measured);
        EXPECT_EQ(g.widths, c.widths) << c.what;
        EXPECT_EQ(g.heights, c.heights) << c.what;
    }
}

TEST(PrintLayout, FitPageToRecordGuardsEmptyPagesAndTinyCells) {
    PageGrid g;
    g.widths = {50, 1, 0, 1};
    g.heights = {30, 1, 0};
    g.fixed_cols = 1;
    g.fixed_rows = 1;
    // Far wider and taller than the record: positive widths and heights stop at 1, hidden
    // ones stay hidden, and the loops end.
    FitPageToRecord(g, {1, 1, 3, 2}, {0, 0, 1, 1}, {0, 0, 2, 2}, {0, 0, 100000, 100000});
    EXPECT_EQ(g.widths, (std::vector<int>{50, 1, 0, 1}));
    EXPECT_EQ(g.heights, (std::vector<int>{30, 1, 0}));
    // A page without rows leaves the heights.
    FitPageToRecord(g, {1, 1, 3, 0}, {0, 0, 5, 50}, {0, 0, 10, 100}, {0, 0, 5, 10});
    EXPECT_EQ(g.heights, (std::vector<int>{30, 1, 0}));
    // A page past the grid changes nothing.
    FitPageToRecord(g, {9, 9, 3, 3}, {0, 0, 5, 50}, {0, 0, 10, 100}, {0, 0, 50, 10});
    EXPECT_EQ(g.widths, (std::vector<int>{50, 1, 0, 1}));
}
