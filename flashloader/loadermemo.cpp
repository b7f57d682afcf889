/*
 * Holds a text as the pieces between its CR LF breaks, so line edits are vector operations and the
 * text is joined again on request. The vector keeps at least one entry throughout, which Count and
 * Insert need for back(). An index that fits no line changes neither text nor revision.
 */
#include "flashloader/loadermemo.h"

namespace {
constexpr const char* kBreak = "\r\n";
}

void LoaderMemo::SetText(const std::string& text) {
    lines_.clear();
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(kBreak, start);
        if (at == std::string::npos) break;
        lines_.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    // The rest goes in even when empty: A CR LF B CR LF gives "A", "B" and "", of which Count
    // reports 2.
    lines_.push_back(text.substr(start));
    ++revision_;
}

std::string LoaderMemo::Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += kBreak;
        text += lines_[i];
    }
    return text;
}

std::string LoaderMemo::DisplayText() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines_[i];
    }
    return text;
}

int LoaderMemo::Count() const {
    const int n = static_cast<int>(lines_.size());
    return lines_.back().empty() ? n - 1 : n;
}

std::string LoaderMemo::Get(int i) const {
    if (i < 0 || i >= static_cast<int>(lines_.size())) return {};
    return lines_[static_cast<size_t>(i)];
}

void LoaderMemo::Put(int i, const std::string& line) {
    if (i < 0 || i >= static_cast<int>(lines_.size())) return;
    lines_[static_cast<size_t>(i)] = line;
    ++revision_;
}

void LoaderMemo::Insert(int i, const std::string& line) {
    const int n = static_cast<int>(lines_.size());
    if (i < 0) return;
    if (i < n) {
        // The line and a break go in at the start of line i.
        lines_.insert(lines_.begin() + i, line);
    } else {
        // Past the end: only right after a last line that has contents, behind a new break.
        if (i - 1 >= n || lines_.back().empty()) return;
        // Add gets here when the text lacks a closing break: a lone "A" counts 1, so "B" lands
        // behind it.
        lines_.push_back(line);
    }
    ++revision_;
}

void LoaderMemo::Delete(int i) {
    const int n = static_cast<int>(lines_.size());
    if (i < 0 || i >= n) return;
    if (i + 1 < n) {
        lines_.erase(lines_.begin() + i);
    } else {
        // Clearing instead of erasing keeps the vector from becoming empty.
        lines_.back().clear();
    }
    ++revision_;
}

void LoaderMemo::AppendToLast(const std::string& piece) {
    // With no counted line last is -1, which Put ignores, so the piece is dropped.
    const int last = Count() - 1;
    Put(last, Get(last) + piece);
}
