/*
 * Classifies a sheet key and records the outcome in the environment's view state. The predicates
 * and the setter share one normalisation, so a key is stored in the same form in which it was
 * matched.
 */
#include "cells/profilesheet.h"

#include <algorithm>
#include <array>

#include "common/indEnviron.h"

namespace {

constexpr std::array<std::string_view, 10> kProfileSheetKeys = {
    "GI_Sheet_Profile_Digital_Conv",
    "GI_Sheet_Profile_Digital_SST",
    "GI_Sheet_Profile_Digital_MST",
    "GI_Sheet_Profile_dPMR_Common",
    "GI_Sheet_Profile_Analog_Signaling",
    "GI_Sheet_Profile_Analog_Common",
    "GI_Sheet_Profile_Analog_5Tone",
    "GI_Sheet_Profile_Analog_2Tone",
    "GI_Sheet_Profile_Analog_MSK",
    "GI_Sheet_MDC_System",
};
constexpr std::string_view kLmrChannelSheetKey = "GI_Sheet_Mch_Lmr";

// A sheet key counts with its first 100 characters and without trailing blanks.
std::string_view NormalisedKey(std::string_view key) {
    // Cutting comes before trimming, so blanks that the cut leaves at the end are removed too. The
    // result is a view into the caller's characters and must not outlive them.
    key = key.substr(0, 100);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return key;
}

}  // namespace

bool IsProfileSheet(std::string_view sheet_key) {
    const std::string_view key = NormalisedKey(sheet_key);
    return std::find(kProfileSheetKeys.begin(), kProfileSheetKeys.end(), key) != kProfileSheetKeys.end();
}

bool IsLmrChannelSheet(std::string_view sheet_key) {
    return NormalisedKey(sheet_key) == kLmrChannelSheetKey;
}

void SetProfileSheetMode(std::string_view sheet_key) {
    indEnviron* env = Environ();
    // Without an environment there is nowhere to record the mode, so the call has no effect.
    if (!env) return;
    if (IsProfileSheet(sheet_key)) {
        env->View.ProfileSheetMode = kProfileSheet;
        env->View.ProfileSheetKey = std::string(NormalisedKey(sheet_key));
    } else {
        env->View.ProfileSheetMode = IsLmrChannelSheet(sheet_key) ? kLmrChannelSheet : kNoProfileSheet;
        // Clearing keeps the key of an earlier profile sheet from lingering beside another mode.
        env->View.ProfileSheetKey.clear();
    }
}
