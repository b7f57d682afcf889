#include "cells/cellsupport.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "image/imageops.h"

namespace cells {
namespace {

constexpr int kBankCount = 8;

bool IsBankNumber(intptr_t n) {
    return n >= 0 && n < kBankCount;
}

// The first answer value to an asked event, when someone answered.
bool AskFirstValue(int code, intptr_t& value) {
    const cmcEvAns* answer = TheEvMan().Ask(code);
    if (!answer) return false;
    value = answer->value;
    return true;
}

// The range of the table a sheet names in its answer to `code`; zeros without an answer.
// The range getters check the table number themselves.
ListRange CurrentTableRange(int code, ListRange (*range_of)(int)) {
    intptr_t table = 0;
    if (!AskFirstValue(code, table) || table < 0 || table > INT32_MAX) return {};
    return range_of(static_cast<int>(table));
}

ListRange TableRange(int table, bool exists, int first, int last, int count) {
    if (!exists) return {};
    return {table, first, last, count};
}

bool UsesAnalogSystemOrRptBank(const datCh* record, int channel_index, int system) {
    if (record && record->Present && record->AnaSig == system && record->SigType == 0) return true;
    // BankOfChannel gives kNoBank for a channel that no bank holds; that is no repeater bank.
    return IsRptBank(BankOfChannel(channel_index));
}

}  // namespace

// ---- Numbered ID lists ----

bool IsNumberedListKey(std::string_view list_key) {
    // Compared only, never looked up: the lists are built from numbers.
    static constexpr std::array<std::string_view, 9> kKeys = {
        "GI_Sheet_Sel_IndList",                // not-a-text-key
        "GI_Sheet_Sel_TGList",                 // not-a-text-key
        "GI_Sheet_Sel_IndList_VEXA",           // not-a-text-key
        "GI_Sheet_Sel_TGList_VEXA",            // not-a-text-key
        "GI_Sheet_Sel_IndList_Multisite",      // not-a-text-key
        "GI_Sheet_Sel_TGList_Multisite",       // not-a-text-key
        "GI_Sheet_Sel_DIG_INDList",            // not-a-text-key
        "GI_Sheet_Sel_DIG_INDList_VEXA",       // not-a-text-key
        "GI_Sheet_Sel_DIG_INDList_Multisite",  // not-a-text-key
    };
    return std::find(kKeys.begin(), kKeys.end(), list_key) != kKeys.end();
}

int NumberedListCount(std::string_view list_key) {
    if (list_key == "GI_Sheet_Sel_IndList" ||      // not-a-text-key
        list_key == "GI_Sheet_Sel_DIG_INDList") {  // not-a-text-key
        return GetListCount(kKindDigInv);
    }
    if (list_key == "GI_Sheet_CallList") {
        return GetListCount(kKindCallList);
    }
    return 0;
}

// ---- List ranges ----

ListRange GetBankRange(int bank) {
    if (!IsBankNumber(bank)) return {};
    return {bank, BankFirstChannel(bank), BankLastChannel(bank), BankChannelCount(bank)};
}

ListRange GetCurrentBankRange() {
    intptr_t bank = 0;
    if (!AskFirstValue(ev::AskBankRange, bank) || !IsBankNumber(bank)) return {};
    return GetBankRange(static_cast<int>(bank));
}

ListRange GetBankListRange(int bank, ChKind kind) {
    if (!IsBankNumber(bank) || (kind != kKindRpt && kind != kKindVexaRpt)) return {};
    return {bank, BankListFirst(bank, kind), BankListLast(bank, kind), BankListCount(bank, kind)};
}

ListRange GetCurrentBankListRange(ChKind kind) {
    intptr_t bank = 0;
    if (!AskFirstValue(ev::AskCurrentBank, bank) || !IsBankNumber(bank)) return {};
    return GetBankListRange(static_cast<int>(bank), kind);
}

ListRange GetTrunkAaRange(int table) {
    return TableRange(table, IsTrunkAaTable(table), TrunkAaFirst(table), TrunkAaLast(table),
                      TrunkAaCount(table));
}

ListRange GetTrunkChIdRange(int table) {
    return TableRange(table, IsTrunkChIdTable(table), TrunkChIdFirst(table), TrunkChIdLast(table),
                      TrunkChIdCount(table));
}

ListRange GetTrunkSHuntRange(int table) {
    return TableRange(table, IsTrunkSHuntTable(table), TrunkSHuntFirst(table), TrunkSHuntLast(table),
                      TrunkSHuntCount(table));
}

ListRange GetTrunkPHuntRange(int table) {
    return TableRange(table, IsTrunkPHuntTable(table), TrunkPHuntFirst(table), TrunkPHuntLast(table),
                      TrunkPHuntCount(table));
}

ListRange GetCurrentTrunkAaRange() {
    return CurrentTableRange(ev::AskListEntryInfo1, GetTrunkAaRange);
}

ListRange GetCurrentTrunkChIdRange() {
    return CurrentTableRange(ev::AskListEntryInfo2, GetTrunkChIdRange);
}

ListRange GetCurrentTrunkSHuntRange() {
    return CurrentTableRange(ev::AskListEntryInfo3, GetTrunkSHuntRange);
}

ListRange GetCurrentTrunkPHuntRange() {
    return CurrentTableRange(ev::AskListEntryInfo4, GetTrunkPHuntRange);
}

// ---- Analog-profile type texts ----

std::string AnalogProfileTypeText(int type, bool first_form) {
    constexpr std::string_view kKey = "GI_AppInd_Text_ProfAna_Type";
    switch (type) {
        case 0:
            if (!CurrentModelOptions().Opt2Tone) return LookupText(kKey, 2);
            return LookupText(kKey, first_form ? 0 : 1);
        case 1:
            return LookupText(kKey, 3);
        case 2:
            return LookupText(kKey, 4);
        default:
            return {};
    }
}

// ---- Other operations ----

double TiltAngleDegrees(int value) {
    // A reading from the image may lie outside the sensor's range; the arc cosine of it would
    // be no number, so it counts as the nearest end.
    const double ratio = std::clamp(value / 1024.0, -1.0, 1.0);
    return std::acos(ratio) * 57.29577951308232;
}

bool UsesMdcOrRptBank(const datCh* record, int channel_index) {
    return UsesAnalogSystemOrRptBank(record, channel_index, 2);
}

bool UsesTolqOrRptBank(const datCh* record, int channel_index) {
    return UsesAnalogSystemOrRptBank(record, channel_index, 3);
}

bool IsCountAllowed(int, int, int) {
    return true;
}

int FindAllowedCount(int category, int n, int extra) {
    while (n > 0 && !IsCountAllowed(category, n, extra)) --n;
    return n;
}

void SortGroupEntries() {
    // The trunk channel-ID tables do not exist in this model: the open table's range is always
    // empty, and its entries have no layout in the image to sort.
    const ListRange range = GetCurrentTrunkChIdRange();
    if (range.Count < 2) return;
}

bool CallListEntryFlagsSet(int) {
    return false;
}

bool CallListEntryFlagASet(int) {
    return false;
}

bool CallListEntryFlagBSet(int) {
    return false;
}

bool IsKeyCellInError(const indActiveCell&, int, int) {
    return false;
}

int TrunkTypeTestA(const cmcEeprom&, int) {
    return 0;
}

int TrunkTypeTestB(const cmcEeprom&, int) {
    return 0;
}

int TrunkTypeTestC(const cmcEeprom&, int) {
    return 0;
}

}  // namespace cells
