// The flash loaders' serial line on the common serial port (cmcComm).
#pragma once

#include <memory>

#include "flashloader/clsPort.h"

std::unique_ptr<clsPort> MakeCommPort();
