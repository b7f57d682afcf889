// The adjustment sheet's program-wide reference kind: the value last sent with command 5 and
// whether it has been sent since the last clone read. The reference-kind cell sends 0 first
// whenever the mark is clear; the clone-read completion clears it, so a newly read radio
// gets the reference kind again.
#pragma once

namespace cells {

int AdjRefKind();
bool AdjRefKindSent();
// Called by the main controller when a clone read completes.
void ClearAdjRefKindSent();

}  // namespace cells
