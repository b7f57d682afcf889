// The page tree of the top pages headless: the copied branch, its overlays, and choosing a
// node, which opens its sheet only after the handler returned (it frees the page's sheet).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "platform/panel.h"
#include "sheets/cuiSheet.h"
#include "tests/support/sheetbench.h"

namespace {

// The tests' pages share one cell line, so the key alone decides whether a sheet gets a page tree:
// GI_Sheet_TreeTop and GI_Sheet_Trunk_Top do, GI_Sheet_Plain does not.
SheetDescription TopPage(const std::string& key) {
    SheetDescription d;
    d.key = key;
    d.cells = {"Top page{<WH}"};
    return d;
}

// The checkbox texts of the model options, line 11 naming the trunk-network branch.
std::vector<std::string> OptionTexts() {
    std::vector<std::string> lines = {"#GI_AppInd_ModelOption_CheckBoxText"};
    // Lines count from 0 after the header, so the loop fills 0 to 10 and the text pushed after it
    // lands on 11.
    for (int i = 0; i < 11; ++i) lines.push_back("Option " + std::to_string(i));
    lines.push_back("Trunk network");
    return lines;
}

class PageSheetHost : public FakeSheetHost {
public:
    TCustomImageList* TreeImages() const override { return images; }
    void FocusSettingsTree() override { ++tree_focus; }
    // Borrowed: the fixture points it at its own list before a sheet opens, and the host never
    // deletes it.
    TCustomImageList* images = nullptr;
    int tree_focus = 0;
};

// A settings tree whose selection frees the open sheet, as the main controller does.
class ClosingHost : public FakeCellHost {
public:
    // The base records the node first. The hook may then destroy the sheet that asked for the
    // selection, and the test can still read selected_nodes.
    void SelectTreeNode(CellTreeNode node) override {
        FakeCellHost::SelectTreeNode(node);
        if (on_select) on_select();
    }
    std::function<void()> on_select;
};

class PageTreeTest : public ::testing::Test {
protected:
    PageTreeTest()
        : bench({TopPage("GI_Sheet_TreeTop"), TopPage("GI_Sheet_Trunk_Top"), TopPage("GI_Sheet_Plain")}, {},
                OptionTexts()) {
        for (int i = 0; i < 20; ++i) {
            // Hue i * 17 runs from 0 to 323, so no two pictures share a colour and a single pixel
            // tells which picture was drawn.
            QImage picture(24, 24, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(i * 17, 200, 230));
            images.Add(picture);
        }
        page_host.images = &images;
        previous_sheet_host = SetSheetHost(&page_host);
        previous_host = SetCellHost(&host);
        // Top {Channels (collapsed, warning), Lists (expanded: L1 error, L2), Empty (expanded)}
        top = host.AddTreeNode(0, "Settings", 1);
        channels = host.AddTreeNode(top, "Channels", 4);
        lists = host.AddTreeNode(top, "Lists", 5);
        empty = host.AddTreeNode(top, "Empty", 6);
        l1 = host.AddTreeNode(lists, "L1", 7);
        l2 = host.AddTreeNode(lists, "L2", 7);
        Node(channels).overlay_index = 1;
        Node(lists).expanded = true;
        Node(empty).expanded = true;
        Node(l1).overlay_index = 0;
        // The page tree copies the branch of the selected node, so the selection has to stand
        // before a sheet opens.
        host.selected_node = top;
    }
    // The hosts are members of the fixture, so the global pointers must let go of them before the
    // members are destroyed.
    ~PageTreeTest() override {
        SetCellHost(previous_host);
        SetSheetHost(previous_sheet_host);
    }
    // Node handles start at 1, so node n lies at tree[n - 1]. The 0 given as the parent of the
    // root has no entry and must not be passed.
    FakeCellHost::TreeNode& Node(CellTreeNode n) { return host.tree[n - 1]; }

    SheetBench bench;
    TCustomImageList images;
    PageSheetHost page_host;
    ClosingHost host;
    SheetHost* previous_sheet_host = nullptr;
    CellHost* previous_host = nullptr;
    CellTreeNode top = 0, channels = 0, lists = 0, empty = 0, l1 = 0, l2 = 0;
};

std::vector<std::string> Texts(QTreeWidget* tree) {
    std::vector<std::string> out;
    // The iterator visits a parent before its children and enters collapsed branches too, so the
    // result does not depend on what is expanded.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out.push_back((*it)->text(0).toStdString());
    return out;
}

}  // namespace

TEST_F(PageTreeTest, TopPagesCopyTheSelectedBranch) {
    auto sheet = bench.Open("GI_Sheet_TreeTop");
    QTreeWidget* tree = sheet->PageTree();
    ASSERT_NE(tree, nullptr);
    // L1 and L2 are missing although Lists is expanded in the settings tree: the copy ends one
    // level below the selected node.
    EXPECT_EQ(Texts(tree), (std::vector<std::string>{"Settings", "Channels", "Lists", "Empty"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_FALSE(tree->itemsExpandable());
    EXPECT_EQ(tree->font().pointSize(), 32);
    EXPECT_TRUE(tree->isVisibleTo(&bench.owner));
    EXPECT_EQ(sheet->PagePanel()->geometry(), bench.owner.contentsRect());
    EXPECT_EQ(images.OverlayPicture(0), 13);
    EXPECT_EQ(images.OverlayPicture(1), 12);
    // Icons: the node's picture with the overlay the branch shows (warning over Channels, the
    // error of L1 over Lists, none over Empty).
    auto centre = [&](int child) {
        return tree->topLevelItem(0)->child(child)->icon(0).pixmap(24, 24).toImage().pixelColor(12, 12);
    };
    // The pictures are opaque and of equal size, so an overlay hides the node's own picture.
    // Channels has picture 4 but shows 12 (overlay 1), Lists has 5 but shows 13 (overlay 0), and
    // Empty keeps its own 6.
    EXPECT_EQ(centre(0), images.Picture(12).pixelColor(12, 12));
    EXPECT_EQ(centre(1), images.Picture(13).pixelColor(12, 12));
    EXPECT_EQ(centre(2), images.Picture(6).pixelColor(12, 12));

    // How it looks.
    {
        QWidget window;
        window.resize(400, 300);
        bench.owner.setParent(&window);
        window.show();
        // Changing the parent hides a widget, so it has to be shown again before the grab.
        bench.owner.show();
        window.grab().save(QString::fromUtf8(PQ_BIN_DIR) + "/pagetree.png");
        // A QWidget deletes its children, and the owner is a member of the bench, so it must leave
        // the window before the window goes out of scope.
        bench.owner.setParent(nullptr);
    }

    // Other sheets have none.
    auto plain = bench.Open("GI_Sheet_Plain");
    EXPECT_EQ(plain->PageTree(), nullptr);
    EXPECT_EQ(plain->PagePanel(), nullptr);

}

TEST_F(PageTreeTest, PageOverlay) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        CellTreeNode node;
        int overlay;
    };
    const std::vector<Case> cases = {
        {"collapsed: its own", [] {}, channels, 1},
        {"expanded without children", [] {}, empty, -1},
        {"stops at the first error", [] {}, lists, 0},
        {"a leaf without mark keeps the value", [&] { Node(l1).overlay_index = 1; }, lists, 1},
        {"a branch replaces the value even with -1",
         [&] {
             // L1 alone would give 1. L2 comes after it as an expanded branch whose one leaf has
             // no mark, so its -1 overrides the 1, which an unmarked leaf would have left
             // standing.
             Node(l1).overlay_index = 1;
             Node(l2).expanded = true;
             host.AddTreeNode(l2, "L2a", 7);  // unmarked leaf under an expanded L2
         },
         lists, -1},
        {"a collapsed branch gives its own mark",
         [&] {
             Node(l1).overlay_index = -1;
             Node(l2).expanded = false;
             Node(l2).overlay_index = 0;
         },
         lists, 0},
    };
    for (const Case& c : cases) {
        // The setups add up: each case starts from the tree the earlier ones left, so their order
        // matters. The last one needs the child that the case before it gave L2, or L2 would be a
        // leaf and not a collapsed branch.
        c.setup();
        EXPECT_EQ(cuiSheet::GetPageOverlay(c.node), c.overlay) << c.name;
    }
}

TEST_F(PageTreeTest, ClickOpensTheTargetAfterTheHandlerReturned) {
    auto sheet = bench.Open("GI_Sheet_TreeTop");
    QTreeWidget* tree = sheet->PageTree();
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    // PageNode answers with the handle in the settings tree, not with the item of the copy.
    EXPECT_EQ(sheet->PageNode(), lists);
    sheet->OnPageClick();
    // The click only posts the choice. Until the event loop runs nothing is selected, and the
    // disabled panel marks the choice as pending.
    EXPECT_TRUE(host.selected_nodes.empty());
    EXPECT_FALSE(sheet->PagePanel()->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.selected_nodes, (std::vector<CellTreeNode>{lists}));
    EXPECT_EQ(page_host.trunk_checks, 0);
    EXPECT_EQ(page_host.tree_focus, 1);
}

TEST_F(PageTreeTest, SelectionThatFreesTheSheetIsSafe) {
    Node(top).text = "Trunk network";  // the trunk-network branch: the access check follows
    std::unique_ptr<cuiSheet> sheet = bench.Open("GI_Sheet_Trunk_Top");
    // The hook holds the local pointer by reference, so selecting the node destroys the very sheet
    // that started the selection.
    host.on_select = [&] { sheet.reset(); };
    QTreeWidget* tree = sheet->PageTree();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QTest::keyClick(tree, Qt::Key_Return);
    // The sheet must outlive its own key handler; it may go only once the posted choice is
    // delivered.
    ASSERT_NE(sheet, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(host.selected_nodes, (std::vector<CellTreeNode>{channels}));
    // The check and the focus change are still due although the sheet is gone by the end of the
    // same round of events.
    EXPECT_EQ(page_host.trunk_checks, 1);
    EXPECT_EQ(page_host.tree_focus, 1);
}

TEST_F(PageTreeTest, KeysOtherThanEnterAndRightPassOn) {
    auto sheet = bench.Open("GI_Sheet_TreeTop");
    EXPECT_FALSE(sheet->OnPageKeyDown(Qt::Key_Down));
    // The result tells whether the key was taken, not whether a node was chosen: Right returns
    // true here, yet selected_nodes is still empty at the end of the test.
    EXPECT_TRUE(sheet->OnPageKeyDown(Qt::Key_Right));
    // The page tree's own first node is no child of the selected node: nothing is selected,
    // the panel stays enabled.
    sheet->PageTree()->setCurrentItem(sheet->PageTree()->topLevelItem(0));
    EXPECT_TRUE(sheet->OnPageKeyDown(Qt::Key_Return));
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.selected_nodes.empty());
    EXPECT_TRUE(sheet->PagePanel()->isEnabled());
}

TEST_F(PageTreeTest, ShippedTopPagesOpen) {
    for (const char* key : {"GI_Sheet_TopPage", "GI_Sheet_TreeTop", "GI_Sheet_Memory_CH_Top", "GI_Sheet_Trunk_Top",
                            "GI_Sheet_Menu_Top"}) {
        auto sheet = bench.Open(key);
        EXPECT_GE(sheet->Grid()->RowCount(), 1) << key;
        // Comparing two truth values catches both errors: a tree missing from one of the four tree
        // pages and a surplus one on GI_Sheet_TopPage.
        EXPECT_EQ(sheet->PageTree() != nullptr, std::string(key) != "GI_Sheet_TopPage") << key;
    }
}
