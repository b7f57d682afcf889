// The arithmetic of the page printer, free of printers and widgets so that it can be tested on
// plain numbers: the printable rectangle from the margins in millimetres, the frame around the
// cells, the split of a sheet's grid into page columns and page rows, the walk over the cells of
// one page, the conversion of printer pixels to preview pixels and the fitting of a preview
// page's grid to the cell rectangle the printer measured.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/workarea.h"

// The printable rectangle: `margins` holds four comma-separated numbers, in millimetres (left,
// top, right, bottom); a missing or unreadable number counts as 0. Each margin becomes
// trunc(mm * dpi / 25.4) pixels, right and bottom taken from the page's width and height.
WinRect PrintableRect(std::string_view margins, int dpi, int page_width, int page_height);

// The width of the frame's rules for a line height `a`: trunc(0.1 * a + 1).
int FrameRuleWidth(int a);
// The rectangle left for the cells inside `margins` once the frame (title line, rule, maker's
// line, rule, with their gaps) with line height `a` is taken off.
WinRect FrameCellArea(const WinRect& margins, int a);

// The grid of a sheet as the page printer sees it.
struct PageGrid {
    std::vector<int> widths;   // every column
    std::vector<int> heights;  // every row
    int fixed_cols = 0;
    int fixed_rows = 0;
    // Per column: it may begin a page column (none of its cells in the fixed rows continues
    // the cell on its left). Empty: every column may.
    std::vector<bool> break_before;
};

// The page columns: the counts of non-fixed columns of each page column, left to right. A page
// column ends before the first break point whose column no longer fits `width` (the fixed
// columns included); it holds at least one column and may exceed `width` when no break point
// comes earlier.
std::vector<int> SplitPageColumns(const PageGrid& grid, int width);
// The page rows: the counts of non-fixed rows of each page row, top to bottom. At least one row
// each; a row taller than `height` forms a page row of its own.
std::vector<int> SplitPageRows(const PageGrid& grid, int height);

// One page: its first non-fixed column and row and how many of each it holds.
struct PageCells {
    int first_col = 0;
    int first_row = 0;
    int col_count = 0;
    int row_count = 0;
};

// Walks the cells of one page from the area's top-left corner: the fixed rows and the page's
// rows, each holding the fixed columns and the page's columns; `cell` (when given) gets every
// cell's column, row and rectangle. Returns the area's left and top with the right edge of the
// last cell of the last row and the bottom of the last row.
WinRect WalkPageCells(const PageGrid& grid, const WinRect& area, const PageCells& page,
                      const std::function<void(int col, int row, const WinRect& rect)>& cell = {});

// A printer rectangle in preview pixels: each coordinate times `preview_dpi` over `printer_dpi`,
// truncated.
WinRect ToPreviewRect(const WinRect& rect, int preview_dpi, int printer_dpi);

// Adjusts the widths of the page's columns and the heights of its rows so that the page's cells,
// measured at `measured`, come close to `record` (the cells' rectangle on paper, in preview
// pixels); `margins` is the page's printable rectangle. A hidden column or row (0) is left
// alone, the others stay at least 1; the passes are bounded.
void FitPageToRecord(PageGrid& grid, const PageCells& page, const WinRect& record, const WinRect& margins,
                     const WinRect& measured);
