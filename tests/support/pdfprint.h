// Printing to a PDF file in tests: a print backend without dialogs and the PDF's pages read back
// with poppler's tools (pdfinfo, pdftotext).
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>

#include "tools/printbackend.h"

// Prints to a PDF file: 600 dpi, A4, no margins, no dialog.
class PdfPrintBackend : public PrintBackend {
public:
    explicit PdfPrintBackend(const QString& path) : printer_(QPrinter::HighResolution) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(path);
        printer_.setResolution(600);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    bool HasPrinter() override { return has_printer; }
    bool SetupPrinter(QWidget*) override {
        ++setups;
        return confirm;
    }
    QPrinter& Printer() override { return printer_; }

    bool has_printer = true;
    bool confirm = true;
    int setups = 0;

private:
    QPrinter printer_;
};

inline std::string RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) return {};
    return p.readAllStandardOutput().toStdString();
}

// The PDF's page count; -1 when it cannot be read.
inline int PdfPages(const QString& path) {
    const std::string info = RunTool("pdfinfo", {path});
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The text of one page (1-based), laid out as printed.
inline std::string PdfPageText(const QString& path, int page) {
    const QString n = QString::number(page);
    return RunTool("pdftotext", {"-f", n, "-l", n, "-layout", path, "-"});
}
