// The digital option, unit-ID, VEXA and emergency pages open through the settings tree of the
// main window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/mainwin/mainrig.h"

namespace {

struct Page {
    std::string key;
    std::string text;
    std::string flag;  // the pruning flag of the node, "" for none
};

// The pages and their tree lines, as they stand under "Settings" in the shipped tree.
const std::vector<Page> kPages = {
    {"GI_Sheet_Digital_Option_Display", "Received-ID display", "FlagD"},
    {"GI_Sheet_Digital_Option_Trunk", "Trunking subscriber timers", "FlagL"},
    {"GI_Sheet_Digital_Option_Config", "Digital configuration", "FlagD"},
    {"GI_Sheet_Digital_Option_TalkBack", "Call log, talk-back and alias", "FlagD"},
    {"GI_Sheet_Digital_Option_Expert", "Expert values", "FlagD"},
    {"GI_Sheet_Digital_UnitId", "Unit IDs", "FlagD"},
    {"GI_Sheet_VEXA_Option", "VEXA options", "FlagB"},
    {"GI_Sheet_Emergency_Function", "Emergency functions", ""},
    {"GI_Sheet_Emergency_Setting", "Emergency settings and timers", ""},
    {"GI_Sheet_Emergency_Signal", "Emergency signals", ""},
};

std::string TreeLine(const Page& page) {
    return "  +" + page.text + "{(%CT_Null.CallSheet:[St_Common]" + page.key + ")(ImageIndex=31)" +
           (page.flag.empty() ? "" : "(" + page.flag + "=1)") + "}";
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
    for (const Page& page : kPages) {
        if (text.find("]" + page.key + ")") != std::string::npos) continue;
        const std::string line = TreeLine(page) + "\n";
        text.insert(at, line);
        at += line.size();
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

}  // namespace

TEST(DigitalOptionTree, EveryPageOpensThroughTheTree) {
    QTemporaryDir data;
    // Every option on, so the pruning keeps every page.
    MainRig rig(DataWithPages(data), {}, [](indEnviron& s) { s.ModelOptionFlags = 0x7FF; });
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    ASSERT_NE(main.Tree, nullptr);
    for (const Page& page : kPages) {
        QTreeWidgetItem* node = main.Tree->FindNodeByName("[St_Common]" + page.key);
        ASSERT_NE(node, nullptr) << page.key;
        rig.Select(node);
        EXPECT_EQ(rig.SheetSpec(), "[St_Common]" + page.key);
        ASSERT_NE(main.CurrentSheet, nullptr) << page.key;
    }
}

TEST(DigitalOptionTree, TheNxdnPagesGoWithTheDigitalOption) {
    QTemporaryDir data;
    // No NXDN option: the NXDN and VEXA pages are pruned, the emergency pages stay.
    MainRig rig(DataWithPages(data), {}, [](indEnviron& s) { s.ModelOptionFlags = 0x7F0; });
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    ASSERT_NE(main.Tree, nullptr);
    for (const Page& page : kPages) {
        QTreeWidgetItem* node = main.Tree->FindNodeByName("[St_Common]" + page.key);
        EXPECT_EQ(node == nullptr, !page.flag.empty()) << page.key;
    }
}
