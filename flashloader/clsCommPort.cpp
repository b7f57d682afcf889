/*
 * Opens the line through cmcComm, then examines the device node to learn whether a pseudo-terminal
 * is behind it. Open stores that answer for IsPseudoTerminal.
 */
#include "flashloader/clsCommPort.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/portresolver.h"

bool IsPseudoTerminalDevice(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // Linux numbers the slaves of /dev/ptmx with the majors 136 to 143.
    const unsigned int m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

bool clsCommPort::Open(int port_number, const std::string& settings) {
    // Cleared first, so a failed open does not keep the answer for an earlier port.
    pseudo_terminal_ = false;
    if (!comm_.Open(port_number, settings.c_str())) return false;
    pseudo_terminal_ = IsPseudoTerminalDevice(PortDevicePath(port_number));
    return true;
}

void clsCommPort::Pause() {
    ::usleep(1000);
}

std::unique_ptr<clsPort> MakeCommPort() {
    return std::make_unique<clsCommPort>();
}
