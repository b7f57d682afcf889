// The text-table lines of a menu, tool-bar or tree description for the tests.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> ItemDescription(const std::string& key, const std::vector<std::string>& body,
                                                const std::string& basic = "{<}") {
    std::vector<std::string> lines = {"#" + key + "_BasicCell", basic, "#" + key + "_Body"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("#");
    return lines;
}
