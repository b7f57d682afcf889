// Fuzz target: the settings file's parser on arbitrary text, and its key and value operations
// on names taken from the same text. Whatever the file holds, nothing may crash; a refused
// file leaves the object empty; an accepted one must serialise to a text that parses back to
// the same contents; a value written under any valid path is read back and survives the
// round trip; a deleted key is gone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/settingsfile.h"

namespace {

void CheckRoundTrip(const SettingsFile& file) {
    const std::string once = file.Serialize();
    SettingsFile again;
    if (!again.Parse(once) || again.Serialize() != once) std::abort();
}

// The first line of `text` (at most 80 bytes), and the rest behind it.
std::string_view TakeLine(std::string_view& text) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line.substr(0, 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsFile file;
    if (!file.Parse(text)) {
        if (!file.Empty()) std::abort();
    } else {
        CheckRoundTrip(file);
    }

    // Names from the input's first lines: a key path, a value name and a text.
    std::string_view rest = text;
    const std::string path(TakeLine(rest));
    const std::string name(TakeLine(rest));
    const std::string value(TakeLine(rest));
    const bool valid = SettingsFile::IsValidKeyPath(path);
    file.KeyExists(path);
    file.ReadInteger(path, name);
    file.ValueNames(path);
    if (file.WriteText(path, name, value) != valid) std::abort();
    if (valid) {
        const auto back = file.ReadText(path, name);
        if (!back || *back != value || !file.KeyExists(path)) std::abort();
        if (file.ReadInteger(path, name) || file.ReadBinary(path, name)) std::abort();
        CheckRoundTrip(file);
        const std::string joined = SettingsFile::JoinPath(path, name);
        if (SettingsFile::IsValidKeyPath(joined) && file.WriteInteger(joined, name, -7)) {
            if (file.ReadInteger(joined, name) != -7) std::abort();
            CheckRoundTrip(file);
        }
        if (!file.DeleteKey(path) || file.KeyExists(path) || file.Find(path, name)) std::abort();
        CheckRoundTrip(file);
    }
    return 0;
}
