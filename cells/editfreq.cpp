/*
 * Edits the frequencies and tones of a channel record. A typed frequency goes from text to Hz, up
 * to the channel raster and through the band list before it is stored; a typed tone is tried as a
 * digital code and then as the beginning of a tone name. In both editors a transmit value equal to
 * the receive value follows it when the receive side is changed. The order inside them matters:
 * equality is taken before anything is written, and the "<-" for an equal transmit value is
 * decided after everything is stored.
 */
#include "cells/editfreq.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "common/cmcGTex.h"
#include "common/textutil.h"
#include "image/datCh.h"

// ---- Raster, band plan, prefix search ----

int64_t SnapToChannelRaster(int64_t f) {
    if (f < 0) return -1;
    // The precision of what was typed: the largest of 1 .. 100 kHz that divides f.
    int64_t d = 1;
    for (int64_t p = 100'000; p > 1; p /= 10) {
        if (f % p == 0) {
            d = p;
            break;
        }
    }
    // Both rasters and the 100 kHz start are multiples of 625, so these steps miss no raster
    // point. 145.006 MHz has d = 1000, so 145,006,000 to 145,006,999 is searched and gives
    // 145,006,250; 145.001 MHz finds nothing and gives -1.
    for (int64_t q = f - f % 100'000; q <= f + d - 1; q += 625) {
        if (q >= f && (q % 2500 == 0 || q % 3125 == 0)) return q;
    }
    return -1;
}

namespace {

// "t:lllllllll-hhhhhhhhh": the type character and the band; false when the line is not of
// that form.
bool ParseBandLine(std::string_view line, char* type, int64_t* low, int64_t* high) {
    if (line.size() != 21 || line[1] != ':') return false;
    *type = line[0];
    const char* p = line.data() + 2;
    const char* end = line.data() + line.size();
    auto first = std::from_chars(p, end, *low);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != '-') return false;
    auto second = std::from_chars(first.ptr + 1, end, *high);
    return second.ec == std::errc() && second.ptr == end;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperTrimmed(std::string_view text) {
    std::string s(text);
    TrimBlanks(s);
    std::transform(s.begin(), s.end(), s.begin(), AsciiUpper);
    return s;
}

}  // namespace

int64_t FilterByFrequencyLimits(int64_t f) {
    // The first well-formed line whose band holds f and whose type is '1' or '0' decides, so the
    // order of the lines counts. A frequency that no such line covers passes unchanged.
    for (int n = 0;; ++n) {
        const std::string line = LookupText("GI_Sys_FCL", n);
        if (line.empty() || line[0] == '#') return f;
        char type = 0;
        int64_t low = 0;
        int64_t high = 0;
        if (!ParseBandLine(line, &type, &low, &high) || f < low || f > high) continue;
        if (type == '1') return -1;
        if (type == '0') return f;
    }
}

// Items are numbered on across line ends: after a line "a,b" the next line begins with item 2.
// Without a match *first is 0, which is also a real item number, so the caller has to look at the
// returned count before using it.
int FindTextItemByPrefix(std::string_view key, std::string_view typed, int* first) {
    *first = 0;
    const std::string want = UpperTrimmed(typed);
    if (want.empty()) return 0;
    int matches = 0;
    int item = 0;
    for (int n = 0;; ++n) {
        const std::string line = LookupText(key, n);
        // An empty line does not end this list, unlike the band list; the search relies on a
        // closing line that begins with '#'.
        if (!line.empty() && line[0] == '#') break;
        for (int field = 0;; ++field, ++item) {
            const std::optional<std::string> text = ExtractField(line, ',', field);
            if (!text) break;
            if (text->size() < want.size()) continue;
            bool same = true;
            for (size_t i = 0; i < want.size() && same; ++i) same = AsciiUpper((*text)[i]) == want[i];
            if (!same) continue;
            if (matches++ == 0) *first = item;
        }
    }
    return matches;
}

// Needs hz >= 0, since a negative remainder would give characters below '0'. 145006250 becomes
// "145.006250".
std::string FormatFrequency(int64_t hz) {
    std::array<char, 32> buffer{};
    const int64_t fraction = hz % 1'000'000;
    char* p = std::to_chars(buffer.data(), buffer.data() + buffer.size(), hz / 1'000'000).ptr;
    *p++ = '.';
    for (int64_t scale = 100'000; scale > 0; scale /= 10) *p++ = static_cast<char>('0' + fraction / scale % 10);
    return std::string(buffer.data(), p);
}

// The code is shown as three octal digits: 19 splits into 0, 2 and 3 and gives "023N".
std::string FormatDigitalCode(const ToneCode& tone) {
    const int code = tone.DcsCode;
    return std::string{static_cast<char>('0' + (code >> 6 & 7)), static_cast<char>('0' + (code >> 3 & 7)),
                       static_cast<char>('0' + (code & 7)), tone.DcsInv ? 'i' : 'N'};
}

// ---- Frequency editor ----

namespace {

constexpr int kAlignCentre = 1;
constexpr int kAlignRight = 2;

// The editors set the alignment of the definition they were called for, as the sheets read it.
void AlignCell(cmcCellCapsule& capsule, int horizontal) {
    // The alignment stays in the cell definition after the call, so the editors set it to the
    // right each time before they may centre it for the "<-".
    if (capsule.Cell != nullptr) const_cast<cmcCellObj*>(capsule.Cell)->HAlign = static_cast<uint8_t>(horizontal);
}

int OutFlag(const int* out) { return out != nullptr ? *out : 0; }

int64_t ClampFrequency(int64_t hz) { return std::clamp<int64_t>(hz, 0, kMaxFrequencyHz); }

// A typed frequency in MHz (digits and points only, at most 9 characters read) in Hz, rounded
// half up and kept within 0 .. 799,999,999; read without the locale.
int64_t ParseTypedMegahertz(std::string_view text) {
    int64_t whole = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i) whole = whole * 10 + (text[i] - '0');
    int64_t fraction = 0;
    int digits = 0;
    bool round_up = false;
    if (i < text.size()) {
        for (++i; i < text.size() && text[i] != '.'; ++i, ++digits) {
            if (digits < 6) fraction = fraction * 10 + (text[i] - '0');
            else if (digits == 6) round_up = text[i] >= '5';
        }
    }
    // Fills the fraction up to six places: "446.00625" leaves 625 after five digits, which becomes
    // 6250 and so 446,006,250 Hz.
    for (; digits < 6; ++digits) fraction *= 10;
    const int64_t hz = whole * 1'000'000 + fraction + (round_up ? 1 : 0);
    return std::min<int64_t>(hz, 799'999'999);
}

// The transmit frequency of a record that gets its first receive frequency w.
int64_t FirstTransmitFrequency(int64_t w, int32_t offset) {
    if (offset == 0) return w;
    // With an offset of 5,000,000 Hz, 440 MHz gives 445 MHz and 480 MHz gives 483 MHz. A sum that
    // is negative or finds no raster point comes back as -1 and is clamped to 0.
    const int64_t snapped = SnapToChannelRaster(w < 470'000'000 ? w + offset : w + offset - 2'000'000);
    return ClampFrequency(snapped);
}

}  // namespace

FrequencyPair ChannelFrequencies(datCh& record) { return {&record.RxFreq, &record.TxFreq, &record.Present}; }

// Uses the same Present flag as ChannelFrequencies, so editing the receive side of either pair
// sets or clears it for the whole record.
FrequencyPair RepeaterFrequencies(datCh& record) { return {&record.RptRxFreq, &record.RptTxFreq, &record.Present}; }

int EditFrequency(cmcCellCapsule& capsule, const FrequencyPair& pair, bool rx, int32_t offset, int* out) {
    int64_t w = rx ? *pair.rx : *pair.tx;
    const bool equal = *pair.rx == *pair.tx;
    bool blank = rx && *pair.rx == 0;
    bool changed = false;

    if (capsule.Mode == kModeTyped) {
        std::string text = FilterDigitsText(capsule.InputText, ".");
        if (text.size() > 9) text.resize(9);
        int64_t f = ParseTypedMegahertz(text);
        // The band list is asked about the snapped frequency, as that is the one to be stored. If
        // 0 or -1 comes out, w keeps the old frequency.
        f = SnapToChannelRaster(f);
        if (f > 0) f = FilterByFrequencyLimits(f);
        if (f > 0 && !text.empty()) {
            w = f;
            blank = false;
            changed = true;
        }
    }
    w = ClampFrequency(w);
    if (changed && equal && rx) *pair.tx = static_cast<int32_t>(w);

    AlignCell(capsule, kAlignRight);
    ShowValueText(capsule, FormatFrequency(w));

    if (HasGrid(capsule)) {
        int key = capsule.Key;
        if (key == kKeySpace || key == kKeyBack) key = kKeyEnter;
        if (key == '.') {
            const size_t point = capsule.Text.find('.');
            capsule.SelStart = point == std::string::npos ? 0 : static_cast<int32_t>(point + 1);
            capsule.SelLength = 0;
            SetOutFlag(out, 2);
        } else if (key == '=' && !rx) {
            // '=' offers the receive frequency as the text to edit; the stored transmit frequency
            // does not change in this call.
            ShowValueText(capsule, FormatFrequency(ClampFrequency(*pair.rx)));
            SetOutFlag(out, 2);
        } else if (IsDigitKey(key)) {
            BeginEditWithChar(capsule, key, out);
        } else if (key == kKeyEnter) {
            // A record without a receive frequency begins with an empty text instead of
            // "0.000000".
            if (*pair.rx == 0) capsule.Text.clear();
            BeginEditWhole(capsule, out);
        }
    }

    if (rx) {
        *pair.rx = static_cast<int32_t>(w);
        // The flag still tells whether the record was in use before this call, so it has to be
        // read before the next statement sets it.
        if (*pair.in_use == 0) *pair.tx = static_cast<int32_t>(FirstTransmitFrequency(w, offset));
        *pair.in_use = blank ? 0 : 1;
    } else {
        *pair.tx = static_cast<int32_t>(w);
    }

    // Compares the stored pair, so it must follow the writes above. Once an edit has begun the
    // text is left alone, because it is what the user goes on to change.
    if (*pair.rx == 0 && OutFlag(out) == 0) {
        capsule.Text.clear();
    } else if (!rx && OutFlag(out) == 0 && *pair.tx == *pair.rx) {
        capsule.Text = "<-";
        AlignCell(capsule, kAlignCentre);
    }
    return changed ? 1 : 0;
}

int EditChannelFrequency(cmcCellCapsule& capsule, datCh& record, bool rx, int* out) {
    return EditFrequency(capsule, ChannelFrequencies(record), rx, 0, out);
}

// ---- Tone editor ----

namespace {

constexpr const char* kToneList = "GI_Sheet_Sel_Mch_CTone";
constexpr int kToneOff = 52;         // option value of OFF
constexpr int kToneDigital = 53;     // option value of the digital-code entry
constexpr int kFirstNonTone = 53;    // typed names of this item or above are not tones

bool IsDigitalMode(const ToneCode& tone) { return tone.On != 0 && tone.Dcs != 0; }

int ToneOption(const ToneCode& tone) {
    if (tone.On == 0) return kToneOff;
    return tone.Dcs != 0 ? kToneDigital : tone.CtcssNo;
}

// A typed digital code: three octal digits and an optional 'N' or 'I'.
bool ParseDigitalCode(const std::string& text, ToneCode& tone) {
    if (text.size() != 3 && text.size() != 4) return false;
    for (int i = 0; i < 3; ++i)
        if (text[i] < '0' || text[i] > '7') return false;
    if (text.size() == 4 && text[3] != 'I' && text[3] != 'N') return false;
    // Nothing is written before all checks have passed, so a refused text leaves the tone as it
    // was. The text must already be in upper case: "023I" gives 8 * 2 + 3 = 19 with DcsInv 1.
    tone.On = 1;
    tone.Dcs = 1;
    tone.DcsInv = text.size() == 4 && text[3] == 'I' ? 1 : 0;
    tone.DcsCode = static_cast<uint16_t>(64 * (text[0] - '0') + 8 * (text[1] - '0') + (text[2] - '0'));
    return true;
}

bool IsDigitalCodePick(const cmcCellCapsule& capsule) {
    return capsule.Mode == kModePick && capsule.Answer != nullptr && capsule.Answer->Cell != nullptr &&
           static_cast<int>(capsule.Answer->Cell->CellId) == cells::FlexDtcs;
}

}  // namespace

int EditChannelTone(cmcCellCapsule& capsule, ToneCode& rx_tone, ToneCode& tx_tone, bool rx, int* out) {
    const bool equal = rx && rx_tone == tx_tone;
    ToneCode& r = rx ? rx_tone : tx_tone;
    int32_t v = ToneOption(r);
    bool changed = false;

    // On a digital code Space and Backspace flip the inversion. The key is then cleared, so that
    // the list pick below does not act on it too.
    if (IsDigitalMode(r) && HasGrid(capsule) && (capsule.Key == kKeySpace || capsule.Key == kKeyBack)) {
        r.DcsInv = r.DcsInv ? 0 : 1;
        capsule.Key = kKeyNone;
        changed = true;
    }
    if (!IsDigitalCodePick(capsule)) {
        // The off option 52 goes into CtcssNo for the moment and is resolved further down; 53, the
        // digital entry, is not stored as a tone number.
        if (EditListPickFlex0(capsule, kToneList, &v, out) == 1 && v >= 0 && v < kFirstNonTone) {
            r.Dcs = 0;
            r.CtcssNo = static_cast<uint16_t>(v);
            changed = true;
        }
    } else if (capsule.EditHook) {
        ShowValueText(capsule, FormatDigitalCode(r));
        capsule.EditHook(capsule, 0);
    }
    // Replaces the text left by the list pick, which knows the digital entry only as one option,
    // with the code itself.
    if (IsDigitalMode(r)) ShowValueText(capsule, FormatDigitalCode(r));

    if (!changed && OutFlag(out) == 0) {
        if (capsule.Mode == kModeTyped) {
            const std::string text = UpperTrimmed(capsule.InputText);
            // The digital form is tried first: "100" becomes digital code 64, while "100." is no
            // such code and is looked up among the tone names.
            if (ParseDigitalCode(text, r)) {
                changed = true;
            } else {
                int first = 0;
                const int matches = FindTextItemByPrefix("GI_AppItem_Ctcss", text, &first);
                // One typed character that fits several names is too vague and changes nothing;
                // from two characters on the first match is taken.
                if ((matches == 1 || (matches > 1 && text.size() > 1)) && first < kFirstNonTone) {
                    r.Dcs = 0;
                    r.CtcssNo = static_cast<uint16_t>(first);
                    changed = true;
                }
            }
        } else if (HasGrid(capsule) && capsule.Key >= 32 && capsule.Key <= 126) {
            BeginEditWithChar(capsule, capsule.Key, out);
        }
    }
    // Derives On from the tone number and turns the interim 52 into 0. This has to come before the
    // copy to tx_tone, which would otherwise receive the unfinished state.
    if (!IsDigitalMode(r) && changed) {
        r.On = r.CtcssNo != kToneOff ? 1 : 0;
        if (r.CtcssNo == kToneOff) r.CtcssNo = 0;
    }
    AlignCell(capsule, kAlignRight);
    if (equal && changed) tx_tone = rx_tone;
    // A transmit tone that is off keeps its own text, even when the receive tone is off as well.
    if (OutFlag(out) == 0 && !rx && tx_tone.On != 0 && rx_tone == tx_tone) {
        capsule.Text = "<-";
        AlignCell(capsule, kAlignCentre);
    }
    return changed ? 1 : 0;
}

int EditChannelTone(cmcCellCapsule& capsule, datCh& record, bool rx, int* out) {
    return EditChannelTone(capsule, record.RxTone, record.TxTone, rx, out);
}
