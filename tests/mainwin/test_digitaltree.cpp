// The NXDN list and function pages open through the settings tree of the main window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/mainwin/mainrig.h"

namespace {

// The pages and their tree lines, as they stand under "Settings" in the shipped tree.
const std::vector<std::pair<std::string, std::string>> kPages = {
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

std::string TreeLine(const std::pair<std::string, std::string>& page) {
    return "  +" + page.second + "{(%CT_Null.CallSheet:[St_Common]" + page.first + ")(ImageIndex=31)(FlagD=1)}";
}

// A copy of the data files whose tree holds every page (the shipped tree, where it already
// holds a page, keeps its own line).
std::string DataWithPages(const QTemporaryDir& dir) {
    const std::string folder = CopyOfDataFiles(dir);
    const std::string path = folder + "PQ6110KA.OVL";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t settings = text.find("\n +Settings{");
    if (settings == std::string::npos) return folder;
    size_t at = text.find('\n', settings + 1) + 1;
    for (const auto& page : kPages) {
        if (text.find("]" + page.first + ")") != std::string::npos) continue;
        const std::string line = TreeLine(page) + "\n";
        text.insert(at, line);
        at += line.size();
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

}  // namespace

TEST(DigitalTree, EveryPageOpensThroughTheTree) {
    QTemporaryDir data;
    // Every option on, so the pruning keeps the digital pages.
    MainRig rig(DataWithPages(data), {}, [](indEnviron& s) { s.ModelOptionFlags = 0x7FF; });
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    ASSERT_NE(main.Tree, nullptr);
    for (const auto& page : kPages) {
        QTreeWidgetItem* node = main.Tree->FindNodeByName("[St_Common]" + page.first);
        ASSERT_NE(node, nullptr) << page.first;
        rig.Select(node);
        EXPECT_EQ(rig.SheetSpec(), "[St_Common]" + page.first);
        ASSERT_NE(main.CurrentSheet, nullptr) << page.first;
    }
}
