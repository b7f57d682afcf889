// The memory-channel window: events, buttons, closing, placement and docking, on stand-in
// panes of a main form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "platform/dock.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"
#include "sheets/iuiMchWin.h"
#include "tests/support/sheetbench.h"

using namespace cells;

namespace {

// A small sheet for a profile key, so that the window can show it.
SheetDescription ProfileSheet(const std::string& key) {
    // One row with a fixed text and a channel number cell. The second cell is what
    // ExpectChannelCells() looks for, so a profile sheet without it would fail that check.
    return Sheet(key, {"Profile{<}|{S(%CT_Mch_Win.CL_MchWin_No)}"});
}

// Records what the window asks of the docking.
class RecordingDocking : public MchFormDocking {
public:
    // Like the other overrides, it records first and then calls the base class, so the docking
    // really takes place and IsDocked() and FloatingWindow() give true answers to the tests.
    void Dock(QWidget* form, QWidget* site, int side) override {
        docks.push_back(side);
        MchFormDocking::Dock(form, site, side);
    }
    void SetDragDockable(QWidget* form, bool on) override {
        dockable.push_back(on);
        MchFormDocking::SetDragDockable(form, on);
    }
    void SetUndockedSize(QWidget* form, int w, int h) override {
        undocked = {w, h};
        MchFormDocking::SetUndockedSize(form, w, h);
    }
    void SetHandlers(QWidget* form, std::function<void()> end, std::function<void()> press,
                     std::function<void(const QRect&)> moved) override {
        // Copied before the originals are moved on to the base class; after the move they would be
        // empty. The tests call these copies to play the end of a drag or a press on the caption.
        end_dock = end;
        caption_press = press;
        MchFormDocking::SetHandlers(form, std::move(end), std::move(press), std::move(moved));
    }
    std::vector<int> docks;
    std::vector<bool> dockable;
    // -1 stands for "never called", which a real size can't be.
    std::pair<int, int> undocked{-1, -1};
    std::function<void()> end_dock;
    std::function<void()> caption_press;
};

// A main form with the panes the window uses, a bench with two banks of channels and the
// recording docking.
class MchWinTest : public ::testing::Test {
protected:
    MchWinTest()
        : bench({ProfileSheet("GI_Sheet_Profile_Analog_2Tone"), ProfileSheet("GI_Sheet_Profile_Digital_SST")}) {
        // A fixed monitor makes the placement tests independent of the real screen. The screen is
        // 1200 high and its work area 1160, so a height derived from one can be told from the
        // other.
        SetMonitorsForTest({{{0, 0, 1600, 1200}, {0, 0, 1600, 1160}}});
        // The window reaches its docking through this global, so it has to be set before a window
        // is built. The destructor puts the earlier one back, since docking dies with the fixture.
        previous_docking = SetMchFormDocking(&docking);
        // The top edge at 700 leaves room for a window 600 high above the main form.
        main.setGeometry(100, 700, 900, 400);
        KeepChildrenAligned(&main);
        sheet_pane = new TPanel(&main);
        SetControlAlign(sheet_pane, TAlign::Top);
        // The height of 200 is what the closing test later expects to find remembered, and the
        // channel pane fills the area below.
        ResizeControl(sheet_pane, 900, 200);
        channel_pane = new TPanel(&main);
        SetControlAlign(channel_pane, TAlign::Client);
        indViewState& view = bench.View();
        view.MainForm = &main;
        view.SheetPane = sheet_pane;
        view.ChannelPane = channel_pane;
        view.RightArea = &main;
        // Starts as wanted, so that the closing tests can tell whether it was turned off.
        bench.settings->MchWinWanted = 1;
        // Bank 0 gets channels 0 to 2. Bank 1 stays empty, which the stepping test relies on.
        bench.AddChannels(0, 3);
        bench.AddChannels(2, 4);  // bank 2: channels 3..6
    }
    ~MchWinTest() override {
        // Deleting the form also frees the window object. This comes first, so that the window is
        // torn down while its docking and the bench still exist.
        if (win) delete win->Form();
        SetMchFormDocking(previous_docking);
        SetMonitorsForTest({});
    }

    iuiMchWin* Open(int bank = 0, int channel = 0) {
        // Opening is marked here by the caller; the window itself sets the mark back to 0 when it
        // goes.
        bench.View().MchWinOpen = 1;
        win = new iuiMchWin(&main, bench.Texts(), nullptr, bank, channel);
        form = win->Form();
        return win;
    }
    // Lets the released form go; the window is gone with it.
    void Flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // win has no owner in the fixture and would dangle once the form is gone. Clearing it
        // keeps the destructor from using it.
        if (!form) win = nullptr;
    }
    void Send(int code, intptr_t a, intptr_t b) { bench.events.Hub().Send(code, a, b); }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const auto& e : bench.events.Events()) out.push_back(e.code);
        return out;
    }
    // Every channel cell of the window's sheet shows `channel`.
    void ExpectChannelCells(int channel) {
        cuiSheet* sheet = win->Sheet();
        int seen = 0;
        for (int r = 0; r < sheet->Grid()->RowCount(); ++r)
            for (int c = 0; c < sheet->Grid()->ColCount(); ++c) {
                const cmcCellObj& cell = sheet->GetCellAt(c, r);
                // A cell counts if either its category or its id says so. Both must fail before it
                // is skipped.
                if (cell.Category != CT_Mch_Win && cell.CellId != CL_MchWin_No) continue;
                EXPECT_EQ(cell.Index, channel) << c << "," << r;
                ++seen;
            }
        // Without this a sheet that has no channel cell would pass unnoticed.
        EXPECT_GT(seen, 0);
    }

    SheetBench bench;
    RecordingDocking docking;
    MchFormDocking* previous_docking = nullptr;
    QWidget main;
    TPanel* sheet_pane = nullptr;
    TPanel* channel_pane = nullptr;
    iuiMchWin* win = nullptr;
    QPointer<TForm> form;
};

}  // namespace

TEST(MchWinKeys, ProfileCellsMapToTheirSheets) {
    struct Case {
        int cell_id, kind;
        const char* key;
    };
    // For CL_AnaPro_ProfListSel the kind picks the sheet: 0 to 3 name one each, while 4 and -1
    // fall back to the "none" sheet. An id that isn't a profile selection, or no id, gives "none"
    // too.
    const Case cases[] = {
        {CL_DigiProSst_ProfListSel, 0, "GI_Sheet_Profile_Digital_SST,P_DS"},
        {CL_DigiProMst_ProfListSel, 3, "GI_Sheet_Profile_Digital_MST,P_DM"},
        {CL_DigiProConv_ProfListSel, 1, "GI_Sheet_Profile_Digital_Conv,P_DC"},
        {CL_DpmrProCom_ProfListSel, 0, "GI_Sheet_Profile_dPMR_Common,P_DPC"},
        {CL_AnaPro_SigListSel, 2, "GI_Sheet_Profile_Analog_Signaling,P_AS"},
        {CL_AnaPro_ComListSel, 0, "GI_Sheet_Profile_Analog_Common,P_AC"},
        {CL_AnaPro_ProfListSel, 0, "GI_Sheet_Profile_Analog_2Tone,P_A2"},
        {CL_AnaPro_ProfListSel, 1, "GI_Sheet_Profile_Analog_5Tone,P_A5"},
        {CL_AnaPro_ProfListSel, 2, "GI_Sheet_MDC_System"},
        {CL_AnaPro_ProfListSel, 3, "GI_Sheet_Profile_Analog_MSK,P_AM"},
        {CL_AnaPro_ProfListSel, 4, "GI_Sheet_None"},
        {CL_AnaPro_ProfListSel, -1, "GI_Sheet_None"},
        {CL_Mch_FreqR, 0, "GI_Sheet_None"},
        {kNoCellId, 2, "GI_Sheet_None"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iuiMchWin::ProfileSheetKey(c.cell_id, c.kind), c.key) << c.cell_id << " " << c.kind;
        // Whatever the mapping returns must also be a key that ShowSheetKey() takes, "none"
        // included; otherwise a selection would be dropped without a word.
        EXPECT_TRUE(iuiMchWin::IsAcceptedSheetKey(c.key));
    }
    // The table above contains 11 different keys, so no accepted key is left without a cell that
    // leads to it.
    EXPECT_EQ(iuiMchWin::AcceptedSheetKeys().size(), 11u);
}

TEST_F(MchWinTest, OpensOnTheNoneSheetWithTheChannel) {
    // Channel 4 lies in bank 2, which holds 3 to 6, and is not its first, so a fall-back to the
    // first channel would show.
    Open(2, 4);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_None");
    EXPECT_EQ(win->PlacementName(), "GI_Sheet_None");
    EXPECT_EQ(win->Bank(), 2);
    EXPECT_EQ(win->Channel(), 4);
    ExpectChannelCells(4);
    EXPECT_EQ(bench.View().MchWindowForm.data(), win->Form());
    EXPECT_EQ(bench.View().MchCheckBox.data(), win->CheckBox());
    // Opening doesn't dock yet. The mark stays until the first ShowDockedMch event has been
    // handled.
    EXPECT_EQ(bench.View().MchDockPending, 1);
    // The sheet lives in the main form's channel pane and not in the window's own form, so it
    // stays there whether the form is docked or floats.
    EXPECT_EQ(win->SheetPanel()->parentWidget(), channel_pane);
    EXPECT_EQ(win->Button(0)->text(), "Close");
    EXPECT_EQ(win->CheckBox()->text(), "No docking");
    // The constructor stores the placement with the open mark.
    const stFormPosition* record = bench.settings->FindFormPosition("GI_Sheet_None");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Open, 1);
}

TEST_F(MchWinTest, FollowsTheBankSheetsBankOnlyWhenItChanges) {
    Open(2, 5);
    cuiSheet* sheet = win->Sheet();
    bench.events.Clear();
    // The window already shows bank 2, so nothing may happen: no hide event, the same sheet
    // object, and channel 5 is kept.
    Send(ev::FollowBankSheet, 0, 2);
    EXPECT_TRUE(bench.events.EventsOf(ev::HideMch).empty());
    EXPECT_EQ(win->Sheet(), sheet);
    EXPECT_EQ(win->Channel(), 5);

    // A real change of bank sends one hide event and moves to the new bank's first channel, here
    // 0.
    Send(ev::FollowBankSheet, 0, 0);
    EXPECT_EQ(bench.events.EventsOf(ev::HideMch).size(), 1u);
    EXPECT_EQ(win->Bank(), 0);
    EXPECT_EQ(win->Channel(), 0);
    ExpectChannelCells(0);
    Send(ev::FollowBankSheet, 0, 2);
    // Coming back gives the bank's first channel, 3, and not the 5 shown before: the window keeps
    // no channel per bank.
    EXPECT_EQ(win->Channel(), BankFirstChannel(2));

    // Channel, context answers and the reset.
    Send(ev::FollowChannel, 0, 6);
    EXPECT_EQ(win->Channel(), 6);
    ExpectChannelCells(6);
    const cmcEvAns* answer = bench.events.Hub().Ask(ev::AskMchContext);
    ASSERT_NE(answer, nullptr);
    // The answer carries the bank in value and the channel in value2.
    EXPECT_EQ(answer->value, 2);
    EXPECT_EQ(answer->value2, 6);
    Send(ev::DropMchContext, 0, 0);
    EXPECT_EQ(win->Bank(), 0);
    EXPECT_EQ(win->Channel(), 0);
}

TEST_F(MchWinTest, ProfileSelectionSwitchesTheSheet) {
    Open();
    // The profile kind travels in a and the cell id in b, the reverse of the argument order of
    // ProfileSheetKey().
    Send(ev::ShowProfileSheet, 2, CL_AnaPro_ProfListSel);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_MDC_System");
    EXPECT_EQ(bench.View().MchLastProfileKey, "GI_Sheet_MDC_System");
    EXPECT_EQ(win->Sheet()->Key(), "GI_Sheet_MDC_System");
    Send(ev::ShowProfileSheet, 0, CL_AnaPro_ProfListSel);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_Profile_Analog_2Tone,P_A2");
    EXPECT_EQ(win->Sheet()->GetParam(), "P_A2");
    Send(ev::ShowProfileSheet, 4, CL_AnaPro_ProfListSel);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_None");
    // Kind 4 leads to "none", which is not remembered: the last real profile stays stored for a
    // later rebuild.
    EXPECT_EQ(bench.View().MchLastProfileKey, "GI_Sheet_Profile_Analog_2Tone,P_A2");

    // A key outside the list changes nothing.
    cuiSheet* sheet = win->Sheet();
    win->ShowSheetKey("GI_Sheet_CallList");
    win->ShowSheetKey("GI_Sheet_Profile_Analog_2Tone");  // without its parameter
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_None");
    // The same object shows that the refused keys didn't even cause a rebuild of the current
    // sheet.
    EXPECT_EQ(win->Sheet(), sheet);
}

TEST_F(MchWinTest, RebuildMarkBringsBackTheLastProfile) {
    Open();
    Send(ev::ShowProfileSheet, 2, CL_AnaPro_ProfListSel);
    // Hiding goes back to "none" but leaves the last profile key in the view state, which the
    // steps below depend on.
    Send(ev::HideMch, 0, 0);
    ASSERT_EQ(win->SheetKey(), "GI_Sheet_None");

    // The mark: "none" shows the last profile and keeps the mark.
    bench.View().MchRebuildMark = 1;
    win->ShowSheetKey("GI_Sheet_None");
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_MDC_System");
    EXPECT_EQ(bench.View().MchRebuildMark, 1);
    // Any other accepted key clears it and shows that key.
    win->ShowSheetKey("GI_Sheet_Profile_Digital_SST,P_DS");
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_Profile_Digital_SST,P_DS");
    EXPECT_EQ(bench.View().MchRebuildMark, 0);
    // A key outside the list clears the mark too, and shows nothing new.
    bench.View().MchRebuildMark = 1;
    win->ShowSheetKey("GI_Sheet_Other");
    EXPECT_EQ(bench.View().MchRebuildMark, 0);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_Profile_Digital_SST,P_DS");
    // Without a last profile the mark rebuilds "none".
    bench.View().MchLastProfileKey.clear();
    bench.View().MchRebuildMark = 1;
    cuiSheet* before = win->Sheet();
    win->ShowSheetKey("GI_Sheet_None");
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_None");
    EXPECT_NE(win->Sheet(), before);
}

// Records the modal-window count when a profile sheet announces itself (while it is shown).
struct CountAtTitle {
    // A static function, because the hub calls listeners through a plain function and hands back
    // the pointer given at registration, which is turned into the object again here.
    static void OnEvent(void* self, const cmcEvRec& event) {
        if (event.code == ev::ProfileTitle) static_cast<CountAtTitle*>(self)->counts.push_back(Environ()->ModalWindowCount());
    }
    std::vector<int> counts;
};

TEST_F(MchWinTest, ReloadCountsAModalWindowAround) {
    Open();
    bench.View().MchRebuildMark = 1;
    bench.View().MchLastProfileKey = "GI_Sheet_Profile_Analog_2Tone,P_A2";
    CountAtTitle seen;
    // Added after Open(), so that the one title recorded comes from the reload.
    bench.events.Hub().AddListener(&CountAtTitle::OnEvent, &seen);
    const int before = bench.settings->ModalWindowCount();
    Send(ev::ReloadMchSheet, 0, 0);
    // seen is a local object. Left in the hub, its address would be used after the test has ended.
    bench.events.Hub().RemoveListener(&CountAtTitle::OnEvent, &seen);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_Profile_Analog_2Tone,P_A2");
    ASSERT_EQ(seen.counts.size(), 1u);
    // The count is one higher while the sheet loads and must be back at its old value afterwards.
    // A missing decrease would leave the program believing that a modal window is open.
    EXPECT_EQ(seen.counts[0], before + 1);
    EXPECT_EQ(bench.settings->ModalWindowCount(), before);
}

TEST_F(MchWinTest, RebuildKeepsTheKeyAndTakesTheSavedPosition) {
    Open(2, 4);
    cuiSheet* before = win->Sheet();
    Send(ev::RebuildMchSheet, 0, 0);
    // The old sheet is still alive at this point, so the new one can't have got the same address
    // and the comparison is reliable.
    EXPECT_NE(win->Sheet(), before);
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_None");
    // The sheet key survives the rebuild but the channel does not: it was 4 and is now 0.
    EXPECT_EQ(win->Channel(), 0);
    // Opening had stored this mark as 1; the rebuild leaves it at 0.
    EXPECT_EQ(bench.settings->FindFormPosition("GI_Sheet_None")->Open, 0);
    Flush();  // the old sheet goes once control is back in the loop
}

TEST_F(MchWinTest, StepsStayInTheBankAndCountWhileNoBankSheetAnswers) {
    Open(2, 5);
    // Next: 5 -> 6, the bank's last; then no further.
    win->NextChannel();
    EXPECT_EQ(win->Channel(), 6);
    // With no bank sheet to move its cursor, the window counts the step so that it can be handed
    // over later.
    EXPECT_EQ(win->PendingSteps(), 1);
    ExpectChannelCells(6);
    win->NextChannel();
    EXPECT_EQ(win->Channel(), 6);
    // The step past the bank's end was refused, so it must not be counted either. Otherwise the
    // bank sheet's cursor would run ahead of the window.
    EXPECT_EQ(win->PendingSteps(), 1);
    const cmcEvAns* answer = bench.events.Hub().Ask(ev::AskMchPending);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->value, 1);
    // Asking hands the steps over and clears them, so a second question doesn't apply the same
    // step twice.
    EXPECT_EQ(win->PendingSteps(), 0);

    // With a bank sheet the sheet moves its cursor instead.
    bench.OpenBankSheet(2);
    bench.events.Clear();
    // Five presses from channel 6 get to 5, 4 and 3 and then stop at the bank's first channel,
    // hence three events and not five.
    for (int i = 0; i < 5; ++i) win->PreviousChannel();
    EXPECT_EQ(win->Channel(), 3);  // the bank's first
    const auto moves = bench.events.EventsOf(ev::MoveCursorRows);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].b, -1);
    // The bank sheet has been told about these steps directly, so none is left to be handed over.
    EXPECT_EQ(win->PendingSteps(), 0);
    win->NextChannel();
    EXPECT_EQ(bench.events.EventsOf(ev::MoveCursorRows).back().b, 1);

    // An empty bank steps nowhere.
    Send(ev::FollowBankSheet, 0, 1);
    const int channel = win->Channel();
    win->NextChannel();
    win->PreviousChannel();
    EXPECT_EQ(win->Channel(), channel);
}

TEST_F(MchWinTest, ButtonsStepThroughClicks) {
    Open(0, 0);
    bench.ClearAnswer(61);
    // Button 1 goes forward and button 2 back, so channel 0 becomes 1 and then 0 again, and +1 and
    // -1 leave no pending steps.
    QTest::mouseClick(win->Button(1), Qt::LeftButton);
    EXPECT_EQ(win->Channel(), 1);
    QTest::mouseClick(win->Button(2), Qt::LeftButton);
    EXPECT_EQ(win->Channel(), 0);
    EXPECT_EQ(win->PendingSteps(), 0);
}

TEST_F(MchWinTest, ClosingByTheUserTurnsTheViewOff) {
    Open();
    // Kept just to compare its address later. The widget itself is gone by then and must not be
    // used.
    QWidget* form_widget = form.data();
    bench.events.Clear();
    QTest::mouseClick(win->Button(0), Qt::LeftButton);
    // Checked before Flush(): the setting changes on the click, not when the form is finally
    // deleted.
    EXPECT_EQ(bench.settings->MchWinWanted, 0);
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(bench.View().MchWinOpen, 0);
    EXPECT_TRUE(bench.View().MchWindowForm.isNull());
    // The destructor: event 1 for its form, then 2.
    std::vector<int> tail;
    for (const auto& e : bench.events.Events())
        if (e.code == ev::WindowClosed || e.code == ev::RefreshMenus) tail.push_back(e.code);
    // Guards the access to the last two entries below.
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[tail.size() - 2], ev::WindowClosed);
    EXPECT_EQ(tail.back(), ev::RefreshMenus);
    bool named = false;
    // Several windows may announce their closing, so the event for this very form is searched for
    // by the address in b.
    for (const auto& e : bench.events.EventsOf(ev::WindowClosed))
        named = named || e.b == reinterpret_cast<intptr_t>(form_widget);
    EXPECT_TRUE(named);
    EXPECT_EQ(bench.settings->FindFormPosition("GI_Sheet_None")->Open, 0);
}

TEST_F(MchWinTest, ClosingAtExitKeepsTheViewOn) {
    Open();
    // Marks that the whole program is closing. The window then goes without counting as switched
    // off by the user, so the wanted setting stays at 1.
    bench.View().WindowsClosing = 1;
    Send(ev::CloseMchWindow, 0, 0);
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(bench.settings->MchWinWanted, 1);
    bench.View().WindowsClosing = 0;
}

TEST_F(MchWinTest, ClosesWhenTheMainFormCloses) {
    Open();
    // b carries the address of the closing window, and any address other than the main form's must
    // leave the window open.
    Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(&bench.owner));  // another window
    Flush();
    EXPECT_FALSE(form.isNull());
    Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(static_cast<QWidget*>(&main)));
    Flush();
    EXPECT_TRUE(form.isNull());
}

TEST_F(MchWinTest, ClosingWithTheChannelSheetRemembersThePaneHeight) {
    Open();
    // Both marks are set before closing: the channel sheet is shown and the side panes are
    // allowed.
    bench.View().MchSheetShown = 1;
    bench.View().SidePanesAllowed = 1;
    win->Close();
    // The 200 is the height the fixture gave the sheet pane.
    EXPECT_EQ(bench.settings->DockMemWinHeight, 200);
    Flush();
}

TEST_F(MchWinTest, FirstOpenIsPlacedAboveTheMainForm) {
    Open();
    cuiSheet* sheet = win->Sheet();
    // As wide as the sheet, half a screen high (the form's client area), above the main form.
    EXPECT_EQ(form->width(), std::max(sheet->GetFitWidth(), win->MinWidth()));
    // Half of the full screen height, 1200 / 2 = 600. Half of the work area would be 580.
    EXPECT_EQ(form->height(), 600);
    const WinRect mine = WindowRect(form);
    const WinRect main_rect = WindowRect(&main);
    EXPECT_EQ(mine.bottom, main_rect.top);
    // Centred at the sheet's width, then grown to the minimum width to the right.
    EXPECT_EQ(mine.left, main_rect.left + (main_rect.Width() - sheet->GetFitWidth()) / 2);
    // The minimum size.
    EXPECT_EQ(win->MinWidth(), 4 * win->Button(0)->width() + 119);
    EXPECT_EQ(win->MinHeight(), 8 * win->ButtonRow()->height());
    EXPECT_EQ(form->minimumSize(), QSize(win->MinWidth(), win->MinHeight()));
}

TEST_F(MchWinTest, NoRoomAboveKeepsItCentred) {
    // With the main form's top at 300, a window 600 high would have to begin at -300 to sit above
    // it, so it must be placed otherwise and stay on the screen.
    main.setGeometry(100, 300, 900, 400);
    Open();
    const WinRect mine = WindowRect(form);
    EXPECT_NE(mine.bottom, WindowRect(&main).top);
    EXPECT_GE(mine.top, 0);
}

TEST_F(MchWinTest, StoredPlacementIsRestored) {
    bench.settings->StoreFormPosition("GI_Sheet_None", 220, 140, 700, 380, 1, 2, 0, 0, 0, 0);
    bench.settings->FloatingCheck = 1;
    Open();
    EXPECT_EQ(form->pos(), QPoint(220, 140));
    EXPECT_EQ(form->size(), QSize(700, 380));
    // A floating window's restored place is also copied to the view state.
    EXPECT_EQ(bench.View().MchFloatRect, WinRect::FromSize(220, 140, 700, 380));
    delete form.data();
    // The form took the window with it, so the pointer is cleared before the next Open() and
    // before the fixture's destructor.
    win = nullptr;

    // A maximised record, and one smaller than the minimum.
    bench.settings->StoreFormPosition("GI_Sheet_None", 10, 20, 50, 40, 0, 0, 0, 0, 2, 0);
    Open();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_GE(form->width(), win->MinWidth());
    EXPECT_GE(form->height(), win->MinHeight());
}

TEST_F(MchWinTest, FirstShowDocksAtTheStoredSide) {
    struct Case {
        int align, side;
    };
    // 1, 3 and 4 are used as stored, while 0 and the unknown 7 fall back to side 2.
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{7, 2}}) {
        // Read when the window first docks, so it is set before the window exists.
        bench.settings->AlignCheck = c.align;
        docking.docks.clear();
        Open();
        Send(ev::ShowDockedMch, 0, 0);
        ASSERT_EQ(docking.docks.size(), 1u) << c.align;
        EXPECT_EQ(docking.docks[0], c.side);
        EXPECT_TRUE(docking.IsDocked(form));
        EXPECT_EQ(docking.DockedControl(form)->parentWidget(), sheet_pane);
        // Fitted to the button row: its height across the pane, the minimum width down it.
        if (c.side <= 2)
            EXPECT_EQ(form->height(), win->ButtonRow()->height());
        else
            EXPECT_EQ(form->width(), win->MinWidth());
        EXPECT_EQ(bench.View().MchDockPending, 0);
        EXPECT_EQ(bench.View().MchWindowShown, 1);
        // isVisibleTo() asks whether the box would show if the form did. The main form is not
        // shown in this test, so isVisible() would be false in any case.
        EXPECT_FALSE(win->CheckBox()->isVisibleTo(form));
        // Later shows dock no more.
        Send(ev::ShowDockedMch, 0, 0);
        // The first show cleared the pending mark, and a later event must not dock again and undo
        // where the user has put the window.
        EXPECT_EQ(docking.docks.size(), 1u);
        delete form.data();
        win = nullptr;
    }
}

TEST_F(MchWinTest, FloatingFormShowsTheCheckBoxAndFollowsItsRectangle) {
    bench.settings->FloatingCheck = 1;
    bench.View().MchFloatRect = WinRect::FromSize(50, 60, 640, 420);
    Open();
    // The size for floating comes from the stored rectangle, 640 by 420, and is handed to the
    // docking already at opening.
    EXPECT_EQ(docking.undocked, std::make_pair(640, 420));
    Send(ev::ShowDockedMch, 0, 0);
    EXPECT_TRUE(docking.docks.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(win->CheckBox()->isVisible());
    EXPECT_FALSE(docking.IsDocked(form));
    QWidget* floating = docking.FloatingWindow(form);
    ASSERT_NE(floating, nullptr);
    floating->move(300, 200);
    floating->resize(700, 500);
    // The position is read back and not taken as 300, 200, because move() places the frame while
    // geometry() leaves the frame out.
    const QRect g = floating->geometry();
    EXPECT_EQ(bench.View().MchFloatRect, WinRect::FromSize(g.x(), g.y(), 700, 500));

    // Event 112 and a press on the caption raise the main form, then the floating window.
    std::vector<QWidget*> raised;
    // The hook writes to a local vector, so it has to be removed before the test ends.
    SetRaiseWindowHook([&raised](QWidget* w) { raised.push_back(w); });
    bench.View().MchSheetShown = 1;
    Send(ev::RestoreMchZOrder, 0, 0);
    // The order matters: the window raised last is on top, so the main form comes first and the
    // floating window after it.
    EXPECT_EQ(raised, (std::vector<QWidget*>{&main, floating}));
    raised.clear();
    ASSERT_TRUE(docking.caption_press);
    docking.caption_press();
    EXPECT_EQ(raised.size(), 2u);
    raised.clear();
    // Without the channel sheet on show there is nothing to keep together, so no window is raised.
    bench.View().MchSheetShown = 0;
    Send(ev::RestoreMchZOrder, 0, 0);
    EXPECT_TRUE(raised.empty());
    SetRaiseWindowHook({});

    // Hiding hides the channel pane and goes back to "none".
    Send(ev::ShowProfileSheet, 2, CL_AnaPro_ProfListSel);
    Send(ev::HideMch, 0, 0);
    // The main form isn't shown in this test, so the pane is asked relative to it.
    EXPECT_FALSE(channel_pane->isVisibleTo(&main));
    EXPECT_EQ(win->SheetKey(), "GI_Sheet_None");
}

TEST_F(MchWinTest, CheckBoxAndEndOfDocking) {
    Open();
    ASSERT_EQ(docking.dockable.size(), 1u);
    EXPECT_TRUE(docking.dockable[0]);
    // 6 is binary 110. The box changes just the lowest bit, giving 7 and then 6 again, and the
    // other two bits must survive.
    bench.settings->DockFloatCheck = 6;
    QTest::mouseClick(win->CheckBox(), Qt::LeftButton);
    EXPECT_EQ(bench.settings->DockFloatCheck, 7);
    // The box reads "No docking", so checking it turns docking by dragging off.
    EXPECT_FALSE(docking.dockable.back());
    QTest::mouseClick(win->CheckBox(), Qt::LeftButton);
    EXPECT_EQ(bench.settings->DockFloatCheck, 6);
    EXPECT_TRUE(docking.dockable.back());

    ASSERT_TRUE(docking.end_dock);
    // Nothing has been docked yet, so the handler finds a floating form and stores 1. After the
    // DockMch event the same handler finds it docked and stores 0.
    docking.end_dock();  // ended floating
    EXPECT_EQ(bench.settings->FloatingCheck, 1);
    Send(ev::DockMch, 0, 0);
    // This event docks with side 0, unlike the first show, which turns a stored 0 into 2.
    EXPECT_EQ(docking.docks.back(), 0);
    docking.end_dock();  // ended docked
    EXPECT_EQ(bench.settings->FloatingCheck, 0);
}

TEST_F(MchWinTest, CheckBoxStartsFromTheStoredBit) {
    bench.settings->DockFloatCheck = 1;
    Open();
    EXPECT_TRUE(win->CheckBox()->isChecked());
    ASSERT_EQ(docking.dockable.size(), 1u);
    // The stored bit must reach the docking as well as the box: the one call made while opening
    // already switches dragging off.
    EXPECT_FALSE(docking.dockable[0]);
}

TEST_F(MchWinTest, PicturesDockedAndFloating) {
    bench.AddChannels(0, 2, [](datCh& r, int i) {
        // Steps of 12'500 give each new channel a frequency of its own: i = 1 gives 150'012'500.
        r.RxFreq = 150'000'000 + 12'500 * i;
        r.TxFreq = r.RxFreq;
    });
    // A docked form is a child of the main form, so it can't be visible unless that is shown.
    main.show();
    Open(0, 3);
    Send(ev::ShowDockedMch, 0, 0);
    QApplication::processEvents();
    // Docked: the button row lies in the main form's sheet pane, whole; the sheet of channel 3
    // shows in the channel pane.
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->window(), &main);
    EXPECT_TRUE(sheet_pane->isAncestorOf(form));
    EXPECT_TRUE(main.rect().contains(QRect(form->mapTo(&main, QPoint(0, 0)), form->size())));
    EXPECT_EQ(win->Channel(), 3);
    ASSERT_NE(win->Sheet(), nullptr);
    EXPECT_TRUE(channel_pane->isVisible());
    const QImage docked = main.grab().toImage();
    EXPECT_EQ(docked.size(), main.size());
    docked.save(QString::fromUtf8(PQ_BIN_DIR) + "/mchwin-docked.png");
    // The first window must be gone before the setting changes, since whether to dock is decided
    // at a window's first show.
    delete form.data();
    win = nullptr;

    bench.settings->FloatingCheck = 1;
    Open(0, 3);
    Send(ev::ShowDockedMch, 0, 0);
    QApplication::processEvents();
    // Floating: a window of its own above the main form, not inside its panes.
    QWidget* floating = docking.FloatingWindow(form);
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_TRUE(floating->isWindow());
    EXPECT_NE(floating, &main);
    EXPECT_EQ(form->window(), floating);
    EXPECT_FALSE(sheet_pane->isAncestorOf(form));
    EXPECT_EQ(win->Channel(), 3);
    const QImage alone = floating->grab().toImage();
    EXPECT_EQ(alone.size(), floating->size());
    alone.save(QString::fromUtf8(PQ_BIN_DIR) + "/mchwin-floating.png");
    main.grab().save(QString::fromUtf8(PQ_BIN_DIR) + "/mchwin-floating-main.png");
}

TEST_F(MchWinTest, GoesWithTheMainForm) {
    // A main form of its own, destroyed while the window is open and docked.
    auto other = std::make_unique<QWidget>();
    KeepChildrenAligned(other.get());
    auto* pane = new TPanel(other.get());
    SetControlAlign(pane, TAlign::Top);
    auto* channels = new TPanel(other.get());
    SetControlAlign(channels, TAlign::Client);
    bench.View().MainForm = other.get();
    bench.View().SheetPane = pane;
    bench.View().ChannelPane = channels;
    bench.View().MchWinOpen = 1;
    // Built directly, because Open() would use the fixture's main form, which outlives the test
    // body.
    win = new iuiMchWin(other.get(), bench.Texts(), nullptr, 0, 0);
    form = win->Form();
    Send(ev::ShowDockedMch, 0, 0);
    other.reset();
    // The window went with its main form. Clearing the pointer keeps the fixture's destructor from
    // deleting the form a second time.
    win = nullptr;
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(bench.View().MchWinOpen, 0);
    EXPECT_TRUE(bench.View().MchWindowForm.isNull());
}
