// The option words of the model-option dialog's typical choices, which the tests of new
// documents run under.
#pragma once

#include <cstdint>

struct OptionWord {
    uint32_t word;
    const char* what;
};

inline constexpr OptionWord kWords[] = {
    {0x040, "default"},        {0x7FF, "all on"},           {0x043, "NXDN conventional"},
    {0x045, "single-site"},    {0x049, "multi-site"},       {0x050, "LTR"},
    {0x460, "analog 2-tone"},  {0x4A0, "analog 5-tone"},    {0x160, "TOLQ"},
    {0x260, "MDC"},
};
