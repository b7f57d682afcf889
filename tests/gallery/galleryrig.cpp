/*
 * Drives the program's main form from gallery tests and measures whether the texts of its sheets
 * fit their cells. The rig's methods change the running program through its menu, its page tree
 * and the event manager, then call Deliver so that queued events and layout have settled before
 * anything is read. The measuring functions draw each cell through a canvas that records text
 * sizes and polygon corners, and compare those with the column and row sizes of the grid. That
 * canvas is lent to the sheet for one cell at a time, and a drawing that types a sample name puts
 * the document back afterwards. The last functions find, feed and close popups, so that one step
 * leaves no window behind for the next.
 */
#include "tests/gallery/galleryrig.h"

#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <span>
#include <tuple>

#include "cells/cellcapsule.h"
#include "cells/cellengine.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "image/document.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/imageplaces.h"
#include "platform/statusbar.h"
#include "sheets/sheetcanvas.h"

namespace gallery {

// True for either value of the variable, "1" or "pages"; an unset variable or another text gives
// false.
bool RunEverything() {
    const char* all = std::getenv("PQ_SWEEP_ALL");
    return all && (std::string(all) == "1" || std::string(all) == "pages");
}

// Narrower than RunEverything: with "pages" that one is true and this one false, with "1" both are
// true.
bool RunEveryRow() {
    const char* all = std::getenv("PQ_SWEEP_ALL");
    return all && std::string(all) == "1";
}

// A variable that is set but empty counts as unset, so the folder beside the build directory is
// used. The folder is created with its parents before its path is returned.
std::string OutputFolder() {
    const char* dir = std::getenv("PQ_GALLERY_DIR");
    const std::string folder = dir && *dir ? std::string(dir) : std::string(PQ_BIN_DIR) + "/../tests/gallery";
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several underscores. "[A]b c"
// becomes "_A_b_c". Different texts can meet in one name: "a b" and "a_b" both give "a_b".
std::string FileNameOf(const std::string& text) {
    std::string name;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        name += plain ? c : '_';
    }
    return name;
}

// The settings, the option word and the model are put in place before MakeForm, so that the form
// is built for the image's model. The option word goes both to the settings and to the main
// object.
GalleryRig::GalleryRig(const InitialImage& image, uint32_t option_word, bool panes, int font_size) {
    Settings().ModelOptionInit = 1;
    Settings().ModelOptionFlags = static_cast<int32_t>(option_word);
    Main().SetOptionFlagsFromWord(option_word);
    if (image.model_type != Settings().ModelType) {
        // The OK answer is laid ready before the model change, which runs to its end inside the
        // next call.
        boxes.Answer(kIdOk);
        Main().ChangeModel(image.model_type, true);
    }
    MakeForm();
    Show();
    form->resize(1100, 800);
    Settle();
    Deliver();
    // The panes and the memory-channel window as wanted, whatever the first start chose.
    if ((Settings().HelpPaneOn == 1) != panes) ClickMenu("CL_Menu_View_HelpWin");
    // The click flips the state, so it is sent only where the setting differs from what is wanted;
    // a second click would undo the first.
    if ((Settings().MemoPaneOn == 1) != panes) ClickMenu("CL_Menu_View_MemoWin");
    if ((Settings().MchWinWanted == 1) != panes) ClickMenu("CL_Menu_View_MchWin");
    // Zero means the size is left as it stands.
    if (font_size != 0 && font_size != Settings().FontSizePercentage) ChooseFontSize(font_size);
}

// Runs the event manager and the form's idle step until the queue is empty, with at least two and
// at most ten rounds. An empty queue still gets two, so that work started by the first round's
// idle step is taken up; a queue that refills itself each time ends after ten.
void GalleryRig::Deliver() {
    for (int i = 0; i < 10 && (i < 2 || TheEvMan().QueuedCount() > 0); ++i) {
        TheEvMan().Tick();
        Settle();
        Main().SelectPaneLayout();  // the form's idle step
    }
    StopTreeChangeDelay();
}

// A cell name with no item in the menu is passed over without an error, and then nothing is
// delivered either. Callers that depend on the effect have to look at the resulting state.
void GalleryRig::ClickMenu(const char* cell_name) {
    QAction* item = Main().Menu->FindItemByCell(nullptr, cells::CellIdOfName(cell_name));
    if (!item) return;
    item->trigger();
    Deliver();
}

namespace {

// The View menu's font-size items, depth first.
void CollectFontSizeItems(const cuiMenu& menu, QAction* start, std::vector<QAction*>& out) {
    // Each matching item is added before its own submenu is searched, which keeps the order of the
    // menu. A null start stands for the top level.
    for (QAction* item : menu.SubItems(start)) {
        if (const cmcCellObj* cell = cuiMenu::CellOf(item); cell && cell->CellId == cells::CL_Menu_View_FontSize)
            out.push_back(item);
        CollectFontSizeItems(menu, item, out);
    }
}

std::vector<QAction*> FontSizeItems(indMain& main) {
    std::vector<QAction*> items;
    if (main.Menu) CollectFontSizeItems(*main.Menu, nullptr, items);
    return items;
}

}  // namespace

// The Index of a font-size item is its percentage, the same number ChooseFontSize looks for.
std::vector<int> GalleryRig::FontSizesOffered() {
    std::vector<int> sizes;
    for (QAction* item : FontSizeItems(Main())) sizes.push_back(cuiMenu::CellOf(item)->Index);
    return sizes;
}

// Answers false, with nothing changed, when the menu offers no item of that percentage.
bool GalleryRig::ChooseFontSize(int percent) {
    for (QAction* item : FontSizeItems(Main()))
        if (cuiMenu::CellOf(item)->Index == percent) {
            // The item list was gathered before the trigger, and the function returns from inside
            // the loop, so no item pointer is used after the change of size.
            item->trigger();
            Deliver();
            // The controller's task opens the closed page again (its step, run here at once).
            if (!Main().CurrentSheet) Main().ReopenSheet();
            Deliver();
            return true;
        }
    return false;
}

std::vector<std::string> GalleryRig::PageNames() {
    std::vector<std::string> names;
    // The iterator visits the nodes in tree order, children included, whether or not their parents
    // are expanded. Nodes without a cell or a name are left out.
    for (QTreeWidgetItemIterator it(TreeView()); *it; ++it) {
        const cmcCellObj* cell = cuiTree::CellOf(*it);
        if (cell && cell->Name) names.push_back(*cell->Name);
    }
    return names;
}

// False means that there is no tree or no node of that name; true means the node was selected and
// the events that followed were delivered, not that a particular sheet is open.
bool GalleryRig::OpenPage(const std::string& name) {
    QTreeWidgetItem* node = Main().Tree ? Main().Tree->FindNodeByName(name) : nullptr;
    if (!node) return false;
    Select(node);
    Deliver();
    return true;
}

// Tops up each bank and never shortens one. The insert position is read anew for each event, so it
// is always just behind the bank's last channel: with 3 channels and 5 wanted, two events go to
// offsets 3 and 4. The loop counts the events sent, so it ends even if an insert is refused.
void GalleryRig::GiveBanksChannels(int per_bank) {
    for (int bank = 0; bank < places::kBankCount; ++bank)
        for (int i = BankChannelCount(bank); i < per_bank; ++i)
            TheEvMan().Send(ev::InsertChannel, bank, BankFirstChannel(bank) + BankChannelCount(bank));
    TheEvMan().Send(ev::UpdateTree);
    Deliver();
}

void GalleryRig::TuneChannels() {
    for (int bank = 0; bank < places::kBankCount; ++bank)
        for (int i = 0; i < BankChannelCount(bank); ++i) {
            datCh channel(&Main().Document);
            // The channel is decoded first so that storing it changes just the two frequencies and
            // keeps its other values.
            channel.Decode(GetChannelKind(), BankFirstChannel(bank) + i);
            channel.RxFreq = 150'000'000;
            channel.TxFreq = 150'000'000;
            channel.StoreAndReload();
        }
    TheEvMan().Send(ev::UpdateTree);
    Deliver();
}

namespace {

// The call list up to `call_entries` and every profile list up to what `profile_entries`
// answers for it (through the controller's insert events).
void FillLists(GalleryRig& rig, int call_entries, const std::function<int(ChKind)>& profile_entries) {
    // The loop ends only when the list has reached the wanted length, so call_entries must not
    // exceed what the list can take.
    while (GetListCount(kKindCallList) < call_entries)
        TheEvMan().Send(ev::InsertCallListEntry, 0, GetListCount(kKindCallList));
    // The walk relies on the profile kinds being consecutive values, from the first to the last
    // named here.
    for (int k = static_cast<int>(kKindDigiProfConv); k <= static_cast<int>(kKindAnaProfMsk); ++k) {
        const ChKind kind = static_cast<ChKind>(k);
        if (kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk) continue;  // lists without rows of their own
        const int wanted = std::min(profile_entries(kind), ProfileCapacity(kind));
        // The guard allows at most as many events as entries are wanted, so a refused insert
        // cannot keep the loop running.
        for (int guard = 0; GetProfileCount(kind) < wanted && guard < wanted; ++guard)
            TheEvMan().Send(ev::InsertProfileEntry, k, GetProfileCount(kind));
    }
    TheEvMan().Send(ev::UpdateTree);
    rig.Deliver();
}

}  // namespace

// Works in two passes: FillLists first creates the entries, then those not yet in use are switched
// on, since inserting alone need not do that.
void GalleryRig::GiveListsEntries(int count) {
    FillLists(*this, count, [count](ChKind) { return count; });
    // An entry of a profile list shows its values once it is in use, as the first key on its
    // row makes it.
    for (int k = static_cast<int>(kKindDigiProfConv); k <= static_cast<int>(kKindAnaProfMsk); ++k) {
        const ChKind kind = static_cast<ChKind>(k);
        if (kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk) continue;
        // Only the first `count` entries are touched; a list that was longer before keeps its
        // further entries as they were.
        for (int i = 0; i < std::min(count, GetProfileCount(kind)); ++i) {
            datCh entry(&Main().Document);
            entry.Decode(kind, i);
            // An entry already in use keeps its values.
            if (entry.ProfOn != 0) continue;
            // The comparison depends on the order of the kinds: from kKindAnaProfSignaling on, the
            // entry's options are fitted instead of its ProfOn being set directly.
            if (kind >= kKindAnaProfSignaling) entry.FitAnalogSignalingOptions();
            else entry.ProfOn = 1;
            entry.StoreAndReload();
        }
    }
    TheEvMan().Send(ev::UpdateTree);
    Deliver();
}

// Takes the banks down to no channels and the call list and profile lists down to one entry, as
// far as the program accepts the deletes.
void GalleryRig::LeaveFewestEntries() {
    // Each delete is sent while it still shortens its list (a refused one ends the loop).
    auto shorten = [](const std::function<int()>& count, const std::function<void(int)>& remove, int keep) {
        // Entries go from the end, so the indexes of those that remain do not shift. With 3
        // entries and one to keep, index 2 is removed and then index 1.
        for (int n = count(); n > keep; n = count()) {
            remove(n - 1);
            if (count() >= n) break;
        }
    };
    for (int bank = 0; bank < places::kBankCount; ++bank)
        shorten([bank] { return BankChannelCount(bank); },
                [bank](int i) { TheEvMan().Send(ev::DeleteChannel, bank, BankFirstChannel(bank) + i); }, 0);
    shorten([] { return GetListCount(kKindCallList); },
            [](int i) { TheEvMan().Send(ev::DeleteCallListEntry, 0, i); }, 1);
    for (int k = static_cast<int>(kKindDigiProfConv); k <= static_cast<int>(kKindAnaProfMsk); ++k) {
        const ChKind kind = static_cast<ChKind>(k);
        if (kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk) continue;  // lists without rows of their own
        shorten([kind] { return GetProfileCount(kind); },
                [k](int i) { TheEvMan().Send(ev::DeleteProfileEntry, k, i); }, 1);
    }
    TheEvMan().Send(ev::UpdateTree);
    Deliver();
}

// Fills the banks evenly but the other lists only to half of what they hold, which leaves room for
// further inserts. The half is rounded up for profile lists, so a capacity of 5 gives 3 entries
// and a capacity of 1 still gives one.
void FillEveryList(GalleryRig& rig) {
    rig.GiveBanksChannels(places::kMaxChannels / places::kBankCount);
    FillLists(rig, kCallListEntries / 2, [](ChKind kind) { return (ProfileCapacity(kind) + 1) / 2; });
}

namespace {

// The corners of what a cell drew as segment-font characters (their triangles).
struct Extent {
    // The corners start inside out, so the first point added sets all four. Until then left is
    // greater than right, which is what Empty tests; a single point already counts as not empty.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left > right; }
    void Add(const CellPoint& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
};

// The grid's canvas on an image, recording each line of text written with its measures.
class MeasuringCanvas : public QtSheetCanvas {
public:
    // One text call: where it starts and how large it is in the font that was in force at that
    // moment. The text is copied, as the view passed in need not outlive the call.
    struct Line {
        std::string text;
        int x = 0, width = 0, height = 0;
    };
    MeasuringCanvas(QPainter& painter, QPaintDevice* device, const QPalette& palette)
        : QtSheetCanvas(painter, device, palette) {}
    void TextOut(int x, int y, std::string_view line, const WinRect* clip) override {
        // Measured before the base class draws, while the canvas still has the font chosen for
        // this line.
        lines.push_back({std::string(line), x, TextWidth(line), TextHeight(line)});
        QtSheetCanvas::TextOut(x, y, line, clip);
    }
    // Segment-font texts and marks are drawn as polygons: their corners stand for them.
    void Polygon(std::span<const CellPoint> points, int pen_width, TColor pen, TColor fill) override {
        // The record is plain text, so two drawings can be compared as strings: points (1,2) and
        // (3,4) with fill 5 give "1,2 3,4 /5;". The pen's width and colour are not part of it.
        for (const CellPoint& p : points) shapes += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        shapes += "/" + std::to_string(fill) + ";";
        QtSheetCanvas::Polygon(points, pen_width, pen, fill);
    }
    // Filled triangles are the segments of segment-font characters.
    void FillPolygon(std::span<const CellPoint> points) override {
        for (const CellPoint& p : points) shapes += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        // This call carries no colour of its own, so the current brush colour is recorded.
        shapes += "/" + std::to_string(BrushColor()) + ";";
        // Other polygons stay in the shapes record but must not widen the extent, or they would be
        // measured as part of the characters.
        if (points.size() == 3)
            for (const CellPoint& p : points) segments.Add(p);
        QtSheetCanvas::FillPolygon(points);
    }
    std::vector<Line> lines;
    std::string shapes;
    Extent segments;
};

// A cell id without a name is shown as "#" and its number, so that a finding can still be traced.
std::string CellName(const cmcCellObj& cell) {
    const std::string name = cells::GetCellIdName(cell.CellId);
    return name.empty() ? "#" + std::to_string(cell.CellId) : name;
}

// Left edges of the columns, the grid's columns laid side by side from 0.
std::vector<int> ColumnLefts(cuiGrid& grid) {
    // There is one entry more than there are columns, so left[c + 1] is the right edge of column
    // c, the last one included. Widths 50, 0 and 30 give 0, 50, 50, 80; a negative width counts as
    // 0.
    std::vector<int> left(grid.ColCount() + 1, 0);
    for (int c = 0; c < grid.ColCount(); ++c) left[c + 1] = left[c] + std::max(grid.ColWidth(c), 0);
    return left;
}

// What one DrawOne call recorded, kept after the canvas itself is gone.
struct DrawnCell {
    std::vector<MeasuringCanvas::Line> lines;
    std::string shapes;
    Extent segments;
    // Also true when no line was written at all. Polygons other than the triangles do not count,
    // so a cell with just a mark is still taken as empty of text.
    bool ShowsNothing() const {
        return segments.Empty() &&
               std::all_of(lines.begin(), lines.end(), [](const MeasuringCanvas::Line& l) { return l.text.empty(); });
    }
};

// Draws one cell through the sheet's painter (the owner of a span paints the whole span).
DrawnCell DrawOne(cuiSheet& sheet, QImage& scratch, const std::vector<int>& left, int col, int row) {
    cuiGrid& grid = *sheet.Grid();
    QPainter painter(&scratch);
    MeasuringCanvas canvas(painter, &scratch, grid.palette());
    // The canvas is a local object, so the sheet must let go of it on both ways out, after an
    // exception too; otherwise it would keep a pointer to a destroyed canvas.
    sheet.SetPaintCanvas(&canvas);
    // The row is moved to y 0 while x keeps its place in the grid, so recorded x values compare
    // directly with `left` and y values with the row height. The right edge is the cell's own,
    // even for the owner of a span.
    const WinRect rect{left[col], 0, left[col + 1], grid.RowHeight(row)};
    try {
        sheet.DrawCell(grid, col, row, rect, 0);
    } catch (...) {
        sheet.SetPaintCanvas(nullptr);
        throw;
    }
    sheet.SetPaintCanvas(nullptr);
    return {std::move(canvas.lines), std::move(canvas.shapes), canvas.segments};
}

// A name of full length whose characters all reach from the top of the character cell to its
// bottom.
constexpr const char* kFullName = "ENG1FIRE";

// Draws the cell once it holds a name of full length: the name is typed into it as a user
// types it, and the document is put back after the drawing.
DrawnCell DrawWithFullName(cuiSheet& sheet, QImage& scratch, const std::vector<int>& left, int col, int row) {
    cmcEeprom* document = DocumentImageOrNull();
    // Without a document the result is empty, and its empty extent makes MeasureSheet skip the
    // cell.
    if (!document) return {};
    // A full copy, taken before the handler runs, because typing may change more than the cell
    // itself, such as adding a list entry.
    const cmcEeprom before(*document);
    DrawnCell drawn;
    try {
        cmcCellCapsule capsule;
        sheet.FillCapsule(col, row, capsule);
        // Set after FillCapsule so that the typed text replaces what the capsule was filled with.
        capsule.Mode = kModeTyped;
        capsule.Key = kKeyNone;
        capsule.InputText = kFullName;
        sheet.RunCellHandler(capsule, 1);
        drawn = DrawOne(sheet, scratch, left, col, row);
    } catch (...) {
        document->Assign(before);
        cells::ForgetPaintShare();
        throw;
    }
    // The drawing is finished by now, so the document can go back. The exception path takes the
    // same two steps in the same order, so a failed drawing leaves no typed name behind.
    document->Assign(before);
    cells::ForgetPaintShare();
    return drawn;
}

// The measures of the rows of one sheet on a scratch image of the device's resolution.
PageFindings MeasureSheet(const std::string& page, cuiSheet& sheet, bool every_row, const QPaintDevice& device) {
    // Goes through the rows first, checking font lines and texts as they stand and collecting
    // candidates for segment-font text; then it types the sample name into each candidate. A sheet
    // without a grid gives empty findings and zero counts.
    PageFindings out;
    cuiGrid* grid = sheet.Grid();
    if (!grid) return out;
    const std::vector<int> left = ColumnLefts(*grid);
    // The measures come from the canvas's calls, not from pixels: a small image takes the
    // drawing. Fonts bind to the resolution of the device they draw on: it takes the device's.
    QImage scratch(8, 8, QImage::Format_RGB32);
    // Dots per inch become dots per metre: 96 dpi is 96 / 0.0254, rounded to 3780.
    scratch.setDotsPerMeterX(qRound(device.logicalDpiX() / 0.0254));
    scratch.setDotsPerMeterY(qRound(device.logicalDpiY() / 0.0254));
    // The cells that may show a segment-font text: one of each column, cell and row height.
    struct Candidate {
        // The right edge of the whole span is kept, as the name may run over the joined columns.
        int col, row, span_right;
    };
    std::vector<Candidate> candidates;
    std::set<std::tuple<int, int, int>> seen;
    const int rows = grid->RowCount();
    for (int r = 0; r < rows; ++r) {
        // Without every_row the first 64 rows and the last two are checked: of 200 rows, 0 to 63
        // and 198 to 199.
        if (!every_row && r >= 64 && r < rows - 2) continue;
        const int height = grid->RowHeight(r);
        if (height < 1) continue;
        ++out.rows_checked;
        // Shared by both column loops, so a row gives at most one row-height finding however many
        // of its cells are too tall.
        bool row_reported = false;
        // A row of cells is at least as high as their font's line, whether they show text now
        // or not (an empty value still needs its line).
        for (int c = 0; c < grid->ColCount() && !row_reported; ++c) {
            const cmcCellObj& cell = sheet.GetCellAt(c, r);
            // Hidden columns, cells joined to their left neighbour and cells without an id have no
            // font line of their own to check.
            if (grid->ColWidth(c) < 1 || cell.JoinLeft || cell.CellId == cells::kNoCellId) continue;
            const int line = QFontMetrics(ToQFont(sheet.GetCellFont(cell)), &scratch).height();
            if (line > height) {
                row_reported = true;
                out.findings.push_back({"row-height", page, CellName(cell),
                                        "row " + std::to_string(r) + ": " + std::to_string(height) +
                                            " px, its font's line " + std::to_string(line) + " px"});
            }
        }
        for (int c = 0; c < grid->ColCount(); ++c) {
            if (grid->ColWidth(c) < 1) continue;
            const cmcCellObj& cell = sheet.GetCellAt(c, r);
            if (cell.JoinLeft) continue;
            int span_right = left[c + 1];
            // The owner's width includes the joined cells that follow it. With left edges 0, 50,
            // 80, 120 and columns 1 and 2 joined to column 0, span_right moves from 50 to 80 to
            // 120.
            for (int k = c + 1; k < grid->ColCount() && sheet.GetCellAt(k, r).JoinLeft; ++k) span_right = left[k + 1];
            const DrawnCell drawn = DrawOne(sheet, scratch, left, c, r);
            for (const MeasuringCanvas::Line& line : drawn.lines) {
                if (line.text.empty()) continue;
                ++out.texts_checked;
                const std::string where = "row " + std::to_string(r) + " col " + std::to_string(c) + " index " +
                                          std::to_string(cell.Index);
                // The drawing may use another font than the cell's, so the height of the written
                // line is checked as well.
                if (line.height > height && !row_reported) {
                    row_reported = true;
                    out.findings.push_back({"row-height", page, CellName(cell),
                                            where + ": row " + std::to_string(height) + " px, line " +
                                                std::to_string(line.height) + " px, text \"" + line.text + "\""});
                }
                // A text may touch the span's edges but not cross them: at x 10 with width 40 it
                // fits a span ending at 50, with width 41 it is reported.
                if (line.x < left[c] || line.x + line.width > span_right)
                    out.findings.push_back({"cut-text", page, CellName(cell),
                                            where + ": \"" + line.text + "\" " + std::to_string(line.width) +
                                                " px in " + std::to_string(span_right - left[c]) + " px"});
            }
            // An empty cell is a candidate too, since it may show a name once it has one. A cell
            // with ordinary text and no segments is not.
            const bool may_show_name = cell.CellId != cells::kNoCellId && (!drawn.segments.Empty() || drawn.ShowsNothing());
            // The set accepts each combination of column, cell and height once, so a long list of
            // alike rows costs a single typed drawing. The insert stands last in the condition so
            // that cells that are no candidates are not entered.
            if (may_show_name && seen.insert({c, cell.CellId, height}).second) candidates.push_back({c, r, span_right});
        }
    }
    // Segment-font texts, each drawn with a name of full length (after the rows above, as the
    // typing may add an entry to a list).
    for (const Candidate& at : candidates) {
        // The row count is read again, because rows noted in the first pass may no longer exist
        // after the typing in between.
        if (at.row >= grid->RowCount()) continue;
        const cmcCellObj& cell = sheet.GetCellAt(at.col, at.row);
        const Extent seg = DrawWithFullName(sheet, scratch, left, at.col, at.row).segments;
        // No triangles even with a name typed in: the cell does not show segment-font text, so it
        // is not counted as checked.
        if (seg.Empty()) continue;
        ++out.texts_checked;
        const int height = grid->RowHeight(at.row);
        const std::string where = "row " + std::to_string(at.row) + " col " + std::to_string(at.col) + ": \"" +
                                  kFullName + "\" ";
        const int capitals = QFontMetrics(ToQFont(sheet.GetCellFont(cell)), &scratch).capHeight();
        // Characters squeezed to fit a narrow column can lie inside the cell and still be too
        // small to read, so their height is held against the capitals of the cell's font.
        if (seg.bottom - seg.top < capitals)
            out.findings.push_back({"segment-height", page, CellName(cell),
                                    where + std::to_string(seg.bottom - seg.top) + " px high, the capitals of the grid's font " +
                                        std::to_string(capitals) + " px (column " +
                                        std::to_string(at.span_right - left[at.col]) + " px, row " +
                                        std::to_string(height) + " px)"});
        // The drawing began at y 0, so a negative top lies above the row. The finding gives x
        // relative to the cell's left edge.
        if (seg.left < left[at.col] || seg.right > at.span_right || seg.top < 0 || seg.bottom > height)
            out.findings.push_back({"cut-text", page, CellName(cell),
                                    where + "drawn over x " + std::to_string(seg.left - left[at.col]) + ".." +
                                        std::to_string(seg.right - left[at.col]) + ", y " + std::to_string(seg.top) +
                                        ".." + std::to_string(seg.bottom) + " in " +
                                        std::to_string(at.span_right - left[at.col]) + " x " + std::to_string(height) +
                                        " px"});
    }
    return out;
}

}  // namespace

// The grid itself is the device, so fonts are measured at the resolution of the screen it is on.
PageFindings MeasurePage(const std::string& page, cuiSheet& sheet, bool every_row) {
    if (!sheet.Grid()) return {};
    return MeasureSheet(page, sheet, every_row, *sheet.Grid());
}

// Builds a sheet of its own for the page instead of using the open one, gives it the printer and
// measures it at the printer's resolution. A page that cannot be created or is not printable gives
// empty findings.
PageFindings MeasurePrintedPage(const std::string& page, indMain& main, bool every_row) {
    // The program's printer: a high-resolution one, here writing a PDF that is never begun.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    // The sheet is declared after the printer and the host, so it is destroyed before both of
    // them.
    std::unique_ptr<cuiSheet> sheet = main.CreateSheet(&host, page);
    if (!sheet) return {};
    const int size = Environ() ? Environ()->FontSizePrinter : 10;
    sheet->SetPrinter(&printer);
    // Points become printer pixels: size 10 at 1200 dpi is 10 * 1200 / 72, cut to 166 and passed
    // as -166. The product is formed in 64 bits so that it cannot overflow.
    sheet->SetPrintFontHeight(-static_cast<int>(int64_t(size) * printer.logicalDpiY() / 72));
    sheet->Show();
    // Pages whose name starts with this text are measured even though the sheet does not report
    // itself as printable.
    const bool menu_list = page.rfind("[St_MenuCate]GI_Sheet_Sel_MenuCateList", 0) == 0;
    if (!sheet->Grid() || (!menu_list && !sheet->IsPrintable())) return {};
    PageFindings out = MeasureSheet(page, *sheet, every_row, printer);
    // The prefix keeps these findings apart from those of the same page on the screen.
    for (Finding& f : out.findings) f.check = "printed " + f.check;
    return out;
}

// A missing bar is itself a finding, while a hidden one is passed over. A text line of 16 px needs
// a bar of at least 20 px.
std::vector<Finding> MeasureStatusBar(const std::string& page, indMain& main) {
    std::vector<Finding> out;
    TStatusBar* bar = main.StatusBar;
    if (!bar) {
        out.push_back({"status-bar", page, "", "no status bar"});
        return out;
    }
    // A panel's text stands inside a 2-pixel margin at the top and the bottom.
    const int line = QFontMetrics(bar->font()).height();
    if (bar->isVisible() && bar->height() - 4 < line)
        out.push_back({"status-bar", page, "",
                       "bar " + std::to_string(bar->height()) + " px, its text line " + std::to_string(line) +
                           " px and the panels' margins 4 px"});
    return out;
}

// Gives the text a cell draws, not its stored value, with lines joined by line breaks. A position
// outside the grid or in a hidden row or column gives an empty text.
std::string ShownText(cuiSheet& sheet, int col, int row) {
    cuiGrid* grid = sheet.Grid();
    if (!grid || col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return {};
    if (grid->ColWidth(col) < 1 || grid->RowHeight(row) < 1) return {};
    const std::vector<int> left = ColumnLefts(*grid);
    // The size is kept at 1 or more, as an image without pixels cannot be painted on, and capped
    // so that a very wide sheet does not take up too much memory.
    QImage scratch(std::clamp(left.back(), 1, 8000), std::clamp(grid->RowHeight(row), 1, 2000), QImage::Format_RGB32);
    // A joined cell is drawn by the owner of its span, so each column of a span gives the owner's
    // text.
    int owner = col;
    while (owner > 0 && sheet.GetCellAt(owner, row).JoinLeft) --owner;
    const DrawnCell drawn = DrawOne(sheet, scratch, left, owner, row);
    std::string text;
    for (const MeasuringCanvas::Line& line : drawn.lines) {
        if (!text.empty()) text += '\n';
        text += line.text;
    }
    // Polygons have no readable text, so a hash of their record stands for them and changes in a
    // mark or segment-font text show up in comparisons. std::hash promises equal results only
    // within one run, so the number must not be stored for a later one.
    return drawn.shapes.empty() ? text
                                : text + " [shapes " + std::to_string(std::hash<std::string>{}(drawn.shapes)) + "]";
}

TPopupForm* OpenPopup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TPopupForm*>(w); form && form->isVisible()) return form;
    return nullptr;
}

// The search covers all descendants of the popup. OpenChooser makes the opposite test, so an open
// popup counts as either a text box or a chooser.
QLineEdit* PopupTextBox() {
    TPopupForm* form = OpenPopup();
    return form ? form->findChild<QLineEdit*>() : nullptr;
}

TPopupForm* OpenChooser() {
    TPopupForm* form = OpenPopup();
    return form && !form->findChild<QLineEdit*>() ? form : nullptr;
}

// sendEvent handles each event before it returns and does not take ownership, so the events can
// live on the stack. A null target is ignored.
void PressKey(QWidget* target, int qt_key, const QString& text) {
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, qt_key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Taken before a step, this set tells CloseLeftovers which windows were already there.
std::set<QWidget*> TopLevels() {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out.insert(w);
    return out;
}

// Tests by really moving the cursor, so on success it stays on the new cell; a caller that needs
// the old position must move it back.
bool Selectable(cuiGrid& grid, int col, int row) {
    grid.MoveCursorTo(col, row, true, false);
    return grid.Col() == col && grid.Row() == row;
}

void CloseLeftovers(GalleryRig& rig, cuiSheet* sheet, const std::set<QWidget*>& before) {
    // The popups are looked up again for each key, since an Escape may close one and uncover
    // another; four rounds deal with such a stack.
    for (int i = 0; i < 4; ++i) {
        if (QLineEdit* box = PopupTextBox()) PressKey(box, Qt::Key_Escape);
        if (TPopupForm* popup = OpenPopup()) PressKey(popup, Qt::Key_Escape);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    // The pointer is compared with the current sheet before it is used, because the step may have
    // replaced that sheet and left `sheet` pointing to a destroyed one.
    if (sheet && rig.Main().CurrentSheet.get() == sheet && sheet->Editor() && sheet->Editor()->isVisible())
        PressKey(sheet->Editor(), Qt::Key_Escape);
    // Windows that were open before the step and the rig's own form are kept; other visible ones
    // are closed, and the last Deliver handles what the closing queued.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.count(w) && w != rig.form.get()) w->close();
    rig.Deliver();
}

}  // namespace gallery
