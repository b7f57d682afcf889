// The image-field table: a cell whose value sits at a fixed place (a byte, a bit field, a
// 16-bit word, a bit of a bit list, a field of the row's record) and is shown and edited by one
// value editor is one row of a table. A family lists its rows and registers them with
// RegisterFieldRows; the runner reads the place, lets the editor interpret the call, writes
// the value back into the same bits (the other bits of the byte kept) only when the editor
// reports a change (or after every call, where the row asks), and then applies the row's
// looks: greyed text, a not-applicable form, the refresh request, the change notice.
//
// A row reads as one line, for example
//   Row(CL_Comm_ManDown_Timer, Byte(106715)).Timer(1).GreyUnless(106642, 2)
// Special rules that are not data (a value mirrored elsewhere, a mark) are small functions
// the row names (OnChange, After).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cells/casekit.h"
#include "cells/cellengine.h"

namespace cells {

struct FieldRow;

// ---- Places ----

enum class FieldPlaceKind : uint8_t {
    None,        // no place: the row only shows (dashes, a label)
    Byte,        // a whole byte, unsigned
    SignedByte,  // a whole byte, -128..127
    Bits,        // bits hi..lo of a byte (bit 7 = the most significant)
    Be16,        // a 16-bit big-endian word
    ListBit,     // bit `bit` of a bit list of `bytes` bytes (bit 0 = the most significant bit of the first)
    LevelCode,   // a level code in a byte: 100 x bit 6 + bits 3..0
    Record,      // a field of the row's record (Rec); bits hi..lo of it when hi < 31
};

struct FieldPlace {
    FieldPlaceKind kind = FieldPlaceKind::None;
    int offset = 0;  // the byte (the first byte of a word or bit list)
    int hi = 7;      // Bits / Record: highest bit; ListBit: the bit number
    int lo = 0;      // Bits / Record: lowest bit; ListBit: the length of the list in bytes
    int stride = 0;  // the place of index i is offset + stride x i
    int (*offset_of)(int index) = nullptr;  // or the place of index i (-1: none)
    int32_t datChFields::*field = nullptr;  // Record

    // The byte offset for a cell index; -1 when the index has no place.
    int OffsetFor(int index) const;
    // The number of bytes the place covers from OffsetFor.
    int Width() const;
    // The highest value the place can hold.
    int MaxValue() const;
};

constexpr FieldPlace Byte(int offset) { return {FieldPlaceKind::Byte, offset}; }
constexpr FieldPlace SignedByte(int offset) { return {FieldPlaceKind::SignedByte, offset}; }
constexpr FieldPlace Bits(int offset, int hi, int lo) { return {FieldPlaceKind::Bits, offset, hi, lo}; }
constexpr FieldPlace Bit(int offset, int bit) { return {FieldPlaceKind::Bits, offset, bit, bit}; }
constexpr FieldPlace Be16(int offset) { return {FieldPlaceKind::Be16, offset, 15, 0}; }
constexpr FieldPlace ListBit(int offset, int bytes, int bit) { return {FieldPlaceKind::ListBit, offset, bit, bytes}; }
constexpr FieldPlace LevelCode(int offset) { return {FieldPlaceKind::LevelCode, offset}; }
constexpr FieldPlace RecordField(int32_t datChFields::*field, int hi = 31, int lo = 0) {
    FieldPlace p{FieldPlaceKind::Record, 0, hi, lo};
    p.field = field;
    return p;
}
// A place that moves with the cell's index.
constexpr FieldPlace Strided(FieldPlace place, int stride) {
    place.stride = stride;
    return place;
}
constexpr FieldPlace IndexedBy(FieldPlace place, int (*offset_of)(int index)) {
    place.offset_of = offset_of;
    return place;
}

// Reads a place of the frame's document (or record) for the frame's index; none when it lies
// outside the image or the index has no place.
std::optional<int32_t> ReadFieldPlace(const CellFrame& frame, const FieldPlace& place);
// Writes the value into the place's bits, keeping the other bits; false when nothing was
// written (no place). Values wider than the place are cut to its bits.
bool WriteFieldPlace(CellFrame& frame, const FieldPlace& place, int32_t value);
// The bytes and bits of the document image a place covers for an index: (offset, mask) pairs.
// Record places cover no image bytes here (their record decides).
struct FieldByteMask {
    int offset = 0;
    uint8_t mask = 0;
};
std::vector<FieldByteMask> FieldPlaceMask(const FieldPlace& place, int index);

// ---- Conditions ----

// A test of the frame: a bit of the document image that must be set (or clear), or a
// function. An empty test never holds.
struct FieldTest {
    bool (*fn)(const CellFrame& frame) = nullptr;
    int offset = -1;
    int bit = 0;
    bool when_set = true;
    bool Holds(const CellFrame& frame) const;
    bool Empty() const { return fn == nullptr && offset < 0; }
};
constexpr FieldTest WhenBitSet(int offset, int bit) { return {nullptr, offset, bit, true}; }
constexpr FieldTest WhenBitClear(int offset, int bit) { return {nullptr, offset, bit, false}; }
constexpr FieldTest When(bool (*fn)(const CellFrame&)) { return {fn}; }

// ---- Editors ----

enum class FieldEditor : uint8_t {
    Show,       // no editor: the row's fixed text (Dashes) or nothing
    Pick,       // SelectFromList (EditListPickFlex0) on the list key
    PickMark,   // SelectFromMarkedList (EditListPickMark)
    LevelPick,  // SelectLevelFromList (EditListPickWord) on the value as a 16-bit word
    Int,        // EditInt lo..hi
    Timer,      // EditTimer (EditScaledDecimal): `units` a second, lo..hi units, zero_off, trim
    MinSec,     // EditMinSec: lo..hi seconds, `units` seconds a unit, zero_off
    Decimal,    // EditDecimal: p stored, q shown decimals, dlo..dhi, step, stepping
    ImageBit,   // EditImageBit (EditBitOnOff) on a ListBit place: the editor writes the bit
    Custom,     // the row's own editor function
};

enum class FieldRefresh : uint8_t { None, OnChange, Always };

// The not-applicable form of a row: while `when` holds, the editor does not run and nothing
// changes; the text is set on every call or only while drawn; centred or not; silver or not.
struct FieldNa {
    FieldTest when;
    NaText text = NaText::Dashes4;
    bool drawn_only = false;
    bool centre = false;
    bool silver = false;
};

using FieldEditFn = int (*)(CellFrame& frame, const FieldRow& row, int32_t* value);
using FieldHookFn = void (*)(CellFrame& frame, const FieldRow& row, int32_t value);

struct FieldRow {
    int cell_id = 0;
    FieldPlace place;
    FieldEditor editor = FieldEditor::Show;
    const char* list = nullptr;  // pick-list key
    int lo = 0, hi = -1;         // integer range (hi < lo: the place's range); seconds for MinSec
    int units = 1;               // Timer: units a second; MinSec: seconds a unit
    bool zero_off = false;       // 0 shows the text of "GI_AppInd_TimerOff"
    int trim = 0;                // Timer: trailing zeros to drop
    int p = 0, q = 0;            // Decimal: stored and shown decimals
    double dlo = 0, dhi = 0;     // Decimal: range in real units
    int step = 1;                // Decimal: step in stored units
    bool stepping = true;        // Decimal: Space/Backspace step
    FieldEditFn edit = nullptr;  // Custom
    const char* dashes = nullptr;  // Show: the fixed text
    FieldTest grey;              // silver while drawn when it holds; still editable
    FieldNa na;                  // not applicable when na.when holds
    bool header_row = false;     // index 0 is a header row: "----", normal colour
    FieldRefresh refresh = FieldRefresh::None;
    int refresh_bits = RefreshAll;
    bool notify = false;         // NotifyCellChanged after a write
    bool write_always = false;   // written back after every call, changed or not
    FieldPlace mirrors[2];       // further places that take the committed value
    FieldHookFn on_change = nullptr;  // after the write, before the record is stored
    FieldHookFn after = nullptr;      // at the end of every call the editor ran in

    // ---- One-line builders ----
    constexpr FieldRow& Pick(const char* key) { editor = FieldEditor::Pick; list = key; return *this; }
    constexpr FieldRow& PickMark(const char* key) { editor = FieldEditor::PickMark; list = key; return *this; }
    constexpr FieldRow& OnOff() { return Pick("GI_Sheet_Sel_Misc_OnOff"); }
    constexpr FieldRow& LevelPick(const char* key) {
        editor = FieldEditor::LevelPick;
        list = key;
        write_always = true;
        return *this;
    }
    constexpr FieldRow& Int(int low, int high) { editor = FieldEditor::Int; lo = low; hi = high; return *this; }
    constexpr FieldRow& Timer(int units_a_second, bool off = false, int low = 0, int high = -1, int trim_zeros = 0) {
        editor = FieldEditor::Timer;
        units = units_a_second;
        zero_off = off;
        lo = low;
        hi = high;
        trim = trim_zeros;
        return *this;
    }
    constexpr FieldRow& MinSec(int seconds_lo, int seconds_hi, int seconds_a_unit, bool off = false) {
        editor = FieldEditor::MinSec;
        lo = seconds_lo;
        hi = seconds_hi;
        units = seconds_a_unit;
        zero_off = off;
        return *this;
    }
    constexpr FieldRow& Decimal(int stored, int shown, double low, double high, int step_units = 1,
                                bool may_step = true) {
        editor = FieldEditor::Decimal;
        p = stored;
        q = shown;
        dlo = low;
        dhi = high;
        step = step_units;
        stepping = may_step;
        return *this;
    }
    constexpr FieldRow& ImageBit() { editor = FieldEditor::ImageBit; return *this; }
    constexpr FieldRow& Custom(FieldEditFn fn) { editor = FieldEditor::Custom; edit = fn; return *this; }
    constexpr FieldRow& Dashes(const char* text) { editor = FieldEditor::Show; dashes = text; return *this; }
    constexpr FieldRow& Grey(FieldTest test) { grey = test; return *this; }
    constexpr FieldRow& GreyUnless(int offset, int bit) { grey = WhenBitClear(offset, bit); return *this; }
    constexpr FieldRow& GreyIf(int offset, int bit) { grey = WhenBitSet(offset, bit); return *this; }
    constexpr FieldRow& NotApplicableWhen(FieldNa form) { na = form; return *this; }
    constexpr FieldRow& HeaderRow() { header_row = true; return *this; }
    constexpr FieldRow& RefreshOnChange(int bits = RefreshAll) {
        refresh = FieldRefresh::OnChange;
        refresh_bits = bits;
        return *this;
    }
    constexpr FieldRow& RefreshAlways(int bits = RefreshAll) {
        refresh = FieldRefresh::Always;
        refresh_bits = bits;
        return *this;
    }
    constexpr FieldRow& Notify() { notify = true; return *this; }
    constexpr FieldRow& WriteAlways() { write_always = true; return *this; }
    constexpr FieldRow& Mirror(FieldPlace first, FieldPlace second = {}) {
        mirrors[0] = first;
        mirrors[1] = second;
        return *this;
    }
    constexpr FieldRow& OnChange(FieldHookFn fn) { on_change = fn; return *this; }
    constexpr FieldRow& After(FieldHookFn fn) { after = fn; return *this; }
};

constexpr FieldRow Row(int cell_id, FieldPlace place) {
    FieldRow r;
    r.cell_id = cell_id;
    r.place = place;
    return r;
}

// ---- Runner and registration ----

// Runs one row for the frame's call.
void RunFieldRow(CellFrame& frame, const FieldRow& row);
// Registers every row's cell id with the runner (RegisterCellCase); the rows must outlive the
// program (tables of static storage). A cell id twice is a defect.
void RegisterFieldRows(std::span<const FieldRow> rows);
// The row registered for a cell id, or null.
const FieldRow* FieldRowOf(int cell_id);
// Every registered row, in cell-id order.
std::vector<const FieldRow*> AllFieldRows();

}  // namespace cells
