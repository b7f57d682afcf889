// Help from the folder of HTML pages (tools/helpbrowser.h): the contents in a help viewer, and
// context help in one small pop-up window at the cursor, which also brings up the help pane and
// the memo pane (or moves and refreshes them).
//
// The main controller owns the one instance from start-up to exit. The commands report their
// own failures (ReportResult), so callers need not look at the result.
#pragma once

#include <QPoint>
#include <QPointer>
#include <functional>
#include <string>

#include "platform/workarea.h"

class HelpBrowser;
class QWidget;

class cuiHtmlHelp {
public:
    // Results of the commands.
    enum Result { kShown = 0, kNoFolder = 1, kNoTopic = 2, kNoHelp = 3 };

    cuiHtmlHelp();
    ~cuiHtmlHelp();
    cuiHtmlHelp(const cuiHtmlHelp&) = delete;
    cuiHtmlHelp& operator=(const cuiHtmlHelp&) = delete;

    // The contents page in the help viewer (one viewer, raised when it is open).
    int ShowContents(const std::string& help_folder);
    // The page "context.map" gives the topic, in the pop-up at the cursor.
    int ShowContextPopup(const std::string& help_folder, int topic);
    // A page of the folder in the pop-up at the cursor (the cells' help command).
    int ShowPagePopup(const std::string& help_folder, const std::string& page);
    // Closes the viewer and the pop-up.
    void CloseAll();

    // Result 1: an error box naming the folder; result 2: a warning box; 0 and 3: nothing.
    static void ReportResult(const std::string& help_folder, int result);

    // The pop-up's place for a window of w x h at the cursor, kept in the work area.
    static QPoint PopupPlace(const QPoint& cursor, int w, int h, const WinRect& work);

    // The cursor position the pop-up is placed at (tests put their own in place).
    static void SetCursorSource(std::function<QPoint()> source);

    QWidget* Viewer() const { return viewer_; }
    QWidget* Popup() const { return popup_; }
    HelpBrowser* PopupBrowser() const { return popup_browser_; }
    HelpBrowser* ViewerBrowser() const { return viewer_browser_; }

private:
    int ShowInPopup(const std::string& help_folder, const std::string& page);
    void PlacePopup(const WinRect& remembered);
    void MakePopup(const QPoint& cursor);

    QPointer<QWidget> viewer_;
    HelpBrowser* viewer_browser_ = nullptr;
    QPointer<QWidget> popup_;
    HelpBrowser* popup_browser_ = nullptr;
};
