// The shared rules of the memory-channel cells (cells/channelcells.h).
#include "cells/channelcells.h"

namespace cells {

namespace {

TrunkBankEntries g_trunk_banks = {8, 8, 8, 8, 8, 8, 8, 8};

bool IsBank(int bank) { return bank >= 0 && bank < static_cast<int>(g_trunk_banks.size()); }

}  // namespace

// ---- Banks given a trunk type ----

void ResetTrunkBankTable() { g_trunk_banks.fill(kTrunkBankUnmarked); }

int TrunkBankEntry(int bank) { return IsBank(bank) ? g_trunk_banks[bank] : kTrunkBankUnmarked; }

void SetTrunkBankEntry(int bank, int value) {
    if (IsBank(bank)) g_trunk_banks[bank] = value;
}

bool IsTrunkBankMarked(int bank) { return IsBank(bank) && g_trunk_banks[bank] == bank; }

const TrunkBankEntries& TrunkBankTable() { return g_trunk_banks; }

}  // namespace cells
