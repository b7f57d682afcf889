// The position-list, beep, ringer-program and vibration cells. This model's image holds none
// of their records: each edit is stored through the record model, which keeps nothing.
#pragma once

#include <cstdint>

#include "cells/cellengine.h"

namespace cells {

// A repeat interval in half seconds (1..120) beside its repeat switch: while the switch is
// off it takes no key and draws "----" in silver (alignment kept); the record is stored after
// every call.
void AlertIntervalCell(CellFrame& frame, int32_t datChFields::*repeat, int32_t datChFields::*interval);

}  // namespace cells
