// The date, time and position editor: its mask kinds and the checks of its texts.
//
// Kinds: 0 date year first, 1 date month first, 2 date day first, 3 time of day, 4 latitude in
// degrees/minutes/seconds, 5 longitude in degrees/minutes/seconds, 6 latitude in degrees and
// decimal minutes, 7 longitude in degrees and decimal minutes. The text handed in and out is
// "yyyy/mm/dd" for every date kind, "hh:mm:ss" for the time, and the position as edited
// (" dd°mm'ss\"L", "ddd°mm'ss\"L", " dd°mm.mmmm'L", "ddd°mm.mmmm'L"). Positions count characters.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

class cmcCellCapsule;
struct cmcEvRec;
class QPushButton;
class TemplateEdit;
class TPopupForm;

// The window: a borderless pop-up at the capsule's cell with one fixed-template edit, OK and
// Cancel. It commits once through the cell engine as a pop-up pick (mode 2): the converted text
// when it passes the check, else the opening text. OK commits (disabled while the text fails),
// so does the loss of the activation and the close-editors event; Cancel, Escape and the closing
// of the owner grid drop the text. The object frees itself when its window is destroyed.
class cuiFTextGps {
public:
    // `text` is the interface text of the current value (UTF-8).
    static cuiFTextGps* Open(const cmcCellCapsule& capsule, const std::string& text, int kind);

    void Commit();
    void Validate();
    TPopupForm* Form() const { return form_; }
    TemplateEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_button_; }

    struct KindForm {
        const char16_t* pattern;  // TemplateEdit template
        int caret_start;
        int first;
        int last;
    };
    // The form of a kind 0..7; null for any other kind.
    static const KindForm* FormOf(int kind);

    // Every blank becomes '0'.
    static QString BlanksToZeros(const QString& text);
    // Converts a date text of kind 1 or 2 between "yyyy/mm/dd" and the kind's order
    // (from_edit: the kind's order into "yyyy/mm/dd"). Other kinds and texts not 10 characters
    // long come back unchanged.
    static QString ReorderDate(const QString& text, bool from_edit, int kind);
    // The edit's text converted for the checks and the commit.
    static QString Converted(const QString& edit_text, int kind);

    static bool IsValidDate(const QString& text);
    static bool IsValidTime(const QString& text);
    static bool IsValidPosition(const QString& text, int kind);
    static bool IsValidText(const QString& text, int kind);

private:
    cuiFTextGps(const cmcCellCapsule& capsule, const std::string& text, int kind);
    ~cuiFTextGps();
    void OnEvent(const cmcEvRec& event);

    std::unique_ptr<cmcCellCapsule> capsule_;
    QPointer<QWidget> owner_;
    TPopupForm* form_ = nullptr;
    TemplateEdit* edit_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    bool cancelled_ = false;
    bool committed_ = false;
    bool listening_ = false;
    QString opening_text_;
    int kind_ = 0;
};
