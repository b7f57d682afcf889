/*
 * A dialog around one sheet for choosing the program's language. The choice is followed through
 * the environment's Language field: its value is remembered when the dialog opens, OK compares
 * against it and reloads the program's texts if it differs, and Cancel writes it back. Both then
 * close the form, which releases the dialog once the event loop is idle. The main form is held
 * inactive for as long as the dialog object keeps its scope.
 */
#include "tools/cuiLanguage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <functional>
#include <QKeySequence>
#include <QObject>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"
#include "tools/eventhook.h"
#include "tools/modalscopes.h"
#include "tools/toolhost.h"

cuiLanguage::cuiLanguage(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                         TCustomImageList* images)
    : owner_(owner) {
    // A top-level window of its own, so that disabling the main form leaves it usable; it
    // stays above the main form.
    form_ = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    form_->setAttribute(Qt::WA_ShowWithoutActivating);
    form_->setWindowTitle(QString::fromStdString(caption));
    KeepChildrenAligned(form_);

    panel_ = new TPanel(form_);
    panel_->SetBevel(TBevel::Raised, 2);
    panel_->SetBorderWidth(8);
    SetControlAlign(panel_, TAlign::Top);

    sheet_ = std::make_unique<cuiSheet>(panel_, nullptr, 0, 0, texts, sheet_key, images);
    sheet_->Show();
    if (cuiGrid* grid = sheet_->Grid()) grid->SetScrollBars(GridScrollBars::None);
    // Takes effect on construction and lasts until the destructor resets it.
    inactive_ = std::make_unique<InactiveMainScope>();

    // The panel's client area is the sheet's fit size; the buttons sit below the panel.
    const int frame = panel_->FrameExtent();
    // The frame counts twice, once for each side, so that the sheet keeps its full fit size inside
    // the bevel and border.
    const int panel_w = sheet_->GetFitWidth() + 2 * frame;
    const int panel_h = sheet_->GetFitHeight() + 2 * frame;
    cancel_ = new QPushButton(QString::fromStdString(LookupText(texts, "GI_AppInd_Button_OkCancel", 1)), form_);
    ok_ = new QPushButton(QString::fromStdString(LookupText(texts, "GI_AppInd_Button_OkCancel", 0)), form_);
    const QFontMetrics metrics = form_->fontMetrics();
    const int button_w = std::max({cancel_->sizeHint().width(), ok_->sizeHint().width(),
                                   metrics.horizontalAdvance(QStringLiteral("Cancel")) + 16});
    const int button_h = 2 * metrics.height();
    cancel_->resize(button_w, button_h);
    ok_->resize(button_w, button_h);
    ok_->setDefault(true);
    // The 20 pixels are the 5 at each edge and the 10 between the buttons. With buttons 80 wide
    // the form is at least 180, which puts Cancel at 95 and OK at 5.
    const int form_w = std::max(panel_w, 2 * button_w + 20);
    panel_->resize(form_w, panel_h);
    ResizeControl(form_, form_w, panel_h + button_h + 10);
    cancel_->move(form_w - 5 - button_w, panel_h + 5);
    ok_->move(cancel_->x() - 10 - button_w, panel_h + 5);
    QObject::connect(ok_, &QPushButton::clicked, [this] { OnOk(); });
    QObject::connect(cancel_, &QPushButton::clicked, [this] { OnCancel(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), form_);
    QObject::connect(escape, &QShortcut::activated, [this] { OnCancel(); });
    // Closing releases the form: the dialog (and with it the form) goes once control is back
    // in the event loop.
    new WidgetEventHook(form_, QEvent::Close, [this] { DeleteWhenIdle(this, releasing_); });

    if (owner_) CenterControlOver(form_, owner_);
    MakeTransientForMainForm(form_);
    // Recorded before the form is shown, so no choice by the user can precede it.
    if (indEnviron* env = Environ()) language_at_open_ = env->Language;
    form_->show();
}

// The order matters: the main form is released first, so it can take over activation when the
// dialog vanishes, and the sheet goes before the form because its controls sit in the form's
// panel.
cuiLanguage::~cuiLanguage() {
    inactive_.reset();
    sheet_.reset();
    delete form_.data();
}

void cuiLanguage::OnOk() {
    indEnviron* env = Environ();
    // An unchanged language skips the reload, which would close the main sheet for nothing.
    if (env && env->Language != language_at_open_) {
        if (ToolHost* host = GetToolHost()) ReloadProgramLanguage(*host);
    }
    if (form_) form_->close();
}

void cuiLanguage::OnCancel() {
    if (indEnviron* env = Environ()) env->Language = language_at_open_;
    if (form_) form_->close();
}

// The caller does not own the result: the dialog deletes itself after its form closes, so the
// pointer must not be deleted or kept beyond that.
cuiLanguage* OpenLanguageDialog(QWidget* owner, const std::string& caption, cmcGTex& texts,
                                const std::string& sheet_key, TCustomImageList* images) {
    return new cuiLanguage(owner, caption, texts, sheet_key, images);
}

// The language is selected first, since the option cache, menu, tree and caption are renewed from
// it afterwards. The reopen flag is set before the main sheet is closed, so it is already in place
// when the closing is handled. Without an environment, language 0 is used.
void ReloadProgramLanguage(ToolHost& host) {
    indEnviron* env = Environ();
    host.SelectLanguage(env ? env->Language : 0);
    host.RenewOptionCache();
    host.RebuildMainMenu();
    host.RebuildTree();
    host.UpdateCaption();
    host.SetReopenFlag();
    host.CloseMainSheet();
    // Sent only when that form exists; otherwise there is no sheet to rebuild.
    if (env && env->View.MchWindowForm) TheEvMan().Send(ev::RebuildMchSheet);
}
