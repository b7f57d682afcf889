/*
 * Corrects an option value after a step has landed on something the model does not offer, and
 * tells whether a shown option is missing from the model. The Fit functions share one cyclic
 * search and differ in the number of options, the direction and the test for an offered option.
 * The model options are read once per call, before the search, so every candidate is judged by the
 * same set.
 */
#include "cells/optionfit.h"

#include <string>

#include "cells/cellcapsule.h"
#include "cells/cellsupport.h"
#include "common/cmcGTex.h"

namespace cells {

namespace {

// Steps of the search: +1 or -1 for the keys that step, 0 for any other key.
int Direction(const cmcCellCapsule& capsule) {
    if (capsule.Key == kKeySpace) return 1;
    if (capsule.Key == kKeyBack) return -1;
    return 0;
}

// Moves *value through options 0..count-1 in direction d until offered(option).
template <class Offered>
bool Fit(int32_t* value, int count, int d, Offered offered) {
    // An offered value ends the call here, so a later hit in the loop differs from the starting
    // value.
    if (value == nullptr || d == 0 || offered(*value)) return false;
    int v = *value;
    // With four options, a value of 4 going forward becomes -1 and is tried first as 0; going
    // backward it becomes 4 and is tried first as 3.
    if (v < 0 || v >= count) v = d > 0 ? -1 : count;  // the first step lands on an end
    for (int tries = 0; tries < count; ++tries) {
        v += d;
        if (v >= count) v = 0;
        if (v < 0) v = count - 1;
        if (offered(v)) {
            const bool changed = v != *value;
            *value = v;
            return changed;
        }
    }
    return false;
}

}  // namespace

bool FitAnalogSigType(const cmcCellCapsule& capsule, int32_t* value) {
    const ModelOptionFlags o = CurrentModelOptions();
    return Fit(value, 4, Direction(capsule), [&](int v) {
        switch (v) {
            case 0:
                return o.Opt2T5T && o.Opt2Tone;
            case 1:
                return o.Opt2T5T && o.Opt5Tone;
            case 2:
                return o.OptMdc;
            case 3:
                return o.OptTolq;
            default:
                return false;
        }
    });
}

bool FitProfileSigSystem(const cmcCellCapsule& capsule, int32_t* value, bool tolq_allowed) {
    const ModelOptionFlags o = CurrentModelOptions();
    return Fit(value, 3, Direction(capsule), [&](int v) {
        switch (v) {
            case 0:
                return o.Opt2T5T;
            case 1:
                return o.OptTolq && tolq_allowed;
            case 2:
                return o.OptMdc;
            default:
                return false;
        }
    });
}

bool FitRotaryStatusOption(const cmcCellCapsule& capsule, int32_t* value) {
    const bool digital = CurrentModelOptions().OptDigital;
    const int view = CurrentViewType();
    // The sign is reversed: Key 32 stepping from 0 onto a missing 1 searches downward and returns
    // to 0. The default case accepts other values, so one outside 0..2 is left alone.
    return Fit(value, 3, -Direction(capsule), [&](int v) {
        switch (v) {
            case 1:
                return digital;
            case 2:
                return view == 0 || view == 1;
            default:
                return true;
        }
    });
}

bool IsAnalogProfileTypeUnavailable(const cmcCellCapsule& capsule, int type) {
    const ModelOptionFlags o = CurrentModelOptions();
    if (!o.OptAnalogSig) return false;
    constexpr std::string_view kKey = "GI_AppInd_Text_ProfAna_Type";
    const std::string& text = capsule.Text;
    // The check compares displayed text, so it depends on the capsule holding exactly the wording
    // of the table line.
    auto shows = [&](int line) { return text == LookupText(kKey, line); };
    switch (type) {
        case 0: {
            const bool two_tone = o.Opt2T5T && o.Opt2Tone;
            const bool five_tone = o.Opt2T5T && o.Opt5Tone;
            return ((shows(0) || shows(1)) && !two_tone) || (shows(2) && !five_tone);
        }
        case 1:
            return shows(3) && !o.OptTolq;
        case 2:
            return shows(4) && !o.OptMdc;
        default:
            return false;
    }
}

bool IsRotaryStatusOptionUnavailable(const cmcCellCapsule&, int value) {
    return (value == 1 && !CurrentModelOptions().OptDigital) || (value == 2 && CurrentViewType() == 2);
}

}  // namespace cells
