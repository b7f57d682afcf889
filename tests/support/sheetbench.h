// The bench of the sheet tests, on the cell bench: small sheet descriptions in the bench's text
// table, an owner window, a fake SheetHost that records each request, and a scripted cell
// handler that records the call context of every call.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/cuiSheet.h"
#include "sheets/sheetcanvas.h"
#include "sheets/sheethost.h"
#include "tests/support/cellbench.h"

class FakeSheetHost : public SheetHost {
public:
    void ShowCellMemo(const cmcCellCapsule&) override { ++memo_requests; }
    void NotifyMemoryChannelWindow(const cmcCellCapsule&) override { ++channel_notifications; }
    void MarkRadioPicture(const cmcCellCapsule&) override { ++picture_marks; }
    void CheckTrunkNetworkAccess() override { ++trunk_checks; }
    bool MakerMode() const override { return maker_mode; }
    // Cell ids 301..2929 have a memo section: their name.
    bool SetMemoCell(int cell_id) override;
    void ShowOrHideMchWindow(int b) override { mch_window_calls.push_back(b); }
    std::vector<int> memo_cells;
    std::vector<int> mch_window_calls;
    int memo_requests = 0;
    int channel_notifications = 0;
    int picture_marks = 0;
    int trunk_checks = 0;
    bool maker_mode = false;
};

// A sheet canvas that records what is drawn. Every character is 6 pixels wide and a line 10
// pixels high.
class RecordingSheetCanvas : public SheetCanvas {
public:
    enum class Op { Fill, Text, Polygon, Picture };
    struct Call {
        Op op = Op::Fill;
        WinRect rect;          // Fill: the rectangle; Text: the clip (all 0 without)
        TColor colour = 0;     // Fill: brush; Text: font colour; Polygon: fill; Picture: its
                               // first pixel's blue value
        TColor pen = 0;        // Polygon
        int pen_width = 0;     // Polygon
        int x = 0, y = 0;      // Text, Picture
        std::string text;      // Text
        bool clipped = false;  // Text
        std::vector<CellPoint> points;
    };
    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 10;

    TColor FontColor() const override { return font_color; }
    void SetFontColor(TColor colour) override { font_color = colour; }
    TColor BrushColor() const override { return brush_color; }
    void SetBrushColor(TColor colour) override {
        brush_color = colour;
        brush_clear = false;
    }
    void FillPolygon(std::span<const CellPoint> points) override { Polygon(points, 1, brush_color, brush_color); }
    void StretchDraw(const WinRect& rect, const QImage&) override {
        Call c;
        c.op = Op::Picture;
        c.rect = rect;
        calls.push_back(c);
    }
    void Draw(int x, int y, const QImage& picture) override {
        Call c;
        c.op = Op::Picture;
        c.colour = picture.isNull() ? 0 : picture.pixel(0, 0) & 0xFF;
        c.x = x;
        c.y = y;
        calls.push_back(c);
    }
    void SetFont(const TFont& f) override {
        font = f;
        font_color = f.color;
    }
    bool BrushClear() const override { return brush_clear; }
    void SetBrushClear(bool clear) override { brush_clear = clear; }
    void FillRect(const WinRect& rect) override;
    void TextOut(int x, int y, std::string_view line, const WinRect* clip) override;
    CellPoint PenPos() const override { return pen; }
    void MoveTo(int x, int y) override { pen = {x, y}; }
    int TextWidth(std::string_view line) override { return kCharWidth * static_cast<int>(line.size()); }
    int TextHeight(std::string_view) override { return kLineHeight; }
    void Polygon(std::span<const CellPoint> points, int pen_width, TColor pen_colour, TColor fill) override;

    // The calls of one kind.
    std::vector<Call> Of(Op op) const;
    TFont font;
    TColor font_color = clWindowText;
    TColor brush_color = clWindow;
    bool brush_clear = false;
    CellPoint pen{-99, -99};
    std::vector<Call> calls;
};

// A cell handler that records {notify, category, cell id, index} of each call and answers from
// `answer` (0 when empty).
class ScriptedCellHandler {
public:
    struct Call {
        int notify = 0;
        int category = 0;
        int cell_id = 0;
        int index = 0;
    };
    SheetCellHandler Handler();
    std::vector<Call> calls;
    std::function<int(cmcCellCapsule&, int)> answer;
};

// The three entries of one sheet description.
struct SheetDescription {
    std::string key;
    std::string style;
    std::string basic_cell = "{<}";
    std::vector<std::string> cells;
};

// A description of the key with the cell lines and style given.
inline SheetDescription Sheet(const std::string& key, std::vector<std::string> cells, std::string style = "") {
    SheetDescription d;
    d.key = key;
    d.style = std::move(style);
    d.cells = std::move(cells);
    return d;
}

class SheetBench : public CellBench {
public:
    // The descriptions and further lines of the text table; "GI_CellWidthRegList" is taken from
    // `width_list` ("key:group" lines).
    explicit SheetBench(const std::vector<SheetDescription>& sheets = {},
                        const std::vector<std::string>& width_list = {}, std::vector<std::string> more = {});
    ~SheetBench();

    static std::vector<std::string> Lines(const std::vector<SheetDescription>& sheets,
                                          const std::vector<std::string>& width_list,
                                          std::vector<std::string> more);
    // Replaces the table's descriptions.
    void SetSheets(const std::vector<SheetDescription>& sheets, const std::vector<std::string>& width_list = {});

    // A new sheet on the owner with the scripted handler; `setup` runs before Show. `origin` is
    // the capsule that opens the sheet, `images` its image list.
    std::unique_ptr<cuiSheet> Open(const std::string& key, const std::function<void(cuiSheet&)>& setup = {},
                                   const cmcCellCapsule* origin = nullptr, TCustomImageList* images = nullptr);

    QWidget owner;
    FakeSheetHost sheet_host;
    ScriptedCellHandler handler;

private:
    SheetHost* previous_sheet_host_ = nullptr;
};
