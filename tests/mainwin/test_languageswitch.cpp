// The controller's side of the language switch and of the diagnostic windows' events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "tests/mainwin/mainrig.h"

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

}  // namespace
