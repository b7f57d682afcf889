// The window commands of the controller's listener: which event each command sends, or which
// window it opens (recorded by stand-ins), for each second integer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "tests/mainwin/mainrig.h"

namespace {

// The controller with the windows it opens replaced by records.
class PaneMain : public indMain {
public:
    using indMain::indMain;
    void CreateMchWindow(int bank, int channel) override {
        made.push_back("mch " + std::to_string(bank) + " " + std::to_string(channel));
    }
    void CreateHelpPane() override { made.push_back("help"); }
    void CreateMemoPane() override { made.push_back("memo"); }
    std::vector<std::string> made;
};

// The events sent while it lives, with their text payloads ("code" or "code:text").
struct SentLog {
    SentLog() { TheEvMan().AddListener(&SentLog::On, this); }
    ~SentLog() { TheEvMan().RemoveListener(&SentLog::On, this); }
    static void On(void* self, const cmcEvRec& e) {
        if (e.mode == cmcEvRec::Asked) return;
        const std::string text = e.Text();
        static_cast<SentLog*>(self)->sent.push_back(std::to_string(e.code) + (text.empty() ? "" : ":" + text));
    }
    std::vector<std::string> sent;
};

struct PaneRig {
    PaneRig()
        : rig({}, [](const std::string& folder) { return std::make_unique<PaneMain>(folder); }) {
        rig.MakeForm();
    }
    PaneMain& Main() { return static_cast<PaneMain&>(rig.Main()); }
    // Sends the command and answers what followed it: the events sent after it and the windows made.
    std::pair<std::vector<std::string>, std::vector<std::string>> Run(int code, int b) {
        Main().made.clear();
        SentLog log;
        TheEvMan().Send(code, 0, b);
        std::vector<std::string> sent(log.sent.begin() + 1, log.sent.end());  // without the command
        return {sent, Main().made};
    }
    MainRig rig;
};

using Strings = std::vector<std::string>;

TEST(PaneCommands, EventsAndWindows) {
    PaneRig pane;
    struct Case {
        int code, b;
        Strings sent, made;
    };
    const Case cases[] = {
        {ev::HelpPaneMode, 4, {}, {}},
        {ev::HelpPaneMode, 0, {"121"}, {}},
        {ev::HelpPaneMode, 1, {"120"}, {}},
        {ev::HelpPaneMode, 2, {"122"}, {}},
        {ev::MchWindowCommand, 1, {"98"}, {}},
        {ev::MchWindowCommand, 0, {}, {"mch 0 0"}},  // no sheet: bank 0, channel 0
        {ev::DockedMchCommand, 1, {"109"}, {}},
        {ev::DockedMchCommand, 0, {"110"}, {}},
        {ev::HelpPaneCommand, 0, {}, {"help"}},
        {ev::HelpPaneCommand, 1, {"114"}, {}},
        {ev::MemoPaneCommand, 0, {}, {"memo"}},
        {ev::MemoPaneCommand, 3, {"124"}, {}},
        {ev::MemoTextCommand, 1, {"128"}, {}},
        {ev::MemoTextCommand, 0, {"129"}, {}},
    };
    for (const Case& c : cases) {
        const auto [sent, made] = pane.Run(c.code, c.b);
        // The commands' own events may make the listener run other steps; only the command's
        // own answer is looked at.
        Strings own;
        for (const std::string& s : sent)
            if (s == "98" || s == "109" || s == "110" || s == "114" || s == "120" || s == "121" || s == "122" ||
                s == "124" || s == "128" || s == "129")
                own.push_back(s);
        EXPECT_EQ(own, c.sent) << c.code << " b " << c.b;
        EXPECT_EQ(made, c.made) << c.code << " b " << c.b;
    }
}

TEST(PaneCommands, AdjustmentWindowOpenMarkClosesIt) {
    PaneRig pane;
    Environ()->StoreFormPosition("GI_Sheet_Win_AD", 10, 10, 300, 200, 0, 0, 0, 0, 0, 1);
    const auto [sent, made] = pane.Run(ev::OpenAdjustWindow, 0);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "94:GI_Sheet_Win_AD"), sent.end());
    EXPECT_EQ(Environ()->View.AdjustWindowOpen, 0);
}

TEST(PaneCommands, MchWindowOnAChannelCellTakesItsBankAndIndex) {
    PaneRig pane;
    SetBankChannelCount(0, 5);
    SetBankChannelCount(1, 12);
    pane.Main().ShowSheet("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 1");
    ASSERT_TRUE(pane.Main().CurrentSheet);
    cuiGrid* grid = pane.Main().CurrentSheet->Grid();
    ASSERT_NE(grid, nullptr);
    // A cell of a channel row.
    int col = -1, row = -1;
    for (int r = 1; r < grid->RowCount() && col < 0; ++r)
        for (int c = 1; c < grid->ColCount(); ++c)
            if (pane.Main().CurrentSheet->GetCellAt(c, r).Category == cells::CT_Mch) {
                col = c;
                row = r;
                break;
            }
    ASSERT_GE(col, 0);
    grid->SetCol(col);
    grid->SetRow(row);
    const cmcCellObj& cell = pane.Main().CurrentSheet->GetCellAt(grid->Col(), grid->Row());
    ASSERT_EQ(cell.Category, cells::CT_Mch);
    const int index = cell.Index;
    const auto [sent, made] = pane.Run(ev::MchWindowCommand, 0);
    EXPECT_EQ(made, Strings{"mch 1 " + std::to_string(index)});
}

}  // namespace
