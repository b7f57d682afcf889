// Fuzz target: the loaders' settings-file reader and writer on arbitrary file contents, as the
// loader uses them: "ComPort" of section "Global", the Ports table of section "Ports" and its
// port names, and the port written back at exit. Nothing may crash; after the port is written
// the file must hold it, and the Ports table must read as before.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "flashloader/loaderini.h"
#include "platform/portresolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int port = IniInteger(text, "Global", "ComPort", 1);
    const auto ports = IniSection(text, "Ports");
    if (ports) {
        for (const auto& [name, path] : *ports) {
            const int n = PortNumberFromName(name);
            if (n != 0 && (n < kFirstPortNumber || n > kLastPortNumber)) std::abort();
            (void)path;
        }
    }

    const int value = (port % 300) + static_cast<int>(size % 7);
    const std::string written = WithIniInteger(text, "Global", "ComPort", value);
    if (IniInteger(written, "Global", "ComPort", -1) != value) std::abort();
    if (IniSection(written, "Ports") != ports) std::abort();
    // Writing again changes nothing more.
    if (WithIniInteger(written, "Global", "ComPort", value) != written) std::abort();
    return 0;
}
