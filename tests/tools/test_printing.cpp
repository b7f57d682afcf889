// The page printer and its preview end to end: sheets built from their sheet references are laid out,
// shown in the preview and printed to a PDF file, whose pages are read back with poppler's
// tools (pdfinfo, pdftotext).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cmcTask.h"
#include "common/eventcodes.h"
#include "tests/support/desktopfaces.h"
#include "tests/support/faketoolhost.h"
#include "tests/support/pdfprint.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"
#include "tools/cuiPreview.h"
#include "tools/cuiPrinter.h"

namespace {

// Builds the bench's sheets with the bench's cell handler.
class PrintToolHost : public FakeToolHost {
public:
    // The reference is noted before the sheet is built, so a test can clear the list and then see
    // which sheets the next step asked for.
    std::unique_ptr<cuiSheet> CreateSheet(QWidget* owner, const std::string& sheet_ref) override {
        created.push_back(sheet_ref);
        auto sheet = ToolHost::CreatePlainSheet(owner, sheet_ref);
        sheet->SetCellHandler(handler);
        return sheet;
    }
    SheetCellHandler handler;
    std::vector<std::string> created;
};

// A sheet with a title row and a fixed column: `cols` columns of wide captions and `rows` rows.
SheetDescription Table(const std::string& key, int cols, int rows, const std::string& style = "") {
    SheetDescription d;
    d.key = key;
    d.style = "(TitleString=Title of " + key + ")(FixedRows=1)(FixedCols=1)" + style;
    std::string head = "No{^WH}";
    for (int c = 1; c <= cols; ++c) head += "|Head" + std::to_string(c) + "{^WH}";
    d.cells.push_back(head);
    for (int r = 1; r <= rows; ++r) {
        std::string line = "Row" + std::to_string(r) + "{<WH}";
        for (int c = 1; c <= cols; ++c)
            line += "|Cell-r" + std::to_string(r) + "-c" + std::to_string(c) + "-wide-text{<WHS}";
        d.cells.push_back(line);
    }
    return d;
}

// A flat list of text entries: a line with # names the entry, and the lines up to the next # are
// its values. The order of the values matters. Printer_Error, for instance, holds the text for a
// failed print first and the one for margins without room second.
std::vector<std::string> PrinterTexts() {
    return {"#GI_Sys_AppTitle", "Test Programming Software", "#GI_Sys_AppTitleRev", "Test Software Rev 9.99",
            "#GI_Sys_Maker", "Test Maker Line", "#GI_Sys_Printer_NoPrinter", "No printer here.", "Install one.",
            "#GI_Sys_Printer_PrintingDialog", "Printing", "Printing the sheets", "Cancel",
            "#GI_Sys_Printer_Margins", "10,10,10,10", "#GI_Sys_Printer_FrameFont", "6", "#GI_Sys_Printer_Error",
            "Printer error", "No room", "#GI_AppInd_Button_OkCancel", "OK", "Cancel",
            "#GI_AppInd_Opt_ComSel_SizeOfButtons", "  Cancel  "};
}

// The pictures go to the tests folder beside the program's own folder and not to the temporary
// one, so they are still there after the run.
QString Out(const char* name) {
    return QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/") + name);
}

// Runs the printer against a PDF file with no user present. Print opens the preview, the run hook
// hands it to OnPreview, and that notes its state, runs the test's own checks and then presses
// Print or closes the form. A test therefore sets in_preview and press_print before it calls
// Print, and reads the noted values afterwards.
class Printing : public ::testing::Test {
protected:
    // The initializers lean on the member order: the backend takes its path from dir, and the
    // printer takes the bench's owner and the backend, so those must be declared earlier.
    Printing()
        : bench({Table("GI_Sheet_Big", 10, 70), Table("GI_Sheet_Small", 2, 3), Table("GI_Sheet_Other", 2, 2),
                 Table("GI_Sheet_Hidden", 2, 2, "(NoPrint)"), Table("GI_Sheet_Sel_MenuCateList", 2, 2, "(NoPrint)")},
                {}, PrinterTexts()),
          backend(dir.filePath("out.pdf")),
          printer(&bench.owner, &backend) {
        host.handler = bench.handler.Handler();
        bench.View().MainForm = &bench.owner;
        bench.View().MchWindowForm = &mch;
        // The hook replaces the one set before, which is kept so that the destructor can put it
        // back.
        previous_hook = cuiPreview::SetRunHook([this](cuiPreview& preview) { OnPreview(preview); });
    }
    // The hooks and the monitor list are static and would outlive this test. The run hook also
    // captures this, so leaving it in place would have the next preview call into a destroyed
    // fixture.
    ~Printing() override {
        cuiPreview::SetRunHook(std::move(previous_hook));
        cuiPreview::SetSettingDialogHook({});
        SetMonitorsForTest({});
    }

    void OnPreview(cuiPreview& preview) {
        ++previews;
        // PageCounter is the index of the last page, not the number of pages: a single page gives
        // 0, hence the added 1.
        preview_pages = preview.PageCounter() + 1;
        pages = preview.Pages();
        // Read here because the main window is disabled just for the time of the print and is
        // enabled again once Print returns.
        main_enabled_in_preview = bench.owner.isEnabled();
        preview_form_set = bench.View().PrintPreviewForm == preview.Form();
        // Runs before the button is pressed, while the preview is still open and its pages can be
        // turned.
        if (in_preview) in_preview(preview);
        if (press_print) {
            preview.PrintButton()->click();
        } else {
            preview.Form()->close();
        }
    }

    QString Pdf() const { return dir.filePath("out.pdf"); }
    bool AllEnabled() const { return bench.owner.isEnabled() && mch.isEnabled(); }

    // Declared first and so destroyed last: the folder with the PDF file is removed after the
    // printer and the backend are gone.
    QTemporaryDir dir;
    SheetBench bench;
    QWidget mch;
    PrintToolHost host;
    PdfPrintBackend backend;
    cuiPrinter printer;
    cuiPreview::RunHook previous_hook;
    std::function<void(cuiPreview&)> in_preview;
    bool press_print = true;
    int previews = 0;
    int preview_pages = 0;
    std::vector<dst_Preview> pages;
    // This flag and the next start with the value that fails the test, so a preview that never
    // opened cannot pass for a good one.
    bool main_enabled_in_preview = true;
    bool preview_form_set = false;
};

TEST_F(Printing, SheetSplitIntoPagesPrintsThePreviewsPagesRowByRow) {
    auto sheet = bench.Open("GI_Sheet_Big");
    // Mode 0 prints the open sheet. Seventy rows by ten wide columns are meant to overflow one
    // page in both directions.
    printer.Print(0, sheet.get());
    ASSERT_EQ(previews, 1);
    EXPECT_FALSE(main_enabled_in_preview);
    EXPECT_TRUE(preview_form_set);
    EXPECT_EQ(bench.View().PrintPreviewForm, nullptr);
    ASSERT_GE(preview_pages, 4);
    // Must stop the test on a mismatch, because the loop below reads the PDF page that belongs to
    // each preview page.
    ASSERT_EQ(PdfPages(Pdf()), preview_pages);
    // Page columns left to right within a page row, page rows top to bottom; every page
    // carries the frame, the title row and the fixed column.
    int page_rows = 0;
    for (int i = 0; i < preview_pages; ++i) {
        const dst_Preview& p = pages[i];
        if (i > 0) {
            const dst_Preview& q = pages[i - 1];
            EXPECT_TRUE(p.first_row > q.first_row || (p.first_row == q.first_row && p.first_col > q.first_col)) << i;
        }
        // A page that starts at column 1 opens a new page row, so this counts the page rows.
        if (p.first_col == 1) ++page_rows;
        // The preview's pages count from 0, the pages of the PDF file from 1.
        const std::string text = PdfPageText(Pdf(), i + 1);
        // The closing dash keeps column 1 from matching column 10: Cell-r1-c1- is not part of
        // Cell-r1-c10-.
        const std::string first = "Cell-r" + std::to_string(p.first_row) + "-c" + std::to_string(p.first_col) + "-";
        // The last cell is first plus count minus 1: a page starting at row 1 with 30 rows ends at
        // row 30. Finding both corner cells shows that the printed page covers the range the
        // preview noted.
        const std::string last = "Cell-r" + std::to_string(p.first_row + p.row_count - 1) + "-c" +
                                 std::to_string(p.first_col + p.col_count - 1) + "-";
        EXPECT_NE(text.find("Title of GI_Sheet_Big"), std::string::npos) << i;
        EXPECT_NE(text.find("Test Software Rev 9.99"), std::string::npos) << i;
        EXPECT_NE(text.find("Test Maker Line"), std::string::npos) << i;
        EXPECT_NE(text.find("Head" + std::to_string(p.first_col)), std::string::npos) << i;
        EXPECT_NE(text.find("No"), std::string::npos) << i;
        EXPECT_NE(text.find("Row" + std::to_string(p.first_row)), std::string::npos) << i;
        EXPECT_NE(text.find(first), std::string::npos) << i;
        EXPECT_NE(text.find(last), std::string::npos) << i;
    }
    // Two or more page rows prove that the rows were split, and fewer page rows than pages prove
    // that the columns were split as well.
    EXPECT_GE(page_rows, 2);
    EXPECT_LT(page_rows, preview_pages);
    EXPECT_TRUE(AllEnabled());
    EXPECT_EQ(printer.ProgressWindow(), nullptr);
    EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
    EXPECT_EQ(host.close_editor_count, 1);
}

TEST_F(Printing, SheetThatFitsPrintsOnePageAtTheBaseFont) {
    auto sheet = bench.Open("GI_Sheet_Small");
    in_preview = [](cuiPreview& preview) {
        EXPECT_EQ(preview.StatusPanel()->text(), QStringLiteral(" 1 / 1"));
        EXPECT_EQ(preview.TotalLabel()->text(), QStringLiteral(" / 1"));
        EXPECT_EQ(preview.PageField()->text(), QStringLiteral("1"));
        // With a single page there is nowhere to go, so all four page buttons are off.
        for (QToolButton* b : {preview.TopButton(), preview.PrevButton(), preview.NextButton(), preview.LastButton()})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(preview.Form()->grab().save(Out("print_preview.png")));
        EXPECT_EQ(preview.Picture().logicalDpiY(), cuiPreview::PreviewDpi());
    };
    printer.Print(0, sheet.get());
    ASSERT_EQ(previews, 1);
    ASSERT_EQ(pages.size(), 1u);
    // An exact comparison is fine here: a sheet that fits is not scaled at all, so the factor is 1
    // itself and not a computed value near it.
    EXPECT_EQ(pages[0].scale, 1.0f);
    // The printer's page in preview pixels: 10 mm margins of an A4 page at 600 dpi.
    const int p = cuiPreview::PreviewDpi();
    // The expected rectangle goes through the same two steps, first device pixels at 600 dpi,
    // where 10 mm is about 236, then preview pixels, so that both sides round alike.
    EXPECT_EQ(pages[0].margins, ToPreviewRect(PrintableRect("10,10,10,10", 600, backend.Printer().width(),
                                                             backend.Printer().height()), p, 600));
    EXPECT_EQ(PdfPages(Pdf()), 1);
    const std::string text = PdfPageText(Pdf(), 1);
    EXPECT_NE(text.find("Title of GI_Sheet_Small"), std::string::npos);
    // The last cell of a sheet with three rows and two columns, so nothing was cut off at the end.
    EXPECT_NE(text.find("Cell-r3-c2-wide-text"), std::string::npos);
    // The page as a picture, for a person to look at.
    RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", Pdf(), Out("print_page")});
}

TEST_F(Printing, HeaderCellsThatContinueLeftKeepTheirColumnsOnOnePage) {
    // The third caption starts with a plus sign, which makes it a continuation of Group to its
    // left.
    bench.SetSheets({Sheet("GI_Sheet_Span", {"No{^WH}|Group{^WH}|{+WH}|Third{^WH}", "1{WH}|a{WHS}|b{WHS}|c{WHS}"},
                           "(FixedRows=1)(FixedCols=1)")});
    auto sheet = bench.Open("GI_Sheet_Span");
    const PageGrid grid = cuiPrinter::GridOf(*sheet);
    // One entry per column, telling whether a page may begin there. Column 2 continues Group and
    // gets false, so no page can start in the middle of the group.
    EXPECT_EQ(grid.break_before, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(grid.fixed_cols, 1);
    EXPECT_EQ(grid.fixed_rows, 1);
    // An area just wider than the fixed column and one more: the group stays whole.
    std::vector<int> cols, rows;
    // The width has room for column 0 and column 1 but not for column 2. The first page still
    // takes columns 1 and 2, since no break is allowed between them, and the second takes column
    // 3: counts of 2 and 1, the fixed column not included.
    cuiPrinter::SplitPages(*sheet, {0, 0, grid.widths[0] + grid.widths[1] + 1, 1000}, cols, rows);
    EXPECT_EQ(cols, (std::vector<int>{2, 1}));
    EXPECT_EQ(rows, std::vector<int>{1});
}

TEST_F(Printing, FrameRulesLieBetweenTheLinesAndTheCells) {
    auto sheet = bench.Open("GI_Sheet_Small");
    QImage page(1000, 1000, QImage::Format_RGB32);
    // QImage keeps its resolution in dots per metre: 600 / 0.0254 rounds to 23622, which reads
    // back as 600 dpi. Without it the frame font would get another pixel height and the numbers
    // below would not hold.
    page.setDotsPerMeterX(qRound(600 / 0.0254));
    page.setDotsPerMeterY(qRound(600 / 0.0254));
    page.fill(Qt::white);
    QPainter painter(&page);
    // Frame font 6 points at 600 dpi: a = 50, b = 6.
    const WinRect area = printer.DrawFrame(page, &painter, *sheet, {100, 100, 900, 900}, false);
    painter.end();
    // 6 points at 600 dpi are 6 * 600 / 72 = 50 pixels. The frame takes a + 6b = 50 + 36 = 86 from
    // the top and from the bottom, so 100 becomes 186 and 900 becomes 814, while left and right
    // stay as they were.
    EXPECT_EQ(area, (WinRect{100, 186, 900, 814}));
    // Without a painter the call just measures, and it must return the same area, or pages laid
    // out beforehand would not match the drawn ones.
    EXPECT_EQ(printer.DrawFrame(page, nullptr, *sheet, {100, 100, 900, 900}, false), area);
    auto black = [&](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::black); };
    // The upper rule starts a + b = 56 below the top and is b = 6 thick, which makes rows 156 to
    // 161. It runs from x = 100 to 899, as the right edge of a WinRect is not part of it.
    EXPECT_TRUE(black(500, 156) && black(500, 161) && black(100, 158) && black(899, 158));
    EXPECT_FALSE(black(500, 162) || black(500, 170) || black(900, 158));
    // The lower rule mirrors the upper one: it ends 56 above 900 and so covers rows 838 to 843.
    EXPECT_TRUE(black(500, 838) && black(500, 843));
    EXPECT_FALSE(black(500, 837) || black(500, 844));
}

TEST_F(Printing, PageOfA4At600DpiIsTheWholeSheet) {
    EXPECT_EQ(backend.Printer().logicalDpiY(), 600);
    // No margins: the printable area is the whole sheet of paper.
    const QRect paper = backend.Printer().pageLayout().fullRectPixels(600);
    // The sheet margins are taken off this width and height, so they count from the edge of the
    // paper as long as the two sizes agree.
    EXPECT_EQ(backend.Printer().width(), paper.width());
    EXPECT_EQ(backend.Printer().height(), paper.height());
}

TEST_F(Printing, ListPrintSendsOneEntryPerTickAndCancelEndsTheDocument) {
    auto sheet = bench.Open("GI_Sheet_Small");
    // Mode 1 prints the entries of this list, which the caller fills beforehand. The same sheet
    // may stand in it twice and then gets a page each time.
    printer.PrintList() = {"GI_Sheet_Small", "GI_Sheet_Other", "GI_Sheet_Small"};
    printer.Print(1, sheet.get());
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(preview_pages, 3);
    // Print returns while the job is still open, because the entries are sent later by the task,
    // one with each tick.
    ASSERT_TRUE(printer.ListJobActive());
    printer.Task()->stop();  // the test ticks the task itself
    EXPECT_FALSE(bench.owner.isEnabled());
    EXPECT_FALSE(mch.isEnabled());
    ASSERT_NE(printer.ProgressWindow(), nullptr);
    EXPECT_TRUE(printer.ProgressWindow()->isVisible());
    // A print asked for while the list is sent is ignored.
    printer.Print(0, sheet.get());
    EXPECT_EQ(previews, 1);

    // Cleared so that just the sheets built by the next tick are counted.
    host.created.clear();
    printer.Task()->Dispatch();
    EXPECT_EQ(host.created, std::vector<std::string>{"GI_Sheet_Small"});
    auto* cancel = printer.ProgressWindow()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_TRUE(printer.CancelRequested());
    // Cancel merely sets a request. The tick after the click leaves the job open and the one after
    // that closes it, so two ticks are needed here.
    printer.Task()->Dispatch();
    EXPECT_TRUE(printer.ListJobActive());
    printer.Task()->Dispatch();
    EXPECT_FALSE(printer.ListJobActive());
    EXPECT_TRUE(printer.PrintList().empty());
    EXPECT_EQ(printer.ProgressWindow(), nullptr);
    EXPECT_TRUE(AllEnabled());
    EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
    // The entry sent before the click stays in the document, and the two after it are never
    // printed.
    EXPECT_EQ(PdfPages(Pdf()), 1);
    // Cancelling is the user's choice and not an error, so no message comes up.
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
}

TEST_F(Printing, ListPrintToTheEndPrintsEveryEntry) {
    auto sheet = bench.Open("GI_Sheet_Small");
    printer.PrintList() = {"GI_Sheet_Small", "GI_Sheet_Hidden", "GI_Sheet_Other"};
    printer.Print(1, sheet.get());
    // The sheet that may not be printed gives no page.
    EXPECT_EQ(preview_pages, 2);
    printer.Task()->stop();
    // One tick for each entry, the hidden one included, though it prints nothing. The tick of the
    // last entry also ends the job, with no extra one needed as after a cancel.
    for (int i = 0; i < 3; ++i) printer.Task()->Dispatch();
    EXPECT_FALSE(printer.ListJobActive());
    EXPECT_EQ(PdfPages(Pdf()), 2);
    // The second page already belongs to the third entry, so the skipped sheet leaves no blank
    // page behind.
    EXPECT_NE(PdfPageText(Pdf(), 2).find("Title of GI_Sheet_Other"), std::string::npos);
    EXPECT_TRUE(AllEnabled());
}

TEST_F(Printing, SheetThatMayNotBePrintedShowsNothingButTheMenuCategoryListPrints) {
    auto hidden = bench.Open("GI_Sheet_Hidden");
    printer.Print(0, hidden.get());
    EXPECT_EQ(previews, 0);
    // A missing file shows that no document was even begun.
    EXPECT_FALSE(QFileInfo::exists(Pdf()));
    EXPECT_TRUE(AllEnabled());

    // The description carries NoPrint like the hidden sheet's. What sets this one apart is the
    // St_MenuCate spec, which must be on the sheet before Print looks at it.
    auto menu = bench.Open("GI_Sheet_Sel_MenuCateList",
                           [](cuiSheet& s) { s.SetSpec("[St_MenuCate]GI_Sheet_Sel_MenuCateList"); });
    printer.Print(0, menu.get());
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(preview_pages, 1);
    // The document is sent only for a printable sheet: the menu-category list is laid out and
    // previewed, and the open sheet's own style decides the mode-0 document.
    EXPECT_TRUE(AllEnabled());
}

TEST_F(Printing, MenuCategoryListPrintsInAList) {
    auto sheet = bench.Open("GI_Sheet_Small");
    // In a list the spec comes with the reference itself, and here the sheet reaches the PDF file
    // in spite of its NoPrint style.
    printer.PrintList() = {"[St_MenuCate]GI_Sheet_Sel_MenuCateList"};
    printer.Print(1, sheet.get());
    EXPECT_EQ(preview_pages, 1);
    printer.Task()->stop();
    printer.Task()->Dispatch();
    EXPECT_EQ(PdfPages(Pdf()), 1);
    EXPECT_NE(PdfPageText(Pdf(), 1).find("Title of GI_Sheet_Sel_MenuCateList"), std::string::npos);
}

TEST_F(Printing, NoPrinterCancelledSetupAndClosedPreviewPrintNothing) {
    auto sheet = bench.Open("GI_Sheet_Small");
    // Three ways to end early, in the order Print meets them: no printer, setup cancelled, preview
    // closed. The counters run on through the test, so each expected number includes the earlier
    // rounds.
    backend.has_printer = false;
    printer.Print(0, sheet.get());
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    // The two value lines of the text entry are joined with a line break into one message.
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "No printer here.\nInstall one.");
    EXPECT_EQ(bench.message_boxes.Shown()[0].caption, "Test Programming Software");
    EXPECT_EQ(backend.setups, 0);

    backend.has_printer = true;
    backend.confirm = false;
    // Drops what the first round sent, so the count below belongs to the cancelled setup alone.
    bench.events.Clear();
    printer.Print(0, sheet.get());
    EXPECT_EQ(backend.setups, 1);
    EXPECT_EQ(previews, 0);
    // Even a print given up in the setup dialog must put the window order back, and exactly once.
    EXPECT_EQ(bench.events.EventsOf(ev::RestoreMchZOrder).size(), 1u);

    backend.confirm = true;
    press_print = false;
    printer.Print(0, sheet.get());
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(QFileInfo::exists(Pdf()));
    EXPECT_TRUE(AllEnabled());
    EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
    // Still the one box from the first round: neither the cancelled setup nor the closed preview
    // is reported as an error.
    EXPECT_EQ(bench.message_boxes.Shown().size(), 1u);
}

TEST_F(Printing, UnwritableFileShowsThePrinterErrorAndEnablesTheWindows) {
    // The folder does not exist, so the document cannot be started, although setup and preview go
    // through as usual.
    backend.Printer().setOutputFileName(dir.filePath("missing-folder/out.pdf"));
    auto sheet = bench.Open("GI_Sheet_Small");
    printer.Print(0, sheet.get());
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "Printer error");
    EXPECT_TRUE(AllEnabled());
    EXPECT_EQ(printer.ProgressWindow(), nullptr);

    printer.PrintList() = {"GI_Sheet_Small"};
    // In list mode the same failure surfaces in the first tick, after Print has returned. The task
    // itself must then clear the list, close the progress window and enable the windows.
    printer.Print(1, sheet.get());
    printer.Task()->stop();
    printer.Task()->Dispatch();
    // One box from the mode 0 print and one from the list.
    ASSERT_EQ(bench.message_boxes.Shown().size(), 2u);
    EXPECT_FALSE(printer.ListJobActive());
    EXPECT_TRUE(printer.PrintList().empty());
    EXPECT_TRUE(AllEnabled());
    EXPECT_EQ(printer.ProgressWindow(), nullptr);
}

TEST_F(Printing, MarginsWithoutRoomSayNothingWasPrinted) {
    bench.SetTexts([] {
        std::vector<std::string> lines = SheetBench::Lines({Table("GI_Sheet_Small", 2, 3)}, {}, PrinterTexts());
        // The bound i + 1 keeps the write to the following line inside the list, also when the key
        // stands last.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == "#GI_Sys_Printer_Margins") lines[i + 1] = "110,150,110,150";
        return lines;
    }());
    auto sheet = bench.Open("GI_Sheet_Small");
    printer.Print(0, sheet.get());
    // The lack of room is found while the pages are laid out, before a preview opens.
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "No room");
    EXPECT_TRUE(AllEnabled());
}

TEST_F(Printing, PreviewPageFieldKeysAndZoom) {
    auto sheet = bench.Open("GI_Sheet_Small");
    // Five entries of one page each give the page indexes 0 to 4.
    printer.PrintList() = {"GI_Sheet_Small", "GI_Sheet_Other", "GI_Sheet_Small", "GI_Sheet_Other", "GI_Sheet_Small"};
    press_print = false;
    in_preview = [](cuiPreview& preview) {
        QLineEdit* field = preview.PageField();
        ASSERT_EQ(preview.PageCounter(), 4);
        field->clear();
        // The field takes digits only, so the x is dropped. Page 99 is then cut to the last page,
        // shown as 5 and held as index 4.
        QTest::keyClicks(field, "9x9");
        EXPECT_EQ(field->text(), QStringLiteral("99"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(preview.CurrentPage(), 4);
        EXPECT_EQ(field->text(), QStringLiteral("5"));
        EXPECT_EQ(preview.StatusPanel()->text(), QStringLiteral(" 5 / 5"));
        EXPECT_FALSE(preview.NextButton()->isEnabled());
        EXPECT_TRUE(preview.PrevButton()->isEnabled());
        // An empty field is no page number, and Return then goes to the first page.
        field->clear();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(preview.CurrentPage(), 0);
        // Zoom up: Up and Down turn pages, Page Down too.
        QTest::keyClick(field, Qt::Key_Down);
        EXPECT_EQ(preview.CurrentPage(), 1);
        QTest::keyClick(field, Qt::Key_PageDown);
        EXPECT_EQ(preview.CurrentPage(), 2);
        QTest::keyClick(field, Qt::Key_Up);
        EXPECT_EQ(preview.CurrentPage(), 1);
        preview.LastButton()->click();
        EXPECT_EQ(preview.CurrentPage(), 4);
        preview.TopButton()->click();
        EXPECT_EQ(preview.CurrentPage(), 0);
        // Zoom down: the page at its size, the arrows scroll it.
        preview.ZoomButton()->click();
        // The scroll area works out its new ranges while events are handled, so they can be read
        // only after this.
        QApplication::processEvents();
        EXPECT_EQ(preview.PageImage()->size(), preview.Picture().size());
        QScrollBar* vertical = preview.ScrollBox()->verticalScrollBar();
        // Without a range the arrows could not move anything, and the checks below would say
        // nothing.
        ASSERT_GT(vertical->maximum(), 0);
        QTest::keyClick(field, Qt::Key_Down);
        EXPECT_EQ(preview.CurrentPage(), 0);
        EXPECT_GT(vertical->value(), 0);
        QTest::keyClick(field, Qt::Key_Up);
        EXPECT_EQ(vertical->value(), 0);
        QScrollBar* horizontal = preview.ScrollBox()->horizontalScrollBar();
        // Whether the page is wider than the box depends on the window and screen size, so the
        // sideways keys are tried only when there is something to scroll.
        if (horizontal->maximum() > 0) {
            QTest::keyClick(field, Qt::Key_Right);
            EXPECT_GT(horizontal->value(), 0);
        }
        EXPECT_TRUE(preview.Form()->grab().save(Out("print_preview_actual.png")));
        preview.ZoomButton()->click();
        // Zoomed up again, the whole page has to fit the height of the visible area.
        EXPECT_LE(preview.PageImage()->pixmap().height(), preview.ScrollBox()->viewport()->height());
    };
    printer.Print(1, sheet.get());
    EXPECT_EQ(previews, 1);
    // Closing the preview starts no job in list mode either, so there is no task to stop here.
    EXPECT_FALSE(printer.ListJobActive());
    EXPECT_FALSE(QFileInfo::exists(Pdf()));
    EXPECT_TRUE(AllEnabled());
}

TEST_F(Printing, SettingDialogLaysThePagesOutAgainFromPageOne) {
    auto sheet = bench.Open("GI_Sheet_Big");
    // The page starts at -1, which no preview returns, so a callback that never ran fails the
    // test.
    int before = 0, after = 0, after_page = -1;
    // Answers the setting dialog in place of a user. It is static like the run hook, and the
    // destructor clears it.
    cuiPreview::SetSettingDialogHook([](QDialog& dialog, QComboBox& sizes) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Setting"));
        EXPECT_EQ(sizes.currentIndex(), 2);  // 10 points
        sizes.setCurrentIndex(4);            // 12 points
        dialog.accept();
    });
    in_preview = [&](cuiPreview& preview) {
        before = preview.PageCounter() + 1;
        // Leaves page one first, as otherwise the return to it after the new layout would prove
        // nothing.
        preview.NextButton()->click();
        preview.SettingButton()->click();
        after = preview.PageCounter() + 1;
        after_page = preview.CurrentPage();
        EXPECT_EQ(preview.StatusPanel()->text(), QStringLiteral(" 1 / %1").arg(after));
    };
    press_print = false;
    printer.Print(0, sheet.get());
    // The chosen size is kept in the settings although the preview was closed without printing.
    EXPECT_EQ(bench.settings->FontSizePrinter, 12);
    EXPECT_GT(after, before);
    EXPECT_EQ(after_page, 0);
}

// The same under each default face of a common desktop.
class PrintingUnderDefaultFace : public ::testing::TestWithParam<const char*> {};

// The test is named by a string, so renaming it above needs the same change here, which the
// compiler will not point out.
TEST_P(PrintingUnderDefaultFace, SettingDialogLaysThePagesOutAgainFromPageOne) {
    EXPECT_TRUE(PassesUnderDefaultFace(GetParam(), "Printing.SettingDialogLaysThePagesOutAgainFromPageOne"));
}

// Makes one test per entry of kDesktopFaces, so a new face there is covered with no change here.
INSTANTIATE_TEST_SUITE_P(Faces, PrintingUnderDefaultFace, ::testing::ValuesIn(kDesktopFaces),
                         DesktopFaceName());

TEST_F(Printing, PreviewLargerThanTheWorkAreaIsCutToItAtItsTopLeft) {
    // The work area runs from 10 to 610 and from 20 to 460, with right and bottom not included:
    // 600 by 440 pixels, smaller than the 640 by 480 screen.
    SetMonitorsForTest({{{0, 0, 640, 480}, {10, 20, 610, 460}}});
    auto sheet = bench.Open("GI_Sheet_Small");
    press_print = false;
    QRect geometry;
    QPoint corner;
    in_preview = [&](cuiPreview& preview) {
        // Copied out while the form exists, for the checks after Print has returned.
        geometry = preview.Form()->geometry();
        corner = preview.Form()->frameGeometry().topLeft();
    };
    printer.Print(0, sheet.get());
    EXPECT_EQ(geometry.size(), QSize(600, 440));
    EXPECT_EQ(corner, QPoint(10, 20));
}

}  // namespace
