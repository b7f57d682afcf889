#include "sheets/sheeteditor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTextCursor>
#include <algorithm>

SheetCellEditor::SheetCellEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { HoldLength(); });
}

void SheetCellEditor::SetMaxLength(int characters) {
    max_length_ = std::max(0, characters);
    HoldLength();
}

void SheetCellEditor::HoldLength() {
    const QString text = toPlainText();
    if (text.size() <= max_length_) return;
    const int position = std::min<int>(textCursor().position(), max_length_);
    // Without the block, setPlainText would emit textChanged and enter this method again.
    const QSignalBlocker block(this);
    setPlainText(text.left(max_length_));
    // Replacing the text resets the cursor, so the old position is put back, capped at the limit:
    // with a limit of 125, a cursor at 130 lands on 125.
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

std::string SheetCellEditor::Utf8Text() const {
    return toPlainText().toStdString();
}

void SheetCellEditor::SetUtf8Text(const std::string& text) {
    setPlainText(QString::fromStdString(text));
}

void SheetCellEditor::SetSelection(int start, int length) {
    const int size = static_cast<int>(toPlainText().size());
    start = std::clamp(start, 0, size);
    // In a text of 5 characters, start 3 and length 10 select 3 to 5.
    const int end = std::clamp(start + std::max(0, length), start, size);
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void SheetCellEditor::HideQuietly() {
    // Hiding a focused widget sends its focus-out during hide(), so the flag must be up before the
    // call.
    quiet_ = true;
    hide();
    quiet_ = false;
}

void SheetCellEditor::keyPressEvent(QKeyEvent* event) {
    int key = KeyDownCode(*event);
    if (key != 0 && OnKeyDown) {
        OnKeyDown(key, ShiftStateOf(event->modifiers()));
        if (key == 0) {
            event->accept();
            return;
        }
    }
    // Enter is never a line break here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SheetCellEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (quiet_ || reason == Qt::ActiveWindowFocusReason) return;
    if (reason == Qt::PopupFocusReason) {
        // The editor's own context menu leaves the edit open; a menu of the window ends it.
        for (const QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
            if (w == this) return;
    }
    if (OnExit) OnExit();
}

void SheetCellEditor::showEvent(QShowEvent* event) {
    setFocusProxy(nullptr);
    QPlainTextEdit::showEvent(event);
}

void SheetCellEditor::hideEvent(QHideEvent* event) {
    QPlainTextEdit::hideEvent(event);
    // A spontaneous hide comes from the window system, not from the program; the focus then stays
    // as it is.
    if (!stand_in_ || event->spontaneous()) return;
    // Hidden while it has the focus, the stand-in takes it at once (not the next widget of the
    // window's tab order).
    if (QApplication::focusWidget() == this) stand_in_->setFocus(Qt::OtherFocusReason);
    setFocusProxy(stand_in_);
}
