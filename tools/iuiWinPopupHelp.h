// The help pane: the help page of the focused cell in a browser (HelpBrowser), docked in the
// main window's help area (View.HelpArea, beside the memo area in the bottom pane) or floating in
// a tool window of its own. Its form is View.HelpPane whichever way it shows: docked it is a child
// of the help area, floating a Qt::Tool window transient for the main form. Its menu offers Float
// and Dock (there is no drag docking); both run the end-of-docking steps.
//
// The sheets and tool windows set View.HelpPageName and send event 116; the pane navigates
// unless a modal window is open, or it is docked and the page (and the help folder) is the one it
// shows. A page the user reaches by a link is written back to View.HelpPageName.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <string>

class cmcGTex;
struct cmcEvRec;
class HelpBrowser;
class QUrl;
class iuiWinPopupHelp;

// The pane's form: closing it runs the pane's close steps; resizing it the resize steps.
class HelpPaneForm : public QWidget {
public:
    explicit HelpPaneForm(iuiWinPopupHelp* pane);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    iuiWinPopupHelp* pane_;
};

class iuiWinPopupHelp : public QObject {
public:
    explicit iuiWinPopupHelp(cmcGTex& texts);
    ~iuiWinPopupHelp() override;
    iuiWinPopupHelp(const iuiWinPopupHelp&) = delete;
    iuiWinPopupHelp& operator=(const iuiWinPopupHelp&) = delete;

    void OnEvent(const cmcEvRec& event);

    // Shows View.HelpPageName (index.htm when empty) unless a modal window is open or, docked,
    // the page and the help folder are those shown already.
    void Navigate();
    // Event 118: the browser's font is the base font × ("FontSize Percentage" + 20) / 100.
    void ApplyZoom();
    // The menu's Float and Dock.
    void Float();
    void Dock();

    bool IsDocked() const;
    HelpPaneForm* Form() const { return form_; }
    HelpBrowser* Browser() const { return browser_; }
    // How many navigations ran (each loads a page).
    int NavigationCount() const { return navigations_; }
    // The size the form takes when floating.
    QSize FloatingSize() const { return floating_size_; }

    // The form's handlers.
    void OnFormClose();
    void OnResize();

private:
    void OnEndDock();
    void OnSourceChanged(const QUrl& url);
    void OnBrowserPress();
    void DockIntoArea();

    QPointer<HelpPaneForm> form_;
    HelpBrowser* browser_ = nullptr;
    std::string last_page_;
    std::string last_folder_;
    bool docked_at_last_ = false;
    bool hidden_by_event_ = false;
    bool closing_ = false;
    bool navigating_ = false;
    bool ready_ = false;
    int navigations_ = 0;
    QSize floating_size_;
    qreal base_point_size_ = 0;
};
