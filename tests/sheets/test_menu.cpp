// Menus of cells headless: building levels from descriptions, shortcuts, the engine's answers,
// the mirror of a pop-up menu in the main menu, and events 9 to 12.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <map>

#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "sheets/cuiMenu.h"
#include "tests/sheets/itemdesc.h"
#include "tests/support/sheetbench.h"

namespace {

// Tests put menu descriptions into the bench's text table, build a menu over a Qt menu bar or
// pop-up, and compare the resulting actions with what the description asks for. Shape flattens the
// built tree into one string, so nesting can be checked in a single comparison. Most behaviour is
// then driven by hub events, direct refreshes or triggered actions, while a scripted engine logs
// each question and supplies the answers. A test fills the table before it builds from it, and
// sets the engine's answers before the refresh that should show them.
std::vector<std::string> Description(const std::string& key, const std::vector<std::string>& body) {
    return ItemDescription(key, body);
}

// Flattens the parts in the order given, so one Use call can supply several keys: {{a, b}, {c}}
// becomes a, b, c. An empty part adds nothing.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A scripted engine: records each call and sets the flags the test gives per cell id.
struct ScriptedEngine {
    struct Call {
        int cell_id = 0;
        int key = 0;
        // The low five flag bits as the menu handed them over, taken before the script adds its
        // own. This is how a test sees whether old flags were cleared.
        uint32_t flags_on_entry = 0;
        int answer_cell_id = -1;  // the answer capsule's cell id; -1 without one
    };
    std::vector<Call> calls;
    std::map<int, uint32_t> flags;          // flags to report per cell id
    std::map<int, std::string> captions;    // caption the engine puts per cell id

    // The returned function holds a pointer to this object, so the object must outlive each menu
    // that uses it. The maps are read at call time, so a test may change the answers after
    // installing the engine.
    CellItemEngine Engine() {
        return [this](cmcCellCapsule& capsule, int) {
            // The capsule exposes the cell as const, but the engine gives its answer by writing
            // flags and caption into that very cell.
            auto* cell = const_cast<cmcCellObj*>(capsule.Cell);
            Call call;
            call.cell_id = cell->CellId;
            call.key = capsule.Key;
            call.flags_on_entry = cell->ModelFlags & 0x1F;
            if (capsule.Answer && capsule.Answer->Cell) call.answer_cell_id = capsule.Answer->Cell->CellId;
            calls.push_back(call);
            // Bits are only added here. An id without an entry leaves the cell as it came, so
            // clearing earlier answers is left to the menu.
            if (auto it = flags.find(cell->CellId); it != flags.end()) cell->ModelFlags |= it->second;
            if (auto it = captions.find(cell->CellId); it != captions.end()) cell->SetCaption(it->second);
            return 0;
        };
    }
    std::vector<int> CellIds() const {
        std::vector<int> ids;
        for (const Call& c : calls) ids.push_back(c.cell_id);
        return ids;
    }
};

int Id(const char* name) {
    return cells::CellIdOfName(name);
}

// "caption" with its sub-items as "caption{a,b}".
std::string Shape(const cuiMenu& menu, QAction* item) {
    // Walks depth first, with a null item standing for the root level. The comma is written before
    // each item but the first, so an item with an empty caption still shows, as in "A,,B".
    std::string out;
    bool first = true;
    for (QAction* sub : menu.SubItems(item)) {
        if (!first) out += ",";
        first = false;
        out += sub->text().toStdString();
        if (!menu.SubItems(sub).isEmpty()) out += "{" + Shape(menu, sub) + "}";
    }
    return out;
}

class MenuTest : public ::testing::Test {
protected:
    void Use(std::vector<std::string> lines) { bench.SetTexts(std::move(lines)); }
    // Menus are locals of the test bodies, so they are destroyed before the bench and the engine
    // they refer to.
    SheetBench bench;
    ScriptedEngine engine;
};

}  // namespace

TEST_F(MenuTest, LevelsFollowTheDepthOfTheFirstPlus) {
    struct Case {
        const char* name;
        std::vector<std::string> body;
        std::string shape;
    };
    // In the second case the pluses stand in columns 0, 2 and 1. Beta becomes a child of Alpha
    // although it skips a level, and Gamma, still deeper than Alpha, becomes Beta's sibling. The
    // empty line counts as depth 0, so B after it is a top-level item.
    const std::vector<Case> cases = {
        {"two sub-items", {"+Alpha", " +Beta", " +Gamma", "+Delta"}, "Alpha{Beta,Gamma},Delta"},
        {"deeper, then less deep", {"+Alpha", "  +Beta", " +Gamma"}, "Alpha{Beta,Gamma}"},
        {"three levels and back", {"+A", " +B", "  +C", "+D"}, "A{B{C}},D"},
        {"empty body", {}, ""},
        {"a line without plus is an empty item", {"+A", "", "+B"}, "A,,B"},
        {"plus inside braces is not the depth", {"+A{+}", " +B"}, "A{B}"},
    };
    for (const Case& c : cases) {
        Use(Description("GI_Menu_T", c.body));
        QMenuBar bar;
        cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
        menu.Build();
        EXPECT_EQ(Shape(menu, nullptr), c.shape) << c.name;
    }
}

TEST_F(MenuTest, ItemsTakeCaptionSeparatorAndShortcutFromTheCell) {
    // The part in braces names the cell, and the text after the colon is its shortcut. The four
    // lines cover a valid shortcut, a separator, a cell without a shortcut and a key name that
    // does not exist.
    Use(Description("GI_PMenu_T", {"+&Save{(%CT_PopupMenu.CL_PMenu_Copy:Ctrl+S)}", "+-", "+Plain{(%CT_PopupMenu.CL_PMenu_Paste)}",
                                   "+Odd{(%CT_PopupMenu.CL_PMenu_Clear:NoSuchKey)}"}));
    QWidget grid;
    QMenu popup;
    cuiMenu menu(&grid, &popup, bench.Texts(), "GI_PMenu_T");
    menu.Build();
    const QList<QAction*> items = menu.SubItems(nullptr);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text().toStdString(), "&Save\tCtrl+S");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // With this context a shortcut works only while the widget holding the action, or a child of
    // it, has the focus. The action must therefore also be added to the grid, which the next check
    // covers.
    EXPECT_EQ(items[0]->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_TRUE(grid.actions().contains(items[0]));  // active while the grid has the focus
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text().toStdString(), "Plain");
    EXPECT_TRUE(items[2]->shortcut().isEmpty());
    // An unknown key name costs the item its shortcut, not its place in the menu.
    EXPECT_TRUE(items[3]->shortcut().isEmpty());
    EXPECT_EQ(cuiMenu::CellOf(items[2])->CellId, Id("CL_PMenu_Paste"));
    EXPECT_EQ(menu.FindItemByCell(nullptr, Id("CL_PMenu_Paste")), items[2]);
    EXPECT_EQ(menu.FindItemByCell(nullptr, Id("CL_PMenu_Delete")), nullptr);
}

TEST_F(MenuTest, RefreshShowsTheEngineAnswers) {
    Use(Description("GI_Menu_T", {"+Top{(%CT_PopupMenu.CL_PMenu_Edit)}", " +Checked{(%CT_PopupMenu.CL_PMenu_Copy)}",
                                  " +Hidden{(%CT_PopupMenu.CL_PMenu_Paste)}", " +Off{(%CT_PopupMenu.CL_PMenu_Clear)}",
                                  " +Old{(%CT_PopupMenu.CL_PMenu_Delete)}"}));
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    menu.SetCellEngine(engine.Engine());
    menu.Build();
    // One flag for each item, so each effect can be told apart: checked, hidden, disabled and new
    // caption. The top item gets none.
    engine.flags = {{Id("CL_PMenu_Copy"), 1u << kFlag0}, {Id("CL_PMenu_Paste"), 1u << kFlag1},
                    {Id("CL_PMenu_Clear"), 1u << kFlag2}, {Id("CL_PMenu_Delete"), 1u << kFlag3}};
    engine.captions = {{Id("CL_PMenu_Delete"), "New"}};
    bench.events.Hub().Send(ev::RebuildMenus);
    // The call log was not cleared after Build, so this exact list also shows that building asks
    // the engine nothing. A refresh asks the parent first, then its sub-items from top to bottom.
    EXPECT_EQ(engine.CellIds(), (std::vector<int>{Id("CL_PMenu_Edit"), Id("CL_PMenu_Copy"), Id("CL_PMenu_Paste"),
                                                  Id("CL_PMenu_Clear"), Id("CL_PMenu_Delete")}));
    // These pointers are used again after the second refresh, so a refresh must update the actions
    // in place and not recreate them.
    const QList<QAction*> subs = menu.SubItems(menu.SubItems(nullptr)[0]);
    EXPECT_TRUE(subs[0]->isCheckable() && subs[0]->isChecked());
    EXPECT_FALSE(subs[1]->isVisible());
    EXPECT_FALSE(subs[2]->isEnabled());
    EXPECT_EQ(subs[3]->text().toStdString(), "New");
    EXPECT_FALSE(subs[2]->isCheckable());

    // Once the engine stops reporting checked, the item is no check item any more.
    engine.flags.clear();
    // The script now adds no flags, so the hidden and disabled items can only come back if the
    // menu clears the old bits before it asks.
    menu.RefreshItems(nullptr);
    EXPECT_FALSE(subs[0]->isCheckable());
    EXPECT_FALSE(subs[0]->isChecked());
    EXPECT_TRUE(subs[1]->isVisible());
    EXPECT_TRUE(subs[2]->isEnabled());
}

TEST_F(MenuTest, ClickRunsKey13ThenAsksEveryItemWithFlagsCleared) {
    Use(Description("GI_Menu_T", {"+A{(%CT_PopupMenu.CL_PMenu_Copy)}", "+B{(%CT_PopupMenu.CL_PMenu_Paste)}"}));
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    menu.SetCellEngine(engine.Engine());
    menu.Build();
    // Every flag on the other item; on the clicked one all but disabled.
    engine.flags = {{Id("CL_PMenu_Copy"), 0x1F}, {Id("CL_PMenu_Paste"), 0x1B}};
    // This refresh puts the flags on the items. 0x1B is binary 11011, which leaves out bit 2: Qt
    // ignores trigger() on an action that was explicitly disabled, so the clicked item has to stay
    // enabled.
    menu.RefreshItems(nullptr);
    // Log and script are emptied so that the calls below come from the click alone, and any flag
    // seen on entry would be a leftover.
    engine.calls.clear();
    engine.flags.clear();

    menu.SubItems(nullptr)[1]->trigger();
    // One call with key 13 for the clicked item, then one with key 0 for each of the two items in
    // menu order, the clicked one included.
    ASSERT_EQ(engine.calls.size(), 3u);
    EXPECT_EQ(engine.calls[0].cell_id, Id("CL_PMenu_Paste"));
    EXPECT_EQ(engine.calls[0].key, 13);
    EXPECT_EQ(engine.calls[1].cell_id, Id("CL_PMenu_Copy"));
    EXPECT_EQ(engine.calls[1].key, 0);
    // This cell carried 0x1F after the refresh, so zero on entry means the menu wiped it before
    // asking.
    EXPECT_EQ(engine.calls[1].flags_on_entry, 0u);
    EXPECT_EQ(engine.calls[2].flags_on_entry, 0u);
    EXPECT_TRUE(menu.SubItems(nullptr)[0]->isVisible());
    EXPECT_TRUE(menu.SubItems(nullptr)[0]->isEnabled());
}

TEST_F(MenuTest, OwnClickHandlerReplacesTheEngine) {
    Use(Description("GI_Menu_T", {"+A{(%CT_PopupMenu.CL_PMenu_Copy)}"}));
    QMenuBar bar;
    std::vector<QAction*> clicked;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T", [&](QAction* item) { clicked.push_back(item); });
    // An engine is installed as well, so the empty call log at the end shows that the handler
    // takes its place and does not run beside it.
    menu.SetCellEngine(engine.Engine());
    menu.Build();
    menu.SubItems(nullptr)[0]->trigger();
    EXPECT_EQ(clicked, (std::vector<QAction*>{menu.SubItems(nullptr)[0]}));
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(MenuTest, EventsForAnUnknownCellIdChangeNothing) {
    Use(Join({Description("GI_Menu_T", {"+A{(%CT_PopupMenu.CL_PMenu_Copy)}", " +B{(%CT_PopupMenu.CL_PMenu_Paste)}"}),
              Description("GI_PMenu_NoItem", {"+No item{(%CT_PopupMenu.CL_PMenu_NoItem)}"})}));
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    menu.SetCellEngine(engine.Engine());
    menu.Build();
    // This menu has no item with the edit menu's top cell, so neither the clearing nor the
    // building event finds a target.
    bench.events.Hub().Send(ev::ClearMenuItems, 0, Id("CL_Menu_Edit_Top"));
    bench.events.Hub().SendWithText(ev::BuildMenuItems, reinterpret_cast<intptr_t>(&menu), Id("CL_Menu_Edit_Top"),
                                    "GI_PMenu_NoItem");
    EXPECT_EQ(Shape(menu, nullptr), "A{B}");
    EXPECT_TRUE(engine.calls.empty());

    // Event 10 for a known item removes its sub-items.
    bench.events.Hub().Send(ev::ClearMenuItems, 0, Id("CL_PMenu_Copy"));
    // Only the level below the named item goes; the item itself stays.
    EXPECT_EQ(Shape(menu, nullptr), "A");
}

TEST_F(MenuTest, PlaceholderPostedOnEveryRefreshIsAddedOnce) {
    Use(Join({Description("GI_Menu_T", {"+&Edit{(%CT_PopupMenu.CL_Menu_Edit_Top)}"}),
              Description("GI_PMenu_NoItem", {"+No item{(%CT_PopupMenu.CL_PMenu_NoItem)}"})}));
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    // As the engine does for the edit menu's top item: post 11 with the placeholder on every call.
    cmcEvMan& hub = bench.events.Hub();
    int refreshes = 0;
    // The placeholder's own cell also passes through this function once it exists, but only the
    // edit item is counted.
    menu.SetCellEngine([&](cmcCellCapsule& capsule, int) {
        if (capsule.Cell->CellId == Id("CL_Menu_Edit_Top")) {
            ++refreshes;
            // Posting queues the event until the bench's tick, so the menu is not changed in the
            // middle of the refresh that is calling this function.
            hub.PostWithText(ev::BuildMenuItems, reinterpret_cast<intptr_t>(&menu), Id("CL_Menu_Edit_Top"),
                             "GI_PMenu_NoItem");
        }
        return 0;
    });
    menu.Build();
    for (int i = 0; i < 4; ++i) {
        // Send runs the refresh at once and Tick delivers the event it posted. Four rounds thus
        // bring four building events for the same placeholder, which must still leave one item.
        hub.Send(ev::RebuildMenus);
        bench.Tick();
    }
    EXPECT_EQ(Shape(menu, nullptr), "&Edit{No item}");
    // Handling 11 refreshed nothing: one engine call per refresh of the edit item, and the
    // placeholder item once per refresh after it came.
    EXPECT_EQ(refreshes, 4);

    // Event 10 forgets the placeholder; the next 11 adds it again.
    hub.Send(ev::ClearMenuItems, 0, Id("CL_Menu_Edit_Top"));
    EXPECT_EQ(Shape(menu, nullptr), "&Edit");
    hub.Send(ev::RebuildMenus);
    bench.Tick();
    EXPECT_EQ(Shape(menu, nullptr), "&Edit{No item}");
}

namespace {

// Answers event 12 for one pop-up root with a copy of a cell.
struct CurrentCellAnswer {
    // The listener is registered as a plain function with an object pointer, so the object comes
    // back as self and has to be cast.
    static void OnEvent(void* self, const cmcEvRec& event) {
        auto* me = static_cast<CurrentCellAnswer*>(self);
        // Questions about another root pass by unanswered and uncounted, so asked counts only
        // those for the pop-up under test.
        if (event.code == ev::CurrentCell && event.a == me->root) {
            ++me->asked;
            TheEvMan().AnswerObject(me->cell);
        }
    }
    intptr_t root = 0;
    cmcCellObj cell;
    int asked = 0;
};

}  // namespace

TEST_F(MenuTest, PopupMirroredIntoTheMainMenu) {
    Use(Join({Description("GI_Menu_T", {"+&Edit{(%CT_PopupMenu.CL_Menu_Edit_Top)}", "+&View{(%CT_PopupMenu.CL_PMenu_Help)}"}),
              Description("GI_PMenu_T", {"+Edit...\t{(%CT_PopupMenu.CL_PMenu_Edit:Enter)}",
                                         "+Copy{(%CT_PopupMenu.CL_PMenu_Copy)}"})}));
    QWidget window;
    window.resize(300, 200);
    // Qt parents own the heap widgets: the window owns bar and grid, and the grid owns the pop-up.
    // The two menu objects are declared after the window and so are destroyed before it.
    auto* bar = new QMenuBar(&window);
    auto* grid = new QWidget(&window);
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->setGeometry(0, 40, 200, 100);
    auto* popup = new QMenu(grid);

    cuiMenu main_menu(&window, bar, bench.Texts(), "GI_Menu_T");
    main_menu.SetCellEngine(engine.Engine());
    main_menu.Build();
    std::vector<int> popup_clicks;
    cuiMenu popup_menu(grid, popup, bench.Texts(), "GI_PMenu_T",
                       [&](QAction* item) { popup_clicks.push_back(cuiMenu::CellOf(item)->CellId); });
    popup_menu.Build();
    // The event carries the source menu's address, the cell id of the item to fill and the key of
    // the description.
    bench.events.Hub().SendWithText(ev::BuildMenuItems, reinterpret_cast<intptr_t>(&popup_menu),
                                    Id("CL_Menu_Edit_Top"), "GI_PMenu_T");

    QAction* edit_top = main_menu.FindItemByCell(nullptr, Id("CL_Menu_Edit_Top"));
    const QList<QAction*> copies = main_menu.SubItems(edit_top);
    ASSERT_EQ(copies.size(), 2);
    // The description's caption already ends in a tab, and the shortcut text is added without a
    // second one.
    EXPECT_EQ(copies[0]->text().toStdString(), "Edit...\tEnter");
    // The copy shows the key in its caption but must not claim it. Qt treats a key claimed by two
    // active actions as ambiguous and would trigger neither.
    EXPECT_TRUE(copies[0]->shortcuts().isEmpty());
    EXPECT_EQ(popup->actions()[0]->text().toStdString(), "Edit...\tEnter");
    EXPECT_EQ(popup->actions()[0]->shortcut(), QKeySequence(Qt::Key_Return));

    // The copies are owned by the pop-up's root and click through the pop-up's handler.
    EXPECT_EQ(cuiMenu::OwnerIdOf(copies[1]), reinterpret_cast<intptr_t>(static_cast<QWidget*>(popup)));
    copies[1]->trigger();
    EXPECT_EQ(popup_clicks, (std::vector<int>{Id("CL_PMenu_Copy")}));
    popup_clicks.clear();

    // Enter on the grid runs the pop-up's item once.
    window.show();
    // Shortcuts and focus work only in an active window, so the key press must wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(popup_clicks, (std::vector<int>{Id("CL_PMenu_Edit")}));

    // Items of the pop-up are evaluated with the sheet's current cell as the answer capsule.
    CurrentCellAnswer answer;
    answer.root = reinterpret_cast<intptr_t>(static_cast<QWidget*>(popup));
    answer.cell.CellId = Id("CL_PMenu_SortName");
    // The listener is registered by the address of a local, so it must be removed before that
    // local goes out of scope.
    bench.events.Hub().AddListener(&CurrentCellAnswer::OnEvent, &answer);
    engine.calls.clear();
    main_menu.RefreshItems(nullptr);
    bench.events.Hub().RemoveListener(&CurrentCellAnswer::OnEvent, &answer);
    std::map<int, int> answers;
    for (const auto& c : engine.calls) answers[c.cell_id] = c.answer_cell_id;
    // The main menu's own items get no answer capsule. An item that was never asked would read as
    // 0 from the map, so -1 also proves that the call took place.
    EXPECT_EQ(answers[Id("CL_Menu_Edit_Top")], -1);
    EXPECT_EQ(answers[Id("CL_PMenu_Help")], -1);
    EXPECT_EQ(answers[Id("CL_PMenu_Edit")], Id("CL_PMenu_SortName"));
    EXPECT_EQ(answers[Id("CL_PMenu_Copy")], Id("CL_PMenu_SortName"));
    EXPECT_EQ(answer.asked, 1);  // both copies share one owner: asked once

    // The sheet drops its pop-up menu: event 10 removes the copies.
    bench.events.Hub().Send(ev::ClearMenuItems, 0, Id("CL_Menu_Edit_Top"));
    EXPECT_TRUE(main_menu.SubItems(edit_top).isEmpty());
}

TEST_F(MenuTest, FreedPopupTakesItsItemsAndItsCopiesStopClicking) {
    Use(Join({Description("GI_Menu_T", {"+&Edit{(%CT_PopupMenu.CL_Menu_Edit_Top)}"}),
              Description("GI_PMenu_T", {"+Copy{(%CT_PopupMenu.CL_PMenu_Copy:Ctrl+C)}"})}));
    QMenuBar bar;
    QWidget grid;
    QMenu popup;
    cuiMenu main_menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    main_menu.Build();
    int clicks = 0;
    // Held by pointer so that the menu object can be freed while its grid and its QMenu live on;
    // the checks after the reset need both.
    auto popup_menu = std::make_unique<cuiMenu>(&grid, &popup, bench.Texts(), "GI_PMenu_T",
                                                [&](QAction*) { ++clicks; });
    popup_menu->Build();
    // Taken while the menu exists, because the last event sends this number after the object is
    // gone. The receiver must recognise it as unknown without following it.
    const intptr_t source = reinterpret_cast<intptr_t>(popup_menu.get());
    bench.events.Hub().SendWithText(ev::BuildMenuItems, source, Id("CL_Menu_Edit_Top"), "GI_PMenu_T");
    // The copy belongs to the main menu's tree, so the pointer stays valid after the pop-up's menu
    // is freed.
    QAction* copy = main_menu.SubItems(main_menu.FindItemByCell(nullptr, Id("CL_Menu_Edit_Top")))[0];
    popup_menu.reset();
    EXPECT_TRUE(popup.actions().isEmpty());
    EXPECT_TRUE(grid.actions().isEmpty());
    copy->trigger();
    EXPECT_EQ(clicks, 0);
    // An event 11 naming a menu that is gone is ignored.
    bench.events.Hub().Send(ev::ClearMenuItems, 0, Id("CL_Menu_Edit_Top"));
    bench.events.Hub().SendWithText(ev::BuildMenuItems, source, Id("CL_Menu_Edit_Top"), "GI_PMenu_T");
    EXPECT_TRUE(main_menu.SubItems(main_menu.FindItemByCell(nullptr, Id("CL_Menu_Edit_Top"))).isEmpty());
}

TEST_F(MenuTest, RebuildFromAnotherKeyReplacesEveryItem) {
    Use(Join({Description("GI_Menu_T", {"+A{(%CT_PopupMenu.CL_PMenu_Copy)}", " +B{(%CT_PopupMenu.CL_PMenu_Paste)}"}),
              Description("GI_Menu_U", {"+C{(%CT_PopupMenu.CL_PMenu_Clear)}"})}));
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    menu.Build();
    // Changing the source does not rebuild by itself here; the second Build replaces the tree.
    // Afterwards neither the old top item nor its nested sub-item can be found.
    menu.SetSource(bench.Texts(), "GI_Menu_U");
    menu.Build();
    EXPECT_EQ(Shape(menu, nullptr), "C");
    EXPECT_EQ(menu.FindItemByCell(nullptr, Id("CL_PMenu_Paste")), nullptr);
}

TEST_F(MenuTest, ShippedPopupMenusBuild) {
    // The bench's table ends with the shipped one.
    struct Case {
        const char* key;
        int items;
    };
    // The numbers count top-level items only, so adding or removing a line at that level in a
    // shipped menu means changing its number here.
    const Case cases[] = {{"GI_PMenu_NoItem", 1}, {"GI_PMenu_Edit", 3}, {"GI_PMenu_List", 13},
                          {"GI_PMenu_ChannelList", 14}, {"GI_PMenu_CallList", 15}, {"GI_PMenu_CloneInfo", 3}};
    for (const Case& c : cases) {
        QWidget grid;
        QMenu popup;
        cuiMenu menu(&grid, &popup, bench.Texts(), c.key);
        menu.Build();
        EXPECT_EQ(menu.SubItems(nullptr).size(), c.items) << c.key;
        for (QAction* item : menu.SubItems(nullptr))
            EXPECT_EQ(cuiMenu::CellOf(item)->Category, cells::CellCategoryOfName("CT_PopupMenu")) << c.key;
        if (std::string(c.key) == "GI_PMenu_CallList") {
            // The pop-up is never shown, so it is sized to its contents before it is drawn into
            // the picture. The picture is for looking at; no check depends on it.
            popup.adjustSize();
            popup.grab().save(QString::fromUtf8(PQ_BIN_DIR) + "/popupmenu.png");
        }
    }
}
