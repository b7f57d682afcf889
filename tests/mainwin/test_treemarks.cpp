// The marks of the settings tree right after a document road (open, new, model change): they
// equal what the warning check gives, with no page visited and no later check run.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <map>
#include <string>

#include "tests/mainwin/channelerror.h"
#include "tests/mainwin/mainrig.h"

namespace {

// The overlay of every node, by its place in the tree and its text.
std::map<std::string, int> Marks(indMain& main) {
    std::map<std::string, int> marks;
    int n = 0;
    for (QTreeWidgetItem* node : main.Tree->Nodes())
        marks[std::to_string(n++) + " " + node->text(0).toStdString()] = cuiTree::OverlayOf(node);
    return marks;
}

TEST(TreeMarks, EqualTheWarningCheckRightAfterEachDocumentRoad) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    PutAChannelOutsideTheBands(rig);
    rig.Deliver();
    const std::string path = rig.dir.path().toStdString() + "/bad.kpd";
    ASSERT_EQ(main.SaveDocumentOp(path), 0);
    struct Road {
        const char* name;
        void (*run)(MainRig& rig, const std::string& path);
        bool marked;  // the road leaves the bad channel in the document
    } roads[] = {
        {"new", [](MainRig& r, const std::string&) { r.Main().NewDocumentOp(); }, false},
        {"open", [](MainRig& r, const std::string& p) { r.Main().OpenDocumentOp(p, false); }, true},
        {"model change", [](MainRig& r, const std::string&) { r.Main().ChangeModel(1, false); }, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.run(rig, path);
        rig.Deliver();
        main.WarningTick.reset();  // no check after an edit: only what the road ran counts
        const std::map<std::string, int> after_road = Marks(main);
        int errors = 0, warnings = 0;
        main.CheckWarnings(&errors, &warnings);
        EXPECT_EQ(after_road, Marks(main));
        EXPECT_EQ(errors > 0, road.marked);
        // The bank's node lies in the closed memory-channel branch, which shows its mark.
        const std::string bank = std::string("[St_ChBank]GI_Sheet_Mch_") +
                                 (rig.Settings().ModelType == 1 ? "Pmr" : "Lmr") + ",Bank 0";
        QTreeWidgetItem* node = main.Tree->FindNodeByName(bank);
        ASSERT_EQ(node != nullptr, road.marked);
        if (!node) continue;
        ASSERT_FALSE(node->parent()->isExpanded());
        EXPECT_EQ(cuiTree::OverlayOf(node->parent()), 0);
    }
}

}  // namespace
