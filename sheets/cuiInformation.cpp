/*
 * Shows one sheet in a fixed-size dialog and blocks input to its opener while it is up. The
 * constructor does the whole job in order: form, panel, sheet, sizes taken from the sheet's fit,
 * then the disabling of the other windows. The button, the close box and the opener's end all call
 * Release on the form. The form's destruction then deletes this object, and the destructor undoes
 * the blocking.
 */
#include "sheets/cuiInformation.h"

#include <QObject>
#include <QPushButton>
#include <QWindow>

#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"

namespace {

constexpr int kMargin = 5;

// The constructor passes 1 and the destructor 0, so the two calls must stay paired. Without an
// environment nothing is counted.
void CountModal(int open) {
    if (indEnviron* env = Environ()) env->CountModalWindow(open);
}

// The memory-channel window and the adjustment window, when they exist.
std::vector<QWidget*> ToolWindows() {
    std::vector<QWidget*> out;
    if (indEnviron* env = Environ())
        for (QWidget* w : {env->View.MchWindowForm.data(), env->View.AdjustWindowForm.data()})
            if (w) out.push_back(w);
    return out;
}

}  // namespace

cuiInformation::cuiInformation(QWidget* owner, const std::string& caption, cmcGTex& texts, std::string_view sheet_key,
                               TCustomImageList* images)
    : owner_(owner) {
    form_ = new TForm(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                   Qt::WindowStaysOnTopHint);
    form_->setWindowTitle(QString::fromStdString(caption));
    if (owner_) {
        // Transient for the opener's window, so the window manager keeps it over it.
        QWidget* top = owner_->window();
        (void)form_->winId();
        (void)top->winId();
        // windowHandle() is null until the native window exists, which the two winId() calls above
        // bring about.
        if (form_->windowHandle() && top->windowHandle()) form_->windowHandle()->setTransientParent(top->windowHandle());
        QObject::connect(owner_.data(), &QObject::destroyed, form_, [form = form_] { form->Release(); });
    }

    panel_ = new TPanel(form_);
    panel_->SetBevel(TBevel::Raised, 2);
    panel_->SetBorderWidth(8);
    SetControlAlign(panel_, TAlign::Top);

    sheet_ = std::make_unique<cuiSheet>(panel_, nullptr, 0, 0, texts, sheet_key, images);
    CountModal(1);
    sheet_->Show();
    if (cuiGrid* grid = sheet_->Grid()) grid->SetScrollBars(GridScrollBars::None);

    // The panel as wide and as high as the sheet needs; the form around it and the button row.
    button_ = new QPushButton(QString::fromStdString(LookupText(texts, "GI_AppInd_Button_OkCancel", 0)), form_);
    const QSize button = button_->sizeHint();
    // The button needs its margins even beside a narrow sheet: an 80 pixel button gives a panel at
    // least 90 wide.
    const int panel_width = std::max(sheet_->GetFitWidth(), button.width() + 2 * kMargin);
    ResizeControl(panel_, panel_width, panel_->height());
    // The fit height is read after the panel has its final width, so a height that depends on the
    // width comes out right.
    ResizeControl(panel_, panel_width, sheet_->GetFitHeight());
    const int width = panel_->width();
    const int height = panel_->height() + button.height() + 2 * kMargin;
    form_->setFixedSize(width, height);
    ResizeControl(form_, width, height);
    button_->setGeometry(width - button.width() - kMargin, height - button.height() - kMargin, button.width(),
                         button.height());
    button_->setDefault(true);
    form_->SetDefaultButton(button_);
    form_->SetCancelButton(button_);
    QObject::connect(button_, &QPushButton::clicked, form_, [form = form_] { form->Release(); });
    CenterControlOver(form_, owner_ ? owner_->window() : nullptr);

    if (owner_) owner_->setEnabled(false);
    form_->OnClose = [form = form_] { form->Release(); };
    form_->OnDestroy = [this] { delete this; };
    form_->show();
    button_->setFocus();
    form_->raise();
    for (QWidget* w : ToolWindows()) w->setEnabled(false);
}

cuiInformation::~cuiInformation() {
    CountModal(0);
    // The tool windows are looked up again, not remembered, so one that closed in the meantime is
    // skipped.
    for (QWidget* w : ToolWindows()) w->setEnabled(true);
    if (owner_) {
        // Enabling comes first, because a disabled widget cannot take the focus.
        owner_->setEnabled(true);
        owner_->activateWindow();
        owner_->setFocus();
    }
    sheet_.reset();
}
