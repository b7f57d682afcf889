// A tool host for tests: records what the tools ask of the main controller and registers
// itself for its lifetime.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/toolhost.h"

// Stands in for the main controller while tools are tested: requests are stored or logged, and
// questions are answered from public fields that a test sets beforehand. Calls whose order matters
// go as short words into one of three logs: pane_calls for docked panes, steps for the language
// switch, tool_calls for the tool windows. The constructor registers the object and keeps the host
// it replaced, which the destructor puts back; nested hosts therefore have to be destroyed in the
// reverse order of their creation.
class FakeToolHost : public ToolHost {
public:
    FakeToolHost() { previous_ = SetToolHost(this); }
    ~FakeToolHost() override { SetToolHost(previous_); }
    FakeToolHost(const FakeToolHost&) = delete;
    FakeToolHost& operator=(const FakeToolHost&) = delete;

    void SetOptionFlags(const ModelOptionFlags& flags) override {
        options = flags;
        // The field above keeps only the latest flags; this list keeps each set, so a test can
        // also see the values in between and how often they were set.
        option_sets.push_back(flags);
    }
    void RebuildTree() override {
        ++rebuild_count;
        // Logged besides being counted, so that a test can check where the rebuild falls among the
        // menu, cache and caption steps.
        steps.push_back("tree");
    }
    void CloseCellEditors() override { ++close_editor_count; }
    std::string DocumentFileName() const override { return document_file_name; }
    std::string LastFolder() const override { return last_folder; }
    void SetLastFolder(const std::string& folder) override { last_folder = folder; }
    void SetTrunkAccess(int access) override { trunk_access = access; }
    void ArrangeDockedPanes() override { pane_calls.push_back("arrange"); }
    void DockPanesAtSide() override { pane_calls.push_back("dock"); }
    void SaveDockedPaneBounds() override { pane_calls.push_back("save"); }
    bool SaveBoundsOnPaneClose() const override { return save_bounds_on_close; }
    void RecordDockedPaneSizes() override { pane_calls.push_back("record"); }
    void ClearPaneArrangement() override { pane_calls.push_back("clear"); }
    int OpenDocument(const std::string& path, bool untitled) override {
        // The request is recorded whatever open_result says, so a refused open can be checked too.
        opened_documents.push_back({path, untitled});
        return open_result;
    }
    void ScheduleWarningCheck() override { ++warning_checks; }
    // The number becomes part of the entry: language 2 is logged as "language 2".
    void SelectLanguage(int language) override { steps.push_back("language " + std::to_string(language)); }
    void RenewOptionCache() override { steps.push_back("cache"); }
    void RebuildMainMenu() override { steps.push_back("menu"); }
    void UpdateCaption() override { steps.push_back("caption"); }
    void SetReopenFlag() override { steps.push_back("reopen"); }
    void CloseMainSheet() override { steps.push_back("close sheet"); }

    void SendAdjustValues() override { tool_calls.push_back("send-adjust"); }
    bool FindSheetPosition(const std::string& key, int* col, int* row, int* left_col, int* top_row) const override {
        auto it = sheet_positions.find(key);
        // For an unknown key the four outputs keep the values the caller gave them.
        if (it == sheet_positions.end()) return false;
        *col = it->second[0];
        *row = it->second[1];
        *left_col = it->second[2];
        *top_row = it->second[3];
        // An entry {3, 7, 1, 5} answers column 3, row 7, left column 1 and top row 5.
        return true;
    }
    void OpenRepeaterFile(int kind) override {
        tool_calls.push_back("open-repeater " + std::to_string(kind));
        // Runs after the call was logged, so the callback already finds its own entry in
        // tool_calls. An empty function is skipped, as calling it would throw.
        if (on_open_repeater) on_open_repeater(kind);
    }
    void SaveRepeaterFile(int kind) override { tool_calls.push_back("save-repeater " + std::to_string(kind)); }
    void OpenKeyFile() override { tool_calls.push_back("open-key"); }
    void SaveKeyFile() override { tool_calls.push_back("save-key"); }
    void PackImage() override { tool_calls.push_back("pack"); }
    void RealignSidePanes() override { tool_calls.push_back("realign"); }
    QPixmap RadioPicture(int slot) const override {
        auto it = pictures.find(slot);
        // A slot without a picture gives a null pixmap and adds no entry to the map.
        return it == pictures.end() ? QPixmap() : it->second;
    }
    bool HelpPaneWanted() const override { return help_pane_wanted; }
    void HandOverPaneLayout(const BottomPaneLayout& layout) override { handed_over.push_back(layout); }
    void ClearKeyLoadRequest() override { tool_calls.push_back("clear-key-load"); }

    ModelOptionFlags options;
    std::vector<ModelOptionFlags> option_sets;
    int rebuild_count = 0;
    int close_editor_count = 0;
    std::string document_file_name;
    std::string last_folder;
    // Stays -1 until SetTrunkAccess is called, unless a test sets it.
    int trunk_access = -1;
    std::vector<std::string> pane_calls;  // the docked-pane calls in order
    bool save_bounds_on_close = false;
    std::vector<std::pair<std::string, bool>> opened_documents;  // OpenDocument's (path, untitled)
    int open_result = 0;                                         // what OpenDocument answers
    int warning_checks = 0;
    std::vector<std::string> steps;  // the language switch's steps in order (RebuildTree: "tree")

    std::vector<std::string> tool_calls;  // the tool windows' calls in order
    std::map<std::string, std::array<int, 4>> sheet_positions;  // col, row, left col, top row
    std::map<int, QPixmap> pictures;
    bool help_pane_wanted = true;
    std::vector<BottomPaneLayout> handed_over;
    // Lets a test act in the middle of OpenRepeaterFile, for example to change what the tool finds
    // when the call returns.
    std::function<void(int)> on_open_repeater;

private:
    ToolHost* previous_ = nullptr;
};
