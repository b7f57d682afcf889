/*
 * Moves runs of decoded channel records between an image and memory. Copy fills the run through
 * ReadOne, and Paste hands it back record by record through the virtual WriteOne, where datClipCh
 * merges in attribute bits of the target.
 */
#include "image/clipch.h"

#include <algorithm>

void cmcClipCh::Clear() {
    records_.clear();
    kind_ = 0;
    first_ = 0;
}

void cmcClipCh::Copy(cmcEeprom* image, ChKind kind, int first, int n) {
    Clear();
    if (kind == 0 || n <= 0) return;
    kind_ = kind;
    first_ = first;
    records_.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) ReadOne(image, kind, first + k, records_[static_cast<size_t>(k)]);
}

void cmcClipCh::ReadOne(cmcEeprom* image, ChKind kind, int index, datCh& record) {
    record.SetImage(image);
    record.Decode(kind, index);
}

bool cmcClipCh::AcceptsKind(ChKind kind) const {
    return kind_ != 0 && kind_ == kind;
}

void cmcClipCh::Paste(cmcEeprom* image, ChKind kind, int first, int n) {
    if (!AcceptsKind(kind)) return;
    const int count = std::min(Count(), n);
    for (int k = 0; k < count; ++k) WriteOne(image, kind, first + k, records_[static_cast<size_t>(k)]);
}

void cmcClipCh::WriteOne(cmcEeprom* image, ChKind kind, int index, datCh& record) {
    record.SetImage(image);
    record.Encode(kind, index);
}

void datClipCh::WriteOne(cmcEeprom* image, ChKind kind, int index, datCh& record) {
    // The target has to be decoded before the base call encodes over it; afterwards its kept bits
    // are gone.
    work_.SetImage(image);
    work_.Decode(kind, index);
    constexpr uint16_t kKept = kAttrRef3Off | kAttrRptBankCh;
    datCh out = record;
    out.Attr =
        keep_flags_ ? work_.Attr : static_cast<uint16_t>((record.Attr & ~kKept) | (work_.Attr & kKept));
    cmcClipCh::WriteOne(image, kind, index, out);
}

void datClipCh::PasteKeepFlags(cmcEeprom* image, ChKind kind, int first, int n) {
    // WriteOne has no parameter for the mode, so this member carries it through Paste and is
    // cleared for later plain pastes.
    keep_flags_ = true;
    Paste(image, kind, first, n);
    keep_flags_ = false;
}
