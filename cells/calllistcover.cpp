#include "cells/calllistcover.h"

#include <algorithm>
#include <vector>

#include "cells/cellsupport.h"
#include "cells/editsupport.h"
#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/listops.h"

namespace {

// Which ID of an entry a test looks at.
enum class IdOf { Conv, Single, Multi, TwoTone };

bool IsOff(const datCh& r, IdOf id) {
    switch (id) {
        case IdOf::Conv: return r.NxdnConvOff != 0;
        case IdOf::Single: return r.NxdnSingleOff != 0;
        case IdOf::Multi: return r.NxdnMultiOff != 0;
        case IdOf::TwoTone: return r.TwoToneOff != 0;
    }
    return true;
}

bool IsIndividual(const datCh& r) { return r.NxdnIdType != 0; }

// Another entry than `index` with the ID on; of the same call type unless the ID is the 2-tone
// code. Stops at the first.
bool HasOtherOn(cmcEeprom& image, int index, IdOf id) {
    const int count = ImageCallListCount(image);
    datCh r(&image);
    r.Decode(kKindCallList, index);
    const bool individual = IsIndividual(r);
    for (int j = 0; j < count; ++j) {
        if (j == index) continue;
        r.Decode(kKindCallList, j);
        if (id != IdOf::TwoTone && IsIndividual(r) != individual) continue;
        if (!IsOff(r, id)) return true;
    }
    return false;
}

}  // namespace

std::string CallListCoverageMessage(cmcEeprom& image, int first, int last, int deleting) {
    const int count = ImageCallListCount(image);
    // Remaining entries with the ID on, by call type (0 talk group, 1 individual).
    int conv[2] = {0, 0}, single[2] = {0, 0}, multi[2] = {0, 0};
    int two_tone = 0, deleted = 0, of_type[2] = {0, 0};
    datCh r(&image);
    for (int j = 0; j < count; ++j) {
        r.Decode(kKindCallList, j);
        const int type = IsIndividual(r) ? 1 : 0;
        if (j < first || j > last) {
            if (!IsOff(r, IdOf::Conv)) ++conv[type];
            if (!IsOff(r, IdOf::Single)) ++single[type];
            if (!IsOff(r, IdOf::Multi)) ++multi[type];
            if (!IsOff(r, IdOf::TwoTone)) ++two_tone;
        } else if (deleting) {
            ++deleted;
        } else if (!IsOff(r, IdOf::TwoTone)) {
            ++two_tone;
        }
        ++of_type[type];
    }

    if (deleting && deleted == count) return LookupTextBlock("GI_AppMess_ListErr_NoList");
    if (!deleting && (of_type[0] == 0 || of_type[1] == 0)) return {};

    // The failing conditions, as lines of the signal-name key, in the order they are listed.
    const ModelOptionFlags opt = cells::CurrentModelOptions();
    std::vector<int> lines;
    auto need = [&lines](bool option, const int (&on)[2], int tg_line, int ind_line) {
        if (!option) return;
        if (on[0] == 0) lines.push_back(tg_line);
        if (on[1] == 0) lines.push_back(ind_line);
    };
    need(opt.OptNxdnConv, conv, 0, 1);
    need(opt.OptNxdnSst, single, 3, 4);
    need(opt.OptNxdnMst, multi, 5, 6);
    if (opt.Opt2T5T && opt.Opt2Tone && two_tone == 0) lines.push_back(2);
    if (lines.empty()) return {};

    std::string text =
        LookupTextBlock(deleting ? "GI_AppMess_CallListErr_Delete" : "GI_AppMess_CallListErr_TypeChange");
    for (int line : lines) text += "\n" + LookupText("GI_AppMess_CallListErr_SignalName", line);
    return text;
}

int CheckCallListCoverage(cmcEeprom& image, int first, int last, int deleting) {
    const std::string message = CallListCoverageMessage(image, first, last, deleting);
    if (message.empty()) return 1;
    ShowAppMessage(message, LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconError | mb::kTopmost);
    return 0;
}

bool HasOtherConvIdOn(cmcEeprom& image, int index) { return HasOtherOn(image, index, IdOf::Conv); }
bool HasOtherSingleIdOn(cmcEeprom& image, int index) { return HasOtherOn(image, index, IdOf::Single); }
bool HasOtherMultiIdOn(cmcEeprom& image, int index) { return HasOtherOn(image, index, IdOf::Multi); }
bool HasOtherTwoToneOn(cmcEeprom& image, int index) { return HasOtherOn(image, index, IdOf::TwoTone); }

// ---- The call-list message state ----

namespace {

// The flag lives in the run-time view state; without a settings store nothing is on show.
void SetMessageFlag(bool on) {
    if (indEnviron* env = Environ()) env->View.CallListMessageShown = on ? 1 : 0;
}

}  // namespace

bool SelectTreeNodeByText(CellTreeNode node, int picture, const std::string& text) {
    CellHost& host = TheCellHost();
    for (CellTreeNode child : host.TreeChildren(node)) {
        if (child == 0) continue;
        if (host.TreeNodeImageIndex(child) == picture && host.TreeNodeText(child) == text) {
            host.SelectTreeNode(child);
            return true;
        }
        if (SelectTreeNodeByText(child, picture, text)) return true;
    }
    return false;
}

void SetCallListMessageState(bool shown) {
    if (shown) {
        SetMessageFlag(true);
        return;
    }
    // The call-list sheet's node: picture 2, under the tree's first node. The flag is cleared
    // also when no such node is found, so the cells that open sheets work again.
    CellHost& host = TheCellHost();
    const std::vector<CellTreeNode> top = host.TreeChildren(0);
    if (!top.empty() && top.front() != 0)
        SelectTreeNodeByText(top.front(), 2, LookupText("GI_Mess_CallListSheet_Name", 0));
    host.FocusCurrentGrid();
    SetMessageFlag(false);
}

bool IsCallListMessageShown() {
    const indEnviron* env = Environ();
    return env != nullptr && env->View.CallListMessageShown != 0;
}

// ---- The row commands' host ----

namespace {

class CellsRowHost : public RowCommandHost {
public:
    int AskOkCancel(std::string_view key) override { return ::AskOkCancel(key); }
    bool CheckCallListCoverage(cmcEeprom& image, int first, int last, bool deleting) override {
        return ::CheckCallListCoverage(image, first, last, deleting ? 1 : 0) != 0;
    }
    datClipCh* DocumentClipboard() override { return TheCellHost().DocumentClipboard(); }
};

}  // namespace

RowCommandHost& CellsRowCommandHost() {
    static CellsRowHost host;
    return host;
}
