// The text of an INI file (sections "[name]", lines "key=value") under the rules of the
// system's profile functions: section and key names compare without case, blanks around names,
// around "=" and blank lines are read over, one pair of quotes around a value is removed, a new
// section goes to the end of the file, a new key after the last line of its section, and a
// removed section takes all its lines with it. Lines that are not touched keep their text.
//
// The file is written in UTF-16LE with a byte-order mark and CR LF line ends. It is read in
// UTF-16 (little or big endian) when it starts with a byte-order mark, else as UTF-8; a byte
// that is not valid UTF-8 reads as U+FFFD, the rest of the file as it is.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>

class ProfileText {
public:
    // The text of a file's bytes. `whole` tells whether every byte was read as text (false when
    // some became U+FFFD or an odd last byte of UTF-16 was dropped).
    static std::optional<ProfileText> Decode(const std::string& bytes, bool* whole = nullptr);
    // The file's bytes: FF FE, then the lines in UTF-16LE, each ended by CR LF.
    std::string Encode() const;
    // The number of bytes Encode gives, without encoding.
    size_t EncodedSize() const;

    // The value of a key (quotes removed), none when the section or key is missing. The first
    // section of the name counts.
    std::optional<QString> Read(const QString& section, const QString& key) const;
    // True when a section of the name holds at least one key.
    bool SectionHasKeys(const QString& section) const;
    // Sets a key's value (as given: the caller adds quotes where blanks must survive). False
    // when the key already held that line, so nothing changed.
    bool Write(const QString& section, const QString& key, const QString& value);
    // Removes every section of the name with all its lines. False when there was none.
    bool RemoveSection(const QString& section);

    const QStringList& Lines() const { return lines_; }

private:
    // The section name of a header line, none for other lines.
    static std::optional<QString> SectionName(const QString& line);
    // Key and value of a key line, none for other lines.
    static bool SplitKey(const QString& line, QString& key, QString& value);
    // Index of the first header line of a section, -1 when there is none.
    int FindSection(const QString& section, int from = 0) const;
    // Index just past the last line of the section whose header is at `header`.
    int SectionEnd(int header) const;

    QStringList lines_;
};
