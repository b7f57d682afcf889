#include "tests/gallery/galleryrig.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>

#include "common/qtfontcolor.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/imageplaces.h"
#include "platform/statusbar.h"
#include "sheets/sheetcanvas.h"

namespace gallery {

bool RunEverything() {
    const char* all = std::getenv("PQ_SWEEP_ALL");
    return all && (std::string(all) == "1" || std::string(all) == "pages");
}

bool RunEveryRow() {
    const char* all = std::getenv("PQ_SWEEP_ALL");
    return all && std::string(all) == "1";
}

std::string OutputFolder() {
    const char* dir = std::getenv("PQ_GALLERY_DIR");
    const std::string folder = dir && *dir ? std::string(dir) : std::string(PQ_BIN_DIR) + "/../tests/gallery";
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

std::string FileNameOf(const std::string& text) {
    std::string name;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        name += plain ? c : '_';
    }
    return name;
}

GalleryRig::GalleryRig(const InitialImage& image, uint32_t option_word, bool panes) {
    Settings().ModelOptionInit = 1;
    Settings().ModelOptionFlags = static_cast<int32_t>(option_word);
    Main().SetOptionFlagsFromWord(option_word);
    if (image.model_type != Settings().ModelType) {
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
    if ((Settings().MemoPaneOn == 1) != panes) ClickMenu("CL_Menu_View_MemoWin");
    if ((Settings().MchWinWanted == 1) != panes) ClickMenu("CL_Menu_View_MchWin");
}

void GalleryRig::Deliver() {
    for (int i = 0; i < 10 && (i < 2 || TheEvMan().QueuedCount() > 0); ++i) {
        TheEvMan().Tick();
        Settle();
        Main().SelectPaneLayout();  // the form's idle step
    }
    StopTreeChangeDelay();
}

void GalleryRig::ClickMenu(const char* cell_name) {
    QAction* item = Main().Menu->FindItemByCell(nullptr, cells::CellIdOfName(cell_name));
    if (!item) return;
    item->trigger();
    Deliver();
}

std::vector<std::string> GalleryRig::PageNames() {
    std::vector<std::string> names;
    for (QTreeWidgetItemIterator it(TreeView()); *it; ++it) {
        const cmcCellObj* cell = cuiTree::CellOf(*it);
        if (cell && cell->Name) names.push_back(*cell->Name);
    }
    return names;
}

bool GalleryRig::OpenPage(const std::string& name) {
    QTreeWidgetItem* node = Main().Tree ? Main().Tree->FindNodeByName(name) : nullptr;
    if (!node) return false;
    Select(node);
    Deliver();
    return true;
}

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
            channel.Decode(GetChannelKind(), BankFirstChannel(bank) + i);
            channel.RxFreq = 150'000'000;
            channel.TxFreq = 150'000'000;
            channel.StoreAndReload();
        }
    TheEvMan().Send(ev::UpdateTree);
    Deliver();
}

void FillEveryList(GalleryRig& rig) {
    rig.GiveBanksChannels(places::kMaxChannels / places::kBankCount);
    while (GetListCount(kKindCallList) < kCallListEntries / 2)
        TheEvMan().Send(ev::InsertCallListEntry, 0, GetListCount(kKindCallList));
    for (int k = static_cast<int>(kKindDigiProfConv); k <= static_cast<int>(kKindAnaProfMsk); ++k) {
        const ChKind kind = static_cast<ChKind>(k);
        if (kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk) continue;  // lists without rows of their own
        const int half = (ProfileCapacity(kind) + 1) / 2;
        for (int guard = 0; GetProfileCount(kind) < half && guard < half; ++guard)
            TheEvMan().Send(ev::InsertProfileEntry, k, GetProfileCount(kind));
    }
    TheEvMan().Send(ev::UpdateTree);
    rig.Deliver();
}

namespace {

// The grid's canvas on an image, recording each line of text written with its measures.
class MeasuringCanvas : public QtSheetCanvas {
public:
    struct Line {
        std::string text;
        int x = 0, width = 0, height = 0;
    };
    MeasuringCanvas(QPainter& painter, QPaintDevice* device, const QPalette& palette)
        : QtSheetCanvas(painter, device, palette) {}
    void TextOut(int x, int y, std::string_view line, const WinRect* clip) override {
        lines.push_back({std::string(line), x, TextWidth(line), TextHeight(line)});
        QtSheetCanvas::TextOut(x, y, line, clip);
    }
    // Segment-font texts and marks are drawn as polygons: their corners stand for them.
    void Polygon(std::span<const CellPoint> points, int pen_width, TColor pen, TColor fill) override {
        for (const CellPoint& p : points) shapes += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        shapes += "/" + std::to_string(fill) + ";";
        QtSheetCanvas::Polygon(points, pen_width, pen, fill);
    }
    void FillPolygon(std::span<const CellPoint> points) override {
        for (const CellPoint& p : points) shapes += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        shapes += "/" + std::to_string(BrushColor()) + ";";
        QtSheetCanvas::FillPolygon(points);
    }
    std::vector<Line> lines;
    std::string shapes;
};

std::string CellName(const cmcCellObj& cell) {
    const std::string name = cells::GetCellIdName(cell.CellId);
    return name.empty() ? "#" + std::to_string(cell.CellId) : name;
}

// Left edges of the columns, the grid's columns laid side by side from 0.
std::vector<int> ColumnLefts(cuiGrid& grid) {
    std::vector<int> left(grid.ColCount() + 1, 0);
    for (int c = 0; c < grid.ColCount(); ++c) left[c + 1] = left[c] + std::max(grid.ColWidth(c), 0);
    return left;
}

// Draws one cell through the sheet's painter (the owner of a span paints the whole span);
// answers the lines it wrote.
std::vector<MeasuringCanvas::Line> DrawOne(cuiSheet& sheet, QImage& scratch, const std::vector<int>& left, int col,
                                           int row, std::string* shapes = nullptr) {
    cuiGrid& grid = *sheet.Grid();
    QPainter painter(&scratch);
    MeasuringCanvas canvas(painter, &scratch, grid.palette());
    sheet.SetPaintCanvas(&canvas);
    const WinRect rect{left[col], 0, left[col + 1], grid.RowHeight(row)};
    try {
        sheet.DrawCell(grid, col, row, rect, 0);
    } catch (...) {
        sheet.SetPaintCanvas(nullptr);
        throw;
    }
    sheet.SetPaintCanvas(nullptr);
    if (shapes) *shapes = canvas.shapes;
    return canvas.lines;
}

}  // namespace

PageFindings MeasurePage(const std::string& page, cuiSheet& sheet, bool every_row) {
    PageFindings out;
    cuiGrid* grid = sheet.Grid();
    if (!grid) return out;
    const std::vector<int> left = ColumnLefts(*grid);
    const int width = std::clamp(left.back(), 1, 8000);
    int tallest = 1;
    for (int r = 0; r < grid->RowCount(); ++r) tallest = std::max(tallest, grid->RowHeight(r));
    QImage scratch(width, std::min(tallest, 2000), QImage::Format_RGB32);
    const int rows = grid->RowCount();
    for (int r = 0; r < rows; ++r) {
        if (!every_row && r >= 64 && r < rows - 2) continue;
        const int height = grid->RowHeight(r);
        if (height < 1) continue;
        ++out.rows_checked;
        bool row_reported = false;
        // A row of cells is at least as high as their font's line, whether they show text now
        // or not (an empty value still needs its line).
        for (int c = 0; c < grid->ColCount() && !row_reported; ++c) {
            const cmcCellObj& cell = sheet.GetCellAt(c, r);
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
            for (int k = c + 1; k < grid->ColCount() && sheet.GetCellAt(k, r).JoinLeft; ++k) span_right = left[k + 1];
            for (const MeasuringCanvas::Line& line : DrawOne(sheet, scratch, left, c, r)) {
                if (line.text.empty()) continue;
                ++out.texts_checked;
                const std::string where = "row " + std::to_string(r) + " col " + std::to_string(c) + " index " +
                                          std::to_string(cell.Index);
                if (line.height > height && !row_reported) {
                    row_reported = true;
                    out.findings.push_back({"row-height", page, CellName(cell),
                                            where + ": row " + std::to_string(height) + " px, line " +
                                                std::to_string(line.height) + " px, text \"" + line.text + "\""});
                }
                if (line.x < left[c] || line.x + line.width > span_right)
                    out.findings.push_back({"cut-text", page, CellName(cell),
                                            where + ": \"" + line.text + "\" " + std::to_string(line.width) +
                                                " px in " + std::to_string(span_right - left[c]) + " px"});
            }
        }
    }
    return out;
}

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

std::string ShownText(cuiSheet& sheet, int col, int row) {
    cuiGrid* grid = sheet.Grid();
    if (!grid || col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return {};
    if (grid->ColWidth(col) < 1 || grid->RowHeight(row) < 1) return {};
    const std::vector<int> left = ColumnLefts(*grid);
    QImage scratch(std::clamp(left.back(), 1, 8000), std::clamp(grid->RowHeight(row), 1, 2000), QImage::Format_RGB32);
    int owner = col;
    while (owner > 0 && sheet.GetCellAt(owner, row).JoinLeft) --owner;
    std::string text, shapes;
    for (const MeasuringCanvas::Line& line : DrawOne(sheet, scratch, left, owner, row, &shapes)) {
        if (!text.empty()) text += '\n';
        text += line.text;
    }
    return shapes.empty() ? text : text + " [shapes " + std::to_string(std::hash<std::string>{}(shapes)) + "]";
}

}  // namespace gallery
