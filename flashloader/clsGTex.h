// The flash loaders' text table: an array of lines compiled into the program. A line "#name"
// opens the key "name"; the lines after it are that key's lines 0, 1, 2, ... The key
// "End_Of_Ovl" ends the table. Keys are found lazily, scanning only as far as a lookup needs,
// and each key remembers where its last read line ended, so reading a key's lines in turn
// costs one line each.
#pragma once

#include <string>
#include <vector>

class clsGTex {
public:
    // What every failed lookup returns; the loaders never end the program over a text.
    static constexpr const char* kErrorText = "**** ERROR !!! ****";
    // Lines longer than this come back cut.
    static constexpr int kMaxLineLength = 1022;

    clsGTex() { Reset(); }
    clsGTex(const clsGTex&) = delete;
    clsGTex& operator=(const clsGTex&) = delete;

    // No source, nothing scanned.
    void Reset();
    // Takes `lines` (ended by a null entry; the caller keeps them alive) as the source when
    // none is set yet and returns 1; otherwise returns 0 and changes nothing.
    int SetLines(const char* const* lines);
    // Line n of `key`, or kErrorText when the key is not in the table or the line cannot be read.
    std::string GetText(const std::string& key, int n);

    // For tests: keys found so far and the first line not yet scanned.
    int KeyCount() const { return static_cast<int>(keys_.size()); }
    int ScanPosition() const { return scan_position_; }

private:
    struct KeyEntry {
        std::string name;
        int first_line = 0;        // index of the key's line 0
        int next_line_number = 0;  // the line number that `remembered` holds
        int remembered = 0;        // index of that line
    };

    bool Open();
    int AddKey(const std::string& name, int first_line);
    int FindKey(const std::string& name);
    void ScanNextLine();
    bool ReadLine();
    int Tell() const { return read_position_; }
    void Seek(int position) { read_position_ = position; }

    int source_kind_ = 0;  // 0 none, 1 array of lines
    bool open_ = false;
    const char* const* lines_ = nullptr;
    int read_position_ = 0;
    std::string line_;  // the last line read
    int scan_position_ = 0;
    std::vector<KeyEntry> keys_;  // in table order
    bool more_to_scan_ = true;
};
