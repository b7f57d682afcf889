// Our stand-in for the registry: one settings file per program in the user's config folder,
// holding keys named by paths with '\' separators ("Software\Tesk\PS-K7300R (NXDN)\Global")
// and typed values (32-bit integer, text, binary) under each key.
//
// A key path is only a name inside the file, never a file-system path: paths with empty
// segments, "." or ".." segments or NUL bytes are refused. Key and value names compare
// ignoring ASCII case, as the registry does; the spelling first written is kept.
//
// The file is plain text, one line per key or value, written atomically with mode 0600:
//   ["Software\\Tesk\\PS-K7300R (NXDN)\\Global"]
//   "BBT"=int:753951
//   "Current Directory"=text:"/home/user/clone files"
//   "Widths"=binary:0A0B0C
// Names and texts are quoted with \\, \" and \xHH escapes for control bytes, so every byte
// sequence survives a round trip.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SettingsFile {
public:
    enum class Type { Integer, Text, Binary };
    struct Value {
        std::string name;
        Type type = Type::Integer;
        int32_t integer = 0;
        std::string bytes;  // text or binary contents
    };

    // True for a non-empty path of non-empty segments, none of them "." or "..", without NUL.
    static bool IsValidKeyPath(std::string_view path);
    // "a\b" joined with "c" is "a\b\c"; an empty part leaves the other.
    static std::string JoinPath(std::string_view path, std::string_view sub);

    // Parses the text form; false (and the object left empty) when it is malformed.
    bool Parse(std::string_view text);
    std::string Serialize() const;

    bool KeyExists(std::string_view path) const;
    // Creates the key (and, implicitly, its parents); false for an invalid path.
    bool CreateKey(std::string_view path);
    // Removes the key and every key below it; false when nothing was there.
    bool DeleteKey(std::string_view path);
    bool DeleteValue(std::string_view path, std::string_view name);

    // The value, or nothing when the key or value is missing or holds another type.
    std::optional<int32_t> ReadInteger(std::string_view path, std::string_view name) const;
    std::optional<std::string> ReadText(std::string_view path, std::string_view name) const;
    std::optional<std::string> ReadBinary(std::string_view path, std::string_view name) const;
    const Value* Find(std::string_view path, std::string_view name) const;

    // Write the value, creating the key; false only for an invalid path.
    bool WriteInteger(std::string_view path, std::string_view name, int32_t value);
    bool WriteText(std::string_view path, std::string_view name, std::string_view text);
    bool WriteBinary(std::string_view path, std::string_view name, std::string_view bytes);

    // Names of the values under a key, in name order.
    std::vector<std::string> ValueNames(std::string_view path) const;
    bool Empty() const { return keys_.empty(); }

private:
    struct Key {
        std::string path;
        std::map<std::string, Value> values;  // by lower-case name
    };
    bool ParseLines(std::string_view text);
    bool Write(std::string_view path, Value value);
    const Key* FindKey(std::string_view path) const;

    std::map<std::string, Key> keys_;  // by lower-case path
};

// Where the registry's two roots live.
enum class SettingsRoot { CurrentUser, LocalMachine };

// One settings file on disk. The current user's file is
// $XDG_CONFIG_HOME/<program>/settings.conf (default ~/.config); the machine's file is the same
// name under the first folder of $XDG_CONFIG_DIRS (default /etc/xdg) and is only read.
class SettingsStore {
public:
    SettingsStore(std::string file_path, bool writable);
    // The store of this program (the application's name) under the given root.
    static SettingsStore ForProgram(SettingsRoot root);
    static SettingsStore ForProgram(SettingsRoot root, const std::string& program);

    const std::string& FilePath() const { return path_; }

    enum class ReadStatus {
        kMissing,     // no file
        kOk,          // read and parsed
        kUnreadable,  // there is something that cannot be read (not a regular file, no
                      // permission, a read error); no update can replace it either
        kDamaged,     // read, but not parsed; the next update moves it aside
    };
    // A snapshot of the file: empty when it does not exist or cannot be read or parsed.
    SettingsFile Read(ReadStatus* status = nullptr) const;
    // Reads the file, lets `change` edit it and writes it back atomically (temporary file,
    // flush, rename), holding a lock so that two processes do not lose each other's writes.
    // The change returns false to write nothing. False when the store is read-only, the
    // change declined or anything on disk failed (a file that cannot be read is never
    // replaced); the old file is then untouched. A file that cannot be parsed is moved aside
    // first, as `DamagedFileName`; with `keep_copy_as` a copy of a file that was read is
    // written under that name before it is replaced (nothing is written when that fails).
    bool Update(const std::function<bool(SettingsFile&)>& change, const std::string& keep_copy_as = {}) const;
    // The name a damaged file is kept under: "<file>.bad", or ".bad2", ".bad3" ... when taken.
    std::string DamagedFileName() const;
    // The folder of a writable store, made as an update makes it when missing; empty for a
    // read-only store or a folder that cannot be made.
    std::string MakeFolder() const;

private:
    std::string path_;
    bool writable_;
};
