// GPS positions: latitude and longitude as signed 32-bit values in 1/10000 of a minute of arc
// (v = degrees * 600000 + minutes * 10000 + the four decimals of the minutes); positive is
// north or east.
//
// Texts are UTF-8 with U+00B0 as the degree mark. The editor's form has 13 characters
// (" DD°MM.mmmm'N" and "DDD°MM.mmmm'E"); the cell shows the latitude without the leading blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cmcCellCapsule;

// The degree mark of every position text.
inline constexpr std::string_view kDegreeMark = "\xC2\xB0";

// A position split for its text: the hemisphere letter ('N' for a latitude of 0 or more, 'S'
// below; 'E' for a longitude above 0, 'W' for 0 or below), whole degrees and minutes of |v|
// and the two pairs of decimal digits of the minutes.
struct PositionParts {
    char letter = 'N';
    int64_t degrees = 0;
    int minutes = 0;
    int decimals_high = 0;
    int decimals_low = 0;
};
PositionParts SplitPosition(int32_t v, bool is_longitude);

// The text of a position: for the editor (13 characters, the latitude with a leading blank)
// or for the cell.
std::string FormatLatitude(int32_t v, bool for_editor);
std::string FormatLongitude(int32_t v, bool for_editor);

// The value of a 13-character editor text read by position (degrees 1-3, minutes 5-6,
// decimals 8-11, letter 13; a part that is not a number counts 0); a longitude is negative
// with 'W', a latitude unless 'N'. Any other length leaves v alone and answers false.
bool ParsePosition(int32_t* v, std::string_view text, bool is_longitude);

// The cell editor. Mode 2 commits the position editor's text (answer 1 when it parsed).
// In a grid, Space, Backspace, Enter or a digit open the position editor (kind 6 latitude, 7
// longitude) on the editor text (out flag 1); the digit rides in the capsule.
int EditPosition(cmcCellCapsule& capsule, int32_t* v, bool is_longitude, int* out);
