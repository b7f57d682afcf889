/*
 * Lays out a small form from font metrics and table texts, then checks the typed number before
 * storing it. The constructor places each control relative to earlier ones, so label, edit field,
 * buttons, window size and position must be worked out in that order. OK passes the field through
 * LeadingPortNumber and the settings object's limits, and closes the dialog only after storing.
 * The settings object and the text table must both be in place before the dialog is made.
 */
#include "flashloader/loaderportdialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "flashloader/clsGTex.h"
#include "flashloader/loadersettings.h"
#include "flashloader/loaderstartup.h"

namespace {

QString LineOf(const char* key, int line) {
    return QString::fromStdString(LoaderText().GetText(key, line));
}

}  // namespace

// Control characters count as blanks too; the unsigned cast keeps UTF-8 bytes above 127 from being
// trimmed with them. " 12a" gives 12, while "abc" gives 0 and "-5" gives -5, both of which the
// port range refuses.
int LeadingPortNumber(const std::string& text) {
    size_t i = 0;
    size_t end = text.size();
    while (i < end && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    while (end > i && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once value has reached 1000000 further digits are skipped, so it stays at or below
        // 9999999 and fits an int however long the text is.
        if (value < 1000000) value = value * 10 + (text[i] - '0');
    }
    return static_cast<int>(negative ? -value : value);
}

LoaderPortDialog::LoaderPortDialog(QWidget* owner, std::string range_box_caption)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      range_box_caption_(std::move(range_box_caption)) {
    setWindowTitle(LineOf("GI_AppInd_Opt_ComSel_Caption", 0));
    const QFontMetrics metrics(font());
    const int text_height = metrics.height();

    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setText(LineOf("GI_AppInd_Opt_ComSel_Notice", 0));
    label_->setGeometry(text_height, text_height, metrics.horizontalAdvance(label_->text()), text_height);

    edit_ = new QLineEdit(this);
    edit_->setText(QString::number(LoaderEnviron().GetComPort()));
    edit_->setMaxLength(kMaxDigits);
    edit_->setAttribute(Qt::WA_InputMethodEnabled, false);
    const int edit_left = metrics.horizontalAdvance(QStringLiteral("WW")) + label_->x();
    const int edit_top = text_height / 2 + label_->y() + label_->height();
    // The text height of a sample with CJK characters, but never less than the line edit needs
    // to show its text: a Qt line edit's frame and margins are wider than the class library's.
    const int edit_height =
        std::max(QFontMetrics(edit_->font()).boundingRect(QString::fromUtf8("255WW設定")).height(),
                 edit_->sizeHint().height());
    edit_->setGeometry(edit_left, edit_top, metrics.horizontalAdvance(QStringLiteral("255WWWW")),
                       edit_height);

    ok_ = new QPushButton(LineOf("GI_AppInd_Opt_ComSel_Buttons", 0), this);
    cancel_ = new QPushButton(LineOf("GI_AppInd_Opt_ComSel_Buttons", 1), this);
    const int button_width = metrics.horizontalAdvance(LineOf("GI_AppInd_Opt_ComSel_SizeOfButtons", 0));
    const int button_height = 2 * QFontMetrics(ok_->font()).height();
    const int cancel_top = edit_->y() + 4 * edit_->height();
    // Cancel ends flush with the label's right edge; OK stands to its left with a gap of half a
    // button height.
    const int cancel_left = label_->x() + label_->width() - button_width;
    cancel_->setGeometry(cancel_left, cancel_top, button_width, button_height);
    ok_->setGeometry(cancel_left - button_width - button_height / 2, cancel_top, button_width, button_height);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { ComPortDialogOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { ComPortDialogCancel(); });

    // The label's left margin is repeated on the right, and half a button height stays free below
    // the buttons.
    setFixedSize(2 * label_->x() + label_->width(), cancel_top + (3 * button_height) / 2);

    if (owner != nullptr) {
        // Centring uses this window's own rectangle, so the size must be fixed before this step.
        const WinRect placed = KeepInWorkArea(CenterOverWindow(WindowRect(this), WindowRect(owner->window())),
                                              DesktopWorkArea());
        MoveWindowTo(this, placed.left, placed.top);
    }
    edit_->setFocus();
    edit_->selectAll();
}

// A dialog 200 wide over a window 560 wide at left 100 starts at 100 + 180 = 280. One larger than
// the window gets a negative offset and sticks out evenly on both sides.
WinRect LoaderPortDialog::CenterOverWindow(const WinRect& dialog, const WinRect& main_window) {
    const int left = main_window.left + (main_window.Width() - dialog.Width()) / 2;
    const int top = main_window.top + (main_window.Height() - dialog.Height()) / 2;
    return WinRect::FromSize(left, top, dialog.Width(), dialog.Height());
}

WinRect LoaderPortDialog::KeepInWorkArea(const WinRect& dialog, const WinRect& work_area) {
    return KeepRectInWorkArea(dialog, work_area);
}

void LoaderPortDialog::ComPortDialogOk() {
    const int number = LeadingPortNumber(edit_->text().toStdString());
    clsEnviron& environ = LoaderEnviron();
    // SetComPort ignores a number out of range without a sign, so the check has to come first for
    // the user to get the box.
    if (number < environ.GetComPortMin() || number > environ.GetComPortMax()) {
        ShowLoaderErrorBox(this, range_box_caption_,
                           LoaderText().GetText("GI_AppInd_Opt_ComSel_OutofRange", 0));
        edit_->setFocus();
        return;
    }
    // This changes the object in memory only; the file is written when the settings object is
    // destroyed.
    environ.SetComPort(number);
    accept();
}

void LoaderPortDialog::ComPortDialogCancel() {
    reject();
}
