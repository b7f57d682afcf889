// The image records of the analog profile lists and which kinds read and write them.
//
// Entry i of the analog profile lists has four records: J (5 bytes), K (5), I (11) and M (9).
// The common (60), 2-tone (61), 5-tone (62) and MSK (63) profiles each read one of them; the
// signalling profile (59) reads J and, under the 2-tone/5-tone options, K and I as well. Kinds
// whose records overlap share those entries: a change to one changes the other.
#pragma once

#include "image/datCh.h"
#include "image/document.h"

// Bits of a set of analog profile records.
inline constexpr unsigned kAnaRecordJ = 1;
inline constexpr unsigned kAnaRecordK = 2;
inline constexpr unsigned kAnaRecordI = 4;
inline constexpr unsigned kAnaRecordM = 8;
inline constexpr unsigned kAnaRecords[] = {kAnaRecordJ, kAnaRecordK, kAnaRecordI, kAnaRecordM};

// The records that the kind's codec reads and writes under the options; 0 for a kind that is
// not an analog profile.
unsigned AnalogProfileRecords(ChKind kind, const ModelOptionFlags& options);
// The same under the current model's options.
unsigned AnalogProfileRecords(ChKind kind);

// The image bytes of one record (a single bit of the set) of entry i.
struct AnalogRecordSpan {
    int first = 0;
    int length = 0;
};
AnalogRecordSpan AnalogProfileRecordSpan(unsigned record, int i);
