// The bank channel sheet: lists the channels of one bank (and the lists built the same way:
// zones, RX talk groups, menu categories). Its param names the bank ("Bank 3,..."); the
// channel loop ("LoopFrom" alone) repeats its row once per channel of the bank plus an empty
// row to append to; room is kept for 520 rows so channels are inserted and deleted without a
// rebuild; columns the bank's kind or the model options rule out are hidden; the title shows
// the bank's name and the channels left.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "cells/cellvocab.h"
#include "image/document.h"
#include "sheets/cuiSheet.h"

class iuiSh_ChBank : public cuiSheet {
public:
    // Rows the grid keeps room for.
    static constexpr int kPreparedRows = 520;
    // Channels all banks hold together.
    static constexpr int kChannelCapacity = 128;

    iuiSh_ChBank(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index, cmcGTex& texts,
                 std::string_view key, TCustomImageList* images);
    ~iuiSh_ChBank() override;

    std::string SetParam(std::string_view text) override;
    void Show() override;
    void ApplyCellsDirective(std::string_view directive) override;
    void BuildCells() override;
    void AssignCells(const std::string& name) override;
    void OnAssignRow(int row) override;
    std::string GetTitle() override;
    bool IsPrintable() override;

    // The cell ids a bank of that kind hides under the model options and variant.
    using CellIdSet = std::bitset<cells::kCellIdCount>;
    static CellIdSet HiddenCellIds(int bank, const ModelOptionFlags& options, int view_type);
    // Whether the bank sheet hides the cell id (its whole column) for the bank.
    static bool IsCellHidden(int cell_id, int bank, const ModelOptionFlags& options, int view_type);

    // The bank's name as the title shows it; "" for no bank.
    static std::string BankName(int bank);
    // Channels that can still be added to the banks (never below 0).
    static int ChannelsLeft(int bank);

    int LoopRow() const { return loop_row_; }
    int BankNumber() const { return bank_; }
    int ChannelCount() const { return channel_count_; }
    int FirstChannel() const { return first_channel_; }
    int StartOffset() const { return start_offset_; }

protected:
    bool HidesColumnOf(const cmcCellObj& cell, int view_type) override;

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    // The title line on event 66: title, bank, name and the channels left.
    void RewriteTitle();
    // Removes one row: the row above the last becomes the empty last row.
    void RemoveRow();
    bool IsBankRefTag() const;

    cmcEvMan* hub_ = nullptr;
    int32_t loop_row_ = -1;
    int32_t bank_ = 0;
    int32_t channel_count_ = 0;
    int32_t first_channel_ = 0;
    int32_t start_offset_ = 0;
    CellIdSet hidden_ids_;
};
