// Pages of the settings tree for the main-window tests: a copy of the data files whose tree
// holds each page under "Settings", and a walk that opens each page through the tree.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/mainwin/mainrig.h"

// A page: its sheet key and its tree line ("  +Text{(%CT_Null.CallSheet:[St_Common]Key)...}").
struct TreePage {
    std::string key;
    std::string line;
};

// A copy of the data files whose tree holds every page right under "Settings"; a page the
// shipped tree already holds keeps the shipped line.
inline std::string DataWithTreePages(const QTemporaryDir& dir, const std::vector<TreePage>& pages) {
    const std::string folder = CopyOfDataFiles(dir);
    const std::string path = folder + "PQ6110KA.OVL";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t settings = text.find("\n +Settings{");
    if (settings == std::string::npos) return folder;
    size_t at = text.find('\n', settings + 1) + 1;
    for (const TreePage& page : pages) {
        if (text.find("]" + page.key + ")") != std::string::npos) continue;
        const std::string line = page.line + "\n";
        text.insert(at, line);
        at += line.size();
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

// Selects each page's node of the rig's tree and checks that its sheet opened.
inline void OpenEveryPageThroughTheTree(MainRig& rig, const std::vector<TreePage>& pages) {
    indMain& main = rig.Main();
    ASSERT_NE(main.Tree, nullptr);
    for (const TreePage& page : pages) {
        QTreeWidgetItem* node = main.Tree->FindNodeByName("[St_Common]" + page.key);
        ASSERT_NE(node, nullptr) << page.key;
        rig.Select(node);
        EXPECT_EQ(rig.SheetSpec(), "[St_Common]" + page.key);
        ASSERT_NE(main.CurrentSheet, nullptr) << page.key;
    }
}
