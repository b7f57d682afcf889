// The programming software's settings store: the first global object built at start and the
// last one freed. It takes the single-instance lock, loads the user's settings in the first
// instance, keeps them as plain fields that every part of the program reads and writes,
// remembers tool-window positions by name, counts open modal windows, holds the run-time
// view state that the main window's panes share, and writes the settings back at exit.
//
// The registry is our settings file (platform/settingsfile.h) with the same key paths, value
// names and types. Settings count only when "BBT" under "Global" holds 753951 and every
// integer value can be read; otherwise the defaults apply and are written at exit. Only the
// first instance loads and saves. No failure of the store is reported: a failed load gives
// the defaults and a failed save is dropped (the old file stays as it was).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmcRecent.h"
#include "platform/instancelock.h"
#include "platform/settingsfile.h"
#include "platform/workarea.h"

// A password that is only ever compared with what the user types. It is kept as a salted,
// iterated SHA-256 hash, never as text: in memory, in the settings file ("00" for an empty
// password, else 96 hexadecimal digits of salt and hash) and nowhere else. Only the first
// eight characters count, as in the password dialogs.
class RememberedPassword {
public:
    static constexpr size_t kSignificantChars = 8;

    bool IsEmpty() const { return empty_; }
    void Clear();
    // Remembers `text` (its first eight characters) under a fresh salt; empty clears.
    void Set(std::string_view text);
    // True when the first eight characters of `typed` are the password's; an empty password
    // matches only an empty text.
    bool Matches(std::string_view typed) const;
    // True when some ending of `typed` (at most eight characters) is the password: the maker
    // word typed in the main window, whatever was typed before it.
    bool MatchesEndOf(std::string_view typed) const;

    // The settings-file form and its reader; false (password unchanged) for text of any
    // other form.
    std::string ToStored() const;
    bool FromStored(std::string_view stored);

    bool operator==(const RememberedPassword&) const = default;

private:
    std::array<uint8_t, 32> Digest(std::string_view text) const;

    bool empty_ = true;
    std::array<uint8_t, 16> salt_{};
    std::array<uint8_t, 32> hash_{};
};

// The remembered position of a tool window (grid values -1 when loaded from the settings).
struct stFormPosition {
    std::string Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int CurCol = 0, CurRow = 0, LeftCol = 0, TopRow = 0;  // the window's grid position
    int WindowState = 0;                                  // 0 normal, 2 maximised
    int Open = 0;                                         // 1 while the window is open
};

// Run-time view state shared by the main window, its panes and the tool windows: never saved,
// all 0, empty or null at start. The pieces of the program name some of these words
// differently; the other names are given in the comments.
struct indViewState {
    // Windows while they exist (each sets its own and clears it when it closes).
    QPointer<QWidget> MainForm;
    QPointer<QWidget> MchWindowForm;     // memory-channel window
    QPointer<QWidget> AdjustWindowForm;  // adjustment window
    QPointer<QWidget> PrintPreviewForm;
    QPointer<QWidget> RepeaterWindowForm;  // repeater-settings window
    QPointer<QWidget> KeyLoadWindowForm;
    QPointer<QWidget> ModelImageWindowForm;  // model-image window
    QPointer<QWidget> AutoSaveListForm;      // the auto-save list window while it runs
    QPointer<QWidget> HelpPane;  // also HelpPaneControl
    QPointer<QWidget> MemoPane;  // also MemoPaneForm
    QPointer<QWidget> PaneHostForm;
    QPointer<QWidget> BorrowedPaneSheetPanel;
    // The main window's shared controls (the slots of the former window-object table).
    QPointer<QWidget> UpperSplitter, LowerSplitter, MemoSplitter;
    QPointer<QWidget> RightArea, SheetPane, ChannelPane, BottomPane, HelpArea, MemoArea;
    QPointer<QWidget> MchCheckBox;
    QPointer<QWidget> MchSheetControl;  // the memory-channel window's sheet control, when it docks
    WinRect MchFloatRect;

    // Sheets.
    int32_t MchSheetShown = 0;     // the main sheet is the memory-channel sheet (ChannelSheetShown,
                                   // ChannelBankSheetShown)
    int32_t LmrSheetShown = 0;     // the main sheet is the LMR channel sheet
    int32_t ProfileSheetMode = 0;  // 0 none, 1 the LMR memory-channel sheet, 2 a profile sheet
    std::string ProfileSheetKey;
    int32_t SheetOpening = 0;     // a sheet is being shown (sheet-being-shown)
    int32_t MchSheetOpening = 0;  // the memory-channel window is showing its sheet
    int32_t MchRebuildMark = 0;
    int32_t MenuClickGuard = 0;
    int32_t AdjustSheetShown = 0;
    // The bank of the channel chooser, set by the zone picks of the channel choosers.
    int32_t ChooserBank = 0;
    // The bank of the menu-category sheet last given one.
    int32_t MenuCateBank = 0;
    // 1 after a command moved a sheet's cursor or a key function was picked: the next painted
    // cell with a cell id runs the help, memo and radio-picture updates and clears it.
    int32_t HelpRefreshPending = 0;
    // A call-list message of the cell engine is on show (the engine then ignores Enter on the
    // cells that open a sheet).
    int32_t CallListMessageShown = 0;

    int32_t WheelDirection = 0;  // last wheel turn over any grid: 0 none, 1 up, 2 down

    // Memory-channel window.
    int32_t MchWinOpen = 0;  // requested and not closed (MchWindowOpen)
    int32_t MchWindowActive = 0;
    int32_t MchDockPending = 0;
    int32_t MchWindowShown = 0;  // shown docked
    int32_t MchUndockedAtStart = 0;
    std::string MchLastProfileKey;

    // Side panes and closing.
    int32_t SidePanesAllowed = 0;
    int32_t HelpUndockedAtStart = 0;
    int32_t HelpPaneDocked = 0;
    int32_t HelpPaneCreated = 0;  // help-pane-opened
    int32_t HelpPopupMode = 0;    // the help command shows the context-help pop-up instead of the pane
    int32_t MemoPaneDocked = 0;
    int32_t MemoPaneCreated = 0;  // memo-pane-opened
    int32_t WindowsClosing = 0;   // the main window closes its tool windows (SideWindowsClosing)
    int32_t CloseCommand = 0;     // the main window's close command arrived
    int32_t HelpIdlePending = 0;  // the help pane's flag read by the main form's idle step
    int32_t AdjustWindowOpen = 0;  // also AdjustWindowOn
    int32_t BottomPaneBorrowed = 0;
    int32_t ListWindowOpen = 0;
    std::array<int32_t, 8> BankConvFlags{};

    // Help.
    std::string HelpPageName;  // the page last selected for a cell (HelpPage)
    int32_t HelpPageFound = 0;  // the last lookup found a page (HelpPageDirty)
    std::string HelpPaneShownPage;  // the page the help pane navigated to last
    std::string MainHelpPage;
    // Where the last context-help pop-up was placed (screen); a floating help pane moves there.
    QPoint PopupHelpPosition;
    int32_t ModelImageHelpMode = 0;
    int32_t ModelImageHelpRow = 0;
    int32_t ModelImageHelpPending = 0;
    std::string ModelImageHelpPage;
    int32_t ModelImageGridRow = 0;
    int32_t ModelImageCursorRow = 0, ModelImageCursorCol = 0;
    // The model-image display cell of the key last activated on the key-display sheet.
    int32_t ModelImageKeyToFocus = 0;
    QPointer<QLabel> ModelImagePicture;

    // Memo.
    std::string MemoFilePath;
    std::string MemoSection;      // the cell label whose note is loaded next (MemoLabelToLoad)
    std::string MemoSectionCopy;  // the cell label whose note event 128 shows (MemoLabelName)
    std::string PrevMemoSection;  // the cell label the shown note is stored under (MemoLabelShown)
    int32_t MemoCellId = 0;       // the focused cell's id; 2930 loads nothing (MemoCellLabel)
    // The cell focused in the main window (MainFocusedCellLabel); the cursor-arrival hook sets it
    // while no list window holds the bottom pane.
    int32_t MemoPendingCellId = 0;
    int32_t MemoLockCell = 0;
    int32_t MemoForceRefresh = 0;
    int32_t MemoWidthLast = 0;

    // Clone.
    std::string ClonePasswordText;  // typed for this run only; never stored, logged or shown
    int32_t AdjustValuesRequested = 0;
};

class indEnviron {
public:
    static constexpr int32_t kValidMarker = 753951;
    static constexpr int kRecentCapacity = 10;

    // Where the store keeps its files (tests point these at a temporary folder).
    struct Places {
        SettingsStore user;
        SettingsStore machine;
        // The folder of the single-instance lock; empty: the folders of the stores the program
        // writes, the user settings file's and the notes store's.
        std::string lock_folder;
    };
    static Places DefaultPlaces();

    indEnviron(const std::string& mutex_name, const std::string& user_key, const std::string& machine_key);
    indEnviron(const std::string& mutex_name, const std::string& user_key, const std::string& machine_key,
               Places places);
    ~indEnviron();
    indEnviron(const indEnviron&) = delete;
    indEnviron& operator=(const indEnviron&) = delete;

    int IsFirstInstance() const { return FirstInstance; }

    // Reads every setting; false when an integer value or a subkey could not be read, the
    // defaults then applied over what was read.
    bool LoadSettings();
    void SetDefaults();
    // Writes every setting in one atomic update of the file; false when it failed. When the
    // load found settings of this program that could not be read, the old file is first kept
    // under `SettingsKeptAs`.
    bool SaveSettings();
    // The save at exit, done once (by the first instance, with valid settings); the destructor
    // does it when nobody did before. False when the settings could not be written.
    bool SaveAtExit();
    // True when the load met a settings file it could not read, so the defaults apply.
    bool SettingsWereReset() const { return settings_reset_; }
    // Where such a file is kept when the settings are next saved ("<file>.bad", ".bad2" ...
    // when taken); empty when it is left as it is (it could not be read at all: a folder, a
    // named pipe, no right to read it), which also means that no save can replace it.
    const std::string& SettingsKeptAs() const { return kept_as_; }
    const std::string& SettingsFilePath() const { return places_.user.FilePath(); }

    // The default main window bounds on the given work area.
    static WinRect DefaultMainBounds(const WinRect& work_area);

    // The saved language index for a language list of `count` languages: an index outside
    // 0..count-1 becomes 0 (kept in Language), so the language chosen at start always exists.
    int32_t LanguageIndexFor(int count);

    // Tool-window positions by window name (case-sensitive).
    stFormPosition* FindFormPosition(const std::string& name);
    void StoreFormPosition(const std::string& name, int left, int top, int width, int height, int cur_col,
                           int cur_row, int left_col, int top_row, int window_state, int open);
    const std::list<stFormPosition>& FormPositions() const { return form_positions_; }

    // Modal windows: 1 opened, anything else closed.
    void CountModalWindow(int open);
    int ModalWindowCount() const { return modal_count_; }
    // Count 0 and counting ended: a later close stores 0, never less.
    void ResetModalWindowCount();

    // Small registry operations, each on its own fresh view of the file. An invalid key path
    // reads as missing and writes nothing.
    int32_t RegReadInteger(SettingsRoot root, const std::string& key_path, const std::string& name) const;
    int RegReadBinary(SettingsRoot root, const std::string& key_path, std::vector<uint8_t>& out,
                      const std::string& name) const;
    void RegWriteString(SettingsRoot root, const std::string& key_path, const std::string& text,
                        const std::string& name) const;
    void RegWriteInteger(SettingsRoot root, const std::string& key_path, int32_t number,
                         const std::string& name) const;
    // Several integers of one key: read from one view of the file, written in one update. A
    // name without a number reads as -1; the file is written only when a value differs.
    std::vector<int32_t> RegReadIntegers(SettingsRoot root, const std::string& key_path,
                                         const std::vector<std::string>& names) const;
    void RegWriteIntegers(SettingsRoot root, const std::string& key_path,
                          const std::vector<std::pair<std::string, int32_t>>& values) const;
    void RegDeleteKey(SettingsRoot root, const std::string& key_path, const std::string& subkey) const;

    const std::string& UserKey() const { return user_key_; }
    const std::string& MachineKey() const { return machine_key_; }

    // ---- Saved settings ----
    // Global
    int32_t BBT = 0;
    std::string AutoSaveFolder;  // "AutoSave Directory"
    int32_t ComPort = 0;
    int32_t ComSpeedHigh = 0;
    std::string CurrentDirectory;
    int32_t MchWinWanted = 0;  // "MCH View"
    int32_t DockFloatCheck = 0;
    int32_t AlignCheck = 0;
    int32_t FloatingCheck = 0;
    int32_t PHelpAlignCheck = 0;
    int32_t PHelpFloatingCheck = 0;
    int32_t HelpPaneOn = 0;  // "PHelp View"
    int32_t MemoPaneOn = 0;  // "Memo View"
    uint8_t OwnIdOverwrite = 0;
    // Recent File List
    cmcRecent RecentFiles{kRecentCapacity};
    // View Option
    int32_t FontSizePercentage = 0;
    int32_t ToolbarVisible = 0;
    int32_t FontSizePrinter = 0;
    int32_t ViewType = 0;
    // Window Position
    int32_t MainLeft = 0, MainTop = 0, MainWidth = 0, MainHeight = 0;
    int32_t SplitterV = 0;
    int32_t DockMemWinTop = 0, DockMemWinLeft = 0, DockMemWinHeight = 0, DockMemWinWidth = 0;
    int32_t DockMchWinTop = 0, DockMchWinLeft = 0, DockMchWinHeight = 0, DockMchWinWidth = 0;
    int32_t DockPHelpWinTop = 0, DockPHelpWinLeft = 0, DockPHelpWinHeight = 0, DockPHelpWinWidth = 0;
    int32_t FloatPHelpWinHeight = 0, FloatPHelpWinWidth = 0;
    int32_t MdlImgWinHeight = 0, MdlImgWinWidth = 0, MdlImgWinSplitHeight = 0, MdlImgWinSplitWidth = 0;
    int32_t S_MemWinHeight = 0, S_MemWinHeightWithMCH = 0, S_MemWinHeightWithHelp = 0,
            S_MemWinHeightWithMCHandHelp = 0;
    int32_t S_MchWinHeight = 0, S_MchWinHeightWithHelp = 0, S_HelpWinHeight = 0, S_HelpWinHeightWithMCH = 0;
    // Setup
    int32_t ModelType = 0;
    int32_t ModelOptionFlags = 0;  // "ModelOptionFlag"
    int32_t ModelOptionInit = 0;
    int32_t Language = 0;
    // Password
    RememberedPassword MakerWord;       // "MakerGondlixMode"; "gondlix" when none is stored
    RememberedPassword AdjustPassword;  // "AdjustMode"
    RememberedPassword TrunkPassword;   // "TrunkNetwork"
    // Read only, from the machine's settings.
    std::string UserName, CompanyName;

    // ---- Run-time state ----
    int FirstInstance = 0;
    indViewState View;

    // The Ports table under the settings key (values "COMn" = a device path, e.g. a
    // /dev/serial/by-id/... link): entries with other names or empty paths are left out.
    static std::map<int, std::string> ReadPortsTable(const SettingsFile& file, const std::string& key);

private:
    // Puts the stored Ports table in force for the serial ports; it is only ever read.
    void LoadPortsTable();
    void TakeInstanceLock();
    const SettingsStore& StoreOf(SettingsRoot root) const;
    static void NormaliseModelOptions(int32_t& flags);
    bool ReadAll(const SettingsFile& file);

    std::string mutex_name_, user_key_, machine_key_;
    Places places_;
    std::unique_ptr<InstanceLock> lock_;
    std::list<stFormPosition> form_positions_;
    int modal_count_ = 0;
    bool modal_counting_ = false;
    bool settings_reset_ = false;   // the load could not read the settings file
    std::string kept_as_;           // where a reset file is kept (empty: left as it is)
    bool keep_bad_copy_ = false;    // the next save first keeps a copy of the old file there
    bool saved_at_exit_ = false;
};

// The maker word that opens the maker mode when no other is stored.
inline constexpr char kDefaultMakerWord[] = "gondlix";
// The program's single-instance name and settings key.
inline constexpr char kAppMutexName[] = "Tesk PS-K7300R (NXDN) APP Exclusive Mutex";
inline constexpr char kAppSettingsKey[] = "Software\\Tesk\\PS-K7300R (NXDN)";

// The global settings store, owned by main() (null before it is built); tests put their own
// in place. Returns the previous one.
indEnviron* Environ();
indEnviron* SetEnviron(indEnviron* environ);
