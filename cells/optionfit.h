// Fitting an option value that a value editor has just stepped to the options the model
// offers, and the checks that mark a shown option the model lacks.
#pragma once

#include <cstdint>

class cmcCellCapsule;

namespace cells {

// Each moves from *value one option at a time, wrapping at the ends, until it reaches an
// option the model offers (the value stays when it is offered). Key 32 steps forward, Key 8
// backward; any other key leaves the value alone. When nothing is offered the search stops
// after one full cycle and the value stays. Answers whether the value changed.
//
// Analog signalling type: 0 2-tone, 1 5-tone, 2 MDC, 3 TOLQ.
bool FitAnalogSigType(const cmcCellCapsule& capsule, int32_t* value);
// Profile signalling system: 0 2-tone/5-tone, 1 TOLQ (only when tolq_allowed), 2 MDC.
bool FitProfileSigSystem(const cmcCellCapsule& capsule, int32_t* value, bool tolq_allowed);
// Rotary-switch status option 0..2; moves against the key's direction (a step onto a missing
// option goes back the way it came). Values outside 0..2 count as offered.
bool FitRotaryStatusOption(const cmcCellCapsule& capsule, int32_t* value);

// True when the capsule's text shows an analog-profile type name (of the type's lines of
// "GI_AppInd_Text_ProfAna_Type") whose signalling the model lacks; false without analog
// signalling.
bool IsAnalogProfileTypeUnavailable(const cmcCellCapsule& capsule, int type);
// Option 1 without digital, or option 2 on the variant without a display (ViewType 2).
bool IsRotaryStatusOptionUnavailable(const cmcCellCapsule& capsule, int value);

}  // namespace cells
