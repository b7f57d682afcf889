// The page printer: prints the sheet open in the main window (mode 0) or a list of sheets named
// by their sheet references (mode 1). Every print is laid out once into the print preview; pages go to
// the printer only when the user presses Print there. Each page carries a frame (the sheet's
// title and the program's title and revision, a rule, the cells, a rule, the maker's line)
// inside the margins of "GI_Sys_Printer_Margins". A sheet wider or taller than the printable
// area is cut into page columns and page rows; the fixed rows and columns repeat on every page;
// a page that still does not fit is shrunk by building its sheet again with a smaller font (up
// to three tries).
//
// A list print is sent by a 50 ms task, one list entry per tick, so the progress window's
// Cancel is served between sheets; one QPainter stays on the printer across the ticks. While a
// print runs the main form, the memory-channel window and the adjustment window are disabled.
//
// The controller creates the one page printer at start-up and frees it when it goes.
#pragma once

#include <QPointer>
#include <QPrinter>
#include <memory>
#include <string>
#include <vector>

#include "platform/workarea.h"
#include "tools/printlayout.h"

class cmcTask;
class cuiPreview;
class cuiSheet;
class InactiveMainScope;
class PrintBackend;
class QPainter;
class QPaintDevice;
class QPushButton;
class QWidget;

class cuiPrinter {
public:
    // `backend`: where pages go (not owned); null: the desktop's printers through Qt.
    explicit cuiPrinter(QWidget* owner_form, PrintBackend* backend = nullptr);
    ~cuiPrinter();
    cuiPrinter(const cuiPrinter&) = delete;
    cuiPrinter& operator=(const cuiPrinter&) = delete;

    // Mode 0 prints `sheet`; mode 1 prints the print list, `sheet` being the sheet open in the
    // main window. Every outcome is shown to the user. Ignored while a list print is being sent.
    void Print(int mode, cuiSheet* sheet);

    // Lays one sheet out into pages and returns how many: drawn on the printer unless
    // `count_only`, handed to the preview when `to_preview`.
    int PrintSheet(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins, bool count_only,
                   bool to_preview);
    int CountSheetPages(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins);
    int CountListPages(QPrinter& printer, const WinRect& margins);
    // Lay the pages out into the preview and run it; 1 when the user pressed Print.
    int PreviewSheet(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins);
    int PreviewList(QPrinter& printer, const WinRect& margins);

    // The grid of a built sheet as the layout sees it ('+' header cells mark the columns that
    // cannot begin a page).
    static PageGrid GridOf(cuiSheet& sheet);
    // The page columns and page rows of a built sheet in the cell area.
    static void SplitPages(cuiSheet& sheet, const WinRect& area, std::vector<int>& page_cols,
                           std::vector<int>& page_rows);
    // The frame on `device` inside `margins`; draws with `painter` unless it is null (measure
    // only). `on_preview`: the device is the preview's page picture. Returns the cell area.
    WinRect DrawFrame(QPaintDevice& device, QPainter* painter, cuiSheet& sheet, const WinRect& margins,
                      bool on_preview);
    // The cells of one page from the area's top-left corner, painted with `painter` unless it is
    // null (measure only); returns the rectangle they cover.
    static WinRect DrawCells(cuiSheet& sheet, const WinRect& area, const PageCells& page, QPainter* painter);

    // The list print's task tick and the progress window's Cancel.
    void OnTaskTick();
    void OnCancelClick();

    // The sheet references of a mode-1 print, in print order; the callers fill it, a finished list
    // print clears it.
    std::vector<std::string>& PrintList() { return print_list_; }
    bool ListJobActive() const { return list_job_active_; }
    bool CancelRequested() const { return cancel_requested_; }
    QWidget* ProgressWindow() const { return progress_window_; }
    cmcTask* Task() const { return task_; }
    // The preview while one runs (inside Print), else null.
    cuiPreview* Preview() const { return preview_; }
    PrintBackend& Backend() const { return *backend_; }

private:
    std::unique_ptr<cuiSheet> BuildSheet(QWidget* host, QPrinter& printer, const std::string& sheet_ref, int font_height);
    bool MayLayOut(const std::string& sheet_ref);
    QWidget* MakeProgressWindow();
    void DestroyProgressWindow();
    void ShowProgressWindow();
    // Begins the printer document; false (with the message shown) when the printer refused.
    bool BeginDocument(QPrinter& printer);
    // Ends it; false (with the message shown) when the printer reported an error.
    bool EndDocument(QPrinter& printer);
    void ShowError(int line);
    void EndListJob();

    QPointer<QWidget> owner_form_;
    std::unique_ptr<PrintBackend> own_backend_;
    PrintBackend* backend_ = nullptr;
    bool page_printed_ = false;
    bool cancel_requested_ = false;
    bool list_job_active_ = false;
    WinRect job_margins_;
    int job_index_ = 0;
    QPrinter* job_printer_ = nullptr;
    QPointer<QWidget> progress_window_;
    cuiSheet* current_sheet_ = nullptr;  // only during Print
    std::vector<std::string> print_list_;
    cmcTask* task_ = nullptr;
    cuiPreview* preview_ = nullptr;
    // The painter on the printer while a document is open (across the ticks of a list print).
    std::unique_ptr<QPainter> painter_;
    // Held across a list print: the main form and its floating windows disabled.
    std::unique_ptr<InactiveMainScope> inactive_;
    // Set when a layout found no room for cells inside the frame.
    bool no_room_ = false;
};
