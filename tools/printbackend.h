// Where the page printer's pages go: the printer check, the printer-setup dialog and the
// application's printer. The program uses the Qt backend (the desktop's printers and a PDF
// file, both offered by Qt's print dialog); tests put a backend in place that prints to a PDF
// file without any dialog.
#pragma once

#include <QPrinter>
#include <memory>

class QWidget;

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // Whether anything can be printed on: an installed printer, or a PDF file.
    virtual bool HasPrinter() = 0;
    // The printer-setup dialog owned by `owner`; false when the user cancelled it.
    virtual bool SetupPrinter(QWidget* owner) = 0;
    // The application's printer; lives as long as the backend.
    virtual QPrinter& Printer() = 0;
};

// The desktop's printers through Qt: QPrinterInfo for the check, QPrintDialog for the setup, a
// high-resolution QPrinter kept across prints (so the user's choices stay).
class QtPrintBackend : public PrintBackend {
public:
    QtPrintBackend();
    bool HasPrinter() override;
    bool SetupPrinter(QWidget* owner) override;
    QPrinter& Printer() override { return printer_; }

private:
    QPrinter printer_;
};
