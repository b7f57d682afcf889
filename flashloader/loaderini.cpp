#include "flashloader/loaderini.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/readfile.h"

namespace {

// A settings file is a few lines; anything larger is not ours to rewrite.
constexpr size_t kMaxFileSize = 1 << 20;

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

// Reads the whole file. False when something is there that cannot be read (a folder, FIFO or
// device among them: never waited on), or the file is too large; a missing file gives an
// empty text.
bool ReadFileText(const std::string& path, QByteArray& bytes, bool& missing) {
    bytes.clear();
    const ReadFileResult file = ReadOutsideFile(path, kMaxFileSize);
    missing = file.status == ReadFileStatus::kMissing;
    if (missing) return true;
    if (file.status != ReadFileStatus::kOk) return false;
    bytes = QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
    return true;
}

// The lines of a text, split at LF. A line keeps its CR (a CR LF line end, or a stray CR):
// the readers trim it away, and a rewrite writes every line back as it was.
std::vector<std::string> SplitLines(std::string_view rest) {
    std::vector<std::string> lines;
    while (!rest.empty()) {
        const size_t feed = rest.find('\n');
        lines.emplace_back(rest.substr(0, feed));
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    return lines;
}

// The CR that ends `line`, if it has one: lines the rewrite makes take the line end of their
// neighbour.
std::string CrOf(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? "\r" : "";
}

std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<int> ParseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

int IniInteger(std::string_view text, const std::string& section, const std::string& key, int fallback) {
    bool inside = false;
    for (const std::string& line : SplitLines(text)) {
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

std::optional<std::vector<std::pair<std::string, std::string>>> IniSection(std::string_view text,
                                                                           const std::string& section) {
    std::optional<std::vector<std::pair<std::string, std::string>>> entries;
    bool inside = false;
    for (const std::string& line : SplitLines(text)) {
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

std::string WithIniInteger(std::string_view text, const std::string& section, const std::string& key, int value) {
    std::vector<std::string> lines = SplitLines(text);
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
            lines[i] = entry + CrOf(lines[i]);
            done = true;
        } else if (!Trim(lines[i]).empty()) {
            section_end = i + 1;
        }
    }
    if (!done) {
        if (section_end) {
            const std::string cr = CrOf(lines[*section_end - 1]);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*section_end), entry + cr);
        } else {
            const std::string cr = lines.empty() ? std::string() : CrOf(lines.front());
            lines.push_back("[" + section + "]" + cr);
            lines.push_back(entry + cr);
        }
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

int ReadIniInteger(const std::string& path, const std::string& section, const std::string& key,
                   int fallback) {
    QByteArray bytes;
    bool missing = false;
    if (!ReadFileText(path, bytes, missing)) return fallback;
    return IniInteger(View(bytes), section, key, fallback);
}

std::optional<std::vector<std::pair<std::string, std::string>>> ReadIniSection(const std::string& path,
                                                                               const std::string& section) {
    QByteArray bytes;
    bool missing = false;
    if (!ReadFileText(path, bytes, missing) || missing) return std::nullopt;
    return IniSection(View(bytes), section);
}

bool WriteIniInteger(const std::string& path, const std::string& section, const std::string& key, int value) {
    QByteArray bytes;
    bool missing = false;
    if (!ReadFileText(path, bytes, missing)) return false;
    const std::string text = WithIniInteger(View(bytes), section, key, value);

    const QFileInfo info(QString::fromStdString(path));
    if (!QDir().mkpath(info.absolutePath())) return false;
    return WriteFileAtomically(info.absoluteFilePath().toStdString(), text) == AtomicWriteResult::kOk;
}
