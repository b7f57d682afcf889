/*
 * Lays sheets out into pages, shows them in a preview and sends them to a printer. Print counts
 * the pages, fills the preview in a second pass, and draws on the printer only when the preview's
 * Run returns a non-zero result. All passes go through PrintSheet, so pages are cut and shrunk by
 * the same steps each time. A single sheet is drawn inside Print itself. A list is handed to the
 * task, and its ticks share the job index, the open painter and the progress window until
 * EndListJob closes the job.
 */
#include "tools/cuiPrinter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/cmcTask.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "sheets/cuiSheet.h"
#include "sheets/sheetcanvas.h"
#include "sheets/sheetdesc.h"
#include "tools/cuiPreview.h"
#include "tools/modalscopes.h"
#include "tools/printbackend.h"
#include "tools/toolhost.h"

namespace {

// References that begin with this text skip the CanPrint and IsPrintable checks. Only this many
// leading characters are compared, so whatever follows the prefix makes no difference.
constexpr std::string_view kMenuCategoryList = "[St_MenuCate]GI_Sheet_Sel_MenuCateList";
constexpr int kTaskInterval = 50;

// The progress window: Escape and closing it count as its Cancel button.
class ProgressDialog : public QDialog {
public:
    ProgressDialog() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    QPushButton* cancel = nullptr;

protected:
    // The base class is not called, so the dialog stays visible and Qt ignores the close. The
    // click runs OnCancelClick through the button's signal; the window itself goes only in
    // DestroyProgressWindow.
    void reject() override {
        if (cancel) cancel->click();
    }
};

// A size in points: DrawFrame multiplies it by the device's dpi and divides by 72.
int FrameFontSize() {
    return ReadDecimal(LookupText("GI_Sys_Printer_FrameFont", 0));
}

}  // namespace

cuiPrinter::cuiPrinter(QWidget* owner_form, PrintBackend* backend) : owner_form_(owner_form), backend_(backend) {
    if (!backend_) {
        own_backend_ = std::make_unique<QtPrintBackend>();
        backend_ = own_backend_.get();
    }
    // The handler captures this, so the task must not outlive the printer object; the destructor
    // releases it before anything else.
    task_ = new cmcTask;
    task_->SetHandler([this](cmcTask*) { OnTaskTick(); });
}

cuiPrinter::~cuiPrinter() {
    cmcTask::Release(task_);
    if (painter_ && painter_->isActive()) painter_->end();
    DestroyProgressWindow();
}

// ---- Print ----

void cuiPrinter::Print(int mode, cuiSheet* sheet) {
    // A second print would replace the margins, printer and progress window that the running ticks
    // still use.
    if (list_job_active_) return;
    ModalWindowScope modal;
    ToolHost* host = GetToolHost();
    if (host) host->CloseCellEditors();
    if (!sheet) return;
    sheet->SaveColWidths();
    current_sheet_ = sheet;
    // Clears current_sheet_ on every return below, so no pointer to the caller's sheet is kept
    // after Print. The list ticks do not need it, because PrintSheet builds its sheets from their
    // references.
    struct Forget {
        cuiSheet*& sheet;
        ~Forget() { sheet = nullptr; }
    } forget{current_sheet_};

    if (!backend_->HasPrinter()) {
        ShowAppMessage(LookupTextBlock("GI_Sys_Printer_NoPrinter"), LookupText("GI_Sys_AppTitle"),
                       mb::kOk | mb::kIconError | mb::kTopmost);
        return;
    }
    const bool confirmed = backend_->SetupPrinter(owner_form_);
    // Sent whether the setup was confirmed or cancelled, which is why it stands ahead of the
    // return.
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
    if (!confirmed) return;

    // Held by pointer so that a list print can move it into inactive_. On the other paths it ends
    // with this call and the windows are enabled again.
    auto inactive = std::make_unique<InactiveMainScope>();
    cancel_requested_ = false;
    // While this is false the next page drawn gets no newPage(), since a fresh document already
    // has its first page. It is reset once per print, not per sheet, so later sheets of a list
    // start on a new page.
    page_printed_ = false;
    no_room_ = false;
    // Built now but shown only after the preview, so each exit from here on has to destroy it or
    // leave that to EndListJob.
    progress_window_ = MakeProgressWindow();

    QPrinter& printer = backend_->Printer();
    printer.setCopyCount(1);
    const int dpi = printer.logicalDpiY();
    const WinRect margins = PrintableRect(LookupText("GI_Sys_Printer_Margins", 0), dpi, printer.width(), printer.height());
    if (margins.Width() < 1 || margins.Height() < 1) {
        DestroyProgressWindow();
        ShowError(1);
        return;
    }

    int result = 0;
    {
        cuiPreview preview(owner_form_, LookupText("GI_Sys_AppTitle"), host ? host->ToolBarImages() : nullptr, *this);
        preview_ = &preview;
        const std::string sheet_ref = mode == 1 ? std::string() : sheet->GetSpec();
        // The count comes first because the preview allocates its pages before the second pass
        // adds them. With 0 pages the preview is not run and result stays 0.
        const int pages = mode == 1 ? CountListPages(printer, margins) : CountSheetPages(printer, sheet_ref, margins);
        if (pages > 0) {
            preview.AllocatePages(printer, pages);
            result = mode == 1 ? PreviewList(printer, margins) : PreviewSheet(printer, sheet_ref, margins);
        }
        preview_ = nullptr;
    }

    // Zero covers both a preview left without printing and a layout without pages. Only a layout
    // that found no room gets a message here.
    if (result == 0) {
        DestroyProgressWindow();
        if (no_room_) ShowError(1);
        return;
    }
    if (mode == 1) {
        ShowProgressWindow();
        job_index_ = 0;
        job_margins_ = margins;
        job_printer_ = &printer;
        // Keeps the windows disabled after Print returns, until EndListJob resets it.
        inactive_ = std::move(inactive);
        list_job_active_ = true;
        task_->SetInterval(kTaskInterval);
        return;
    }
    // Asked before the document is opened, so a sheet that may not be printed does not start an
    // empty print job.
    if (sheet->IsPrintable()) {
        ShowProgressWindow();
        if (BeginDocument(printer)) {
            PrintSheet(printer, sheet->GetSpec(), margins, false, false);
            EndDocument(printer);
        }
    }
    DestroyProgressWindow();
}

// Sends one list entry per tick. With two entries, the first tick opens the document and prints
// entry 0, and the second prints entry 1, ends the document and closes the job. After Cancel the
// ticks still walk the rest of the list, but PrintSheet returns before drawing, and the document
// ends with the pages it already has.
void cuiPrinter::OnTaskTick() {
    if (!list_job_active_) return;
    ModalWindowScope modal;
    if (job_index_ == 0 && !painter_ && !BeginDocument(*job_printer_)) {
        EndListJob();
        return;
    }
    if (job_index_ < static_cast<int>(print_list_.size()))
        PrintSheet(*job_printer_, print_list_[job_index_], job_margins_, false, false);
    ++job_index_;
    if (job_index_ >= static_cast<int>(print_list_.size())) {
        EndDocument(*job_printer_);
        EndListJob();
    }
}

// Runs after the last entry and also when the document could not be begun. The list is cleared in
// both cases, so the caller must fill it again for another print.
void cuiPrinter::EndListJob() {
    painter_.reset();
    list_job_active_ = false;
    task_->SetInterval(-1);
    inactive_.reset();  // enables the windows and focuses the main form
    DestroyProgressWindow();
    print_list_.clear();
    job_printer_ = nullptr;
    job_index_ = 0;
}

void cuiPrinter::OnCancelClick() {
    // Only a flag: PrintSheet reads it before it measures or draws a page. It stays set until the
    // next Print clears it.
    cancel_requested_ = true;
}

bool cuiPrinter::BeginDocument(QPrinter& printer) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer)) {
        // A non-null painter_ means an open document to OnTaskTick and PrintSheet, so it must not
        // stay set after a refusal.
        painter_.reset();
        ShowError(0);
        return false;
    }
    return true;
}

bool cuiPrinter::EndDocument(QPrinter& printer) {
    bool ok = painter_ != nullptr;
    if (painter_) ok = painter_->end();
    painter_.reset();
    // The printer's state is read after end(), so an error that appears while the document is
    // being finished is reported too.
    if (!ok || printer.printerState() == QPrinter::Error) {
        ShowError(0);
        return false;
    }
    return true;
}

void cuiPrinter::ShowError(int line) {
    ShowAppMessage(LookupText("GI_Sys_Printer_Error", line), LookupText("GI_Sys_AppTitle"),
                   mb::kOk | mb::kIconError | mb::kTopmost);
}

// ---- The progress window ----

QWidget* cuiPrinter::MakeProgressWindow() {
    auto* window = new ProgressDialog;
    window->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_Printer_PrintingDialog", 0)));
    auto* label = new QLabel(QString::fromStdString(LookupText("GI_Sys_Printer_PrintingDialog", 1)), window);
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    auto* button = new QPushButton(QString::fromStdString(LookupText("GI_Sys_Printer_PrintingDialog", 2)), window);
    button->setDefault(true);
    window->cancel = button;
    const int lw = std::max(1, label->width());
    const int lh = label->height();
    const int bh = button->sizeHint().height();
    const int bw = static_cast<int>(1.2 * lw);
    button->resize(bw, bh);
    // The window's size follows from the label and the button. A label of 100 by 20 and a button
    // 30 high give a button 120 wide and a window of 200 by 150, with the label at (50, 40) and
    // the button at (40, 105).
    const int cw = 2 * lw;
    const int ch = 3 * (lh + bh);
    window->setFixedSize(cw, ch);
    label->move((cw - lw) / 2, 2 * lh);
    button->move((cw - bw) / 2, static_cast<int>(ch - 1.5 * bh));
    // The window is the connection's context object, so the connection goes when the window is
    // deleted.
    QObject::connect(button, &QPushButton::clicked, window, [this] { OnCancelClick(); });
    CenterControlOver(window, owner_form_);
    return window;
}

void cuiPrinter::ShowProgressWindow() {
    if (!progress_window_) return;
    MakeTransientForMainForm(progress_window_);
    // Changing a window flag hides a widget in Qt, so this has to come before show().
    progress_window_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    progress_window_->show();
    progress_window_->raise();
    // Let the window appear before the printer takes the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void cuiPrinter::DestroyProgressWindow() {
    // The QPointer is null if the window is already gone, and deleting null does nothing, so this
    // may be called at any time.
    delete progress_window_.data();
    progress_window_ = nullptr;
}

// ---- Counting and previewing ----

bool cuiPrinter::MayLayOut(const std::string& sheet_ref) {
    // Menu category lists pass without a look at the open sheet. Other references need
    // current_sheet_, so outside Print they are refused and count as 0 pages.
    if (std::string_view(sheet_ref).substr(0, kMenuCategoryList.size()) == kMenuCategoryList) return true;
    return current_sheet_ && current_sheet_->CanPrint();
}

int cuiPrinter::CountSheetPages(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins) {
    if (!MayLayOut(sheet_ref)) return 0;
    return PrintSheet(printer, sheet_ref, margins, true, false);
}

int cuiPrinter::CountListPages(QPrinter& printer, const WinRect& margins) {
    int pages = 0;
    // There is no MayLayOut check here: each listed sheet is built and answers IsPrintable for
    // itself, and one that refuses adds 0 pages.
    for (const std::string& sheet_ref : print_list_) pages += PrintSheet(printer, sheet_ref, margins, true, false);
    return pages;
}

int cuiPrinter::PreviewSheet(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins) {
    if (!MayLayOut(sheet_ref) || !preview_) return 0;
    // The returned count is not needed, because the pages reach preview_ through AddPage inside
    // PrintSheet.
    PrintSheet(printer, sheet_ref, margins, true, true);
    return preview_->Run();
}

int cuiPrinter::PreviewList(QPrinter& printer, const WinRect& margins) {
    if (!preview_) return 0;
    for (const std::string& sheet_ref : print_list_) PrintSheet(printer, sheet_ref, margins, true, true);
    return preview_->Run();
}

// ---- Laying a sheet out ----

std::unique_ptr<cuiSheet> cuiPrinter::BuildSheet(QWidget* host, QPrinter& printer, const std::string& sheet_ref,
                                                 int font_height) {
    std::unique_ptr<cuiSheet> sheet = CreateToolSheet(host, sheet_ref);
    if (!sheet) return nullptr;
    // The printer and font height are set before Show(), and the grid is looked for only after it.
    // A sheet that has no grid by then is destroyed and reported as null.
    sheet->SetPrinter(&printer);
    sheet->SetPrintFontHeight(font_height);
    sheet->Show();
    if (!sheet->Grid()) return nullptr;
    return sheet;
}

int cuiPrinter::PrintSheet(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins, bool count_only,
                           bool to_preview) {
    // Drawing needs the painter that BeginDocument opened; without it nothing is laid out and the
    // result is 0. A counting pass works with no document open.
    QPainter* painter = count_only ? nullptr : painter_.get();
    if (!count_only && !painter) return 0;
    // The sheets are built on a host that is never shown; it goes after them.
    std::unique_ptr<QWidget> host(new QWidget(owner_form_));
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->hide();
    const bool menu_list = std::string_view(sheet_ref).substr(0, kMenuCategoryList.size()) == kMenuCategoryList;
    const int dpi = printer.logicalDpiY();
    const int size = Environ() ? Environ()->FontSizePrinter : 10;
    // Points become device pixels, truncated, with a minus sign: size 10 at 600 dpi gives 6000 /
    // 72 = 83, so -83. The 64-bit product keeps size times dpi from overflowing.
    const int base = -static_cast<int>(int64_t(size) * dpi / 72);

    std::unique_ptr<cuiSheet> sheet = BuildSheet(host.get(), printer, sheet_ref, base);
    if (!sheet) return 0;
    // Tells which font height the sheet in hand was built with, so that consecutive pages at the
    // base height can share one sheet.
    int built_height = base;
    const WinRect area = DrawFrame(printer, nullptr, *sheet, margins, false);
    if (area.Width() < 1 || area.Height() < 1) {
        no_room_ = true;
        return 0;
    }
    std::vector<int> page_cols, page_rows;
    // The cuts are made once, at the base height. A page that is shrunk later keeps its columns
    // and rows; only its font changes.
    SplitPages(*sheet, area, page_cols, page_rows);
    const int fixed_cols = sheet->Grid()->FixedCols();
    const int fixed_rows = sheet->Grid()->FixedRows();

    auto measure = [&](cuiSheet& s, const PageCells& page) {
        WinRect r = DrawCells(s, area, page, nullptr);
        // At least one pixel each way, because the shrink step divides by the measured width and
        // height.
        r.bottom = std::max(r.bottom, r.top + 1);
        r.right = std::max(r.right, r.left + 1);
        return r;
    };
    auto usable = [&](cuiSheet& s) { return (menu_list || s.IsPrintable()) && !cancel_requested_; };

    int pages = 0;
    // Page starts skip the fixed rows and columns. With 1 fixed column and page_cols of {4, 3},
    // the pages begin at columns 1 and 5.
    int first_row = fixed_rows;
    for (const int rows : page_rows) {
        int first_col = fixed_cols;
        for (const int cols : page_cols) {
            const PageCells page{first_col, first_row, cols, rows};
            double scale = 1.0;
            // A sheet shrunk for the previous page is dropped, so each page starts again at the
            // base height and is shrunk only as far as it needs.
            if (sheet && built_height != base) sheet.reset();
            int height = base;
            WinRect measured;
            bool fits = false;
            for (int attempt = 0; attempt < 3 && !fits; ++attempt) {
                if (!sheet) {
                    sheet = BuildSheet(host.get(), printer, sheet_ref, height);
                    if (!sheet) return pages;
                    built_height = height;
                }
                // Leaves the sheet in place with nothing measured; the same test after the loop
                // then returns the pages done so far.
                if (!usable(*sheet)) break;
                measured = measure(*sheet, page);
                if (measured.right <= area.right && measured.bottom <= area.bottom) {
                    fits = true;
                    break;
                }
                // The tighter direction decides. With a base of -83, an area 1000 wide and cells
                // 1250 wide, s is 0.8 and the next height -66. If that measures 1010, scale
                // becomes about 0.792 and the height -65. The factors multiply because each
                // measurement was taken at the already reduced size.
                const double s = std::min(double(area.Height()) / measured.Height(), double(area.Width()) / measured.Width());
                scale *= s;
                height = static_cast<int>(base * scale);
                if (height == 0) height = -1;  // 0 would mean "the screen's font"
                sheet.reset();
            }
            if (!sheet) {
                // Three tries did not fit: the last font height is used as it comes out.
                sheet = BuildSheet(host.get(), printer, sheet_ref, height);
                if (!sheet) return pages;
                built_height = height;
                if (usable(*sheet)) measured = measure(*sheet, page);
            }
            if (!usable(*sheet)) return pages;
            if (!count_only) {
                if (page_printed_) printer.newPage();
                // The frame's text size comes from FrameFontSize, not from the sheet's font
                // height, so the frame keeps its size on a shrunken page.
                DrawFrame(printer, painter, *sheet, margins, false);
                DrawCells(*sheet, area, page, painter);
                page_printed_ = true;
            }
            if (to_preview && preview_) {
                // The preview gets the page's cell range, the rectangle its cells cover and the
                // font scale that was reached, where 1.0 means not shrunk.
                preview_->AddPage(printer, sheet_ref, margins, first_col, first_row, cols, rows, measured,
                                  static_cast<float>(scale));
                preview_->CountPage();
            }
            ++pages;
            first_col += cols;
        }
        first_row += rows;
    }
    return pages;
}

PageGrid cuiPrinter::GridOf(cuiSheet& sheet) {
    PageGrid g;
    cuiGrid* grid = sheet.Grid();
    if (!grid) return g;
    g.fixed_cols = grid->FixedCols();
    g.fixed_rows = grid->FixedRows();
    for (int c = 0; c < grid->ColCount(); ++c) {
        g.widths.push_back(grid->ColWidth(c));
        // One JoinLeft cell in any fixed row is enough to forbid a break. The second loop bound
        // covers a grid with fewer rows than its fixed count.
        bool may_break = true;
        for (int r = 0; r < g.fixed_rows && r < grid->RowCount(); ++r)
            if (sheet.GetCellAt(c, r).JoinLeft) may_break = false;
        g.break_before.push_back(may_break);
    }
    for (int r = 0; r < grid->RowCount(); ++r) g.heights.push_back(grid->RowHeight(r));
    return g;
}

void cuiPrinter::SplitPages(cuiSheet& sheet, const WinRect& area, std::vector<int>& page_cols,
                            std::vector<int>& page_rows) {
    // Columns and rows are cut independently, so 2 page columns and 3 page rows make 6 pages.
    const PageGrid g = GridOf(sheet);
    page_cols = SplitPageColumns(g, area.Width());
    page_rows = SplitPageRows(g, area.Height());
}

WinRect cuiPrinter::DrawFrame(QPaintDevice& device, QPainter* painter, cuiSheet& sheet, const WinRect& margins,
                              bool on_preview) {
    // The two roundings can differ by a pixel: size 10 at 100 dpi is 13.9, which gives 14 on the
    // preview picture and 13 on the printer.
    const int size = FrameFontSize();
    const int dpi = device.logicalDpiY();
    // The picture's font height is rounded from the size, the printer's truncated.
    const int a = on_preview ? std::abs(static_cast<int>(std::lround(double(size) * dpi / 72)))
                             : std::abs(static_cast<int>(int64_t(size) * dpi / -72));
    if (painter) {
        const int b = FrameRuleWidth(a);
        TFont font = sheet.TitleFont() ? *sheet.TitleFont() : TFont();
        font.SetHeight(std::max(1, a));
        font.style = 0;
        font.color = clBlack;
        QtSheetCanvas canvas(*painter, &device, QApplication::palette());
        canvas.SetFont(font);
        canvas.SetBrushClear(true);
        const std::string revision = LookupText("GI_Sys_AppTitleRev", 0);
        const std::string maker = LookupText("GI_Sys_Maker", 0);
        // Text and rules are placed from the margins inwards. With a = 13 and b = 2, the upper
        // rule runs from T + 15 to T + 17 and the lower one from B - 17 to B - 15.
        const int L = margins.left, R = margins.right, T = margins.top, B = margins.bottom;
        canvas.TextOut(L, T, sheet.GetTitle());
        canvas.TextOut(R - canvas.TextWidth(revision) - 1, T, revision);
        canvas.TextOut(R - canvas.TextWidth(maker) - 1, B - a - 1, maker);
        canvas.SetBrushColor(clBlack);
        canvas.FillRect({L, T + a + b, R, T + a + 2 * b});
        canvas.FillRect({L, B - a - 2 * b, R, B - a - b});
    }
    // Depends only on the margins and the font height, so measuring without a painter gives the
    // same cell area as drawing.
    return FrameCellArea(margins, a);
}

WinRect cuiPrinter::DrawCells(cuiSheet& sheet, const WinRect& area, const PageCells& page, QPainter* painter) {
    cuiGrid* grid = sheet.Grid();
    const PageGrid g = GridOf(sheet);
    // Measuring and painting walk the cells with the same function and arguments, so the rectangle
    // measured is the one later painted.
    if (!painter || !grid) return WalkPageCells(g, area, page);
    QtSheetCanvas canvas(*painter, painter->device(), QApplication::palette());
    sheet.SetPaintCanvas(&canvas);
    const WinRect covered = WalkPageCells(
        g, area, page, [&](int col, int row, const WinRect& rect) { sheet.DrawCell(*grid, col, row, rect, 0); });
    // The canvas is local to this call, so the sheet must let go of it before it is destroyed.
    sheet.SetPaintCanvas(nullptr);
    return covered;
}
