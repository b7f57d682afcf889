// The loader's COM-port dialog: what it accepts and refuses, its layout from text metrics,
// and the sequence stepping on while it is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "flashloader/loaderportdialog.h"
#include "platform/messagebox.h"
#include "tests/flashloader/loaderwindowrig.h"
#include "tests/support/testutil.h"

namespace {

using S = ScriptedSequence;

// Opens the dialog through "&More..." and runs `inside` while it is open; `inside` must close
// it. Returns whether `inside` ran.
bool WithDialog(TForm1& form, const std::function<void(LoaderPortDialog&)>& inside) {
    bool ran = false;
    // Queued before the trigger below, because the trigger returns only once the dialog has
    // closed. The zero timer fires in the dialog's own event loop, so `inside` runs while the
    // dialog is up, and capturing locals by reference works because this function is still
    // waiting.
    QTimer::singleShot(0, &form, [&] {
        LoaderPortDialog* dialog = form.ComDialog();
        // With no dialog there is nothing to run on: `ran` stays false and a caller that checks
        // the result fails.
        if (dialog == nullptr) return;
        ran = true;
        inside(*dialog);
        // Whatever `inside` left open is closed, so the test cannot hang.
        if (form.ComDialog() != nullptr && form.ComDialog()->isVisible()) form.ComDialog()->reject();
    });
    form.MenuItem(TForm1::kItemMore)->trigger();
    EXPECT_EQ(form.ComDialog(), nullptr);  // freed when closed
    return ran;
}

// Sends the events straight to the widget, so no keyboard focus or window system is involved, and
// both are handled before the call returns: the caller can check the outcome on its next line. The
// release is sent even if the press closed the dialog, so `target` must outlive that.
void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Types `text` into the edit key by key, as a user does.
void Type(LoaderPortDialog& dialog, const char* text) {
    // The edit opens with the stored port in it; without the clear the new digits would be added
    // to the old ones.
    dialog.Edit()->clear();
    // Qt's key codes for letters are those of the capitals, so 'a' goes out as key code 'A' with
    // the text "a". Digits, blanks and '-' have their own character code as key code.
    for (const QChar c : QString::fromUtf8(text))
        Key(dialog.Edit(), c.unicode() >= 'a' ? c.toUpper().unicode() : c.unicode(), QString(c));
}

TEST(LoaderPortDialog, LeadingNumber) {
    const struct {
        const char* text;
        // The number read is the leading one: blanks before it are skipped, one sign is taken, and
        // reading stops at the first character that is no digit. So "12ab" gives 12, "0x10" gives
        // 0 from its first digit, and text without a leading number gives 0, which is outside the
        // valid ports.
        int number;
    } cases[] = {{"256", 256}, {" 12 ", 12}, {"12ab", 12}, {"ab", 0},  {"", 0},
                 {"-3", -3},   {"+7", 7},    {"\t5", 5},   {"1 2", 1}, {"0x10", 0}};
    for (const auto& c : cases) EXPECT_EQ(LeadingPortNumber(c.text), c.number) << c.text;
    // Too many digits must not wrap round into 1 to 256. Only the side on which the result falls
    // is fixed, not its value.
    EXPECT_GT(LeadingPortNumber("99999999999999999999"), 256);
    EXPECT_LT(LeadingPortNumber("-99999999999999999999"), 1);
}

TEST(LoaderPortDialog, AcceptsOneTo256AndRefusesTheRest) {
    LoaderGlobals globals;
    ScriptedMessageBoxes boxes;
    ScriptedWindow w;
    const struct {
        const char* typed;
        int stored;  // 0: refused
    } cases[] = {{"256", 256}, {"257", 0}, {"0", 0}, {" 12 ", 12},
                 {"12ab", 12}, {"ab", 0},  {"1", 1}, {"-1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from port 2, so a port stored by the case before cannot pass for this
        // one's result.
        globals.Environ().SetComPort(2);
        // The list of boxes grows over all cases, so each case compares with the count at its
        // start.
        const size_t boxes_before = boxes.Shown().size();
        bool closed_by_ok = false;
        EXPECT_TRUE(WithDialog(*w.window, [&](LoaderPortDialog& dialog) {
            EXPECT_EQ(dialog.Edit()->text().toStdString(), "2");
            Type(dialog, c.typed);
            dialog.OkButton()->click();
            // Noted here because WithDialog itself closes a dialog that is still open; afterwards
            // a refusal would look the same as an acceptance.
            closed_by_ok = !dialog.isVisible();
        }));
        if (c.stored != 0) {
            EXPECT_TRUE(closed_by_ok);
            EXPECT_EQ(globals.Environ().GetComPort(), c.stored);
            EXPECT_EQ(boxes.Shown().size(), boxes_before);
        } else {
            // A refusal leaves the dialog open and the stored port at 2, and shows exactly one
            // more box.
            EXPECT_FALSE(closed_by_ok);
            EXPECT_EQ(globals.Environ().GetComPort(), 2);
            ASSERT_EQ(boxes.Shown().size(), boxes_before + 1);
            const MessageBoxRequest& box = boxes.Shown().back();
            EXPECT_EQ(box.text, "Invalid COM Port number.");
            EXPECT_EQ(box.caption, "PQ-7720L");
            EXPECT_EQ(box.flags, mb::kOk | mb::kIconError);
            EXPECT_NE(box.owner, static_cast<QWidget*>(w.window.get()));  // the dialog owns it
        }
    }
}

TEST(LoaderPortDialog, CancelEscAndTheEditLimit) {
    LoaderGlobals globals;
    ScriptedWindow w;
    globals.Environ().SetComPort(3);
    WithDialog(*w.window, [&](LoaderPortDialog& dialog) {
        Type(dialog, "9");
        dialog.CancelButton()->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(globals.Environ().GetComPort(), 3);
    WithDialog(*w.window, [&](LoaderPortDialog& dialog) {
        // Six keys against a limit of four characters: the last two are dropped.
        Type(dialog, "123456");
        EXPECT_EQ(dialog.Edit()->text().toStdString(), "1234");
        Key(dialog.Edit(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(globals.Environ().GetComPort(), 3);
    WithDialog(*w.window, [&](LoaderPortDialog& dialog) {
        Type(dialog, "44");
        Key(dialog.Edit(), Qt::Key_Return, "\r");  // OK is the default button
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(globals.Environ().GetComPort(), 44);
}

TEST(LoaderPortDialog, LayoutFromTextMetrics) {
    LoaderGlobals globals;
    ScriptedWindow w;
    WithDialog(*w.window, [&](LoaderPortDialog& dialog) {
        const QFontMetrics m(dialog.font());
        const int th = m.height();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "COM Port");
        const QRect label = dialog.Label()->geometry();
        EXPECT_EQ(dialog.Label()->text().toStdString(), "Enter COM Port number. (1 - 256)");
        // The text height serves as the margin, so every expected value here follows the font in
        // use and no pixel count is fixed.
        EXPECT_EQ(label.topLeft(), QPoint(th, th));
        const QRect edit = dialog.Edit()->geometry();
        EXPECT_EQ(edit.x(), m.horizontalAdvance("WW") + th);
        EXPECT_EQ(edit.y(), th / 2 + th + label.height());
        EXPECT_EQ(edit.width(), m.horizontalAdvance("255WWWW"));
        EXPECT_EQ(dialog.Edit()->maxLength(), 4);
        const QRect ok = dialog.OkButton()->geometry();
        const QRect cancel = dialog.CancelButton()->geometry();
        EXPECT_EQ(dialog.OkButton()->text().toStdString(), "OK");
        EXPECT_EQ(dialog.CancelButton()->text().toStdString(), "Cancel");
        EXPECT_EQ(cancel.width(), m.horizontalAdvance("Cancel+++"));
        EXPECT_EQ(cancel.height(), 2 * th);
        EXPECT_EQ(ok.size(), cancel.size());
        EXPECT_EQ(cancel.y(), edit.y() + 4 * edit.height());
        EXPECT_EQ(cancel.x() + cancel.width(), label.x() + label.width());
        // The gap between the buttons is half a button's height. As a button is two text heights
        // high, that is one text height.
        EXPECT_EQ(ok.x(), cancel.x() - ok.width() - ok.height() / 2);
        EXPECT_EQ(ok.y(), cancel.y());
        EXPECT_EQ(dialog.width(), 2 * label.x() + label.width());
        // One and a half button heights from the top of Cancel: two text heights for the button
        // and one left below it as margin.
        EXPECT_EQ(dialog.height(), cancel.y() + (3 * cancel.height()) / 2);
        EXPECT_TRUE(dialog.OkButton()->isDefault());
        EXPECT_FALSE(dialog.Edit()->testAttribute(Qt::WA_InputMethodEnabled));
        // For a person to look at.
        dialog.grab().save(QString::fromStdString(BinDir()) + "/../tests/loader_portdialog.png");
        dialog.reject();
    });
}

TEST(LoaderPortDialog, Placement) {
    const WinRect main_window = WinRect::FromSize(100, 50, 560, 400);
    // The centre of the main window is (100 + 560 / 2, 50 + 400 / 2) = (380, 250); less half the
    // dialog, 100 and 50, that gives (280, 200).
    EXPECT_EQ(LoaderPortDialog::CenterOverWindow(WinRect::FromSize(0, 0, 200, 100), main_window),
              WinRect::FromSize(280, 200, 200, 100));
    const WinRect work{0, 0, 800, 570};
    // The right edge would be at 900 and the bottom at 600, so the dialog moves left by 100 and up
    // by 30 and keeps its size.
    EXPECT_EQ(LoaderPortDialog::KeepInWorkArea(WinRect::FromSize(700, 500, 200, 100), work),
              WinRect::FromSize(600, 470, 200, 100));
    // Larger than the work area both ways: the top left corner is kept inside, the size stays, and
    // the dialog runs over at the right and bottom.
    EXPECT_EQ(LoaderPortDialog::KeepInWorkArea(WinRect::FromSize(-30, -5, 900, 700), work),
              WinRect::FromSize(0, 0, 900, 700));
}

TEST(LoaderPortDialog, RunGoesOnWhileOpenAndTheNextRunTakesTheNewPort) {
    LoaderGlobals globals;
    ScriptedWindow w;
    w.StartUp();
    TForm1& form = *w.window;
    w.StartToCommOpen();
    ASSERT_EQ(w.seq->port, 1);
    form.SetPumpRunning(true);
    WithDialog(form, [&](LoaderPortDialog& dialog) {
        // Read with the dialog already open, so the growth awaited next can only come from steps
        // taken during its event loop.
        const int steps = w.seq->steps;
        EXPECT_TRUE(PumpEventsUntil([&] { return w.seq->steps > steps + 5; }, 5000));
        Type(dialog, "5");
        dialog.OkButton()->click();
    });
    EXPECT_EQ(globals.Environ().GetComPort(), 5);
    ASSERT_TRUE(PumpEventsUntil([&] { return form.MenuItem(TForm1::kItemMore)->isChecked(); }, 5000));
    EXPECT_FALSE(form.MenuItem(4)->isChecked());
    EXPECT_EQ(w.seq->port, 1);  // the run keeps its port
    // The run in progress ends here. Until then the new port is only stored; the sequence takes it
    // up once it is back at Ready.
    w.seq->Then(S::Ready);
    ASSERT_TRUE(PumpEventsUntil([&] { return w.seq->port == 5; }, 5000));
}

}  // namespace
