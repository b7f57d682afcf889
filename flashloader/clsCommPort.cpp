#include "flashloader/clsCommPort.h"

#include "common/fatal.h"

std::unique_ptr<clsPort> MakeCommPort() {
    FatalDefect("serial port not available");
}
