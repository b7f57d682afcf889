// What the cells of a memory-channel row share: the table of banks given a trunk type since
// the main window was built, the not-applicable and greyed forms, alignment, profile focus,
// the commit, the new-channel row, the frequency check and the defaults of a channel that
// becomes used. The bank, group and profile-reference cells build on the same helpers.
#pragma once

#include <array>

namespace cells {

// ---- Banks given a trunk type ----

// One entry per bank: the bank's own number while the bank sheet gave it an LTR, VEXA, third
// or conventional-trunking type since the main window was built, else kTrunkBankUnmarked.
inline constexpr int kTrunkBankUnmarked = 8;
using TrunkBankEntries = std::array<int, 8>;

// Every entry unmarked; the main window calls it while it builds its interface.
void ResetTrunkBankTable();
// The entry of a bank (kTrunkBankUnmarked for a bank outside 0..7).
int TrunkBankEntry(int bank);
// Sets the entry of a bank 0..7 (another bank changes nothing).
void SetTrunkBankEntry(int bank, int value);
// Whether the bank's entry names the bank itself.
bool IsTrunkBankMarked(int bank);
// The whole table, as it stands.
const TrunkBankEntries& TrunkBankTable();

}  // namespace cells
