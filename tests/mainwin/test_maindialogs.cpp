// The port-selection and password dialogs of the main window, driven as a user would: the
// test acts on the modal dialog once it shows (typing, OK, Cancel) and checks what was
// stored and which boxes appeared.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/comportlist.h"
#include "common/eventcodes.h"
#include "image/indCloneMan.h"
#include "mainwin/smalldialog.h"
#include "tests/mainwin/mainrig.h"
#include "tests/support/fakesysfs.h"

namespace {

// The tests stop the tree's delayed change handling after making the form: on a loaded
// machine its delay could run out inside a dialog's loop and open a sheet, whose events
// would mix with the dialog's.
// Runs `act` on the dialog once the controller shows it modally; `shown` tells whether it
// did. A dialog still open after `act` is cancelled, so a test never hangs.
struct DialogScript {
    // A zero-delay timer fires on the next pass of an event loop, which is the dialog's own loop
    // once the call under test opens it. So the script is built before that call. The lambda holds
    // `this` and `rig` by reference, so both must still be alive when the timer fires.
    explicit DialogScript(MainRig& rig, std::function<void(SmallDialog&)> act) {
        QTimer::singleShot(0, [&rig, this, act] {
            SmallDialog* dialog = rig.Main().DialogForm;
            // With no visible dialog the script leaves without running `act`, and `shown` stays
            // false; tests that expect no question rely on this.
            if (!dialog || !dialog->isVisible()) return;
            shown = true;
            act(*dialog);
            // DialogForm is read again because `act` may have closed the dialog with OK.
            // `still_open` is set before Cancel is clicked, so true means that `act` itself left
            // the dialog open.
            if (rig.Main().DialogForm && rig.Main().DialogForm->isVisible()) {
                still_open = true;
                rig.Main().DialogForm->CancelButton()->click();
            }
        });
    }
    bool shown = false;
    bool still_open = false;
};

// click() emits its signal before it returns, so a test can look at the dialog straight after an
// OK that was refused.
void Ok(SmallDialog& d) { d.OkButton()->click(); }

// ---- Port selection ----

TEST(ComPortDialog, StoresOnlyAValidNumber) {
    struct Case {
        int form;
        std::vector<QString> typed;  // each typed (or picked) and confirmed in turn
        int port;                    // "ComPort" afterwards (the first is 5)
        int refused;                 // boxes shown
        bool closed_by_ok;
    };
    // In the fourth row all four texts are refused, which gives 4 boxes and leaves the port at 5.
    // 256 passes and 257 does not, and 0 is too low. Text around a number is tolerated: "7x" and
    // "COM7" both store 7, while "abc" and "COMX" hold no number and are refused.
    const Case cases[] = {
        {0, {" 12 "}, 12, 0, true},
        {0, {"256"}, 256, 0, true},
        {0, {"257", "0", "-3", ""}, 5, 4, false},  // then Cancel: the old port stays
        {1, {"7x"}, 7, 0, true},
        {1, {"abc"}, 5, 1, false},
        {2, {"12: USB serial (/dev/ttyUSB11)"}, 12, 0, true},
        {2, {"COM7"}, 7, 0, true},
        {2, {"COMX"}, 5, 1, false},
    };
    // A new rig for each case starts the count of boxes at zero and the port at 5, so no row
    // depends on the one before it.
    for (const Case& c : cases) {
        MainRig rig;
        rig.MakeForm();
        rig.StopTreeChangeDelay();
        rig.Settings().ComPort = 5;
        // Form 0 has a plain field, form 1 an editable list and form 2 a list to pick from, so the
        // text goes in by a different way for each. OK is pressed after each text, and a refused
        // text leaves the dialog open for the next one.
        DialogScript script(rig, [&](SmallDialog& d) {
            for (const QString& text : c.typed) {
                if (c.form == 0) {
                    rig.Main().DialogEdit->setText(text);
                } else if (c.form == 1) {
                    rig.Main().DialogCombo->setEditText(text);
                } else {
                    // The list is emptied first, so the picked entry is the case's text and not a
                    // port found on the machine that runs the test.
                    rig.Main().DialogCombo->clear();
                    rig.Main().DialogCombo->addItem(text);
                    rig.Main().DialogCombo->setCurrentIndex(0);
                }
                Ok(d);
            }
        });
        CodeLog log;
        rig.Main().ShowComPortDialog(c.form);
        const std::string what = std::to_string(c.form) + " " + c.typed.front().toStdString();
        EXPECT_TRUE(script.shown) << what;
        EXPECT_EQ(rig.Settings().ComPort, c.port) << what;
        EXPECT_EQ(static_cast<int>(rig.boxes.Shown().size()), c.refused) << what;
        // A row whose last text is refused leaves the dialog open, and the script then has to
        // cancel it.
        EXPECT_EQ(script.still_open, !c.closed_by_ok) << what;
        for (const MessageBoxRequest& box : rig.boxes.Shown()) {
            EXPECT_EQ(box.text, LookupTextBlock("GI_AppInd_Opt_ComSel_OutofRange"));
            EXPECT_EQ(box.caption, LookupText("GI_Sys_AppTitle", 0));
            // The mask keeps two flags and compares them with both, so both must be set, while the
            // box's other flags are left free.
            EXPECT_EQ(box.flags & (mb::kIconError | mb::kTopmost), mb::kIconError | mb::kTopmost);
        }
        // The event comes once per dialog and not once per OK: the row with four refusals still
        // logs one.
        EXPECT_EQ(log.Count(ev::RestoreMchZOrder), 1) << what;
    }
}

TEST(ComPortDialog, FieldsStartWithThePortAndOnlyTheFormsFieldShows) {
    for (int form = 0; form < 3; ++form) {
        MainRig rig;
        rig.MakeForm();
        rig.StopTreeChangeDelay();
        rig.Settings().ComPort = 3;
        // This runs while the dialog is up, since isVisible() is false for a child of a hidden
        // window. Form 1 is the one form whose list accepts typing, and there the port shows as
        // the list's current text.
        const auto check = [&](SmallDialog&) {
            EXPECT_EQ(rig.Main().DialogEdit->isVisible(), form == 0);
            EXPECT_EQ(rig.Main().DialogCombo->isVisible(), form != 0);
            EXPECT_EQ(rig.Main().DialogCombo->isEditable(), form == 1);
            if (form == 0) {
                EXPECT_EQ(rig.Main().DialogEdit->text(), "3");
            }
            if (form == 1) {
                EXPECT_EQ(rig.Main().DialogCombo->currentText(), "3");
            }
            EXPECT_FALSE(rig.Main().DialogEdit->testAttribute(Qt::WA_InputMethodEnabled));
        };
        DialogScript script(rig, check);
        // Form 0 is reached through the options command, which also checks that the command leads
        // to the plain number field here.
        if (form == 0)
            rig.Main().ShowComPortOptions();
        else
            rig.Main().ShowComPortDialog(form);
        EXPECT_TRUE(script.shown);
    }
}

TEST(ComPortDialog, LongPortNamesWidenTheListNotTheBox) {
    // The fake ports are in place before the main window is made. They also outlive it, because
    // locals are destroyed in reverse order.
    FakeSysfs sysfs;
    for (int i = 0; i < 12; ++i)
        sysfs.AddUsbTty("ttyUSB" + std::to_string(i),
                        "Very Long Product Name Of A USB To Serial Adapter With Many Words " + std::to_string(i),
                        "Some Maker Incorporated");
    MainRig rig;
    rig.MakeForm();
    rig.StopTreeChangeDelay();
    // Port numbers run one above the device number, as in "12: USB serial (/dev/ttyUSB11)", so
    // port 2 stands for ttyUSB1, the second of the twelve.
    rig.Settings().ComPort = 2;
    int box_width = 0;
    DialogScript script(rig, [&](SmallDialog&) {
        QComboBox* box = rig.Main().DialogCombo;
        box_width = box->width();
        // The drop-down handler is called directly, without opening the list. It must fill in the
        // twelve ports and keep the stored port 2 as the current entry.
        rig.Main().OnComPortNameDropDown();
        EXPECT_EQ(box->count(), 12);
        EXPECT_EQ(ParseComPortNumber(box->currentText()), 2);
        EXPECT_EQ(box->width(), box_width);
        // The width was taken before the list was filled. Long names may widen the popup's view,
        // but the closed box must keep its width or it would outgrow the dialog's layout.
        EXPECT_GT(box->view()->minimumWidth(), box_width);
    });
    rig.Main().ShowComPortDialog(2);
    EXPECT_TRUE(script.shown);
}

// ---- Clone password ----

TEST(ClonePasswordDialog, EmptyRefusedSixteenAcceptedCancelEmpties) {
    MainRig rig;
    rig.MakeForm();
    rig.StopTreeChangeDelay();
    const QString sixteen = "ABCDEFGHIJKLMNOP";
    // One dialog goes through both outcomes: the empty text is refused and leaves it open, then
    // the sixteen characters are accepted and close it. That is why one box is expected although
    // OK is pressed twice.
    DialogScript script(rig, [&](SmallDialog& d) {
        EXPECT_EQ(rig.Main().DialogEdit->echoMode(), QLineEdit::Password);
        rig.Main().DialogEdit->setText("");
        Ok(d);
        EXPECT_TRUE(d.isVisible());
        // QLineEdit cuts text set from code to its maximum length, so of these 17 characters the
        // "Q" is dropped before OK is pressed.
        rig.Main().DialogEdit->setText(sixteen + "Q");  // the field takes 16
        EXPECT_EQ(rig.Main().DialogEdit->text(), sixteen);
        Ok(d);
    });
    CodeLog log;
    rig.Main().AskClonePassword();
    EXPECT_FALSE(script.still_open);
    // This one is an ASSERT because the next line reads the first box, which must exist.
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_AppInd_Opt_ClonePwd_OutofRange"));
    EXPECT_EQ(rig.Settings().View.ClonePasswordText, sixteen.toStdString());
    EXPECT_EQ(rig.Main().PasswordGiven, 1);
    EXPECT_TRUE(rig.Main().CloneManager()->PasswordGiven());
    EXPECT_EQ(log.Count(ev::RestoreMchZOrder), 1);

    MainRig second;
    second.MakeForm();
    // Two different texts tell the outcomes apart: "old" would remain if Cancel kept the stored
    // password, and "typed" would appear if Cancel took the field. The expected result is neither,
    // but an empty password.
    second.Settings().View.ClonePasswordText = "old";
    DialogScript cancel(second, [&](SmallDialog&) { second.Main().DialogEdit->setText("typed"); });
    second.Main().AskClonePassword();
    EXPECT_TRUE(cancel.still_open);  // closed by Cancel
    EXPECT_EQ(second.Settings().View.ClonePasswordText, "");
    EXPECT_EQ(second.Main().PasswordGiven, 0);
    EXPECT_FALSE(second.Main().CloneManager()->PasswordGiven());
    EXPECT_TRUE(second.boxes.Shown().empty());
}

// ---- Read/write password ----

TEST(RdWrPasswordDialog, ConfirmedPasswordsAndRefusals) {
    struct Case {
        QString password, confirm;
        bool accepted;
        // The bytes expected on success; refused rows leave them unused. An initialiser shorter
        // than 16 bytes fills the rest with zeros, so "abc" gives 0x61, 0x62, 0x63 and thirteen
        // zeros.
        std::array<uint8_t, 16> result;
    };
    // One character more than the 16 bytes of the result can hold.
    const std::string seventeen(17, 'x');
    // Two empty fields count as a valid answer, but blanks alone do not, even when both fields
    // agree. The other refusals are a differing last letter, a missing confirmation and a matching
    // pair that is too long.
    const Case cases[] = {
        {"", "", true, {}},
        {"abc", "abc", true, {0x61, 0x62, 0x63}},
        {"   ", "   ", false, {}},
        {"abc", "abd", false, {}},
        {"abc", "", false, {}},
        {QString::fromStdString(seventeen), QString::fromStdString(seventeen), false, {}},
    };
    for (const Case& c : cases) {
        MainRig rig;
        rig.MakeForm();
        rig.StopTreeChangeDelay();
        DialogScript script(rig, [&](SmallDialog& d) {
            // A longer text than the fields take reaches the check as well.
            rig.Main().DialogEdit->setMaxLength(32);
            rig.Main().DialogEdit2->setMaxLength(32);
            rig.Main().DialogEdit->setText(c.password);
            rig.Main().DialogEdit2->setText(c.confirm);
            Ok(d);
        });
        const std::optional<std::array<uint8_t, 16>> got = rig.Main().AskRdWrPassword({});
        const std::string what = c.password.toStdString() + "/" + c.confirm.toStdString();
        // The returned value, the RdWrPasswordGiven flag, the closing of the dialog and the number
        // of boxes must all tell the same outcome.
        EXPECT_EQ(got.has_value(), c.accepted) << what;
        EXPECT_EQ(rig.Main().RdWrPasswordGiven, c.accepted ? 1 : 0) << what;
        EXPECT_EQ(script.still_open, !c.accepted) << what;
        EXPECT_EQ(rig.boxes.Shown().size(), c.accepted ? 0u : 1u) << what;
        // An empty optional must not be dereferenced, so the bytes are compared just for accepted
        // rows.
        if (got) {
            EXPECT_EQ(*got, c.result) << what;
        }
        if (c.accepted) {
            // Index 16 is the byte after the sixteen password bytes. Its zero ends the text, so
            // the array can be read as a C string even when all sixteen are used.
            EXPECT_EQ(rig.Main().RdWrPasswordResult[16], 0) << what;
        }
    }
}

TEST(RdWrPasswordDialog, FieldsStartFromTheBytesHandedInAndAreMasked) {
    MainRig rig;
    rig.MakeForm();
    rig.StopTreeChangeDelay();
    // The braces set all 17 bytes to zero, so the text ends after 'k' and '9' and the fields must
    // show two characters.
    std::array<uint8_t, 17> current{};
    current[0] = 'k';
    current[1] = '9';
    DialogScript script(rig, [&](SmallDialog&) {
        EXPECT_EQ(rig.Main().DialogEdit->text(), "k9");
        EXPECT_EQ(rig.Main().DialogEdit2->text(), "k9");
        EXPECT_EQ(rig.Main().DialogEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(rig.Main().DialogEdit2->echoMode(), QLineEdit::Password);
    });
    // The script presses no button itself, so the dialog is closed by the script's Cancel and the
    // call returns an empty optional.
    EXPECT_FALSE(rig.Main().AskRdWrPassword(current).has_value());  // cancelled
    EXPECT_TRUE(script.shown);
    EXPECT_EQ(rig.Main().RdWrPasswordGiven, 0);
}

// ---- Adjust read ----

TEST(AdjustReadPasswordDialog, NoneRememberedGrantsWithoutADialog) {
    MainRig rig;
    rig.MakeForm();
    rig.StopTreeChangeDelay();
    rig.Settings().AdjustPassword.Clear();
    DialogScript script(rig, [](SmallDialog&) {});
    rig.Main().AskAdjustReadPassword();
    EXPECT_EQ(rig.Main().AdjustReadAccess, 1);
    // The script's timer has to fire while `script` is still in scope, and a false `shown` proves
    // something only after it has fired.
    rig.Settle();
    EXPECT_FALSE(script.shown);
}

TEST(AdjustReadPasswordDialog, TheFirstEightCharactersDecide) {
    struct Case {
        QString typed;
        int access;
    };
    // The stored password has ten characters and the field takes eight. "ABCDEFGH" therefore
    // matches although "IJ" is missing, while "ABCDEFGX" differs in the eighth and is refused.
    for (const Case& c : {Case{"ABCDEFGH", 1}, Case{"ABCDEFGX", 0}, Case{"", 0}}) {
        MainRig rig;
        rig.MakeForm();
        rig.StopTreeChangeDelay();
        rig.Settings().AdjustPassword.Set("ABCDEFGHIJ");
        DialogScript script(rig, [&](SmallDialog& d) {
            EXPECT_EQ(rig.Main().DialogEdit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(rig.Main().DialogEdit->maxLength(), 8);
            rig.Main().DialogEdit->setText(c.typed);
            Ok(d);
        });
        rig.Main().AskAdjustReadPassword();
        EXPECT_TRUE(script.shown);
        // Unlike the port, clone and read/write dialogs, this one does not stay open after a wrong
        // answer: it closes, shows one box and leaves the access at 0.
        EXPECT_FALSE(script.still_open) << c.typed.toStdString();  // closed either way
        EXPECT_EQ(rig.Main().AdjustReadAccess, c.access) << c.typed.toStdString();
        ASSERT_EQ(rig.boxes.Shown().size(), c.access ? 0u : 1u);
        if (!c.access) {
            EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_AppInd_Opt_AdjReadPwd_Error"));
        }
    }
}

// Characters a password cannot carry (outside Latin-1) are refused as they are typed, in every
// password field, with a message; the field keeps what it held and that is what is taken.
TEST(PasswordDialogs, CharactersOutsideLatin1AreRefusedWhereTyped) {
    // Sends one key press per character, with no key code but with the text it carries, which is
    // what a line edit inserts. sendEvent() returns after the event is handled, so a refusal has
    // taken place before the next character is typed. setText() would not go through key handling.
    auto type = [](QLineEdit* edit, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    };
    struct Case {
        const char* name;
        std::function<void(indMain&)> ask;
        std::function<std::string(MainRig&)> taken;
    };
    // `ask` opens the dialog and `taken` reads back what it stored. The read/write bytes are read
    // as a C string, which needs their closing zero. The adjust dialog keeps no text, so granted
    // access stands for a match and is turned into the expected bytes.
    const Case cases[] = {
        {"clone", [](indMain& m) { m.AskClonePassword(); },
         [](MainRig& rig) { return rig.Settings().View.ClonePasswordText; }},
        {"read/write", [](indMain& m) { m.AskRdWrPassword({}); },
         [](MainRig& rig) { return std::string(reinterpret_cast<const char*>(rig.Main().RdWrPasswordResult.data())); }},
        {"adjust read", [](indMain& m) { m.AskAdjustReadPassword(); },
         [](MainRig& rig) { return std::string(rig.Main().AdjustReadAccess == 1 ? "\xE9t\xE9" : ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        rig.MakeForm();
        rig.StopTreeChangeDelay();
        // The adjust dialog needs this stored password to match what is typed. The escape \xE9
        // ends before the 't', which is not a hex digit, so the text is three bytes.
        rig.Settings().AdjustPassword.Set("\xE9t\xE9");  // Latin-1 bytes: "été"
        std::vector<QString> held;
        DialogScript script(rig, [&](SmallDialog& d) {
            // Just the read/write dialog has a second field; for the others the pointer is null
            // and is skipped. `held` thus ends with one entry or two.
            for (QLineEdit* edit : {rig.Main().DialogEdit.data(), rig.Main().DialogEdit2.data()}) {
                if (edit == nullptr) continue;
                type(edit, QString::fromUtf8("été"));
                // One Cyrillic letter here and five on the next line make six refusals per field,
                // so 6 boxes are expected with one field and 12 with two.
                type(edit, QString::fromUtf8("п"));
                type(edit, QString::fromUtf8("ароль"));
                held.push_back(edit->text());
            }
            Ok(d);
        });
        c.ask(rig.Main());
        EXPECT_FALSE(script.still_open);
        // Without this check the loop below would pass on an empty list if the dialog had never
        // opened.
        ASSERT_FALSE(held.empty());
        for (const QString& text : held) EXPECT_EQ(text, QString::fromUtf8("été"));
        // One message for each refused character.
        ASSERT_EQ(rig.boxes.Shown().size(), 6u * held.size());
        EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_AppInd_Password_Latin1Only"));
        // The stored bytes are Latin-1, one per character; in UTF-8 each "é" would take two bytes
        // and the comparison would fail.
        EXPECT_EQ(c.taken(rig), "\xE9t\xE9");
    }
}

// ---- Trunk network ----

struct TrunkRig : MainRig {
    // The option word is set before MakeForm() so that the trunk branch is there when the tree is
    // made. Password and access follow, and clearing the access makes the question necessary.
    TrunkRig() {
        Settings().ModelOptionFlags = 0x7FF;  // the trunk branch shows
        MakeForm();
        Settings().TrunkPassword.Set("radio");
        Main().TrunkAccess = 0;
        trunk = Main().Tree->FindNodeByName("GI_Sheet_TreeTop");
        // The named node is a fallback. The loop does not stop at a match, so the last node whose
        // cell carries kFlag8 wins.
        for (QTreeWidgetItem* node : Main().Tree->Nodes())
            if (const cmcCellObj* cell = cuiTree::CellOf(node); cell && cell->Flag(kFlag8)) trunk = node;
    }
    QTreeWidgetItem* trunk = nullptr;
};

TEST(TrunkNetworkAccess, ANodeWithoutTheTrunkFlagNeverAsks) {
    TrunkRig rig;
    // The first top-level item serves as the node without the flag; the check acts on whichever
    // node is current.
    rig.TreeView()->setCurrentItem(rig.TreeView()->topLevelItem(0));
    DialogScript script(rig, [](SmallDialog&) {});
    CodeLog log;
    rig.Main().CheckTrunkNetworkAccess();
    rig.Settle();
    EXPECT_FALSE(script.shown);
    EXPECT_EQ(rig.Main().TrunkPasswordAsked, 0);
    EXPECT_EQ(log.Count(ev::UpdateTree), 0);
}

TEST(TrunkNetworkAccess, AskedOnceWhateverTheAnswer) {
    for (const QString typed : {"wrong", "radio"}) {
        TrunkRig rig;
        ASSERT_NE(rig.trunk, nullptr);
        // The constructor may have fallen back to a node without the flag, and then no question
        // would come, so the flag is confirmed before the node is used.
        ASSERT_TRUE(cuiTree::CellOf(rig.trunk)->Flag(kFlag8));
        rig.TreeView()->setCurrentItem(rig.trunk);
        // Clearing the tick first means that a running one found after the call was started by
        // this check.
        rig.Main().WarningTick.reset();
        DialogScript script(rig, [&](SmallDialog& d) {
            rig.Main().DialogEdit->setText(typed);
            Ok(d);
        });
        CodeLog log;
        rig.Main().CheckTrunkNetworkAccess();
        const bool right = typed == "radio";
        EXPECT_TRUE(script.shown);
        EXPECT_EQ(rig.Main().TrunkAccess, right ? 1 : 0);
        EXPECT_EQ(rig.Main().TrunkPasswordAsked, 1);
        EXPECT_EQ(rig.boxes.Shown().size(), right ? 0u : 1u);
        // The tree update and the sheet rebuild come after a wrong password as well as after the
        // right one.
        EXPECT_EQ(log.Count(ev::UpdateTree), 1);
        EXPECT_EQ(log.Count(ev::RebuildSheet), 1);
        EXPECT_TRUE(rig.Main().WarningTick && rig.Main().WarningTick->IsRunning());

        // A second double-click asks nothing and changes nothing.
        rig.TreeView()->setCurrentItem(rig.Main().Tree->FindNodeByName(*cuiTree::CellOf(rig.trunk)->Name));
        DialogScript again(rig, [](SmallDialog&) {});
        // The second log counts from here, so the tree update of the first question is not in it.
        // After "wrong" the access must stay 0 with no new question.
        CodeLog second;
        rig.Main().CheckTrunkNetworkAccess();
        rig.Settle();
        EXPECT_FALSE(again.shown);
        EXPECT_EQ(rig.Main().TrunkAccess, right ? 1 : 0);
        EXPECT_EQ(second.Count(ev::UpdateTree), 0);
    }
}

}  // namespace

namespace {

// Every dialog keeps its fields and buttons inside its form, the buttons side by side; the
// pictures go beside the test program (docs/ keeps copies).
TEST(MainDialogs, LayoutKeepsEveryControlInsideAndGrabs) {
    struct Case {
        const char* picture;
        std::function<void(indMain&)> open;
    };
    // Each entry opens its dialog and leaves it open, so the script's Cancel ends the call. The
    // read/write entry hands in three characters so that its masked fields are not blank, and the
    // trunk entry clears TrunkPasswordAccepted before it asks.
    const Case cases[] = {
        {"comport_number", [](indMain& m) { m.ShowComPortDialog(0); }},
        {"comport_list", [](indMain& m) { m.ShowComPortDialog(1); }},
        {"comport_names", [](indMain& m) { m.ShowComPortDialog(2); }},
        {"password_clone", [](indMain& m) { m.AskClonePassword(); }},
        {"password_rdwr", [](indMain& m) { m.AskRdWrPassword({'a', 'b', 'c'}); }},
        {"password_adjust", [](indMain& m) { m.AskAdjustReadPassword(); }},
        {"password_trunk", [](indMain& m) { m.TrunkPasswordAccepted = 0, m.AskTrunkNetworkPassword(); }},
    };
    for (const Case& c : cases) {
        MainRig rig;
        rig.MakeForm();
        rig.StopTreeChangeDelay();
        rig.Settings().ComPort = 1;
        // A password must be remembered for the adjust dialog to open at all, since without one
        // access is granted without asking.
        rig.Settings().AdjustPassword.Set("secret");
        rig.Settings().TrunkPassword.Set("secret");
        DialogScript script(rig, [&](SmallDialog& d) {
            const QRect inside = d.rect();
            // A direct child's geometry is in the dialog's own coordinates, the same as `inside`.
            // That of a deeper child would be relative to its parent and could not be compared.
            for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisible()) continue;
                EXPECT_TRUE(inside.contains(w->geometry())) << c.picture << " " << w->metaObject()->className();
            }
            // QRect::right() is left + width - 1, so a strict "less than" lets the buttons touch
            // but not overlap: with OK at 10 and 75 wide, right() is 84 and Cancel may start at
            // 85.
            EXPECT_LT(d.OkButton()->geometry().right(), d.CancelButton()->x()) << c.picture;
            EXPECT_EQ(d.OkButton()->y(), d.CancelButton()->y()) << c.picture;
            d.grab().save(QString::fromStdString(std::string(PQ_BIN_DIR) + "/../tests/" + c.picture + ".png"));
        });
        c.open(rig.Main());
        EXPECT_TRUE(script.shown) << c.picture;
    }
}

}  // namespace
