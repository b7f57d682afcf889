// Reading clone files back as text in the main-window tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of a "#Key=" header line of a clone file ("" when absent).
inline std::string HeaderValue(const std::string& text, const std::string& key) {
    const size_t at = text.find("#" + key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}
