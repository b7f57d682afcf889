// The keyed text table: every user-visible text, the layouts of menus, tool bar, tree and
// sheets, the cell definitions and tunable values are looked up by key in a table read from a
// text file beside the program (or from an array of lines built in memory).
//
// Source format, one text line per line:
//   "#Name"        opens the key "Name" (no trimming; a line "#" alone is no key line);
//   following lines are the key's lines 0, 1, 2 ..., empty lines included;
//   "#End_Of_Ovl"  ends the table (itself indexed as a key; nothing after it is).
// Line n of a key is simply the n-th line after the key line: past the key's last text it is
// the next key's line, so reading lines until one starts with '#' reads exactly the key's texts.
// The first of two equal keys is found. Files are UTF-8, LF or CR LF, an optional byte-order
// mark; a line longer than 8191 bytes reads as several lines of at most 8191 bytes.
//
// The table is scanned lazily: the file is opened at the first lookup and read forward only as
// far as the keys asked for; each key remembers where its last read line ended, and recently
// read lines are cached by file offset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class cmcGTex {
public:
    cmcGTex();
    ~cmcGTex();
    cmcGTex(const cmcGTex&) = delete;
    cmcGTex& operator=(const cmcGTex&) = delete;

    // Forgets everything and takes the file as source; it is opened at the first lookup.
    // Returns 1.
    int OpenFile(const std::string& path);

    // Takes the lines (which should end with "#End_Of_Ovl") as source. Returns 0 and changes
    // nothing when the table already has a source, else 1. The table keeps its own copy.
    int UseLines(std::vector<std::string> lines);

    // Line n of the key, without language tokens replaced. A key that is not found, a source
    // that cannot be opened or a line past the end of the source is a defect of the program's
    // own text files: the "GTEX Error !" message, then the program ends.
    std::string Lookup(std::string_view key, int n);

    // The same, but reports a missing key or line as nothing instead of ending the program.
    std::optional<std::string> TryLookup(std::string_view key, int n);

    int KeyCount() const { return key_count_; }

    // Inspection for tests: cache size and whether the line at a file offset is cached.
    int CachedLineCount() const { return static_cast<int>(cache_.size()); }
    bool IsLineCached(int64_t offset) const { return cache_index_.count(offset) != 0; }

    static constexpr int kLineBufferSize = 8192;  // a line reads as at most 8191 bytes
    static constexpr int kCacheLines = 64;

private:
    enum class Mode { None, Lines, File };

    struct KeyNode {
        int64_t first_position = 0;  // position of the key's line 0
        int next_index = 0;          // the line after the last one read through this key
        int64_t next_position = 0;   // and its position
    };
    struct CacheEntry {
        int64_t offset = 0;
        int64_t span = 0;  // bytes of the line in the file, line end included
        std::string text;  // the line as read, line end included
    };

    void FreeAll();
    bool OpenSource();
    bool Seek(int64_t position);
    int64_t Position() const { return read_position_; }
    bool ReadLine(std::string& out, bool through_cache);
    bool ReadFileLine(std::string& out);
    static void CutAtNewline(std::string& line);
    bool ScanNextKey();
    KeyNode* FindKey(std::string_view key);

    Mode mode_ = Mode::None;
    bool open_ = false;
    std::FILE* file_ = nullptr;
    std::vector<std::string> lines_;
    int64_t read_position_ = 0;
    // Where the file itself stands (-1 unknown). A seek moves only read_position_; the file is
    // moved when a line is read from it and stands elsewhere, so lines from the cache and lines
    // read one after another need no system call.
    int64_t file_position_ = -1;
    std::string path_;
    int64_t scan_position_ = 0;
    // Most recently used first.
    std::list<CacheEntry> cache_;
    std::unordered_map<int64_t, std::list<CacheEntry>::iterator> cache_index_;
    int key_count_ = 0;
    // The key index; the first occurrence of a name is kept.
    std::unordered_map<std::string, KeyNode> keys_;
    std::string newest_key_;
    bool more_to_scan_ = true;
};

// The program's text table ("PQ6110KA.OVL" beside the program), created in main() and reached
// here; tests put their own in place. TheGTex() without one in place is a defect.
cmcGTex& TheGTex();
// Puts `table` in place (nullptr: none); returns the previous one. The caller keeps ownership.
cmcGTex* SetTheGTex(cmcGTex* table);

// Line n of the key with its language tokens replaced by the selected language's words
// (cmcGLang::ExpandLgTokens; without a language manager in place only texts free of tokens
// pass). A missing key, line or token ends the program with the "GTEX Error !" message.
std::string LookupText(cmcGTex& table, std::string_view key, int n);
std::string LookupFirstText(cmcGTex& table, std::string_view key);
// Lines 0, 1, 2 ... of the key through LookupText, joined with "\n", up to and without the
// first line that starts with '#'. Empty lines stay.
std::string LookupTextBlock(cmcGTex& table, std::string_view key);

// The same on the program's text table.
std::string LookupText(std::string_view key, int n = 0);
std::string LookupTextBlock(std::string_view key);

// The fixed message of a key or token missing from the program's own text files.
std::string GTexMissingMessage(std::string_view key);

// True when the text-table file is a regular file that can be read and whose last line that is
// not empty is the end marker "#End_Of_Ovl" (a file cut short has lost it).
bool IsWholeTextTableFile(const std::string& path);
// The fixed message naming a text-table file that is missing or damaged (it cannot come from
// a text table).
std::string TextTableFileMessage(const std::string& path);
// Ends the program with that message unless the file is whole; the program checks each of its
// text-table files so before its first lookup.
void RequireWholeTextTableFile(const std::string& path);
