// Helpers the signalling case families share (2-tone and 5-tone receive codes).
#pragma once

#include "cells/cellengine.h"

namespace cells {

// The 8-character segment text of a field of the frame's record, stored on a change.
void EditRecordSegText(CellFrame& frame, RecordText& text);
// The AUX port (Aux) and its action (Aux2) of the frame's record; port 0 clears the action;
// stored on a change.
void EditRecordAux(CellFrame& frame);

}  // namespace cells
