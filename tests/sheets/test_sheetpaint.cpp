// Painting cells: backgrounds, rules, spans, text layout, marks, printer colours, the tints
// and the column-width guard, drawn on a recording canvas.
#include <gtest/gtest.h>

#include <QImage>

#include "cells/cellvocab.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "tests/support/sheetbench.h"

namespace {

using Op = RecordingSheetCanvas::Op;
// Layout gives the visible columns and the rows this size and RectOf multiplies by it, so expected
// positions built from kW and kH hold only for a sheet that has been through Layout or sized by
// hand to match.
constexpr int kW = 60, kH = 20;
// Cells with an id get their content from the bench's handler while they are painted; cells
// without one show their caption.
const char* kId = "(%CT_Mch.CL_Mch_FreqR[0]:N)";

// The letters and the id share one pair of braces and the caption follows: WithId("S", "v") gives
// "{S(%CT_Mch.CL_Mch_FreqR[0]:N)}v".
std::string WithId(const std::string& letters, const std::string& caption = "") {
    return "{" + letters + kId + "}" + caption;
}

// Row 0 is a header; the rules and spans sit in rows 1 and 2; column 4 is hidden.
SheetDescription PaintSheet(const std::string& style = "(FixedRows=1)") {
    SheetDescription d;
    d.key = "GI_Sheet_Paint";
    d.style = style;
    // The tests address these cells as (column, row), so moving one breaks them. In row 3, (0, 3)
    // has no id, (1, 3) has the id, (2, 3) is the 'T' cell beside it and (3, 3) has the id and a
    // red background. In row 2, (3, 2) continues (2, 2).
    d.cells = {
        "H0|H1|H2|H3|H4",
        "a{SB}|b{SU}|c{SX}|d{SX}|e{S}",
        "q{SQ}|z{SZ}|own{SX}|{+}|x",
        "plain|" + WithId("S", "v") + "|t{T}|" + WithId("S(Color=clRed)", "r") + "|y",
    };
    return d;
}

struct Painted {
    std::unique_ptr<cuiSheet> sheet;
    RecordingSheetCanvas canvas;
};

// Has to run after the sheet is open, because the loops take the column and row counts from its
// grid. Column 4 gets width 0, which hides it and makes column 3 the last visible one.
void Layout(cuiSheet& sheet) {
    cuiGrid* grid = sheet.Grid();
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetColWidth(c, c == 4 ? 0 : kW);
    for (int r = 0; r < grid->RowCount(); ++r) grid->SetRowHeight(r, kH);
}

// Right and bottom are exclusive: RectOf(2, 1) is (120, 20)-(180, 40), so the cell's bottom pixel
// row is 39.
WinRect RectOf(int col, int row) {
    return {col * kW, row * kH, col * kW + kW, row * kH + kH};
}

// Clears the recorder first, so the result holds the calls of this one DrawCell. The canvas keeps
// them as well, which lets tests read canvas.pen or canvas.Of afterwards. A rect equal to
// WinRect{} counts as not given and is replaced by RectOf(col, row); cells not sized by Layout
// need their rectangle passed in.
std::vector<RecordingSheetCanvas::Call> Paint(cuiSheet& sheet, RecordingSheetCanvas& canvas, int col, int row,
                                              WinRect rect = {}) {
    canvas.calls.clear();
    sheet.SetPaintCanvas(&canvas);
    if (rect == WinRect{}) rect = RectOf(col, row);
    sheet.DrawCell(*sheet.Grid(), col, row, rect, 0);
    return canvas.calls;
}

// Needs an exact match of rectangle and colour. It ignores the order of calls, so it shows that
// the fill was made, not that nothing was painted over it later.
bool HasFill(const std::vector<RecordingSheetCanvas::Call>& calls, const WinRect& r, TColor colour) {
    for (const auto& c : calls)
        if (c.op == Op::Fill && c.rect == r && c.colour == colour) return true;
    return false;
}

// Keeps the drawing order, so for a cell with several lines the index is the line number.
std::vector<RecordingSheetCanvas::Call> Texts(const std::vector<RecordingSheetCanvas::Call>& calls) {
    std::vector<RecordingSheetCanvas::Call> out;
    for (const auto& c : calls)
        if (c.op == Op::Text) out.push_back(c);
    return out;
}

}  // namespace

// The expected values fit a mix with one eighth and one quarter of the text colour. With black on
// white, 255 * 7/8 = 223.1 and 255 * 3/4 = 191.3; with white on black, 255/8 = 31.9 and 255/4 =
// 63.8, which must give 32 and 64, so cutting off the fraction would fail.
TEST(SheetPaint, TintsMixWindowAndText) {
    SheetBench bench({PaintSheet()});
    auto sheet = bench.Open("GI_Sheet_Paint");
    EXPECT_EQ(sheet->LightTintColor(), RgbColor(223, 223, 223));
    EXPECT_EQ(sheet->TintColor(), RgbColor(191, 191, 191));
    // The tints follow a palette change at the next painted cell.
    QPalette palette = sheet->Grid()->palette();
    palette.setColor(QPalette::Base, QColor(0, 0, 0));
    palette.setColor(QPalette::Text, QColor(255, 255, 255));
    sheet->Grid()->setPalette(palette);
    Layout(*sheet);
    RecordingSheetCanvas canvas;
    Paint(*sheet, canvas, 0, 2);
    EXPECT_EQ(sheet->LightTintColor(), RgbColor(32, 32, 32));
    EXPECT_EQ(sheet->TintColor(), RgbColor(64, 64, 64));
}

// Each cell is painted alone and its rules are moved to a cell at (0, 0), so that the table
// doesn't depend on where the cell sits. With kH = 20, the lower three tenths start at 7 * 20 / 10
// = 14 and cover rows 14 to 19.
TEST(SheetPaint, RulesSitOnTheirEdges) {
    SheetBench bench({PaintSheet()});
    auto sheet = bench.Open("GI_Sheet_Paint");
    Layout(*sheet);
    RecordingSheetCanvas canvas;
    struct Case {
        const char* name;
        int col, row;
        std::vector<WinRect> rules;  // relative to the cell's rectangle at (0, 0)
    };
    const Case cases[] = {
        {"B along the bottom", 0, 1, {{0, kH - 1, kW, kH}}},
        {"U along the top", 1, 1, {{0, 0, kW, 1}}},
        {"X the full right edge", 2, 1, {{kW - 1, 0, kW, kH}}},
        {"no right rule in the last visible column", 3, 1, {}},
        {"Q the lower three tenths", 0, 2, {{kW - 1, 7 * kH / 10, kW, kH}}},
        {"Z no rule", 1, 2, {}},
        {"no right rule before a continued cell", 2, 2, {}},
    };
    for (const Case& c : cases) {
        const WinRect r = RectOf(c.col, c.row);
        std::vector<WinRect> rules;
        // On screen the rules are fills in 0x808080. Filtering by that colour drops the background
        // fill, which is recorded as the same kind of call.
        for (const auto& call : Paint(*sheet, canvas, c.col, c.row))
            if (call.op == Op::Fill && call.colour == 0x808080)
                rules.push_back({call.rect.left - r.left, call.rect.top - r.top, call.rect.right - r.left,
                                 call.rect.bottom - r.top});
        // Compares whole lists, so a surplus rule fails just as a missing one does.
        EXPECT_EQ(rules, c.rules) << c.name;
    }
}

TEST(SheetPaint, ContinuedCellPaintsItsOwnersTextOverTheSpan) {
    SheetBench bench({PaintSheet()});
    auto sheet = bench.Open("GI_Sheet_Paint");
    Layout(*sheet);
    RecordingSheetCanvas canvas;
    // Both halves of the span must give the same text at x = 2 * 60 + 4 = 124. For column 3 that
    // lies left of the rectangle passed in, which starts at 180, so text laid out in that
    // rectangle alone would fail.
    for (const int col : {2, 3}) {
        const auto texts = Texts(Paint(*sheet, canvas, col, 2));
        ASSERT_EQ(texts.size(), 1u) << col;
        EXPECT_EQ(texts[0].text, "own");
        EXPECT_EQ(texts[0].x, 2 * kW + 4) << col;  // the span starts at the owner's left edge
    }
}

// The side and top margins grow with the print scale while the recorded text size stays 12 x 10.
// Left is 4 * scale, so 4 or 24. Right is 120 - 12 - 4 * scale + 1, so 105 or 85. Top is 1 * scale
// and bottom is 60 - 10 - scale, so 49 or 44. Centred text has no margin: (120 - 12) / 2 = 54
// across and (60 - 10) / 2 = 25 down, at both scales.
TEST(SheetPaint, TextPlacementPerAlignmentAndScale) {
    struct Case {
        const char* letters;
        int x1, y1;  // scale 1
        int x6, y6;  // scale 6
    };
    // The span is (0, 0)-(120, 60); the text "ab" is 12 x 10.
    const Case cases[] = {
        {"<~", 4, 1, 24, 6},       {"^~", 54, 1, 54, 6},     {">~", 105, 1, 85, 6},
        {"<-", 4, 25, 24, 25},     {"<_", 4, 49, 24, 44},    {"^-", 54, 25, 54, 25},
    };
    for (const int scale : {1, 6}) {
        for (const Case& c : cases) {
            SheetDescription d;
            d.key = "GI_Sheet_Align";
            d.cells = {std::string("ab{S") + c.letters + "}"};
            SheetBench bench({d});
            QImage printer(10, 10, QImage::Format_RGB32);
            // The scale is the printer's resolution relative to 96 dots per inch. Scale 6 is 576
            // dots per inch, or 22677 dots per metre once rounded to the whole number QImage
            // takes.
            printer.setDotsPerMeterY(qRound(scale * 96 / 0.0254));
            printer.setDotsPerMeterX(printer.dotsPerMeterY());
            auto sheet = bench.Open("GI_Sheet_Align", [&](cuiSheet& s) {
                // At scale 1 no printer is set, so that round covers the screen layout.
                if (scale != 1) s.SetPrinter(&printer);
            });
            // Stops here if the scale is wrong, which would otherwise show up as a row of
            // misplaced texts.
            ASSERT_DOUBLE_EQ(sheet->PrintScale(), scale);
            sheet->Grid()->SetColWidth(0, 120);
            sheet->Grid()->SetRowHeight(0, 60);
            RecordingSheetCanvas canvas;
            const auto texts = Texts(Paint(*sheet, canvas, 0, 0, {0, 0, 120, 60}));
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].x, scale == 1 ? c.x1 : c.x6) << c.letters << " scale " << scale;
            EXPECT_EQ(texts[0].y, scale == 1 ? c.y1 : c.y6) << c.letters << " scale " << scale;
        }
    }
}

TEST(SheetPaint, LongLinesAreClippedAndBottomRuledTextSitsHigher) {
    SheetDescription d;
    d.key = "GI_Sheet_Clip";
    // The long text has 19 characters of 6 pixels, 114 in all, against a column of 60. In the last
    // cell the doubled backslash puts a backslash and an n into the description, and the sheet has
    // to turn that pair into a line break.
    d.cells = {"a long line of text{S<}|a long line of text{S^}|a long line of text{S>}|ab{SB}|ab\\nc{S}"};
    SheetBench bench({d});
    auto sheet = bench.Open("GI_Sheet_Clip");
    for (int c = 0; c < 5; ++c) sheet->Grid()->SetColWidth(c, kW);
    sheet->Grid()->SetRowHeight(0, 40);
    RecordingSheetCanvas canvas;
    for (const int col : {0, 1, 2}) {
        const WinRect r{col * kW, 0, col * kW + kW, 40};
        const auto texts = Texts(Paint(*sheet, canvas, col, 0, r));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].clipped) << col;
        EXPECT_EQ(texts[0].rect, r) << col;
        // Text that doesn't fit starts at the cell's left edge when centred or right-aligned.
        // Plain centring would put it at (60 - 114) / 2 = -27, outside the cell, and lose its
        // beginning. Left-aligned text keeps its margin of 4.
        EXPECT_EQ(texts[0].x, col == 0 ? r.left + 4 : r.left) << col;
        // After a clipped line the pen stands at the cell's edge, not at the end of the full 114
        // pixels.
        EXPECT_EQ(canvas.pen.x, r.right) << col;
    }
    auto texts = Texts(Paint(*sheet, canvas, 3, 0, {180, 0, 240, 40}));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(texts[0].clipped);
    // The usual top margin of 1, less 1 for the rule along the bottom.
    EXPECT_EQ(texts[0].y, 1 - 1);
    texts = Texts(Paint(*sheet, canvas, 4, 0, {240, 0, 300, 40}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].y, texts[0].y + RecordingSheetCanvas::kLineHeight);
}

TEST(SheetPaint, ScreenColours) {
    SheetBench bench({PaintSheet()});
    // Cells (1, 3) and (3, 3) have the id, so this answer sets their text and font colour while
    // they are painted.
    bench.handler.answer = [](cmcCellCapsule& c, int) {
        if (c.Canvas) c.Canvas->SetFontColor(clGrayText);
        c.Text = "v";
        return 0;
    };
    auto sheet = bench.Open("GI_Sheet_Paint");
    Layout(*sheet);
    // Makes (1, 3) the current cell, on which the first two checks below depend.
    sheet->PlaceCursor(1, 3);
    RecordingSheetCanvas canvas;
    // Not focused: the tint, and grey text becomes the window colour.
    auto calls = Paint(*sheet, canvas, 1, 3);
    EXPECT_TRUE(HasFill(calls, RectOf(1, 3), sheet->TintColor()));
    ASSERT_EQ(Texts(calls).size(), 1u);
    EXPECT_EQ(Texts(calls)[0].colour, clWindow);
    // The 'T' cell after the current cell shares its highlight.
    calls = Paint(*sheet, canvas, 2, 3);
    EXPECT_TRUE(HasFill(calls, RectOf(2, 3), sheet->TintColor()));
    // Another cell keeps its own colour.
    calls = Paint(*sheet, canvas, 3, 3);
    EXPECT_TRUE(HasFill(calls, RectOf(3, 3), clRed));
}

// The same description is opened as a chooser and as a normal sheet, with the cursor on (0, 1) in
// both. The chooser marks just the current cell; the normal sheet gives the light tint to the rest
// of the current row and leaves other rows in the window colour.
TEST(SheetPaint, ChooserHighlightAndLineTint) {
    SheetBench bench({PaintSheet("(FixedRows=1)(ColorSelectLine)")});
    auto chooser = bench.Open("GI_Sheet_Paint", [](cuiSheet& s) { s.SetChooserMode(true); });
    Layout(*chooser);
    chooser->PlaceCursor(0, 1);
    RecordingSheetCanvas canvas;
    auto calls = Paint(*chooser, canvas, 0, 1);
    EXPECT_TRUE(HasFill(calls, RectOf(0, 1), clHighlight));
    EXPECT_EQ(Texts(calls)[0].colour, clHighlightText);
    // A chooser has no line tint.
    EXPECT_TRUE(HasFill(Paint(*chooser, canvas, 1, 1), RectOf(1, 1), clWindow));
    // Destroys the chooser before a second sheet with the same key is opened on the same bench.
    chooser.reset();

    auto sheet = bench.Open("GI_Sheet_Paint");
    Layout(*sheet);
    sheet->PlaceCursor(0, 1);
    EXPECT_TRUE(HasFill(Paint(*sheet, canvas, 1, 1), RectOf(1, 1), sheet->LightTintColor()));
    EXPECT_TRUE(HasFill(Paint(*sheet, canvas, 1, 2), RectOf(1, 2), clWindow));
}

// The description names no colour for the cell, so the white fill has to come from its id, and it
// must hold in chooser mode too, where a current cell is otherwise filled with the highlight
// colour.
TEST(SheetPaint, CloneInfoDummyStaysWhite) {
    SheetDescription d;
    d.key = "GI_Sheet_Dummy";
    d.cells = {"{S(%CT_Mch.CL_CloneInfo_Dummy[0]:N)}|x"};
    SheetBench bench({d});
    auto sheet = bench.Open("GI_Sheet_Dummy", [](cuiSheet& s) { s.SetChooserMode(true); });
    sheet->Grid()->SetColWidth(0, kW);
    sheet->Grid()->SetRowHeight(0, kH);
    RecordingSheetCanvas canvas;
    EXPECT_TRUE(HasFill(Paint(*sheet, canvas, 0, 0, {0, 0, kW, kH}), {0, 0, kW, kH}, clWhite));
}

// On a printer the sheet reduces colours to grey, black and white. The red cell (3, 3) stands for
// the coloured case and (1, 3) for the plain one; the handler's lime must not survive in either.
TEST(SheetPaint, PrinterColours) {
    SheetBench bench({PaintSheet()});
    bench.handler.answer = [](cmcCellCapsule& c, int) {
        c.Canvas->SetFontColor(clLime);  // whatever the handler chose
        c.Text = "v";
        return 0;
    };
    QImage printer(10, 10, QImage::Format_RGB32);
    auto sheet = bench.Open("GI_Sheet_Paint", [&](cuiSheet& s) { s.SetPrinter(&printer); });
    Layout(*sheet);
    RecordingSheetCanvas canvas;
    // Coloured: filled 0x606060, white text and rules.
    auto calls = Paint(*sheet, canvas, 3, 3);
    EXPECT_TRUE(HasFill(calls, RectOf(3, 3), 0x606060));
    EXPECT_EQ(Texts(calls)[0].colour, clWhite);
    // White: no fill, black text; black rules.
    calls = Paint(*sheet, canvas, 1, 3);
    // Rules are fills too, so this also requires that (1, 3), which has no rule letters, draws
    // none.
    for (const auto& c : calls) EXPECT_NE(c.op, Op::Fill);
    EXPECT_EQ(Texts(calls)[0].colour, clBlack);
    calls = Paint(*sheet, canvas, 0, 1);
    // The 'B' rule of (0, 1) is the pixel row 39, black here where the screen uses 0x808080.
    EXPECT_TRUE(HasFill(calls, {0, 2 * kH - 1, kW, 2 * kH}, clBlack));
}

// Paint passes a full 60 x 20 rectangle even for a hidden cell, so the sheet has to look at the
// grid's own width and height to find that there is nothing to draw.
TEST(SheetPaint, NothingForHiddenCellsAndNoHandlerWithoutId) {
    SheetBench bench({PaintSheet()});
    auto sheet = bench.Open("GI_Sheet_Paint");
    Layout(*sheet);
    RecordingSheetCanvas canvas;
    EXPECT_TRUE(Paint(*sheet, canvas, 4, 1).empty());  // hidden column
    sheet->Grid()->SetRowHeight(2, 0);
    EXPECT_TRUE(Paint(*sheet, canvas, 0, 2).empty());
    // Forgets any earlier handler calls, so that the counts below belong to the paints that
    // follow.
    bench.handler.calls.clear();
    const auto texts = Texts(Paint(*sheet, canvas, 0, 3));
    EXPECT_TRUE(bench.handler.calls.empty());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "plain");
    Paint(*sheet, canvas, 1, 3);
    // One paint asks the handler exactly once, with notify 0.
    ASSERT_EQ(bench.handler.calls.size(), 1u);
    EXPECT_EQ(bench.handler.calls[0].notify, 0);
}

TEST(SheetPaint, MarksErrorOverWarningAndClearedAfterDrawing) {
    TCustomImageList images;
    // Each picture gets its own grey level, equal to its index, so the recorded colour tells which
    // one was drawn: 12 for a warning, 13 for an error.
    for (int i = 0; i < 14; ++i) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(QColor(i, i, i));
        images.Add(picture);
    }
    SheetDescription d;
    d.key = "GI_Sheet_Marks";
    d.cells = {WithId("S<", "") + "|" + WithId("S>", "")};
    SheetBench bench({d});
    struct Case {
        const char* name;
        int col;
        bool warning, error;
        // 0 lets the alignment decide, 1 is the left edge, 2 the right edge and 3 after the text.
        int pos;
        std::string text;
        int x;  // -1: no mark
    };
    const WinRect r{0, 0, 100, 30};
    // A sign is 16 wide. After "ab" it stands at 4 + 12 = 16; at the right edge it stands at 100 -
    // 16 - 1 = 83. Fourteen letters end at 4 + 84 = 88, where the sign would reach 104, so it is
    // held at 83 and overlaps the text.
    const Case cases[] = {
        {"none", 0, false, false, 0, "ab", -1},
        {"automatic after the text", 0, true, false, 0, "ab", 4 + 12},
        {"automatic at the left when right-aligned", 1, true, false, 0, "ab", 2},
        {"left", 0, false, true, 1, "ab", 2},
        {"right edge", 0, true, true, 2, "ab", 100 - 16 - 1},
        {"after the text reaching the edge", 0, true, false, 3, std::string(14, 'x'), 100 - 16 - 1},
        {"after no text: the left margin", 0, true, false, 3, "", 4},
    };
    for (const Case& c : cases) {
        // Keeps the capsule's address so that its marks can be read after painting, while the
        // sheet is still alive.
        cmcCellCapsule* seen = nullptr;
        // Captures this round's variables by reference, so each round has to install its own
        // answer before it uses a sheet.
        bench.handler.answer = [&](cmcCellCapsule& capsule, int) {
            seen = &capsule;
            capsule.Text = c.text;
            capsule.MarkWarning = c.warning;
            capsule.MarkError = c.error;
            capsule.MarkPos = c.pos;
            return 0;
        };
        auto sheet = bench.Open("GI_Sheet_Marks", {}, nullptr, &images);
        sheet->Grid()->SetColWidth(c.col, 100);
        sheet->Grid()->SetRowHeight(0, 30);
        RecordingSheetCanvas canvas;
        // Called on the spot, so the cell is painted here, once, and just the picture calls are
        // kept.
        const auto pictures = [&] {
            std::vector<RecordingSheetCanvas::Call> out;
            for (const auto& call : Paint(*sheet, canvas, c.col, 0, r))
                if (call.op == Op::Picture) out.push_back(call);
            return out;
        }();
        if (c.x < 0) {
            EXPECT_TRUE(pictures.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(pictures.size(), 1u) << c.name;
        EXPECT_EQ(pictures[0].x, c.x) << c.name;
        EXPECT_EQ(pictures[0].y, 30 - 16 - 1) << c.name;
        EXPECT_EQ(pictures[0].colour, c.error ? 13u : 12u) << c.name;  // the error mark wins
        ASSERT_NE(seen, nullptr);
        // The marks must be reset once drawn; left set, they could show up again in a later paint
        // whose handler doesn't touch them.
        EXPECT_FALSE(seen->MarkWarning || seen->MarkError) << c.name;
    }
}

// A one-cell sheet of a left-aligned cell with an id, and the 14 sign pictures (16 x 16).
SheetBench MarkSheetBench(TCustomImageList& images) {
    for (int i = 0; i < 14; ++i) images.Add(QImage(16, 16, QImage::Format_ARGB32));
    SheetDescription d;
    d.key = "GI_Sheet_Marks";
    d.cells = {WithId("S<", "")};
    return SheetBench({d});
}

// Left-aligned text starts after a sign the cell puts at the left edge (16 wide, 2 from the
// edge), not under it; other signs leave the text at the margin.
TEST(SheetPaint, TextStartsAfterASignAtTheLeftEdge) {
    TCustomImageList images;
    SheetBench bench = MarkSheetBench(images);
    // The text moves only if a sign is really drawn at the left: position 1 without a mark leaves
    // it at 4, while with the mark it starts at 2 + 16 + 1 = 19, one pixel clear of the sign.
    struct Case {
        const char* name;
        bool error;
        int pos;
        int x;
    } cases[] = {
        {"no sign", false, 1, 4},
        {"sign at the left edge", true, 1, 2 + 16 + 1},
        {"sign after the text", true, 3, 4},
    };
    for (const Case& c : cases) {
        bench.handler.answer = [&](cmcCellCapsule& capsule, int) {
            capsule.Text = "ab";
            capsule.MarkError = c.error;
            capsule.MarkPos = c.pos;
            return 0;
        };
        auto sheet = bench.Open("GI_Sheet_Marks", {}, nullptr, &images);
        sheet->Grid()->SetColWidth(0, 100);
        sheet->Grid()->SetRowHeight(0, 30);
        RecordingSheetCanvas canvas;
        Paint(*sheet, canvas, 0, 0, {0, 0, 100, 30});
        const auto drawn = canvas.Of(Op::Text);
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        EXPECT_EQ(drawn[0].x, c.x) << c.name;
    }
}

// On a printer the signs are drawn as outlines instead of pictures. Each round sets just one mark,
// so that the two shapes can be told apart by their number of polygons.
TEST(SheetPaint, PrintedMarksArePolygons) {
    TCustomImageList images;
    SheetBench bench = MarkSheetBench(images);
    QImage printer(10, 10, QImage::Format_RGB32);
    for (const bool error : {true, false}) {
        bench.handler.answer = [&](cmcCellCapsule& capsule, int) {
            capsule.MarkWarning = !error;
            capsule.MarkError = error;
            capsule.MarkPos = 1;
            return 0;
        };
        auto sheet = bench.Open("GI_Sheet_Marks", [&](cuiSheet& s) { s.SetPrinter(&printer); }, nullptr, &images);
        sheet->Grid()->SetColWidth(0, 100);
        sheet->Grid()->SetRowHeight(0, 32);
        RecordingSheetCanvas canvas;
        Paint(*sheet, canvas, 0, 0, {0, 0, 100, 32});
        const auto polygons = canvas.Of(Op::Polygon);
        // z = 16, e = 2, h = 8; offset (e, 32 - z - e) = (2, 14).
        if (error) {
            // The error sign is a single black outline of 12 points, starting at (4, 14).
            ASSERT_EQ(polygons.size(), 1u);
            EXPECT_EQ(polygons[0].points.size(), 12u);
            EXPECT_EQ(polygons[0].points[0], (CellPoint{2 + 2, 14}));
            EXPECT_EQ(polygons[0].colour, clBlack);
        } else {
            // The warning sign takes three polygons. The first is the white triangle with corners
            // (10, 14), (17, 29) and (2, 29); the last starts inside it at (9, 26).
            ASSERT_EQ(polygons.size(), 3u);
            EXPECT_EQ(polygons[0].colour, clWhite);
            EXPECT_EQ(polygons[0].pen_width, 2);
            EXPECT_EQ(polygons[0].points, (std::vector<CellPoint>{{2 + 8, 14}, {2 + 15, 14 + 15}, {2, 14 + 15}}));
            EXPECT_EQ(polygons[2].points[0], (CellPoint{2 + 8 - 1, 14 + 12}));
        }
    }
}

// The flag is a one-time request: the first painted cell with an id runs the hooks and resets it,
// and the next such cell must not run them again.
TEST(SheetPaint, HelpRefreshPendingRunsTheHooksOnce) {
    SheetBench bench({PaintSheet()});
    auto sheet = bench.Open("GI_Sheet_Paint");
    Layout(*sheet);
    RecordingSheetCanvas canvas;
    // Reset, and the flag raised, only after the sheet is open and laid out, so that the final
    // count covers just the three paints below.
    bench.sheet_host.picture_marks = 0;
    Environ()->View.HelpRefreshPending = 1;
    Paint(*sheet, canvas, 0, 3);  // no cell id: not yet
    EXPECT_EQ(Environ()->View.HelpRefreshPending, 1);
    Paint(*sheet, canvas, 1, 3);
    Paint(*sheet, canvas, 3, 3);
    EXPECT_EQ(Environ()->View.HelpRefreshPending, 0);
    EXPECT_EQ(bench.sheet_host.picture_marks, 1);
}

// Column 0 is fixed, column 1 selectable, column 2 kept and column 3 neither. The upper limit is
// the smaller of 650 and the client width less the fixed column, except while stored widths are
// loaded, when only 650 applies: 600 then stays although the 400 wide owner has no room for it.
TEST(SheetPaint, WidthGuard) {
    struct Case {
        const char* name;
        int owner_width;
        int col;
        int set;
        bool loading;
        int expect;  // -1: the client limit
    };
    const Case cases[] = {
        {"narrow selectable column grows to 10", 400, 1, 3, false, 10},
        {"kept column grows to 10", 400, 2, 3, false, 10},
        {"other column is left alone", 400, 3, 3, false, 3},
        {"hidden column stays hidden", 400, 1, 0, false, 0},
        {"wide column is held to the client", 400, 1, 900, false, -1},
        {"wide column on a wide grid is held to 650", 1400, 1, 900, false, 650},
        {"loading is held to 650 only", 400, 1, 600, true, 600},
    };
    for (const Case& c : cases) {
        SheetDescription d;
        d.key = "GI_Sheet_Guard";
        d.style = "(FixedCols=1)(FixedRows=1)";
        d.cells = {"h|h|h|h", "f|s{S}|r{R}|p"};
        // The part after the colon is the name under which the sheet's settings are stored; it
        // returns as "guard" in the registry path below.
        SheetBench bench({d}, {"GI_Sheet_Guard:guard"});
        // Sized before the sheet is opened, since the client limit depends on this width.
        bench.owner.resize(c.owner_width, 300);
        auto sheet = bench.Open("GI_Sheet_Guard");
        cuiGrid* grid = sheet->Grid();
        // Has to come before the tested column is set, because the client limit subtracts this
        // width of 30.
        grid->SetColWidth(0, 30);
        if (c.loading) {
            // Stores the width under the column's number as the value name, where LoadColWidths
            // picks it up.
            Environ()->RegWriteInteger(SettingsRoot::CurrentUser, Environ()->UserKey() + "\\Display\\guard\\colwidth",
                                       c.set, std::to_string(c.col));
            sheet->LoadColWidths();
        } else {
            grid->SetColWidth(c.col, c.set);
        }
        // Zero is a real expectation, for the hidden column, so only a negative value selects the
        // client limit.
        const int expect = c.expect >= 0 ? c.expect : grid->ClientWidth() - 30;
        EXPECT_EQ(grid->ColWidth(c.col), expect) << c.name;
    }
}

TEST(SheetPaint, NothingWhileBuilding) {
    // A sheet that tries to paint a cell while its cells are being assigned.
    class EagerSheet : public cuiSheet {
    public:
        using cuiSheet::cuiSheet;
        // Runs during the build and paints column 0 of the row, so the attempt is repeated many
        // times before the sheet is complete.
        void OnAssignCell(int col, int row) override {
            if (col > 0) DrawCell(*Grid(), 0, row, {0, 0, 20, 20}, 0);
        }
    };
    SheetBench bench({PaintSheet()});
    RecordingSheetCanvas canvas;
    // Built directly instead of through bench.Open, because the test needs its own subclass.
    EagerSheet sheet(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_Paint", nullptr);
    // Handler and recorder are in place before Show, so that a paint during the build would leave
    // a trace. Attached later, they would stay empty whatever the sheet did.
    sheet.SetCellHandler(bench.handler.Handler());
    sheet.SetPaintCanvas(&canvas);
    sheet.Show();
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_TRUE(bench.handler.calls.empty());
    sheet.SetPaintCanvas(nullptr);
}
