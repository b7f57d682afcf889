/*
 * Keeps the shown text in step with places_ and literals_, two sequences of equal length built by
 * SetTemplate. Key presses go to TypeChar and BlankAt, which replace one character, so the length
 * stays fixed; both emit textEdited themselves because setText does not. Call SetTemplate first
 * and SetCaretBounds after it, since SetTemplate resets the bounds.
 */
#include "platform/templateedit.h"

#include <QKeyEvent>

#include <algorithm>

TemplateEdit::TemplateEdit(QWidget* parent) : QLineEdit(parent) {
    // The context menu and drops would edit the text without passing through keyPressEvent.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void TemplateEdit::SetTemplate(const QString& pattern) {
    places_.clear();
    literals_.clear();
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'9' || c == u'L') {
            places_.push_back(c == u'9' ? Place::Digit : Place::Letter);
            literals_.append(kBlankShown);
            continue;
        }
        QChar literal = c;
        // The pattern \L9 gives a literal L and then a digit place; a backslash at the very end
        // stands for itself.
        if (c == u'\\' && i + 1 < pattern.size()) literal = pattern[++i];
        places_.push_back(Place::Literal);
        literals_.append(literal);
    }
    // Set before the text, which would otherwise be cut to the previous template's length.
    setMaxLength(std::max(1, Length()));
    first_ = 0;
    last_ = std::max(0, Length() - 1);
    setText(literals_);
}

TemplateEdit::Place TemplateEdit::PlaceAt(int position) const {
    if (position < 0 || position >= Length()) return Place::Literal;
    return places_[static_cast<size_t>(position)];
}

void TemplateEdit::SetCaretBounds(int first, int last) {
    first_ = first;
    last_ = last;
}

bool TemplateEdit::Fits(Place place, QChar c) {
    if (c.unicode() > 0x7F) return false;
    if (place == Place::Digit) return c >= u'0' && c <= u'9';
    if (place == Place::Letter) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    return false;
}

QString TemplateEdit::Value() const {
    QString shown = text();
    QString value = literals_;
    for (int i = 0; i < Length(); ++i) {
        if (places_[static_cast<size_t>(i)] == Place::Literal) continue;
        const QChar c = i < shown.size() ? shown[i] : kBlankShown;
        // With template 99/99, a shown 1_/2_ is returned with a space for each underscore, still
        // five characters long.
        value[i] = Fits(places_[static_cast<size_t>(i)], c) ? c : QChar(u' ');
    }
    return value;
}

void TemplateEdit::SetValue(const QString& value) {
    QString shown = literals_;
    for (int i = 0; i < Length() && i < value.size(); ++i) {
        const Place place = places_[static_cast<size_t>(i)];
        if (place != Place::Literal && Fits(place, value[i])) shown[i] = value[i].toUpper();
    }
    // setText moves the caret to the end, so it is saved and put back.
    const int caret = cursorPosition();
    setText(shown);
    setCursorPosition(std::min(caret, Length()));
}

void TemplateEdit::PutCaret(int position) {
    deselect();
    setCursorPosition(std::clamp(position, 0, Length()));
}

void TemplateEdit::TypeChar(QChar c) {
    // A selection only supplies the starting point; its other characters stay. In 99/99 with the
    // caret at 2, a digit lands at 3 and the caret goes to 4. A character that does not fit
    // changes nothing.
    int p = hasSelectedText() ? selectionStart() : cursorPosition();
    while (p < Length() && places_[static_cast<size_t>(p)] == Place::Literal) ++p;
    if (p >= Length() || !Fits(places_[static_cast<size_t>(p)], c)) return;
    QString shown = text();
    shown[p] = c.toUpper();
    setText(shown);
    int next = p + 1;
    while (next < Length() && places_[static_cast<size_t>(next)] == Place::Literal) ++next;
    // Placed before the signal, so a slot sees the final caret.
    PutCaret(next);
    emit textEdited(shown);
}

void TemplateEdit::BlankAt(int position) {
    if (position < 0 || position >= Length() || places_[static_cast<size_t>(position)] == Place::Literal) return;
    QString shown = text();
    shown[position] = kBlankShown;
    const int caret = cursorPosition();
    setText(shown);
    PutCaret(caret);
    emit textEdited(shown);
}

void TemplateEdit::keyPressEvent(QKeyEvent* event) {
    const int caret = cursorPosition();
    // Shift and keypad are masked out so that capitals and keypad digits count as plain typing.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    switch (event->key()) {
        case Qt::Key_Home: PutCaret(first_); return;
        case Qt::Key_End: PutCaret(last_ + 1); return;
        case Qt::Key_Left:
            if (caret > first_) PutCaret(caret - 1);
            return;
        case Qt::Key_Right:
            if (caret < last_) PutCaret(caret + 1);
            return;
        case Qt::Key_Delete: BlankAt(caret); return;
        case Qt::Key_Backspace:
            if (caret > first_) {
                // On a literal this does nothing, yet the caret still steps back. In 99/99 from
                // caret 3, the first Backspace only moves to 2 and the second blanks position 1.
                BlankAt(caret - 1);
                PutCaret(caret - 1);
            }
            return;
        default: break;
    }
    const QString typed = event->text();
    if (mods == Qt::NoModifier && typed.size() == 1 && typed[0].isPrint()) {
        TypeChar(typed[0]);
        return;
    }
    // Enter, Escape, Tab and shortcuts (no paste, cut or undo) go to the window.
    event->ignore();
}
