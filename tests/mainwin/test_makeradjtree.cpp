// The maker and adjustment pages open through the settings tree of the main window, and their
// branches go while the maker mode or the adjustment data is off.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/mainwin/mainrig.h"

namespace {

// The branches as they stand under "Radio" in the shipped tree (depth 1 and 2).
const std::vector<std::string> kTreeLines = {
    " +Maker{(%CT_Null.CallSheet:GI_Sheet_Maker)(ImageIndex=31)(Flag0=1)}",
    "  +Squelch and decoders{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Maker_Squelch)(ImageIndex=31)(Flag0=1)}",
    "  +PLL{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Maker_Pll)(ImageIndex=31)(Flag0=1)}",
    "  +Timers and switches{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Maker_Timer)(ImageIndex=31)(Flag0=1)}",
    "  +Battery thresholds{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Maker_Battery)(ImageIndex=31)(Flag0=1)}",
    "  +Man-down and acceleration{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Maker_ManDown)(ImageIndex=31)(Flag0=1)}",
    " +Adjustment{(%CT_Null.CallSheet:GI_Sheet_TopPage_ADJ)(ImageIndex=31)(Flag6=1)}",
    "  +Test channel and modes{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Adj_Channel)(ImageIndex=31)(Flag6=1)}",
    "  +Transmitter{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Adj_Tx)(ImageIndex=31)(Flag6=1)}",
    "  +Receiver{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Adj_Rx)(ImageIndex=31)(Flag6=1)}",
    "  +RSSI, reference and temperature{(%CT_Null.CallSheet:[St_Common]GI_Sheet_Adj_Rssi)(ImageIndex=31)(Flag6=1)}",
};

const std::vector<std::string> kSheetRefs = {
    "GI_Sheet_Maker",
    "[St_Common]GI_Sheet_Maker_Squelch",
    "[St_Common]GI_Sheet_Maker_Pll",
    "[St_Common]GI_Sheet_Maker_Timer",
    "[St_Common]GI_Sheet_Maker_Battery",
    "[St_Common]GI_Sheet_Maker_ManDown",
    "GI_Sheet_TopPage_ADJ",
    "[St_Common]GI_Sheet_Adj_Channel",
    "[St_Common]GI_Sheet_Adj_Tx",
    "[St_Common]GI_Sheet_Adj_Rx",
    "[St_Common]GI_Sheet_Adj_Rssi",
};

// A copy of the data files whose tree holds the branches (a shipped tree that already holds
// them keeps its own lines).
std::string DataWithBranches(const QTemporaryDir& dir) {
    const std::string folder = CopyOfDataFiles(dir);
    const std::string path = folder + "PQ6110KA.OVL";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("GI_Sheet_Maker_Squelch)") != std::string::npos) return folder;
    const size_t radio = text.find("\n+Radio{");
    if (radio == std::string::npos) return folder;
    size_t at = text.find('\n', radio + 1) + 1;
    for (const std::string& line : kTreeLines) {
        text.insert(at, line + "\n");
        at += line.size() + 1;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

}  // namespace

TEST(MakerAdjustTree, EveryPageOpensThroughTheTree) {
    QTemporaryDir data;
    MainRig rig(DataWithBranches(data));
    rig.Main().MakerModeOn = 1;
    rig.Main().AdjustDataShown = 1;
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    ASSERT_NE(main.Tree, nullptr);
    for (const std::string& ref : kSheetRefs) {
        QTreeWidgetItem* node = main.Tree->FindNodeByName(ref);
        ASSERT_NE(node, nullptr) << ref;
        rig.Select(node);
        EXPECT_EQ(rig.SheetSpec(), ref);
        ASSERT_NE(main.CurrentSheet, nullptr) << ref;
    }
    // In maker mode the timer sheet keeps its maker rows: header, 3 mixed timers, 7 more.
    rig.Select(main.Tree->FindNodeByName("[St_Common]GI_Sheet_Maker_Timer"));
    ASSERT_NE(main.CurrentSheet, nullptr);
    ASSERT_NE(main.CurrentSheet->Grid(), nullptr);
    EXPECT_EQ(main.CurrentSheet->Grid()->RowCount(), 11);
}

TEST(MakerAdjustTree, BranchesGoWhileTheirModesAreOff) {
    QTemporaryDir data;
    MainRig rig(DataWithBranches(data));
    rig.MakeForm();
    indMain& main = rig.Main();
    ASSERT_NE(main.Tree, nullptr);
    for (const std::string& ref : kSheetRefs) EXPECT_EQ(main.Tree->FindNodeByName(ref), nullptr) << ref;
    // Shown outside maker mode, the timer sheet keeps only the mixed timers.
    rig.Show();
    main.ShowSheet("[St_Common]GI_Sheet_Maker_Timer");
    ASSERT_NE(main.CurrentSheet, nullptr);
    ASSERT_NE(main.CurrentSheet->Grid(), nullptr);
    EXPECT_EQ(main.CurrentSheet->Grid()->RowCount(), 4);
}
