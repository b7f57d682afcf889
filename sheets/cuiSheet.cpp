/*
 * Turns text tables into a grid of cells and shows it in a window or measures it for a printer.
 * Show builds the controls from the style text, then fills the grid in two passes. The first pass
 * runs the directives, counts columns and notes in row_attrs_ which table line feeds which grid
 * row. The second pass parses those lines into cells_, fits the sizes, applies remembered column
 * widths and hides columns. The second pass relies on the counts the first has given the grid, so
 * the two must run in that order.
 */
#include "sheets/cuiSheet.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPaintDevice>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cells/cellvocab.h"
#include "cells/editsupport.h"
#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "common/indEnviron.h"
#include "common/measuretext.h"
#include "common/qtfontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/listops.h"
#include "platform/panel.h"
#include "platform/workarea.h"

namespace {

// Names the table whose lines read key:group. Sheets listed with the same group share one set of
// stored widths.
constexpr char kWidthList[] = "GI_CellWidthRegList";
// Rows a count that no list bounds may ask for (the trunk-system list has a fixed answer).
constexpr int kOtherLoopCapacity = 1000;

// The pattern must take exactly one int. Text beyond 63 characters is cut off by snprintf.
std::string Format(const char* pattern, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The value of a style item: the text after its first '='; "" when there is none.
std::string_view ItemValue(std::string_view item) {
    // Splits at the first '=', so a value may itself contain one: A=b=c gives b=c.
    const size_t eq = item.find('=');
    return eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
}

// The range of indices of a record kind, as a capacity.
int KindCapacity(ChKind kind) {
    // Both ends count, so indices 0 to 9 give 10. The floor of 1 keeps an empty range usable as an
    // upper limit for a loop.
    return std::max(1, LookupKindMaxIndex(kind) - LookupKindMinIndex(kind) + 1);
}

// ResetColWidthKeys composes the same path in two parts for its delete call. The two must stay
// alike, or a reset would leave the stored widths in place.
std::string ColWidthKeyPath(const std::string& group) {
    return Environ()->UserKey() + "\\Display\\" + group + "\\colwidth";
}

// Calls `fn` with (key, group) of every usable line of the width list.
template <typename Fn>
void ForEachWidthLine(cmcGTex& texts, Fn fn) {
    for (int n = 0;; ++n) {
        const std::string line = LookupText(texts, kWidthList, n);
        // An empty line ends the list as '#' does, so entries placed after a gap are not reached.
        if (line.empty() || line[0] == '#') return;
        const size_t colon = line.find(':');
        // A line without a colon also ends the walk; it is not passed over.
        if (colon == std::string::npos) return;
        // A true result from fn stops the walk, and false asks for the next line.
        if (fn(std::string_view(line).substr(0, colon), std::string_view(line).substr(colon + 1))) return;
    }
}

}  // namespace

// Stores the settings and joins the event hub, but creates no controls; those come with Show. The
// start cell id and index are used there if no valid start position was given.
cuiSheet::cuiSheet(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index,
                   cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : owner_(owner), texts_(&texts), key_(key), images_(images), start_cell_id_(start_cell_id),
      start_index_(start_index), sheet_ref_(key) {
    // The capsule is copied, so the caller's object need not outlive this call.
    if (capsule) {
        origin_capsule_ = std::make_unique<cmcCellCapsule>();
        origin_capsule_->CopyFrom(*capsule);
    }
    hub_ = &TheEvMan();
    // The hub holds a raw pointer to this object, so the destructor must withdraw the same
    // function and pointer pair.
    hub_->AddListener(&cuiSheet::OnEventThunk, this);
    UpdateSelectionColors();
}

cuiSheet::~cuiSheet() {
    *alive_ = false;
    ReleaseInteraction();
    // Unregistered before the WindowClosed event below is sent, so the half-destroyed sheet does
    // not receive its own message.
    if (hub_) hub_->RemoveListener(&cuiSheet::OnEventThunk, this);
    // Must run while the grid and cells still exist, since the widths are read from them. Print,
    // chooser and plain-layout sheets leave the stored widths alone.
    if (!printer_ && !(flags_ & kChooser) && !plain_layout_ && grid_) SaveColWidths();
    // Pop-ups opened over the grid close before the grid goes.
    if (hub_ && grid_) hub_->Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(grid_.data()));
    delete title_panel_;
    delete grid_panel_;  // with the grid and its pop-up menu
    delete page_panel_;  // with the page tree
}

std::string cuiSheet::SetParam(std::string_view text) {
    param_ = std::string(text);
    return *param_;
}

std::string cuiSheet::SetSpec(std::string_view sheet_ref) {
    sheet_ref_ = std::string(sheet_ref);
    return sheet_ref_;
}

int cuiSheet::RunCellHandler(cmcCellCapsule& capsule, int notify) {
    // The default is picked only while no handler is set, from the cell active at that moment.
    // Moving to another cell later does not replace it here.
    if (!handler_) handler_ = DefaultSheetCellHandler(*active_cell_);
    return handler_(capsule, notify);
}

void cuiSheet::SetChooserMode(bool on) {
    // Only the chooser bit changes. The casts are needed because the bit operators widen uint8_t
    // to int.
    flags_ = on ? uint8_t(flags_ | kChooser) : uint8_t(flags_ & ~kChooser);
}

// Takes effect in Show, so it must be called before it. The values are stored unchecked; Show
// tests them against the finished grid.
void cuiSheet::SetStartCell(int col, int row, int left_col, int top_row) {
    start_col_ = col;
    start_row_ = row;
    start_left_col_ = left_col;
    start_top_row_ = top_row;
}

// Yields the four values in the order SetStartCell takes them, so a place can be carried over to a
// rebuilt sheet. Without a grid the result is a default GridPlace.
cuiSheet::GridPlace cuiSheet::CurrentGridPlace() const {
    if (!grid_) return {};
    return {grid_->Col(), grid_->Row(), grid_->LeftCol(), grid_->TopRow()};
}

// Asks the grid, then the owner, then the primary screen, and settles for 96 when there is none.
// The result is at least 1 because callers divide by it.
int cuiSheet::ScreenDpiY() const {
    if (grid_) return std::max(1, grid_->logicalDpiY());
    if (owner_) return std::max(1, owner_->logicalDpiY());
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max(1, int(screen->logicalDotsPerInchY())) : 96;
}

void cuiSheet::SetPrinter(QPaintDevice* printer) {
    printer_ = printer;
    // Both operands are ints, so the scale is a whole number: 600 over 96 gives 6.0. BuildCells
    // derives its default cell size from the same quotient.
    if (printer) print_scale_ = double(printer->logicalDpiY() / ScreenDpiY());
}

// Cells keep a scale of 1 for a preview. The bitmap serves for measuring only once draw_on_bitmap_
// is set as well; until then MeasuringDevice answers with the printer.
void cuiSheet::SetPreviewTarget(QPaintDevice* printer, QImage* bitmap) {
    printer_ = printer;
    preview_bitmap_ = bitmap;
    print_scale_ = 1.0;
}

// Text must be measured on the device it will be drawn on, or the fitted sizes will not match the
// output. With neither bitmap nor printer the answer is the grid, which is null before
// CreateControls.
QPaintDevice* cuiSheet::MeasuringDevice() const {
    if (draw_on_bitmap_ && printer_ && preview_bitmap_ && !plain_layout_) return preview_bitmap_;
    if (printer_) return printer_;
    return grid_;
}

// ---- Show and the controls ----

void cuiSheet::Show() {
    if (!handler_) handler_ = DefaultSheetCellHandler(*active_cell_);
    // Stays set while the controls are made and the start cell is chosen, and is cleared before
    // the repaint, menu and help steps.
    building_ = 1;
    CreateControls();
    const int cols = grid_->ColCount(), rows = grid_->RowCount();
    // One value outside the grid discards the whole stored place: row 12 in a grid of 10 rows sets
    // column and row to -1, and the search by cell id below gets its turn.
    if (start_col_ >= cols || start_row_ >= rows || start_left_col_ >= cols || start_top_row_ >= rows) {
        start_col_ = -1;
        start_row_ = -1;
    }
    if (start_col_ >= 0 && start_row_ >= 0) {
        // A stored place inside the grid that is no longer selectable leaves the cursor where
        // CreateControls put it; the search by id is not tried then.
        if (IsSelectable(start_col_, start_row_)) {
            // Scrolling is restored only in a direction where the cells fill the view. A grid that
            // fits keeps its first column and row in sight.
            if (grid_->GridWidth() >= grid_->ClientWidth()) grid_->SetLeftCol(start_left_col_);
            if (grid_->GridHeight() >= grid_->ClientHeight()) grid_->SetTopRow(start_top_row_);
            PlaceCursor(start_col_, start_row_);
        }
    } else if (start_cell_id_ != 0) {
        // Searches row by row, and the first selectable cell with both the id and the index wins.
        // Both loops test the flag, as a break would leave just the inner one.
        bool found = false;
        for (int r = 0; r < rows && !found; ++r)
            for (int c = 0; c < cols && !found; ++c) {
                const cmcCellObj& cell = GetCellAt(c, r);
                if (cell.Selectable && cell.CellId == start_cell_id_ && cell.Index == start_index_) {
                    SelectCell(c, r);
                    found = true;
                }
            }
    }
    // If the cursor still rests on a cell that cannot be selected, the sheet offers nothing to
    // edit, so the grid takes no keyboard or mouse input.
    if (!IsSelectable(grid_->Col(), grid_->Row())) grid_->setEnabled(false);
    building_ = 0;
    grid_->viewport()->update();
    UpdatePopupMenu(grid_->Col(), grid_->Row(), false);
    if (!(Environ() && Environ()->View.MchSheetOpening == 1)) {
        PostCellHelp(grid_->Col(), grid_->Row());
        PostCellMemo(grid_->Col(), grid_->Row());
    }
    struct Opened {
        const char* key;
        int code;
        int a;
    };
    // The numbers 53 to 63 are the same record kinds that the loop table in ApplyCellsDirective
    // uses for these profiles. A changed kind must be changed in both places.
    static const Opened kOpened[] = {
        {"GI_Sheet_Sel_MenuCateList", ev::SheetShown, 0},
        {"GI_Sheet_CallList", ev::CallListTitle, 0},
        {"GI_Sheet_Profile_Digital_Conv", ev::ProfileTitle, 53},
        {"GI_Sheet_Profile_Digital_SST", ev::ProfileTitle, 54},
        {"GI_Sheet_Profile_Digital_MST", ev::ProfileTitle, 55},
        {"GI_Sheet_Profile_dPMR_Common", ev::ProfileTitle, 56},
        {"GI_Sheet_Profile_Analog_Signaling", ev::ProfileTitle, 59},
        {"GI_Sheet_Profile_Analog_Common", ev::ProfileTitle, 60},
        {"GI_Sheet_Profile_Analog_2Tone", ev::ProfileTitle, 61},
        {"GI_Sheet_Profile_Analog_5Tone", ev::ProfileTitle, 62},
        {"GI_Sheet_Profile_Analog_MSK", ev::ProfileTitle, 63},
    };
    // Keys are compared whole, so at most one event goes out, and sheets not listed here send
    // none.
    for (const Opened& o : kOpened)
        if (key_ == o.key) {
            hub_->Send(o.code, o.a, 0);
            break;
        }
    if (key_ == "GI_Sheet_Memory_CH_Top" || key_ == "GI_Sheet_TreeTop" || key_ == "GI_Sheet_Trunk_Top" ||
        key_ == "GI_Sheet_Menu_Top")
        BuildPageTree();
}

void cuiSheet::CreateControls() {
    // Read first because the style decides whether there is a title, how many rows and columns are
    // fixed and whether columns can be resized, all of which are used below.
    const std::string style = LookupText(*texts_, key_ + "_Style", 0);
    ForEachParenItem(style, [this](std::string_view item) { ApplyStyleItem(item); });

    // Without a TitleString item the panel and label stay uncreated, which is why later code tests
    // them before use.
    if (title_) {
        title_panel_ = new TPanel(owner_);
        title_panel_->hide();
        title_panel_->SetBevel(TBevel::Lowered, 2);
        title_label_ = new QLabel(title_panel_);
        title_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title_label_->setTextFormat(Qt::PlainText);
        if (title_font_) title_label_->setFont(ToQFont(*title_font_));
        title_label_->setText(QString::fromStdString(*title_));
        // A label does not paint its own background by default, so the Window colour set below
        // would not show without this.
        title_label_->setAutoFillBackground(true);
        QPalette palette = title_label_->palette();
        palette.setColor(QPalette::Window, ToQColor(title_color_));
        title_label_->setPalette(palette);
        SetControlAlign(title_label_, TAlign::Client);
        int w = 0, h = 0;
        // The panel height follows the measured text, so a title of two lines gets room for both,
        // plus the bevel and 8 pixels.
        MeasureTextLines(title_label_->fontMetrics(), *title_, &w, &h);
        title_panel_->resize(title_panel_->width(), h + title_panel_->BevelWidth() + 8);
        SetControlAlign(title_panel_, TAlign::Top);
    }

    grid_panel_ = new TPanel(owner_);
    grid_panel_->hide();
    if (flags_ & kChooser) {
        grid_panel_->SetBevel(TBevel::Raised, 1);
        grid_panel_->SetBorderWidth(2);
    } else if (Environ() && Environ()->View.SheetOpening == 1) {
        grid_panel_->SetBevel(TBevel::None, 0);
        grid_panel_->SetSingleBorder(true);
        grid_panel_->SetBorderWidth(0);
    } else {
        grid_panel_->SetBevel(TBevel::Lowered, 2);
    }
    SetControlAlign(grid_panel_, TAlign::Client);
    if (owner_) KeepChildrenAligned(owner_);

    grid_ = new cuiGrid(grid_panel_);
    grid_->setFrameShape(QFrame::NoFrame);
    SetControlAlign(grid_, TAlign::Client);

    // Needs the grid, whose counts it sets, and must precede the fixed rows and columns, which are
    // limited by those counts.
    BuildCells();

    grid_->SetOptions(go::kThumbTracking | ((flags_ & kColSizing) ? go::kColSizing : 0u));
    // At least one column and one row stay scrollable: three fixed columns asked of a grid of two
    // become one. MeasureCells has made sure that neither count is zero.
    grid_->SetFixedCols(std::min(fixed_cols_, grid_->ColCount() - 1));
    grid_->SetFixedRows(std::min(fixed_rows_, grid_->RowCount() - 1));
    grid_->SetScrollBars(GridScrollBars::Both);

    popup_menu_ = new QMenu(grid_);
    grid_->SetPopupMenu(popup_menu_);
    grid_->SetAutoPopup(false);

    // Connected after BuildCells, because looking up a cell before cells_ is filled ends in
    // FatalDefect.
    grid_->OnSelectCell = [this](cuiGrid& grid, int col, int row, bool& allowed) {
        OnSelectCell(grid, col, row, allowed);
    };
    grid_->SetTimedScrollHandler([this](unsigned directions) { OnGridTimedScroll(directions); });
    ConnectGridEvents();

    PlaceCursor(0, 0);
    MoveBy(0, 1);
    MoveBy(0, -1);
    MoveBy(1, 0);
    MoveBy(-1, 0);

    if (title_panel_) title_panel_->show();
    grid_panel_->show();
}

void cuiSheet::BuildCells() {
    // The basic cell comes first, since both passes hand it to the parser along with each cell
    // definition.
    LoadBasicCell();
    const std::string name = key_ + "_Cells";
    MeasureCells(name);
    // Cleared before the resize so that a rebuild starts with fresh cells and keeps no content or
    // flags of the earlier layout.
    cells_.clear();
    cells_cols_ = grid_->ColCount();
    // Storage may reach below the visible grid. With 10 rows shown and prepared_rows_ at 50,
    // GrowPreparedRows can later reveal 40 more without moving the cells.
    cells_rows_ = std::max(grid_->RowCount(), prepared_rows_);
    cells_.resize(static_cast<size_t>(cells_cols_) * static_cast<size_t>(cells_rows_));
    int unit = 1;
    // Defaults start at one screen pixel in device units, for example 6 at 600 over 96 dpi.
    // Fitting only ever enlarges a size, so a large default would hide the measured one.
    if (printer_ && !draw_on_bitmap_) unit = std::max(1, printer_->logicalDpiY() / ScreenDpiY());
    grid_->SetDefaultColWidth(unit);
    grid_->SetDefaultRowHeight(unit);
    // Both start one past the end and are lowered by AssignCells. A sheet with no selectable cell
    // leaves them equal to the counts.
    first_sel_col_ = grid_->ColCount();
    first_sel_row_ = grid_->RowCount();
    AssignCells(name);
}

void cuiSheet::LoadBasicCell() {
    std::string text = LookupText(*texts_, key_ + "_BasicCell", 0);
    // A set print height is passed as a plain number; otherwise the size is marked as a
    // percentage, so 120 appends {(Font=,,,%120,,,)}. The doubled percent sign in the pattern
    // yields the single one.
    if (print_font_height_ != 0)
        text += Format("{(Font=,,,%d,,,)}", print_font_height_);
    else
        text += Format("{(Font=,,,%%%d,,,)}", Environ() ? Environ()->FontSizePercentage : 100);
    // SaveColWidths compares this with the current setting and declines to store widths measured
    // at another size.
    measured_font_size_ = Environ() ? Environ()->FontSizePercentage : 100;
    if (printer_ && print_font_ratio_ != 100) text += Format("{(Font=,,,%%%d,,,)}", print_font_ratio_);
    basic_cell_ = std::make_unique<cmcCellObj>();
    ParseCellDefinition(*basic_cell_, text, nullptr, nullptr);
    if (grid_) grid_->SetColor(ToQColor(basic_cell_->Color));
    if (grid_panel_ && basic_cell_->Font) grid_panel_->setFont(ToQFont(*basic_cell_->Font));
}

// ---- Reading the description ----

void cuiSheet::AppendRow(int line, int select) {
    // The attribute entry must exist before it is written. With list_rows_ set only the line
    // changes, so flags cleared through ClearRowSelectFlag survive; otherwise the whole entry is
    // replaced.
    row_attrs_.Grow(rows_built_);
    if (list_rows_)
        row_attrs_[rows_built_].line = line;
    else
        row_attrs_[rows_built_] = {line, static_cast<uint32_t>(select ? 1 : 0)};
    ++rows_built_;
}

void cuiSheet::MeasureCells(const std::string& name) {
    loop_start_ = loop_end_ = loop_count_ = -1;
    cols_built_ = 0;
    rows_built_ = 0;
    if (!list_rows_) select_on_ = 1;
    body_rows_ = 0;
    for (int n = 0;; ++n) {
        line_no_ = n;
        const std::string line = LookupText(*texts_, name, n);
        // This mark is the only end of the table, so every table needs one. An empty line does not
        // stop the reading; it becomes a row without cells of its own.
        if (!line.empty() && line[0] == '#') break;
        // Skipped lines count whether they hold cells or directives. The end mark is tested
        // earlier, so a large skip cannot run past the table.
        if (skip_lines_ > 0) {
            --skip_lines_;
            continue;
        }
        if (!line.empty() && line[0] == ':') {
            // A line may hold several directives. They are applied in order, and a loop is
            // unrolled only after the last of them.
            ForEachParenItem(std::string_view(line).substr(1),
                             [this](std::string_view directive) { ApplyCellsDirective(directive); });
            if (loop_start_ >= 0 && loop_end_ >= 0) {
                // A count below 1 keeps the body once; the marks are cleared either way so a
                // later loop still repeats its body.
                for (int copy = 1; copy < loop_count_; ++copy)
                    for (int i = 0; i < body_rows_; ++i) AppendRow(loop_start_ + 1 + i, select_on_);
                loop_start_ = loop_end_ = loop_count_ = -1;
                body_rows_ = 0;
            }
            continue;
        }
        int k = 0;
        bool hidden = false;
        if (!line.empty()) {
            // The line is parsed into one scratch cell, definition after definition, merely to
            // count columns and test for the model. The lasting cells are parsed again in
            // AssignCells.
            cmcCellObj scratch;
            std::string_view rest = line;
            do {
                rest = ParseCellDefinition(scratch, rest, loop_counters_.get(), basic_cell_.get());
                ++k;
            } while (!rest.empty());
            scratch.LoopCounters = nullptr;
            hidden = !list_rows_ && IsCellHiddenByModel(scratch);
        }
        if (hidden) continue;
        cols_built_ = std::max(cols_built_, k);
        AppendRow(n, select_on_);
        // Counts the rows since the loop's start mark. Rows outside a loop reset it to 0, so they
        // are not repeated with the next body.
        body_rows_ = (loop_start_ >= 0 && loop_end_ < 0) ? body_rows_ + 1 : 0;
    }
    // Later code subtracts 1 from both counts and reads row 0, so an empty sheet is refused here.
    if (cols_built_ == 0 || rows_built_ == 0) FatalDefect("Illegal Cell assign");
    grid_->SetColCount(cols_built_);
    grid_->SetRowCount(rows_built_);
}

// May name a row that is not built yet, as the storage grows to fit. Bit 0 is the one AssignCells
// reads to let a row join a multiple selection.
void cuiSheet::ClearRowSelectFlag(int row) {
    if (row < 0) return;
    row_attrs_.Grow(row);
    row_attrs_[row].flags &= ~1u;
}

void cuiSheet::StartLoop(int64_t count, int capacity) {
    loop_start_ = line_no_;
    // The 64-bit count allows sums of two lists without overflow before it is limited here: 1500
    // with a capacity of 1000 becomes 1000. Zero and negative counts pass through, and
    // MeasureCells then keeps the body once.
    loop_count_ = static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, std::max(1, capacity)));
}

// Handles one directive by its opening word, and the first match wins. Directives work through
// shared state that MeasureCells reads afterwards: skip_lines_, the loop marks and select_on_.
void cuiSheet::ApplyCellsDirective(std::string_view d) {
    bool has_number = false;
    const int32_t n = DirectiveNumber(d, &has_number);
    // A directive without a number skips nothing, even when its condition fails.
    auto skip = [&] {
        if (has_number) skip_lines_ = n;
    };
    if (BeginsWith(d, "Only_NFont") || BeginsWith(d, "Only_TFont")) {
        uint8_t b = 0;
        // Without a document image the byte counts as 0, so Only_NFont skips its lines and
        // Only_TFont keeps them. A directive that does not skip here runs on to the row condition
        // test at the end.
        if (const cmcEeprom* image = DocumentImageOrNull()) b = image->TryGetByte(106645).value_or(0);
        const bool set = (b & 4) != 0;
        if (BeginsWith(d, "Only_NFont") ? !set : set) {
            skip();
            return;
        }
    }
    if (BeginsWith(d, "Never")) {
        skip();
        return;
    }
    struct NamedLoop {
        const char* keyword;
        int kind;  // list kind; -1 trunk systems, -2/-3/-4 the dPMR call-list filters
        int extra;
        bool profile;
    };
    // Matching is by prefix in table order, so a longer keyword must stand before its shorter
    // form. With DigiPro_Conv ahead of DigiPro_ConvN, the latter would lose its extra row.
    static const NamedLoop kLoops[] = {
        {"Ind List", 20, 0, false},
        {"TrunkSystem List", -1, 1, false},
        {"LoopFrom CallList_dPMR_Ind", -2, 0, false},
        {"LoopFrom CallList_dPMR_Tg", -3, 0, false},
        {"LoopFrom CallList_dPMR", -4, 0, false},
        {"LoopFrom CallList", 3, 0, false},
        {"LoopFrom DigiPro_ConvN", 53, 1, true},
        {"LoopFrom DigiPro_Conv", 53, 0, true},
        {"LoopFrom DigiPro_SstN", 54, 1, true},
        {"LoopFrom DigiPro_Sst", 54, 0, true},
        {"LoopFrom DigiPro_MstN", 55, 1, true},
        {"LoopFrom DigiPro_Mst", 55, 0, true},
        {"LoopFrom DpmrPro_ComN", 56, 1, true},
        {"LoopFrom DpmrPro_Com", 56, 0, true},
        {"LoopFrom DpmrPro_Conv", 57, 0, true},
        {"LoopFrom DpmrPro_Trunk", 58, 0, true},
        {"LoopFrom AnaPro_ComN", 60, 1, true},
        {"LoopFrom AnaPro_Sig", 59, 0, true},
        {"LoopFrom AnaPro_Com", 60, 0, true},
        {"LoopFrom AnaPro_2TN", 61, 1, true},
        {"LoopFrom AnaPro_2T", 61, 0, true},
        {"LoopFrom AnaPro_5TN", 62, 1, true},
        {"LoopFrom AnaPro_5T", 62, 0, true},
        {"LoopFrom AnaPro_MskN", 63, 1, true},
        {"LoopFrom AnaPro_Msk", 63, 0, true},
    };
    for (const NamedLoop& loop : kLoops) {
        if (!BeginsWith(d, loop.keyword)) continue;
        int64_t count = 0;
        int capacity = kOtherLoopCapacity;
        if (loop.profile) {
            // The extra row raises count and capacity alike: four profiles under a keyword ending
            // in N give five rows, and a full list still has room for its additional one.
            count = int64_t(GetProfileCount(ChKind(loop.kind))) + loop.extra;
            capacity = ProfileCapacity(ChKind(loop.kind)) + loop.extra;
        } else if (loop.kind == 3 || loop.kind <= -2) {
            // Kind 3 counts the call list itself, while -2 and -3 count its two filtered parts and
            // -4 their sum, widened to 64 bits before the addition.
            count = loop.kind == 3    ? GetListCount(ChKind(3))
                    : loop.kind == -2 ? CountCallListInd()
                    : loop.kind == -3 ? CountCallListTg()
                                      : int64_t(CountCallListInd()) + CountCallListTg();
            capacity = places::kCallListCapacity;
        } else if (loop.kind == -1) {
            count = int64_t(TrunkSysRegCount()) + loop.extra;
        } else {
            count = GetListCount(ChKind(loop.kind));
            capacity = KindCapacity(ChKind(loop.kind));
        }
        StartLoop(count, capacity);
        return;
    }
    if (BeginsWith(d, "End")) {
        EndLoop();
        return;
    }
    if (BeginsWith(d, "LoopFrom")) {
        // A literal count comes from the table and not from a list, so just the lower bound of 1
        // matters. Without a number no loop begins.
        if (has_number) StartLoop(std::max<int32_t>(1, n), INT32_MAX);
        return;
    }
    if (BeginsWith(d, "LoopTo")) {
        EndLoop();
        return;
    }
    if (BeginsWith(d, "SelectON")) {
        // Holds for the rows appended from here on, until SelectOFF. It affects cells only when
        // multi_select_ is on.
        select_on_ = 1;
        return;
    }
    if (BeginsWith(d, "SelectOFF")) {
        select_on_ = 0;
        return;
    }
    // Whatever no keyword above has claimed is treated as a row condition.
    if (IsRowConditionSkipped(d, CurrentRowConditionInputs())) skip();
}

// Runs once for each item of the style text, so an item that is absent leaves its field at the
// value it had.
void cuiSheet::ApplyStyleItem(std::string_view item) {
    const std::string_view value = ItemValue(item);
    if (BeginsWith(item, "TitleString")) {
        // An empty title string counts as none, and the sheet then gets no title panel.
        if (!value.empty()) title_ = std::string(value);
    } else if (BeginsWith(item, "TitleColor")) {
        LookupColorName(value, &title_color_);  // an unknown name keeps the colour
    } else if (BeginsWith(item, "TitleFont")) {
        title_font_ = std::make_unique<TFont>();
        ParseFontText(value, title_font_.get());
    } else if (BeginsWith(item, "FixedCols")) {
        fixed_cols_ = ReadDecimal(value);
    } else if (BeginsWith(item, "FixedRows")) {
        fixed_rows_ = ReadDecimal(value);
    } else if (item == "NoPrint") {
        flags_ |= kNoPrint;
    } else if (BeginsWith(item, "PrintFontRatio")) {
        print_font_ratio_ = ReadDecimal(value);
    } else if (BeginsWith(item, "MultiSelect")) {
        // Any word other than Cell or Line switches multiple selection off.
        multi_select_ = value == "Cell" ? 1 : value == "Line" ? 2 : 0;
    } else if (BeginsWith(item, "ColSizing")) {
        flags_ |= kColSizing;
    } else if (BeginsWith(item, "ColorSelectLine")) {
        flags_ |= kColorSelectLine;
    }
}

// AssignCells calls these two before it fills a row and before it fills a cell, for copied rows as
// well. Here they do nothing.
void cuiSheet::OnAssignRow(int) {}
void cuiSheet::OnAssignCell(int, int) {}

std::string cuiSheet::GetTitle() {
    return title_ ? *title_ : std::string();
}

bool cuiSheet::IsPrintable() {
    // The NoPrint style overrules whatever IsPrintEnabled would answer.
    return (flags_ & kNoPrint) ? false : IsPrintEnabled();
}

bool cuiSheet::CanPrint() {
    return IsPrintable();
}

// ---- Assigning the cells ----

void cuiSheet::AssignCells(const std::string& name) {
    // Second pass: gives each row the cells of the line noted by MeasureCells, then settles the
    // column widths. Text is measured on the device that will draw it.
    QPaintDevice* device = MeasuringDevice();
    const int cols = grid_->ColCount();
    int previous_count = 0;
    for (int r = 0; r < grid_->RowCount(); ++r) {
        const int line = row_attrs_[r].line;
        OnAssignRow(r);
        // Equal neighbours mean a loop with a body of one line. A body of two lines yields 2, 3,
        // 2, 3, where neighbours differ, so those rows are parsed afresh.
        const bool copy = r > 0 && line == row_attrs_[r - 1].line;
        const bool may_join = multi_select_ != 0 && (row_attrs_[r].flags & 1) != 0;
        auto finish_cell = [&](int k, cmcCellObj& cell) {
            if (cell.Selectable) {
                first_sel_col_ = std::min(first_sel_col_, k);
                first_sel_row_ = std::min(first_sel_row_, r);
            }
            GetCellId(k, r).SetFlag(clsSheetCellId::kMayJoin, may_join);
        };
        if (copy) {
            // previous_count keeps the width of the last parsed row through a whole run of copies,
            // so each copy has as many cells as its source.
            for (int k = 0; k < previous_count; ++k) {
                OnAssignCell(k, r);
                cmcCellObj& cell = GetCellAt(k, r);
                cell.Assign(GetCellAt(k, r - 1));
                // Each copy moves on by one record: if the first row has Index 0, the third has 2.
                // The height is taken over from the row above and not measured again.
                ++cell.Index;
                grid_->SetRowHeight(r, grid_->RowHeight(r - 1));
                finish_cell(k, cell);
            }
            continue;
        }
        const std::string text = LookupText(*texts_, name, line);
        std::string_view rest = text;
        int k = 0;
        while (!rest.empty() && k < cols) {
            OnAssignCell(k, r);
            cmcCellObj& cell = GetCellAt(k, r);
            rest = ParseCellDefinition(cell, rest, loop_counters_.get(), basic_cell_.get());
            // The counters belong to the sheet, so a stored cell must not keep pointing at them.
            cell.LoopCounters = nullptr;
            if (cell.FitWidth || cell.FitHeight) {
                const QFontMetrics metrics(ToQFont(GetCellFont(cell)), device);
                int w = 0, h = 0;
                MeasureTextLines(metrics, cell.GetCaption(), &w, &h);
                // Adds a margin that grows with the print scale. At scale 1 a text of 50 by 16
                // becomes 58 wide and 20 high, or 18 high where rows are packed tightly.
                w = static_cast<int>(std::floor(print_scale_ * 8 + (plain_layout_ ? 0.0 : 0.5) + w));
                h = !plain_layout_ && (tight_row_fit_ || name == "GI_Sheet_TopPage_Cells")
                        ? static_cast<int>(std::floor(print_scale_ * 2 + 0.5 + h))
                        : static_cast<int>(std::floor(print_scale_ * 2 + 2.5 + h));
                // The largest fitted cell decides the size of its column or row; a smaller one
                // does not shrink it.
                if (cell.FitWidth) grid_->SetColWidth(k, std::max(grid_->ColWidth(k), w));
                if (cell.FitHeight) grid_->SetRowHeight(r, std::max(grid_->RowHeight(r), h));
            }
            finish_cell(k, cell);
            ++k;
        }
        previous_count = k;
    }

    if (plain_layout_) {
        // Tool-window sheets keep the widths they measured.
    } else if (!printer_ && !(flags_ & kChooser)) {
        // A reset drops the stored widths, and the save below then records the measured ones.
        // Otherwise stored widths replace the measured ones, and the save adds columns not stored
        // before. Printing reads the widths but does not write them.
        if (reset_col_widths_) {
            ResetColWidthKeys();
        } else {
            LoadColWidths();
        }
        SaveColWidths();
    } else if (printer_) {
        LoadColWidths();
    }
    reset_col_widths_ = false;
    // Comes after the save, so the zero widths it sets are not stored by that call.
    ApplyHiddenColumns();
}

// A single cell that matches the view type hides its whole column, whichever row it stands in.
void cuiSheet::ApplyHiddenColumns() {
    const int view_type = CurrentViewType();
    const int cols = grid_->ColCount(), rows = grid_->RowCount();
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            if (!plain_layout_ && HidesColumnOf(GetCellAt(c, r), view_type)) {
                grid_->SetColWidth(c, 0);
                break;
            }
    // Covers any column of zero width, including one whose stored width was 0. Clearing Selectable
    // keeps the cursor out, and SaveColWidths then passes the column by unless KeepWidth is set.
    for (int c = 0; c < cols; ++c)
        if (grid_->ColWidth(c) == 0)
            for (int r = 0; r < rows; ++r) GetCellAt(c, r).Selectable = false;
}

// Decides by cell name and model number v. CL_2T_Text, for example, is hidden at 2 and shown at 3,
// while CL_2T_Vibration is the reverse. A cell id without a name is not hidden.
bool cuiSheet::IsColumnHiddenForModel(const cmcCellObj& cell, int v) {
    const std::string_view id = cells::CellIdName(cell.CellId);
    if (id.empty()) return false;
    auto in = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), id) != names.end();
    };
    // The two lists are alternatives: models 0, 1 and 3 lose the forNoLCD cells, and the others
    // lose the cells in the second list. The tests after this block apply in addition.
    if (v == 0 || v == 1 || v == 3) {
        if (in({"CL_Msk_Msg_Status_Rriority_forNoLCD", "CL_Digi_Msg_Status_Selection_forNoLCD",
                "CL_Digi_Msg_Status_TX_forNoLCD"}))
            return true;
    } else if (in({"CL_Msk_IdGroup_Text",           "CL_Msk_Msg_Status_Rriority",
                   "CL_Msk_Msg_Status_Selection",   "CL_Msk_Msg_Status_Text_Rx",
                   "CL_Msk_Msg_Status_Text_Tx",     "CL_Msk_Msg_ShortTxtTxMsg_Sel",
                   "CL_Gps_PosList_Name",           "CL_Digi_Msg_Status_Selection",
                   "CL_Digi_Msg_Status_Text_Rx",    "CL_Digi_Msg_Status_Text_Tx",
                   "CL_Digi_Msg_Status_TX",         "CL_Digi_SDM_Sel",
                   "CL_Dtmf_Text",                  "CL_Dtmf_Decode_Text",
                   "CL_ScanList_Text",              "CL_ScanList_DispText",
                   "CL_2T_Text",                    "CL_5TRx_Text",
                   "CL_Mdc_SelCall_Disp_Time",      "CL_Mdc_CallAlert_Display_Time",
                   "CL_Mdc_Emg_Disp_Time",          "CL_Mdc_Emg_BacklightUpdate",
                   "CL_Mdc_PttId_Pre_Time",         "CL_Mdc_PttId_Post_Time",
                   "CL_Mdc_Stun_Disp_Time",         "CL_Mdc_Revive_Ack_Disp_Time",
                   "CL_Mdc_RadioChk_Disp_Time",     "CL_Mdc_General_Menu_Timeout",
                   "CL_Mdc_General_Log_Enabled",    "CL_Mdc_General_Log_Action_Type"})) {
        return true;
    }
    if (v != 0 && v != 3 && id == "CL_Mdc_General_10key_Timeout") return true;
    if ((v == 3 || v == 4) &&
        in({"CL_Zone_PwrSave", "CL_Msk_IdGroup_Vibration", "CL_Msk_Msg_Status_Vibration",
            "CL_Digi_Msg_Status_Vibration", "CL_Dtmf_Decode_Vibration", "CL_ScanList_PwrSave", "CL_2T_Vibration",
            "CL_5TRx_Vibration", "CL_Mdc_SelCall_VibrationType", "CL_Mdc_CallAlert_Vibration_Type",
            "CL_Mdc_Emg_Status_No", "CL_Mdc_PttId_Cu_Vibration"}))
        return true;
    if ((v == 0 || v == 1 || v == 2) &&
        in({"CL_Msk_Msg_Status_Horn", "CL_Digi_Msg_Status_DecExo", "CL_2T_EXO", "CL_5TRx_Exo",
            "CL_Mdc_CallAlert_EXO_Out", "CL_Mdc_SelCall_EXO_Out", "CL_Mdc_Emg_EXO_Out"}))
        return true;
    return false;
}

// ---- Positions ----

clsSheetCellId& cuiSheet::GetCellId(int col, int row) {
    // Accepts visible cells only; stored rows below the grid are refused, and PreparedCellId
    // exists for those. The index is used unchecked afterwards, so FatalDefect must not return.
    if (cells_.empty() || col < 0 || row < 0 || col >= cells_cols_ || row >= cells_rows_ ||
        (grid_ && (col >= grid_->ColCount() || row >= grid_->RowCount())))
        FatalDefect("Illegal Cell selection");
    // Cells lie row after row: column 2 of row 3 in a grid of five columns is element 17.
    return cells_[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(cells_cols_)];
}

// Checks against the storage and not the visible grid, which lets the spare rows be filled before
// they are shown.
clsSheetCellId& cuiSheet::PreparedCellId(int col, int row) {
    if (cells_.empty() || col < 0 || row < 0 || col >= cells_cols_ || row >= cells_rows_)
        FatalDefect("Illegal Cell selection");
    return cells_[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(cells_cols_)];
}

// Changes the label alone. GetTitle goes on returning the title from the style text.
void cuiSheet::WriteTitleLabel(const std::string& text) {
    if (!title_label_) return;
    QPalette palette = title_label_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clYellow));
    title_label_->setPalette(palette);
    title_label_->setText(QString::fromStdString(text));
    // Schedules the paint: the title may change while a cell is drawn, and a paint from here
    // would end the window's paint under the grid's painter.
    title_label_->update();
}

void cuiSheet::PrepareRowsBelow() {
    const int cols = grid_->ColCount();
    // Starts no higher than row 1, because each row is copied from the one above. With 10 rows
    // shown and 12 stored, rows 10 and 11 continue the Index numbering of row 9.
    for (int r = std::max(1, grid_->RowCount()); r < cells_rows_; ++r)
        for (int k = 0; k < cols; ++k) {
            clsSheetCellId& above = PreparedCellId(k, r - 1);
            clsSheetCellId& here = PreparedCellId(k, r);
            here.Cell().Assign(above.Cell());
            ++here.Cell().Index;
            // Takes the lowest three flag bits from the row above and leaves the remaining bits of
            // this cell as they are.
            here.Flags = static_cast<uint8_t>((here.Flags & ~7u) | (above.Flags & 7u));
        }
}

// Reveals up to n stored rows and returns how many it managed, which is fewer once the storage is
// used up. The rows must have been filled beforehand, as by PrepareRowsBelow.
int cuiSheet::GrowPreparedRows(int n) {
    if (!grid_) return 0;
    int added = 0;
    for (; added < n; ++added) {
        const int rows = grid_->RowCount();
        if (rows < 1 || rows >= cells_rows_) break;
        for (int k = 0; k < grid_->ColCount(); ++k) {
            // The row that was last becomes joinable and the new last row does not, so the bottom
            // row stays out of a multiple selection. This uses PreparedCellId because the new row
            // is not yet visible.
            PreparedCellId(k, rows - 1).SetFlag(clsSheetCellId::kMayJoin, true);
            PreparedCellId(k, rows).SetFlag(clsSheetCellId::kMayJoin, false);
        }
        rows_built_ = rows + 1;
        grid_->SetRowCount(rows_built_);
        grid_->SetRowHeight(rows_built_ - 1, grid_->RowHeight(rows_built_ - 2));
    }
    return added;
}

// The cell's own font comes first, then that of the basic cell, then a default TFont.
TFont cuiSheet::GetCellFont(const cmcCellObj& cell) const {
    if (cell.Font) return *cell.Font;
    if (basic_cell_ && basic_cell_->Font) return *basic_cell_->Font;
    return TFont();
}

int cuiSheet::GetFitWidth() const {
    int sum = 0;
    for (int c = 0; c < grid_->ColCount(); ++c) sum += grid_->ColWidth(c);
    // Gives the owner width at which all columns fit: an owner of 500 with a client area of 460
    // and columns totalling 600 needs 640.
    return (owner_ ? owner_->width() : 0) + sum - grid_->ClientWidth();
}

int cuiSheet::GetFitHeight() const {
    int sum = 0;
    for (int r = 0; r < grid_->RowCount(); ++r) sum += grid_->RowHeight(r);
    return (owner_ ? owner_->height() : 0) + sum - grid_->ClientHeight();
}

bool cuiSheet::IsSelectable(int col, int row) {
    return GetCellAt(col, row).Selectable;
}

// ---- Remembered column widths ----

std::string cuiSheet::GetColWidthGroup(std::string_view sheet_key) {
    std::string group;
    // The first line with the key wins. A sheet that is not listed gets an empty group, and its
    // widths are then neither loaded nor saved.
    ForEachWidthLine(TheGTex(), [&](std::string_view key, std::string_view g) {
        if (key != sheet_key) return false;
        group = std::string(g);
        return true;
    });
    return group;
}

void cuiSheet::ResetColWidthKeys() {
    if (!Environ()) return;
    // Removes the stored widths of all listed groups, not just this sheet's. Returning false keeps
    // the walk going.
    ForEachWidthLine(TheGTex(), [](std::string_view, std::string_view group) {
        Environ()->RegDeleteKey(SettingsRoot::CurrentUser, Environ()->UserKey(),
                                "Display\\" + std::string(group) + "\\colwidth");
        return false;
    });
}

int cuiSheet::ColWidthReferenceRow(int fixed_rows) const {
    // Picks the first row below the fixed ones, or the last row if all are fixed: 1 fixed row of
    // 10 gives row 1, and 3 of 2 also give row 1.
    return std::max(0, std::min(fixed_rows, grid_->RowCount() - 1));
}

void cuiSheet::LoadColWidths() {
    if (!Environ()) return;
    const std::string group = GetColWidthGroup(SplitSheetSpec(sheet_ref_).key);
    if (group.empty()) return;
    // Raised while stored widths are put into the grid. The early returns stand above it, so it
    // cannot stay set.
    loading_col_widths_ = true;
    // Uses the value from the style, because CreateControls gives the grid its fixed rows only
    // after the cells are built.
    const int ref = ColWidthReferenceRow(fixed_rows_);
    const std::string path = ColWidthKeyPath(group);
    double factor = 1.0;
    if (printer_) {
        const TFont font = GetCellFont(*basic_cell_);
        const int q = 16 * Environ()->FontSizePercentage / 100;
        const QPaintDevice* device = MeasuringDevice();
        // Converts screen widths to printer units and takes out the screen's font percentage. Font
        // size 10, 600 over 96 dpi and 100 percent give q = 16 and a factor of 6.25. A q of 0
        // gives factor 0, and stored widths are then ignored.
        factor = q > 0 ? font.Size() * (double(device->logicalDpiY()) / ScreenDpiY()) * 16 / q * 0.1 : 0.0;
    }
    // The stored widths are read from one view of the settings file.
    std::vector<int> columns;
    std::vector<std::string> names;
    for (int c = 0; c < grid_->ColCount(); ++c) {
        const cmcCellObj& cell = GetCellAt(c, ref);
        // Columns that are neither selectable nor marked KeepWidth in the reference row stay at
        // their measured width.
        if (!cell.Selectable && !cell.KeepWidth) continue;
        columns.push_back(c);
        names.push_back(std::to_string(c));
    }
    const std::vector<int32_t> widths = Environ()->RegReadIntegers(SettingsRoot::CurrentUser, path, names);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        // -1 stands for no stored width. It must be caught before the clamp, which would turn it
        // into 0 and collapse the column.
        if (widths[i] == -1) continue;
        // A width from the settings file is at most what a screen can hold.
        const int stored = std::clamp(widths[i], 0, kScreenLimit);
        if (!printer_) {
            grid_->SetColWidth(c, stored);
        } else if (factor > 0) {
            const int w = static_cast<int>(std::floor(stored * factor + 0.5));
            // On paper a stored width can narrow a column but not widen it: 80 at factor 6.25 is
            // 500, yet a column measured at 450 stays 450.
            grid_->SetColWidth(c, std::max(0, std::min(w, grid_->ColWidth(c))));
        }
    }
    loading_col_widths_ = false;
}

void cuiSheet::SaveColWidths() {
    if (printer_ || !Environ() || !grid_ || cells_.empty()) return;
    // Widths measured at another font size are not remembered: the font size changed while
    // the sheet was on show, and the sheets measure again at the new size.
    if (measured_font_size_ != Environ()->FontSizePercentage) return;
    const std::string group = GetColWidthGroup(SplitSheetSpec(sheet_ref_).key);
    if (group.empty()) return;
    const int ref = ColWidthReferenceRow(grid_->FixedRows());
    const std::string path = ColWidthKeyPath(group);
    // One update of the settings file for all columns, none when every width is stored already.
    std::vector<std::pair<std::string, int32_t>> widths;
    // Column numbers serve as value names, and the choice of columns follows the same test as
    // LoadColWidths, so what is written here can be read back there.
    for (int c = 0; c < grid_->ColCount(); ++c) {
        const cmcCellObj& cell = GetCellAt(c, ref);
        if (!cell.Selectable && !cell.KeepWidth) continue;
        widths.emplace_back(std::to_string(c), grid_->ColWidth(c));
    }
    Environ()->RegWriteIntegers(SettingsRoot::CurrentUser, path, widths);
}

// ---- Events ----

void cuiSheet::OnEventThunk(void* self, const cmcEvRec& event) {
    // The hub takes a plain function, so the object travels as the untyped pointer given at
    // registration.
    static_cast<cuiSheet*>(self)->OnEvent(event);
}


