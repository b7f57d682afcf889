/*
 * Edits a date, time or position in a fixed-template pop-up and hands it back as text. The opening
 * text is put into the kind's order for the edit. On each change Validate turns the edit's text
 * back with Converted, checks it and switches OK, and Commit repeats that conversion and check
 * before passing the text on. The static helpers work on plain strings and need no window. Commit
 * and Cancel both end in the form's Release, and the object deletes itself when the form is
 * destroyed, so nothing may use it after that.
 */
#include "sheets/cuiFTextGps.h"

#include <QDate>
#include <QFontMetrics>
#include <QPushButton>

#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/qtfontcolor.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "platform/templateedit.h"
#include "sheets/popups.h"

namespace {

// Indexed directly by kind, so the order of the rows is the kind number. The caret start skips
// fixed leading places: kind 0 starts at 2, behind "20", and kinds 4 and 6 at 1, behind the blank
// that keeps latitude degrees as wide as longitude degrees.
constexpr cuiFTextGps::KindForm kForms[] = {
    {u"2\\099/99/99", 2, 2, 9},
    {u"99/99/2\\099", 0, 0, 9},
    {u"99/99/2\\099", 0, 0, 9},
    {u"99:99:99", 0, 0, 7},
    {u" 99\u00B099'99\"L", 1, 1, 12},
    {u"999\u00B099'99\"L", 0, 0, 12},
    {u" 99\u00B099.9999'L", 1, 1, 12},
    {u"999\u00B099.9999'L", 0, 0, 12},
};

// The digits of text[from, from + count) as a number; -1 when any is not a digit.
long long DigitsAt(const QString& text, int from, int count) {
    // A text that is too short gives -1 too, so callers need only one test for a negative result.
    if (from < 0 || from + count > text.size()) return -1;
    long long value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

const cuiFTextGps::KindForm* cuiFTextGps::FormOf(int kind) {
    // 7 is the last row of kForms; a further kind needs both a row and a higher bound.
    if (kind < 0 || kind > 7) return nullptr;
    return &kForms[kind];
}

// A latitude " 45°30'00\"N" becomes "045°30'00\"N", which gives IsValidPosition its three degree
// digits. A blanked compass letter also becomes 0 and then fails the letter check.
QString cuiFTextGps::BlanksToZeros(const QString& text) {
    QString out = text;
    out.replace(u' ', u'0');
    return out;
}

QString cuiFTextGps::ReorderDate(const QString& text, bool from_edit, int kind) {
    if ((kind != 1 && kind != 2) || text.size() != 10) return text;
    // First and second two-character parts of the kind's order: month/day or day/month.
    const bool month_first = kind == 1;
    // For kind 1 "12/31/2024" becomes "2024/12/31", and for kind 2 "31/12/2024" does. The
    // direction matters because both orders are 10 characters long: a text already converted would
    // be cut at the wrong places.
    if (from_edit) {
        const QString a = text.mid(0, 2), b = text.mid(3, 2), year = text.mid(6, 4);
        const QString month = month_first ? a : b, day = month_first ? b : a;
        return year + u'/' + month + u'/' + day;
    }
    const QString year = text.mid(0, 4), month = text.mid(5, 2), day = text.mid(8, 2);
    return (month_first ? month : day) + u'/' + (month_first ? day : month) + u'/' + year;
}

QString cuiFTextGps::Converted(const QString& edit_text, int kind) {
    return ReorderDate(BlanksToZeros(edit_text), true, kind);
}

// Expects the year first, so texts of kinds 1 and 2 must go through Converted before. QDate knows
// month lengths and leap years: "2024/02/29" passes, "2023/02/29" fails.
bool cuiFTextGps::IsValidDate(const QString& text) {
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/') return false;
    const long long y = DigitsAt(text, 0, 4), m = DigitsAt(text, 5, 2), d = DigitsAt(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) return false;
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)).isValid();
}

bool cuiFTextGps::IsValidTime(const QString& text) {
    if (text.size() != 8 || text[2] != u':' || text[5] != u':') return false;
    const long long h = DigitsAt(text, 0, 2), m = DigitsAt(text, 3, 2), s = DigitsAt(text, 6, 2);
    return h >= 0 && m >= 0 && s >= 0 && h < 24 && m < 60 && s < 60;
}

bool cuiFTextGps::IsValidPosition(const QString& text, int kind) {
    if (kind < 4 || kind > 7) return false;
    const bool latitude = kind == 4 || kind == 6;
    const bool decimals = kind >= 6;
    // Degrees 0..2, minutes 4..5; then seconds 7..8 and the letter at 10, or decimal minutes
    // 7..10 and the letter at 12.
    const int fraction_digits = decimals ? 4 : 2;
    const int letter_at = decimals ? 12 : 10;
    if (text.size() != letter_at + 1) return false;
    const long long degrees = DigitsAt(text, 0, 3), minutes = DigitsAt(text, 4, 2);
    const long long fraction = DigitsAt(text, 7, fraction_digits);
    if (degrees < 0 || minutes < 0 || fraction < 0) return false;
    if (minutes >= 60 || fraction >= (decimals ? 10000 : 60)) return false;
    // Packs the parts into one number so that a single comparison covers the limit. With seconds,
    // 90°00'00" gives 900000, which equals 90 * 10000 and passes, while 90°00'01" gives 900001 and
    // fails. Decimal minutes need four digits for the fraction, hence the larger scale.
    const long long scale = decimals ? 1000000 : 10000;
    const long long whole = degrees * scale + minutes * (scale / 100) + fraction;
    if (whole > (latitude ? 90 : 180) * scale) return false;
    const QChar letter = text[letter_at];
    return latitude ? (letter == u'N' || letter == u'S') : (letter == u'E' || letter == u'W');
}

bool cuiFTextGps::IsValidText(const QString& text, int kind) {
    if (kind >= 0 && kind <= 2) return IsValidDate(text);
    if (kind == 3) return IsValidTime(text);
    if (kind >= 4 && kind <= 7) return IsValidPosition(text, kind);
    return false;
}

cuiFTextGps* cuiFTextGps::Open(const cmcCellCapsule& capsule, const std::string& text, int kind) {
    // The constructor dereferences FormOf without a test, so an unknown kind has to be turned away
    // here.
    if (!FormOf(kind)) return nullptr;
    return new cuiFTextGps(capsule, text, kind);
}

cuiFTextGps::cuiFTextGps(const cmcCellCapsule& capsule, const std::string& text, int kind)
    : capsule_(std::make_unique<cmcCellCapsule>()), owner_(capsule.Owner),
      opening_text_(QString::fromStdString(text)), kind_(kind) {
    // The editor outlives this call and commits later, so it keeps its own copy of the capsule.
    capsule_->CopyFrom(capsule);
    const KindForm& kind_form = *FormOf(kind);

    form_ = new TPopupForm(owner_.data());
    form_->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_AppTitle", 0)));
    TFont form_font;
    ParseFontText(LookupText("CellModel_BasicDialog", 0), &form_font);
    form_->setFont(ToQFont(form_font));
    auto* outer = new TPanel(form_);
    outer->SetBevel(TBevel::Raised, 2);

    edit_ = new TemplateEdit(outer);
    QFont edit_font = edit_->font();
    edit_font.setPointSize(11);
    edit_->setFont(edit_font);
    edit_->SetTemplate(QString::fromUtf16(kind_form.pattern));
    edit_->SetCaretBounds(kind_form.first, kind_form.last);
    QString start = ReorderDate(opening_text_, false, kind);
    int caret = kind_form.caret_start;
    const int key = capsule.Key;
    // A digit that opened the editor counts as the first one typed: for kind 0, "2024/12/31" and
    // key 5 give "2054/12/31" with the caret at 3.
    if (key >= '0' && key <= '9') {
        if (caret < start.size()) start[caret] = QChar(key);
        ++caret;
    }
    edit_->SetValue(start);
    edit_->setCursorPosition(caret);

    ok_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 0)), outer);
    cancel_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 1)), outer);
    const QFontMetrics metrics(form_->font());
    const int button_w = metrics.horizontalAdvance(
        QString::fromStdString(LookupText("GI_AppInd_Opt_ComSel_SizeOfButtons", 0)));
    const int button_h = 2 * metrics.height();
    constexpr int kEditTop = 2 + 5, kEditLeft = 3 + 5;
    const int edit_h = edit_->sizeHint().height();
    const int buttons_top = kEditTop + edit_h + 5 + 4;
    ok_button_->setGeometry(kEditLeft + 4, buttons_top, button_w, button_h);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. With 80 pixel
    // buttons OK starts at 12, Cancel at 97, and the window becomes 186 wide.
    cancel_button_->setGeometry(ok_button_->geometry().right() + 1 + 5, buttons_top, button_w, button_h);
    const int cancel_right = cancel_button_->geometry().right() + 1;
    edit_->setGeometry(kEditLeft, kEditTop, cancel_right - kEditLeft - 3, edit_h);
    const int w = cancel_right + 7 + 2, h = buttons_top + button_h + 5 + 2 + 5;
    form_->resize(w, h);
    outer->setGeometry(0, 0, w, h);
    ok_button_->setDefault(true);
    form_->SetDefaultButton(ok_button_);
    form_->SetCancelButton(cancel_button_);

    form_->OnKeyDown = [](int& k, ShiftState) {
        // Digits and the compass letters pass, and the keys that move the caret or blank a place;
        // Enter and Escape are the buttons'. Everything else is discarded, Backspace included.
        const bool passes = (k >= '0' && k <= '9') || k == 'E' || k == 'N' || k == 'S' || k == 'W' ||
                            k == vk::kReturn || k == vk::kEscape || k == vk::kHome || k == vk::kEnd ||
                            k == vk::kLeft || k == vk::kRight || k == vk::kDelete;
        if (!passes) k = 0;
    };
    // Connected after SetValue, which runs before ok_button_ exists; the opening text is therefore
    // checked by the explicit Validate at the end.
    QObject::connect(edit_, &QLineEdit::textChanged, form_, [this] { Validate(); });
    QObject::connect(ok_button_, &QPushButton::clicked, form_, [this] { Commit(); });
    QObject::connect(cancel_button_, &QPushButton::clicked, form_, [this] {
        // Set before Release because the deactivation handler hands this flag to CloseEditorForm.
        cancelled_ = true;
        form_->Release();
    });
    form_->OnDestroy = [this] { delete this; };
    form_->OnDeactivate = [this] { CloseEditorForm(*form_, cancelled_, [this] { Commit(); }); };
    PlacePopupAtCell(*capsule_, form_);
    form_->show();
    edit_->setFocus();
    edit_->setCursorPosition(caret);
    TheEvMan().AddListener(&EvMethod<cuiFTextGps, &cuiFTextGps::OnEvent>, this);
    listening_ = true;
    Validate();
}

cuiFTextGps::~cuiFTextGps() {
    // The same function and object pair as in AddListener; left registered, it would be called on
    // a deleted object.
    if (listening_) TheEvMan().RemoveListener(&EvMethod<cuiFTextGps, &cuiFTextGps::OnEvent>, this);
}

void cuiFTextGps::Validate() {
    ok_button_->setEnabled(IsValidText(Converted(edit_->Value(), kind_), kind_));
}

void cuiFTextGps::Commit() {
    if (committed_) return;
    // Set before the commit and the Release, so that a deactivation or event arriving meanwhile
    // cannot commit a second time.
    committed_ = true;
    const QString converted = Converted(edit_->Value(), kind_);
    // An invalid text can get here by deactivation or event although OK is disabled. The opening
    // text needs no conversion, since it was kept as handed in.
    CommitPopupText(*capsule_, (IsValidText(converted, kind_) ? converted : opening_text_).toStdString());
    form_->Release();
}

void cuiFTextGps::OnEvent(const cmcEvRec& event) {
    AnswerEditorEvent(event, owner_.data(), *form_, cancelled_, [this] { Commit(); });
}
