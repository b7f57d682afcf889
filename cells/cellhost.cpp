/*
 * Holds the one registered host and answers an idle, do-nothing host when none is set.
 */
#include "cells/cellhost.h"

namespace {
CellHost g_idle_host;
CellHost* g_host = nullptr;
}  // namespace

CellHost& TheCellHost() {
    return g_host ? *g_host : g_idle_host;
}

CellHost* SetCellHost(CellHost* host) {
    CellHost* previous = g_host;
    g_host = host;
    return previous;
}
