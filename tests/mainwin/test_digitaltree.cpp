// The NXDN list and function pages open through the settings tree of the main window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/mainwin/treepages.h"

namespace {

// The pages and their tree lines, as they stand under "Settings" in the shipped tree.
std::vector<TreePage> Pages() {
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"GI_Sheet_Digital_NacCh", "NAC channels"},
        {"GI_Sheet_Digital_Status", "Status messages"},
        {"GI_Sheet_Digital_Status_Setting", "Status settings"},
        {"GI_Sheet_Digital_RotaryStatus", "Rotary-switch status"},
        {"GI_Sheet_Digital_SDM", "Short data messages"},
        {"GI_Sheet_Digital_SDM_Setting", "Short data message settings"},
        {"GI_Sheet_Digital_CallAlert", "Call alert and radio check"},
        {"GI_Sheet_Digital_StunKill", "Stun, revive, kill and remote monitor"},
        {"GI_Sheet_Digital_GPS", "GPS reports"},
        {"GI_Sheet_ScramEnc_High_Level_Encryption", "Encryption keys"},
    };
    std::vector<TreePage> out;
    for (const auto& [key, text] : pages)
        out.push_back({key, "  +" + text + "{(%CT_Null.CallSheet:[St_Common]" + key + ")(ImageIndex=31)(FlagD=1)}"});
    return out;
}

}  // namespace

TEST(DigitalTree, EveryPageOpensThroughTheTree) {
    QTemporaryDir data;
    // Every option on, so the pruning keeps the digital pages.
    MainRig rig(DataWithTreePages(data, Pages()), {}, [](indEnviron& s) { s.ModelOptionFlags = 0x7FF; });
    rig.MakeForm();
    rig.Show();
    OpenEveryPageThroughTheTree(rig, Pages());
}
