/*
 * Keeps an INI file as plain lines without line ends and answers requests by scanning them. Decode
 * builds the list, Read and SectionHasKeys search it, Write and RemoveSection edit it in place,
 * and Encode turns it back into bytes. No index stands beside the lines, so an edit has nothing
 * else to update. Lines ahead of the first header belong to no section: no key lookup reaches
 * them, yet Encode writes them.
 */
#include "tools/profiletext.h"

#include <QStringDecoder>
#include <QtEndian>

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text of UTF-16 bytes from `from` on, in bulk (a notes file may hold millions of
// characters); an odd last byte is left out.
QString DecodeUtf16(const std::string& bytes, size_t from, bool big_endian) {
    const auto count = static_cast<qsizetype>((bytes.size() - from) / 2);
    QString text(count, Qt::Uninitialized);
    if (big_endian) {
        qFromBigEndian<quint16>(bytes.data() + from, count, text.data());
    } else {
        qFromLittleEndian<quint16>(bytes.data() + from, count, text.data());
    }
    return text;
}

}  // namespace

std::optional<ProfileText> ProfileText::Decode(const std::string& bytes, bool* whole) {
    QString text;
    bool complete = true;
    auto starts = [&bytes](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        text = DecodeUtf16(bytes, 2, bytes[0] == '\xFE');
        complete = bytes.size() % 2 == 0;  // an odd last byte is no character
    } else {
        // A byte that is not UTF-8 becomes U+FFFD where it stands; the rest reads as it is.
        const size_t from = starts("\xEF\xBB\xBF", 3) ? 3 : 0;
        // Stateless makes a sequence cut off at the end of the bytes an error at once instead of
        // holding it for a further call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(QByteArrayView(bytes.data() + from, static_cast<qsizetype>(bytes.size() - from)));
        // Read after the assignment to `text`, because the decoder does its work only when its
        // result is converted to a string.
        complete = !decoder.hasError();
    }
    if (whole != nullptr) *whole = complete;
    ProfileText profile;
    profile.lines_ = text.split(u'\n');
    // A final line end leaves an empty last piece, which Encode would turn into an extra blank
    // line. Empty input ends up with no lines.
    if (!profile.lines_.isEmpty() && profile.lines_.back().isEmpty()) profile.lines_.removeLast();
    for (QString& line : profile.lines_) {
        if (line.endsWith(u'\r')) line.chop(1);
    }
    return profile;
}

// Encode sizes its buffer by this and fills it exactly, so the two must change together: lines of
// 1 and 2 characters give 2 + 2 * (3 + 4) = 16 bytes.
size_t ProfileText::EncodedSize() const {
    size_t units = 0;
    for (const QString& line : lines_) units += static_cast<size_t>(line.size()) + 2;
    return 2 + 2 * units;
}

std::string ProfileText::Encode() const {
    static constexpr char16_t kLineEnd[] = u"\r\n";
    std::string bytes(EncodedSize(), '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    char* out = bytes.data() + 2;
    for (const QString& line : lines_) {
        qToLittleEndian<quint16>(line.utf16(), line.size(), out);
        out += 2 * line.size();
        qToLittleEndian<quint16>(kLineEnd, 2, out);
        out += 4;
    }
    return bytes;
}

// Text after the first closing bracket is ignored and a missing bracket is accepted: "[ Main ] x"
// and "[Main" both name Main.
std::optional<QString> ProfileText::SectionName(const QString& line) {
    const QString trimmed = TrimBlanks(line);
    if (!trimmed.startsWith(u'[')) return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return TrimBlanks(close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1));
}

// Splits at the first "=", so a line a = "b=c" gives the key a and the value b=c. `key` may be
// overwritten even when the result is false.
bool ProfileText::SplitKey(const QString& line, QString& key, QString& value) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    key = TrimBlanks(line.left(eq));
    if (key.isEmpty() || key.startsWith(u';') || key.startsWith(u'[')) return false;
    value = TrimBlanks(line.mid(eq + 1));
    // The length test stops a lone quote from counting as both ends. Blanks were trimmed before
    // this, so those inside the quotes survive.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

int ProfileText::FindSection(const QString& section, int from) const {
    for (int i = from; i < lines_.size(); ++i) {
        const std::optional<QString> name = SectionName(lines_[i]);
        if (name && SameName(*name, section)) return i;
    }
    return -1;
}

int ProfileText::SectionEnd(int header) const {
    int i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i])) ++i;
    return i;
}

std::optional<QString> ProfileText::Read(const QString& section, const QString& key) const {
    const int header = FindSection(section);
    if (header < 0) return std::nullopt;
    const int end = SectionEnd(header);
    QString k, v;
    for (int i = header + 1; i < end; ++i) {
        if (SplitKey(lines_[i], k, v) && SameName(k, key)) return v;
    }
    return std::nullopt;
}

bool ProfileText::SectionHasKeys(const QString& section) const {
    const int header = FindSection(section);
    if (header < 0) return false;
    const int end = SectionEnd(header);
    QString k, v;
    for (int i = header + 1; i < end; ++i) {
        if (SplitKey(lines_[i], k, v)) return true;
    }
    return false;
}

bool ProfileText::Write(const QString& section, const QString& key, const QString& value) {
    const QString line = key + u'=' + value;
    const int header = FindSection(section);
    if (header < 0) {
        lines_.append(u'[' + section + u']');
        lines_.append(line);
        return true;
    }
    const int end = SectionEnd(header);
    QString k, v;
    int last = header;  // the section's last line that is not blank
    // Lines are read through at(): a list shared with a kept copy is copied only on a change.
    for (int i = header + 1; i < end; ++i) {
        if (SplitKey(lines_.at(i), k, v) && SameName(k, key)) {
            // Compares the text, not the value: "a = 1" is rewritten as "a=1" and counts as a
            // change.
            if (lines_.at(i) == line) return false;
            lines_[i] = line;
            return true;
        }
        if (!TrimBlanks(lines_.at(i)).isEmpty()) last = i;
    }
    // Goes ahead of the blank lines that close the section, or right below the header when nothing
    // else is there.
    lines_.insert(last + 1, line);
    return true;
}

bool ProfileText::RemoveSection(const QString& section) {
    bool removed = false;
    for (int header = FindSection(section); header >= 0; header = FindSection(section, header)) {
        lines_.remove(header, SectionEnd(header) - header);
        removed = true;
    }
    return removed;
}
