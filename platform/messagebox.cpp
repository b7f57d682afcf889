/*
 * Turns a flag word into a set of buttons, shows them through the backend in force and gives back
 * the number of the button pressed. MessageBoxAnswers is the common ground: the default button,
 * the close answer and the Qt box are all derived from its list, so a new button set needs a case
 * there and its buttons in ButtonOf. One process-wide pointer names the backend;
 * ScriptedMessageBoxes puts itself there and restores the former one when it goes.
 */
#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// Returned by reference so that callers both read and assign through the call. Null stands for the
// Qt backend; the pointer owns nothing.
MessageBoxBackend*& InstalledBackend() {
    static MessageBoxBackend* backend = nullptr;
    return backend;
}

// Show also uses this mapping backwards to find the answer of the pressed button, so two answers
// of one set must not share a button. The default branch serves kIdNo, and would turn an answer
// without a case into No.
QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
        case kIdOk:
            return QMessageBox::Ok;
        case kIdCancel:
            return QMessageBox::Cancel;
        case kIdAbort:
            return QMessageBox::Abort;
        case kIdRetry:
            return QMessageBox::Retry;
        case kIdIgnore:
            return QMessageBox::Ignore;
        case kIdYes:
            return QMessageBox::Yes;
        case kIdYesToAll:
            return QMessageBox::YesToAll;
        default:
            return QMessageBox::No;
    }
}

QMessageBox::Icon IconOf(uint32_t flags) {
    // The icon is one number in bits 4 to 7, not separate bits: 0x30 is the warning, not error
    // plus question.
    switch (flags & 0xF0) {
        case mb::kIconError:
            return QMessageBox::Critical;
        case mb::kIconQuestion:
            return QMessageBox::Question;
        case mb::kIconWarning:
            return QMessageBox::Warning;
        case mb::kIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

// Cancel where there is one, OK for a box with only OK; boxes without either cannot be
// dismissed that way on the original system, and we answer their last button (No, Ignore).
int MessageBoxCloseAnswer(uint32_t flags) {
    const std::vector<int> answers = MessageBoxAnswers(flags);
    for (int a : answers)
        if (a == kIdCancel) return a;
    return answers.back();
}

std::vector<int> MessageBoxAnswers(uint32_t flags) {
    switch (flags & 0xF) {
        case mb::kOkCancel:
            return {kIdOk, kIdCancel};
        case mb::kAbortRetryIgnore:
            return {kIdAbort, kIdRetry, kIdIgnore};
        case mb::kYesNoCancel:
            return {kIdYes, kIdNo, kIdCancel};
        case mb::kYesNo:
            return {kIdYes, kIdNo};
        case mb::kRetryCancel:
            return {kIdRetry, kIdCancel};
        case mb::kYesAllNoCancel:
            return {kIdYes, kIdYesToAll, kIdNo, kIdCancel};
        // kOk and unlisted numbers end here, so the list is never empty; back() and index 0 in the
        // other functions rely on that.
        default:
            return {kIdOk};
    }
}

int MessageBoxDefaultAnswer(uint32_t flags) {
    const std::vector<int> answers = MessageBoxAnswers(flags);
    // Bits 8 to 11 count from zero: kYesNoCancel | kDefButton3 is 0x203, index 2, so kIdCancel.
    // With kYesNo the same index is past the end and the first button, Yes, is taken.
    size_t index = (flags & 0xF00) >> 8;
    if (index >= answers.size()) index = 0;
    return answers[index];
}

int ShowMessageBox(const MessageBoxRequest& request) {
    static QtMessageBoxBackend qt_backend;
    MessageBoxBackend* backend = InstalledBackend() != nullptr ? InstalledBackend() : &qt_backend;
    return backend->Show(request);
}

MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend) {
    MessageBoxBackend* old = InstalledBackend();
    InstalledBackend() = backend;
    return old;
}

int QtMessageBoxBackend::Show(const MessageBoxRequest& request) {
    QMessageBox box(request.owner);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(IconOf(request.flags));
    box.setWindowTitle(
        QString::fromUtf8(request.caption.data(), static_cast<qsizetype>(request.caption.size())));
    box.setText(QString::fromUtf8(request.text.data(), static_cast<qsizetype>(request.text.size())));
    const std::vector<int> answers = MessageBoxAnswers(request.flags);
    QMessageBox::StandardButtons buttons;
    // The combined set has no order: Qt places the buttons by the platform's layout, whatever
    // their order in `answers`.
    for (int a : answers) buttons |= ButtonOf(a);
    box.setStandardButtons(buttons);
    box.setDefaultButton(ButtonOf(MessageBoxDefaultAnswer(request.flags)));
    box.setEscapeButton(ButtonOf(MessageBoxCloseAnswer(request.flags)));
    if (request.flags & (mb::kTopmost | mb::kSystemModal)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // Centre the box in the work area of its monitor.
    box.adjustSize();
    const QSize size = box.sizeHint().expandedTo(box.size());
    const WinRect& work = request.work_area;
    // An empty work area leaves the placement to Qt. Otherwise a box 400 wide in an area 1000 wide
    // starts 300 from its left edge.
    if (work.Width() > 0 && work.Height() > 0) {
        const WinRect placed = KeepRectInWorkArea(
            WinRect::FromSize(work.left + (work.Width() - size.width()) / 2,
                              work.top + (work.Height() - size.height()) / 2, size.width(), size.height()),
            work);
        box.move(placed.left, placed.top);
    }
    if (request.flags & mb::kSetForeground) box.activateWindow();

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) return MessageBoxCloseAnswer(request.flags);
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    // The pressed button is matched back to its number; a box that ended without a known button
    // counts as closed.
    for (int a : answers)
        if (ButtonOf(a) == pressed) return a;
    return MessageBoxCloseAnswer(request.flags);
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    previous_ = SetMessageBoxBackend(this);
}

// Scripted backends that overlap must go in the reverse order of their creation, or an outer one
// would be replaced by the wrong predecessor.
ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    SetMessageBoxBackend(previous_);
}

int ScriptedMessageBoxes::Show(const MessageBoxRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return MessageBoxDefaultAnswer(request.flags);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}
