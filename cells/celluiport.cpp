/*
 * Holds the one registered port and the do-nothing defaults behind it. Callers go through
 * TheCellUiPort and need no null test, because an idle port stands in until SetCellUiPort installs
 * another.
 */
#include "cells/celluiport.h"

void CellUiPort::OpenOptionChooser(const cmcCellCapsule&, int, int, const std::string&) {}
void CellUiPort::OpenRowChooser(const cmcCellCapsule&, int, int, const std::string&, const std::string&) {}
void CellUiPort::OpenBitFieldEditor(const cmcCellCapsule&, int32_t, int, int, int, int) {}
void CellUiPort::OpenPositionEditor(const cmcCellCapsule&, const std::string&, int) {}
void CellUiPort::OpenSegmentPatternEditor(const cmcCellCapsule&, int, uint32_t) {}
void CellUiPort::OpenSegmentTextEditor(const cmcCellCapsule&, const std::vector<uint8_t>&, bool, int,
                                       const std::array<uint16_t, 16>&) {}
bool CellUiPort::IsShiftHeld() const {
    return false;
}

int CellUiPort::CursorRowOf(const cmcCellCapsule&) const {
    return -1;
}

namespace {
CellUiPort g_idle_port;
CellUiPort* g_port = nullptr;
}  // namespace

CellUiPort& TheCellUiPort() {
    return g_port ? *g_port : g_idle_port;
}

// The pointer is not owned, so a port must stay alive while registered. Passing the returned
// pointer back later restores the earlier state, null included.
CellUiPort* SetCellUiPort(CellUiPort* port) {
    CellUiPort* previous = g_port;
    g_port = port;
    return previous;
}
