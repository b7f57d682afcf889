// The main controller's small modal dialogs: the port selection in its three forms and the
// four password dialogs (clone, read/write, adjust read, trunk network), with their handlers
// and the tree's trunk-network access check.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/comportlist.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/indCloneMan.h"
#include "mainwin/cuiMain.h"
#include "mainwin/iuiTree.h"
#include "mainwin/smalldialog.h"
#include "sheets/sheetdesc.h"

namespace {

// Both ends are valid: OnComPortOk takes 1 and 256 and refuses 0 and 257.
constexpr int kPortMin = 1;
constexpr int kPortMax = 256;
// Must not exceed the 16 bytes that AskRdWrPassword returns, or the end of a longer password would
// be cut off there.
constexpr int kClonePasswordMax = 16;
// Limits both the field of the adjust-read and trunk dialogs and the length check in
// CheckRememberedPassword.
constexpr int kRememberedPasswordMax = 8;

// A combo box that runs a handler before its list drops down.
class PortComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> on_drop_down;
    void showPopup() override {
        // Called ahead of the base class, so the handler can refill the entries before they are
        // shown; with no handler set this is a plain combo box.
        if (on_drop_down) on_drop_down();
        QComboBox::showPopup();
    }
};

// The text keys and field samples of a password dialog.
struct PasswordDialogText {
    const char* caption;
    const char* notice;
    const char* buttons;
    const char* button_size;
    int max_length;
    const char* width_sample;
    const char* height_sample;
};

constexpr PasswordDialogText kClonePasswordText = {
    "GI_AppInd_Opt_ClonePwd_Caption", "GI_AppInd_Opt_ClonePwd_Notice", "GI_AppInd_Opt_ClonePwd_Buttons",
    "GI_AppInd_Opt_ClonePwd_SizeOfButtons", kClonePasswordMax, "****************WWWW", "888888WW設定"};
constexpr PasswordDialogText kRdWrPasswordText = {
    "GI_AppInd_Opt_RdWrPwd_Caption", "GI_AppInd_Opt_RdWrPwd_Notice", "GI_AppInd_Opt_RdWrPwr_Buttons",
    "GI_AppInd_Opt_RdWrPwd_SizeOfButtons", kClonePasswordMax, "****************WWWW", "888888WW設定"};
constexpr PasswordDialogText kAdjustReadPasswordText = {
    "GI_AppInd_Opt_AdjReadPwd_Caption", "GI_AppInd_Opt_AdjReadPwd_Notice", "GI_AppInd_Opt_AdjReadPwd_Buttons",
    "GI_AppInd_Opt_AdjReadPwd_SizeOfButtons", kRememberedPasswordMax, "WWWWWWWWWWWW", "WWWWWWWWWWWW"};
constexpr PasswordDialogText kTrunkPasswordText = {
    "GI_AppInd_Opt_TrunkNetworkPwd_Caption", "GI_AppInd_Opt_TrunkNetworkPwd_Notice",
    "GI_AppInd_Opt_TrunkNetworkPwd_Buttons", "GI_AppInd_Opt_TrunkNetworkPwd_SizeOfButtons", kRememberedPasswordMax,
    "WWWWWWWWWWWW", "WWWWWWWWWWWW"};

// Places OK and Cancel: Cancel at `top` with its right edge at `right`, OK left of it with a
// gap of half its height.
void PlaceButtons(SmallDialog& d, int top, int right) {
    QPushButton* ok = d.OkButton();
    QPushButton* cancel = d.CancelButton();
    cancel->move(right - cancel->width(), top);
    // Measured from Cancel's new place, so Cancel has to move first. With `right` 300 and buttons
    // of 80 by 24, Cancel lands at 220 and OK at 220 - 12 - 80 = 128.
    ok->move(cancel->x() - ok->height() / 2 - ok->width(), top);
}

// Form height of the password dialogs: 1.5 Cancel heights below Cancel's top.
int PasswordFormHeight(const SmallDialog& d) {
    // Reads Cancel's final place, so PlaceButtons must have run. With Cancel at y 200 and 24 high
    // the form is 200 + 36 = 236 high, which leaves 12 below the button.
    return d.CancelButton()->y() + (3 * d.CancelButton()->height()) / 2;
}

// A password goes to the radio one byte a character, so only Latin-1 characters can be part of
// one. A typed or pasted text holding any other character is refused at once with a message and
// the field keeps its text from before.
void AcceptOnlyLatin1(SmallDialog& d, QLineEdit* edit) {
    // Shared with the handler, so the last accepted text outlives this call. It starts as the
    // field's present text, so any initial text must be set before this function is called.
    auto before = std::make_shared<QString>(edit->text());
    // textEdited reports edits by the user but not setText, so putting the old text back below
    // does not run the handler again.
    QObject::connect(edit, &QLineEdit::textEdited, &d, [&d, edit, before](const QString& text) {
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; })) {
            *before = text;
            return;
        }
        // Read before setText, which moves the cursor. The position belongs to the refused text
        // and may lie past the end of the restored one, hence the limit: with "abc" restored and
        // the cursor at 5, it goes to 3.
        const int cursor = std::min<int>(static_cast<int>(before->size()), edit->cursorPosition());
        edit->setText(*before);
        edit->setCursorPosition(cursor);
        d.ShowError("GI_AppInd_Password_Latin1Only");
    });
}

// A one-field password dialog: the notice, a masked field under it, OK and Cancel.
std::unique_ptr<SmallDialog> OneFieldPasswordDialog(QWidget* owner, const PasswordDialogText& t,
                                                    std::function<void()> on_ok, std::function<void()> on_cancel,
                                                    QLineEdit** edit_out) {
    // The caller owns the dialog and also gets a pointer to its field; it has to drop that pointer
    // before it destroys the dialog.
    auto dialog = std::make_unique<SmallDialog>(owner, LookupText(t.caption, 0));
    SmallDialog& d = *dialog;
    const int m = d.Margin();
    QLabel* label = d.AddLabel(LookupTextBlock(t.notice), m, m);
    QLineEdit* edit =
        d.AddEdit(t.max_length, QString::fromUtf8(t.width_sample), QString::fromUtf8(t.height_sample));
    edit->setEchoMode(QLineEdit::Password);
    AcceptOnlyLatin1(d, edit);
    edit->move(m + d.TextWidth(QStringLiteral("WW")), label->geometry().bottom() + 1 + m / 2);
    d.AddButtons(t.buttons, t.button_size, std::move(on_ok), std::move(on_cancel));
    // The button row starts four field heights below the field's top and ends at the notice's
    // right edge. The form height further down depends on this placement.
    PlaceButtons(d, edit->y() + 4 * edit->height(), label->x() + label->width());
    // The wider of notice and field decides, each with its left offset repeated on the right. A
    // notice at 10 and 300 wide needs 320, a field at 40 and 200 wide needs 280, so the form gets
    // 320.
    const int width =
        std::max(2 * label->x() + label->width(), 2 * edit->x() + edit->width());
    d.resize(width, PasswordFormHeight(d));
    edit->setFocus();
    *edit_out = edit;
    return dialog;
}

// The bytes of a typed password (one byte a character; the fields take only Latin-1).
std::string PasswordBytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

// ---- Port selection ----

void cuiMain::ShowComPortDialog(int form) {
    indEnviron* env = Environ();
    // Form 0 is a plain field, 1 an editable list, 2 a list of ports with names. Any other number,
    // or missing settings, opens nothing.
    if (env == nullptr || form < 0 || form > 2) return;
    auto dialog = std::make_unique<SmallDialog>(MainForm, LookupText("GI_AppInd_Opt_ComSel_Caption", 0));
    SmallDialog& d = *dialog;
    const int m = d.Margin();
    QLabel* label = d.AddLabel(LookupTextBlock("GI_AppInd_Opt_ComSel_Notice"), m, m);
    const QString port = QString::number(env->ComPort);

    // Created in all three forms, even where it is hidden later, because its position and height
    // also place the combo box and the buttons.
    QLineEdit* edit = d.AddEdit(4, QStringLiteral("255WWWW"), QString::fromUtf8("255WW設定"));
    edit->setText(port);
    edit->move(d.TextWidth(QStringLiteral("WW")) + label->x(), label->geometry().bottom() + 1 + m / 2);

    auto* combo = new PortComboBox(&d);
    combo->setAttribute(Qt::WA_InputMethodEnabled, false);
    combo->setEditable(form == 1);
    // Only an editable box has a line edit, so this applies to form 1 alone; in the other forms
    // the pointer is null.
    if (combo->lineEdit()) {
        combo->lineEdit()->setMaxLength(4);
        combo->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    // Starts with room for the drop-down arrow, taken as a scroll bar's width; forms 1 and 2 add
    // the width of a sample text.
    int combo_width = d.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
    combo->move(edit->pos());

    if (form == 0) {
        edit->show();
        combo->hide();
    } else if (form == 1) {
        edit->hide();
        combo_width += d.TextWidth(QStringLiteral("9999WW"));
        combo->setEditText(port);
        FillComPortList(combo);
        // The list is filled now and again at each drop-down, so it does not stay as it was when
        // the dialog opened.
        combo->on_drop_down = [this] { OnComPortDropDown(); };
    } else {
        edit->hide();
        combo_width += d.TextWidth(QStringLiteral("1: Tesk USB-to-Serial Comm. Port (COM1)WW"));
        combo->addItem(port);
        FillComPortListWithNames(combo);
        // A port that is not present selects nothing (OK then refuses).
        if (ParseComPortNumber(combo->currentText()) != env->ComPort) combo->setCurrentIndex(-1);
        combo->on_drop_down = [this] { OnComPortNameDropDown(); };
    }
    combo->resize(combo_width, std::max(edit->height(), combo->sizeHint().height()));

    d.AddButtons("GI_AppInd_Opt_ComSel_Buttons", "GI_AppInd_Opt_ComSel_SizeOfButtons", [this] { OnComPortOk(); },
                 [this] { OnComPortCancel(); });
    QPushButton* ok = d.OkButton();
    QPushButton* cancel = d.CancelButton();
    const int top = edit->y() + 4 * edit->height();
    // A provisional place from the left, needed because Cancel's right edge counts in the width
    // below. The final places follow once the dialog's width is known.
    ok->move(m, top);
    cancel->move(ok->width() + 2 * m, top);

    const auto right = [](const QWidget* w) { return w->x() + w->width(); };
    const int width = std::max({d.TextWidth(d.windowTitle()) + 100, right(label), right(edit), right(combo),
                                right(cancel)}) + m;
    const int height = cancel->y() + cancel->height() + m;
    // The computed size only enlarges the dialog, never shrinks it.
    d.resize(std::max(width, d.width()), std::max(height, d.height()));
    // Cancel goes first because OK is measured from it. In a dialog 400 wide with margin 10 and
    // buttons 80 wide, Cancel lands at 310 and OK at 220.
    cancel->move(d.width() - m - cancel->width(), top);
    ok->move(cancel->x() - m - ok->width(), top);
    if (form == 0) {
        edit->setFocus();
        edit->selectAll();
    } else {
        combo->setFocus();
    }

    // The button and drop-down handlers find their widgets through these members and choose how to
    // read the input by ComPortForm, so all four must be set before Run.
    ComPortForm = form;
    DialogForm = &d;
    DialogEdit = edit;
    DialogCombo = combo;
    d.Run(MainForm);
    // Cleared before the dialog is destroyed, since they point into it; the handlers do nothing
    // when they find null.
    DialogForm = nullptr;
    DialogEdit = nullptr;
    DialogCombo = nullptr;
    dialog.reset();
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
}

void cuiMain::OnComPortOk() {
    indEnviron* env = Environ();
    if (!DialogForm || !DialogEdit || !DialogCombo || env == nullptr) return;
    int n = 0;
    // Form 2 shows entries with names, from which ParseComPortNumber takes the port; the other two
    // forms hold a bare number, read after trimming blanks.
    if (ComPortForm == 2) {
        n = ParseComPortNumber(DialogCombo->currentText());
    } else {
        const QString text = ComPortForm == 0 ? DialogEdit->text() : DialogCombo->currentText();
        n = ReadDecimal(text.trimmed().toStdString());
    }
    // The setting changes only for a number in range. Otherwise the old port stays and the dialog
    // remains open for another try.
    if (n >= kPortMin && n <= kPortMax) {
        env->ComPort = n;
        DialogForm->Close();
        return;
    }
    DialogForm->ShowError("GI_AppInd_Opt_ComSel_OutofRange");
    if (ComPortForm == 0)
        DialogEdit->setFocus();
    else
        DialogCombo->setFocus();
}

void cuiMain::OnComPortCancel() {
    if (DialogForm) DialogForm->Close();
}

void cuiMain::OnComPortDropDown() {
    if (DialogCombo && DialogCombo->isVisible()) FillComPortList(DialogCombo);
}

void cuiMain::OnComPortNameDropDown() {
    if (!DialogCombo || !DialogCombo->isVisible()) return;
    QComboBox* box = DialogCombo;
    FillComPortListWithNames(box);
    const QFontMetrics metrics(box->font());
    int w = 0;
    // The widest entry decides, plus two W's of room and a scroll bar when there are more entries
    // than fit. With a widest entry of 250, WW at 20 and a bar of 16, the list needs 286.
    for (int i = 0; i < box->count(); ++i) w = std::max(w, metrics.horizontalAdvance(box->itemText(i)));
    w += metrics.horizontalAdvance(QStringLiteral("WW"));
    if (box->count() > box->maxVisibleItems()) w += box->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Only the dropped-down list widens; the box keeps its width.
    if (w >= box->width()) box->view()->setMinimumWidth(w);
}

// ---- Clone password ----

void cuiMain::AskClonePassword() {
    QLineEdit* edit = nullptr;
    std::unique_ptr<SmallDialog> dialog = OneFieldPasswordDialog(
        MainForm, kClonePasswordText, [this] { OnClonePasswordOk(); }, [this] { OnClonePasswordCancel(); }, &edit);
    // The handlers reach the dialog through these two members, so they are set before Run and
    // cleared before the dialog is destroyed. Nothing is returned: the outcome is left in the
    // settings and in PasswordGiven.
    DialogForm = dialog.get();
    DialogEdit = edit;
    dialog->Run(MainForm);
    DialogForm = nullptr;
    DialogEdit = nullptr;
    dialog.reset();
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
}

void cuiMain::OnClonePasswordOk() {
    if (!DialogForm || !DialogEdit) return;
    const QString text = DialogEdit->text();
    // An empty password is refused here, unlike in the read/write dialog, where two empty fields
    // are a valid answer.
    if (text.isEmpty() || text.size() > kClonePasswordMax) {
        DialogForm->ShowError("GI_AppInd_Opt_ClonePwd_OutofRange");
        DialogEdit->setFocus();
        return;
    }
    // The text is stored before the flags are raised, so whoever sees a flag set finds the new
    // password in the settings.
    if (indEnviron* env = Environ()) env->View.ClonePasswordText = PasswordBytes(text);
    PasswordGiven = 1;
    if (clone_man_) clone_man_->SetPasswordGiven(true);
    DialogForm->Close();
}

void cuiMain::OnClonePasswordCancel() {
    // Clears the stored text too, so a password from an earlier dialog does not stay there after a
    // cancel.
    if (indEnviron* env = Environ()) env->View.ClonePasswordText.clear();
    if (DialogForm) DialogForm->Close();
}

// ---- Read/write password ----

void cuiMain::AskRdWrPasswordDialog(const std::array<uint8_t, 17>& initial) {
    const PasswordDialogText& t = kRdWrPasswordText;
    // The first zero byte ends the password, and the length is passed on explicitly, so the array
    // needs no terminator. Bytes 'a', 'b', 0 give "ab"; a leading zero gives empty fields.
    const auto end = std::find(initial.begin(), initial.end(), 0);
    const QString start = QString::fromLatin1(reinterpret_cast<const char*>(initial.data()), end - initial.begin());

    auto dialog = std::make_unique<SmallDialog>(MainForm, LookupText(t.caption, 0));
    SmallDialog& d = *dialog;
    const int m = d.Margin();
    QLabel* notice = d.AddLabel(LookupTextBlock(t.notice), m, m);
    QLabel* password_label =
        d.AddLabel(LookupTextBlock("GI_AppInd_Opt_RdWrPwd_Password"), m, notice->geometry().bottom() + 1 + m);
    QLabel* confirm_label =
        d.AddLabel(LookupTextBlock("GI_AppInd_Opt_RdWrPwd_Confirm"), m, password_label->geometry().bottom() + 1 + m);
    const int edit_left = password_label->x() + password_label->width() + d.TextWidth(QStringLiteral("WW"));
    QLineEdit* fields[2] = {};
    const QLabel* beside[2] = {password_label, confirm_label};
    for (int i = 0; i < 2; ++i) {
        fields[i] = d.AddEdit(t.max_length, QString::fromUtf8(t.width_sample), QString::fromUtf8(t.height_sample));
        fields[i]->setEchoMode(QLineEdit::Password);
        // Has to come before AcceptOnlyLatin1, which takes the field's present text as the one to
        // restore after a refused edit.
        fields[i]->setText(start);
        AcceptOnlyLatin1(d, fields[i]);
        fields[i]->move(edit_left, beside[i]->y() - 3);
    }
    d.AddButtons(t.buttons, t.button_size, [this] { OnRdWrPasswordOk(); }, [this] { OnRdWrPasswordCancel(); });
    // Five field heights below the first field instead of four below the only one, since the
    // second field lies in between.
    PlaceButtons(d, fields[0]->y() + 5 * fields[0]->height(), fields[0]->x() + fields[0]->width());
    // Four label offsets cover the outer margins and the gap between label and field: a label at
    // 10 and 120 wide with a field 200 wide gives 40 + 120 + 200 = 360.
    d.resize(4 * password_label->x() + password_label->width() + fields[0]->width(), PasswordFormHeight(d));
    fields[0]->setFocus();
    fields[0]->selectAll();

    // Reset before the dialog runs, so closing it in any way other than OK cannot pass off an
    // earlier answer as the new one.
    RdWrPasswordGiven = 0;
    DialogForm = &d;
    DialogEdit = fields[0];
    DialogEdit2 = fields[1];
    d.Run(MainForm);
    DialogForm = nullptr;
    DialogEdit = nullptr;
    DialogEdit2 = nullptr;
    dialog.reset();
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
}

std::optional<std::array<uint8_t, 16>> cuiMain::AskRdWrPassword(const std::array<uint8_t, 17>& current) {
    AskRdWrPasswordDialog(current);
    // Only OK sets this to 1. An empty result therefore means no answer, while two accepted empty
    // fields come back as 16 zero bytes.
    if (RdWrPasswordGiven != 1) return std::nullopt;
    std::array<uint8_t, 16> out{};
    std::copy_n(RdWrPasswordResult.begin(), out.size(), out.begin());
    return out;
}

void cuiMain::OnRdWrPasswordOk() {
    if (!DialogForm || !DialogEdit || !DialogEdit2) return;
    const std::string password = PasswordBytes(DialogEdit->text());
    const std::string confirm = PasswordBytes(DialogEdit2->text());
    const bool has_non_blank = password.find_first_not_of(' ') != std::string::npos;
    const bool both_empty = password.empty() && confirm.empty();
    // Two empty fields pass. Otherwise both must be equal, at most 16 long and not all blanks:
    // "ab" with "ab" passes, "ab" with an empty field fails, and blanks in both fields fail.
    const bool accepted = both_empty || (password == confirm && password.size() <= kClonePasswordMax &&
                                         confirm.size() <= kClonePasswordMax && has_non_blank);
    if (!accepted) {
        DialogForm->ShowError("GI_AppInd_Opt_ClonePwd_OutofRange");
        DialogEdit->setFocus();
        return;
    }
    // Without the fill, a shorter password would keep the tail of the one before: "xy" after
    // "abcd" would read "xycd".
    RdWrPasswordResult.fill(0);
    std::copy(password.begin(), password.end(), RdWrPasswordResult.begin());
    RdWrPasswordGiven = 1;
    DialogForm->Close();
}

void cuiMain::OnRdWrPasswordCancel() {
    RdWrPasswordGiven = 0;
    if (DialogForm) DialogForm->Close();
}

// ---- Adjust-read and trunk-network passwords ----

namespace {

// Runs a remembered-password dialog unless none is remembered (then access is granted) or it
// was accepted before.
void AskRememberedPassword(cuiMain& main, const RememberedPassword& remembered, int& accepted,
                           const PasswordDialogText& text, std::function<void()> on_ok,
                           std::function<void()> on_cancel) {
    // `accepted` refers to a member of the controller, the same one the OK handler sets, so access
    // once granted lasts and later calls return before a dialog is built.
    if (remembered.IsEmpty()) accepted = 1;
    if (accepted == 1) return;
    QLineEdit* edit = nullptr;
    std::unique_ptr<SmallDialog> dialog =
        OneFieldPasswordDialog(main.MainForm, text, std::move(on_ok), std::move(on_cancel), &edit);
    main.DialogForm = dialog.get();
    main.DialogEdit = edit;
    dialog->Run(main.MainForm);
    main.DialogForm = nullptr;
    main.DialogEdit = nullptr;
    dialog.reset();
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
}

// OK of a remembered-password dialog: the first eight characters decide; either way the
// dialog closes.
void CheckRememberedPassword(cuiMain& main, const RememberedPassword& remembered, int& accepted,
                             const char* error_key) {
    if (!main.DialogForm || !main.DialogEdit) return;
    const std::string typed = PasswordBytes(main.DialogEdit->text());
    // The length tests come first, so Matches only sees one to eight characters.
    if (!typed.empty() && typed.size() <= kRememberedPasswordMax && remembered.Matches(typed)) {
        accepted = 1;
        TheEvMan().Post(ev::RepaintAll);
    } else {
        // Shown while the dialog is still open; the close below then ends the attempt, so another
        // try needs a new dialog.
        main.DialogForm->ShowError(error_key);
    }
    main.DialogForm->Close();
}

const RememberedPassword& NoPassword() {
    // Static because callers pass it on by reference; a local object would be gone by the time it
    // is used.
    static const RememberedPassword none;
    return none;
}

}  // namespace

void cuiMain::AskAdjustReadPassword() {
    const indEnviron* env = Environ();
    AskRememberedPassword(*this, env ? env->AdjustPassword : NoPassword(), AdjustReadAccess, kAdjustReadPasswordText,
                          [this] { OnAdjustReadPasswordOk(); }, [this] { OnAdjustReadPasswordCancel(); });
}

void cuiMain::OnAdjustReadPasswordOk() {
    const indEnviron* env = Environ();
    // The settings are looked up again at OK, not kept from when the dialog opened. The password
    // and the flag must be the same pair that AskAdjustReadPassword uses.
    CheckRememberedPassword(*this, env ? env->AdjustPassword : NoPassword(), AdjustReadAccess,
                            "GI_AppInd_Opt_AdjReadPwd_Error");
}

void cuiMain::OnAdjustReadPasswordCancel() {
    // AdjustReadAccess stays as it was, so the next request asks again.
    if (DialogForm) DialogForm->Close();
}

void cuiMain::AskTrunkNetworkPassword() {
    const indEnviron* env = Environ();
    // Sets only TrunkPasswordAccepted; CheckTrunkNetworkAccess turns that into TrunkAccess.
    AskRememberedPassword(*this, env ? env->TrunkPassword : NoPassword(), TrunkPasswordAccepted, kTrunkPasswordText,
                          [this] { OnTrunkPasswordOk(); }, [this] { OnTrunkPasswordCancel(); });
}

void cuiMain::OnTrunkPasswordOk() {
    const indEnviron* env = Environ();
    CheckRememberedPassword(*this, env ? env->TrunkPassword : NoPassword(), TrunkPasswordAccepted,
                            "GI_AppInd_Opt_TrunkNetworkPwd_Error");
}

void cuiMain::OnTrunkPasswordCancel() {
    if (DialogForm) DialogForm->Close();
}

void cuiMain::CheckTrunkNetworkAccess() {
    const cmcCellObj* cell = Tree ? Tree->GetSelectedCell() : nullptr;
    // Goes on only for a selected cell carrying kFlag8, while access is not granted and the
    // question has not been put yet.
    if (cell == nullptr || !cell->Flag(kFlag8) || TrunkAccess != 0 || TrunkPasswordAsked != 0) return;
    AskTrunkNetworkPassword();
    // Also reached without a dialog: when no password is remembered, the call above sets
    // TrunkPasswordAccepted to 1 at once.
    if (TrunkPasswordAccepted == 1) TrunkAccess = 1;
    // Set whatever the answer was, so a cancel or a wrong password is not followed by the same
    // question at the next selection.
    TrunkPasswordAsked = 1;
    // Sent after both flags are set, so the tree and the sheet are rebuilt from the new access
    // state.
    TheEvMan().Send(ev::UpdateTree);
    TheEvMan().Send(ev::RebuildSheet);
    ScheduleWarningCheck();
}
