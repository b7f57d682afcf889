/*
 * Looks up lines by key and number in a null-ended array, reading through one cursor,
 * read_position_. The key scan and GetText share that cursor, so each seeks to its own place
 * before reading. Keys found are kept in keys_ together with the place where their next line
 * starts, and SetLines must have supplied a source before a lookup can succeed.
 */
#include "flashloader/clsGTex.h"

#include <cstring>

void clsGTex::Reset() {
    source_kind_ = 0;
    open_ = false;
    lines_ = nullptr;
    read_position_ = 0;
    line_.clear();
    scan_position_ = 0;
    keys_.clear();
    more_to_scan_ = true;
}

int clsGTex::SetLines(const char* const* lines) {
    if (source_kind_ != 0 || lines == nullptr) return 0;
    source_kind_ = 1;
    lines_ = lines;
    return 1;
}

bool clsGTex::Open() {
    if (!open_ && source_kind_ == 1) {
        open_ = true;
        read_position_ = 0;
    }
    return open_;
}

bool clsGTex::ReadLine() {
    if (!Open() || read_position_ < 0) return false;
    // The array is ended by a null entry; a position past it is never reached because every
    // read stops there.
    const char* line = lines_[read_position_];
    if (line == nullptr) return false;
    // strnlen stops at the limit, so an overlong line is cut without being measured to its end.
    line_.assign(line, strnlen(line, kMaxLineLength));
    const size_t feed = line_.find('\n');
    if (feed != std::string::npos) line_.resize(feed);
    ++read_position_;
    return true;
}

int clsGTex::AddKey(const std::string& name, int first_line) {
    keys_.push_back(KeyEntry{name, first_line, 0, first_line});
    return static_cast<int>(keys_.size()) - 1;
}

void clsGTex::ScanNextLine() {
    if (!more_to_scan_) return;
    // A lookup may have moved the cursor since the last scan.
    Seek(scan_position_);
    if (!ReadLine()) {
        more_to_scan_ = false;
        return;
    }
    // A lone "#" has no name and counts as ordinary text.
    if (line_.size() >= 2 && line_[0] == '#') {
        const std::string name = line_.substr(1);
        AddKey(name, Tell());
        if (name == "End_Of_Ovl") more_to_scan_ = false;
    }
    scan_position_ = Tell();
}

// Known keys are searched in table order before the scan goes on, so the first of two equal names
// wins.
int clsGTex::FindKey(const std::string& name) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].name == name) return static_cast<int>(i);
    }
    while (more_to_scan_) {
        const size_t known = keys_.size();
        ScanNextLine();
        if (keys_.size() > known && keys_.back().name == name) return static_cast<int>(keys_.size()) - 1;
    }
    return -1;
}

std::string clsGTex::GetText(const std::string& key, int n) {
    if (n < 0 || !Open()) return kErrorText;
    const int index = FindKey(key);
    if (index < 0) return kErrorText;
    // The reference stays valid because no key is added after FindKey returns.
    KeyEntry& entry = keys_[static_cast<size_t>(index)];
    int counter = 0;
    if (n < entry.next_line_number) {
        Seek(entry.first_line);
    } else {
        Seek(entry.remembered);
        counter = entry.next_line_number;
    }
    for (; counter < n; ++counter) {
        if (!ReadLine()) return kErrorText;
    }
    if (!ReadLine()) return kErrorText;
    // Set only after a successful read, so a failed lookup leaves the remembered place as it was.
    entry.next_line_number = n + 1;
    entry.remembered = Tell();
    return line_;
}
