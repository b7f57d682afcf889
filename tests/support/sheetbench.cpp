#include "tests/support/sheetbench.h"

#include "cells/cellvocab.h"
#include "common/indEnviron.h"

// Refused ids are recorded too. With 300 the result is false and MemoSection stays as it was; 301
// is accepted if it lies below kNoCellId, and its name is stored when an Environ exists.
bool FakeSheetHost::SetMemoCell(int cell_id) {
    memo_cells.push_back(cell_id);
    if (cell_id <= 300 || cell_id >= cells::kNoCellId) return false;
    if (Environ()) Environ()->View.MemoSection = cells::GetCellIdName(cell_id);
    return true;
}

void RecordingSheetCanvas::FillRect(const WinRect& rect) {
    Call c;
    c.op = Op::Fill;
    c.rect = rect;
    c.colour = brush_color;
    calls.push_back(c);
}

void RecordingSheetCanvas::TextOut(int x, int y, std::string_view line, const WinRect* clip) {
    Call c;
    c.op = Op::Text;
    c.x = x;
    c.y = y;
    c.text = std::string(line);
    c.colour = font_color;
    c.clipped = clip != nullptr;
    if (clip) c.rect = *clip;
    calls.push_back(c);
    pen = {x + TextWidth(line), y};
}

void RecordingSheetCanvas::Polygon(std::span<const CellPoint> points, int pen_width, TColor pen_colour, TColor fill) {
    Call c;
    c.op = Op::Polygon;
    c.colour = fill;
    c.pen = pen_colour;
    c.pen_width = pen_width;
    c.points.assign(points.begin(), points.end());
    calls.push_back(c);
}

std::vector<RecordingSheetCanvas::Call> RecordingSheetCanvas::Of(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

// The handler keeps a pointer to this object, which must therefore outlive its use. With no answer
// set, a call is still recorded and returns 0.
SheetCellHandler ScriptedCellHandler::Handler() {
    return [this](cmcCellCapsule& capsule, int notify) {
        Call call;
        call.notify = notify;
        if (capsule.Cell) {
            call.category = capsule.Cell->Category;
            call.cell_id = capsule.Cell->CellId;
            call.index = capsule.Cell->Index;
        }
        calls.push_back(call);
        return answer ? answer(capsule, notify) : 0;
    };
}

std::vector<std::string> SheetBench::Lines(const std::vector<SheetDescription>& sheets,
                                           const std::vector<std::string>& width_list,
                                           std::vector<std::string> more) {
    std::vector<std::string> lines;
    for (const SheetDescription& s : sheets) {
        lines.push_back("#" + s.key + "_Style");
        lines.push_back(s.style);
        lines.push_back("#" + s.key + "_BasicCell");
        lines.push_back(s.basic_cell);
        lines.push_back("#" + s.key + "_Cells");
        lines.insert(lines.end(), s.cells.begin(), s.cells.end());
    }
    lines.push_back("#GI_CellWidthRegList");
    lines.insert(lines.end(), width_list.begin(), width_list.end());
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

SheetBench::SheetBench(const std::vector<SheetDescription>& sheets, const std::vector<std::string>& width_list,
                       std::vector<std::string> more)
    : CellBench(Lines(sheets, width_list, std::move(more))) {
    owner.resize(400, 300);
    previous_sheet_host_ = SetSheetHost(&sheet_host);
}

SheetBench::~SheetBench() {
    SetSheetHost(previous_sheet_host_);
}

void SheetBench::SetSheets(const std::vector<SheetDescription>& sheets, const std::vector<std::string>& width_list) {
    SetTexts(Lines(sheets, width_list, {}));
}

// The handler is set and setup has run before Show, so both already apply to whatever showing
// triggers. Release the sheet before the bench, whose handler it calls.
std::unique_ptr<cuiSheet> SheetBench::Open(const std::string& key, const std::function<void(cuiSheet&)>& setup,
                                           const cmcCellCapsule* origin, TCustomImageList* images) {
    auto sheet = std::make_unique<cuiSheet>(&owner, origin, 0, 0, Texts(), key, images);
    sheet->SetCellHandler(handler.Handler());
    if (setup) setup(*sheet);
    sheet->Show();
    return sheet;
}
