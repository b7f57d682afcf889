// The few INI-file operations of the flash loaders' settings file: one integer read with a
// default, and one integer written into its section while every other line of the file stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The integer `key` of `section` (both compared without case, as INI files do), or `fallback`
// when the file, the section or the key is missing or the value is not a whole decimal number
// (blanks around it are allowed).
int ReadIniInteger(const std::string& path, const std::string& section, const std::string& key, int fallback);

// Every "key=value" line of `section` in file order (keys and values without surrounding
// blanks); nothing when the file or the section is missing or the file cannot be read.
std::optional<std::vector<std::pair<std::string, std::string>>> ReadIniSection(const std::string& path,
                                                                               const std::string& section);

// Sets `key` of `section` to `value`, adding the section or the key when missing. The file is
// replaced atomically (a temporary file in the same folder, then a rename), so a failed write
// leaves the old file as it was; a file that exists but cannot be read is left alone. Creates
// the folder when missing. Returns whether the file now holds the value.
bool WriteIniInteger(const std::string& path, const std::string& section, const std::string& key, int value);

// The same on a file's contents in memory (the file operations above go through these):
// the integer, the section's lines, and the text with `key` of `section` set to `value`.
int IniInteger(std::string_view text, const std::string& section, const std::string& key, int fallback);
std::optional<std::vector<std::pair<std::string, std::string>>> IniSection(std::string_view text,
                                                                           const std::string& section);
std::string WithIniInteger(std::string_view text, const std::string& section, const std::string& key, int value);
