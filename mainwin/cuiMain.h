// The main controller's common base: it owns the edited memory image and its companion images,
// the main window's menu, tool bar, settings tree, current sheet and status bar, the clone
// manager, the option cache, the segment character and the channel clipboard. It is the host
// that the lower layers call upwards through (DocumentHost, CellHost, SheetHost, ToolHost).
//
// The model-specific class (indMain) derives from it; exactly one instance exists, built by
// main() before the main form and destroyed after the message loop (TheMain()).
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cellhost.h"
#include "common/cmcEeprom.h"
#include "common/cmcTick.h"
#include "common/fontcolor.h"
#include "image/addressranges.h"
#include "image/clipch.h"
#include "image/document.h"
#include "mainwin/resourcepictures.h"
#include "sheets/sheethost.h"
#include "tools/toolhost.h"

class QComboBox;
class QDialog;
class QPlainTextEdit;
class QLineEdit;
class QPainter;
class QTreeWidgetItem;
class SmallDialog;
class cmcTask;
class cmcKpdFile;
class CellUiPort;
class RowCommandHost;
class cmcFCache;
class cmcGTex;
class cmcGLang;
class cuiMenu;
class cuiSheet;
class cuiToolBar;
class cuiTree;
class indCloneMan;
class Segchar;
class TCustomImageList;
class TPanel;
class cuiHtmlHelp;
class TSplitter;
class TStatusBar;
struct cmcEvRec;
struct dst_CDrv_Result;

// A remembered grid position of a closed sheet: the key part of its sheet reference names it;
// the whole reference is kept so that the sheet can be opened again from the record.
struct SheetPositionRecord {
    std::string key;
    std::string sheet_ref;
    int col = 0, row = 0, left_col = 0, top_row = 0;
};

// The settings tree of the main window: the tree of cells with the bank and menu-category
// node updates (events 83 to 86).
class iuiTree;

// CellHost and ToolHost both name DocumentFileName: the cells mean the name with the untitled
// default (GetDocumentFileName), the tools the stored path (empty when untitled).
class CellHostNames : public CellHost {
public:
    std::string DocumentFileName() const final { return CellsDocumentFileName(); }

protected:
    virtual std::string CellsDocumentFileName() const = 0;
};

class ToolHostNames : public ToolHost {
public:
    std::string DocumentFileName() const final { return ToolsDocumentFileName(); }

protected:
    virtual std::string ToolsDocumentFileName() const = 0;
};

class cuiMain : public DocumentHost, public CellHostNames, public SheetHost, public ToolHostNames {
public:
    static constexpr int kDocumentSize = 154380;
    static constexpr int kExtendedSize = 12000;
    static constexpr int kExtendedPlace = 137836;
    static constexpr int kViewTypeByte = 106619;

    // Opens the program's text table and language list (the global ones, TheGTex and TheGLang)
    // from `program_folder` (empty: the program file's folder), selects the language and builds
    // everything but the window.
    cuiMain(const std::string& program_code, int image_size, const std::string& program_folder = {});
    ~cuiMain() override;
    cuiMain(const cuiMain&) = delete;
    cuiMain& operator=(const cuiMain&) = delete;

    // ---- Overridable operations ----
    virtual void InitModelInfo();
    // Builds the window on `form` (which must be a QMainWindow: its menu bar takes the menu).
    virtual void BuildUi(QWidget* form, TCustomImageList* tree_images, TCustomImageList* bar_images);
    void RebuildTree() override;
    int CheckCloneHeader(const cmcEeprom& image, bool full) const override;
    bool IsNewerDataLocked(const cmcEeprom&) const override { return false; }
    virtual void ApplyImageOptions(cmcEeprom&) {}
    void ConvertImageForFile(cmcEeprom&, int) override {}
    virtual void ConvertImage(cmcEeprom&, int /*direction*/, int /*for_radio*/) {}
    virtual void PrepareWriteImage(cmcEeprom&) {}
    virtual void CheckWarnings(int* errors, int* warnings);
    std::unique_ptr<cuiSheet> CreateSheet(QWidget* owner, const std::string& sheet_ref) override;
    virtual void LoadInitialImages(int model_index);
    virtual bool MatchModel(int model_code, int sub_code, int* error);
    virtual CloneAddressRanges NewAddressRanges(int kind);
    virtual void OnKey(int) {}
    virtual void LayoutStatusBar() {}
    virtual void DrawStatusPanel(QPainter& painter, int panel, const QRect& rect);
    // The model-specific pane layout: arranges the right area for the view flags; records the
    // pane sizes of a layout mode (0: only fills the missing ones); docks the side panes again
    // when the model asks for it while a sheet is shown.
    virtual void SelectPaneLayout() {}
    virtual void RememberPaneSizes(int /*mode*/) {}
    virtual void RedockSidePanes() {}

    // ---- Image services ----
    void CopyReceivedImage(cmcEeprom* target, const cmcEeprom* source);
    void InsertExtendedImage(cmcEeprom& image);
    void LoadCallListToneFields(cmcEeprom& image) override;
    void StoreCallListToneFields(cmcEeprom& image) override;
    virtual void PrepareNewImage(cmcEeprom&) {}

    // ---- Documents (start-up half) ----
    // Reads an initial clone file; a file that cannot be read is reported and ends start-up
    // (InitialFileError is thrown to main(), which leaves with status 1).
    void LoadInitialFile(const std::string& path, cmcEeprom& image, int range_kind);
    // The document from the default image, as at start-up and New.
    void StartUpImages();
    std::string GetDocumentFileName() const;
    void SetDocumentFileName(const std::string& name);
    bool IsUntitled() const override { return document_file_name_.empty(); }
    bool IsModified();
    void MarkModified();
    void TakeCompareCopy();
    void UpdateCaption() override;

    // ---- Documents (mainwin/documents.cpp) ----
    // Commits open editors, then asks to save a modified document ("GI_Mess_Confirm_WriteAnother"
    // with `save_as`, else "GI_Mess_Confirm_WriteFile"); Yes saves (Save As when untitled or
    // `save_as`) and a failed save answers kIdCancel. kIdYes without asking when not modified.
    int AskSaveChanges(bool save_as);
    // The document operations: 0 done, 1 cancelled, refused or failed (New always answers 1).
    int NewDocumentOp();
    int OpenDocumentDialogOp();
    int OpenDocumentOp(const std::string& path, bool as_untitled);
    int SaveDocumentAsDialogOp();
    int SaveDocumentOp(const std::string& path);
    // The memo companion ("<name>.mem") of an opened clone file taken as the memo file, and the
    // memo file copied beside a saved one; each refuses what is not a notes file with a message.
    void TakeMemoCompanion(const std::string& companion);
    void WriteMemoCompanion(const std::string& memo, const std::string& companion);
    // The auto-save copy of the document after a clone read (0) or write (1): "<ESN>.kpx" in the
    // auto-save folder; nothing without an ESN.
    void AutoSaveImage(int after_write);
    // The configured auto-save folder when it exists; else (after a warning when one was set)
    // the default folder under the user's documents, made user-only and stored.
    void EnsureAutoSaveFolder();
    // The comment of a clone file from the document's two text lines: `field` bytes of each;
    // bytes outside 32..126 become `other_high` (0x7F and above) or a space.
    std::string DocumentComment(int field, char other_high) const;
    // The high nibble of the image's view-type byte := the "ViewType" setting.
    void SetViewTypeNibble(cmcEeprom& image) const;
    // Document and second image from the default image, as at start-up and New: the extended
    // image inserted, prepared, the view type set, both packed.
    void DocumentFromDefault();
    // A clone-file reader or writer of the document's kind bound to `image`: the model's codes,
    // MapRev 3 and 32-bit addresses when writing, MapRev below 4 and the model match when reading.
    void SetUpCloneFile(cmcKpdFile& file, cmcEeprom* image);
    // The auto-save list window (joined to the list window at merge).
    void ShowAutoSaveList() override;
    // The cells' document commands.
    void NewDocument() override { NewDocumentOp(); }
    void OpenDocumentDialog() override { OpenDocumentDialogOp(); }
    void OpenDocument(const std::string& path) override { OpenDocumentOp(path, false); }
    void SaveDocument(const std::string& path) override { SaveDocumentOp(path); }
    void SaveDocumentAsDialog() override { SaveDocumentAsDialogOp(); }
    // The check of profiles a save would drop (the model answers it): true goes on.
    virtual bool ConfirmProfilesDropped(bool /*save*/) { return true; }

    // ---- Repeater-list and key files (mainwin/repeatercmds.cpp) ----
    // The commands of the repeater-settings and key-load windows, on the bank of the sheet on
    // show: 1 when the dialog was cancelled (or the file failed), else 0.
    int OpenRepeaterFileOp(int list_kind);
    int SaveRepeaterFileOp(int list_kind);
    int OpenKeyFileOp();
    int SaveKeyFileOp();
    // The tool windows' file commands (ToolHost).
    void OpenRepeaterFile(int list_kind) override { OpenRepeaterFileOp(list_kind); }
    void SaveRepeaterFile(int list_kind) override { SaveRepeaterFileOp(list_kind); }
    void OpenKeyFile() override { OpenKeyFileOp(); }
    void SaveKeyFile() override { SaveKeyFileOp(); }
    // The tool windows the cells open (CellHost); each frees itself when its form closes.
    void ShowRepeaterSetWindow(const cmcCellCapsule& capsule, int list_kind) override;
    void ShowModelImageWindow(const cmcCellCapsule& capsule) override;
    void ShowKeyLoadWindow(const cmcCellCapsule& capsule) override;
    std::string GetRepeaterFileName() const;
    void SetRepeaterFileName(const std::string& path) { RepeaterFileName = path; }
    std::string GetKeyFileName() const;
    int ReadRepeaterFile(const std::string& path, int list_kind);
    int WriteRepeaterFile(const std::string& path, int list_kind);
    int ReadKeyFile(const std::string&) { return 0; }
    int WriteKeyFile(const std::string&) { return 0; }
    std::string RepeaterFileName;
    std::string MemoCompanionName;  // the memo companion of the file saved last
    std::string KeyFileName;  // never set in this model

    // ---- Window ----
    void OnFormShow() { UpdateCaption(); }
    // The close query: false refuses the close.
    bool OnFormCloseQuery();
    // The next close query asks nothing and refuses nothing (an end asked for by a logout or
    // a kill): the document's changes are not saved, the settings are.
    void EndWithoutQuestion() { end_without_question_ = true; }
    void OnFormClose();
    void OnAppActivate() { AppInactive = 0; }
    void OnAppDeactivate() { AppInactive = 1; }
    void ToggleToolBar() override;
    // Adds a panel at the end and moves the panels from `position` on one place on; returns
    // the number of panels moved.
    static int InsertStatusPanel(TStatusBar& bar, int position);
    // Event 4: colours and text of the first status panel.
    void SetStatus(TColor text_color, TColor back_color, const std::string& text);

    // ---- Sheets, periodic task, warning check ----
    void ShowSheet(const std::string& sheet_ref) override;
    void CloseSheet();
    bool FindSheetPosition(const std::string& key, int* col, int* row, int* left_col, int* top_row) const override;
    void ReopenSheet();
    void OnTaskTick();
    void ScheduleWarningCheck() override;
    void CloseCellEditors() override;
    // Parses `text` into `cell` and runs the cell engine once; files the cell's name under
    // errors (answer flag 8) or warnings (flag 4).
    virtual void EvaluateCheckCell(cmcCellObj& cell, const std::string& text, int index, std::vector<std::string>& errors,
                           std::vector<std::string>& warnings, int* error_count, int* warning_count);

    // ---- Tree ----
    static int RemoveTreeNodesWithFlag(cuiTree& tree, int flag);
    void OnTreeChange();
    void OnTreeKey(int key);

    // ---- Events ----
    void OnEvent(const cmcEvRec& event);

    // ---- Port and password dialogs (mainwin/maindialogs.cpp) ----
    // The modal port-selection dialog: 0 a number field, 1 an editable list of the port
    // numbers, 2 a fixed list of the ports with their names. Only a valid OK sets "ComPort".
    void ShowComPortDialog(int form) override;
    void ShowComPortOptions() { ShowComPortDialog(0); }
    void OnComPortOk();
    void OnComPortCancel();
    void OnComPortDropDown();
    void OnComPortNameDropDown();
    // The clone password a radio asks for: OK sets PasswordGiven, the clone manager's
    // password-given flag and the view state's ClonePasswordText; Cancel empties the text.
    void AskClonePassword();
    void OnClonePasswordOk();
    void OnClonePasswordCancel();
    // The clone password kept in the image: both fields start with the bytes up to the first
    // zero; the result is left in RdWrPasswordResult and RdWrPasswordGiven.
    void AskRdWrPasswordDialog(const std::array<uint8_t, 17>& initial);
    std::optional<std::array<uint8_t, 16>> AskRdWrPassword(const std::array<uint8_t, 17>& current) override;
    void OnRdWrPasswordOk();
    void OnRdWrPasswordCancel();
    // The remembered adjust-read and trunk-network passwords: no dialog when none is
    // remembered or it was accepted before.
    void AskAdjustReadPassword();
    void OnAdjustReadPasswordOk();
    void OnAdjustReadPasswordCancel();
    void AskTrunkNetworkPassword();
    void OnTrunkPasswordOk();
    void OnTrunkPasswordCancel();
    // The tree's trunk-network check: a node with Flag8 asks for the password once per run.
    void CheckTrunkNetworkAccess() override;

    // ---- Clone roads (mainwin/cloneroads.cpp) ----
    // The commands: each does nothing while the clone manager runs a job. The read asks to
    // save a modified document first; the adjust read asks its password and caution first.
    void StartCloneRead() override;
    void StartCloneWrite() override;
    void ReadCloneInfo() override;
    void StartAdjustRead() override;
    // Completions of the model-information jobs of a read (or adjust read) and of a write.
    virtual void OnReadModelInfo(dst_CDrv_Result* job);
    virtual void OnWriteModelInfo(dst_CDrv_Result* job);
    void OnCloneReadDone(dst_CDrv_Result* job);
    void OnCloneWriteDone(dst_CDrv_Result* job);
    void OnCloneInfoRead(dst_CDrv_Result* job);
    // The clone manager's hooks (bound by the constructor): the model-information reply is
    // checked and kept; a received image is checked for header, maker marks and newer data.
    void DecodeModelInfo(dst_CDrv_Result* job);
    void CheckReceivedImage(dst_CDrv_Result* job);
    // The last address to read: the reply's four hexadecimal digits at 55..58, rounded up to
    // the end of a block of the reply's block size (byte 102; a size of 0 leaves it).
    int EndAddressFromInfo() const { return EndAddressOf(ModelInfoReply); }
    static int EndAddressOf(const std::array<uint8_t, kModelInfoSize>& info);
    static bool AcceptMapRev(int map_rev) { return map_rev < 4; }
    // The picture variant of the connected radio (the model answers from its reply).
    virtual int ModelVariantFromInfo() const { return 2; }
    // Starts the adjustment after an adjust read (the model enters its adjustment mode).
    virtual void StartAdjustment() {}
    // The adjust read of the factory-adjust mode: no image is read; the model sends the mode
    // command at once and enters its adjustment mode.
    virtual void EnterFactoryAdjustMode() {}
    // Binds the two hooks to the clone manager.
    void BindCloneHooks();
    // The running job's address ranges: from the start of a read or write to its completion.
    std::optional<CloneAddressRanges> JobRanges;
    // The reply's model and sub code, high byte first each.
    std::array<uint8_t, 4> ModelInfoCodes{};

    // ---- DocumentHost ----
    cmcEeprom& DocumentImage() override { return Document; }
    cmcEeprom& SecondImage() override { return Second; }
    const cmcEeprom& DefaultImage() const override { return Default; }
    int ModelType() const override;
    int ViewType() const override;
    uint32_t ModelOptionWord() const override;
    const std::array<uint8_t, kModelInfoSize>& ModelInfo() const override { return ModelInfoReply; }
    std::string RadioEsnText() const override { return FormatRadioEsn(); }
    std::string RadioCpuSumText() const override { return FormatRadioCpuSum(); }
    uint32_t RadioSerial() const override;
    AltModelState& AltModelFlags() override { return alt_model_; }
    std::string& RadioName() override { return radio_name_; }
    bool PlainFileSwitch() const override { return plain_file_switch_; }
    bool OwnIdOverwrite() const override;
    AdjustState& Adjust() override { return adjust_; }
    MainWindowRefs RegisteredWindows() const override;

    // ---- CellHost ----
    void RestartWarningCountdown() override { ScheduleWarningCheck(); }
    void RefreshModifiedState() override { IsModified(); }
    CellTreeNode SelectedTreeNode() const override;
    std::vector<CellTreeNode> TreeChildren(CellTreeNode node) const override;
    std::string TreeNodeText(CellTreeNode node) const override;
    int TreeNodeImageIndex(CellTreeNode node) const override;
    int TreeNodeOverlayIndex(CellTreeNode node) const override;
    bool TreeNodeExpanded(CellTreeNode node) const override;
    void SelectTreeNode(CellTreeNode node) override;
    void FocusCurrentGrid() override;
    datClipCh* DocumentClipboard() override { return &clipboard_; }
    const SegFontGeometry* SegmentFontGeometry() const override;
    std::string CellsDocumentFileName() const override { return GetDocumentFileName(); }
    void ImportCustomDisplay() override;
    void ExportCustomDisplay() override;
    void ImportCallList() override;
    void ExportCallList() override;
    void CloseMainForm() override;
    intptr_t MainMenuIdentity() const override { return reinterpret_cast<intptr_t>(Menu.get()); }
    // The commands' questions and marks: the current sheet's printability, the sub-items of the
    // main menu's Edit item, the exit asked from the menu, the memo key posted again, and the
    // help-pane layout restore (no command of this program leaves one pending).
    bool IsCurrentSheetPrintable() const override;
    int EditTopSubItemCount() const override;
    void MarkExitFromMenu() override { ExitFromMenu = 1; }
    void MarkMemoRepost() override;
    void RestorePendingPaneLayout() override {}
    // The ringer-program window has no content in this model: no window is made.
    void ShowRingerWindow(const cmcCellCapsule&, const std::string&) override {}
    int ExitFromMenu = 0;  // the exit command of the File menu closes the main form
    void CloseMainSheet() override { CloseSheet(); }
    void ResetColWidths() override;
    bool KeptSheetShown() const override { return kept_sheet_shown_; }
    CellAutoSaveList* AutoSaveList() override;
    // The security-setting edit switch: switching on asks the caution first; a change rebuilds
    // the settings tree (its security pages follow the switch).
    int SecurityEdit() const override { return SecurityEditOn; }
    void SetSecurityEdit(int on) override;
    bool RoamEditOn() const override { return RoamEdit != 0; }
    void SetRoamEdit(bool on) override;

    // ---- SheetHost ----
    void FocusSettingsTree() override;
    bool SavedSheetPosition(const std::string& sheet_ref, int* col, int* row, int* left_col, int* top_row) const override;
    void SaveSheetPosition(const std::string& sheet_ref, int col, int row, int left_col, int top_row) override;
    bool SetMemoCell(int cell_id) override;
    void ShowOrHideMchWindow(int b) override;
    bool MakerMode() const override { return MakerModeOn != 0; }
    // The page trees show the 48-pixel tree pictures once they are loaded.
    TCustomImageList* TreeImages() const override { return large_tree_images_ ? large_tree_images_ : tree_images_; }

    // ---- ToolHost ----
    void SetOptionFlags(const ModelOptionFlags& flags) override { Options = flags; }
    std::string ToolsDocumentFileName() const override { return document_file_name_; }
    std::string LastFolder() const override { return last_folder_; }
    // The sheet name whose showing KeptSheetShown reports (empty: none).
    std::string KeptSheetName;
    void SetLastFolder(const std::string& folder) override { last_folder_ = folder; }
    void SetTrunkAccess(int access) override { TrunkAccess = access; }
    // The tool bar's pictures; the print preview's page buttons use 13..17.
    TCustomImageList* ToolBarImages() override { return bar_images_; }
    // The docked-pane layout (indMain's pane layout answers these).
    void ArrangeDockedPanes() override {}
    void DockPanesAtSide() override {}
    void SaveDockedPaneBounds() override {}
    bool SaveBoundsOnPaneClose() const override { return false; }
    void RecordDockedPaneSizes() override {}
    void ClearPaneArrangement() override {}
    // ---- Tool windows (ToolHost) ----
    // Packs the document (its unpacked areas were written back).
    void PackImage() override;
    // Whether the sheet shown last wants the side panes (the key-load window's give-back).
    bool HelpPaneWanted() const override;
    // Keeps the layout for the next sheet that shows the panes, unless one is still unused.
    void HandOverPaneLayout(const BottomPaneLayout& layout) override;
    // The bottom-pane layout a key-load window handed over, applied by the next sheet that
    // shows the panes.
    std::optional<BottomPaneLayout> PaneHandOver;

    // ---- ToolHost: documents and the language switch ----
    // Opens a clone file as the document (untitled: without a name) through OpenDocumentOp.
    // 0 opened, 1 not.
    int OpenDocument(const std::string& path, bool untitled) override;
    // The language switch's steps (ScheduleWarningCheck, UpdateCaption and CloseMainSheet
    // answer the tool host's steps of the same names).
    void SelectLanguage(int language) override;
    void RenewOptionCache() override;
    void RebuildMainMenu() override;
    void SetReopenFlag() override { ReopenFlag = 1; }
    // Switches the running program to the "Language" setting's language.
    void ReloadLanguage();
    // The language dialog (CellHost).
    void ShowLanguageDialog(const cmcCellCapsule& capsule) override;

    // ---- Help (CellHost) ----
    void ShowContextHelp(const std::string& help_file, int topic) override;
    void ShowHelpPagePopup(const std::string& help_file, const std::string& page) override;
    void ShowHelpContents(const std::string& help_file) override;

    // ---- Pictures, About box, debug compare (mainwin/mainpictures.cpp, mainwin/aboutbox.cpp) ----
    // Loads the program's pictures (the main form does it before BuildUi).
    void LoadResourcePictures();
    const ResourcePictures& Pictures() const { return pictures_; }
    // A picture by name for the cells (CellHost).
    QImage Picture(std::string_view name) const override;
    // Event 3: the modal About box; its typed characters go to OnKey.
    void ShowAbout();
    // The key-sequence position of the model's key watch goes back to the start (the About
    // box opens).
    virtual void ResetMakerKeyPosition() {}
    // Event 7: the modal window listing the bytes changed since the last compare; the debug
    // copy then takes the document.
    void ShowDebugCompare();
    // The common-dialog size history has no counterpart here: nothing is removed.
    bool RemoveDialogSizeHistoryEntry() { return false; }
    QPointer<QDialog> AboutForm;
    QPointer<QDialog> DebugCompareForm;

    // The connected radio's ESN and CPU checksum texts from the model information.
    std::string FormatRadioEsn() const;
    std::string FormatRadioCpuSum() const;

    // ---- Fields ----
    int ImageSize = 0;
    int ModelCode = 0;
    int SubCode = 0;
    int AltModelCode = 0;
    int EndAddress = 0;
    int BlockSize = 16;
    bool ModelInfoReceived = false;
    std::array<uint8_t, kModelInfoSize> ModelInfoReply{};
    ModelOptionFlags Options;

    cmcEeprom Document, Second, Default, Extended, CompareCopy, DebugCopy;
    int Modified = 0;
    int Pristine = 1;
    int MakerModeOn = 0;
    int FactoryAdjustOn = 0;  // the factory-adjust mode (adjust read without model information)
    int SecurityEditOn = 0;
    int AdjustDataShown = 0;
    int TrunkAccess = 0;
    int FocusInSheet = 0;
    // The editing switch of the roaming settings (the security switch is SecurityEditOn).
    int RoamEdit = 0;
    // The dialog shown and its fields, while one is shown (for the button handlers).
    QPointer<SmallDialog> DialogForm;
    QPointer<QLineEdit> DialogEdit, DialogEdit2;
    QPointer<QComboBox> DialogCombo;
    int ComPortForm = 0;
    // Password results: the clone road goes ahead, the read/write password (zero-padded) and
    // whether it was confirmed, the adjust read and the trunk-network settings are open.
    int PasswordGiven = 0;
    std::array<uint8_t, 17> RdWrPasswordResult{};
    int RdWrPasswordGiven = 0;
    int& AdjustReadAccess = AdjustSheet().AdjustReadUnlocked;  // shared with the password cell
    int TrunkPasswordAccepted = 0;
    int TrunkPasswordAsked = 0;
    int AppInactive = 0;
    uint8_t ReopenFlag = 0;

    QPointer<QWidget> MainForm;
    QPointer<TPanel> TreePanel, ClientPanel, UpperPanel, MiddlePanel, LowerPanel, LowerClientPanel, LowerRightPanel;
    QPointer<TSplitter> TreeSplitter;
    QPointer<TStatusBar> StatusBar;
    TColor StatusTextColor = clWindowText;
    TColor StatusBackColor = clBtnFace;
    std::string StatusText;

    std::unique_ptr<cuiMenu> Menu;
    std::unique_ptr<iuiTree> Tree;
    std::unique_ptr<cuiToolBar> ToolBar;
    std::unique_ptr<cuiSheet> CurrentSheet;
    std::unique_ptr<cmcTick> WarningTick;
    // The help viewer and the context-help pop-up, from start-up to exit.
    std::unique_ptr<cuiHtmlHelp> HtmlHelp;
    std::list<SheetPositionRecord> SheetPositions;
    cmcTask* ControllerTask = nullptr;

    cmcGTex& Texts();
    indCloneMan* CloneManager() const { return clone_man_.get(); }
    const std::string& ProgramFolder() const { return program_folder_; }

protected:
    // Deletes a closed sheet once control is back in the event loop (it may be closed from
    // inside one of its own handlers).
    void DisposeSheet(std::unique_ptr<cuiSheet> sheet);
    // Gives the bottom pane and the memo pane the handed-over layout, once.
    void ApplyPaneHandOver();
    // The panes of the client area, until the docked-pane layout arranges them: the sheet
    // pane fills the area.
    void ArrangeSheetPaneAlone();

    std::string program_code_;
    std::string program_folder_;
    std::unique_ptr<cmcFCache> option_cache_;
    cmcFCache* previous_cache_ = nullptr;
    std::unique_ptr<Segchar> segchar_;
    std::unique_ptr<indCloneMan> clone_man_;
    datClipCh clipboard_;
    std::string last_folder_;
    std::string document_file_name_;
    std::string radio_name_;
    AltModelState alt_model_;
    AdjustState adjust_;
    bool plain_file_switch_ = false;
    bool kept_sheet_shown_ = false;
    bool end_without_question_ = false;
    TCustomImageList* tree_images_ = nullptr;
    TCustomImageList* bar_images_ = nullptr;
    ResourcePictures pictures_;
    TCustomImageList* large_tree_images_ = nullptr;
    QPointer<QWidget> separator_;
    std::vector<QPointer<QObject>> disposals_;
    // The hosts and ports in place before this controller, put back by its destructor.
    DocumentHost* previous_document_host_ = nullptr;
    CellHost* previous_cell_host_ = nullptr;
    SheetHost* previous_sheet_host_ = nullptr;
    ToolHost* previous_tool_host_ = nullptr;
    RowCommandHost* previous_row_host_ = nullptr;
    CellUiPort* previous_port_ = nullptr;
};

// The sheet keys that want neither the help pane nor the memo pane.
bool IsPaneLessSheetKey(std::string_view key);

// The debug compare's lines: "AAAAAAAA : dd -> DD" for every address whose byte differs
// (the debug copy's byte, then the document's), or "Not match size !" for images of different
// sizes.
std::vector<std::string> DebugCompareLines(const cmcEeprom& debug_copy, const cmcEeprom& document);

// What LoadInitialFile throws after its message: start-up ends with status 1.
struct InitialFileError {
    std::string path;
};
