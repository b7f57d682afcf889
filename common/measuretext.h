// Size of a caption of several lines in a font.
#pragma once

#include <QFontMetrics>
#include <string_view>

// The text (UTF-8) split at line feeds: width := the widest line's width, height := the sum
// of the lines' heights. An empty text is one empty line (width 0, one line's height).
void MeasureTextLines(const QFontMetrics& metrics, std::string_view text, int* width, int* height);
// The same over at most the first n lines.
void MeasureTextLinesN(const QFontMetrics& metrics, std::string_view text, int* width, int* height, int n);
