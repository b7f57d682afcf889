/*
 * Runs cells that are described as table rows instead of by code of their own. RegisterFieldRows
 * stores a pointer to each row and enters FieldRowCase in the dispatch table; a call then goes
 * through FieldRowOf to RunFieldRow, which reads the place, runs the editor on a copy and stores
 * the result. ReadFieldPlace, WriteFieldPlace and FieldPlaceMask each spell out the bits of a
 * place kind, so a change to one kind has to be made in all three. The row lookups call CellCaseOf
 * first, because the rows are there only after the dispatch table has been filled.
 */
#include "cells/fieldtable.h"

#include <array>
#include <limits>

#include "cells/cellops.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editoff.h"
#include "cells/editpick.h"
#include "common/cmcEeprom.h"
#include "common/fatal.h"

namespace cells {

namespace {

// A mask of hi - lo + 1 low bits: hi 7 and lo 4 give 15. From 31 bits on the largest int is
// returned, since 1 << 31 does not fit a signed int.
int LowMask(int hi, int lo) { return hi - lo >= 30 ? std::numeric_limits<int32_t>::max() : (1 << (hi - lo + 1)) - 1; }

// The rows by cell id; set once, when the dispatch table is filled.
std::array<const FieldRow*, kDispatchSize>& RowTable() {
    // A local static is built when first asked for, so registration does not depend on the order
    // in which static objects are set up.
    static std::array<const FieldRow*, kDispatchSize> rows{};
    return rows;
}

void FieldRowCase(CellFrame& frame) {
    if (const FieldRow* row = FieldRowOf(frame.CellId)) RunFieldRow(frame, *row);
}

// The default hi of -1 lies below lo 0 and so selects the place's own maximum, for example 255 for
// a Byte.
int RangeHigh(const FieldRow& row) { return row.hi < row.lo ? row.place.MaxValue() : row.hi; }

// The editor of the row on the working copy; answers the editor's answer (1: store it).
int RunEditor(CellFrame& frame, const FieldRow& row, int32_t* value) {
    cmcCellCapsule& c = frame.Capsule;
    int* out = &frame.Result;
    switch (row.editor) {
        case FieldEditor::Show:
            return 0;
        case FieldEditor::Pick:
            return EditListPickFlex0(c, row.list, value, out);
        case FieldEditor::PickMark:
            return EditListPickMark(c, row.list, value, out);
        case FieldEditor::LevelPick: {
            // The list editor works on a 16-bit word, so the value passes through one and comes
            // back unsigned: -1 would return as 65535.
            uint16_t word = static_cast<uint16_t>(*value & 0xFFFF);
            const int result = EditListPickWord(c, row.list, &word, out);
            *value = word;
            return result;
        }
        case FieldEditor::Int:
            return EditInt(c, value, row.lo, RangeHigh(row), out);
        case FieldEditor::Timer:
            return EditScaledDecimal(c, value, row.units, row.lo, RangeHigh(row), row.zero_off, row.trim, out);
        case FieldEditor::MinSec:
            // Here lo and hi are passed as they stand, in seconds. The place's maximum counts
            // stored units and could not stand in for a missing hi, so the row must give both.
            return EditMinSec(c, value, row.lo, row.hi, row.units, row.zero_off, out);
        case FieldEditor::Decimal:
            return EditDecimal(c, value, row.p, row.q, row.dlo, row.dhi, row.step, row.stepping, false, out);
        case FieldEditor::ImageBit: {
            // The editor writes the bit into the image itself.
            const int offset = row.place.OffsetFor(frame.Index);
            // The editor gets a raw pointer into the image, so the whole bit list must fit, not
            // just one byte. The bit number was checked when RunFieldRow read the place.
            if (row.place.kind != FieldPlaceKind::ListBit || offset < 0 || frame.Image == nullptr ||
                row.place.lo <= 0 || offset > frame.Image->Size() - row.place.lo)
                return 0;
            EditBitOnOff(c, frame.Image->Bytes() + offset, row.place.lo, row.place.hi, out);
            // The bit is read again and compared with the value from before the edit; that
            // comparison, not the editor's own answer, decides whether the row counts as changed.
            const std::optional<int32_t> now = ReadFieldPlace(frame, row.place);
            const bool changed = now && *now != *value;
            if (now) *value = *now;
            return changed ? 1 : 0;
        }
        case FieldEditor::Custom:
            return row.edit != nullptr ? row.edit(frame, row, value) : 0;
    }
    return 0;
}

void ApplyNotApplicable(CellFrame& frame, const FieldNa& na) {
    // A form meant only for drawing leaves the capsule untouched in other calls. The editor is
    // still skipped, because RunFieldRow returns either way.
    if (na.drawn_only && !frame.Drawing()) return;
    if (na.drawn_only && na.centre && na.silver && na.text == NaText::Dashes4) {
        NotApplicableStyle(frame);
        return;
    }
    NotApplicable(frame, NaForm{na.text, na.centre, na.silver});
}

}  // namespace

// ---- Places ----

int FieldPlace::OffsetFor(int index) const {
    if (kind == FieldPlaceKind::None || kind == FieldPlaceKind::Record) return -1;
    // A place function takes over completely: offset and stride are then ignored.
    if (offset_of != nullptr) return offset_of(index);
    // Worked out in 64 bits so that a large index cannot wrap into a valid-looking offset. Offset
    // 1000 with stride 16 gives 1048 for index 3.
    const int64_t at = static_cast<int64_t>(offset) + static_cast<int64_t>(stride) * index;
    if (at < 0 || at > std::numeric_limits<int>::max()) return -1;
    return static_cast<int>(at);
}

int FieldPlace::Width() const {
    switch (kind) {
        case FieldPlaceKind::Be16:
            return 2;
        case FieldPlaceKind::ListBit:
            // For a bit list `lo` is its length in bytes, not a bit number.
            return lo;
        case FieldPlaceKind::None:
        case FieldPlaceKind::Record:
            return 0;
        default:
            return 1;
    }
}

int FieldPlace::MaxValue() const {
    switch (kind) {
        case FieldPlaceKind::Byte:
            return 255;
        case FieldPlaceKind::SignedByte:
            return 127;
        case FieldPlaceKind::Bits:
            return LowMask(hi, lo);
        case FieldPlaceKind::Be16:
            return 0xFFFF;
        case FieldPlaceKind::ListBit:
            return 1;
        case FieldPlaceKind::LevelCode:
            // The highest level code: 100 from bit 6 plus 15 from bits 3..0.
            return 115;
        case FieldPlaceKind::Record:
            return hi >= 31 ? std::numeric_limits<int32_t>::max() : LowMask(hi, lo);
        case FieldPlaceKind::None:
            return 0;
    }
    return 0;
}

std::optional<int32_t> ReadFieldPlace(const CellFrame& frame, const FieldPlace& place) {
    if (place.kind == FieldPlaceKind::Record) {
        if (place.field == nullptr) return std::nullopt;
        const int32_t v = frame.Rec.*place.field;
        // A whole field is returned as it is, sign included. A part of a field is masked and so is
        // never negative.
        if (place.hi >= 31 && place.lo == 0) return v;
        return (v >> place.lo) & LowMask(place.hi, place.lo);
    }
    const int offset = place.OffsetFor(frame.Index);
    if (offset < 0) return std::nullopt;
    switch (place.kind) {
        case FieldPlaceKind::Byte:
            return ImageByte(frame, offset);
        case FieldPlaceKind::SignedByte: {
            const std::optional<int> b = ImageByte(frame, offset);
            if (!b) return std::nullopt;
            // The cast to int8_t brings the sign back: a stored 0xFF reads as -1.
            return static_cast<int8_t>(static_cast<uint8_t>(*b));
        }
        case FieldPlaceKind::Bits: {
            const std::optional<int> b = ImageByte(frame, offset);
            if (!b) return std::nullopt;
            return (*b >> place.lo) & LowMask(place.hi, place.lo);
        }
        case FieldPlaceKind::Be16: {
            const std::optional<uint32_t> w = ImageBe16(frame, offset);
            if (!w) return std::nullopt;
            return static_cast<int32_t>(*w);
        }
        case FieldPlaceKind::ListBit: {
            // `hi` is the bit number and `lo` the list length in bytes, so this refuses a bit
            // behind the end of the list.
            if (place.hi < 0 || place.hi / 8 >= place.lo) return std::nullopt;
            // The list counts from the most significant bit, hence the 7 - x. Bit 10 is bit 5 of
            // the second byte, the same bit as the mask 0x20 that FieldPlaceMask gives.
            return ImageBit(frame, offset + place.hi / 8, 7 - place.hi % 8);
        }
        case FieldPlaceKind::LevelCode: {
            const std::optional<int> b = ImageByte(frame, offset);
            if (!b) return std::nullopt;
            // A byte of 0x45 has bit 6 set and 5 in the low bits, so it reads as 105. Bits 7, 5
            // and 4 are ignored.
            return 100 * ((*b >> 6) & 1) + (*b & 0x0F);
        }
        default:
            return std::nullopt;
    }
}

bool WriteFieldPlace(CellFrame& frame, const FieldPlace& place, int32_t value) {
    if (place.kind == FieldPlaceKind::Record) {
        if (place.field == nullptr) return false;
        int32_t& field = frame.Rec.*place.field;
        if (place.hi >= 31 && place.lo == 0) {
            field = value;
        } else {
            // The mask is applied to the shifted value too, so a value that is too wide cannot
            // spill into neighbouring bits of the field.
            const int32_t mask = LowMask(place.hi, place.lo) << place.lo;
            field = (field & ~mask) | ((value << place.lo) & mask);
        }
        return true;
    }
    const int offset = place.OffsetFor(frame.Index);
    if (offset < 0) return false;
    switch (place.kind) {
        case FieldPlaceKind::Byte:
        case FieldPlaceKind::SignedByte:
            // The low byte serves both kinds: -1 is stored as 0xFF, which a SignedByte place reads
            // back as -1.
            return SetImageByte(frame, offset, value & 0xFF);
        case FieldPlaceKind::Bits: {
            const std::optional<int> b = ImageByte(frame, offset);
            if (!b) return false;
            // For bits 5..4 the mask is 0x30: writing 1 into 0xFF clears both bits and sets bit 4,
            // which gives 0xDF.
            const int mask = LowMask(place.hi, place.lo) << place.lo;
            return SetImageByte(frame, offset, (*b & ~mask) | ((value << place.lo) & mask));
        }
        case FieldPlaceKind::Be16:
            return SetImageBe16(frame, offset, static_cast<uint32_t>(value) & 0xFFFF);
        case FieldPlaceKind::ListBit:
            if (place.hi < 0 || place.hi / 8 >= place.lo) return false;
            return SetImageBit(frame, offset + place.hi / 8, 7 - place.hi % 8, value != 0);
        case FieldPlaceKind::LevelCode: {
            // Bit 6 from the hundreds, bits 3..0 from the rest; the other bits stay.
            const std::optional<int> b = ImageByte(frame, offset);
            // Negative values are refused because their remainders would be negative and set bits
            // outside the code.
            if (!b || value < 0) return false;
            // Writing 105 into 0x80 gives hundreds 1 and level 5, so the byte becomes 0xC5 with
            // bit 7 kept.
            const int hundreds = (value / 100) % 2;
            const int level = (value % 100) % 16;
            return SetImageByte(frame, offset, (*b & ~0x4F) | (hundreds << 6) | level);
        }
        default:
            return false;
    }
}

std::vector<FieldByteMask> FieldPlaceMask(const FieldPlace& place, int index) {
    // Works from the layout alone: the offsets are not compared with the size of an image.
    const int offset = place.OffsetFor(index);
    if (offset < 0) return {};
    switch (place.kind) {
        case FieldPlaceKind::Byte:
        case FieldPlaceKind::SignedByte:
            return {{offset, 0xFF}};
        case FieldPlaceKind::Bits:
            return {{offset, static_cast<uint8_t>(LowMask(place.hi, place.lo) << place.lo)}};
        case FieldPlaceKind::Be16:
            return {{offset, 0xFF}, {offset + 1, 0xFF}};
        case FieldPlaceKind::ListBit:
            return {{offset + place.hi / 8, static_cast<uint8_t>(0x80u >> (place.hi % 8))}};
        case FieldPlaceKind::LevelCode:
            return {{offset, 0x4F}};
        default:
            return {};
    }
}

// ---- Conditions ----

bool FieldTest::Holds(const CellFrame& frame) const {
    // A function takes precedence, and offset and bit are then not looked at.
    if (fn != nullptr) return fn(frame);
    if (offset < 0) return false;
    const std::optional<int> b = ImageBit(frame, offset, bit);
    // A bit that cannot be read fails the test for both settings of when_set, so "when clear" does
    // not hold for it either.
    return b && (*b != 0) == when_set;
}

// ---- Runner ----

void RunFieldRow(CellFrame& frame, const FieldRow& row) {
    // The header form and the not-applicable form come before the place is read. In both cases
    // nothing is written, and the hooks, the grey test and the refresh request are skipped.
    if (row.header_row && HeaderRowForm(frame)) return;
    if (!row.na.when.Empty() && row.na.when.Holds(frame)) {
        ApplyNotApplicable(frame, row.na);
        return;
    }
    // Handled before the read, because a row that only shows may have no place at all.
    if (row.editor == FieldEditor::Show) {
        if (row.dashes != nullptr) frame.Capsule.Text = row.dashes;
        return;
    }
    const std::optional<int32_t> current = ReadFieldPlace(frame, row.place);
    // Without a readable value the editor is not started, and the rest of the row is skipped as
    // well.
    if (!current) return;
    int32_t value = *current;
    const bool changed = RunEditor(frame, row, &value) == 1;

    // An ImageBit row is left out of the write below, since its editor has already set the bit in
    // the image.
    if (changed || row.write_always) {
        // A write of an unchanged value leaves the bits as they were.
        if (row.editor != FieldEditor::ImageBit) WriteFieldPlace(frame, row.place, value);
    }
    // The order matters for Record rows: mirrors and on_change come before StoreAndReload, so what
    // they put into the record is stored with it. The notice goes out last, when the new value is
    // in place.
    if (changed) {
        for (const FieldPlace& mirror : row.mirrors)
            if (mirror.kind != FieldPlaceKind::None) WriteFieldPlace(frame, mirror, value);
        if (row.on_change != nullptr) row.on_change(frame, row, value);
        if (row.place.kind == FieldPlaceKind::Record) frame.Rec.StoreAndReload();
        if (row.notify) NotifyMemoryChannelWindow(frame.Capsule);
    }
    // Tested after the write, so a change to the very bit the test reads shows its effect in the
    // same call.
    if (!row.grey.Empty() && row.grey.Holds(frame)) Greyed(frame);
    if (row.refresh == FieldRefresh::Always || (row.refresh == FieldRefresh::OnChange && changed))
        frame.RefreshFlags |= row.refresh_bits;
    if (row.after != nullptr) row.after(frame, row, value);
}

void RegisterFieldRows(std::span<const FieldRow> rows) {
    auto& table = RowTable();
    for (const FieldRow& row : rows) {
        if (row.cell_id < 0 || row.cell_id >= kDispatchSize)
            FatalDefect("A field row names a cell id outside the table. (" + std::to_string(row.cell_id) + ")");
        // Registering the very same row again passes; only a different row for the same cell id is
        // a defect.
        if (table[row.cell_id] != nullptr && table[row.cell_id] != &row)
            FatalDefect("A field row was registered twice. (" + std::to_string(row.cell_id) + ")");
        RegisterCellCase(row.cell_id, &FieldRowCase);
        table[row.cell_id] = &row;
    }
}

const FieldRow* FieldRowOf(int cell_id) {
    if (cell_id < 0 || cell_id >= kDispatchSize) return nullptr;
    // Called only for its side effect. RegisterFieldRows goes to RowTable directly instead,
    // because it runs while that table is being filled.
    CellCaseOf(0);  // the table (and with it the rows) is filled on first use
    return RowTable()[cell_id];
}

std::vector<const FieldRow*> AllFieldRows() {
    // Without this, a call made before the first dispatch would find no rows and return an empty
    // list.
    CellCaseOf(0);
    std::vector<const FieldRow*> rows;
    for (const FieldRow* row : RowTable())
        if (row != nullptr) rows.push_back(row);
    return rows;
}

}  // namespace cells
