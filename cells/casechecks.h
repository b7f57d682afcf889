// The warning-check cells ("CL_Check_..."): each stands for one group of settings. Evaluating
// one runs the engine on the group's member cells, one engine call per member without a sheet,
// and adds their error and warning marks to its own. The member table below says which members
// each check cell examines, with which marks, and under which model options and view type.
#pragma once

#include <cstdint>
#include <span>

#include "image/document.h"

namespace cells {

// A condition on the model options and the view type (the radio variant).
using CheckCondition = bool (*)(const ModelOptionFlags& options, int view_type);

// Marks a member passes on to the check cell.
enum CheckBits : uint8_t {
    kCheckE = 1,  // the member's error mark
    kCheckW = 2,  // the member's warning mark
};

// Which indices the members of a group run over.
enum class CheckRange : uint8_t {
    Single,        // index 0
    Fixed,         // 0 .. Count - 1
    ProfileCount,  // 0 .. the profile count of kind Count - 1
    ListCount,     // 0 .. the list count of kind Count - 1
    CallList,      // 0 .. the call-list count - 1
    BankChannels,  // the channels of the bank in the capsule's RowParam
};

// A member's category that is no category: the member is the programmable-key code at key
// position `cell_id` (the shifted layer when `shifted`), which warns when the view type hides
// its function or it needs a model option that is off.
inline constexpr int kKeyCodeMember = -1;

struct CheckMember {
    int category = 0;
    int cell_id = 0;
    uint8_t bits = 0;
    CheckCondition when = nullptr;  // null: always
    bool shifted = false;           // key-code members only
};

struct CheckGroup {
    int check_id = 0;
    CheckCondition when = nullptr;  // null: always
    CheckRange range = CheckRange::Single;
    int count = 0;  // Fixed: the index count; ProfileCount, ListCount: the record kind
    std::span<const CheckMember> members;
};

// Every check cell that examines members, in cell-id order of the table.
std::span<const CheckGroup> CheckGroups();
// The group of a check cell; null for a cell that reports nothing in this model.
const CheckGroup* CheckGroupOf(int cell_id);
// The check cells that report nothing in this model.
std::span<const int> SilentCheckCells();

}  // namespace cells
