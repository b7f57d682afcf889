// The event codes of the event hub (cmcEvMan): one table for the whole programming software,
// kept in eventcodes.def with the meaning and the integers of each code.
#pragma once

namespace ev {

enum Code : int {
#define PQ_EVENT(name, code) name = code,
#include "common/eventcodes.def"
#undef PQ_EVENT
};

struct CodeName {
    int code;
    const char* name;
};

// Every code with its name, in table order.
inline constexpr CodeName kCodeNames[] = {
#define PQ_EVENT(name, code) {code, #name},
#include "common/eventcodes.def"
#undef PQ_EVENT
};

inline constexpr int kFirstCode = 1;
inline constexpr int kLastCode = 131;

}  // namespace ev
