// The date, time and position editor: its mask kinds and the checks of its texts.
//
// Kinds: 0 date year first, 1 date month first, 2 date day first, 3 time of day, 4 latitude in
// degrees/minutes/seconds, 5 longitude in degrees/minutes/seconds, 6 latitude in degrees and
// decimal minutes, 7 longitude in degrees and decimal minutes. The text handed in and out is
// "yyyy/mm/dd" for every date kind, "hh:mm:ss" for the time, and the position as edited
// (" dd°mm'ss\"L", "ddd°mm'ss\"L", " dd°mm.mmmm'L", "ddd°mm.mmmm'L"). Positions count characters.
#pragma once

#include <QString>

class cuiFTextGps {
public:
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
};
