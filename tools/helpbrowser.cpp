/*
 * Confines a text browser to one folder of help pages. Page names become file URLs through
 * HelpPageUrl, and HelpPageNameOf turns URLs back into names; both resolve the real path first and
 * answer empty for what lies elsewhere. Clicked links and loaded resources go through the same
 * test, so the folder has to be set before a page can be shown. ContextMapPage looks up a topic
 * number in the folder's map file and gives the page name to show.
 */
#include "tools/helpbrowser.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

#include "platform/readfile.h"

namespace {

// The canonical folder with a trailing '/', empty when it does not exist.
QString CanonicalFolder(const std::string& folder) {
    // The canonical path has links and ".." resolved, and is empty when the folder is missing.
    const QString canonical = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir()) return {};
    // The slash matters for the prefix test in FileInside: without it "/help" would also match
    // "/help2/a.htm".
    return canonical.endsWith('/') ? canonical : canonical + '/';
}

// The canonical path of a file when it lies inside the canonical folder, else empty.
QString FileInside(const QString& canonical_folder, const QString& path) {
    if (canonical_folder.isEmpty()) return {};
    const QFileInfo info(path);
    // Resolving first means "sub/../../x.htm" or a link is judged by where it really leads, not by
    // how it is spelled. A missing file gives an empty path and is refused.
    const QString file = info.canonicalFilePath();
    if (file.isEmpty() || !info.isFile() || !file.startsWith(canonical_folder)) return {};
    return file;
}

constexpr size_t kContextMapMax = 1 << 20;

}  // namespace

QUrl HelpPageUrl(const std::string& folder, const std::string& page) {
    const QString canonical = CanonicalFolder(folder);
    if (canonical.isEmpty() || page.empty()) return {};
    const QString text = QString::fromStdString(page);
    // The fragment is split off before the file is looked up, since it is no part of the file
    // name: "a.htm#top" looks for "a.htm" and puts "top" back on the URL. A bare "#top" has no
    // name and gives an invalid URL.
    const qsizetype hash = text.indexOf('#');
    const QString name = hash < 0 ? text : text.left(hash);
    // A page name is relative to the folder, so absolute paths, and names with a colon such as a
    // URL scheme or a drive, are refused.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(':')) return {};
    const QString file = FileInside(canonical, canonical + name);
    if (file.isEmpty()) return {};
    QUrl url = QUrl::fromLocalFile(file);
    if (hash >= 0) url.setFragment(text.mid(hash + 1));
    return url;
}

std::string HelpPageNameOf(const std::string& folder, const QUrl& url) {
    if (!url.isLocalFile()) return {};
    const QString canonical = CanonicalFolder(folder);
    const QString file = FileInside(canonical, url.toLocalFile());
    if (file.isEmpty()) return {};
    QString name = file.mid(canonical.size());
    if (url.hasFragment()) name += '#' + url.fragment();
    std::string out = name.toStdString();
    // The limit counts UTF-8 bytes and includes the fragment.
    if (out.size() > static_cast<size_t>(kHelpPageNameMax)) out.resize(kHelpPageNameMax);
    return out;
}

// The contents page must exist as a file; a folder without it counts as missing.
bool HelpFolderExists(const std::string& folder) { return HelpPageUrl(folder, kHelpContentsPage).isValid(); }

std::optional<std::string> ContextMapPage(const std::string& folder, int topic) {
    const QString canonical = CanonicalFolder(folder);
    if (canonical.isEmpty()) return std::nullopt;
    const std::optional<std::string> bytes =
        ReadRegularFile((canonical + kHelpContextMap).toStdString(), kContextMapMax);
    if (!bytes) return std::nullopt;
    std::optional<std::string> page;
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find('\n', start);
        // The last line may lack a line end; it then runs to the end of the data, and start moves
        // past the size, which ends the loop.
        if (end == std::string::npos) end = bytes->size();
        std::string line = bytes->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        // Lines without a tab, or with nothing before it, are passed over, so blank lines do no
        // harm.
        if (tab == std::string::npos || tab == 0) continue;
        bool ok = false;
        // Spaces around the number are allowed; text that is not a number leaves ok false and the
        // line is ignored.
        const int number = QString::fromStdString(line.substr(0, tab)).trimmed().toInt(&ok);
        if (ok && number == topic) page = line.substr(tab + 1);  // a later line wins
    }
    return page;
}

// ---- HelpBrowser ----

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    // With the browser's own link handling off, a click just emits anchorClicked, and FollowLink
    // decides whether the page changes.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
}

bool HelpBrowser::ShowPage(const std::string& page) {
    const QUrl url = HelpPageUrl(folder_, page);
    if (!url.isValid()) return false;
    setSource(url);
    return true;
}

void HelpBrowser::FollowLink(const QUrl& link) {
    // A link inside the same page only scrolls.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        QUrl url = source();
        url.setFragment(link.fragment());
        setSource(url);
        return;
    }
    // A relative link is taken from the current page: "b.htm" on "sub/a.htm" means "sub/b.htm".
    const QUrl url = source().resolved(link);
    if (HelpPageNameOf(folder_, url).empty()) return;  // outside the folder: not followed
    setSource(url);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // Pictures and style sheets are named relative to the page. An absolute name, such as the page
    // itself, resolves to itself. An empty result leaves the resource out.
    const QUrl url = source().isValid() ? source().resolved(name) : name;
    if (HelpPageNameOf(folder_, url).empty()) return {};
    return QTextBrowser::loadResource(type, url);
}

QMenu* HelpBrowser::BuildMenu() {
    auto* menu = new QMenu(this);
    QAction* back = menu->addAction(QStringLiteral("Back"), this, &QTextBrowser::backward);
    back->setEnabled(isBackwardAvailable());
    QAction* forward = menu->addAction(QStringLiteral("Forward"), this, &QTextBrowser::forward);
    forward->setEnabled(isForwardAvailable());
    menu->addSeparator();
    QAction* copy_action = menu->addAction(QStringLiteral("Copy"), this, &QTextBrowser::copy);
    copy_action->setEnabled(textCursor().hasSelection());
    menu->addAction(QStringLiteral("Select All"), this, &QTextBrowser::selectAll);
    // The owner's entries are asked for each time a menu is built, so they can follow the current
    // state; the separator appears only when there are some.
    if (extra_) {
        const auto entries = extra_();
        if (!entries.empty()) menu->addSeparator();
        for (const auto& [text, action] : entries) menu->addAction(text, this, action);
    }
    return menu;
}

QStringList HelpBrowser::MenuTexts() {
    QMenu* menu = BuildMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    delete menu;
    return texts;
}

void HelpBrowser::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = BuildMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void HelpBrowser::mousePressEvent(QMouseEvent* event) {
    // The base class handles the press first, so the hook sees the browser with the cursor and
    // focus already updated.
    QTextBrowser::mousePressEvent(event);
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && press_hook_) press_hook_();
}
