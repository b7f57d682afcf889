// The memory-channel sheet: a sheet built around one list of the memory image (channels of a
// bank, the call list, the profile lists, repeater and site lists, trunk tables, statuses,
// languages). Its param names the block; the block loop ("LoopFrom" without a count) repeats
// its body once per entry of the block, plus an empty row for a new entry.
#pragma once

#include <string>
#include <string_view>

#include "image/document.h"
#include "sheets/cuiSheet.h"

class iuiSh_Mch : public cuiSheet {
public:
    // Prepared grid rows of a list sheet: the larger of the call list (500) and a bank (128),
    // plus 10.
    static constexpr int kPreparedRows = 510;
    static constexpr int kCallListCapacity = 500;
    static constexpr int kLanguageCapacity = 255;

    iuiSh_Mch(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index, cmcGTex& texts,
              std::string_view key, TCustomImageList* images);
    ~iuiSh_Mch() override;

    std::string SetParam(std::string_view text) override;
    void ApplyCellsDirective(std::string_view directive) override;
    void BuildCells() override;
    void OnAssignRow(int row) override;
    std::string GetTitle() override;
    bool IsPrintable() override;

    // 1 when the model (its options and variant) does not show the cell's column.
    static bool IsColumnHiddenForModel(std::string_view cell_id, int view_type, const ModelOptionFlags& options);

    int FirstLoopRow() const { return first_loop_row_; }
    int ListNumber() const { return list_number_; }
    int EntryCount() const { return entry_count_; }
    int FirstEntry() const { return first_entry_; }
    int ZoneIndex() const { return zone_index_; }

protected:
    bool HidesColumnOf(const cmcCellObj& cell, int view_type) override;

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    // Writes the title label (when the sheet has one) in yellow.
    void SetTitleLabel(const std::string& text);
    // "<title>: (<left> <left-text>)".
    std::string LeftTitle(int left);
    cmcEvMan* hub_ = nullptr;
    // The count of a count loop for the param's first letter; -1 when the letter has none.
    int CountLoopCount(char letter) const;
    // Whether the whole param selects a list loop (one row per entry and an empty last row).
    bool IsListLoopParam() const;

    int32_t first_loop_row_ = -1;
    int32_t list_number_ = 0;
    int32_t entry_count_ = 0;
    int32_t first_entry_ = 0;
    int32_t zone_index_ = 0;
    std::string param_text_;
};

// Registers the memory-channel sheet as the sheet of the list choosers.
void RegisterMchSheetMaker();
