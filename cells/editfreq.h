// The frequency and tone editors of the channel records, and the checks a typed frequency
// passes: the channel raster and the band plan of the text table ("GI_Sys_FCL").
//
// Frequencies are in Hz and shown "%d.%06d" (MHz). The transmit side follows the receive side
// while the two were equal, and a transmit cell equal to its receive cell shows "<-", centred.
// Tones show the option text of their CTCSS number in "GI_Sheet_Sel_Mch_CTone" (52 = off) or,
// in digital-code mode, the three octal digits and 'N' (normal) or 'i' (inverted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cmcCellCapsule;
class datCh;
struct ToneCode;

// ---- Raster, band plan, prefix search ----

// Highest frequency a record can hold.
inline constexpr int32_t kMaxFrequencyHz = 799'999'950;

// The first point at or above f on the 2.5 kHz or 3.125 kHz raster within the precision that
// f was typed with (its trailing zeros); -1 when there is none.
int64_t SnapToChannelRaster(int64_t f);
// f, or -1 when the first band of "GI_Sys_FCL" that holds f refuses it. Only lines of exactly
// 21 characters ("t:lllllllll-hhhhhhhhh") count; type '1' refuses, '0' accepts, others do not
// decide; a line "#" or an empty line ends the plan.
int64_t FilterByFrequencyLimits(int64_t f);
// Counts the comma-separated items of the key's lines that begin with the typed text (trimmed,
// letter case ignored); *first := the number of the first match (0 when none). An empty typed
// text matches nothing.
int FindTextItemByPrefix(std::string_view key, std::string_view typed, int* first);

// "%d.%06d" of the frequency in MHz.
std::string FormatFrequency(int64_t hz);
// The digital code's text: three octal digits and 'N' or 'i'.
std::string FormatDigitalCode(const ToneCode& tone);

// ---- Frequency editor ----

// A receive/transmit pair in Hz with the record's in-use flag.
struct FrequencyPair {
    int32_t* rx = nullptr;
    int32_t* tx = nullptr;
    uint8_t* in_use = nullptr;
};
// Memory channels: RxFreq, TxFreq, Present.
FrequencyPair ChannelFrequencies(datCh& record);
// Repeater lists: RptRxFreq, RptTxFreq, Present.
FrequencyPair RepeaterFrequencies(datCh& record);

// rx: the receive cell (else the transmit cell). offset (Hz) places the transmit frequency of a
// record that gets its first receive frequency (5 MHz for a new repeater entry; 2 MHz less from
// 470 MHz up). Answers 1 when a typed frequency was taken.
int EditFrequency(cmcCellCapsule& capsule, const FrequencyPair& pair, bool rx, int32_t offset, int* out);
// EditFrequency on a memory channel with no offset.
int EditChannelFrequency(cmcCellCapsule& capsule, datCh& record, bool rx, int* out);

// ---- Tone editor ----

// Tone squelch of the receive (rx) or transmit cell; the transmit tone follows a receive tone
// it was equal to. Answers 1 when the tone changed.
int EditChannelTone(cmcCellCapsule& capsule, ToneCode& rx_tone, ToneCode& tx_tone, bool rx, int* out);
int EditChannelTone(cmcCellCapsule& capsule, datCh& record, bool rx, int* out);
