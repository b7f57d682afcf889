#include "tools/autosavelist.h"

#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "platform/atomicfile.h"
#include "platform/readfile.h"
#include "tools/linereader.h"

namespace {

datAutoSaveList* g_list = nullptr;

// Header lines are read through a buffer of this size, as the auto-save files were always read.
constexpr size_t kHeaderLineBuffer = 768;
// An auto-saved image takes well under a megabyte.
constexpr size_t kMaxAutoSaveFileSize = 16 * 1024 * 1024;

bool IsBlankOrControl(unsigned char c) {
    return c <= 0x20 || c == 0x7F;
}

// The text without blanks and control characters at either end.
std::string TrimName(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlankOrControl(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && IsBlankOrControl(static_cast<unsigned char>(text[last - 1]))) --last;
    return std::string(text.substr(first, last - first));
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

bool EndsWithKpx(const std::string& name) {
    if (name.size() < 4) return false;
    const char* ext = ".kpx";
    for (size_t i = 0; i < 4; ++i) {
        const char c = name[name.size() - 4 + i];
        if (std::tolower(static_cast<unsigned char>(c)) != ext[i]) return false;
    }
    return true;
}

// A time stamp "YYYY/MM/DD HH:MM:SS" (any one non-digit between the numbers) as a number that
// grows with time; an empty or unreadable text is older than every readable one.
int64_t TimeKey(std::string_view text) {
    int64_t parts[6] = {};
    size_t i = 0;
    for (int n = 0; n < 6; ++n) {
        if (n > 0) {
            if (i >= text.size() || (text[i] >= '0' && text[i] <= '9')) return INT64_MIN;
            ++i;
        }
        const size_t start = i;
        int64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9) v = v * 10 + (text[i++] - '0');
        if (i == start) return INT64_MIN;
        parts[n] = v;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size()) return INT64_MIN;
    const int64_t y = parts[0], mo = parts[1], d = parts[2], h = parts[3], mi = parts[4], s = parts[5];
    if (y > 99999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return INT64_MIN;
    return ((((y * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

// Texts compared as unsigned bytes, the shorter first when one begins the other.
int CompareText(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The shorter text first, texts of equal length in text order.
int CompareLengthThenText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return CompareText(a, b);
}

// The text columns (time stamps are compared by their numbers, read once per sort).
int CompareEntries(int32_t key, const stAutoSaveList_Data& a, const stAutoSaveList_Data& b) {
    switch (key) {
        case datAutoSaveList::kSortRadioName:
            return CompareText(a.RadioName, b.RadioName);
        case datAutoSaveList::kSortCpuRev:
            return CompareText(a.CpuRev, b.CpuRev);
        case datAutoSaveList::kSortUnitId1:
            return CompareLengthThenText(a.UnitID1, b.UnitID1);
        case datAutoSaveList::kSortUnitId2:
            return CompareLengthThenText(a.UnitID2, b.UnitID2);
        case datAutoSaveList::kSortUnitId34:
            if (const int c = CompareLengthThenText(a.UnitID3Raw, b.UnitID3Raw)) return c;
            return CompareLengthThenText(a.UnitID4Raw, b.UnitID4Raw);
        case datAutoSaveList::kSortBuild:
            return CompareLengthThenText(a.Build, b.Build);
        case datAutoSaveList::kSortEsn:
            return CompareText(a.ESN, b.ESN);
        default:
            return 0;
    }
}

}  // namespace

int ReadAutoSaveHeader(const std::string& path, stAutoSaveList_Data& entry) {
    entry.Clear();
    FixedLineReader reader(kHeaderLineBuffer);
    if (!reader.Open(path)) return 0;
    std::string line;
    if (!reader.ReadLine(line) || line.size() != 9 || line[8] != '\n') return 0;
    // Eight decimal digits, each taken as a hexadecimal nibble: model code 4003, sub code 0.
    for (size_t i = 0; i < 8; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
    }
    if (line.compare(0, 8, "40030000") != 0) return 0;

    struct Key {
        const char* name;
        std::string stAutoSaveList_Data::*text;
        uint8_t stAutoSaveList_Data::*flag;
    };
    static const Key kKeys[] = {
        {"ESN=", &stAutoSaveList_Data::ESN, &stAutoSaveList_Data::HasESN},
        {"RadioName=", &stAutoSaveList_Data::RadioName, &stAutoSaveList_Data::HasRadioName},
        {"UnitID1=", &stAutoSaveList_Data::UnitID1, &stAutoSaveList_Data::HasUnitID1},
        {"UnitID2=", &stAutoSaveList_Data::UnitID2, &stAutoSaveList_Data::HasUnitID2},
        {"CpuRev=", &stAutoSaveList_Data::CpuRev, &stAutoSaveList_Data::HasCpuRev},
        {"UnitID3=", nullptr, nullptr},
        {"UnitID4=", nullptr, nullptr},
        {"Build=", &stAutoSaveList_Data::Build, &stAutoSaveList_Data::HasBuild},
        {"TimeStamp=", &stAutoSaveList_Data::TimeStamp, &stAutoSaveList_Data::HasTimeStamp},
    };
    while (reader.ReadLine(line)) {
        if (line[0] != '#') return 1;  // the first data line ends the header
        const std::string_view body = std::string_view(line).substr(1);
        for (const Key& key : kKeys) {
            const size_t n = std::strlen(key.name);
            if (body.compare(0, n, key.name) != 0) continue;
            const std::string_view rest = body.substr(n);
            if (key.text != nullptr) {
                entry.*key.text = WithoutLineBreaks(rest);
                entry.*key.flag = 1;
            } else if (std::strcmp(key.name, "UnitID3=") == 0) {
                entry.UnitID34 = WithoutLineBreaks(rest) + "-";
                entry.UnitID3Raw = std::string(rest);
                entry.HasUnitID3 = 1;
            } else {
                entry.UnitID34 += WithoutLineBreaks(rest);
                entry.UnitID4Raw = std::string(rest);
            }
            break;
        }
    }
    return 0;  // the file ended (or could not be read) before a data line
}

std::string ReadAutoSaveRadioName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return {};
    indEnviron* env = Environ();
    if (env == nullptr || env->AutoSaveFolder.empty()) return {};
    std::string folder = env->AutoSaveFolder;
    if (folder.back() != '/') folder += '/';
    stAutoSaveList_Data entry;
    if (ReadAutoSaveHeader(folder + name + ".kpx", entry) != 1 || !entry.HasRadioName) return {};
    return TrimName(entry.RadioName);
}

bool RewriteAutoSaveRadioName(const std::string& path, const std::string& name, bool* beyond_reader) {
    if (beyond_reader != nullptr) *beyond_reader = false;
    const std::optional<std::string> source = ReadRegularFile(path, kMaxAutoSaveFileSize);
    if (!source) return false;
    const std::string& text = *source;
    std::string out;
    out.reserve(text.size() + name.size() + 16);
    bool written = false;
    // The header reader stops at the rest of a header line longer than its buffer: a name line
    // after such a line would never be read back, so the file is then left as it is.
    bool reachable = true;
    size_t pos = 0;
    for (int n = 0; pos < text.size(); ++n) {
        const size_t newline = text.find('\n', pos);
        const size_t end = newline == std::string::npos ? text.size() : newline + 1;
        const std::string_view line(text.data() + pos, end - pos);
        pos = end;
        std::string_view ending;  // the line's own line end
        if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
            ending = "\r\n";
        } else if (!line.empty() && line.back() == '\n') {
            ending = "\n";
        }
        const std::string radio_line = "#RadioName=" + name;
        const bool name_line_here = n > 0 && (line.substr(0, 11) == "#RadioName=" || line.empty() || line[0] != '#');
        if (name_line_here && !written && !reachable) {
            if (beyond_reader != nullptr) *beyond_reader = true;
            return false;
        }
        if (n == 0) {
            out += line;
        } else if (line.substr(0, 11) == "#RadioName=") {
            out += radio_line;
            out += ending;
            written = true;
        } else if (!line.empty() && line[0] == '#') {
            out += line;
        } else {
            if (!written) {
                out += radio_line;
                out += ending.empty() ? std::string_view("\r\n") : ending;
                written = true;
            }
            out += line;
        }
        // As the reader sees it: CR LF counts as one character.
        const size_t read_length = line.size() - (ending.size() == 2 ? 1 : 0);
        if (read_length > kHeaderLineBuffer - 1) reachable = false;
    }
    if (!written) return false;
    return WriteFileAtomically(path, out) == AtomicWriteResult::kOk;
}

datAutoSaveList* TheAutoSaveList() {
    return g_list;
}

datAutoSaveList* SetTheAutoSaveList(datAutoSaveList* list) {
    datAutoSaveList* previous = g_list;
    g_list = list;
    return previous;
}

datAutoSaveList::datAutoSaveList() : FolderWatch_(Folder()) {}

datAutoSaveList::~datAutoSaveList() {
    if (g_list == this) g_list = nullptr;
}

std::string datAutoSaveList::Folder() {
    indEnviron* env = Environ();
    if (env == nullptr || env->AutoSaveFolder.empty()) return {};
    std::string folder = env->AutoSaveFolder;
    if (folder.back() != '/') folder += '/';
    return folder;
}

void datAutoSaveList::SetFolder(const std::string& path) {
    SortKey = kSortTimeStamp;
    Ascending = 0;
    Loaded = 0;
    if (indEnviron* env = Environ()) {
        env->AutoSaveFolder = path;
        if (!path.empty() && path.back() != '/') env->AutoSaveFolder += '/';
    }
    FolderWatch_ = FolderWatch(Folder());
}

void datAutoSaveList::Load() {
    bool scan = !Loaded || ReloadRequested;
    ReloadRequested = 0;
    // The watch is looked at (and so re-armed) on every load.
    if (FolderWatch_.Changed()) scan = true;
    if (!scan) return;
    Scan();
    Sort();
}

std::vector<std::string> ListKpxNames(const std::string& folder) {
    std::vector<std::string> names;
    if (!folder.empty()) {
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != ".." && EndsWithKpx(name)) names.push_back(name);
            }
            ::closedir(dir);
        }
    }
    // In name order, so that the cap and the order of equal entries do not depend on the
    // order in which the file system lists its names.
    std::sort(names.begin(), names.end());
    return names;
}

void datAutoSaveList::Scan() {
    Entries_.clear();
    const std::string folder = Folder();
    const std::vector<std::string> names = ListKpxNames(folder);
    stAutoSaveList_Data entry;
    for (const std::string& name : names) {
        if (static_cast<int>(Entries_.size()) >= kMaxEntries) break;
        if (ReadAutoSaveHeader(folder + name, entry) != 1) continue;
        entry.FileName = name;
        Entries_.push_back(entry);
    }
    Loaded = 1;
    Count = static_cast<int32_t>(Entries_.size());
}

void datAutoSaveList::Sort() {
    const size_t n = Entries_.size();
    if (n < 2 || SortKey < kSortRadioName || SortKey > kSortEsn) return;
    // Each entry's key is turned once into its rank among all keys (equal keys, equal ranks),
    // so the exchanges below compare numbers and still make the exchanges of the texts.
    std::vector<size_t> by_key(n);
    for (size_t i = 0; i < n; ++i) by_key[i] = i;
    const int32_t key = SortKey;
    std::vector<int64_t> times;  // time stamps read once per entry
    if (key == kSortTimeStamp) {
        times.reserve(n);
        for (const stAutoSaveList_Data& e : Entries_) times.push_back(TimeKey(e.TimeStamp));
    }
    auto compare = [&](size_t a, size_t b) {
        if (key == kSortTimeStamp) return times[a] < times[b] ? -1 : times[a] > times[b] ? 1 : 0;
        return CompareEntries(key, Entries_[a], Entries_[b]);
    };
    std::stable_sort(by_key.begin(), by_key.end(), [&](size_t a, size_t b) { return compare(a, b) < 0; });
    std::vector<uint32_t> rank(n);
    uint32_t r = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && compare(by_key[i - 1], by_key[i]) != 0) ++r;
        rank[by_key[i]] = r;
    }
    // For each place from the first, every later entry that belongs before it is exchanged
    // with it; equal entries are never exchanged, which fixes where they end up.
    std::vector<size_t> order(n);  // which entry stands at each place
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::vector<uint32_t>& ranks = rank;  // the rank of the entry at each place
    const bool ascending = Ascending != 0;
    for (size_t p = 0; p + 1 < n; ++p) {
        for (size_t q = p + 1; q < n; ++q) {
            if (ascending ? ranks[p] > ranks[q] : ranks[p] < ranks[q]) {
                std::swap(ranks[p], ranks[q]);
                std::swap(order[p], order[q]);
            }
        }
    }
    std::vector<stAutoSaveList_Data> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(Entries_[i]));
    Entries_ = std::move(sorted);
}

void datAutoSaveList::RemoveEntry(int index) {
    if (!FolderWatch_.Changed() || index < 0 || index >= Count) return;
    Entries_.erase(Entries_.begin() + index);
    Count = static_cast<int32_t>(Entries_.size());
    Sort();
}

void datAutoSaveList::DropDeletedEntry(int index) {
    (void)FolderWatch_.Changed();
    if (index < 0 || index >= Count) return;
    Entries_.erase(Entries_.begin() + index);
    Count = static_cast<int32_t>(Entries_.size());
    Sort();
}

std::string datAutoSaveList::GetEntryPath(int index) const {
    if (!Loaded || index < 0 || index >= Count) return {};
    return Folder() + Entries_[static_cast<size_t>(index)].FileName;
}

int datAutoSaveList::CopyText(int index, const std::string stAutoSaveList_Data::*text,
                              const uint8_t stAutoSaveList_Data::*flag, char* buffer, int size) const {
    if (buffer == nullptr || size < 1 || !Loaded || index < 0 || index >= Count) return 0;
    const stAutoSaveList_Data& entry = Entries_[static_cast<size_t>(index)];
    if (!(entry.*flag)) return 0;
    const std::string& value = entry.*text;
    const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return 1;
}

int datAutoSaveList::GetRadioName(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::RadioName, &stAutoSaveList_Data::HasRadioName, buffer, size);
}
int datAutoSaveList::GetCpuRev(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::CpuRev, &stAutoSaveList_Data::HasCpuRev, buffer, size);
}
int datAutoSaveList::GetUnitId1(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::UnitID1, &stAutoSaveList_Data::HasUnitID1, buffer, size);
}
int datAutoSaveList::GetUnitId2(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::UnitID2, &stAutoSaveList_Data::HasUnitID2, buffer, size);
}
int datAutoSaveList::GetUnitId34(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::UnitID34, &stAutoSaveList_Data::HasUnitID3, buffer, size);
}
int datAutoSaveList::GetEsn(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::ESN, &stAutoSaveList_Data::HasESN, buffer, size);
}
int datAutoSaveList::GetTimeStamp(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::TimeStamp, &stAutoSaveList_Data::HasTimeStamp, buffer, size);
}
int datAutoSaveList::GetBuild(int index, char* buffer, int size) const {
    return CopyText(index, &stAutoSaveList_Data::Build, &stAutoSaveList_Data::HasBuild, buffer, size);
}

int datAutoSaveList::SetRadioName(int index, const char* text, int size) {
    if (text == nullptr || text[0] == '\0' || !Loaded || index < 0 || index >= Count || size < 1) return 0;
    // Cut, control characters as blanks (a line break would end the header line), trimmed.
    std::string name(text, strnlen(text, static_cast<size_t>(size)));
    for (char& c : name) {
        if (IsBlankOrControl(static_cast<unsigned char>(c))) c = ' ';
    }
    name = TrimName(name);
    if (name.empty()) return 0;
    stAutoSaveList_Data& entry = Entries_[static_cast<size_t>(index)];
    if (name == entry.RadioName) return 0;
    const std::string file_name = entry.FileName;
    const std::string path = Folder() + file_name;
    bool beyond_reader = false;
    RewriteAutoSaveRadioName(path, name, &beyond_reader);
    if (beyond_reader) {
        // Not carried out: the name could not be stored where it is read back.
        ShowAppMessage(FormatTextArgs(LookupTextBlock("GI_Mess_AutoSaveList_NameNotStored"), {file_name}),
                       LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconWarning | mb::kTopmost);
        return 0;
    }
    if (ReadAutoSaveHeader(path, entry) == 1) entry.FileName = file_name;
    return 1;
}
