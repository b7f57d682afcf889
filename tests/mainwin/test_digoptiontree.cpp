// The digital option, unit-ID, VEXA and emergency pages open through the settings tree of the
// main window, and the pages of the NXDN options go with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mainwin/treepages.h"

namespace {

struct Page {
    const char* key;
    const char* text;
    const char* flag;  // the pruning flag of the node, "" for none
};

// The pages and their tree lines, as they stand under "Settings" in the shipped tree.
constexpr Page kPages[] = {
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

std::vector<TreePage> Pages() {
    std::vector<TreePage> out;
    for (const Page& p : kPages) {
        const std::string flag = *p.flag ? std::string("(") + p.flag + "=1)" : std::string();
        out.push_back({p.key, std::string("  +") + p.text + "{(%CT_Null.CallSheet:[St_Common]" + p.key +
                                  ")(ImageIndex=31)" + flag + "}"});
    }
    return out;
}

}  // namespace

TEST(DigitalOptionTree, EveryPageOpensThroughTheTree) {
    QTemporaryDir data;
    // Every option on, so the pruning keeps every page.
    MainRig rig(DataWithTreePages(data, Pages()), {}, [](indEnviron& s) { s.ModelOptionFlags = 0x7FF; });
    rig.MakeForm();
    rig.Show();
    OpenEveryPageThroughTheTree(rig, Pages());
}

TEST(DigitalOptionTree, TheNxdnPagesGoWithTheDigitalOptions) {
    QTemporaryDir data;
    // No NXDN option: the NXDN and VEXA pages are pruned, the emergency pages stay.
    MainRig rig(DataWithTreePages(data, Pages()), {}, [](indEnviron& s) { s.ModelOptionFlags = 0x7F0; });
    rig.MakeForm();
    rig.Show();
    ASSERT_NE(rig.Main().Tree, nullptr);
    for (const Page& page : kPages) {
        QTreeWidgetItem* node = rig.Main().Tree->FindNodeByName(std::string("[St_Common]") + page.key);
        EXPECT_EQ(node == nullptr, *page.flag != 0) << page.key;
    }
}
