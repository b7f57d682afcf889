#include "tests/support/sheetbench.h"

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

std::unique_ptr<cuiSheet> SheetBench::Open(const std::string& key, const std::function<void(cuiSheet&)>& setup) {
    auto sheet = std::make_unique<cuiSheet>(&owner, nullptr, 0, 0, Texts(), key, nullptr);
    sheet->SetCellHandler(handler.Handler());
    if (setup) setup(*sheet);
    sheet->Show();
    return sheet;
}
