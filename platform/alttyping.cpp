/*
 * Swallows character keys pressed with Alt before a text box can insert them: a filter on the
 * application object checks key presses with the predicate and ends the event when the answer is
 * yes.
 */
#include "platform/alttyping.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

class AltTypingFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && IsAltTypingIntoTextBox(watched, *static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool IsAltTypingIntoTextBox(const QObject* receiver, const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) return false;
    const QString text = event.text();
    // Keys that carry no printable text, such as the arrows or Alt alone, pass on to the text box.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    return qobject_cast<const QLineEdit*>(receiver) || qobject_cast<const QPlainTextEdit*>(receiver) ||
           qobject_cast<const QTextEdit*>(receiver) || qobject_cast<const QAbstractSpinBox*>(receiver);
}

void StopAltTypingInTextBoxes() {
    static bool installed = false;
    // Without an application object nothing is marked as installed, so a later call can still
    // install the filter.
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new AltTypingFilter(qApp));
}
