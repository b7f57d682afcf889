#include "common/measuretext.h"

#include <QString>
#include <algorithm>
#include <climits>

void MeasureTextLinesN(const QFontMetrics& metrics, std::string_view text, int* width, int* height, int n) {
    // An empty text is one empty line: as high as any other line, so a row fitted to a cell
    // whose caption is empty (its value is drawn later) keeps the height of a line of text.
    int w = 0, h = 0;
    size_t start = 0;
    for (int line = 0; line < n; ++line) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        const QString s = QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
        w = std::max(w, metrics.horizontalAdvance(s));
        h += metrics.height();
        if (end == text.size()) break;
        start = end + 1;
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

void MeasureTextLines(const QFontMetrics& metrics, std::string_view text, int* width, int* height) {
    MeasureTextLinesN(metrics, text, width, height, INT_MAX);
}
