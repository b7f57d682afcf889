/*
 * Keeps one unowned host pointer and falls back to a do-nothing host while it is null.
 */
#include "sheets/sheethost.h"

namespace {
SheetHost g_default_host;
SheetHost* g_host = nullptr;
}  // namespace

SheetHost& TheSheetHost() {
    return g_host ? *g_host : g_default_host;
}

SheetHost* SetSheetHost(SheetHost* host) {
    SheetHost* previous = g_host;
    g_host = host;
    return previous;
}
