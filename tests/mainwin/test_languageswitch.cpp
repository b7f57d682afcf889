// The controller's side of the language switch and of the diagnostic windows' events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "sheets/cuiGrid.h"
#include "tests/mainwin/mainrig.h"
#include "tools/cuiDebugWin.h"

namespace {

void DrainDeferred() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QWidget* TopLevelTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

TEST(LanguageSwitch, ReloadRebuildsMenuCaptionAndReopensTheSheet) {
    MainRig rig;
    rig.MakeForm();
    rig.Main().ReopenFlag = 0;
    ASSERT_TRUE(rig.Main().Menu);
    rig.Main().ReloadLanguage();
    EXPECT_EQ(rig.Main().ReopenFlag, 1);
    EXPECT_FALSE(rig.Main().CurrentSheet);
    EXPECT_TRUE(rig.Main().Menu);
    EXPECT_NE(rig.Main().MainForm->windowTitle().toStdString().find(" - "), std::string::npos);
}

TEST(LanguageSwitch, EventsFiveAndSixOpenTheDiagnosticWindows) {
    MainRig rig;
    rig.MakeForm();
    TheEvMan().Send(ev::OpenDebugWindow);
    QWidget* free_window = TopLevelTitled("Free Debug Window");
    ASSERT_NE(free_window, nullptr);
    TheEvMan().Send(ev::OpenEepromDebug);
    QWidget* dump = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != free_window && w != rig.Main().MainForm &&
            w->windowTitle() == QString::fromStdString(LookupText("GI_Sys_AppTitle")))
            dump = w;
    ASSERT_NE(dump, nullptr);
    free_window->close();
    dump->close();
    DrainDeferred();
}

// The dump window of event 6 shows the whole document: a row for every 16 bytes, the last one
// partly filled, and event 24 takes the cursor to the last byte, drawn from the document.
TEST(LanguageSwitch, TheDumpWindowReachesTheLastByteOfTheImage) {
    MainRig rig;
    rig.MakeForm();
    const int size = rig.Main().Document.Size();
    ASSERT_EQ(size, 154380);
    rig.Main().Document.SetByte(size - 1, 0xA5);
    TheEvMan().Send(ev::OpenEepromDebug);
    cuiGrid* grid = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != rig.Main().MainForm && !grid) grid = w->findChild<cuiGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->RowCount(), 3 + 9649);

    TheEvMan().Send(ev::EepromDebugCursor, 0, size - 1);
    EXPECT_EQ(grid->Row(), 3 + 9648);
    EXPECT_EQ(grid->Col(), 11 * 2 + 3);
    EXPECT_GE(grid->TopRow() + grid->VisibleRowCount(), grid->Row());  // scrolled into sight
    const cmcEeprom* image = &rig.Main().Document;
    EXPECT_EQ(cuiEeDebugWin::CellText(image, 0, grid->Row()), "25B00");
    EXPECT_EQ(cuiEeDebugWin::CellText(image, grid->Col(), grid->Row()), "A5");
    EXPECT_EQ(cuiEeDebugWin::CellText(image, grid->Col() + 2, grid->Row()), "--");  // past the image
    EXPECT_EQ(cuiEeDebugWin::CellText(image, 5, 1), "01");
    // An address past the image leaves the cursor where it is.
    TheEvMan().Send(ev::EepromDebugCursor, 0, size + 16);
    EXPECT_EQ(grid->Row(), 3 + 9648);
    grid->window()->close();
    DrainDeferred();
}

}  // namespace
