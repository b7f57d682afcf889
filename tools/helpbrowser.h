// The help pages: a folder of HTML pages that ships beside the program ("GI_Sys_MyHelpFile" of
// the help overlay names it under the program folder): "index.htm" (the contents), the pages,
// and "context.map" (lines "topic<TAB>page" for the context help).
//
// HelpBrowser is the one browser of the help viewer, the context pop-up and the help pane: it
// follows only pages inside its folder (links that leave it do nothing, and so do resources
// such as pictures from outside) and has our own context menu (Back, Forward, Copy, Select All,
// and what the owner adds).
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kHelpContentsPage[] = "index.htm";
inline constexpr char kHelpContextMap[] = "context.map";
// Page names are kept to this many characters (a longer one is cut).
inline constexpr int kHelpPageNameMax = 260;

// The file URL of a page ("name.htm" or "name.htm#fragment") of the folder; an invalid URL when
// the page lies outside the folder or does not exist.
QUrl HelpPageUrl(const std::string& folder, const std::string& page);
// The page name of a URL inside the folder ("sub/name.htm#fragment"); empty when it lies outside.
std::string HelpPageNameOf(const std::string& folder, const QUrl& url);
// Whether the folder holds the contents page.
bool HelpFolderExists(const std::string& folder);
// The page that "context.map" of the folder gives a topic; nothing when the topic is not listed
// or the file cannot be read.
std::optional<std::string> ContextMapPage(const std::string& folder, int topic);

class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // The folder whose pages it follows.
    void SetFolder(const std::string& folder) { folder_ = folder; }
    const std::string& Folder() const { return folder_; }
    // Shows a page of the folder; false (and nothing changes) when it is outside or missing.
    bool ShowPage(const std::string& page);
    // The page shown, as its name inside the folder.
    std::string PageName() const { return HelpPageNameOf(folder_, source()); }

    // Entries the owner adds below our menu (text, action).
    void SetExtraMenu(std::function<std::vector<std::pair<QString, std::function<void()>>>()> extra) {
        extra_ = std::move(extra);
    }
    // Called on each left or right button press inside the browser.
    void SetPressHook(std::function<void()> hook) { press_hook_ = std::move(hook); }
    // Our context menu's entries in order (for tests), as they would show now.
    QStringList MenuTexts();

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FollowLink(const QUrl& link);
    QMenu* BuildMenu();

    std::string folder_;
    std::function<std::vector<std::pair<QString, std::function<void()>>>()> extra_;
    std::function<void()> press_hook_;
};
