// Splits a text into fields at delimiter characters. Positions are 1-based, as in the class
// library's texts; field numbers count from 0.
#pragma once

#include <string>
#include <string_view>

class clsStrCom {
public:
    clsStrCom() = default;
    explicit clsStrCom(std::string text) : text_(std::move(text)) {}

    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& Text() const { return text_; }

    // The smallest position p >= start (and <= the length) whose character is one of
    // `delimiters`; the length + 1 when there is none.
    int NextDelimiter(std::string_view delimiters, int start) const;
    // The number of delimiter characters + 1 (1 for an empty text).
    int FieldCount(std::string_view delimiters) const;
    // Field n; empty when the text has fewer fields. Neighbouring delimiters give empty fields.
    std::string Field(std::string_view delimiters, int n) const;

private:
    std::string text_;
};
