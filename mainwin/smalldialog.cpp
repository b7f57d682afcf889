/*
 * Builds small modal forms whose controls are sized from font metrics instead of fixed pixels. A
 * caller adds labels, fields and buttons, places them, sizes the form and then calls Run, which
 * freezes that size and blocks until the form closes. Cancel, Escape and the close box meet in
 * reject, which leaves the decision to the caller's handler.
 */
#include "mainwin/smalldialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "platform/workarea.h"

SmallDialog::SmallDialog(QWidget* owner, const std::string& caption)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QString::fromStdString(caption));
    setModal(true);
    // This is only a starting size; the form must get its real one before Run.
    resize(100, 100);
}

int SmallDialog::TextWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text); }

int SmallDialog::TextHeight(const QString& text) const {
    const QFontMetrics metrics(font());
    // The larger height is taken because some glyphs can reach beyond the font's nominal line
    // height.
    return std::max(metrics.height(), metrics.boundingRect(text).height());
}

QLabel* SmallDialog::AddLabel(const std::string& text, int left, int top) {
    auto* label = new QLabel(this);
    // Plain text is set explicitly because QLabel would otherwise guess, and could show text that
    // looks like markup as formatted.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    label->move(left, top);
    label->adjustSize();
    return label;
}

int SmallDialog::FieldHeight(const QWidget* field, const QString& height_sample) const {
    // The size hint includes the frame and padding that the bare text height lacks.
    return std::max(TextHeight(height_sample), field->sizeHint().height());
}

QLineEdit* SmallDialog::AddEdit(int max_length, const QString& width_sample, const QString& height_sample) {
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(max_length);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The field is sized but not placed; its caller has to move it.
    edit->resize(TextWidth(width_sample), FieldHeight(edit, height_sample));
    return edit;
}

void SmallDialog::AddButtons(const std::string& buttons_key, const std::string& size_key, std::function<void()> on_ok,
                             std::function<void()> on_cancel) {
    ok_ = new QPushButton(QString::fromStdString(LookupText(buttons_key, 0)), this);
    cancel_ = new QPushButton(QString::fromStdString(LookupText(buttons_key, 1)), this);
    const int width = TextWidth(QString::fromStdString(LookupText(size_key, 0)));
    const int height = 2 * QFontMetrics(ok_->font()).height();
    ok_->resize(width, height);
    cancel_->resize(width, height);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    // Without this, Cancel would become the default button whenever it received the focus.
    cancel_->setAutoDefault(false);
    on_cancel_ = std::move(on_cancel);
    // The OK handler is called without a test, so it must not be empty. An empty cancel handler is
    // allowed, as reject checks for it. Neither button closes the form by itself when its handler
    // is set.
    connect(ok_, &QPushButton::clicked, this, [on_ok = std::move(on_ok)] { on_ok(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void SmallDialog::ShowError(const std::string& key) {
    ShowOwnedMessage(this, LookupTextBlock(key), LookupText("GI_Sys_AppTitle", 0),
                     mb::kOk | mb::kIconError | mb::kTopmost);
}

void SmallDialog::Run(QWidget* main_form) {
    // The size is fixed before centring, since the position depends on it.
    setFixedSize(size());
    CenterControlOver(this, main_form);
    exec();
}

// With a handler set, the form stays open until that handler calls Close. Close goes straight to
// QDialog::done and not through reject, so the handler can call it without running itself again.
void SmallDialog::reject() {
    if (on_cancel_)
        on_cancel_();
    else
        Close();
}
