#include "flashloader/loaderini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// A settings file is a few lines; anything larger is not ours to rewrite.
constexpr qint64 kMaxFileSize = 1 << 20;

std::string_view Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line and its value.
bool KeyValueOf(std::string_view line, std::string_view& key, std::string_view& value) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !key.empty() && key.front() != ';';
}

// Reads the whole file into lines. False when the file exists but cannot be read or is too
// large; a missing file gives no lines.
bool ReadLines(const std::string& path, std::vector<std::string>& lines, bool& missing) {
    lines.clear();
    QFile file(QString::fromStdString(path));
    missing = !file.exists();
    if (missing) return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return false;
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize || file.error() != QFileDevice::NoError) return false;
    std::string_view rest(bytes.constData(), static_cast<size_t>(bytes.size()));
    while (!rest.empty()) {
        const size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    return true;
}

std::optional<int> ParseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

int ReadIniInteger(const std::string& path, const std::string& section, const std::string& key,
                   int fallback) {
    std::vector<std::string> lines;
    bool missing = false;
    if (!ReadLines(path, lines, missing)) return fallback;
    bool inside = false;
    for (const std::string& line : lines) {
        if (const auto name = SectionOf(line)) {
            inside = EqualNoCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inside && KeyValueOf(line, k, v) && EqualNoCase(k, key))
            return ParseDecimal(v).value_or(fallback);
    }
    return fallback;
}

std::optional<std::vector<std::pair<std::string, std::string>>> ReadIniSection(const std::string& path,
                                                                               const std::string& section) {
    std::vector<std::string> lines;
    bool missing = false;
    if (!ReadLines(path, lines, missing) || missing) return std::nullopt;
    std::optional<std::vector<std::pair<std::string, std::string>>> entries;
    bool inside = false;
    for (const std::string& line : lines) {
        if (const auto name = SectionOf(line)) {
            inside = EqualNoCase(*name, section);
            if (inside && !entries) entries.emplace();
            continue;
        }
        std::string_view k, v;
        if (inside && KeyValueOf(line, k, v)) entries->emplace_back(std::string(k), std::string(v));
    }
    return entries;
}

bool WriteIniInteger(const std::string& path, const std::string& section, const std::string& key, int value) {
    std::vector<std::string> lines;
    bool missing = false;
    if (!ReadLines(path, lines, missing)) return false;

    const std::string entry = key + "=" + std::to_string(value);
    bool inside = false;
    bool done = false;
    std::optional<size_t> section_end;  // index after the last non-empty line of our section
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (const auto name = SectionOf(lines[i])) {
            inside = EqualNoCase(*name, section);
            if (inside) section_end = i + 1;
            continue;
        }
        if (!inside) continue;
        std::string_view k, v;
        if (KeyValueOf(lines[i], k, v) && EqualNoCase(k, key)) {
            lines[i] = entry;
            done = true;
        } else if (!Trim(lines[i]).empty()) {
            section_end = i + 1;
        }
    }
    if (!done) {
        if (section_end) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*section_end), entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }

    const QFileInfo info(QString::fromStdString(path));
    if (!QDir().mkpath(info.absolutePath())) return false;
    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
