// Painting the cells of a sheet: background, rules, text and the warning or error mark of
// each cell, on the grid, a printer or a preview image; the tints of the selection; the
// column-width guard and the scroll hook of the grid.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/profilesheet.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "sheets/cuiSheet.h"
#include "sheets/sheetcanvas.h"
#include "sheets/sheeteditor.h"
#include "sheets/sheethost.h"

namespace {

// Limits in pixels that OnGridColWidthsChanged puts on the columns it guards.
constexpr int kMinColWidth = 10;
constexpr int kMaxColWidth = 650;
constexpr TColor kRuleGrey = 0x808080;
constexpr TColor kPrintedCellFill = 0x606060;

// Resolves a system colour through the palette to plain RGB and masks any other colour to its low
// 24 bits, so results can be compared and mixed channel by channel.
TColor FixedColor(TColor colour, const QPalette& palette) {
    if (!IsSystemColor(colour)) return colour & 0xFFFFFFu;
    const QColor c = ToQColor(colour, palette);
    return RgbColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// Each channel of w weighted `wn` and t weighted 1, over `d`, rounded.
TColor Mix(TColor w, TColor t, int wn, int d) {
    // The weights must add up to d (wn + 1 == d), or a channel could leave 0..255. With w = 255, t
    // = 0, wn = 3 and d = 4 it gives (765 + 0 + 2) / 4 = 191.
    auto ch = [&](uint8_t a, uint8_t b) { return uint8_t((wn * a + b + d / 2) / d); };
    return RgbColor(ch(ColorRed(w), ColorRed(t)), ch(ColorGreen(w), ColorGreen(t)), ch(ColorBlue(w), ColorBlue(t)));
}

// Compares the colour value itself, not its palette colour: clWindow counts as white even when the
// palette's window colour is dark.
bool IsPlainWhite(TColor c) {
    return c == clWindow || c == clWhite;
}

// Calls `fn` with each line of a text split at line feeds; none for an empty text.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    // Without this test the loop would report one empty line. A trailing line feed does give an
    // empty last line: "a\n" yields "a" and "".
    if (text.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            fn(text.substr(start));
            return;
        }
        fn(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// Cuts toward zero; callers add 0.5 first so that positive positions round to the nearest pixel.
int Trunc(double v) {
    return static_cast<int>(v);
}

}  // namespace

// Keeps the two resolved colours beside the tints made from them, so CheckSystemColors can tell
// when the palette has moved on.
void cuiSheet::UpdateSelectionColors() {
    const QPalette palette = grid_ ? grid_->palette() : QGuiApplication::palette();
    sys_window_ = FixedColor(clWindow, palette);
    sys_text_ = FixedColor(clWindowText, palette);
    light_tint_ = Mix(sys_window_, sys_text_, 7, 8);
    tint_ = Mix(sys_window_, sys_text_, 3, 4);
    tints_made_ = true;
}

// Called for each painted cell, so the tints are remade only on first use or after a change of the
// window or text colour.
void cuiSheet::CheckSystemColors() {
    const QPalette palette = grid_ ? grid_->palette() : QGuiApplication::palette();
    if (!tints_made_ || FixedColor(clWindow, palette) != sys_window_ || FixedColor(clWindowText, palette) != sys_text_)
        UpdateSelectionColors();
}

void cuiSheet::DrawRadioPictureMark(int col, int row) {
    // A capsule of its own: DrawCell calls this while work_capsule_ may hold the cell being
    // painted.
    cmcCellCapsule capsule;
    FillCapsule(col, row, capsule);
    TheSheetHost().MarkRadioPicture(capsule);
}

// Paints column k0 of row l inside r. Order matters: fill, rules, font, handler (which may replace
// the text and ask for a mark), text, then the mark, whose place can depend on where the text
// ended.
void cuiSheet::DrawCell(cuiGrid&, int k0, int l, const WinRect& r, unsigned) {
    if (cells_.empty() || building_ || !grid_) return;
    // Hidden columns and rows have no size and nothing to paint.
    if (grid_->ColWidth(k0) < 1 || grid_->RowHeight(l) < 1) return;
    const bool printing = printer_ != nullptr;
    // A set paint_canvas_ takes the place of the grid's own painter.
    SheetCanvas* canvas = paint_canvas_;
    std::shared_ptr<QtSheetCanvas> grid_canvas;
    if (!canvas) {
        QPainter* painter = grid_->Canvas();
        if (!painter) return;
        // One canvas serves every cell of a grid paint. The cell keeps its own reference: a
        // paint started from inside this cell replaces the sheet's canvas, not this one.
        GridPaintCanvas& held = grid_paint_canvas_;
        // The serial is compared as well as the painter, since a later paint may use a painter at
        // the same address.
        if (!held.canvas || held.painter != painter || held.serial != grid_->PaintSerial()) {
            held.canvas = std::make_shared<QtSheetCanvas>(*painter, grid_->viewport(), grid_->palette());
            held.painter = painter;
            held.serial = grid_->PaintSerial();
        }
        grid_canvas = held.canvas;
        // The canvas is shared between cells, so the pen position left by the previous cell is
        // dropped.
        grid_canvas->MoveTo(0, 0);
        canvas = grid_canvas.get();
    }
    const bool focused = grid_->hasFocus();
    const bool chooser = (flags_ & kChooser) != 0;
    // Brush colour and clear state are put back at the end, because the next cell may draw on this
    // same canvas.
    const TColor saved_brush = canvas->BrushColor();
    const bool saved_clear = canvas->BrushClear();
    CheckSystemColors();
    indEnviron* env = Environ();
    const int cols = grid_->ColCount();

    // A right rule only toward a visible column that does not continue this cell.
    bool right_rule = false;
    // Hidden columns are skipped. If no visible column follows, right_rule stays false and the
    // last visible column gets no right rule.
    for (int c = k0 + 1; c < cols; ++c)
        if (grid_->ColWidth(c) > 0) {
            right_rule = !GetCellAt(c, l).JoinLeft;
            break;
        }

    // The span: continued cells to the right join it; a continued cell paints its owner.
    int k = k0;
    // r stays the cell's own rectangle, for fill, rules and mark; s grows to the whole span, for
    // the text. Example: columns 2, 3 and 4 are 50, 40 and 30 wide, and 3 and 4 have JoinLeft.
    // Painting column 3 at 100..140 gives s = 50..170 and k = 2, so each column draws its share of
    // one text.
    WinRect s = r;
    for (int c = k0 + 1; c < cols && GetCellAt(c, l).JoinLeft; ++c) s.right += grid_->ColWidth(c);
    if (GetCellAt(k0, l).JoinLeft)
        for (int c = k0 - 1; c >= 0; --c) {
            s.left -= grid_->ColWidth(c);
            if (!GetCellAt(c, l).JoinLeft) {
                k = c;
                break;
            }
        }
    const cmcCellObj& cell = GetCellAt(k, l);

    // A FollowLeft cell in the current row can also show as selected through its owner. The search
    // gets a copy of k, so k still names the cell whose text is drawn.
    bool selected = IsCellMarked(k0, l);
    if (!selected && cell.FollowLeft && l == grid_->Row()) {
        int owner = k;
        selected = FindOwnerCell(owner, l);
    }
    std::string_view text = cell.GetCaption();
    // The handler's text, kept apart from the shared capsule (the hooks below may paint).
    std::string answered;

    // Background over the cell's own rectangle.
    bool inverse = false, highlight = false, on_tint = false;
    // In print, white cells are left unfilled; any other colour becomes one dark fill with white
    // text and rules.
    if (printing) {
        if (!IsPlainWhite(cell.Color)) {
            inverse = true;
            canvas->SetBrushColor(kPrintedCellFill);
            canvas->FillRect(r);
        }
    } else if (selected && !(editor_ && editor_->isVisible())) {
        // The full highlight needs the focus or a chooser sheet; otherwise the grey tint is used.
        // While the editor is visible this branch is skipped and the cell keeps its ordinary
        // background.
        TColor bg = tint_;
        if (focused || chooser) {
            bg = clHighlight;
            highlight = true;
        } else {
            on_tint = true;
        }
        if (env && env->View.WheelDirection != 0) {
            // Cleared before posting, so the other selected cells of this paint don't post help
            // and memo again.
            env->View.WheelDirection = 0;
            const int mode = env->View.ProfileSheetMode;
            if (mode == 0 || mode == 1 || (mode == 2 && IsProfileSheet(key_))) {
                PostCellHelp(grid_->Col(), grid_->Row());
                PostCellMemo(grid_->Col(), grid_->Row());
            }
            DrawRadioPictureMark(grid_->Col(), grid_->Row());
        }
        // This cell never looks selected: white fill and ordinary text colour.
        if (cell.CellId == cells::CL_CloneInfo_Dummy) {
            bg = clWhite;
            highlight = on_tint = false;
        }
        canvas->SetBrushColor(bg);
        canvas->FillRect(r);
    } else {
        TColor bg = cell.Color;
        // Tints the rest of the current row, leaving out fixed columns. Columns right of column 3
        // keep their own colour when column 3 holds one of the two ids below.
        if ((flags_ & kColorSelectLine) && l == grid_->Row() && k >= grid_->FixedCols() && !chooser) {
            bool own = false;
            if (k0 > 3 && cols > 3) {
                const int id3 = GetCellAt(3, l).CellId;
                own = id3 == cells::CL_Menu_Display_Type || id3 == cells::CL_ScramEnc_Encryption_Option_Visible;
            }
            if (!own) bg = light_tint_;
        }
        canvas->SetBrushColor(bg);
        canvas->FillRect(r);
    }

    // Rules.
    canvas->SetBrushColor(printing ? (inverse ? clWhite : clBlack) : (IsPlainWhite(cell.Color) ? kRuleGrey : clWhite));
    if (cell.LineBottom) canvas->FillRect({r.left, r.bottom - 1, r.right, r.bottom});
    if (cell.LineTop) canvas->FillRect({r.left, r.top, r.right, r.top + 1});
    if (right_rule) {
        if (cell.RightBar == 1) canvas->FillRect({r.right - 1, r.top, r.right, r.bottom});
        // RightBar 2 is a short tick over the lower three tenths: in a row 20 high it starts 14
        // below the top.
        if (cell.RightBar == 2) canvas->FillRect({r.right - 1, r.top + 7 * (r.bottom - r.top) / 10, r.right, r.bottom});
    }

    TFont font = GetCellFont(cell);
    if (highlight) font.color = clHighlightText;
    // Set before the handler runs: the handler receives this canvas, and the text colour step
    // below reads the font colour back from it.
    canvas->SetFont(font);

    bool asked = false;
    // Cells without an id are not asked; they show their caption and get no mark.
    if (cell.CellId != cells::kNoCellId && handler_) {
        cmcCellCapsule& w = *work_capsule_;
        // One capsule serves all cells, so values of the previous cell must be cleared before this
        // one is described.
        w.Reset();
        w.Answer = origin_capsule_.get();
        w.Cell = &cell;
        w.Canvas = canvas;
        w.CellRect = s;
        w.IsCurrent = selected ? 1 : 0;
        w.IsPrinting = printing ? 1 : 0;
        // The cells of one grid paint share what the engine reads for them (the row's record,
        // the ranges of the lists on show).
        std::optional<cells::PaintScope> share;
        // Grid paints only: a printer or preview canvas has no paint serial to share under. The
        // scope ends with this block.
        if (grid_canvas) share.emplace(grid_, grid_->PaintSerial());
        handler_(w, 0);
        answered = w.Text;
        text = answered;
        asked = true;
        if (env && env->View.HelpRefreshPending == 1) {
            // Cleared first, so one request is answered by one cell.
            env->View.HelpRefreshPending = 0;
            PostCellHelp(grid_->Col(), grid_->Row());
            PostCellMemo(grid_->Col(), grid_->Row());
            DrawRadioPictureMark(grid_->Col(), grid_->Row());
        }
    }

    // Text colour.
    if (printing) {
        canvas->SetFontColor(inverse ? clWhite : clBlack);
    } else if (selected && on_tint) {
        // These pale colours would hardly show on the tint, so they are replaced by the window
        // colour.
        const TColor fc = canvas->FontColor();
        if (fc == clBtnFace || fc == tint_ || fc == clSilver || fc == clGrayText) canvas->SetFontColor(clWindow);
    }

    // Text layout.
    const double sc = print_scale_;
    int total_h = 0;
    // The whole block's height is needed before the first line can be placed for centred or bottom
    // alignment.
    ForEachLine(text, [&](std::string_view line) { total_h += canvas->TextHeight(line); });
    int y = 0;
    switch (cell.VAlign) {
        // Example: s from 10 to 30 with total_h 13 gives y = 10 + (21 - 13) / 2 = 14.
        case 1: y = s.top + (s.bottom - s.top + 1 - total_h) / 2; break;
        case 2: y = Trunc(s.bottom + 0.5 - total_h - sc); break;
        default: y = Trunc(s.top + sc + 0.5); break;
    }
    // Left-aligned text starts after a sign that the cell puts at the left edge, not under it.
    int left_text = Trunc(s.left + 4 * sc + 0.5);
    // The mark flags belong to this cell only if the handler was asked. With a mark 16 wide the
    // text starts at least 2 + 16 + 1 = 19 pixels right of r.left.
    if (asked && images_ && (work_capsule_->MarkError || work_capsule_->MarkWarning) && work_capsule_->MarkPos == 1) {
        const int z = MarkSize(r, printing);
        left_text = std::max(left_text, r.left + z / 8 + z + 1);
    }
    // A mark after the text of a cell without text sits at the left margin.
    canvas->MoveTo(left_text, y);
    // Clear brush, so the text does not paint over the background filled above.
    canvas->SetBrushClear(true);
    ForEachLine(text, [&](std::string_view line) {
        const int w = canvas->TextWidth(line);
        int x = 0;
        switch (cell.HAlign) {
            case 1: x = s.left + (s.right - s.left + 1 - w) / 2; break;
            case 2: x = Trunc(s.right + 1.5 - w - 4 * sc); break;
            default: x = left_text; break;
        }
        // A line wider than the span starts at its left edge, so the beginning stays readable and
        // the end is cut.
        x = std::max(x, s.left);
        if (s.left + w + 1 >= s.right) {
            canvas->TextOut(x, y, line, &s);
            // Puts the pen at the span's end, so that a mark placed after the text falls back to
            // the right edge in PaintMark.
            canvas->MoveTo(s.right, y);
        } else {
            canvas->TextOut(x, cell.LineBottom ? y - 1 : y, line);
        }
        y += canvas->TextHeight(line);
    });

    if (asked) {
        cmcCellCapsule& w = *work_capsule_;
        // Drawn last so that it lies over the text. The flags are cleared only afterwards, because
        // PaintMark and MarkSize read them.
        if (images_ && (w.MarkError || w.MarkWarning)) PaintMark(*canvas, r, printing);
        w.MarkWarning = 0;
        w.MarkError = 0;
    }

    canvas->SetBrushColor(saved_brush);
    canvas->SetBrushClear(saved_clear);
    // A following cell takes its selected look from its owner, so it must be repainted along with
    // this one.
    if (k + 1 < cols && GetCellAt(k + 1, l).FollowLeft) grid_->InvalidateCell(k + 1, l);
}

// Valid only while work_capsule_ still holds the cell's mark flags, which choose the picture.
// Printed marks scale with the row height; without images the screen size is 0.
int cuiSheet::MarkSize(const WinRect& r, bool printing) const {
    if (printing) return (r.bottom - r.top) / 2;
    return images_ ? images_->Picture(work_capsule_->MarkError != 0 ? 13 : 12).width() : 0;
}

// Needs images_ to be set, which DrawCell checks. An error wins over a warning when both are
// flagged.
void cuiSheet::PaintMark(SheetCanvas& canvas, const WinRect& r, bool printing) {
    const cmcCellCapsule& w = *work_capsule_;
    const bool error = w.MarkError != 0;
    const QImage picture = images_->Picture(error ? 13 : 12);
    const int z = MarkSize(r, printing);
    const int e = z / 8;
    int mode = w.MarkPos;
    // Position 0 picks the side away from the text: left for right-aligned cells, otherwise after
    // the text.
    if (mode == 0) mode = w.Cell && w.Cell->HAlign == 2 ? 1 : 3;
    const int edge = std::max(r.left, r.right - z - 1);
    int x = edge;
    if (mode == 1) {
        x = r.left + e;
    } else if (mode == 3) {
        const int pen = canvas.PenPos().x;
        // Example: r from 0 to 100 and z = 16 give edge = 83. A pen at 40 puts the mark at 40, a
        // pen at 90 puts it at 83.
        x = pen < r.right - z - 1 ? pen : edge;
    }
    if (!printing) {
        if (!picture.isNull()) canvas.Draw(x, r.bottom - picture.height() - 1, picture);
        return;
    }
    // Printed marks are drawn as polygons sized from z instead of the picture. Points are given
    // from the mark's top left corner, and the helper moves them to the canvas.
    const int ox = x, oy = r.bottom - z - e, h = z / 2;
    auto at = [&](std::initializer_list<CellPoint> points) {
        std::vector<CellPoint> out;
        for (const CellPoint& p : points) out.push_back({ox + p.x, oy + p.y});
        return out;
    };
    if (error) {
        // Outline of a diagonal cross, clockwise from the top left arm; e sets the thickness of
        // the arms.
        const auto cross = at({{e, 0}, {h, h - e}, {z - 1 - e, 0}, {z - 1, e}, {h + e, h}, {z - 1, z - 1 - e},
                               {z - 1 - e, z - 1}, {h, h + e}, {e, z - 1}, {0, z - 1 - e}, {h - e, h}, {0, e}});
        canvas.Polygon(cross, 1, clBlack, clBlack);
        return;
    }
    // White triangle with an exclamation mark of a tapering bar and a dot. For z = 40 the bar runs
    // from 13 to 26 and the dot from 30 to 36 below the top.
    canvas.Polygon(at({{h, 0}, {z - 1, z - 1}, {0, z - 1}}), z / 16 + 1, clBlack, clWhite);
    canvas.Polygon(at({{h - e, z / 3}, {h + e, z / 3}, {h + z / 10, 2 * z / 3}, {h - z / 10, 2 * z / 3}}), 1, clBlack,
                   clBlack);
    canvas.Polygon(at({{h - z / 10, 3 * z / 4},
                       {h + z / 10, 3 * z / 4},
                       {h + z / 10, 3 * z / 4 + z / 6},
                       {h - z / 10, 3 * z / 4 + z / 6}}),
                   1, clBlack, clBlack);
}

void cuiSheet::OnGridColWidthsChanged(cuiGrid& grid) {
    if (cells_.empty()) return;
    int upper = kMaxColWidth;
    if (!loading_col_widths_) {
        int fixed = 0;
        for (int c = 0; c < grid.FixedCols(); ++c) fixed += grid.ColWidth(c);
        // Outside loading, a column may not be wider than the space beside the fixed columns: a
        // client width of 300 with 50 fixed allows 250. The inner max keeps the upper limit from
        // falling below the lower one in a narrow window.
        upper = std::min(upper, std::max(kMinColWidth, grid.ClientWidth() - fixed));
    }
    // The first row under the fixed rows, or the last row if all are fixed, decides which columns
    // are guarded.
    const int ref = std::clamp(grid.FixedRows(), 0, grid.RowCount() - 1);
    for (int c = 0; c < grid.ColCount(); ++c) {
        const cmcCellObj& cell = GetCellAt(c, ref);
        const int w = grid.ColWidth(c);
        // A hidden column (width 0) stays hidden.
        if (!(cell.Selectable || cell.KeepWidth) || w == 0) continue;
        if (w < kMinColWidth) {
            grid.SetColWidth(c, kMinColWidth);
        } else if (w > upper) {
            grid.SetColWidth(c, upper);
        }
    }
}

// Scrolling changes nothing in the sheet itself; it is only announced through the hub.
void cuiSheet::OnGridTopLeftChanged(cuiGrid&) {
    hub_->SendText(ev::RestoreMchZOrder, "");
}
