// The cell sweep: on the pages of the gallery, every edit a user can make on a cell (Space,
// Enter, each item of its chooser, step down, the Delete and Insert row commands, Esc and the
// typed texts of one table) on the initial images and on a filled image (FillEveryList).
// After each edit: no defect exit; the document packs, writes a clone file and reads it back
// equal; the bytes that changed lie inside the places the cell's record, its field-table row
// and the documented side effects name; and an edit that changed the cell's own place shows a
// new text when the cell is drawn again (unless its field is one this model does not store).
//
// The default run is a fixed sample: each case sweeps every fourth page (the case's number
// chooses which), on each page at most 4 cells (a rotation over the page's cells: every column
// of the first, a middle and the last row where rows repeat) and the first, a middle and the
// last item of a chooser. PQ_SWEEP_ALL=1 (scripts/gallery) sweeps every cell of every row of
// every page, every option word, every chooser item; PQ_SWEEP_ALL=pages (scripts/gallery
// --rows-sampled) the same on the first, a middle and the last row of repeating blocks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <set>

#include "cells/fieldtable.h"
#include "common/fatal.h"
#include "image/datCh.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "image/listops.h"
#include "image/pack.h"
#include "platform/popupform.h"
#include "tests/gallery/galleryrig.h"

namespace gallery {
namespace {

constexpr int kSampleStride = 4;
constexpr int kSampleCellsPerPage = 4;

// The typed texts every text cell gets.
const std::vector<std::string>& TypedTexts() {
    static const std::vector<std::string> texts = {"", "0", "-1", "99999999", "abc", ":", "0.0005",
                                                   std::string(200, '7')};
    return texts;
}

// Cells whose field the channel image does not hold in this model: a commit changes the
// record only until it is read again, so the cell shows its old value.
const std::set<std::string>& FieldsNotStored() {
    static const std::set<std::string> names = {"CL_Mch_RxCc", "CL_Mch_TxCc", "CL_Mch_VEXA_MsgTrunking",
                                                "CL_Mch_Encryption_Mode", "CL_Mch_Call_List"};
    return names;
}

// Cells that never show their value: a key shows a mask whatever it holds.
const std::set<std::string>& MaskedCells() {
    static const std::set<std::string> names = {"CL_Digi_Encryption_Key"};
    return names;
}

// ---- Places ----

// Byte ranges [first, end) of the image.
using Ranges = std::vector<std::pair<int, int>>;

bool Inside(const Ranges& ranges, int address) {
    for (const auto& [first, end] : ranges)
        if (address >= first && address < end) return true;
    return false;
}

// The element of the layout's static blocks that holds the address, as a range; the address
// alone when no block holds it.
std::pair<int, int> ElementOf(int address) {
    for (const layout::BlockInfo& b : layout::kBlocks)
        if (address >= b.offset && address < b.offset + b.Length()) {
            const int i = (address - b.offset) / b.size;
            return {b.offset + i * b.size, b.offset + (i + 1) * b.size};
        }
    return {address, address + 1};
}

std::string PlaceName(int address) {
    for (const layout::BlockInfo& b : layout::kBlocks)
        if (address >= b.offset && address < b.offset + b.Length())
            return "block " + std::to_string(b.id) + " element " + std::to_string((address - b.offset) / b.size);
    if (address < layout::kStaticStart) return "radio part";
    return "editor area";
}

// The bytes the record codec writes for (kind, index): the record encoded into an image of
// zeros and into one of 0xFF bytes (both keeping the document's directories and counts); a
// byte that changed in either was written.
Ranges RecordBytes(cmcEeprom& document, int kind, int index) {
    Ranges out;
    if (kind <= 0 || !IsIndexInKindRange(static_cast<ChKind>(kind), index)) return out;
    datCh record(&document);
    record.Decode(static_cast<ChKind>(kind), index);
    cmcEeprom zeros(document), ones(document);
    std::memset(zeros.Bytes(), 0, zeros.Size());
    std::memset(ones.Bytes(), 0xFF, ones.Size());
    // The codecs find a record through the directories and counts: those stay as they are.
    const Ranges kept = {{layout::kCallUsedBits, layout::kCallRecords},
                         {places::kCallListCount, places::kDpmrProfCommonCount + 2},
                         {places::kBankChannelCounts, places::kBankChannelCounts + 16},
                         {places::kBankRptBits, places::kBankRptBits + 1},
                         {places::kBankTypeBBits, places::kBankVexaBits + 1},
                         {places::kBankTypeDBits, places::kBankTypeDBits + 1}};
    for (const auto& [first, end] : kept) {
        std::memcpy(zeros.Bytes() + first, document.Bytes() + first, end - first);
        std::memcpy(ones.Bytes() + first, document.Bytes() + first, end - first);
    }
    const cmcEeprom zeros_before(zeros), ones_before(ones);
    record.Image = &zeros;
    record.Encode(static_cast<ChKind>(kind), index);
    record.Image = &ones;
    record.Encode(static_cast<ChKind>(kind), index);
    for (int a = 0; a < document.Size(); ++a)
        if (zeros.Bytes()[a] != zeros_before.Bytes()[a] || ones.Bytes()[a] != ones_before.Bytes()[a])
            out.push_back(ElementOf(a));
    return out;
}

void AddPlace(Ranges& out, const cells::FieldPlace& place, int index) {
    if (place.kind == cells::FieldPlaceKind::None || place.kind == cells::FieldPlaceKind::Record) return;
    const int at = place.OffsetFor(index);
    if (at >= 0) out.push_back({at, at + std::max(place.Width(), 1)});
}

// Where a cell may write: its record's bytes, its field-table place and mirrors.
struct CellPlaces {
    Ranges own;
    bool known = false;  // the cell has a record or a field place
    bool list = false;   // the record is an entry of a list (typing on a new row adds one)
};

CellPlaces PlacesOf(cmcEeprom& document, const cmcCellObj& cell) {
    CellPlaces p;
    if (cell.Category >= 0 && cell.Category <= 84) {
        const int kind = cells::CategoryRecordKind(cell.Category);
        p.own = RecordBytes(document, kind, cell.Index);
        p.list = kind > 0 && KindRowClear(static_cast<ChKind>(kind));
    }
    if (const cells::FieldRow* row = cells::FieldRowOf(cell.CellId)) {
        AddPlace(p.own, row->place, cell.Index);
        for (const cells::FieldPlace& m : row->mirrors) AddPlace(p.own, m, cell.Index);
    }
    p.known = !p.own.empty();
    // A bank's settings: its type bits, and the channels of the bank, whose records carry the
    // bank's power-save, time-out and squelch-type values.
    if (p.known && cell.Category >= 0 && cell.Category <= 84 && cells::CategoryRecordKind(cell.Category) == kKindBankOp &&
        cell.Index >= 0 && cell.Index < places::kBankCount) {
        for (int bits : {places::kBankRptBits, places::kBankTypeBBits, places::kBankVexaBits, places::kBankTypeDBits})
            p.own.push_back({bits, bits + 1});
        const int first = BankFirstChannel(cell.Index);
        for (int ch = first; ch < first + BankChannelCount(cell.Index) && ch < places::kMaxChannels; ++ch) {
            const Ranges channel = RecordBytes(document, GetChannelKind(), ch);
            p.own.insert(p.own.end(), channel.begin(), channel.end());
        }
    }
    return p;
}

// The call list's first-letter index (28 words), rebuilt whenever a call-list entry is shown.
constexpr int kCallListAlphaIndex = 106852;

// The places the documented side effects of a value edit name: the list and profile counts,
// the bank channel counts, the call-list directory, its first-letter index and its tone side
// tables. A row command
// (or a new entry typed on a list's empty row) shifts its list and fixes references in every
// list: the whole editor part.
Ranges SideEffects(bool row_command) {
    if (row_command) return {{layout::kStaticStart, places::kDocumentSize}};
    return {{places::kCallListCount, places::kDpmrProfCommonCount + 2},
            {places::kBankChannelCounts, places::kBankChannelCounts + 16},
            {layout::kCallUsedBits, layout::kCallRecords},
            {kCallListAlphaIndex, kCallListAlphaIndex + 56},
            {layout::kToneTableTwoTone, layout::kToneTableOther + 12 * 500}};
}

// ---- Edits ----

enum class EditKind { Space, Back, Enter, Pick, Delete, Insert, Esc, Typed };

struct Edit {
    EditKind kind;
    int item = 0;  // Pick: the chooser's item; Typed: the text's place in the table
    std::string Name() const {
        switch (kind) {
            case EditKind::Space: return "Space";
            case EditKind::Back: return "step back";
            case EditKind::Enter: return "Enter";
            case EditKind::Pick: return "chooser item " + std::to_string(item);
            case EditKind::Delete: return "Delete row";
            case EditKind::Insert: return "Insert row";
            case EditKind::Esc: return "Esc";
            case EditKind::Typed: {
                const std::string& t = TypedTexts()[item];
                return "typed \"" + (t.size() > 12 ? t.substr(0, 12) + "...(" + std::to_string(t.size()) + ")" : t) +
                       "\"";
            }
        }
        return {};
    }
};

// The chooser's items: the cells its grid's cursor may stand on.
std::vector<std::pair<int, int>> ChooserItems(TPopupForm* form) {
    std::vector<std::pair<int, int>> items;
    cuiGrid* grid = form ? form->findChild<cuiGrid*>() : nullptr;
    if (!grid) return items;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
            grid->MoveCursorTo(c, r, true, false);
            if (grid->Col() == c && grid->Row() == r && grid->ColWidth(c) > 0 && grid->RowHeight(r) > 0)
                items.push_back({c, r});
        }
    return items;
}

// ---- The sweep of one page ----

struct SweepCounts {
    int cells = 0, edits = 0, accepted = 0, unknown_places = 0;
};

class Sweeper {
public:
    Sweeper(GalleryRig& rig, std::vector<Finding>& findings, bool everything)
        : rig_(rig), findings_(findings), everything_(everything) {}

    // Sweeps the cells of the page; false after a defect exit (the window is no longer a measure).
    bool SweepPage(const std::string& page, int rotation) {
        page_ = page;
        if (!Reopen()) return true;
        cuiSheet* sheet = rig_.Main().CurrentSheet.get();
        cuiGrid* grid = sheet->Grid();
        // The cells: every selectable cell of the rows to sweep.
        std::vector<std::pair<int, int>> cells;
        std::vector<int> rows;
        const int first = grid->FixedRows(), last = grid->RowCount() - 1;
        if (RunEveryRow() || last - first < 12) {
            for (int r = first; r <= last; ++r) rows.push_back(r);
        } else {
            rows = {first, (first + last) / 2, last};
        }
        for (int r : rows)
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
                if (grid->ColWidth(c) > 0 && grid->RowHeight(r) > 0 && Selectable(*grid, c, r) &&
                    !sheet->GetCellAt(c, r).JoinLeft && sheet->GetCellAt(c, r).CellId != cells::kNoCellId)
                    cells.push_back({c, r});
        if (!everything_ && static_cast<int>(cells.size()) > kSampleCellsPerPage) {
            std::vector<std::pair<int, int>> sample;
            const int n = static_cast<int>(cells.size());
            for (int i = 0; i < kSampleCellsPerPage; ++i) sample.push_back(cells[(rotation + i * n / kSampleCellsPerPage) % n]);
            cells = sample;
        }
        for (const auto& [c, r] : cells) {
            const bool going_on = SweepCell(c, r);
            // The long run shows what it finds as it goes (the report follows at the end).
            for (; everything_ && shown_ < findings_.size(); ++shown_) std::cout << "  found: " << findings_[shown_].Text() << std::endl;
            if (!going_on) return false;
        }
        return true;
    }

    SweepCounts counts;

private:
    bool Reopen() {
        if (rig_.Main().CurrentSheet && rig_.Main().CurrentSheet->GetSpec() == page_) return true;
        try {
            if (!rig_.OpenPage(page_)) return false;
        } catch (const FatalDefectError& e) {
            findings_.push_back({"defect", page_, "", std::string("opening: ") + e.what()});
            return false;
        }
        return rig_.Main().CurrentSheet && rig_.Main().CurrentSheet->GetSpec() == page_ && rig_.Main().CurrentSheet->Grid();
    }

    bool SweepCell(int col, int row) {
        if (!Reopen()) return true;
        cuiSheet* sheet = rig_.Main().CurrentSheet.get();
        if (col >= sheet->Grid()->ColCount() || row >= sheet->Grid()->RowCount()) return true;
        const cmcCellObj cell = sheet->GetCellAt(col, row);
        const std::string name = cells::GetCellIdName(cell.CellId);
        ++counts.cells;
        const CellPlaces places = PlacesOf(rig_.Main().Document, cell);
        if (!places.known) ++counts.unknown_places;
        std::vector<Edit> edits = {{EditKind::Space}, {EditKind::Back}, {EditKind::Enter}, {EditKind::Esc}};
        // Chooser items and the in-place editor: found by pressing Enter once.
        bool takes_text = false;
        const int items = ProbeEnter(col, row, takes_text);
        if (items > 0) {
            std::vector<int> picks;
            if (everything_) {
                for (int i = 0; i < items; ++i) picks.push_back(i);
            } else {
                picks = {0, items / 2, items - 1};
                picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
            }
            for (int i : picks) edits.push_back({EditKind::Pick, i});
        }
        if (takes_text)
            for (int t = 0; t < static_cast<int>(TypedTexts().size()); ++t) edits.push_back({EditKind::Typed, t});
        if (cell.GetPopupMenuName()) {
            edits.push_back({EditKind::Insert});
            edits.push_back({EditKind::Delete});
        }
        for (const Edit& edit : edits)
            if (!RunEdit(col, row, cell, name, places, edit)) return false;
        return true;
    }

    // Presses Enter on the cell and answers the items of the chooser it opens (0 without one)
    // and whether it opened the in-place editor; the document is put back as it was.
    int ProbeEnter(int col, int row, bool& takes_text) {
        if (!Reopen()) return 0;
        cuiSheet* sheet = rig_.Main().CurrentSheet.get();
        const std::set<QWidget*> before = TopLevels();
        const cmcEeprom snapshot(rig_.Main().Document);
        int items = 0;
        try {
            ModalCloser closer;
            sheet->SelectCell(col, row);
            sheet->SendKey(col, row, kKeyEnter, 0, nullptr);
            items = static_cast<int>(ChooserItems(OpenChooser()).size());
            takes_text = (rig_.Main().CurrentSheet.get() == sheet && sheet->Editor() && sheet->Editor()->isVisible()) ||
                         PopupTextBox() != nullptr;
        } catch (const FatalDefectError&) {
            // Reported by the Enter edit itself.
        }
        CloseLeftovers(rig_, rig_.Main().CurrentSheet.get() == sheet ? sheet : nullptr, before);
        rig_.Main().Document.Assign(snapshot);  // what Enter did is checked as its own edit
        return items;
    }

    // Runs one edit; false after a defect exit.
    bool RunEdit(int col, int row, const cmcCellObj& cell, const std::string& name, const CellPlaces& places,
                 const Edit& edit) {
        if (!Reopen()) return true;
        cuiSheet* sheet = rig_.Main().CurrentSheet.get();
        if (col >= sheet->Grid()->ColCount() || row >= sheet->Grid()->RowCount()) return true;
        const std::set<QWidget*> before = TopLevels();
        const cmcEeprom snapshot(rig_.Main().Document);
        const bool row_command = edit.kind == EditKind::Delete || edit.kind == EditKind::Insert;
        std::string shown_before;
        bool ran = true;
        const std::string what = edit.Name() + " at row " + std::to_string(row) + " col " + std::to_string(col) +
                                 " index " + std::to_string(cell.Index);
        try {
            shown_before = ShownText(*sheet, col, row);
            ModalCloser closer;
            sheet->SelectCell(col, row);
            switch (edit.kind) {
                case EditKind::Space: sheet->SendKey(col, row, kKeySpace, 0, nullptr); break;
                case EditKind::Back: sheet->SendKey(col, row, kKeyBack, 0, nullptr); break;
                case EditKind::Enter: sheet->SendKey(col, row, kKeyEnter, 0, nullptr); break;
                case EditKind::Esc: sheet->SendKey(col, row, kKeyEsc, 0, nullptr); break;
                case EditKind::Delete: sheet->SendKey(col, row, kKeyNone, kRowDelete, nullptr); break;
                case EditKind::Insert: sheet->SendKey(col, row, kKeyNone, kRowInsert, nullptr); break;
                case EditKind::Pick: {
                    sheet->SendKey(col, row, kKeyEnter, 0, nullptr);
                    TPopupForm* chooser = OpenChooser();
                    const auto items = ChooserItems(chooser);
                    if (edit.item >= static_cast<int>(items.size())) {
                        ran = false;
                        break;
                    }
                    cuiGrid* grid = chooser->findChild<cuiGrid*>();
                    grid->MoveCursorTo(items[edit.item].first, items[edit.item].second, true, true);
                    PressKey(grid, Qt::Key_Return, "\r");
                    break;
                }
                case EditKind::Typed: {
                    sheet->SendKey(col, row, kKeyEnter, 0, nullptr);
                    const QString typed = QString::fromStdString(TypedTexts()[edit.item]);
                    if (QLineEdit* box = PopupTextBox()) {
                        // The pop-up text editor: the text typed into its box, Enter commits.
                        box->setText(typed);
                        PressKey(box, Qt::Key_Return, "\r");
                        break;
                    }
                    if (rig_.Main().CurrentSheet.get() != sheet || !sheet->Editor() || !sheet->Editor()->isVisible()) {
                        ran = false;  // the cell takes no text
                        break;
                    }
                    sheet->Editor()->setPlainText(typed);
                    sheet->EndInPlaceEdit();
                    break;
                }
            }
            rig_.Deliver();
        } catch (const FatalDefectError& e) {
            findings_.push_back({"defect", page_, name, what + ": " + e.what()});
            return false;
        }
        const bool same_sheet = rig_.Main().CurrentSheet.get() == sheet && sheet->GetSpec() == page_;
        CloseLeftovers(rig_, same_sheet ? sheet : nullptr, before);
        if (!ran) return true;
        ++counts.edits;
        // The bytes that changed.
        const cmcEeprom& now = rig_.Main().Document;
        // A list that grew or shrank (its count changed: a new entry typed on the empty row, a
        // bank's channel count set) shifts and fixes references like a row command.
        const Ranges count_places = {{places::kCallListCount, places::kDpmrProfCommonCount + 2},
                                     {places::kBankChannelCounts, places::kBankChannelCounts + 16},
                                     {places::kRptListCounts, places::kRptListCounts + 8},
                                     {places::kVexaListCounts, places::kVexaListCounts + 8},
                                     {layout::kCallUsedBits, layout::kCallRecords}};
        bool list_changed = false;
        for (const auto& [first, end] : count_places)
            if (std::memcmp(now.Bytes() + first, snapshot.Bytes() + first, end - first) != 0) list_changed = true;
        const Ranges side = SideEffects(row_command || list_changed);
        bool own_changed = false, changed = false, radio_changed = false;
        std::set<std::string> outside;
        for (int a = 0; a < now.Size(); ++a) {
            if (now.Bytes()[a] == snapshot.Bytes()[a]) continue;
            changed = true;
            if (Inside(places.own, a)) {
                own_changed = true;
                continue;
            }
            if (a < layout::kStaticStart) {
                radio_changed = true;  // judged below: a repack of the document is a side effect
                continue;
            }
            if (Inside(side, a)) continue;
            if (!places.known) continue;  // a cell without a known place may write the editor part
            outside.insert(PlaceName(a) + " (byte " + std::to_string(a) + ": " + std::to_string(snapshot.Bytes()[a]) +
                           "->" + std::to_string(now.Bytes()[a]) + ")");
        }
        // The row commands and new entries repack the document; any other edit leaves the radio
        // part as it was (but for the cell's own places in the header), or changes it only to
        // what packing the document gives.
        if (radio_changed && !row_command && !list_changed && !IsRepacked(now, places.own)) {
            std::string bytes;
            int shown = 0;
            for (int a = 0; a < layout::kStaticStart && shown < 8; ++a)
                if (now.Bytes()[a] != snapshot.Bytes()[a]) {
                    bytes += " " + std::to_string(a);
                    ++shown;
                }
            outside.insert("radio part, not a repack of the document (bytes" + bytes + ")");
        }
        if (changed) ++counts.accepted;
        if (!outside.empty()) {
            std::string list;
            for (const std::string& o : outside) list += (list.empty() ? "" : ", ") + o;
            if (list.size() > 300) list = list.substr(0, 300) + "...";
            findings_.push_back({"outside", page_, name, what + " wrote " + list});
        }
        // The document still packs, writes a clone file and reads it back equal.
        if (changed) CheckCloneRoundTrip(name, what);
        // A value edit that changed the cell's own place shows a new text.
        // (Typing an empty text clears the value: it may show as the old one did.)
        const bool typed_empty = edit.kind == EditKind::Typed && TypedTexts()[edit.item].empty();
        if (own_changed && !row_command && !list_changed && !typed_empty && same_sheet && !FieldsNotStored().count(name) && !MaskedCells().count(name) &&
            col < sheet->Grid()->ColCount() && row < sheet->Grid()->RowCount() &&
            sheet->GetCellAt(col, row).CellId == cell.CellId) {
            std::string shown_after;
            try {
                shown_after = ShownText(*sheet, col, row);
            } catch (const FatalDefectError& e) {
                findings_.push_back({"defect", page_, name, what + ": redrawing: " + e.what()});
                return false;
            }
            if (shown_after == shown_before) {
                std::string bytes;
                int listed = 0;
                for (int a = 0; a < now.Size() && listed < 6; ++a)
                    if (now.Bytes()[a] != snapshot.Bytes()[a] && Inside(places.own, a)) {
                        bytes += " " + std::to_string(a) + ":" + std::to_string(snapshot.Bytes()[a]) + "->" +
                                 std::to_string(now.Bytes()[a]);
                        ++listed;
                    }
                findings_.push_back(
                    {"not-shown", page_, name, what + ": still shows \"" + shown_after + "\" (bytes" + bytes + ")"});
            }
        }
        return true;
    }

    // Whether the radio part of the document is what packing its editor part gives.
    // (The cell's own places in the header are left out.)
    static bool IsRepacked(const cmcEeprom& document, const Ranges& own) {
        cmcEeprom packed(document);
        pack::PackImage(packed, pack::HostPackContext());
        for (int a = 0; a < layout::kStaticStart; ++a)
            if (packed.Bytes()[a] != document.Bytes()[a] && !Inside(own, a)) return false;
        return true;
    }

    void CheckCloneRoundTrip(const std::string& name, const std::string& what) {
        indMain& main = rig_.Main();
        cmcEeprom working(main.Document);
        main.ConvertImageForFile(working, 1);
        const int packed = pack::PackImage(working, pack::HostPackContext());
        if (packed != 0) {
            findings_.push_back({"pack", page_, name, what + ": packing answered " + std::to_string(packed)});
            return;
        }
        cmcKpdFile writer;
        main.SetUpCloneFile(writer, &working);
        const std::string text = writer.WriteBytes("sweep.kpd", main.NewAddressRanges(2));
        cmcEeprom read;
        read.SetSize(working.Size());
        cmcKpdFile reader;
        main.SetUpCloneFile(reader, &read);
        const int result = reader.ReadBytes(text, "sweep.kpd", nullptr);
        if (result != kKpdOk) {
            findings_.push_back({"clone-file", page_, name, what + ": reading back answered " + std::to_string(result)});
            return;
        }
        for (int a = 0; a <= layout::kRadioLast; ++a)
            if (read.Bytes()[a] != working.Bytes()[a]) {
                findings_.push_back({"clone-file", page_, name, what + ": byte " + std::to_string(a) + " differs"});
                return;
            }
    }

    GalleryRig& rig_;
    std::vector<Finding>& findings_;
    bool everything_;
    size_t shown_ = 0;
    std::string page_;
};

struct SweepCase {
    int image;
    bool filled;
    int word;
};

std::vector<SweepCase> Cases() {
    std::vector<SweepCase> cases;
    const int all_on = 1;  // kOptionWords: every option, so the most cells show
    if (RunEverything()) {
        for (int i = 0; i < static_cast<int>(std::size(kInitialImages)); ++i)
            for (bool filled : {false, true})
                for (int w = 0; w < static_cast<int>(std::size(kOptionWords)); ++w) cases.push_back({i, filled, w});
        return cases;
    }
    for (int i = 0; i < static_cast<int>(std::size(kInitialImages)); ++i)
        for (bool filled : {false, true}) cases.push_back({i, filled, all_on});
    return cases;
}

std::string CaseName(const SweepCase& c) {
    return std::string(kInitialImages[c.image].name) + (c.filled ? "_filled_" : "_initial_") + kOptionWords[c.word].name;
}


void PrintTo(const SweepCase& c, std::ostream* out) { *out << CaseName(c); }

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, EveryEditKeepsTheDocumentSound) {
    const SweepCase c = GetParam();
    const bool everything = RunEverything();
    const int number = c.image * 2 + (c.filled ? 1 : 0);
    std::vector<Finding> findings;
    GalleryRig rig(kInitialImages[c.image], kOptionWords[c.word].word, false);
    if (c.filled) FillEveryList(rig);
    else rig.GiveBanksChannels(2);
    const std::vector<std::string> names = rig.PageNames();
    ASSERT_FALSE(names.empty());
    Sweeper sweeper(rig, findings, everything);
    int pages = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!everything && (static_cast<int>(i) + number) % kSampleStride != 0) continue;
        ++pages;
        if (everything) std::cout << CaseName(c) << ": " << names[i] << std::endl;  // progress of the long run
        if (!sweeper.SweepPage(names[i], static_cast<int>(i))) break;
    }
    std::cout << CaseName(c) << ": " << pages << " pages, " << sweeper.counts.cells << " cells ("
              << sweeper.counts.unknown_places << " without a known place), " << sweeper.counts.edits << " edits, "
              << sweeper.counts.accepted << " changed the document\n";
    ReportFindings(findings);
}

INSTANTIATE_TEST_SUITE_P(Cells, Sweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return CaseName(info.param); });

}  // namespace
}  // namespace gallery
