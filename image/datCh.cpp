/*
 * Moves records between a bound memory image and a flat set of fields. Decode and Encode apply the
 * same three checks (a codec for the kind, an index in its range, an image of document size)
 * before a codec touches the image. Both lookup tables are built from .def lists and indexed by
 * kind number. Edits stay in the record until a store, so decoding first discards them.
 */
#include "image/datCh.h"

#include <array>

#include "image/datCh_codecs.h"
#include "image/document.h"
#include "image/imageplaces.h"

namespace {

struct KindRow {
    int lowest;
    int highest;
    bool row_clear;
};

// The number column is dropped here, so a row's position is its kind; a gap or swap in the list
// would give a kind another kind's limits.
constexpr std::array<KindRow, kKindCount> kKindRows = {{
#define PQ_CHKIND(number, id, name, lowest, highest, row_clear) {lowest, highest, row_clear != 0},
#include "image/datCh_kinds.def"
#undef PQ_CHKIND
}};

const std::array<const datChCodec*, kKindCount>& Codecs() {
    static const std::array<const datChCodec*, kKindCount> table = [] {
        std::array<const datChCodec*, kKindCount> t{};
#define PQ_CHCODEC(kind, codec) t[kind] = &codec;
#include "image/datCh_codecs.def"
#undef PQ_CHCODEC
        return t;
    }();
    return table;
}

bool ImageUsable(const cmcEeprom* image) {
    return image && image->Size() == places::kDocumentSize;
}

// The kinds whose lists are bounded by other means than the index table.
bool HasOpenIndexRange(ChKind kind) {
    switch (kind) {
        case 24:
        case 30:
        case 31:
        case 32:
        case 33:
        case 36:
        case 51:
        case 52:
        case 64:
            return true;
        default:
            return false;
    }
}

}  // namespace

int LookupKindMinIndex(ChKind kind) {
    return kind < kKindCount ? kKindRows[kind].lowest : 0;
}
int LookupKindMaxIndex(ChKind kind) {
    return kind < kKindCount ? kKindRows[kind].highest : 0;
}
bool KindRowClear(ChKind kind) {
    return kind < kKindCount && kKindRows[kind].row_clear;
}
bool IsCodedKind(ChKind kind) {
    return kind < kKindCount && Codecs()[kind] != nullptr;
}

bool IsIndexInKindRange(ChKind kind, int index) {
    return kind < kKindCount && index >= kKindRows[kind].lowest && index <= kKindRows[kind].highest;
}

void datCh::Clear() {
    static_cast<datChFields&>(*this) = datChFields{};
    Present = 1;
}

void datCh::Decode(ChKind kind, int index) {
    // Kind and index arrive by value, so Reload can pass the record's own fields although this
    // zeroes them.
    Clear();
    Kind = kind;
    Index = index;
    if (!IsCodedKind(kind) || !IsIndexInKindRange(kind, index) || !ImageUsable(Image)) return;
    Codecs()[kind]->decode(*this, *Image, index);
}

bool datCh::Encode(ChKind kind, int index) {
    if (kind == 0) kind = Kind;
    Index = index;
    if (!IsCodedKind(kind) || !IsIndexInKindRange(kind, index) || !ImageUsable(Image)) return false;
    Codecs()[kind]->encode(*this, *Image, index);
    return true;
}

bool datCh::StoreAndReload() {
    const bool stored = Store();
    // Runs even after a refused store; the same checks then refuse the decode, leaving a cleared
    // record without the edits.
    Reload();
    return stored;
}

int datCh::MinIndex(ChKind kind) {
    return HasOpenIndexRange(kind) ? 0 : LookupKindMinIndex(kind);
}

int datCh::MaxIndex(ChKind kind) {
    return HasOpenIndexRange(kind) ? 100000000 : LookupKindMaxIndex(kind);
}

bool datCh::UsesDigSignal() const {
    return (Kind == kKindMch || Kind == kKindMch2) && SigType != 0;
}

bool datCh::UsesAnalogSignal() const {
    return (Kind == kKindMch || Kind == kKindMch2) && SigType != 3;
}

void datCh::FitAnalogSignalingOptions() {
    if (Kind < kKindAnaProfSignaling || Kind > kKindAnaProfMsk) return;
    ProfOn = 1;
    if (Kind != kKindAnaProfSignaling) return;
    const ModelOptionFlags opt = CurrentModelOptions();
    if (!opt.OptMdc) SigTypeBits &= ~(1 | 4 | 16);
    if (!opt.OptTolq) SigTypeBits &= ~(2 | 8);
    // Without Opt2T5T, bits are forced on instead of kept. With OptMdc alone, 2 drops to 0 above
    // and becomes 21 here; with OptTolq too, 26 is set and values 1 and 4 stay as stored; with
    // neither, the low five bits remain clear.
    if (!opt.Opt2T5T) {
        if (opt.OptTolq) {
            SigTypeBits |= 2 | 8;
            if (opt.OptMdc) SigTypeBits |= 16;
        } else if (opt.OptMdc) {
            SigTypeBits |= 1 | 4 | 16;
        }
    }
}
