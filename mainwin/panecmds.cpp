// The window commands of the main controller's listener: the adjustment window, the
// memory-channel window, the help pane and the memo pane. Each opens its window or sends the
// event the open window answers.
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "mainwin/indMain.h"
#include "platform/popupform.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "sheets/iuiMchWin.h"
#include "tools/iuiWinMemo.h"
#include "tools/iuiWinPopupHelp.h"
#include "tools/toolwindows.h"

void indMain::RunPaneCommand(const cmcEvRec& event) {
    const int b = static_cast<int>(event.b);
    switch (event.code) {
    case ev::OpenAdjustWindow: ShowAdjustWindow(); break;
    case ev::MchWindowCommand: ToggleMchWindow(b); break;
    case ev::DockedMchCommand: ShowOrHideMchWindow(b); break;
    case ev::HelpPaneCommand: ToggleHelpPane(b); break;
    case ev::HelpPaneMode: PostHelpPaneCommand(b); break;
    case ev::MemoPaneCommand: ToggleMemoPane(b); break;
    case ev::MemoTextCommand: ShowOrHideMemoText(b); break;
    default: break;
    }
}

void indMain::ShowAdjustWindow() {
    // An open window (its placement record carries the open mark) is closed by event 94.
    OpenAdjustWindow(Environ() ? Environ()->View.MainForm.data() : nullptr, tree_images_);
}

void indMain::ToggleMchWindow(int b) {
    if (b != 0) {
        TheEvMan().SendText(ev::CloseMchWindow, "");
        return;
    }
    int bank = 0, channel = 0;
    if (CurrentSheet && CurrentSheet->Grid()) {
        const cuiGrid* grid = CurrentSheet->Grid();
        const cmcCellObj& cell = CurrentSheet->GetCellAt(grid->Col(), grid->Row());
        if (cell.Category == cells::CT_Mch) {
            // The open bank sheet answers its bank; no answer (or no bank number) gives bank 0.
            const cmcEvAns* answer = TheEvMan().Ask(ev::AskBankRange);
            if (answer && answer->value >= 0 && answer->value < 8) bank = static_cast<int>(answer->value);
            channel = cell.Index;
        }
    }
    CreateMchWindow(bank, channel);
}

void indMain::CreateMchWindow(int bank, int channel) {
    // The window object goes with its form.
    auto* window = new iuiMchWin(Environ() ? Environ()->View.MainForm.data() : nullptr, TheGTex(), tree_images_, bank, channel);
    KeepOwnWindow(window->Form());
}

void indMain::KeepOwnWindow(QObject* window) {
    std::erase_if(own_windows_, [](const QPointer<QObject>& w) { return w.isNull(); });
    own_windows_.emplace_back(window);
}

void indMain::ToggleHelpPane(int b) {
    if (b != 0)
        TheEvMan().SendText(ev::CloseHelpPane, "");
    else
        CreateHelpPane();
}

void indMain::CreateHelpPane() { KeepOwnWindow(new iuiWinPopupHelp(TheGTex())); }

void indMain::PostHelpPaneCommand(int kind) {
    switch (kind) {
    case 0: TheEvMan().SendText(ev::HideHelpPane, ""); break;
    case 1: TheEvMan().SendText(ev::DockHelpPane, ""); break;
    case 2: TheEvMan().SendText(ev::ShowHelpPane, ""); break;
    default: break;
    }
}

void indMain::ToggleMemoPane(int b) {
    if (b != 0)
        TheEvMan().SendText(ev::CloseMemoPane, "");
    else
        CreateMemoPane();
}

void indMain::CreateMemoPane() { KeepOwnWindow(new iuiWinMemo(TheGTex())); }

void indMain::ShowOrHideMemoText(int b) { TheEvMan().SendText(b != 0 ? ev::LoadMemo : ev::HideMemoPane, ""); }

void indMain::CloseOwnWindows() {
    indEnviron* env = Environ();
    if (env) env->View.WindowsClosing = 1;  // closing at exit keeps the windows' view settings
    const std::vector<QPointer<QObject>> windows = std::move(own_windows_);
    own_windows_.clear();
    for (const QPointer<QObject>& window : windows) delete window.data();
}
