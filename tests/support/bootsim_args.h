// The command line of the simulated boot loader started by hand (build/tests/bootsim): the
// switches that set its options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/bootsim.h"

namespace bootsim {

// The options the arguments (without the program name) ask for; nothing when an argument is
// not understood.
std::optional<Options> ParseArgs(const std::vector<std::string>& args);

// The usage text, with the fault names.
std::string UsageText();

}  // namespace bootsim
