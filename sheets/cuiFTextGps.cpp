#include "sheets/cuiFTextGps.h"

#include <QDate>

namespace {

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
    if (kind < 0 || kind > 7) return nullptr;
    return &kForms[kind];
}

QString cuiFTextGps::BlanksToZeros(const QString& text) {
    QString out = text;
    out.replace(u' ', u'0');
    return out;
}

QString cuiFTextGps::ReorderDate(const QString& text, bool from_edit, int kind) {
    if ((kind != 1 && kind != 2) || text.size() != 10) return text;
    // First and second two-character parts of the kind's order: month/day or day/month.
    const bool month_first = kind == 1;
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
