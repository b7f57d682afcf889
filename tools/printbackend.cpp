#include "tools/printbackend.h"

#include <QPrintDialog>
#include <QPrinterInfo>

QtPrintBackend::QtPrintBackend() : printer_(QPrinter::HighResolution) {}

bool QtPrintBackend::HasPrinter() {
    // Qt's print dialog always offers printing to a PDF file, so a desktop without printers
    // can still preview and print; only a Qt without print support has nothing to offer.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) return true;
#ifndef QT_NO_PRINTER
    return true;
#else
    return false;
#endif
}

bool QtPrintBackend::SetupPrinter(QWidget* owner) {
    QPrintDialog dialog(&printer_, owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}
