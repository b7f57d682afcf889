/*
 * Holds typed values under backslash-separated key paths in memory and keeps them in one text file
 * per program. SettingsFile maps lower-cased paths to keys and lower-cased names to values, with
 * the spelling first given stored beside them; Serialize and Parse turn that map into text and
 * back. SettingsStore ties such a map to a path on disk: Read gives a copy of the contents, and
 * edits to it reach the disk only through Update. Update locks, reads, changes, writes and unlocks
 * in that order.
 */
#include "platform/settingsfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "platform/atomicfile.h"
#include "platform/instancelock.h"

namespace {

// Folds only A to Z, whatever the locale, so bytes of 0x80 and above pass unchanged and UTF-8
// names stay intact. The result is the map key for paths and names, so a lookup has to go through
// here first.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Control bytes become \xHH, so a newline in a name or text is written as \x0A and does not break
// the one-line-per-entry form that ParseLines splits on. Bytes from 0x80 up are copied as they
// are; the unsigned copy keeps them from counting as negative and so below 0x20.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Reads a quoted text at `pos`; advances `pos` past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, size_t& pos) {
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) return std::nullopt;
        const char e = line[pos];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 < line.size() && HexValue(line[pos + 1]) >= 0 &&
                   HexValue(line[pos + 2]) >= 0) {
            // For \x0A the digits give 0 * 16 + 10 = 10, a newline. Moving `pos` by two leaves it
            // on the last digit; the loop's own step then passes it.
            out += static_cast<char>(HexValue(line[pos + 1]) * 16 + HexValue(line[pos + 2]));
            pos += 2;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string EnvFolder(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // The base-directory rules ignore relative paths.
    if (value != nullptr && value[0] == '/') return value;
    return fallback;
}

std::string ProgramName() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) name = QStringLiteral("PQ6110K");
    return name.toStdString();
}

bool ReadWholeFile(const std::string& path, std::string& out, bool& missing) {
    missing = false;
    // O_NONBLOCK and the type check: a FIFO or folder in the file's place is never read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that is absent counts as missing: Update may then start from nothing, while
        // another failure makes it stop without writing.
        missing = errno == ENOENT;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Makes every missing folder of `dir` with mode 0700.
bool MakeFolders(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of('/');
    // Parents come first, since mkdir makes one level only: for "/home/u/.config/app" the calls
    // climb to the nearest folder that exists. A slash at position 0 is the root and needs no
    // making.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
    // EEXIST covers another process that made the folder after the stat above.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- SettingsFile ----

bool SettingsFile::IsValidKeyPath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('\\', start);
        const std::string_view segment =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string SettingsFile::JoinPath(std::string_view path, std::string_view sub) {
    if (path.empty()) return std::string(sub);
    if (sub.empty()) return std::string(path);
    std::string out(path);
    out += '\\';
    out += sub;
    return out;
}

const SettingsFile::Key* SettingsFile::FindKey(std::string_view path) const {
    const auto it = keys_.find(Lower(path));
    return it == keys_.end() ? nullptr : &it->second;
}

bool SettingsFile::KeyExists(std::string_view path) const {
    if (!IsValidKeyPath(path)) return false;
    if (FindKey(path) != nullptr) return true;
    // A parent of a stored key exists too.
    const std::string prefix = Lower(path) + '\\';
    // The map is sorted, so the first entry at or after "a\b\" either lies below "a\b" or proves
    // that nothing does. The separator in the prefix keeps "a\bc" from counting as a child.
    const auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && StartsWith(it->first, prefix);
}

bool SettingsFile::CreateKey(std::string_view path) {
    if (!IsValidKeyPath(path)) return false;
    // Leaves an existing key with its values and spelling as they are. Parents get no entry of
    // their own; KeyExists finds them by prefix.
    auto [it, inserted] = keys_.try_emplace(Lower(path));
    if (inserted) it->second.path = std::string(path);
    return true;
}

bool SettingsFile::DeleteKey(std::string_view path) {
    if (!IsValidKeyPath(path)) return false;
    const std::string lower = Lower(path);
    const std::string prefix = lower + '\\';
    bool any = keys_.erase(lower) > 0;
    // Children form one unbroken run that starts at the prefix. They need not follow the key
    // itself: "a b" sorts between "a" and "a\c", as a space comes before the backslash, so the
    // search starts anew.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && StartsWith(it->first, prefix);) {
        it = keys_.erase(it);
        any = true;
    }
    return any;
}

bool SettingsFile::DeleteValue(std::string_view path, std::string_view name) {
    const auto it = keys_.find(Lower(path));
    return it != keys_.end() && it->second.values.erase(Lower(name)) > 0;
}

// The pointer leads into the map: it holds until that value is deleted or the object is parsed
// anew or destroyed. A parent that exists only through its children has no entry and so no values.
const SettingsFile::Value* SettingsFile::Find(std::string_view path, std::string_view name) const {
    if (!IsValidKeyPath(path)) return nullptr;
    const Key* key = FindKey(path);
    if (key == nullptr) return nullptr;
    const auto it = key->values.find(Lower(name));
    return it == key->values.end() ? nullptr : &it->second;
}

std::optional<int32_t> SettingsFile::ReadInteger(std::string_view path, std::string_view name) const {
    const Value* value = Find(path, name);
    // The type must match exactly: a number stored as text is not converted.
    if (value == nullptr || value->type != Type::Integer) return std::nullopt;
    return value->integer;
}

std::optional<std::string> SettingsFile::ReadText(std::string_view path, std::string_view name) const {
    const Value* value = Find(path, name);
    if (value == nullptr || value->type != Type::Text) return std::nullopt;
    return value->bytes;
}

std::optional<std::string> SettingsFile::ReadBinary(std::string_view path, std::string_view name) const {
    const Value* value = Find(path, name);
    if (value == nullptr || value->type != Type::Binary) return std::nullopt;
    return value->bytes;
}

// The typed writers come through here. CreateKey goes first because it checks the path and stores
// its spelling; the `[]` below then finds that entry instead of adding a bare one.
bool SettingsFile::Write(std::string_view path, Value value) {
    if (!CreateKey(path)) return false;
    Key& key = keys_[Lower(path)];
    const std::string lower = Lower(value.name);
    const auto it = key.values.find(lower);
    if (it != key.values.end()) value.name = it->second.name;  // keep the first spelling
    key.values[lower] = std::move(value);
    return true;
}

bool SettingsFile::WriteInteger(std::string_view path, std::string_view name, int32_t number) {
    Value value;
    value.name = std::string(name);
    value.type = Type::Integer;
    value.integer = number;
    return Write(path, std::move(value));
}

bool SettingsFile::WriteText(std::string_view path, std::string_view name, std::string_view text) {
    Value value;
    value.name = std::string(name);
    value.type = Type::Text;
    value.bytes = std::string(text);
    return Write(path, std::move(value));
}

bool SettingsFile::WriteBinary(std::string_view path, std::string_view name, std::string_view bytes) {
    Value value;
    value.name = std::string(name);
    value.type = Type::Binary;
    value.bytes = std::string(bytes);
    return Write(path, std::move(value));
}

// An empty list can mean an invalid path, a missing key or a key without values.
std::vector<std::string> SettingsFile::ValueNames(std::string_view path) const {
    std::vector<std::string> names;
    if (const Key* key = IsValidKeyPath(path) ? FindKey(path) : nullptr)
        for (const auto& [lower, value] : key->values) names.push_back(value.name);
    return names;
}

// Comments a person adds to the file are not kept by Parse and vanish with the next update.
std::string SettingsFile::Serialize() const {
    std::string out = "; Settings. Edit only while the program is not running.\n";
    for (const auto& [lower, key] : keys_) {
        out += "\n[";
        AppendQuoted(out, key.path);
        out += "]\n";
        for (const auto& [lname, value] : key.values) {
            AppendQuoted(out, value.name);
            switch (value.type) {
                case Type::Integer: {
                    char digits[16];
                    const auto result = std::to_chars(digits, digits + sizeof digits, value.integer);
                    out += "=int:";
                    out.append(digits, result.ptr);
                    break;
                }
                case Type::Text:
                    out += "=text:";
                    AppendQuoted(out, value.bytes);
                    break;
                case Type::Binary:
                    out += "=binary:";
                    for (char ch : value.bytes) {
                        const auto c = static_cast<unsigned char>(ch);
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    }
                    break;
            }
            out += '\n';
        }
    }
    return out;
}

// ParseLines may stop with some keys already stored, so a failure clears the map again and no
// half-read contents remain.
bool SettingsFile::Parse(std::string_view text) {
    keys_.clear();
    if (ParseLines(text)) return true;
    keys_.clear();
    return false;
}

bool SettingsFile::ParseLines(std::string_view text) {
    std::string current;  // path of the key being read
    bool have_key = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Accepts CR LF line ends. A carriage return that belongs to a text is not lost here, as
        // Serialize writes it as \x0D within quotes.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;

        size_t pos = 0;
        if (line[0] == '[') {
            pos = 1;
            auto path = ReadQuoted(line, pos);
            // After the closing quote `pos` must stand on the last character, and that must be
            // "]". The length test comes first and keeps the index in range. A key that appears
            // twice is no error: its values are merged.
            if (!path || pos + 1 != line.size() || line[pos] != ']' || !CreateKey(*path)) return false;
            current = *path;
            have_key = true;
            continue;
        }
        auto name = ReadQuoted(line, pos);
        if (!name || !have_key || pos >= line.size() || line[pos] != '=') return false;
        const std::string_view rest = line.substr(pos + 1);
        if (StartsWith(rest, "int:")) {
            const std::string_view digits = rest.substr(4);
            int32_t number = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // The whole of `digits` has to be used up: "12x" stops at the x, and 2147483648 is out
            // of range, so both make the file malformed.
            if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || digits.empty())
                return false;
            WriteInteger(current, *name, number);
        } else if (StartsWith(rest, "text:")) {
            size_t qpos = 0;
            const std::string_view quoted = rest.substr(5);
            auto value = ReadQuoted(quoted, qpos);
            if (!value || qpos != quoted.size()) return false;
            WriteText(current, *name, *value);
        } else if (StartsWith(rest, "binary:")) {
            const std::string_view hex = rest.substr(7);
            // An odd count would leave the last pass without its second digit. No digits at all
            // stand for an empty value.
            if (hex.size() % 2 != 0) return false;
            std::string bytes;
            bool ok = true;
            for (size_t i = 0; i < hex.size() && ok; i += 2) {
                const int hi = HexValue(hex[i]);
                const int lo = HexValue(hex[i + 1]);
                ok = hi >= 0 && lo >= 0;
                bytes += static_cast<char>(hi * 16 + lo);
            }
            if (!ok) return false;
            WriteBinary(current, *name, bytes);
        } else {
            return false;
        }
    }
    return true;
}

// ---- SettingsStore ----

SettingsStore::SettingsStore(std::string file_path, bool writable)
    : path_(std::move(file_path)), writable_(writable) {}

SettingsStore SettingsStore::ForProgram(SettingsRoot root) {
    return ForProgram(root, ProgramName());
}

SettingsStore SettingsStore::ForProgram(SettingsRoot root, const std::string& program) {
    if (root == SettingsRoot::LocalMachine) {
        std::string dirs = EnvFolder("XDG_CONFIG_DIRS", "/etc/xdg");
        // The variable holds a list: from "/etc/a:/etc/b" only "/etc/a" is used. Without a colon
        // find gives npos and the whole text stays.
        dirs = dirs.substr(0, dirs.find(':'));
        if (dirs.empty() || dirs[0] != '/') dirs = "/etc/xdg";
        return SettingsStore(dirs + "/" + program + "/settings.conf", false);
    }
    const char* home = std::getenv("HOME");
    const std::string fallback = std::string(home != nullptr && home[0] == '/' ? home : "") + "/.config";
    return SettingsStore(EnvFolder("XDG_CONFIG_HOME", fallback) + "/" + program + "/settings.conf", true);
}

// Takes no lock: Update replaces the file by a rename, so a reader opens either the old contents
// or the new. The snapshot may be out of date at once, so a change based on it belongs in Update.
SettingsFile SettingsStore::Read(ReadStatus* status) const {
    SettingsFile file;
    std::string text;
    bool missing = false;
    ReadStatus result = ReadStatus::kUnreadable;
    if (ReadWholeFile(path_, text, missing)) {
        result = file.Parse(text) ? ReadStatus::kOk : ReadStatus::kDamaged;
    } else if (missing) {
        result = ReadStatus::kMissing;
    }
    if (status != nullptr) *status = result;
    return file;
}

std::string SettingsStore::DamagedFileName() const {
    return UnusedSideName(path_, ".bad");
}

std::string SettingsStore::MakeFolder() const {
    if (!writable_) return {};
    const std::string folder = FolderOf(path_);
    return MakeFolders(folder) ? folder : std::string();
}

bool SettingsStore::Update(const std::function<bool(SettingsFile&)>& change, const std::string& keep_copy_as) const {
    if (!writable_) return false;
    const std::string folder = FolderOf(path_);
    if (!MakeFolders(folder)) return false;

    // "<file>.lock" beside the file, opened as the instance lock opens its files: whatever
    // another user or a link left at that name is left as it is, and the lock then lies in the
    // user's second name "<file>.<uid>.lock".
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    // The lock lies on a file of its own, as the settings file is replaced by each write and a
    // lock on it would stay with the old one.
    const int lock_fd = OpenLockFile(dir, FileNameOf(path_));
    ::close(dir);
    if (lock_fd < 0) return false;
    // One of this process's instance lock files under another name (a tool that links equal,
    // empty files makes such links) is held already: waiting for it would never end.
    const bool held = HeldByInstanceLock(lock_fd);
    // Waits without limit for another holder. `change` must therefore not call Update for the same
    // file: flock counts a second open of the lock file as another holder, even in one process.
    while (!held && ::flock(lock_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lock_fd);
            return false;
        }
    }

    bool ok = false;
    SettingsFile file;
    std::string text;
    bool missing = false;
    // Read only once the lock is held; an earlier copy could miss another process's write and undo
    // it.
    const bool read = ReadWholeFile(path_, text, missing);
    if (read || missing) {
        bool kept = true;
        if (read && !file.Parse(text)) {
            // Keep the unreadable file for a person to look at; start afresh.
            kept = ::rename(path_.c_str(), DamagedFileName().c_str()) == 0;
        } else if (read && !keep_copy_as.empty()) {
            // The copy is the text as read, not a fresh Serialize, so hand-written comments are
            // kept in it.
            kept = WriteFileAtomically(keep_copy_as, text, 0600) == AtomicWriteResult::kOk;
        }
        // `file` is empty here when there was no file or a damaged one has been moved aside. The
        // write comes last, so a failed copy or a declined change prevents it.
        if (kept && change(file)) {
            ok = WriteFileAtomically(path_, file.Serialize(), 0600) == AtomicWriteResult::kOk;
        }
    }
    if (!held) ::flock(lock_fd, LOCK_UN);
    ::close(lock_fd);
    return ok;
}
