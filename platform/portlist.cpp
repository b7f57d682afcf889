/*
 * Finds serial ports by joining what sysfs reports with the numbering rules and the Ports table of
 * the resolver. One scan of class/tty yields the kernel names, and the same list then feeds the
 * numbering of devices outside the fixed families, so both steps see one state of the machine. The
 * ports gather in a map keyed by number, which sorts them and keeps one entry per number. The two
 * root folders are process-wide state, so set them before listing starts.
 */
#include "platform/portlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/portresolver.h"

namespace fs = std::filesystem;

namespace {

std::string& SysfsRootRef() {
    static std::string root = "/sys";
    return root;
}

std::string& DevRootRef() {
    static std::string root = "/dev";
    return root;
}

constexpr size_t kMaxAttributeLength = 256;
constexpr int kMaxParentSteps = 8;

// The first line of a sysfs attribute, trimmed, with control characters dropped (the
// strings come from the device); empty when it cannot be read.
std::string ReadAttribute(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string raw(kMaxAttributeLength, '\0');
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<size_t>(in.gcount()));
    if (auto nl = raw.find('\n'); nl != std::string::npos) raw.resize(nl);
    std::string text;
    for (char c : raw) {
        // The cast keeps UTF-8 bytes: where char is signed, 0xC3 would be negative and fail the
        // test against 0x20.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Natural order: runs of digits compare by value, so ttyS2 comes before ttyS10.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Leading zeros go, so the longer run is the larger number and long runs compare
            // without overflow: "2" comes before "10" because it has fewer digits. A run of zeros
            // becomes empty, because min() turns npos into the full length.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name is used up here, and the one with nothing left comes first. When both are,
    // as with ttyS01 and ttyS1, plain text order breaks the tie, so different names never compare
    // as equal.
    return a.size() - i < b.size() - j || (a.size() - i == b.size() - j && a < b);
}

bool HasDigit(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

void SetSysfsRoot(const std::string& root) {
    SysfsRootRef() = root;
}
const std::string& SysfsRoot() {
    return SysfsRootRef();
}
void SetDevRoot(const std::string& root) {
    DevRootRef() = root;
}
const std::string& DevRoot() {
    return DevRootRef();
}

std::vector<std::string> SysfsSerialDevices() {
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path tty_class = fs::path(SysfsRoot()) / "class" / "tty";
    // With the error_code overloads a missing or unreadable class folder ends the loop and gives
    // an empty list instead of an exception.
    for (fs::directory_iterator it(tty_class, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!HasDigit(name)) continue;
        std::error_code dev_ec;
        // Consoles and pseudo-terminals have no device behind them.
        if (!fs::exists(it->path() / "device", dev_ec)) continue;
        // Built-in UART slots without hardware report the unknown port type 0.
        if (ReadAttribute(it->path() / "type") == "0") continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

std::string SysfsProductName(const std::string& kernel_name) {
    if (kernel_name.empty() || kernel_name.find('/') != std::string::npos) return {};
    std::error_code ec;
    const fs::path tty = fs::path(SysfsRoot()) / "class" / "tty" / kernel_name;
    const fs::path devices = fs::weakly_canonical(fs::path(SysfsRoot()) / "devices", ec);
    // Resolving the links matters: parent_path() then climbs the real device tree, not the class
    // folder. This call overwrites ec, so the test below does not see a failure of the line above.
    fs::path dir = fs::canonical(tty / "device", ec);
    if (ec) return {};
    // The USB device that carries the tty holds the product and maker strings; walk up to it.
    fs::path at = dir;
    for (int step = 0; step < kMaxParentSteps; ++step) {
        const std::string product = ReadAttribute(at / "product");
        if (!product.empty()) {
            const std::string maker = ReadAttribute(at / "manufacturer");
            // A maker already named in the product is not repeated: "Acme" with "Acme Cable" gives
            // "Acme Cable", and so does "Acme" with "Cable".
            if (maker.empty() || product.find(maker) != std::string::npos) return product;
            return maker + " " + product;
        }
        const fs::path parent = at.parent_path();
        if (parent == at || parent == devices || parent.string().size() <= devices.string().size()) break;
        at = parent;
    }
    // No USB strings: the driver's name, e.g. serial8250.
    const fs::path driver = fs::canonical(dir / "driver", ec);
    if (ec) return {};
    return driver.filename().string();
}

std::vector<SerialPortInfo> ListSerialPorts() {
    const auto names = SysfsSerialDevices();
    const auto others = OtherSerialDevices(names);
    const auto& overrides = PortOverrides();
    std::map<int, SerialPortInfo> ports;
    for (const auto& name : names) {
        const int n = PortNumberOfDevice(name, others);
        // A number in the Ports table hides its sysfs device even when the table's path does not
        // exist; that number is then absent from the list.
        if (n == 0 || overrides.count(n) != 0) continue;
        ports[n] = SerialPortInfo{n, DevRoot() + "/" + name, name, SysfsProductName(name)};
    }
    for (const auto& [n, path] : overrides) {
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        // A link such as /dev/serial/by-id/... names the device that sysfs describes.
        std::string kernel = fs::canonical(path, ec).filename().string();
        // Only the last part of the resolved path is compared, so a pseudo-terminal such as
        // /dev/pts/3 is looked up as "3", is not found and gets an empty kernel name.
        if (ec || std::find(names.begin(), names.end(), kernel) == names.end()) kernel.clear();
        ports[n] = SerialPortInfo{n, path, kernel, SysfsProductName(kernel)};
    }
    std::vector<SerialPortInfo> list;
    for (auto& [n, info] : ports) list.push_back(std::move(info));
    return list;
}
