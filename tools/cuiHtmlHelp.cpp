/*
 * Shows HTML help pages in two windows kept between calls: a viewer with navigation buttons for
 * the contents, and a small pop-up for context help. Both context commands end in ShowInPopup,
 * which hides or creates the pop-up, loads the page and, on success, has PlacePopup position it
 * and bring up the help and memo panes. The windows are held by QPointers and their browsers by
 * raw pointers, which are cleared when the window goes. Each command passes its result to
 * ReportResult before returning it.
 */
#include "tools/cuiHtmlHelp.h"

#include <QCursor>
#include <algorithm>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "tools/helpbrowser.h"
#include "tools/modalscopes.h"

namespace {

// One source shared by the whole program, held in a function-local static so that it is
// constructed at first use.
std::function<QPoint()>& CursorSource() {
    static std::function<QPoint()> source;
    return source;
}

// With no source set, the std::function is empty and the real mouse position is used.
QPoint CursorPos() { return CursorSource() ? CursorSource()() : QCursor::pos(); }

// The configured pop-up size.
QSize PopupSize() {
    const int w = LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Width", 0));
    const int h = LeadingNumber(LookupText("GI_Sys_HtmlHelp_Popup_Height", 0));
    // A missing, zero or negative number becomes 1, so the windows never get an empty size.
    return {w > 0 ? w : 1, h > 0 ? h : 1};
}

}  // namespace

cuiHtmlHelp::cuiHtmlHelp() = default;

// The windows must go while this object is still whole, because their destroyed handlers write to
// its members.
cuiHtmlHelp::~cuiHtmlHelp() { CloseAll(); }

void cuiHtmlHelp::SetCursorSource(std::function<QPoint()> source) { CursorSource() = std::move(source); }

void cuiHtmlHelp::CloseAll() {
    // A window already gone leaves a null QPointer, and deleting null does nothing. The browsers
    // are children of the windows and die with them, so their pointers are only cleared.
    delete viewer_.data();
    delete popup_.data();
    viewer_browser_ = nullptr;
    popup_browser_ = nullptr;
}

int cuiHtmlHelp::ShowContents(const std::string& help_folder) {
    int result = kNoFolder;
    if (HelpFolderExists(help_folder)) {
        if (!viewer_) {
            auto* viewer = new QWidget(nullptr, Qt::Window);
            // Closing the viewer deletes it; viewer_ then turns null by itself and the next call
            // builds a new one.
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            viewer->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_AppTitle", 0)));
            auto* layout = new QVBoxLayout(viewer);
            auto* buttons = new QHBoxLayout;
            auto* back = new QPushButton(QStringLiteral("Back"), viewer);
            auto* forward = new QPushButton(QStringLiteral("Forward"), viewer);
            auto* contents = new QPushButton(QStringLiteral("Contents"), viewer);
            buttons->addWidget(back);
            buttons->addWidget(forward);
            buttons->addWidget(contents);
            buttons->addStretch();
            layout->addLayout(buttons);
            auto* browser = new HelpBrowser(viewer);
            layout->addWidget(browser);
            QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
            QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
            QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
            QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
            // There is no history yet; from now on the browser's two signals switch the buttons.
            back->setEnabled(false);
            forward->setEnabled(false);
            QObject::connect(contents, &QPushButton::clicked, browser,
                             [browser] { browser->ShowPage(kHelpContentsPage); });
            const QSize size = PopupSize();
            // Twice the pop-up's size each way: a 300 x 200 pop-up gives a 600 x 400 viewer.
            viewer->resize(size.width() * 2, size.height() * 2);
            MakeTransientForMainForm(viewer);
            viewer_ = viewer;
            viewer_browser_ = browser;
            // viewer_browser_ is a raw pointer and would dangle after the user closes the viewer,
            // so it is cleared together with it.
            QObject::connect(viewer, &QObject::destroyed, [this] { viewer_browser_ = nullptr; });
        }
        // Set on each call, as an open viewer may still be on another folder; it has to precede
        // ShowPage, which is given only a page name.
        viewer_browser_->SetFolder(help_folder);
        viewer_browser_->ShowPage(kHelpContentsPage);
        viewer_->show();
        viewer_->raise();
        result = kShown;
    }
    ReportResult(help_folder, result);
    return result;
}

int cuiHtmlHelp::ShowContextPopup(const std::string& help_folder, int topic) {
    const std::optional<std::string> page = ContextMapPage(help_folder, topic);
    // A topic without a page becomes an empty name, which ShowInPopup treats like a page that
    // cannot be shown: kNoTopic if the folder exists, else kNoFolder.
    return ShowInPopup(help_folder, page.value_or(std::string()));
}

int cuiHtmlHelp::ShowPagePopup(const std::string& help_folder, const std::string& page) {
    return ShowInPopup(help_folder, page);
}

// Unlike the viewer, the pop-up has no delete-on-close attribute, so closing it only hides it and
// the same window serves the next call. The geometry set here is provisional: PlacePopup works out
// the final place once a page is shown.
void cuiHtmlHelp::MakePopup(const QPoint& cursor) {
    auto* popup = new QWidget(nullptr, Qt::Tool);
    popup->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_AppTitle", 0)));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new HelpBrowser(popup);
    layout->addWidget(browser);
    const QSize size = PopupSize();
    const int left = std::max(cursor.x() - size.width() / 2, WorkAreaOfPoint(cursor.x(), cursor.y()).left);
    popup->setGeometry(left, cursor.y(), size.width(), size.height());
    MakeTransientForMainForm(popup);
    popup_ = popup;
    popup_browser_ = browser;
    QObject::connect(popup, &QObject::destroyed, [this] { popup_browser_ = nullptr; });
}

int cuiHtmlHelp::ShowInPopup(const std::string& help_folder, const std::string& page) {
    // An existing pop-up is remembered and hidden; else one is defined at the cursor.
    WinRect remembered;
    // Read before hide() below, since afterwards it would be false in every case. A pop-up that
    // exists but was closed by the user is not brought back on failure.
    const bool had_popup = popup_ != nullptr && popup_->isVisible();
    if (popup_) {
        const QRect g = popup_->geometry();
        remembered = WinRect::FromSize(g.x(), g.y(), g.width(), g.height());
        popup_->hide();
    } else {
        MakePopup(CursorPos());
    }
    popup_browser_->SetFolder(help_folder);
    int result;
    // The empty name is tested first, so the browser is never asked for a page without a name.
    if (!page.empty() && popup_browser_->ShowPage(page)) {
        popup_->show();
        PlacePopup(remembered);
        result = kShown;
    } else if (HelpFolderExists(help_folder)) {
        // The page is missing: the earlier pop-up comes back as it was.
        if (had_popup) {
            // The old page returns without taking the focus; the attribute is cleared again so
            // that a later show activates the window normally.
            popup_->setAttribute(Qt::WA_ShowWithoutActivating);
            popup_->show();
            popup_->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
        result = kNoTopic;
    } else {
        result = kNoFolder;
    }
    ReportResult(help_folder, result);
    return result;
}

// For a work area of 1920 x 1040 at the origin and a 300 x 200 window, a cursor at (100, 900)
// gives x = max(100 - 150, 0) = 0. The bottom would be 1100, past 1040, so the window moves above
// the cursor, to y = 700. At x = 1900 the right edge would be 2050, so x becomes 1920 - 300 =
// 1620.
QPoint cuiHtmlHelp::PopupPlace(const QPoint& cursor, int w, int h, const WinRect& work) {
    // Centred under the cursor, but never left of the work area of the monitor under it (the
    // monitor may lie left of the primary, at negative x).
    int x = std::max(cursor.x() - w / 2, work.left);
    int y = cursor.y();
    if (y + h > work.bottom) {
        // Above the cursor only if the window fits between it and the top of the work area, and
        // the cursor is not below that area, as over a task bar. Otherwise the window rests on the
        // bottom edge: a height of 950 in the example gives y = 90.
        if (h < cursor.y() - work.top && cursor.y() < work.bottom) {
            y = cursor.y() - h;
        } else {
            y = work.bottom - h;
        }
    }
    if (x + w > work.right) x = work.right - w;
    return {x, y};
}

void cuiHtmlHelp::PlacePopup(const WinRect& remembered) {
    if (!popup_) return;
    QSize size = PopupSize();
    // An empty rectangle means the pop-up was just made and takes the configured size. Otherwise
    // only the earlier size is kept, so a user's resizing survives; the position follows the
    // cursor.
    if (!(remembered == WinRect{})) size = QSize(remembered.Width(), remembered.Height());
    const QPoint cursor = CursorPos();
    const QPoint place = PopupPlace(cursor, size.width(), size.height(), WorkAreaOfPoint(cursor.x(), cursor.y()));
    popup_->setGeometry(place.x(), place.y(), size.width(), size.height());

    indEnviron* env = Environ();
    // Without an environment the pop-up is still placed, but the panes are left alone.
    if (!env) return;
    indViewState& view = env->View;
    // Stored before the pane events go out, so that their handlers can find the pop-up's place.
    view.PopupHelpPosition = place;
    cmcEvMan& hub = TheEvMan();
    if (!view.HelpPane) {
        // A pane that does not exist is requested by its command and noted in the view state; an
        // existing one is told to move or refresh. The memo pane below follows the same pattern.
        hub.Post(ev::HelpPaneCommand);
        view.HelpPaneCreated = 1;
    } else {
        hub.SendText(ev::PlaceHelpPane, "");
    }
    if (!view.MemoPane) {
        hub.Post(ev::MemoPaneCommand);
        view.MemoPaneCreated = 1;
    } else {
        hub.SendText(ev::ShowCellMemo, "");
    }
}

void cuiHtmlHelp::ReportResult(const std::string& help_folder, int result) {
    const std::string caption = LookupText("GI_Sys_AppTitle", 0);
    // The folder name is filled into the first text of the key; the second text, for a missing
    // topic, is used as it is.
    if (result == kNoFolder) {
        ShowAppMessage(FormatTextArgs(LookupText("GI_Sys_HtmlHelp_Error", 0), {help_folder}), caption,
                       mb::kOk | mb::kIconError | mb::kTopmost);
    } else if (result == kNoTopic) {
        ShowAppMessage(LookupText("GI_Sys_HtmlHelp_Error", 1), caption, mb::kOk | mb::kIconWarning | mb::kTopmost);
    }
}
