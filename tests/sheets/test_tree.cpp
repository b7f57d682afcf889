// The tree of cells headless: building, pictures, lookup by name, marks and event 1.
#include <gtest/gtest.h>

#include <QImage>

#include "common/eventcodes.h"
#include "platform/panel.h"
#include "sheets/cuiTree.h"
#include "tests/sheets/itemdesc.h"
#include "tests/support/sheetbench.h"

namespace {

// The leading spaces and "+" in each body line give the depth of a node, so they must reach
// ItemDescription intact.
std::vector<std::string> TreeLines(const std::vector<std::string>& body) {
    return ItemDescription("GI_Tree_T", body);
}

// Root{(:R)} with A{(:a) a1(:x) a2(:y)}, B(:b){b1(:x)}, C (no name).
const std::vector<std::string> kBody = {
    "+Root{(%CT_Null.CL_Misc_QuarterPillar:R)}",
    " +A{(%CT_Null.CL_Misc_QuarterPillar:a)}",
    "  +A1{(%CT_Null.CL_Misc_QuarterPillar:x)(ImageIndex=2)}",
    "  +A2{(%CT_Null.CL_Misc_QuarterPillar:y)}",
    " +B{(%CT_Null.CL_Misc_QuarterPillar:b)}",
    "  +B1{(%CT_Null.CL_Misc_QuarterPillar:x)}",
    " +C",
};

// As the trees are locals of the tests, they go before the bench and the images they were given
// pointers to.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Forty pictures cover the highest index the tests need, 36, as well as 12 and 13 for the
        // marks. The hue step of 9 ends at 351, so each picture has its own colour.
        for (int i = 0; i < 40; ++i) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(i * 9, 255, 255));
            images.Add(picture);
        }
    }
    // Replaces the bench's texts on each call, so one test can build several trees in turn.
    std::unique_ptr<cuiTree> Make(const std::vector<std::string>& body = kBody) {
        bench.SetTexts(TreeLines(body));
        auto tree = std::make_unique<cuiTree>(&bench.owner, bench.Texts(), "GI_Tree_T", &images);
        tree->Build();
        return tree;
    }
    // Returns the first node with this text, or null. Most tests use the result directly, so the
    // text must exist and be unique in the body, as it is in kBody.
    QTreeWidgetItem* Node(cuiTree& tree, const char* text) {
        for (QTreeWidgetItem* n : tree.Nodes())
            if (n->text(0).toStdString() == text) return n;
        return nullptr;
    }
    // "text:overlay" of every marked node in node order.
    std::string Marks(cuiTree& tree) {
        // A negative overlay means unmarked. Each entry ends in a space, so the expected strings
        // need the trailing one too.
        std::string out;
        for (QTreeWidgetItem* n : tree.Nodes())
            if (cuiTree::OverlayOf(n) >= 0) out += n->text(0).toStdString() + ":" + std::to_string(cuiTree::OverlayOf(n)) + " ";
        return out;
    }
    SheetBench bench;
    TCustomImageList images;
};

}  // namespace

TEST_F(TreeTest, BuildsInNodeOrderAndExpandsTheFirstNode) {
    auto tree = Make();
    std::vector<std::string> texts;
    for (QTreeWidgetItem* n : tree->Nodes()) texts.push_back(n->text(0).toStdString());
    // Node order is depth first: a node comes before its children, and these before its next
    // sibling.
    EXPECT_EQ(texts, (std::vector<std::string>{"Root", "A", "A1", "A2", "B", "B1", "C"}));
    EXPECT_TRUE(Node(*tree, "Root")->isExpanded());
    EXPECT_FALSE(Node(*tree, "A")->isExpanded());
    // Mark 0 is drawn with picture 13 and mark 1 with picture 12; the error and warning tests
    // below build on this.
    EXPECT_EQ(images.OverlayPicture(0), 13);
    EXPECT_EQ(images.OverlayPicture(1), 12);
    EXPECT_EQ(tree->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The selection stays drawn as focused.
    const QPalette p = tree->View()->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
    // Expanding the first node does not select it, so there is no selected cell until a current
    // item is set.
    EXPECT_EQ(tree->GetSelectedCell(), nullptr);
    tree->View()->setCurrentItem(Node(*tree, "B"));
    ASSERT_NE(tree->GetSelectedCell(), nullptr);
    EXPECT_EQ(*tree->GetSelectedCell()->Name, "b");
}

TEST_F(TreeTest, EmptyBodyGivesNoNodeAndNoSelectedCell) {
    // The braces pass an empty body; the default argument kBody applies only when the argument is
    // left out.
    auto tree = Make({});
    EXPECT_TRUE(tree->Nodes().empty());
    EXPECT_EQ(tree->GetSelectedCell(), nullptr);
}

TEST_F(TreeTest, MobileVariantsShowTheMobileRadio) {
    struct Case {
        int view_type, image_index, picture;
    };
    // Columns are view type, ImageIndex and expected picture. Types 3 and 4 turn picture 0 into
    // 36, while other indexes, such as 5 and -1, are kept.
    const Case cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 0, 36}, {4, 0, 36}, {3, 5, 5}, {4, -1, -1}};
    for (const Case& c : cases) {
        bench.SetViewType(c.view_type);
        auto tree = Make({"+R{(ImageIndex=" + std::to_string(c.image_index) + ")}"});
        EXPECT_EQ(cuiTree::PictureOf(tree->Nodes()[0]), c.picture) << c.view_type << " " << c.image_index;
    }
    bench.SetViewType(0);
}

TEST_F(TreeTest, FindNodeByNameSkipsUnnamedNodes) {
    // Before the target come nodes without a cell and one with an empty name, so the search has to
    // get past both.
    auto tree = Make({"+Root", " +NoName", " +Named{(%CT_Null.CL_Misc_QuarterPillar:)}", " +Target{(%CT_Null.CL_Misc_QuarterPillar:x)}"});
    EXPECT_EQ(tree->FindNodeByName("x"), Node(*tree, "Target"));
    EXPECT_EQ(tree->FindNodeByName("missing"), nullptr);
}

TEST_F(TreeTest, MarksInACollapsedBranchMarkItsAncestors) {
    auto tree = Make();
    // The result counts matching nodes, here A2 alone. A is marked as well because it is collapsed
    // and hides A2, but it does not add to the count.
    EXPECT_EQ(tree->MarkNodesInList(Node(*tree, "Root"), {"y"}, 1), 1);
    EXPECT_EQ(Marks(*tree), "A:1 A2:1 ");  // Root is expanded: not marked
    Node(*tree, "A")->setExpanded(true);
    EXPECT_EQ(Marks(*tree), "A:1 A2:1 ");  // the mark stays until cleared
    tree->ClearMarks(Node(*tree, "Root"));
    EXPECT_EQ(Marks(*tree), "");
}

TEST_F(TreeTest, ErrorsAfterWarningsWinWhereBothMatch) {
    auto tree = Make();
    // With both branches open, ancestors get no marks of their own, so the marks below come from
    // name matches alone.
    Node(*tree, "A")->setExpanded(true);
    Node(*tree, "B")->setExpanded(true);
    // "x" matches A1 and B1, and "b" matches B, which makes 3.
    EXPECT_EQ(tree->MarkNodesInList(Node(*tree, "Root"), {"x", "b"}, 1), 3);
    // "y" matches A2, and "x" matches A1 and B1 again. Those two change from 1 to 0, while B keeps
    // its 1, so errors must be marked after warnings.
    EXPECT_EQ(tree->MarkNodesInList(Node(*tree, "Root"), {"y", "x"}, 0), 3);
    EXPECT_EQ(Marks(*tree), "A1:0 A2:0 B:1 B1:0 ");
    // The icon shows the error mark over the node's picture (the test's marks cover it).
    const QImage shown = Node(*tree, "A1")->icon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(shown.pixelColor(8, 8), images.Picture(13).pixelColor(8, 8));
    tree->ClearMarks(Node(*tree, "A1"));
    // Clearing brings back the node's own picture, 2 from its ImageIndex.
    EXPECT_EQ(Node(*tree, "A1")->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), images.Picture(2).pixelColor(8, 8));
}

TEST_F(TreeTest, ClearMarksStopsAtTheNextSibling) {
    auto tree = Make();
    for (QTreeWidgetItem* n : tree->Nodes()) tree->SetOverlay(n, 1);
    // Clears A, A1 and A2 and stops at B, the next sibling.
    tree->ClearMarks(Node(*tree, "A"));
    EXPECT_EQ(Marks(*tree), "Root:1 B:1 B1:1 C:1 ");
    // Without a next sibling the range runs to the end of the tree.
    for (QTreeWidgetItem* n : tree->Nodes()) tree->SetOverlay(n, 1);
    // A2 is the last child of A, so the range runs past its branch and also clears B, B1 and C.
    tree->ClearMarks(Node(*tree, "A2"));
    EXPECT_EQ(Marks(*tree), "Root:1 A:1 A1:1 ");
}

TEST_F(TreeTest, AddAndDeleteNodesAtRunTime) {
    auto tree = Make();
    QTreeWidgetItem* b = Node(*tree, "B");
    tree->AddNode(b, " +B2{(%CT_Null.CL_Misc_QuarterPillar:z)}");
    // A null parent adds a top-level node, which lands after Root at index 1.
    tree->AddNode(nullptr, "+Last");
    EXPECT_EQ(b->childCount(), 2);
    EXPECT_EQ(tree->View()->topLevelItem(1)->text(0).toStdString(), "Last");
    EXPECT_NE(tree->FindNodeByName("z"), nullptr);
    // Removes B1 from the description and B2 added at run time alike. The name lookup afterwards
    // must not reach the deleted nodes.
    tree->DeleteChildren(b);
    EXPECT_EQ(b->childCount(), 0);
    EXPECT_EQ(tree->FindNodeByName("z"), nullptr);
    tree->DeleteChildren(nullptr);  // nothing
}

TEST_F(TreeTest, OwnerWindowClosedDropsTheViewOnly) {
    auto tree = Make();
    // QPointer turns null when the widget is destroyed, so the test can watch the view's lifetime
    // without touching freed memory.
    QPointer<QTreeWidget> view = tree->View();
    bench.events.Hub().Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&bench.grid));  // another window
    EXPECT_FALSE(view.isNull());
    bench.events.Hub().Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&bench.owner));
    EXPECT_TRUE(view.isNull());
    // The cuiTree object outlives its view and has to answer with null and an empty list.
    EXPECT_EQ(tree->GetSelectedCell(), nullptr);
    EXPECT_TRUE(tree->Nodes().empty());
    tree.reset();  // the holder frees it: no double free
}
