/*
 * Finds line n of a named key in a file or an array of lines, indexing keys only as far as a
 * lookup needs. TryLookup asks FindKey for the key's node, which drives ScanNextKey forward until
 * the name turns up, then seeks to the node's position and reads on to the line. Scanning and
 * lookups share one read position, so each seeks before it reads; even a lookup changes the
 * table's state. The free functions at the end add token replacement through the language manager
 * and the check that a file is whole.
 */
#include "common/cmcGTex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/cmcGLang.h"
#include "common/fatal.h"

namespace {

cmcGTex* g_table = nullptr;

constexpr std::string_view kEndKey = "End_Of_Ovl";

bool IsKeyLine(const std::string& line) {
    // A lone "#" stays ordinary text, so it can end a list inside a key without being indexed.
    return line.size() >= 2 && line[0] == '#';
}

}  // namespace

cmcGTex::cmcGTex() = default;

cmcGTex::~cmcGTex() {
    FreeAll();
}

// Keys, cache and positions hold offsets into the old source, so they have to go together with it.
// Setting more_to_scan_ again lets a table whose scan had ended start over.
void cmcGTex::FreeAll() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    mode_ = Mode::None;
    open_ = false;
    lines_.clear();
    read_position_ = 0;
    file_position_ = -1;
    path_.clear();
    scan_position_ = 0;
    cache_.clear();
    cache_index_.clear();
    key_count_ = 0;
    keys_.clear();
    newest_key_.clear();
    more_to_scan_ = true;
}

int cmcGTex::OpenFile(const std::string& path) {
    FreeAll();
    path_ = path;
    // Nothing is opened yet, so the returned 1 does not tell whether the file exists; a bad path
    // shows up at the first lookup.
    mode_ = Mode::File;
    return 1;
}

int cmcGTex::UseLines(std::vector<std::string> lines) {
    if (mode_ != Mode::None) return 0;
    lines_ = std::move(lines);
    mode_ = Mode::Lines;
    return 1;
}

bool cmcGTex::OpenSource() {
    if (mode_ == Mode::Lines) {
        open_ = true;
    } else if (mode_ == Mode::File && !path_.empty()) {
        // Binary: line ends are handled here, the same on every platform.
        file_ = std::fopen(path_.c_str(), "rb");
        open_ = file_ != nullptr;
    }
    // Positions are line indexes for an array of lines and byte offsets for a file; both start at
    // 0.
    if (open_) {
        read_position_ = 0;
        file_position_ = mode_ == Mode::File ? 0 : -1;
    }
    return open_;
}

bool cmcGTex::Seek(int64_t position) {
    if (!open_) return false;
    if (mode_ == Mode::Lines) {
        read_position_ = position;
        return true;
    }
    if (position < 0) return false;
    read_position_ = position;
    return true;
}

void cmcGTex::CutAtNewline(std::string& line) {
    size_t end = line.find('\n');
    if (end != std::string::npos) line.resize(end);
}

// One line of the file at the current file position, as a text-mode read would give it: at
// most 8191 bytes, CR LF read as LF (a lone CR is text), the LF kept when the line ends within
// the room; a byte-order mark at the very start of the file is skipped.
bool cmcGTex::ReadFileLine(std::string& out) {
    out.clear();
    if (file_position_ != read_position_) {
        // Marked unknown before the seek, so that after a failure the next read seeks again
        // instead of trusting a stale position.
        file_position_ = -1;
        if (std::fseek(file_, static_cast<long>(read_position_), SEEK_SET) != 0) return false;
        file_position_ = read_position_;
    }
    if (read_position_ == 0) {
        int c0 = std::getc(file_);
        if (c0 == 0xEF) {
            int c1 = std::getc(file_);
            int c2 = (c1 == 0xBB) ? std::getc(file_) : EOF;
            // Up to three bytes have been taken and ungetc guarantees only one back, hence the
            // seek to the start.
            if (!(c1 == 0xBB && c2 == 0xBF)) std::fseek(file_, 0, SEEK_SET);
        } else if (c0 != EOF) {
            std::ungetc(c0, file_);
        }
    }
    // Gathered in a buffer and taken at once: the help tables are read line by line at every
    // cell the cursor enters.
    char buffer[kLineBufferSize];
    const size_t room = kLineBufferSize - 1;
    size_t length = 0;
    while (length < room) {
        int c = getc_unlocked(file_);
        if (c == EOF) break;
        if (c == '\r') {
            int d = getc_unlocked(file_);
            // Only the byte after a lone CR is pushed back, so it is read again as the next
            // character: CR CR LF gives a CR as text, then a line end.
            if (d == '\n')
                c = '\n';
            else if (d != EOF)
                std::ungetc(d, file_);
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    out.assign(buffer, length);
    const bool any = length > 0;
    file_position_ = -1;
    // At the end of the file read_position_ stays where it was. A last line without a line end has
    // a length above 0 and still counts as a line.
    if (!any) return false;
    // The position comes from the stream, not from the length: a dropped CR or a skipped
    // byte-order mark takes up file bytes that are not in the text.
    long pos = std::ftell(file_);
    if (pos < 0) return false;
    read_position_ = pos;
    file_position_ = pos;
    return true;
}

bool cmcGTex::ReadLine(std::string& out, bool through_cache) {
    if (!open_) return false;
    if (mode_ == Mode::Lines) {
        if (read_position_ < 0 || read_position_ >= static_cast<int64_t>(lines_.size())) return false;
        const std::string& line = lines_[static_cast<size_t>(read_position_)];
        const size_t room = kLineBufferSize - 1;
        // The added '\n' makes array lines look like file lines. 8190 characters plus '\n' just
        // fit; from 8191 on the line is cut there without one, and the rest is not read as a
        // further line.
        if (line.size() < room) {
            out = line;
            out.push_back('\n');
        } else {
            out.assign(line, 0, room);
        }
        ++read_position_;
        return true;
    }
    // The key scan bypasses the cache, so running through a long file does not push out the lines
    // that lookups use.
    if (!through_cache) return ReadFileLine(out);

    auto hit = cache_index_.find(read_position_);
    if (hit != cache_index_.end()) {
        auto entry = hit->second;
        out = entry->text;
        if (!Seek(read_position_ + entry->span)) return false;
        // Splicing moves the entry to the front without invalidating its iterator, so cache_index_
        // needs no update.
        cache_.splice(cache_.begin(), cache_, entry);
        return true;
    }
    if (static_cast<int>(cache_.size()) >= kCacheLines) {
        // The index entry goes first, while the offset can still be read from the last cache
        // entry.
        cache_index_.erase(cache_.back().offset);
        cache_.pop_back();
    }
    int64_t offset = read_position_;
    if (!ReadFileLine(out)) return false;
    // The span is counted in file bytes: "ab" CR LF at offset 100 is stored as 3 characters with
    // span 4, so a later hit moves on to 104.
    cache_.push_front(CacheEntry{offset, read_position_ - offset, out});
    cache_index_[offset] = cache_.begin();
    return true;
}

// Takes one step per call: the first opens the source, each later one reads a single line, which
// may not be a key line.
bool cmcGTex::ScanNextKey() {
    if (!more_to_scan_) return false;
    if (!open_) {
        // A source that fails to open ends the scan for good; lookups then miss without another
        // try until OpenFile is called again.
        if (!OpenSource()) more_to_scan_ = false;
        return more_to_scan_;
    }
    std::string line;
    if (!Seek(scan_position_) || !ReadLine(line, false)) {
        more_to_scan_ = false;
        return false;
    }
    CutAtNewline(line);
    if (IsKeyLine(line)) {
        std::string name = line.substr(1);
        // The first occurrence of a name is the one found.
        keys_.try_emplace(name, KeyNode{Position(), 0, Position()});
        // Repeated names count too, so this may exceed the size of keys_.
        ++key_count_;
        if (name == kEndKey) more_to_scan_ = false;
        newest_key_ = std::move(name);
    }
    scan_position_ = Position();
    return more_to_scan_;
}

cmcGTex::KeyNode* cmcGTex::FindKey(std::string_view key) {
    std::string name(key);
    auto found = keys_.find(name);
    if (found != keys_.end()) return &found->second;
    while (more_to_scan_) {
        int before = key_count_;
        ScanNextKey();
        // newest_key_ keeps its name across ordinary lines, so the count shows whether this step
        // found a key. The returned pointer survives later insertions, because unordered_map does
        // not move its elements.
        if (key_count_ != before && newest_key_ == name) return &keys_.find(name)->second;
    }
    return nullptr;
}

std::optional<std::string> cmcGTex::TryLookup(std::string_view key, int n) {
    if (n < 0) return std::nullopt;
    KeyNode* node = FindKey(key);
    if (node == nullptr || !open_) return std::nullopt;
    int index;
    if (n < node->next_index) {
        if (!Seek(node->first_position)) return std::nullopt;
        index = 0;
    } else {
        if (!Seek(node->next_position)) return std::nullopt;
        index = node->next_index;
    }
    std::string line;
    for (; index <= n; ++index) {
        if (!ReadLine(line, true)) return std::nullopt;
    }
    CutAtNewline(line);
    // Reached only when all reads succeeded, so a failed lookup leaves the key's last good
    // position in place.
    node->next_index = n + 1;
    node->next_position = Position();
    return line;
}

std::string cmcGTex::Lookup(std::string_view key, int n) {
    std::optional<std::string> line = TryLookup(key, n);
    if (!line) FatalDefect(GTexMissingMessage(key));
    return std::move(*line);
}

std::string GTexMissingMessage(std::string_view key) {
    return "GTEX Error !\nThe index '" + std::string(key) + "' was not found.";
}

bool IsWholeTextTableFile(const std::string& path) {
    // O_NONBLOCK: a FIFO in the file's place must not hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool whole = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The end of the file is enough: the marker line, line ends and blank lines after it.
        std::string tail(static_cast<size_t>(std::min<off_t>(st.st_size, 4096)), '\0');
        const off_t from = st.st_size - static_cast<off_t>(tail.size());
        if (::pread(fd, tail.data(), tail.size(), from) == static_cast<ssize_t>(tail.size())) {
            const size_t last = tail.find_last_not_of("\r\n");
            if (last != std::string::npos) {
                const size_t start = tail.find_last_of("\r\n", last);
                const std::string_view line = std::string_view(tail).substr(
                    start == std::string::npos ? 0 : start + 1, last - (start == std::string::npos ? 0 : start + 1) + 1);
                // Without a line end before it, the marker counts only if the tail starts at the
                // file's beginning. If 4085 line-end bytes follow the marker's 11, the 4096-byte
                // tail starts right at '#', and text in front of it would go unseen.
                whole = line == "#End_Of_Ovl" && (start != std::string::npos || from == 0);
            }
        }
    }
    ::close(fd);
    return whole;
}

std::string TextTableFileMessage(const std::string& path) {
    return "The text file '" + path +
           "' of the program is missing or damaged:\nit cannot be read, or it does not end with "
           "its end line \"#End_Of_Ovl\".\n\nThe program cannot start without it. Please install the program "
           "again.";
}

void RequireWholeTextTableFile(const std::string& path) {
    if (!IsWholeTextTableFile(path)) FatalDefect(TextTableFileMessage(path));
}

cmcGTex& TheGTex() {
    if (g_table == nullptr) FatalDefect("The text table is not in place.");
    return *g_table;
}

cmcGTex* SetTheGTex(cmcGTex* table) {
    cmcGTex* old = g_table;
    g_table = table;
    return old;
}

std::string LookupText(cmcGTex& table, std::string_view key, int n) {
    std::string line = table.Lookup(key, n);
    if (cmcGLang* lang = TheGLangOrNull()) return lang->ExpandLgTokens(std::move(line));
    return cmcGLang::ExpandWithoutTokens(std::move(line));
}

std::string LookupFirstText(cmcGTex& table, std::string_view key) {
    return LookupText(table, key, 0);
}

std::string LookupTextBlock(cmcGTex& table, std::string_view key) {
    std::string block;
    for (int n = 0;; ++n) {
        std::string line = LookupText(table, key, n);
        // Tested after token replacement, so a token whose value starts with '#' also ends the
        // block.
        if (!line.empty() && line[0] == '#') break;
        // Testing n instead of an empty block keeps leading empty lines: "", "b", "#" gives "\nb".
        if (n > 0) block.push_back('\n');
        block += line;
    }
    return block;
}

std::string LookupText(std::string_view key, int n) {
    return LookupText(TheGTex(), key, n);
}

std::string LookupTextBlock(std::string_view key) {
    return LookupTextBlock(TheGTex(), key);
}
