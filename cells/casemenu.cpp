// Main-menu and tool-bar command cells. The menu and the tool bar ask each item's cell for its
// state (Key 0: the flag bits Flag0 checked, Flag1 hidden, Flag2 disabled, Flag3 caption) and
// run it on a click (Key 13). Every action is an operation of the main controller (CellHost), a
// change of a setting or view flag, or an event; the cells keep no state of their own.
#include <cstdio>
#include <string>

#include "cells/calllistcover.h"
#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/document.h"

namespace cells {

namespace {

bool Enter(const CellFrame& f) { return f.Key() == kKeyEnter; }

// ---- Commands of the main controller ----

// Runs the operation on Key 13 only.
template <void (CellHost::*Op)()>
void HostCommand(CellFrame& f) {
    if (Enter(f)) (TheCellHost().*Op)();
}

void FileSave(CellFrame& f) {
    if (!Enter(f)) return;
    CellHost& host = TheCellHost();
    if (host.IsUntitled())
        host.SaveDocumentAsDialog();
    else
        host.SaveDocument(host.DocumentFileName());
}

void PrintCurrent(CellFrame& f) {
    SetCellFlag(f, kFlag2, !TheCellHost().IsCurrentSheetPrintable() && f.BankRange.List < 1);
    if (Enter(f)) TheCellHost().PrintCurrentSheet();
}

// One item per recent file: index = entry number.
void RecentFile(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    CellHost& host = TheCellHost();
    const std::string name = env->RecentFiles.DisplayName(f.Index, host.LastFolder());
    if (name.empty()) {
        SetCellFlag(f, kFlag2, true);
        SetCellFlag(f, kFlag1, f.Index != 0);
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "&%d ", f.Index + 1);
        MutableCell(f).SetCaption(number + DoubleAmpersands(name));
        SetCellFlag(f, kFlag3, true);
    }
    if (!Enter(f)) return;
    const std::string path = env->RecentFiles.DisplayName(f.Index, "");
    if (!path.empty()) host.OpenDocument(path);
}

void FileExit(CellFrame& f) {
    if (!Enter(f)) return;
    CellHost& host = TheCellHost();
    host.MarkExitFromMenu();
    TheEvMan().SendText(ev::StoreMemo, "");
    host.CloseMainForm();
}

// Every call, refresh or click, asks the menu to give the item its pop-up sub-items; without
// the item there is nothing to fill.
void EditTop(CellFrame&) {
    const CellHost& host = TheCellHost();
    if (host.EditTopSubItemCount() < 0) return;
    TheEvMan().PostWithText(ev::BuildMenuItems, host.MainMenuIdentity(), CL_Menu_Edit_Top, "GI_PMenu_NoItem");
}

// ---- Panes and windows ----

void SetMchWinWanted(indEnviron& env, bool on) {
    env.MchWinWanted = on ? 1 : 0;
    if (on) TheEvMan().Post(ev::RepaintAll);
}

void ViewMchWin(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    if (Enter(f)) {
        SetMchWinWanted(*env, env->MchWinWanted == 0);
        TheEvMan().Send(ev::RefreshMenus);
        if (env->MchWinWanted != 0) {
            TheEvMan().Post(ev::MchWindowCommand, 0, 0);
            view.MchWinOpen = 1;
            if (view.MchSheetShown != 0) TheEvMan().Post(ev::DockedMchCommand, 0, 1);
        } else {
            TheEvMan().Post(ev::MchWindowCommand, 0, 1);
            view.MchWinOpen = 0;
        }
    }
    SetCellFlag(f, kFlag0, env->MchWinWanted != 0);
}

// The help and memo panes: flipped on and off by their View items.
struct PaneItem {
    int32_t indEnviron::*on;          // the setting "PHelp View" / "Memo View"
    QPointer<QWidget> indViewState::*pane;
    int32_t indViewState::*created;
    int32_t indViewState::*docked;
    int open_code;   // posted when no pane exists yet
    int dock_code;   // posted with dock_b while the pane is docked
    int dock_b;
    int close_code;  // sent with an empty text when switched off
};

constexpr PaneItem kHelpPane = {&indEnviron::HelpPaneOn, &indViewState::HelpPane, &indViewState::HelpPaneCreated,
                                &indViewState::HelpPaneDocked, ev::HelpPaneCommand, ev::HelpPaneMode, 4,
                                ev::CloseHelpPane};
constexpr PaneItem kMemoPane = {&indEnviron::MemoPaneOn, &indViewState::MemoPane, &indViewState::MemoPaneCreated,
                                &indViewState::MemoPaneDocked, ev::MemoPaneCommand, ev::MemoTextCommand, 1,
                                ev::CloseMemoPane};

template <const PaneItem& P>
void ViewPane(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    if (Enter(f)) {
        env->*P.on = env->*P.on == 0 ? 1 : 0;
        if (env->*P.on != 0) {
            if (!(view.*P.pane)) TheEvMan().Post(P.open_code);
            view.*P.created = 1;
            if (view.*P.docked != 0) TheEvMan().Post(P.dock_code, 0, P.dock_b);
        } else {
            TheEvMan().SendText(P.close_code, "");
        }
    }
    SetCellFlag(f, kFlag0, env->*P.on != 0);
}

// ---- Radio-style items: the cell's index against a setting ----

void FontSize(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    const indViewState& view = env->View;
    if (Enter(f)) {
        env->FontSizePercentage = f.Index;
        TheCellHost().CloseMainSheet();
        // Widths remembered at the old size would cut the values drawn at the new one.
        TheCellHost().ResetColWidths();
        if (view.AdjustWindowOpen != 0) TheEvMan().Send(ev::RebuildAdjustSheet);
        if (view.MchWindowForm) {
            TheEvMan().Send(ev::RebuildMchSheet);
            if (view.MchSheetShown != 0) TheEvMan().Post(ev::DockedMchCommand, 0, 0);
        }
        if (view.HelpPane) TheEvMan().Send(ev::ApplyHelpZoom);
    }
    SetCellFlag(f, kFlag0, f.Index == env->FontSizePercentage);
}

void ViewType(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    const indViewState& view = env->View;
    if (Enter(f)) {
        env->ViewType = f.Index;
        CellHost& host = TheCellHost();
        host.CloseMainSheet();
        host.RebuildTree();
        if (view.MchWinOpen != 0 && view.MchSheetShown != 0) TheEvMan().Post(ev::DockedMchCommand, 0, 0);
    }
    SetCellFlag(f, kFlag0, f.Index == env->ViewType);
}

void ViewToolBar(CellFrame& f) {
    if (Enter(f)) TheCellHost().ToggleToolBar();
    if (const indEnviron* env = Environ()) SetCellFlag(f, kFlag0, env->ToolbarVisible != 0);
}

void PortCom(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    if (Enter(f)) {
        env->ComPort = f.Index;
        TheEvMan().Send(ev::RefreshMenus);
    }
    SetCellFlag(f, kFlag0, f.Index == env->ComPort);
}

// Checked for any USB port (numbers above 4), whichever item chose it.
void PortUsb(CellFrame& f) {
    if (Enter(f)) TheCellHost().ShowComPortDialog(0);
    if (const indEnviron* env = Environ()) SetCellFlag(f, kFlag0, env->ComPort > 4);
}

template <int Variant>
void PortList(CellFrame& f) {
    if (Enter(f)) TheCellHost().ShowComPortDialog(Variant);
}

void PortSpeedHigh(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    if (Enter(f)) env->ComSpeedHigh = f.Index;
    SetCellFlag(f, kFlag0, f.Index == env->ComSpeedHigh);
}

// ---- Adjustment ----

void AdjustRead(CellFrame& f) {
    SetCellFlag(f, kFlag2, false);
    if (!Enter(f)) return;
    if (DocumentHost* doc = GetDocumentHost()) doc->Adjust().Mode = 2;
    TheCellHost().StartAdjustRead();
}

void OpenAdjustWindow(indEnviron& env) {
    TheEvMan().Post(ev::OpenAdjustWindow);
    env.View.AdjustWindowOpen = 1;
    TheEvMan().Send(ev::RefreshMenus);
}

void ViewAdjust(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    if (Enter(f)) OpenAdjustWindow(*env);
    SetCellFlag(f, kFlag0, env->View.AdjustWindowOpen != 0);
}

void ViewAdjustUpdate(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env || !Enter(f)) return;
    if (env->View.AdjustWindowOpen != 0)
        TheCellHost().SendAdjustValues();
    else
        OpenAdjustWindow(*env);
}

// ---- Model ----

template <int Model>
void ModelItem(CellFrame& f) {
    if (Enter(f)) TheCellHost().ChangeModel(Model, true);
    if (const indEnviron* env = Environ()) SetCellFlag(f, kFlag0, env->ModelType == Model);
}

void ModelOption(CellFrame& f) {
    if (!Enter(f)) return;
    const indEnviron* env = Environ();
    TheCellHost().ShowModelOptions(env ? env->ModelType : 0);
}

void KeyLoad(CellFrame& f) {
    if (Enter(f)) TheCellHost().ShowKeyLoadWindow(f.Capsule);
}

void Language(CellFrame& f) {
    if (Enter(f)) TheCellHost().ShowLanguageDialog(f.Capsule);
}

// ---- Help ----

void HelpContents(CellFrame& f) {
    if (Enter(f)) TheCellHost().ShowHelpContents(HelpFilePath());
}

void HelpPopup(CellFrame& f) {
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    SetCellFlag(f, kFlag2, HelpCommandDisabled());
    if (!Enter(f)) return;
    if (view.HelpPopupMode != 0) {
        TheCellHost().ShowContextHelp(HelpFilePath(), 1);
        return;
    }
    if (!view.HelpPane) TheEvMan().Post(ev::HelpPaneCommand);
    view.HelpPaneCreated = 1;
    if (view.HelpPaneDocked != 0) TheEvMan().Post(ev::HelpPaneMode, 0, 2);
    env->HelpPaneOn = 1;
}

void HelpAbout(CellFrame& f) {
    if (Enter(f)) TheEvMan().Post(ev::ShowAbout);
}

// ---- Sheets ----

// A tree node or command that opens the sheet named by the cell; refused while a call-list
// message is on show.
void CallSheetCase(CellFrame& f) {
    if (!Enter(f)) return;
    const std::optional<std::string>& sheet_ref = f.Capsule.Cell->Name;
    if (!sheet_ref || sheet_ref->empty() || IsCallListMessageShown()) return;
    CellHost& host = TheCellHost();
    host.MarkMemoRepost();
    host.ShowSheet(*sheet_ref);
    host.RestorePendingPaneLayout();
}

// The icon of an item of the radio's menu. The menu-operation record holds no icon bytes in
// this model (its kind is not coded), so the icon-enable byte reads clear: "---".
void MenuIcon(CellFrame& f) {
    f.Capsule.Text = "---";
    SetFontColour(f, clSilver);
}

}  // namespace

void RegisterMenuCases() {
    RegisterCellCase(CL_Menu_File_New, &HostCommand<&CellHost::NewDocument>);
    RegisterCellCase(CL_Menu_File_Open, &HostCommand<&CellHost::OpenDocumentDialog>);
    RegisterCellCase(CL_Menu_File_Save, &FileSave);
    RegisterCellCase(CL_Menu_File_SaveAs, &HostCommand<&CellHost::SaveDocumentAsDialog>);
    RegisterCellCase(CL_Menu_File_AutoSave, &HostCommand<&CellHost::ShowAutoSaveList>);
    RegisterCellCase(CL_Menu_File_Print_Current, &PrintCurrent);
    RegisterCellCase(CL_Menu_File_Print_All, &HostCommand<&CellHost::PrintTreeSheets>);
    RegisterCellCase(CL_Menu_File_Import_LangPack, &HostCommand<&CellHost::ImportCustomDisplay>);
    RegisterCellCase(CL_Menu_File_Export_LangPack, &HostCommand<&CellHost::ExportCustomDisplay>);
    RegisterCellCase(CL_Menu_File_Import_CallList, &HostCommand<&CellHost::ImportCallList>);
    RegisterCellCase(CL_Menu_File_Export_CallList, &HostCommand<&CellHost::ExportCallList>);
    RegisterCellCase(CL_Menu_File_Recent, &RecentFile);
    RegisterCellCase(CL_Menu_File_Exit, &FileExit);
    RegisterCellCase(CL_Menu_Edit_Top, &EditTop);
    RegisterCellCase(CL_Menu_View_MchWin, &ViewMchWin);
    RegisterCellCase(CL_Menu_View_HelpWin, &ViewPane<kHelpPane>);
    RegisterCellCase(CL_Menu_View_MemoWin, &ViewPane<kMemoPane>);
    RegisterCellCase(CL_Menu_View_FontSize, &FontSize);
    RegisterCellCase(CL_Menu_View_Type, &ViewType);
    RegisterCellCase(CL_Menu_View_ToolBar, &ViewToolBar);
    RegisterCellCase(CL_Menu_Port_Com, &PortCom);
    RegisterCellCase(CL_Menu_Port_Usb, &PortUsb);
    RegisterCellCase(CL_Menu_Port_ComList0, &PortList<0>);
    RegisterCellCase(CL_Menu_Port_ComList1, &PortList<1>);
    RegisterCellCase(CL_Menu_Port_ComList2, &PortList<2>);
    RegisterCellCase(CL_Menu_Port_SpeedHigh, &PortSpeedHigh);
    RegisterCellCase(CL_Menu_Clone_Read, &HostCommand<&CellHost::StartCloneRead>);
    RegisterCellCase(CL_Menu_Clone_Write, &HostCommand<&CellHost::StartCloneWrite>);
    RegisterCellCase(CL_Menu_Clone_Info, &HostCommand<&CellHost::ReadCloneInfo>);
    RegisterCellCase(CL_Menu_Ad_Read, &AdjustRead);
    RegisterCellCase(CL_Menu_View_Ad, &ViewAdjust);
    RegisterCellCase(CL_Menu_View_Ad_Update, &ViewAdjustUpdate);
    RegisterCellCase(CL_Model_Lmr, &ModelItem<0>);
    RegisterCellCase(CL_Model_Pmr, &ModelItem<1>);
    RegisterCellCase(CL_Menu_Model_Option, &ModelOption);
    RegisterCellCase(CL_Menu_KeyLoad, &KeyLoad);
    RegisterCellCase(CL_Help_Contents, &HelpContents);
    RegisterCellCase(CL_Help_Popup, &HelpPopup);
    RegisterCellCase(CL_Help_About, &HelpAbout);
    RegisterCellCase(CL_Menu_Lang, &Language);
    RegisterCellCase(CallSheet, &CallSheetCase);
    RegisterCellCase(CL_Menu_Icon, &MenuIcon);
}

}  // namespace cells
