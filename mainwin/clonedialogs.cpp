// The dialogs of the clone write: the write confirmation (with the radio name and the own-ID
// overwrite box), the radio-name dialog it opens, and the clone-password confirmation. Built
// in code; every size follows the dialog's font.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "mainwin/indMain.h"
#include "platform/messagebox.h"
#include "platform/workarea.h"
#include "tools/autosavelist.h"

namespace {

constexpr int kGap = 5;
// CutRadioName counts this in bytes of UTF-8, so a name with characters of several bytes holds
// fewer than 24 of them. The name panel is made as wide as this many W's.
constexpr int kRadioNameMax = 24;
// Bits of the reply's option byte 104: the radio keeps no own IDs of its own to lose.
constexpr int kOwnIdFreeByte = 104;
// Together 0xC6. One of these bits in the reply is enough to skip the own-ID question.
constexpr uint8_t kOwnIdFreeBits = 0x80 | 0x40 | 0x04 | 0x02;

QString Text(const std::string& key, int line = 0) { return QString::fromStdString(LookupText(key, line)); }

int TextWidth(const QWidget* w, const QString& text) { return QFontMetrics(w->font()).horizontalAdvance(text); }

// Takes the larger of the font's line height and the text's own box, as glyphs from a substitute
// font can stand taller than the line.
int TextHeight(const QWidget* w, const QString& text) {
    const QFontMetrics metrics(w->font());
    return std::max(metrics.height(), metrics.boundingRect(text).height());
}

}  // namespace

std::string indMain::CutRadioName(const std::string& name) {
    if (name.size() <= kRadioNameMax) return name;
    size_t n = kRadioNameMax;
    // Back to the first byte of the character that would be cut.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

void indMain::SetRadioNameBuf(const std::string& name) { RadioName() = CutRadioName(name); }

// Hands back the message box's own answer, not the 0 or 1 that ShowWriteConfirmation returns.
int indMain::AskClonePassConfirm() {
    return ShowAppMessage(LookupTextBlock("GI_Mess_Confirm_CloneWriteClonePass"), LookupText("GI_Sys_AppTitle"),
                          mb::kTopmost | mb::kIconWarning | mb::kOkCancel);
}

// Returns 1 when the write may go ahead and 0 otherwise. Only with 1 is the radio name taken over;
// the state of the own-ID box is remembered either way.
int indMain::ShowWriteConfirmation() {
    auto dialog = std::make_unique<QDialog>(MainForm, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                          Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                          Qt::WindowCloseButtonHint);
    QDialog* d = dialog.get();
    d->setWindowTitle(Text("GI_Sys_AppTitle"));
    d->setModal(true);
    // Lets AskRadioName, called from the name button while this dialog runs, open its own dialog
    // above this one.
    ConfirmDialog = d;
    // The height of one text line serves as margin and spacing, which makes the layout grow with
    // the font.
    const int line = TextHeight(d, QStringLiteral("W"));

    // The warning picture and the confirmation text beside it.
    auto* picture = new QLabel(d);
    const int icon = d->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, d);
    picture->setPixmap(d->style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, d).pixmap(icon, icon));
    picture->setGeometry(line, line, icon, icon);
    auto* text = new QLabel(d);
    text->setTextFormat(Qt::PlainText);
    text->setText(QString::fromStdString(LookupTextBlock("GI_Mess_Confirm_CloneWrite")));
    text->move(picture->x() + icon + line, line);
    text->adjustSize();

    // The radio name: its label, the panel that shows it and the button that changes it.
    auto* name_label = new QLabel(d);
    name_label->setTextFormat(Qt::PlainText);
    name_label->setText(Text("GI_AppInd_Opt_WriteConfirm_TranceiverName"));
    // Starts below whichever reaches lower, the picture or the text, since a long message can be
    // taller than the icon.
    name_label->move(picture->x(), std::max(picture->y() + icon, text->y() + text->height()) + kGap);
    name_label->adjustSize();

    // Looks up the name saved under this radio's ESN; a radio with no saved name gets the default
    // text.
    std::string name = ReadAutoSaveRadioName(FormatRadioEsn());
    if (name.empty()) name = LookupText("GI_AutoSaveList_RadioName_Default");
    auto* panel = new QLabel(d);
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setText(QString::fromStdString(name));
    NamePanel = panel;

    auto* name_button = new QPushButton(Text("GI_AppInd_Opt_WriteConfirm_Buttons"), d);
    // The width comes from a text of its own, not from the caption, and is shared with OK and
    // Cancel so that the three match.
    const int button_width = TextWidth(d, Text("GI_AppInd_Opt_WriteConfirm_SizeOfButtons"));
    // One and a half text heights, 24 for a height of 16, but never less than the style needs for
    // the button.
    const int button_height = std::max(TextHeight(d, name_button->text()) * 3 / 2, name_button->sizeHint().height());
    const int panel_top = name_label->y() + name_label->height();
    panel->setGeometry(picture->x(), panel_top, TextWidth(d, QString(kRadioNameMax, QChar('W'))), button_height);
    name_button->setGeometry(panel->x() + panel->width() + kGap, panel_top, button_width, button_height);
    // Enter opens the name dialog rather than starting the write. OK and Cancel have autoDefault
    // switched off below, so moving the focus to them does not change that.
    name_button->setDefault(true);
    name_button->setAutoDefault(true);
    QObject::connect(name_button, &QPushButton::clicked, d, [this] { AskRadioName(); });

    auto* own_id = new QCheckBox(Text("GI_AppInd_Opt_OwnIDOverwrite_CheckBox"), d);
    own_id->setChecked(Environ() != nullptr && Environ()->OwnIdOverwrite != 0);
    own_id->setGeometry(panel->x() + kGap, name_button->y() + button_height + line,
                        TextWidth(d, own_id->text() + QStringLiteral("WWW")) + own_id->sizeHint().height(),
                        std::max(line, own_id->sizeHint().height()));

    auto* ok = new QPushButton(Text("GI_AppInd_Opt_ClonePwd_Buttons", 0), d);
    auto* cancel = new QPushButton(Text("GI_AppInd_Opt_ClonePwd_Buttons", 1), d);
    const int buttons_top = own_id->y() + button_height;
    const int right = name_button->x() + name_button->width();
    // The pair is set from the right edge of the name button: with that edge at 400 and a width of
    // 80, Cancel starts at 320 and OK at 235.
    cancel->setGeometry(right - button_width, buttons_top, button_width, button_height);
    ok->setGeometry(cancel->x() - kGap - button_width, buttons_top, button_width, button_height);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QWidget::setTabOrder(ok, name_button);
    QWidget::setTabOrder(name_button, cancel);

    const int letter = TextWidth(d, QStringLiteral("W"));
    // The name row or the message text decides the width, whichever reaches further right.
    const int width = std::max(right + letter, text->x() + text->width() + line);
    d->setFixedSize(width, ok->y() + button_height + line);
    CenterControlOver(d, MainForm);

    // Cleared on each call, so that consent given for an earlier write does not carry over to this
    // one.
    OwnIdOverride = 0;
    int answer = 0;
    if (d->exec() == QDialog::Accepted) {
        const bool ticked = own_id->isChecked();
        const bool radio_free = (ModelInfoReply[kOwnIdFreeByte] & kOwnIdFreeBits) != 0;
        // A ticked box or a free bit in the reply lets the write through without a question, and
        // OwnIdOverride stays 0. Otherwise the warning must be answered with OK, which sets it to
        // 1; another answer ends with 0.
        if (ticked || radio_free) {
            answer = 1;
        } else if (ShowOwnedMessage(d, LookupTextBlock("GI_Mess_Own_ID_Write_Error"), LookupText("GI_Sys_AppTitle"),
                                    mb::kTopmost | mb::kIconWarning | mb::kOkCancel) == kIdOk) {
            OwnIdOverride = 1;
            answer = 1;
        }
        // Read from the panel, where AskRadioName has put any new name, and cut to the byte limit
        // on the way.
        if (answer == 1) SetRadioNameBuf(panel->text().toStdString());
    }
    // The check box belongs to the dialog, so it has to be read before dialog.reset() deletes it.
    if (indEnviron* env = Environ()) env->OwnIdOverwrite = own_id->isChecked() ? 1 : 0;
    ConfirmDialog = nullptr;
    NamePanel = nullptr;
    dialog.reset();
    return answer;
}

void indMain::AskRadioName() {
    QWidget* owner = ConfirmDialog ? static_cast<QWidget*>(ConfirmDialog.data()) : MainForm.data();
    auto dialog = std::make_unique<SmallDialog>(owner, LookupText("GI_Sys_AppTitle"));
    SmallDialog& d = *dialog;
    const int m = d.Margin();
    QLabel* notice = d.AddLabel(LookupTextBlock("GI_AppInd_Opt_EnterName_Notice"), m, m);
    QLineEdit* edit = d.AddEdit(kRadioNameMax, QString(26, QChar('W')), QStringLiteral("888888WW設定"));
    edit->move(d.TextWidth(QStringLiteral("WW")), notice->y() + notice->height() + m);
    // Editing begins with the name now on the panel, not with the saved one.
    if (NamePanel) edit->setText(NamePanel->text());
    d.AddButtons("GI_AppInd_Opt_EnterName_Buttons", "GI_AppInd_Opt_EnterName_SizeOfButtons",
                 [this] { OnRadioNameOk(); }, [this] { OnRadioNameCancel(); });
    QPushButton* ok = d.OkButton();
    QPushButton* cancel = d.CancelButton();
    cancel->move(edit->x() + edit->width() - cancel->width(), edit->y() + edit->height() + m);
    ok->move(cancel->x() - cancel->width() - ok->height() / 2, cancel->y());
    d.resize(edit->width() + 2 * edit->x(), cancel->y() + cancel->height() * 3 / 2);
    // OnRadioNameOk and OnRadioNameCancel reach the dialog through these two members while Run is
    // active. They are cleared afterwards, and both handlers do nothing once NameDialog is null.
    NameDialog = &d;
    NameEdit = edit;
    d.Run(MainForm);
    NameDialog = nullptr;
    NameEdit = nullptr;
}

// A name of blanks only is refused and the dialog stays open with the focus back in the field. An
// accepted name changes just the panel; it reaches the radio name buffer when the write itself is
// confirmed.
void indMain::OnRadioNameOk() {
    if (!NameDialog || !NameEdit) return;
    const QString name = NameEdit->text().trimmed();
    if (name.isEmpty()) {
        NameDialog->ShowError("GI_AppInd_Opt_EnterName_OutofRange");
        NameEdit->setFocus();
        return;
    }
    if (NamePanel) NamePanel->setText(name);
    NameDialog->Close();
}

void indMain::OnRadioNameCancel() {
    if (NameDialog) NameDialog->Close();
}
