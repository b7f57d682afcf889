// The shipped help pages: every page the help tables and the context map name exists, every
// page is reachable from the contents, no link leaves the folder, and the cell table names
// only cells.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <deque>
#include <set>

#include "cells/cellvocab.h"
#include "platform/readfile.h"
#include "tests/support/shippedtexts.h"
#include "tools/helpbrowser.h"

namespace {

// The English pages are read from beside the built program, so the tests check what ships. The
// tail "help/en" is also the text that GI_Sys_MyHelpFile must hold below.
std::string Folder() { return BinDir() + "/help/en"; }

// The lines of a help table up to its "#" line: (item, page).
std::vector<std::pair<std::string, std::string>> TableLines(cmcGLang& lang, const char* key) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Only the "#" line ends this loop, so a key passed here must name a table that closes with
    // one.
    for (int n = 0;; ++n) {
        const std::string line = lang.LookupHelpText(key, n);
        if (line == "#") break;
        const size_t tab = line.find('\t');
        // The first tab splits the line: "A\tmemo.htm" gives ("A", "memo.htm"). Without a tab,
        // substr(0, npos) takes the whole line as the item and the page is empty.
        lines.emplace_back(line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1));
    }
    return lines;
}

// The href and src targets of a page.
std::vector<QString> Links(const std::string& page) {
    const std::optional<std::string> bytes = ReadRegularFile(Folder() + "/" + page, 1 << 20);
    std::vector<QString> links;
    // A page that cannot be read yields no links; pages linked from it alone then turn up as
    // unreachable.
    if (!bytes) return links;
    // Only double-quoted values are captured, in upper or lower case: HREF = "memo.htm#a" gives
    // memo.htm#a.
    static const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    auto it = link.globalMatch(QString::fromStdString(*bytes));
    while (it.hasNext()) links.push_back(it.next().captured(1));
    return links;
}

TEST(HelpData, TablesAndContextMapNamePagesThatExist) {
    ScopedShippedTexts texts;
    EXPECT_TRUE(HelpFolderExists(Folder()));
    EXPECT_EQ(texts.Lang().LookupHelpText("GI_Sys_MyHelpFile", 0), "help/en");
    std::set<std::string> names;
    for (int id = 0; id < 2930; ++id) names.insert(cells::GetCellIdName(id));
    for (const char* key : {"GI_AppItem_CellName_to_HtmlHelpName", "GI_AppItem_KeyName_to_HtmlHelpName",
                            "GI_AppItem_InputFuncName_to_HtmlHelpName"}) {
        const auto lines = TableLines(texts.Lang(), key);
        // An empty table would pass the loop below without a single check.
        EXPECT_FALSE(lines.empty()) << key;
        for (const auto& [item, page] : lines) {
            EXPECT_TRUE(HelpPageUrl(Folder(), page).isValid()) << key << ": " << item << " -> " << page;
            // The items of the other two tables are not cell names, so only this table is held
            // against the set.
            if (std::string(key) == "GI_AppItem_CellName_to_HtmlHelpName") {
                EXPECT_TRUE(names.count(item)) << "not a cell name: " << item;
            }
        }
    }
    // Without this, a map with no topics at all would pass the loop below, which skips numbers
    // that have no page.
    EXPECT_TRUE(ContextMapPage(Folder(), 1).has_value());
    for (int topic = 1; topic < 100; ++topic) {
        if (const std::optional<std::string> page = ContextMapPage(Folder(), topic)) {
            EXPECT_TRUE(HelpPageUrl(Folder(), *page).isValid()) << topic << " -> " << *page;
        }
    }
}

TEST(HelpData, EveryPageIsReachableFromTheContentsAndNoLinkLeavesTheFolder) {
    std::set<std::string> pages;
    for (const QString& name : QDir(QString::fromStdString(Folder())).entryList({"*.htm", "*.html"}, QDir::Files))
        pages.insert(name.toStdString());
    ASSERT_TRUE(pages.count("index.htm"));
    // Breadth-first walk from the contents: a page enters this set when it is queued, not when it
    // is read, so pages that link to each other cannot keep the walk going.
    std::set<std::string> reached{"index.htm"};
    std::deque<std::string> queue{"index.htm"};
    while (!queue.empty()) {
        const std::string page = queue.front();
        queue.pop_front();
        const QUrl base = HelpPageUrl(Folder(), page);
        for (const QString& link : Links(page)) {
            // Relative links count from the page that holds them, so "#menu" stays on that page
            // and "../x" climbs out of the folder.
            const QUrl target = base.resolved(QUrl(link));
            const std::string name = HelpPageNameOf(Folder(), target);
            ASSERT_FALSE(name.empty()) << page << " links out of the folder: " << link.toStdString();
            // The fragment is cut so that "helppane.htm#menu" and "helppane.htm" count as one
            // page; without a "#", find gives npos and the name stays whole.
            const std::string file = name.substr(0, name.find('#'));
            if (reached.insert(file).second) queue.push_back(file);
        }
    }
    for (const std::string& page : pages) EXPECT_TRUE(reached.count(page)) << page << " is not reachable";
}

TEST(HelpData, PagesFixNoFontSize) {
    // "font-size: 12px" and "<font size=2>" match, while relative sizes such as 120% or 1.2em
    // pass.
    static const QRegularExpression fixed(QStringLiteral("font-size\\s*:\\s*[0-9.]+\\s*(px|pt)|<font[^>]*size"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : QDir(QString::fromStdString(Folder())).entryList({"*.htm"}, QDir::Files)) {
        const std::optional<std::string> bytes = ReadRegularFile(Folder() + "/" + name.toStdString(), 1 << 20);
        // This has to stop the test, since the next line dereferences the bytes.
        ASSERT_TRUE(bytes) << name.toStdString();
        EXPECT_FALSE(fixed.match(QString::fromStdString(*bytes)).hasMatch()) << name.toStdString();
    }
}

}  // namespace
