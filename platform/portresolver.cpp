/*
 * Translates between port numbers, kernel names and device paths in both directions. The family
 * table drives the first three blocks of numbers both ways, so FixedPortNumber and
 * DefaultPortDevicePath stay inverse to each other there. Numbers from 193 come from a device's
 * place in the sorted sysfs list and can shift when a device appears or goes. PortDevicePath asks
 * the Ports table first and falls back on these rules.
 */
#include "platform/portresolver.h"

#include <charconv>

#include "platform/portlist.h"

namespace {

std::map<int, std::string>& Overrides() {
    static std::map<int, std::string> table;
    return table;
}

struct Family {
    const char* prefix;
    int first_number;
};

// The blocks must adjoin without overlap: 1 + 64 = 65, 65 + 64 = 129, 129 + 64 = 193.
constexpr Family kFamilies[] = {{"ttyUSB", 1}, {"ttyACM", 65}, {"ttyS", 129}};
constexpr int kFamilySize = 64;
constexpr int kFirstOtherNumber = 193;

// The decimal number that fills `text` from `pos` to its end; -1 when there is none or it
// is too long to be a port index.
int TrailingIndex(const std::string& text, size_t pos) {
    if (pos >= text.size() || text.size() - pos > 3) return -1;
    int value = -1;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars takes a minus sign for an int, so "-0" would otherwise pass as index 0.
    if (ec != std::errc() || end != last || *first == '-' || *first == '+') return -1;
    return value;
}

}  // namespace

void SetPortOverrides(const std::map<int, std::string>& table) {
    auto& overrides = Overrides();
    overrides.clear();
    for (const auto& [n, path] : table) {
        if (n >= kFirstPortNumber && n <= kLastPortNumber && !path.empty() &&
            path.find('\0') == std::string::npos)
            overrides[n] = path;
    }
}

const std::map<int, std::string>& PortOverrides() {
    return Overrides();
}

int PortNumberFromName(const std::string& name) {
    if (name.size() < 4) return 0;
    for (size_t i = 0; i < 3; ++i) {
        // Clearing bit 0x20 turns an ASCII small letter into its capital: 'c' (0x63) becomes 'C'
        // (0x43).
        if ((name[i] & ~0x20) != "COM"[i]) return 0;
    }
    const int n = TrailingIndex(name, 3);
    return n >= kFirstPortNumber && n <= kLastPortNumber ? n : 0;
}

int FixedPortNumber(const std::string& kernel_name) {
    for (const auto& family : kFamilies) {
        const std::string prefix = family.prefix;
        if (kernel_name.compare(0, prefix.size(), prefix) != 0) continue;
        const int index = TrailingIndex(kernel_name, prefix.size());
        if (index >= 0 && index < kFamilySize) return family.first_number + index;
        // ttyUSB64 ends here without a number; OtherSerialDevices leaves it out too, since it
        // tests the prefix and index but not the limit of 64.
        return 0;
    }
    return 0;
}

std::vector<std::string> OtherSerialDevices(const std::vector<std::string>& sysfs_devices) {
    std::vector<std::string> others;
    for (const auto& name : sysfs_devices) {
        bool in_family = false;
        for (const auto& family : kFamilies) {
            const std::string prefix = family.prefix;
            // A name such as ttySC0 has the prefix ttyS but no plain index after it, so it counts
            // as an other device.
            if (name.compare(0, prefix.size(), prefix) == 0 && TrailingIndex(name, prefix.size()) >= 0)
                in_family = true;
        }
        if (!in_family) others.push_back(name);
    }
    return others;
}

int PortNumberOfDevice(const std::string& kernel_name, const std::vector<std::string>& others) {
    const int fixed = FixedPortNumber(kernel_name);
    if (fixed != 0) return fixed;
    for (size_t i = 0; i < others.size(); ++i) {
        if (others[i] != kernel_name) continue;
        // The 64th other device (i = 63) gets 256; later ones get no number.
        const int n = kFirstOtherNumber + static_cast<int>(i);
        return n <= kLastPortNumber ? n : 0;
    }
    return 0;
}

std::string DefaultPortDevicePath(int n) {
    if (n < kFirstPortNumber || n > kLastPortNumber) return {};
    for (const auto& family : kFamilies) {
        if (n >= family.first_number && n < family.first_number + kFamilySize)
            return DevRoot() + "/" + family.prefix + std::to_string(n - family.first_number);
    }
    const auto others = OtherSerialDevices(SysfsSerialDevices());
    // The families cover 1..192, so n is at least 193 here and the difference cannot wrap.
    const size_t index = static_cast<size_t>(n - kFirstOtherNumber);
    if (index >= others.size()) return {};
    return DevRoot() + "/" + others[index];
}

std::string PortDevicePath(int n) {
    const auto& overrides = Overrides();
    if (auto it = overrides.find(n); it != overrides.end()) return it->second;
    return DefaultPortDevicePath(n);
}
