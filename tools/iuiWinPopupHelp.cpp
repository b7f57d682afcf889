/*
 * Shows help pages in a browser whose form is either a child of the main window's help area or a
 * free tool window. Other windows put a page name in the shared view state and send an event; the
 * handler calls Navigate, which loads the page and notes it back in the view state. Floating,
 * docking and resizing call Navigate as well. The sizes and the docked or floating choice are kept
 * in indEnviron, so a later pane can start from them. Closing the form schedules deletion, and
 * closing_ keeps navigation, resizing and events from acting in between.
 */
#include "tools/iuiWinPopupHelp.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "cells/casekit.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "platform/panel.h"
#include "tools/helpbrowser.h"
#include "tools/modalscopes.h"
#include "tools/toolhost.h"

// ---- HelpPaneForm ----

HelpPaneForm::HelpPaneForm(iuiWinPopupHelp* pane) : QWidget(nullptr, Qt::Tool), pane_(pane) {}

void HelpPaneForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (pane_) pane_->OnFormClose();
}

void HelpPaneForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (pane_) pane_->OnResize();
}

// ---- iuiWinPopupHelp ----

iuiWinPopupHelp::iuiWinPopupHelp(cmcGTex& texts) {
    indEnviron* env = Environ();
    form_ = new HelpPaneForm(this);
    form_->setWindowTitle(QString::fromStdString(LookupText(texts, "GI_Sys_AppTitle", 0)));
    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new HelpBrowser(form_);
    // Clicking in the help text leaves the keyboard with the sheet; the press hook below also
    // hands the focus back there.
    browser_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(browser_);
    // Read before ApplyZoom first changes the font, so each zoom starts from the unscaled size and
    // not from the previous result.
    base_point_size_ = browser_->font().pointSizeF();
    browser_->SetPressHook([this] { OnBrowserPress(); });
    browser_->SetExtraMenu([this] {
        std::vector<std::pair<QString, std::function<void()>>> entries;
        if (IsDocked()) {
            entries.emplace_back(QStringLiteral("Float"), [this] { Float(); });
        } else {
            entries.emplace_back(QStringLiteral("Dock"), [this] { Dock(); });
        }
        return entries;
    });
    QObject::connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { OnSourceChanged(url); });

    // The floating size; when either stored number is 0 both come from the pop-up's size.
    if (env) {
        if (env->FloatPHelpWinHeight == 0 || env->FloatPHelpWinWidth == 0) {
            env->FloatPHelpWinHeight = LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Height", 0));
            env->FloatPHelpWinWidth = LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Width", 0));
        }
        floating_size_ = QSize(env->FloatPHelpWinWidth, env->FloatPHelpWinHeight);
        env->View.HelpPane = form_.data();
    }
    // A pane created while a list window holds the bottom pane floats, even when the stored choice
    // is docked.
    const bool dock = env && env->PHelpFloatingCheck == 0 && env->View.BottomPaneBorrowed == 0 && env->View.HelpArea;
    if (dock) {
        DockIntoArea();
        if (ToolHost* host = GetToolHost()) {
            host->ArrangeDockedPanes();
            host->DockPanesAtSide();
        }
    } else {
        form_->resize(floating_size_);
        MakeTransientForMainForm(form_);
    }
    form_->show();
    if (ToolHost* host = GetToolHost()) host->ClearPaneArrangement();
    TheEvMan().AddListener(EvMethod<iuiWinPopupHelp, &iuiWinPopupHelp::OnEvent>, this);
    ApplyZoom();
    // Resizes during construction return early in OnResize because ready_ is still false, so the
    // first page is loaded by the call below and not by them.
    ready_ = true;
    Navigate();
}

iuiWinPopupHelp::~iuiWinPopupHelp() {
    closing_ = true;
    TheEvMan().RemoveListener(EvMethod<iuiWinPopupHelp, &iuiWinPopupHelp::OnEvent>, this);
    if (indEnviron* env = Environ()) {
        env->View.HelpPaneCreated = 0;
        env->View.HelpPane = nullptr;
    }
    // The help area may already have deleted a docked form as its child; the QPointer is then null
    // and the delete does nothing.
    delete form_.data();
}

bool iuiWinPopupHelp::IsDocked() const { return form_ && form_->parentWidget() != nullptr; }

void iuiWinPopupHelp::DockIntoArea() {
    indEnviron* env = Environ();
    QWidget* area = env ? env->View.HelpArea.data() : nullptr;
    if (!area || !form_) return;
    // Qt hides a widget when its parent changes, so the show() below is required even for a form
    // that was visible.
    form_->setParent(area, Qt::Widget);
    SetControlAlign(form_, TAlign::Client);
    form_->show();
}

void iuiWinPopupHelp::Float() {
    if (!form_ || !IsDocked()) return;
    // Taken while the form is still a child, so that the floating window opens where the docked
    // pane was.
    const QPoint place = form_->mapToGlobal(QPoint(0, 0));
    form_->setParent(nullptr, Qt::Tool);
    form_->resize(floating_size_);
    form_->move(place);
    MakeTransientForMainForm(form_);
    form_->show();
    OnEndDock();
}

void iuiWinPopupHelp::Dock() {
    indEnviron* env = Environ();
    if (!form_ || IsDocked() || !env || !env->View.HelpArea) return;
    DockIntoArea();
    OnEndDock();
    if (ToolHost* host = GetToolHost()) {
        host->ArrangeDockedPanes();
        host->DockPanesAtSide();
    }
}

void iuiWinPopupHelp::OnEndDock() {
    indEnviron* env = Environ();
    if (!env) return;
    const bool docked = IsDocked();
    // Written after the form has changed its parent; Environ keeps 1 for floating and 0 for
    // docked.
    env->PHelpFloatingCheck = docked ? 0 : 1;
    ToolHost* host = GetToolHost();
    if (host) host->ClearPaneArrangement();
    if (docked && host) host->RecordDockedPaneSizes();
    Navigate();
}

void iuiWinPopupHelp::Navigate() {
    indEnviron* env = Environ();
    if (!env || !browser_ || closing_) return;
    if (env->ModalWindowCount() > 0) return;
    const std::string folder = cells::HelpFilePath();
    const std::string page = env->View.HelpPageName;
    // Docked, a repeated request for the same page and folder loads nothing. Floating,
    // docked_at_last_ is false and each request reloads. The flag is that of the previous call, so
    // the first call after Float() still skips an unchanged page.
    if (!(docked_at_last_ && page == last_page_ && folder == last_folder_)) {
        ++navigations_;
        navigating_ = true;
        browser_->SetFolder(folder);
        // A page that cannot be shown falls back to the contents page, and failing that to an
        // empty browser. navigating_ is set around these calls so that OnSourceChanged does not
        // store the fallback as a page the user chose.
        if (!browser_->ShowPage(page.empty() ? kHelpContentsPage : page) && !browser_->ShowPage(kHelpContentsPage))
            browser_->clear();
        navigating_ = false;
        last_page_ = page;
        last_folder_ = folder;
        env->View.HelpPaneShownPage = page;
        // While a list window holds the bottom pane the main window's page stays untouched;
        // ListWindow::RestoreHelpPage copies it back at the end.
        if (env->View.BottomPaneBorrowed == 0) env->View.MainHelpPage = page;
    }
    docked_at_last_ = IsDocked();
}

void iuiWinPopupHelp::OnSourceChanged(const QUrl& url) {
    indEnviron* env = Environ();
    if (!env || closing_ || navigating_) return;
    const std::string page = HelpPageNameOf(browser_->Folder(), url);
    // last_page_ is left alone, so a later Navigate compares the linked page with the one loaded
    // before it.
    if (!page.empty()) env->View.HelpPageName = page;
}

void iuiWinPopupHelp::ApplyZoom() {
    indEnviron* env = Environ();
    // pointSizeF() is -1 for a font sized in pixels; such a font is not zoomed. With a base of 10
    // points, a percentage of 80 gives 10 * 100 / 100 = 10 points and 130 gives 15.
    if (!env || !browser_ || base_point_size_ <= 0) return;
    QFont font = browser_->font();
    font.setPointSizeF(base_point_size_ * (env->FontSizePercentage + 20) / 100.0);
    browser_->setFont(font);
}

void iuiWinPopupHelp::OnBrowserPress() {
    indEnviron* env = Environ();
    if (!env) return;
    QWidget* sheet = env->View.BottomPaneBorrowed != 0 ? env->View.BorrowedPaneSheetPanel.data()
                                                        : env->View.SheetPane.data();
    if (sheet) sheet->setFocus(Qt::MouseFocusReason);
}

void iuiWinPopupHelp::OnEvent(const cmcEvRec& event) {
    indEnviron* env = Environ();
    if (!env || !form_ || closing_) return;
    switch (event.code) {
        case ev::CloseHelpPane:
            // close() reaches OnFormClose through the form's closeEvent, so this event and the
            // window's own close button take the same path.
            form_->close();
            return;
        case ev::PlaceHelpPane:
            // A docked form gets its place from the help area, so just a floating one is moved and
            // raised.
            if (!IsDocked()) {
                form_->move(env->View.PopupHelpPosition);
                form_->raise();
            }
            Navigate();
            return;
        case ev::ShowCellHelp:
            Navigate();
            return;
        case ev::StopBrowser:
            return;  // pages load at once: nothing runs to be stopped
        case ev::ApplyHelpZoom:
            ApplyZoom();
            return;
        case ev::DockHelpPane:
            // Undoes an earlier HideHelpPane before the docking test, so the form reappears even
            // when it then stays floating.
            if (hidden_by_event_) {
                form_->show();
                hidden_by_event_ = false;
            }
            if (env->PHelpFloatingCheck == 0 && !IsDocked() && env->View.BottomPaneBorrowed == 0) Dock();
            return;
        case ev::HideHelpPane:
            // The bounds are saved while the form is still shown, before hiding it can change the
            // layout.
            if (ToolHost* host = GetToolHost()) host->SaveDockedPaneBounds();
            form_->hide();
            hidden_by_event_ = true;
            return;
        case ev::ShowHelpPane:
            form_->show();
            hidden_by_event_ = false;
            if (ToolHost* host = GetToolHost()) {
                host->ArrangeDockedPanes();
                host->DockPanesAtSide();
            }
            return;
        default:
            return;
    }
}

void iuiWinPopupHelp::OnFormClose() {
    if (closing_) return;
    closing_ = true;
    if (indEnviron* env = Environ()) {
        // When the windows are closing as a whole, both settings keep their values. Otherwise
        // closing the pane turns help off and makes the next pane start docked.
        if (env->View.WindowsClosing == 0) {
            env->HelpPaneOn = 0;
            env->PHelpFloatingCheck = 0;
        }
        ToolHost* host = GetToolHost();
        if (host && host->SaveBoundsOnPaneClose()) host->SaveDockedPaneBounds();
        env->FloatPHelpWinHeight = floating_size_.height();
        env->FloatPHelpWinWidth = floating_size_.width();
        env->View.HelpPane = nullptr;
        QWidget* area = env->View.HelpArea.data();
        if (area && area->parentWidget()) env->DockPHelpWinHeight = area->parentWidget()->height();
    }
    if (form_) form_->hide();
    // Deletion is deferred because this runs inside the form's closeEvent, and the destructor
    // deletes that form.
    deleteLater();
}

void iuiWinPopupHelp::OnResize() {
    indEnviron* env = Environ();
    if (!env || !ready_ || closing_) return;
    Navigate();
    const bool docked = IsDocked();
    // Both tests are needed: OnEndDock updates the setting after the form has changed its parent,
    // so a resize in between finds the two disagreeing and must not store a docked size as the
    // floating one.
    if (env->PHelpFloatingCheck != 0 && !docked) {
        floating_size_ = form_->size();
        env->FloatPHelpWinHeight = floating_size_.height();
        env->FloatPHelpWinWidth = floating_size_.width();
    }
    if (docked) {
        if (ToolHost* host = GetToolHost()) host->RecordDockedPaneSizes();
    }
}
