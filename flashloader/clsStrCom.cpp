/*
 * Finds fields by scanning the text afresh on each call, with Field stepping from delimiter to
 * delimiter through NextDelimiter.
 */
#include "flashloader/clsStrCom.h"

int clsStrCom::NextDelimiter(std::string_view delimiters, int start) const {
    const int length = static_cast<int>(text_.size());
    for (int p = start < 1 ? 1 : start; p <= length; ++p) {
        if (delimiters.find(text_[static_cast<size_t>(p - 1)]) != std::string_view::npos) return p;
    }
    return length + 1;
}

int clsStrCom::FieldCount(std::string_view delimiters) const {
    int count = 1;
    for (char c : text_) {
        if (delimiters.find(c) != std::string_view::npos) ++count;
    }
    return count;
}

std::string clsStrCom::Field(std::string_view delimiters, int n) const {
    const int length = static_cast<int>(text_.size());
    int p = 1;
    for (int i = 0; i < n; ++i) {
        // In "a,,b" field 1 starts at 3, where the next delimiter also stands, so it is empty.
        // With no delimiter left, p becomes length + 2 and the loop stops.
        p = NextDelimiter(delimiters, p) + 1;
        if (p > length + 1) break;
    }
    if (p > length) return {};
    const int q = NextDelimiter(delimiters, p);
    return text_.substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p));
}
