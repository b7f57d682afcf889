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
#include "sheets/sheethost.h"
#include "tests/support/cellbench.h"

class FakeSheetHost : public SheetHost {
public:
    void ShowCellMemo(const cmcCellCapsule&) override { ++memo_requests; }
    void NotifyMemoryChannelWindow(const cmcCellCapsule&) override { ++channel_notifications; }
    void MarkRadioPicture(const cmcCellCapsule&) override { ++picture_marks; }
    void CheckTrunkNetworkAccess() override { ++trunk_checks; }
    bool MakerMode() const override { return maker_mode; }
    int memo_requests = 0;
    int channel_notifications = 0;
    int picture_marks = 0;
    int trunk_checks = 0;
    bool maker_mode = false;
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

    // A new sheet on the owner with the scripted handler; `setup` runs before Show.
    std::unique_ptr<cuiSheet> Open(const std::string& key, const std::function<void(cuiSheet&)>& setup = {});

    QWidget owner;
    FakeSheetHost sheet_host;
    ScriptedCellHandler handler;

private:
    SheetHost* previous_sheet_host_ = nullptr;
};
