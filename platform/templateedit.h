// A line edit of fixed form: a template names, position by position, a digit place, a letter
// place or a literal character. Literal positions never change; typing overwrites the place at
// or after the caret (literals are skipped) and moves the caret past it; Delete blanks the place
// at the caret, Backspace the place before it. Letters are upper-cased. An empty place shows
// '_' on screen and is a blank in Value().
//
// Template characters: '9' a digit place, 'L' a letter place, '\' takes the next character as a
// literal, any other character is a literal.
//
// The caret bounds (first, last): Home puts the caret at first, End at last + 1 (within the
// text); Left does nothing at or before first, Right nothing at or after last.
#pragma once

#include <QLineEdit>
#include <QString>
#include <vector>

class TemplateEdit : public QLineEdit {
public:
    enum class Place { Literal, Digit, Letter };
    static constexpr QChar kBlankShown = u'_';

    explicit TemplateEdit(QWidget* parent = nullptr);

    void SetTemplate(const QString& pattern);
    int Length() const { return static_cast<int>(places_.size()); }
    Place PlaceAt(int position) const;

    void SetCaretBounds(int first, int last);
    int FirstPosition() const { return first_; }
    int LastPosition() const { return last_; }

    // The text with blanks for empty places and the template's literals.
    QString Value() const;
    // Sets the text: literal positions take the template's literal, a place takes the character
    // given when it fits (digit or letter, letters upper-cased) and is empty otherwise.
    void SetValue(const QString& value);

    // Whether `c` may fill the place kind.
    static bool Fits(Place place, QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TypeChar(QChar c);
    void BlankAt(int position);
    void PutCaret(int position);

    std::vector<Place> places_;
    QString literals_;
    int first_ = 0;
    int last_ = 0;
};
