// The tool bar of cells headless: rows, gaps, button order, the engine's answers and clicks.
#include <gtest/gtest.h>

#include <QImage>
#include <QLayout>

#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "platform/panel.h"
#include "sheets/cuiToolBar.h"
#include "tests/sheets/itemdesc.h"
#include "tests/support/sheetbench.h"

namespace {

// The third argument goes to ItemDescription unchanged, and body supplies the item lines. The
// tests vary just the body, so all bars here share one description name and one set of options.
std::vector<std::string> ToolBarLines(const std::vector<std::string>& body) {
    return ItemDescription("GI_ToolBar_T", body, "{<(%CT_PopupMenu.)}");
}

// Looks the id up by cell name, so the expectations hold no numeric ids that would break on
// renumbering.
int Id(const char* name) {
    return cells::CellIdOfName(name);
}

// Each test keeps its bar in a local variable, so the bar dies before the fixture members it
// points to: the bench's owner, the images, and the fixture captured by the engine lambda.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four pictures with hues 0, 60, 120 and 180 make image indexes 0 to 3 valid; the tests
        // use 1, 2 and 3.
        for (int i = 0; i < 4; ++i) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(i * 60, 255, 255));
            images.Add(picture);
        }
    }
    // Sets the texts before the constructor reads them and installs the engine before Build.
    // Building makes no engine call, which the tests rely on when they compare the whole call
    // list.
    std::unique_ptr<cuiToolBar> Make(const std::vector<std::string>& body) {
        bench.SetTexts(ToolBarLines(body));
        auto bar = std::make_unique<cuiToolBar>(&bench.owner, bench.Texts(), "GI_ToolBar_T", &images);
        bar->SetCellEngine([this](cmcCellCapsule& capsule, int notify) {
            calls.push_back({capsule.Cell->CellId, capsule.Key, notify});
            auto* cell = const_cast<cmcCellObj*>(capsule.Cell);
            // A cell without an entry in flags keeps its ModelFlags, so a test that wants a state
            // cleared must enter the cell with 0 and not just remove it.
            if (auto it = flags.find(cell->CellId); it != flags.end()) cell->ModelFlags = it->second;
            return 0;
        });
        bar->Build();
        // Nothing is shown on screen, so the control is sized here before tests read button
        // positions.
        bar->Control()->adjustSize();
        return bar;
    }
    // The defaulted comparison lets a test check the whole call list, order included, with one
    // EXPECT_EQ.
    struct Call {
        int cell_id, key, notify;
        bool operator==(const Call&) const = default;
    };
    SheetBench bench;
    TCustomImageList images;
    std::vector<Call> calls;
    std::map<int, uint32_t> flags;
};

}  // namespace

// With no items at all the control still reports one row, not zero.
TEST_F(ToolBarTest, EmptyDescriptionMakesNoButtons) {
    auto bar = Make({});
    EXPECT_TRUE(bar->Buttons().empty());
    EXPECT_EQ(bar->Control()->RowCount(), 1);
}

// Five lines give three buttons: "-" makes a gap and "/" starts a row, and neither appears in
// Buttons(), so Save is index 2.
TEST_F(ToolBarTest, RowsGapsAndOrder) {
    auto bar = Make({"New{(%CT_PopupMenu.CL_PMenu_Copy)(ImageIndex=1)}", "-", "Open{(%CT_PopupMenu.CL_PMenu_Paste)}",
                     "/", "Save{(%CT_PopupMenu.CL_PMenu_Clear)(ImageIndex=3)}"});
    const std::vector<QToolButton*> buttons = bar->Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->toolTip().toStdString(), "New");
    EXPECT_EQ(buttons[1]->toolTip().toStdString(), "Open");
    EXPECT_EQ(buttons[2]->toolTip().toStdString(), "Save");
    EXPECT_FALSE(buttons[0]->icon().isNull());
    // Open has no ImageIndex, and that leaves the icon null.
    EXPECT_TRUE(buttons[1]->icon().isNull());
    EXPECT_EQ(bar->CellOf(buttons[2])->CellId, Id("CL_PMenu_Clear"));

    EXPECT_EQ(bar->Control()->RowCount(), 2);
    EXPECT_EQ(bar->Control()->RowOf(buttons[0]), 0);
    EXPECT_EQ(bar->Control()->RowOf(buttons[1]), 0);
    EXPECT_EQ(bar->Control()->RowOf(buttons[2]), 1);
    // The gap: 8 pixels between the first two buttons; the second row starts at the indent
    // below the first.
    EXPECT_EQ(buttons[1]->x() - (buttons[0]->x() + buttons[0]->width()), cuiToolBar::kGapWidth);
    EXPECT_EQ(buttons[0]->x(), TToolBarRows::kIndent);
    EXPECT_EQ(buttons[2]->x(), TToolBarRows::kIndent);
    EXPECT_GE(buttons[2]->y(), buttons[0]->y() + buttons[0]->height());
    bar->Control()->grab().save(QString::fromUtf8(PQ_BIN_DIR) + "/toolbar.png");
}

TEST_F(ToolBarTest, PressedIsACheckButtonWhileFlag0IsSet) {
    auto bar = Make({"A{(%CT_PopupMenu.CL_PMenu_Copy)}", "B{(%CT_PopupMenu.CL_PMenu_Paste)}"});
    // kFlag0 and kFlag2 are bit positions, hence the shifts. The flags are set after Make, so the
    // buttons can pick them up only through the refresh event.
    flags = {{Id("CL_PMenu_Copy"), 1u << kFlag0}, {Id("CL_PMenu_Paste"), 1u << kFlag2}};
    bench.events.Hub().Send(ev::RefreshToolBar);
    const std::vector<QToolButton*> buttons = bar->Buttons();
    EXPECT_TRUE(buttons[0]->isCheckable());
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled());
    EXPECT_FALSE(buttons[1]->isCheckable());
    // One refresh asks the engine once per cell, in button order, with key 0 and notify 0.
    EXPECT_EQ(calls, (std::vector<Call>{{Id("CL_PMenu_Copy"), 0, 0}, {Id("CL_PMenu_Paste"), 0, 0}}));

    flags = {{Id("CL_PMenu_Copy"), 0}, {Id("CL_PMenu_Paste"), 0}};
    // The button pointers fetched before this call are checked after it, so Refresh has to change
    // the existing buttons and not recreate them.
    bar->Refresh();
    EXPECT_FALSE(buttons[0]->isCheckable());
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isEnabled());
}

TEST_F(ToolBarTest, ClickRunsKey13AndRefreshesNothing) {
    auto bar = Make({"A{(%CT_PopupMenu.CL_PMenu_Copy)}", "-", "B{(%CT_PopupMenu.CL_PMenu_Paste)}"});
    // Index 1 is B, since the gap takes no place in the list.
    bar->Buttons()[1]->click();
    // The exact match also shows that the click caused no refresh: that would add calls with key
    // 0.
    EXPECT_EQ(calls, (std::vector<Call>{{Id("CL_PMenu_Paste"), 13, 0}}));
    // Other events do not refresh either.
    bench.events.Hub().Send(ev::RebuildMenus);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ToolBarTest, EngineChangesThePicture) {
    auto bar = Make({"A{(%CT_PopupMenu.CL_PMenu_Copy)}"});
    QToolButton* button = bar->Buttons()[0];
    EXPECT_TRUE(button->icon().isNull());
    // Replaces the recording engine from Make. It writes the index into the cell itself, and the
    // bar shows the new picture after the next Refresh.
    bar->SetCellEngine([](cmcCellCapsule& capsule, int) {
        const_cast<cmcCellObj*>(capsule.Cell)->ImageIndex = 2;
        return 0;
    });
    bar->Refresh();
    EXPECT_FALSE(button->icon().isNull());
}
