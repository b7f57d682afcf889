/*
 * Works out page geometry in whole pixels: the printable area, the room inside the frame, how a
 * grid falls into pages and where each cell of a page lies. The split functions count only
 * non-fixed columns and rows, and WalkPageCells lays the fixed ones out again on each page it
 * walks. No state is kept between calls; only FitPageToRecord changes the grid it is given.
 */
#include "tools/printlayout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/textutil.h"

namespace {

constexpr double kInchPerMm = 0.03937007874015748;
// A bound on the passes of the fitting loops; each pass moves at least one pixel, so only a
// grid of absurd size would reach it.
constexpr int kMaxFitPasses = 100000;

// Field `n` counts from 0. The whole field must be one integer once blanks and a leading plus are
// dropped, so "+5" gives 5 while "12.5", "5mm" and a number too large for int give 0.
int MarginField(std::string_view line, int n) {
    std::optional<std::string> field = ExtractField(line, ',', n);
    if (!field) return 0;
    TrimBlanks(*field);
    int value = 0;
    const char* first = field->data();
    const char* last = first + field->size();
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return 0;
    return value;
}

int Trunc(double v) {
    return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Adds from `from` up to but not including `to`, cut to the vector's bounds, in 64 bits so that
// the total saturates instead of overflowing.
int Sum(const std::vector<int>& values, int from, int to) {
    int64_t s = 0;
    for (int i = std::max(0, from); i < to && i < static_cast<int>(values.size()); ++i) s += values[i];
    return static_cast<int>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

bool InPage(int i, int fixed, int first, int count) {
    return i < fixed || (i >= first && i < first + count);
}

}  // namespace

WinRect PrintableRect(std::string_view margins, int dpi, int page_width, int page_height) {
    auto inset = [dpi](int mm) { return static_cast<double>(int64_t(mm) * dpi) * kInchPerMm; };
    // Right and bottom are truncated after the subtraction: 10 mm at 600 dpi is 236.2 pixels, so a
    // page 5100 wide ends at 4863, not 4864.
    return {Trunc(inset(MarginField(margins, 0))), Trunc(inset(MarginField(margins, 1))),
            Trunc(page_width - inset(MarginField(margins, 2))), Trunc(page_height - inset(MarginField(margins, 3)))};
}

int FrameRuleWidth(int a) {
    return Trunc(0.1 * a + 1.0);
}

WinRect FrameCellArea(const WinRect& margins, int a) {
    const int b = FrameRuleWidth(a);
    WinRect r = margins;
    r.top += a + b + 5 * b;
    r.bottom -= a + b + 5 * b;
    return r;
}

std::vector<int> SplitPageColumns(const PageGrid& grid, int width) {
    std::vector<int> pages;
    const int cols = static_cast<int>(grid.widths.size());
    const int fixed_width = Sum(grid.widths, 0, grid.fixed_cols);
    for (int s = std::max(0, grid.fixed_cols); s < cols;) {
        int64_t acc = fixed_width;
        int last = 0;
        int i = 0;
        for (; s + i < cols; ++i) {
            acc += grid.widths[s + i];
            const bool break_point = grid.break_before.empty() || grid.break_before[s + i];
            // Noted before the width test, so the column that overflows can itself begin the next
            // page. With widths of 40, `width` 100 and no fixed columns, the third column reaches
            // 120 and `last` is 2, the count of columns before it; if only that column may not
            // break, `last` stays 1.
            if (break_point) last = i;
            if (last > 0 && acc > width) break;
        }
        if (s + i >= cols) last = cols - s;
        const int n = std::max(1, last);
        pages.push_back(n);
        s += n;
    }
    return pages;
}

std::vector<int> SplitPageRows(const PageGrid& grid, int height) {
    std::vector<int> pages;
    const int rows = static_cast<int>(grid.heights.size());
    const int fixed_height = Sum(grid.heights, 0, grid.fixed_rows);
    for (int s = std::max(0, grid.fixed_rows); s < rows;) {
        int64_t acc = fixed_height;
        int i = 0;
        for (; s + i < rows; ++i) {
            acc += grid.heights[s + i];
            // The first row is taken whatever its height, which keeps `s` advancing. Heights 50,
            // 130 and 30 with 100 available give three pages of one row.
            if (i > 0 && acc > height) break;
        }
        const int n = std::max(1, i);
        pages.push_back(n);
        s += n;
    }
    return pages;
}

WinRect WalkPageCells(const PageGrid& grid, const WinRect& area, const PageCells& page,
                      const std::function<void(int col, int row, const WinRect& rect)>& cell) {
    WinRect out{area.left, area.top, area.left, area.top};
    int y = area.top;
    for (int r = 0; r < static_cast<int>(grid.heights.size()); ++r) {
        if (!InPage(r, grid.fixed_rows, page.first_row, page.row_count)) continue;
        const int bottom = y + grid.heights[r];
        int x = area.left;
        for (int c = 0; c < static_cast<int>(grid.widths.size()); ++c) {
            if (!InPage(c, grid.fixed_cols, page.first_col, page.col_count)) continue;
            const WinRect rect{x, y, x + grid.widths[c], bottom};
            if (cell) cell(c, r, rect);
            x = rect.right;
        }
        out.right = x;
        out.bottom = bottom;
        y = bottom;
    }
    return out;
}

WinRect ToPreviewRect(const WinRect& rect, int preview_dpi, int printer_dpi) {
    if (printer_dpi <= 0) return {};
    auto to = [&](int v) { return static_cast<int>(int64_t(v) * preview_dpi / printer_dpi); };
    return {to(rect.left), to(rect.top), to(rect.right), to(rect.bottom)};
}

void FitPageToRecord(PageGrid& grid, const PageCells& page, const WinRect& record, const WinRect& margins,
                     const WinRect& measured) {
    auto change = [](int& value, int step, bool shrink) {
        value = shrink ? std::max(1, value - step) : value + step;
    };
    // Columns.
    const int col_end = std::min<int>(page.first_col + page.col_count, static_cast<int>(grid.widths.size()));
    const bool wider = record.right < measured.right;
    int64_t d = std::abs(int64_t(record.right) - measured.right);
    // A tenth of the gap between the record's right edge and the margin is tolerated: with edges
    // at 400 and 430 and the margin at 500, 30 - 10 = 20 pixels remain to be taken off.
    if (wider) d -= (int64_t(margins.right) - record.right) / 10;
    for (int pass = 0; d > 0 && pass < kMaxFitPasses; ++pass) {
        const int64_t sum = Sum(grid.widths, page.first_col, col_end);
        if (record.right > sum) break;
        const int64_t divisor = sum == 0 ? 1 : sum;
        bool changed = false;
        for (int c = std::max(0, page.first_col); c < col_end; ++c) {
            // Each share follows the column's width and what is left of `d`: widths 100 and 300
            // with `d` 20 lose 5, then 300 * 15 / 400 = 11. The minimum of 1 keeps `d` falling
            // when a share rounds down to 0.
            const int step = static_cast<int>(std::clamp<int64_t>(grid.widths[c] * d / divisor, 1, INT32_MAX / 2));
            if (d > 0 && grid.widths[c] > 0) {
                change(grid.widths[c], step, wider);
                d -= step;
                changed = true;
            }
        }
        if (!changed) break;
    }
    // Rows.
    const int row_end = std::min<int>(page.first_row + page.row_count, static_cast<int>(grid.heights.size()));
    // Also keeps the division by the row count below from dividing by zero.
    if (page.row_count <= 0 || row_end <= page.first_row) return;
    const bool taller = record.bottom < measured.bottom;
    d = std::abs(int64_t(record.bottom) - measured.bottom);
    // Rows share alike, and the last step may overshoot: 7 pixels over three visible rows is a
    // step of 2, applied four times.
    const int step = static_cast<int>(std::clamp<int64_t>(d / page.row_count, 1, INT32_MAX / 2));
    for (int pass = 0; d > 0 && pass < kMaxFitPasses; ++pass) {
        bool changed = false;
        for (int r = std::max(0, page.first_row); r < row_end; ++r) {
            if (d > 0 && grid.heights[r] > 0) {
                change(grid.heights[r], step, taller);
                d -= step;
                changed = true;
            }
        }
        if (!changed) break;
    }
}
