// The main window under a real X server with a window manager, keys and clicks from xdotool:
// the Edit menu opened from the keyboard (Alt+E) on a focused cell of a channel page holds the
// same items as opened with the mouse, the cell's commands without "No item"; opened while a
// cell is being edited, it holds the items it holds for the focused cell, and the grid takes
// the keys and clicks that follow; it keeps the cell's commands while the window is left and
// regained during an edit; and the call-list chooser of the 2-tone decode page opens at
// the size of its list (a picture of the screen goes beside the test program,
// build/tests/realwindow-twotone-chooser.png).
//
// The window runs in a process of its own on the session's display: this test program started
// again with one scenario, whose test runs only then (the test process itself draws offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "platform/popupform.h"
#include "sheets/cuiFlector.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "sheets/cuiTree.h"
#include "tests/mainwin/mainrig.h"
#include "tests/support/drawnpixels.h"
#include "tests/support/xsession.h"

namespace {

constexpr int kWaitMs = 60000;  // only a broken set-up waits this long
constexpr char kScenarioVar[] = "PQ_REAL_WINDOW_SCENARIO";

// ---- In the process on the display ----

bool IsScenario(const char* name) { return qEnvironmentVariable(kScenarioVar) == QLatin1String(name); }

// xdotool on the display this process draws on.
bool XDoHere(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(kWaitMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool ClickAt(QPoint global) {
    return XDoHere({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// The window of the program with a channel in each bank and three call-list entries.
struct WindowOnDisplay : MainRig {
    // The option word as the first start's dialog stores it (0x040: 2-tone, the default).
    explicit WindowOnDisplay(uint32_t option_word = 0x040) {
        Settings().ModelOptionInit = 1;
        Settings().ModelOptionFlags = static_cast<int32_t>(option_word);
        Main().SetOptionFlagsFromWord(option_word);
        MakeForm();
        // The size goes with the window as it maps: a window manager may drop a size asked for
        // while it is still taking the window on (openbox kept the first size at times).
        form->resize(1100, 800);
        Show();
        Deliver();
        for (int bank = 0; bank < places::kBankCount; ++bank)
            if (BankChannelCount(bank) == 0) TheEvMan().Send(ev::InsertChannel, bank, BankFirstChannel(bank));
        while (GetListCount(kKindCallList) < 3)
            TheEvMan().Send(ev::InsertCallListEntry, 0, GetListCount(kKindCallList));
        TheEvMan().Send(ev::UpdateTree);
        Deliver();
    }
    bool Open(const std::string& page) {
        QTreeWidgetItem* node = Main().Tree ? Main().Tree->FindNodeByName(page) : nullptr;
        if (!node) return false;
        Select(node);
        Deliver();
        return SheetSpec() == page && Main().CurrentSheet->Grid();
    }
    // Clicks a cell of the page as a user does, once the window is on the screen where the
    // program knows it to be, at the size it has there (the click's point comes from its
    // layout), and holds the focus, as the window manager gives it to a window that shows: the
    // grid takes the focus. The window manager has handled what the program asked of it before
    // (the size the window is given after it shows) and the program has taken its answer.
    testing::AssertionResult ClickCell(int col, int row) {
        cuiGrid* grid = Main().CurrentSheet->Grid();
        const QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
        QRect on_screen;
        const bool placed = WaitFor(
            [&] {
                if (!form->windowHandle() || !form->windowHandle()->isExposed() || !form->isActiveWindow()) return false;
                if (!WaitForWindowManager(display, kWaitMs) || !ProgramHasTakenEvents(form.get(), kWaitMs)) return false;
                on_screen = XWindowRect(display, static_cast<int64_t>(form->winId()));
                return on_screen == form->geometry();
            },
            kWaitMs);
        if (!placed)
            return testing::AssertionFailure()
                   << "waited for the window to show, hold the focus and stand where the program has it: "
                   << (form->isActiveWindow() ? "active" : "not active") << ", " << on_screen.width() << "x"
                   << on_screen.height() << " at (" << on_screen.x() << "," << on_screen.y() << ") on the screen, "
                   << form->geometry().width() << "x" << form->geometry().height() << " at (" << form->geometry().x()
                   << "," << form->geometry().y() << ") for the program";
        const QPoint centre = CellCentre(col, row);
        if (!grid->viewport()->rect().contains(grid->viewport()->mapFromGlobal(centre)) ||
            !QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()).contains(centre))
            return testing::AssertionFailure() << "cell " << col << "," << row << " is not on the screen: its centre at ("
                                               << centre.x() << "," << centre.y() << ")";
        if (!ClickAt(centre)) return testing::AssertionFailure() << "xdotool";
        // (The grid may hold the focus before the click comes: the click is through once its
        // cell is the current one.)
        if (WaitFor([&] { return grid->hasFocus() && grid->Col() == col && grid->Row() == row; }, kWaitMs))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the click at (" << centre.x() << "," << centre.y() << ") did not make cell "
                                           << col << "," << row
                                           << " the current one with the focus: the grid's current cell is "
                                           << grid->Col() << "," << grid->Row() << ", the focus "
                                           << (grid->hasFocus() ? "on" : "not on") << " the grid; the window "
                                           << on_screen.width() << "x" << on_screen.height() << " at (" << on_screen.x()
                                           << "," << on_screen.y() << ")";
    }
    // The screen point of the middle of a cell of the page.
    QPoint CellCentre(int col, int row) {
        cuiGrid* grid = Main().CurrentSheet->Grid();
        const WinRect r = grid->CellRect(col, row);
        return grid->viewport()->mapToGlobal(QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
    }
};

// The items a menu shows: captions without the mnemonic mark and shortcut text, "(disabled)"
// after one that is disabled.
std::vector<std::string> ShownItems(const QMenu* menu) {
    std::vector<std::string> items;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        std::string text = a->text().section('\t', 0, 0).remove('&').toStdString();
        if (!a->isEnabled()) text += " (disabled)";
        items.push_back(text);
    }
    return items;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : " | ") + i;
    return out;
}

// The menu that shows, once it is up.
const QMenu* MenuOnShow() {
    const QMenu* shown = nullptr;
    WaitFor(
        [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return shown && shown->isVisible();
        },
        kWaitMs);
    // The items' states as they stand once the events that came with the opening have run.
    if (shown == nullptr || !ProgramHasTakenEvents(shown, kWaitMs)) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Escape closes the menu and leaves the menu bar selected; a second one gives the focus back.
// They go one at a time: a key that X reports for the menu's window while it closes is lost.
// `grid` is asked each time (a commit may open the page again).
testing::AssertionResult CloseMenuBackTo(const std::function<QWidget*()>& grid) {
    if (!XDoHere({"key", "Escape"})) return testing::AssertionFailure() << "xdotool";
    if (!WaitFor([] { return !QApplication::activePopupWidget(); }, kWaitMs))
        return testing::AssertionFailure() << "the menu stays open";
    if (qobject_cast<QMenuBar*>(QApplication::focusWidget()) && !XDoHere({"key", "Escape"}))
        return testing::AssertionFailure() << "xdotool";
    if (WaitFor([&] { return grid() && grid()->hasFocus(); }, kWaitMs)) return testing::AssertionSuccess();
    const QWidget* focus = QApplication::focusWidget();
    return testing::AssertionFailure() << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing")
                                       << ", not on the grid";
}

// Where the keys go now, for a failure's message: the program's focused widget, the grid's
// current cell, its editor, and the window that holds the X server's input focus.
std::string FocusNow(const cuiGrid* grid, const QPlainTextEdit* editor) {
    const QWidget* focus = QApplication::focusWidget();
    const XFocus x = XFocusedWindow(QProcessEnvironment::systemEnvironment());
    std::string text = "the focus is on ";
    text += focus ? focus->metaObject()->className() : "nothing";
    if (grid)
        text += ", the grid's cell " + std::to_string(grid->Col()) + "," + std::to_string(grid->Row()) +
                (grid->hasFocus() ? " (focused)" : "");
    if (editor)
        text += std::string(", the editor ") + (editor->isVisible() ? "shown" : "hidden") + " holding \"" +
                editor->toPlainText().toStdString() + "\"";
    const QWidget* active = QApplication::activeWindow();
    text += ", the active window " + std::string(active ? active->metaObject()->className() : "none") +
            "; X's input focus on window " + std::to_string(x.id) + " \"" + x.name.toStdString() + "\"";
    return text;
}

testing::AssertionResult CloseMenuBackTo(QWidget* grid) {
    return CloseMenuBackTo([grid] { return grid; });
}

TEST(RealWindowOnDisplay, EditMenuOfAFocusedCell) {
    if (!IsScenario("edit-menu")) GTEST_SKIP() << "runs on the display of RealWindowKeys.EditMenu";
    WindowOnDisplay w;
    const std::string page = "[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0";
    ASSERT_TRUE(w.Open(page));
    cuiSheet* sheet = w.Main().CurrentSheet.get();
    cuiGrid* grid = sheet->Grid();
    int col = -1;
    for (int c = 0; c < grid->ColCount() && col < 0; ++c)
        if (sheet->GetCellAt(c, 0).GetCaption() == "Scan incl.") col = c;
    ASSERT_GE(col, 0) << "the channel page has a Scan incl. column";
    const int row = grid->FixedRows();
    // The cell clicked as a user clicks it: the window and the grid take the focus.
    ASSERT_TRUE(w.ClickCell(col, row));
    ASSERT_EQ(grid->Col(), col);
    QAction* edit = w.Main().Menu->FindItemByCell(nullptr, cells::CL_Menu_Edit_Top);
    ASSERT_TRUE(edit && edit->menu());

    // By keyboard.
    ASSERT_TRUE(XDoHere({"key", "alt+e"}));
    const QMenu* by_key = MenuOnShow();
    ASSERT_EQ(by_key, edit->menu()) << "Alt+E opens the Edit menu";
    const std::vector<std::string> keyboard = ShownItems(by_key);
    ASSERT_TRUE(CloseMenuBackTo(grid));

    // By mouse, on the menu bar's Edit.
    QMenuBar* bar = w.form->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(ClickAt(bar->mapToGlobal(bar->actionGeometry(edit).center())));
    const QMenu* by_mouse = MenuOnShow();
    ASSERT_EQ(by_mouse, edit->menu());
    const std::vector<std::string> mouse = ShownItems(by_mouse);
    ASSERT_TRUE(CloseMenuBackTo(grid));

    // By Alt and the arrows: Alt alone selects the menu bar, Right walks to Edit, Down opens it.
    ASSERT_TRUE(XDoHere({"key", "alt"}));
    ASSERT_TRUE(WaitFor([&] { return bar->activeAction() != nullptr; }, kWaitMs)) << "Alt selects the menu bar";
    for (int i = 0; i < bar->actions().size() && bar->activeAction() != edit; ++i) {
        const QAction* before = bar->activeAction();
        ASSERT_TRUE(XDoHere({"key", "Right"}));
        ASSERT_TRUE(WaitFor([&] { return bar->activeAction() != before; }, kWaitMs)) << "Right walks the menu bar";
    }
    ASSERT_EQ(bar->activeAction(), edit);
    ASSERT_TRUE(XDoHere({"key", "Down"}));
    const QMenu* by_arrows = MenuOnShow();
    ASSERT_EQ(by_arrows, edit->menu());
    const std::vector<std::string> arrows = ShownItems(by_arrows);
    ASSERT_TRUE(CloseMenuBackTo(grid));

    std::cout << "Edit menu by keyboard: " << Joined(keyboard) << "\nEdit menu by mouse: " << Joined(mouse)
              << "\nEdit menu by Alt and arrows: " << Joined(arrows) << "\n";
    // The cell's commands: the items of its pop-up menu.
    std::vector<std::string> commands;
    for (const QAction* a : sheet->PopupMenu()->actions())
        if (!a->isSeparator()) commands.push_back(a->text().section('\t', 0, 0).remove('&').toStdString());
    EXPECT_EQ(keyboard, mouse);
    EXPECT_EQ(arrows, mouse);
    EXPECT_GT(keyboard.size(), 2u);
    for (const std::string& item : keyboard) {
        EXPECT_EQ(item.find("No item"), std::string::npos) << "beside the cell's commands: " << item;
        const std::string caption = item.substr(0, item.find(" (disabled)"));
        EXPECT_NE(std::find(commands.begin(), commands.end(), caption), commands.end())
            << caption << " is no command of the cell's pop-up menu";
    }
    for (const char* command : {"Copy", "Paste", "Delete"})
        EXPECT_NE(std::find_if(keyboard.begin(), keyboard.end(),
                               [&](const std::string& i) { return i.rfind(command, 0) == 0; }),
                  keyboard.end())
            << command;
}

// Opens the menu bar's Edit menu: 0 by Alt+E, 1 by Alt and the arrows, 2 by a click.
const QMenu* OpenEditMenu(QMenuBar* bar, QAction* edit, int route) {
    if (route == 0) {
        if (!XDoHere({"key", "alt+e"})) return nullptr;
    } else if (route == 1) {
        // Alt alone selects the menu bar, Right walks to Edit, Down opens it.
        if (!XDoHere({"key", "alt"}) || !WaitFor([&] { return bar->activeAction() != nullptr; }, kWaitMs))
            return nullptr;
        for (int i = 0; i < bar->actions().size() && bar->activeAction() != edit; ++i) {
            const QAction* before = bar->activeAction();
            if (!XDoHere({"key", "Right"}) || !WaitFor([&] { return bar->activeAction() != before; }, kWaitMs))
                return nullptr;
        }
        if (!XDoHere({"key", "Down"})) return nullptr;
    } else if (!ClickAt(bar->mapToGlobal(bar->actionGeometry(edit).center()))) {
        return nullptr;
    }
    return MenuOnShow();
}

// A key that must reach the grid: the cursor moves to `row`.
testing::AssertionResult GridMovesBy(const std::function<cuiGrid*()>& grid, const char* key, int row) {
    if (!XDoHere({"key", key})) return testing::AssertionFailure() << "xdotool";
    if (WaitFor([&] { return grid()->Row() == row; }, kWaitMs)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << key << " left the cursor on row " << grid()->Row() << ", not " << row;
}

// On the call list (its Conv. ID cells) and the banks page (its Channels cells): a value typed
// into a cell, without Enter, then the Edit menu opened by each way. The menu shows the value
// committed and the items the focused cell shows; once it closes, the grid takes keys and the
// first click. Alt with a letter that opens no menu types nothing into the cell's editor.
TEST(RealWindowOnDisplay, EditMenuWhileACellIsEdited) {
    if (!IsScenario("edit-menu-editing")) GTEST_SKIP() << "runs on the display of RealWindowKeys.EditMenuWhileEditing";
    WindowOnDisplay w;
    const struct {
        const char* page;
        const char* column;
    } pages[] = {{"GI_Sheet_CallList", "Conv. ID"}, {"[St_Bank]GI_Sheet_BankOp,Bank 0", "Channels"}};
    QAction* edit = w.Main().Menu->FindItemByCell(nullptr, cells::CL_Menu_Edit_Top);
    ASSERT_TRUE(edit && edit->menu());
    QMenuBar* bar = w.form->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const char* const routes[] = {"Alt+E", "Alt and the arrows", "a click"};
    // The page's sheet and grid, asked each time: a commit may open the page again.
    auto sheet = [&] { return w.Main().CurrentSheet.get(); };
    auto grid = [&] { return sheet() ? sheet()->Grid() : nullptr; };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        ASSERT_TRUE(w.Open(p.page)) << w.SheetSpec();
        int col = -1;
        for (int c = 0; c < grid()->ColCount() && col < 0; ++c)
            if (QString::fromStdString(sheet()->GetCellAt(c, 0).GetCaption()).contains(p.column)) col = c;
        ASSERT_GE(col, 0) << "the page has a column " << p.column;
        const int row = grid()->FixedRows();
        ASSERT_TRUE(w.ClickCell(col, row));

        // What the Edit menu shows for the focused cell.
        const QMenu* menu = OpenEditMenu(bar, edit, 0);
        ASSERT_EQ(menu, edit->menu());
        const std::vector<std::string> focused = ShownItems(menu);
        ASSERT_TRUE(CloseMenuBackTo(grid));
        std::cout << p.page << ", Edit menu of a focused cell: " << Joined(focused) << "\n";

        for (int route = 0; route < 3; ++route) {
            SCOPED_TRACE(routes[route]);
            // The value typed, without Enter: the cell's editor holds it.
            const QString value = route == 1 ? "3" : "2";
            ASSERT_TRUE(XDoHere({"type", value}));
            auto editing = [&] {
                const QPlainTextEdit* editor = sheet() ? sheet()->Editor() : nullptr;
                return editor && editor->isVisible();
            };
            ASSERT_TRUE(WaitFor([&] { return editing() && sheet()->Editor()->toPlainText() == value; }, kWaitMs))
                << "typing opens the cell's editor with the value; " << FocusNow(grid(), sheet() ? sheet()->Editor() : nullptr);
            if (route == 0) {
                // No menu has Q as its access key: the editor stays, and Alt+Q types nothing.
                ASSERT_TRUE(XDoHere({"key", "alt+q"}));
                ASSERT_TRUE(ProgramHasTakenEvents(w.form.get(), kWaitMs));
                ASSERT_TRUE(editing());
                EXPECT_EQ(sheet()->Editor()->toPlainText(), value) << "Alt+Q typed into the editor";
            }
            menu = OpenEditMenu(bar, edit, route);
            ASSERT_EQ(menu, edit->menu());
            const std::vector<std::string> shown = ShownItems(menu);
            EXPECT_FALSE(editing()) << "the editor has committed";
            EXPECT_NE(cells::EvalCellText(&sheet()->GetCellAt(col, grid()->Row()), 0).find(value.toStdString()),
                      std::string::npos)
                << "the cell shows the value typed";
            EXPECT_EQ(shown, focused) << "while editing: " << Joined(shown);
            ASSERT_TRUE(CloseMenuBackTo(grid));
            // The keys that follow reach the grid; after the click's route, so does the first click.
            const int at = grid()->Row();
            EXPECT_TRUE(GridMovesBy(grid, "Down", at + 1));
            EXPECT_TRUE(GridMovesBy(grid, "Up", at));
            if (route == 2) {
                ASSERT_TRUE(ClickAt(w.CellCentre(col, at + 1)));
                EXPECT_TRUE(WaitFor([&] { return grid()->Row() == at + 1; }, kWaitMs)) << "the first click after the menu";
            }
            ASSERT_FALSE(HasFailure());
        }
    }
}

// On the call list's Conv. ID: a value typed into the cell, without Enter, then the window
// left and regained while the cell's editor is open, to another program's window (xmessage)
// and to a box of this program (a modal message box, shown and closed by its OK). Back in the
// window, the editor holds the value and the focus, and the Edit menu holds the commands it
// holds for the focused cell; Enter commits, and the keys that follow reach the grid.
TEST(RealWindowOnDisplay, EditMenuAcrossALossOfActivation) {
    if (!IsScenario("edit-menu-activation"))
        GTEST_SKIP() << "runs on the display of RealWindowKeys.EditMenuAcrossActivation";
    WindowOnDisplay w;
    ASSERT_TRUE(w.Open("GI_Sheet_CallList")) << w.SheetSpec();
    QAction* edit = w.Main().Menu->FindItemByCell(nullptr, cells::CL_Menu_Edit_Top);
    ASSERT_TRUE(edit && edit->menu());
    auto sheet = [&] { return w.Main().CurrentSheet.get(); };
    auto grid = [&] { return sheet() ? sheet()->Grid() : nullptr; };
    int col = -1;
    for (int c = 0; c < grid()->ColCount() && col < 0; ++c)
        if (QString::fromStdString(sheet()->GetCellAt(c, 0).GetCaption()).contains("Conv. ID")) col = c;
    ASSERT_GE(col, 0) << "the call list has a column Conv. ID";
    const int row = grid()->FixedRows();
    ASSERT_TRUE(w.ClickCell(col, row));
    const QString main_window = QString::number(w.form->winId());
    // The Edit menu's captions: which of the commands are enabled follows the cell's data.
    auto captions = [&] {
        std::vector<std::string> items = ShownItems(edit->menu());
        for (std::string& item : items) item = item.substr(0, item.find(" (disabled)"));
        return items;
    };

    // The ways of leaving the window: `leave` returns once the other window has the activation,
    // `come_back` once this window was given it back.
    QProcess other;
    QMessageBox box(QMessageBox::Information, "Box", "A box of this program", QMessageBox::Ok, w.form.get());
    const struct {
        const char* name;
        std::function<bool()> leave;
        std::function<bool()> come_back;
    } ways[] = {
        {"another program's window",
         [&] {
             other.start(QStringLiteral("xmessage"), {"-title", "Another program", "Another program"});
             return other.waitForStarted(kWaitMs) &&
                    XDoHere({"search", "--sync", "--limit", "1", "--name", "^Another program$", "windowactivate",
                             "--sync"}) &&
                    WaitFor([] { return !QApplication::activeWindow(); }, kWaitMs);
         },
         [&] {
             const bool back = XDoHere({"windowactivate", "--sync", main_window});
             other.kill();
             other.waitForFinished(kWaitMs);
             return back;
         }},
        {"a box of this program",
         [&] {
             box.setWindowModality(Qt::ApplicationModal);
             box.show();
             return WaitFor([&] { return QApplication::activeWindow() == &box; }, kWaitMs);
         },
         [&] { return XDoHere({"key", "Return"}) && WaitFor([&] { return !box.isVisible(); }, kWaitMs); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const int at = grid()->Row();
        const std::vector<std::string> focused = captions();
        ASSERT_GT(focused.size(), 2u) << "the focused cell's commands: " << Joined(focused);
        ASSERT_TRUE(XDoHere({"type", "2"}));
        auto editing = [&] {
            const QPlainTextEdit* editor = sheet()->Editor();
            return editor && editor->isVisible() && editor->toPlainText() == "2";
        };
        ASSERT_TRUE(WaitFor(editing, kWaitMs)) << "typing opens the cell's editor with the value";
        QPlainTextEdit* editor = sheet()->Editor();
        ASSERT_TRUE(way.leave()) << "the other window takes the activation";
        ASSERT_TRUE(way.come_back()) << "the window is given the activation back";
        ASSERT_TRUE(WaitFor([&] { return w.form->isActiveWindow() && editor->hasFocus(); }, kWaitMs))
            << "the editor has the focus again";
        EXPECT_EQ(editor->toPlainText(), "2") << "the edit goes on";
        const std::vector<std::string> shown = captions();
        EXPECT_EQ(shown, focused) << "back in the window while editing: " << Joined(ShownItems(edit->menu()));
        // Enter commits; the keys that follow reach the grid.
        ASSERT_TRUE(XDoHere({"key", "Return"}));
        ASSERT_TRUE(WaitFor([&] { return !sheet()->Editor()->isVisible() && grid()->hasFocus(); }, kWaitMs))
            << "Enter commits and gives the grid the focus";
        ASSERT_TRUE(GridMovesBy(grid, "Down", at + 1));
        ASSERT_TRUE(GridMovesBy(grid, "Up", at));
    }
}

// The size at which each widget was last painted, while it lives.
class PaintsSeen : public QObject {
public:
    PaintsSeen() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintsSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    QSize PaintedAt(const QWidget* widget) const {
        const auto at = sizes_.find(widget);
        return at == sizes_.end() ? QSize() : at->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            sizes_[watched] = static_cast<QWidget*>(watched)->size();
        return QObject::eventFilter(watched, event);
    }

private:
    std::map<const QObject*, QSize> sizes_;
};

TEST(RealWindowOnDisplay, TwoToneDecodeCallListChooser) {
    if (!IsScenario("two-tone-chooser")) GTEST_SKIP() << "runs on the display of RealWindowKeys.TwoToneChooser";
    WindowOnDisplay w(0x460);  // 2-tone signalling: the 2-tone pages show
    const std::string page = "[St_Common]GI_Sheet_2Tone_Decode";
    ASSERT_TRUE(w.Open(page)) << w.SheetSpec();
    cuiSheet* sheet = w.Main().CurrentSheet.get();
    cuiGrid* grid = sheet->Grid();
    int col = -1, row = -1;
    for (int r = grid->FixedRows(); r < grid->RowCount() && row < 0; ++r)
        for (int c = 0; c < grid->ColCount() && row < 0; ++c)
            if (sheet->GetCellAt(c, r).CellId == cells::CL_2T_Code && sheet->GetCellAt(c, r).Index == 1) {
                col = c;
                row = r;
            }
    ASSERT_GE(row, 0) << "the page holds the call-list entry of code 1";
    ASSERT_TRUE(w.ClickCell(col, row));
    PaintsSeen paints;
    ASSERT_TRUE(XDoHere({"key", "Return"}));
    TPopupForm* form = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<TPopupForm*>(top); f && f->isVisible()) form = f;
            return form != nullptr;
        },
        kWaitMs))
        << "a chooser opens";
    PopupChooser* chooser = PopupChooser::OfForm(form);
    ASSERT_NE(chooser, nullptr);
    cuiGrid* list = chooser->Sheet()->Grid();
    // The screen is read once the chooser's window is mapped and its list painted at its size
    // (a window's paint goes to the X server before the event loop goes on).
    ASSERT_TRUE(WaitFor(
        [&] {
            return form->windowHandle() && form->windowHandle()->isExposed() &&
                   paints.PaintedAt(list->viewport()) == list->viewport()->size();
        },
        kWaitMs))
        << "the chooser's list is painted on the screen";
    int all_w = 0, all_h = 0;
    for (int c = 0; c < list->ColCount(); ++c) all_w += list->ColWidth(c);
    for (int r = 0; r < list->RowCount(); ++r) all_h += list->RowHeight(r);
    const QRect frame = form->frameGeometry();
    std::cout << "2-tone decode call-list chooser: " << frame.width() << "x" << frame.height() << " at ("
              << frame.x() << "," << frame.y() << "), " << list->RowCount() << " rows of " << all_h
              << " px, columns of " << all_w << " px\n";
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(QString::fromStdString(BinDir() + "/../tests/realwindow-twotone-chooser.png"));
    // On the screen, each row's number cell shows its number: pixels other than its ground.
    for (int r = 0; r < list->RowCount(); ++r) {
        const WinRect cell = list->CellRect(0, r);
        const QRect on_screen(list->viewport()->mapToGlobal(QPoint(cell.left + 1, cell.top + 1)),
                              QSize(cell.Width() - 2, cell.Height() - 2));
        EXPECT_GT(InkOverGround(screen, on_screen), 0) << "row " << r << " shows nothing on the screen";
    }
    EXPECT_GE(list->viewport()->width(), all_w);
    EXPECT_GE(list->viewport()->height(), all_h);
    EXPECT_EQ(list->RowCount(), 3) << "one row for each call-list entry";
    // Each entry shows its number and name in a column at least as wide as a line of text.
    for (int c = 0; c < list->ColCount(); ++c)
        EXPECT_GE(list->ColWidth(c), list->fontMetrics().height()) << "column " << c;
    ASSERT_TRUE(XDoHere({"key", "Escape"}));
}

// ---- In the test process ----

// Runs the scenario's test in a process on a fresh display; its output is shown.
void RunOnDisplay(const char* scenario, const char* test) {
    XSession x;
    ASSERT_TRUE(x.Ready()) << x.Error();
    QProcessEnvironment env = x.Environment();
    env.insert(kScenarioVar, scenario);
    QProcess program;
    x.StartTestProgram(program, env, {QStringLiteral("--gtest_filter=RealWindowOnDisplay.") + test});
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    ASSERT_TRUE(x.WaitForEnd(program, 3 * kWaitMs)) << "the scenario's process did not end\n"
                                                     << program.readAll().toStdString();
    const std::string output = program.readAll().toStdString();
    std::cout << output;
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the scenario ran";
}

TEST(RealWindowKeys, EditMenu) { RunOnDisplay("edit-menu", "EditMenuOfAFocusedCell"); }

TEST(RealWindowKeys, EditMenuWhileEditing) { RunOnDisplay("edit-menu-editing", "EditMenuWhileACellIsEdited"); }

TEST(RealWindowKeys, EditMenuAcrossActivation) {
    RunOnDisplay("edit-menu-activation", "EditMenuAcrossALossOfActivation");
}

TEST(RealWindowKeys, TwoToneChooser) { RunOnDisplay("two-tone-chooser", "TwoToneDecodeCallListChooser"); }

}  // namespace
