// The About box (event 3) and the debug compare window (event 7), driven as a user would:
// the test acts on the modal window once it shows, and checks what it showed and left behind.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "tests/mainwin/mainrig.h"

namespace {

// A controller that records the characters its key watch receives.
class KeyWatchMain : public indMain {
public:
    using indMain::indMain;
    void OnKey(int key) override { typed.push_back(static_cast<char>(key)); }
    void ResetMakerKeyPosition() override {
        ++resets;
        typed.clear();
    }
    std::string typed;
    int resets = 0;
};

KeyWatchMain& Watch(MainRig& rig) { return static_cast<KeyWatchMain&>(rig.Main()); }

MainRig* NewKeyWatchRig() {
    return new MainRig({}, [](const std::string& folder) { return std::make_unique<KeyWatchMain>(folder); });
}

// Runs `act` on a modal window of the controller once it shows (`window` names it); a window
// still open afterwards is closed, so a test never hangs.
void WhenShown(std::function<QDialog*()> window, std::function<void(QDialog&)> act) {
    QTimer::singleShot(0, [window, act] {
        QDialog* w = window();
        if (w == nullptr || !w->isVisible()) return;
        act(*w);
        if (QDialog* still = window(); still && still->isVisible()) still->reject();
    });
}

// Types `text` into `target` as the keyboard would, key by key; an empty text sends `key` alone.
void Type(QWidget* target, const QString& text, int key = 0) {
    auto press = [target](int code, const QString& t) {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, t);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, t);
        QApplication::sendEvent(target, &up);
    };
    if (text.isEmpty()) press(key, QString());
    for (const QChar c : text) press(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, QString(c));
}

}  // namespace

TEST(AboutBox, LayoutKeysAndClose) {
    std::unique_ptr<MainRig> rig(NewKeyWatchRig());
    rig->MakeForm();
    rig->StopTreeChangeDelay();
    KeyWatchMain& main = Watch(*rig);
    main.typed = "x";  // an earlier attempt, forgotten when the box opens
    CodeLog log;
    bool shown = false, main_disabled = false;
    QRect client, button_rect, logo, space, name;
    QString caption, button_text;
    WhenShown([&] { return main.AboutForm.data(); },
              [&](QDialog& box) {
                  shown = true;
                  main_disabled = !rig->form->isEnabled();
                  client = box.contentsRect();
                  caption = box.windowTitle();
                  auto* button = box.findChild<QPushButton*>(QStringLiteral("AboutButton"));
                  button_rect = button->geometry();
                  button_text = button->text();
                  logo = box.findChild<QLabel*>(QStringLiteral("Res_AppImageLogo"))->geometry();
                  space = box.findChild<QLabel*>(QStringLiteral("Res_AppImageSpace"))->geometry();
                  name = box.findChild<QLabel*>(QStringLiteral("Res_AppImageName"))->geometry();
                  // For a person to look at: build/tests/about-box.png.
                  box.grab().save(QString::fromStdString(std::string(PQ_BIN_DIR) + "/../tests/about-box.png"));
                  Type(button, QStringLiteral("GondLix"));
                  button->click();
              });
    TheEvMan().Send(ev::ShowAbout);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(main_disabled);
    EXPECT_EQ(caption, QStringLiteral("About PQ6110K"));
    EXPECT_EQ(button_text, QStringLiteral("OK"));
    EXPECT_EQ(client.size(), QSize(450, 295));
    EXPECT_EQ(button_rect.width(), 58);
    EXPECT_EQ(button_rect.left(), 383);
    EXPECT_EQ(button_rect.top(), 295 - button_rect.height() - 10);
    EXPECT_EQ(logo, QRect(0, 0, 100, 96));
    EXPECT_EQ(space, QRect(100, 0, 51, 96));
    EXPECT_EQ(name, QRect(151, 0, 300, 96));
    // The typed characters reached the key watch, which started from the beginning.
    EXPECT_EQ(main.resets, 1);
    EXPECT_EQ(main.typed, "GondLix");
    // Closing gives the main form back and asks for the window order check.
    EXPECT_TRUE(rig->form->isEnabled());
    EXPECT_EQ(log.Count(ev::RestoreMchZOrder), 1);
    rig->Settle();
    EXPECT_TRUE(main.AboutForm.isNull());
}

TEST(AboutBox, EscapeClosesIt) {
    std::unique_ptr<MainRig> rig(NewKeyWatchRig());
    rig->MakeForm();
    rig->StopTreeChangeDelay();
    bool shown = false;
    WhenShown([&] { return rig->Main().AboutForm.data(); },
              [&](QDialog& box) {
                  shown = true;
                  Type(box.findChild<QPushButton*>(QStringLiteral("AboutButton")), QString(), Qt::Key_Escape);
                  EXPECT_FALSE(box.isVisible());
              });
    rig->Main().ShowAbout();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rig->form->isEnabled());
}

TEST(DebugCompare, LinesOfChangedBytes) {
    cmcEeprom debug, document;
    debug.SetSize(0x20);
    document.SetSize(0x20);
    EXPECT_TRUE(DebugCompareLines(debug, document).empty());
    document.SetByte(0x10, 0x5A);
    document.SetByte(0x1F, 0x01);
    debug.SetByte(0x00, 0xFF);
    EXPECT_EQ(DebugCompareLines(debug, document),
              (std::vector<std::string>{"00000000 : FF -> 00", "00000010 : 00 -> 5A", "0000001F : 00 -> 01"}));
    cmcEeprom other;
    other.SetSize(0x21);
    EXPECT_EQ(DebugCompareLines(other, document), (std::vector<std::string>{"Not match size !"}));
}

TEST(DebugCompare, WindowListsTheChangesSinceTheLastCompare) {
    MainRig rig;
    rig.MakeForm();
    rig.StopTreeChangeDelay();
    cuiMain& main = rig.Main();
    main.DebugCopy.Assign(main.Document);
    main.DebugCopy.SetByte(0x10, 0x00);
    main.Document.SetByte(0x10, 0x5A);
    auto compare = [&] {
        QString text, title, button;
        WhenShown([&] { return main.DebugCompareForm.data(); },
                  [&](QDialog& form) {
                      text = form.findChild<QPlainTextEdit*>(QStringLiteral("DebugCompareMemo"))->toPlainText();
                      title = form.windowTitle();
                      auto* close = form.findChild<QPushButton*>(QStringLiteral("DebugCompareClose"));
                      button = close->text();
                      EXPECT_TRUE(close->hasFocus() || !QApplication::focusWidget());
                      close->click();
                  });
        TheEvMan().Send(ev::OpenCompareWindow);
        EXPECT_EQ(title, QStringLiteral("Debug compare"));
        EXPECT_EQ(button, QStringLiteral("Close"));
        return text;
    };
    EXPECT_EQ(compare(), QStringLiteral("00000010 : 00 -> 5A"));
    EXPECT_EQ(compare(), QString());
    main.DebugCopy.SetSize(100);
    EXPECT_EQ(compare(), QStringLiteral("Not match size !"));
    EXPECT_EQ(main.DebugCopy.Size(), main.Document.Size());
}

TEST(ExitCleanUp, DialogSizeHistoryIsLeftAlone) {
    MainRig rig;
    EXPECT_FALSE(rig.Main().RemoveDialogSizeHistoryEntry());
}
