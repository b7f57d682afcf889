#include "tools/toolhost.h"

namespace {
ToolHost* g_tool_host = nullptr;
}

ToolHost* GetToolHost() {
    return g_tool_host;
}

ToolHost* SetToolHost(ToolHost* host) {
    ToolHost* previous = g_tool_host;
    g_tool_host = host;
    return previous;
}
