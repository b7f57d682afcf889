// The fixture sheet as a user sees it, focused and not, with a line selection, spans, rules
// and both marks, and one page of it printed to PDF. The pictures go beside the test program
// (build/tests/sheet_*.png, sheet_page.pdf) and are checked for the colours that matter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include "common/qtfontcolor.h"
#include "platform/panel.h"
#include "sheets/sheetcanvas.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

// Builds one heading row and eight channel rows of six cells each, split by '|'. The label counts
// from 1 and the cell index from 0, so the row labelled 3 asks for index 2, the long name.
SheetDescription PictureSheet() {
    SheetDescription d;
    d.key = "GI_Sheet_Picture";
    d.style = "(FixedRows=1)(FixedCols=1)(MultiSelect=Line)(ColorSelectLine)";
    d.basic_cell = "{<-(Font=,,,13)}";
    d.cells = {
        "CH{^WHB(Color=clBtnFace)}|Receive{^WB(Color=clBtnFace)}|Transmit{^WB(Color=clBtnFace)}|"
        "Channel name and comment{^WB(Color=clBtnFace)}|{+B(Color=clBtnFace)}|Tone{^WB(Color=clBtnFace)}",
    };
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        d.cells.push_back("{^SHB(Color=clBtnFace)}" + std::to_string(i + 1) + "|{>SBX(%CT_Mch.CL_Mch_FreqR[" + n +
                          "]:N)}|{>SBX(%CT_Mch.CL_Mch_FreqT[" + n + "]:N)}|{<SB(%CT_Mch.CL_Mch_Text[" + n +
                          "]:N)}|{+B}|{^SBQ(%CT_Mch.CL_Mch_CTone_R[" + n + "]:N)}");
    }
    return d;
}

// Fills in made-up texts by cell id and index, in place of the engine. The conditions are
// independent, so one cell can get both a text and a mark: FreqT at index 4 shows 154.01250 with a
// warning, FreqR at index 6 shows 151.01250 with an error. An id not listed keeps its text.
int CellAnswer(cmcCellCapsule& c) {
    const int index = c.Cell->Index;
    const std::string id = cells::CellIdName(c.Cell->CellId).data();
    if (id == "CL_Mch_FreqR") c.Text = std::to_string(145 + index) + ".01250";
    if (id == "CL_Mch_FreqT") c.Text = std::to_string(150 + index) + ".01250";
    if (id == "CL_Mch_Text") c.Text = index == 2 ? "A long name that runs over into the comment column" : "Ch " + std::to_string(index + 1);
    if (id == "CL_Mch_CTone_R") c.Text = index % 3 == 0 ? "Off" : "88.5";
    if (id == "CL_Mch_FreqT" && index == 4) c.MarkWarning = 1;
    if (id == "CL_Mch_FreqR" && index == 6) c.MarkError = 1;
    return 0;
}

QImage Mark(QColor colour) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared first; the area around the circle stays
    // transparent.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setBrush(colour);
    p.setPen(Qt::black);
    p.drawEllipse(1, 1, 13, 13);
    return picture;
}

QString Out(const char* name) {
    return QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/") + name);
}

// Stops at the first pixel of exactly this colour. Blended edge pixels do not match, so the colour
// has to be painted solid somewhere to be found.
bool HasColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

}  // namespace

TEST(SheetPictures, FocusedAndNotWithSelectionSpansRulesAndMarks) {
    TCustomImageList images;
    // Image 12 alone is yellow, so a mark drawn from it stands out from one drawn from any other
    // image.
    for (int i = 0; i < 14; ++i) images.Add(i == 12 ? Mark(QColor(255, 200, 0)) : Mark(QColor(220, 0, 0)));
    SheetBench bench({PictureSheet()});
    bench.handler.answer = [](cmcCellCapsule& c, int) { return CellAnswer(c); };
    bench.owner.resize(720, 260);
    bench.owner.show();
    bench.owner.activateWindow();
    // Keyboard focus takes effect only in an active window; without this wait the focused picture
    // could be drawn unfocused.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench.owner));
    auto sheet = bench.Open("GI_Sheet_Picture", {}, nullptr, &images);
    const int widths[] = {34, 96, 96, 150, 110, 60};
    for (int c = 0; c < 6; ++c) sheet->Grid()->SetColWidth(c, widths[c]);
    // Rows 3 to 5 selected as lines, the cursor on row 5.
    sheet->PlaceCursor(1, 3);
    // With Shift held the move extends the selection from row 3 to row 3 + 2 = 5. It is released
    // at once so that later steps are not affected.
    sheet->SetShiftHeld(true);
    sheet->MoveBy(0, 2);
    sheet->SetShiftHeld(false);
    sheet->Grid()->setFocus();
    QApplication::processEvents();
    const QImage focused = bench.owner.grab().toImage();
    EXPECT_TRUE(focused.save(Out("sheet_focused.png")));
    EXPECT_TRUE(HasColour(focused, ToQColor(clHighlight)));
    sheet->Grid()->clearFocus();
    QApplication::processEvents();
    const QImage unfocused = bench.owner.grab().toImage();
    EXPECT_TRUE(unfocused.save(Out("sheet_unfocused.png")));
    EXPECT_FALSE(HasColour(unfocused, ToQColor(clHighlight)));
    EXPECT_TRUE(HasColour(unfocused, ToQColor(sheet->TintColor())));
}

// Prints every cell of the sheet on `device` (3 times the screen's resolution) from (0, 0).
void PrintPage(QPaintDevice& device) {
    TCustomImageList images;
    for (int i = 0; i < 14; ++i) images.Add(Mark(Qt::red));
    SheetBench bench({PictureSheet()});
    bench.handler.answer = [](cmcCellCapsule& c, int) { return CellAnswer(c); };
    // The callback sets the device and a print font height of 39, against the 13 in the font of
    // basic_cell, hence the scale of 3 expected below.
    auto sheet = bench.Open("GI_Sheet_Picture", [&](cuiSheet& s) {
        s.SetPrinter(&device);
        s.SetPrintFontHeight(13 * 3);
    }, nullptr, &images);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_DOUBLE_EQ(sheet->PrintScale(), 3.0);
    cuiGrid* grid = sheet->Grid();
    QPainter painter(&device);
    QtSheetCanvas canvas(painter, &device, QApplication::palette());
    // Sends the cell drawing to the device's canvas. The canvas is declared after the sheet and so
    // is destroyed before it, which is why the pointer is cleared at the end.
    sheet->SetPaintCanvas(&canvas);
    int y = 0;
    for (int r = 0; r < grid->RowCount(); ++r) {
        int x = 0;
        for (int c = 0; c < grid->ColCount(); ++c) {
            // Cells are laid edge to edge: the right edge of one is the left edge of the next.
            const WinRect rect{x, y, x + grid->ColWidth(c), y + grid->RowHeight(r)};
            sheet->DrawCell(*grid, c, r, rect, 0);
            x = rect.right;
        }
        y += grid->RowHeight(r);
    }
    sheet->SetPaintCanvas(nullptr);
}

// The canvas keeps each line's measure and shaped glyphs: what it writes and measures is what
// the painter's own text drawing gives, on every use and in every font.
TEST(SheetPictures, KeptTextDrawsAndMeasuresAsThePainter) {
    // The third line ends in a two-byte UTF-8 character, so bytes and characters differ in number;
    // the last covers empty text.
    const std::vector<std::string> lines = {"145.0125", "OFF", "Ch 1 \xC3\xA9", ""};
    for (const int height : {12, 17}) {
        for (const uint8_t style :
             {uint8_t{0}, uint8_t{fsBold}, uint8_t{fsItalic}, uint8_t{fsBold | fsUnderline}, uint8_t{fsStrikeOut}}) {
            TFont font;
            font.SetHeight(height);
            font.style = style;
            font.color = clBlack;
            // The second pass repeats the same lines and font through new canvases, so that text
            // kept from the first pass is compared as well.
            for (int pass = 0; pass < 2; ++pass) {
                for (const std::string& line : lines) {
                    QImage ours(160, 40, QImage::Format_ARGB32_Premultiplied);
                    QImage theirs = ours;
                    ours.fill(Qt::white);
                    theirs.fill(Qt::white);
                    int width = 0;
                    {
                        QPainter painter(&ours);
                        QtSheetCanvas canvas(painter, &ours, QApplication::palette());
                        canvas.SetFont(font);
                        // The reference below draws glyphs only, so the canvas must not fill a
                        // background behind its text.
                        canvas.SetBrushClear(true);
                        width = canvas.TextWidth(line);
                        canvas.TextOut(7, 5, line);
                        EXPECT_EQ(canvas.PenPos(), (CellPoint{7 + width, 5}));
                    }
                    {
                        QPainter painter(&theirs);
                        const QFont qfont(ToQFont(font), &theirs);
                        const QFontMetrics metrics(qfont, &theirs);
                        const QString text = QString::fromStdString(line);
                        EXPECT_EQ(width, metrics.horizontalAdvance(text)) << line;
                        painter.setFont(qfont);
                        painter.setPen(Qt::black);
                        // TextOut takes the top of the line but drawText takes the baseline, so
                        // the ascent is added: an ascent of 10 puts the baseline at 15.
                        painter.drawText(QPoint(7, 5 + metrics.ascent()), text);
                    }
                    EXPECT_TRUE(ours == theirs) << line << " height " << height << " style " << int(style)
                                                << " pass " << pass;
                }
            }
        }
    }
}

TEST(SheetPictures, OnePagePrintedToPdf) {
    const QString path = Out("sheet_page.pdf");
    {
        // The writer completes the file when it is destroyed, so this block has to end before the
        // size is read.
        QPdfWriter pdf(path);
        pdf.setResolution(288);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        PrintPage(pdf);
    }
    EXPECT_GT(QFileInfo(path).size(), 1000);
    // The same page on an image of the same resolution: coloured cells print grey with white
    // text, the others are not filled.
    QImage page(2400, 1000, QImage::Format_RGB32);
    // QImage counts dots per metre: 288 / 0.0254 rounds to 11339.
    page.setDotsPerMeterX(qRound(288 / 0.0254));
    page.setDotsPerMeterY(qRound(288 / 0.0254));
    page.fill(Qt::white);
    // The image gets the same drawing calls as the PDF but, unlike it, can be searched for
    // colours.
    PrintPage(page);
    EXPECT_TRUE(page.save(Out("sheet_page.png")));
    EXPECT_TRUE(HasColour(page, QColor(0x60, 0x60, 0x60)));
}
