// The loader's COM-port dialog: a small modal form, built in code each time from text
// metrics and the loader text table, in which the user types a port number from 1 to 256.
// OK stores an accepted number in the settings object; an out-of-range or non-numeric entry
// gets an error box and the dialog stays open. Cancel, Esc and the close box store nothing.
#pragma once

#include <QDialog>
#include <string>

#include "platform/workarea.h"

class QLabel;
class QLineEdit;
class QPushButton;

class LoaderPortDialog : public QDialog {
public:
    static constexpr int kMaxDigits = 4;

    // `owner` is the main window it is centred over; `range_box_caption` the caption of the
    // out-of-range box.
    LoaderPortDialog(QWidget* owner, std::string range_box_caption);

    void ComPortDialogOk();
    void ComPortDialogCancel();

    QLabel* Label() const { return label_; }
    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Placement: centred over the main window, then moved into the work area.
    static WinRect CenterOverWindow(const WinRect& dialog, const WinRect& main_window);
    static WinRect KeepInWorkArea(const WinRect& dialog, const WinRect& work_area);

private:
    std::string range_box_caption_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The leading decimal number of `text` after blanks are trimmed: an optional sign and the
// digits up to the first other character; 0 when there are no digits. Saturates far beyond
// the port range.
int LeadingPortNumber(const std::string& text);
