// Helpers the signalling case families share (2-tone and 5-tone receive codes).
#pragma once

#include <array>
#include <cstdint>

#include "cells/cellengine.h"

namespace cells {

// The 8-character segment text of a field of the frame's record, stored on a change.
void EditRecordSegText(CellFrame& frame, RecordText& text);
// The AUX port (Aux) and its action (Aux2) of the frame's record; port 0 clears the action;
// stored on a change.
void EditRecordAux(CellFrame& frame);
// The same on any port and action fields of the record, with the port list `list_key`.
void EditRecordAux(CellFrame& frame, int32_t datChFields::*port, int32_t datChFields::*action,
                   const char* list_key);

// The digit a repeated tone ('*') of a 5-tone code stands for.
constexpr int kFiveToneRepeatDigit = 14;
// A 10-digit 5-tone code kept in an 8-byte field, stored into the field on a change; returns
// the editor's result. `allow_off_typing` lets a typed OFF begin (the caller reads it).
int EditTenDigitFiveToneCode(CellFrame& frame, std::array<uint8_t, 8>& field, bool allow_off_typing);

}  // namespace cells
