// The loader's message log as the class library's memo keeps it: one text with CR LF line
// breaks, seen as a list of lines. The text nearly always ends with a line break, which leaves
// an empty line after it; that last empty line is not counted, so "the last line" is the line
// before it. Adding a line writes it into that empty line and a new line break after it, and
// writing the last line fills the empty line, which is how the tips build their lines piece by
// piece. The widget only shows the text; all line arithmetic happens here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LoaderMemo {
public:
    LoaderMemo() = default;

    void SetText(const std::string& text);
    // The lines joined by CR LF.
    std::string Text() const;

    // The number of lines, not counting an empty last line.
    int Count() const;
    // Line i; empty when there is no such line.
    std::string Get(int i) const;
    // Replaces the contents of line i (nothing when there is no such line).
    void Put(int i, const std::string& line);
    // Inserts a line before line i; i == Count() appends.
    void Insert(int i, const std::string& line);
    void Add(const std::string& line) { Insert(Count(), line); }
    // Removes line i with its line break; the last line only loses its contents.
    void Delete(int i);
    // Appends `piece` to the last counted line.
    void AppendToLast(const std::string& piece);

    // Raised by every change, so a view can tell when to redraw.
    uint64_t Revision() const { return revision_; }
    // The text with LF line breaks, for display.
    std::string DisplayText() const;

private:
    // The lines between line breaks; never empty (an empty text is one empty line).
    std::vector<std::string> lines_{std::string()};
    uint64_t revision_ = 0;
};
