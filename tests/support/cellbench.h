// The shared bench of the cell tests: everything the cells reach, put in place for the
// lifetime of one CellBench and restored afterwards:
//   - a FakeDocument (the document host with real document-size images),
//   - a text table on lines the test gives (cmcGTex::UseLines), "#End_Of_Ovl" added,
//   - an event hub that records every event it delivers,
//   - a settings store on temporary places (its run-time view state is Environ()->View),
//   - ScriptedMessageBoxes,
//   - a fake UI port and a fake host that record each request and answer from a script,
//   - helpers to parse definitions and make capsules with or without a grid,
// and a recording canvas to hand to a capsule while a cell is drawn.
//
// Later cell tests that need more of the port or the host add a virtual with a default to
// CellUiPort/CellHost and a recording member here.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cellcanvas.h"
#include "cells/cellcapsule.h"
#include "cells/cellhost.h"
#include "cells/cellobj.h"
#include "cells/cellengine.h"
#include "cells/celluiport.h"
#include "cells/fcache.h"
#include "common/cmcGLang.h"
#include "image/clipch.h"
#include "image/datCh.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/messagebox.h"
#include "tests/support/fakedocument.h"

// One event as the hub delivered it.
struct RecordedEvent {
    int code = 0;
    int mode = 0;  // cmcEvRec::Mode
    intptr_t a = 0;
    intptr_t b = 0;
    std::string text;  // the payload as text
    bool operator==(const RecordedEvent&) const = default;
};

// An event hub that records every delivered event through a listener registered first (so it
// is called last, after the listeners of the code under test).
class RecordingEventHub {
public:
    RecordingEventHub();
    ~RecordingEventHub();
    RecordingEventHub(const RecordingEventHub&) = delete;
    RecordingEventHub& operator=(const RecordingEventHub&) = delete;

    cmcEvMan& Hub() { return hub_; }
    const std::vector<RecordedEvent>& Events() const { return events_; }
    // The recorded events of one code.
    std::vector<RecordedEvent> EventsOf(int code) const;
    void Clear() { events_.clear(); }
    // One tick of the hub: delivers what was posted.
    void Tick() { hub_.Tick(); }

private:
    static void OnEvent(void* self, const cmcEvRec& event);
    cmcEvMan hub_;
    cmcEvMan* previous_ = nullptr;
    std::vector<RecordedEvent> events_;
};

// A UI port that records each request, with its own copy of the capsule it was given.
class FakeCellUiPort : public CellUiPort {
public:
    enum class Kind { OptionChooser, RowChooser, BitField, Position, SegmentPattern, SegmentText };
    struct Request {
        Kind kind = Kind::OptionChooser;
        std::shared_ptr<cmcCellCapsule> capsule;  // a copy (CopyFrom) of the caller's capsule
        int start_cell_id = 0;
        int start_index = 0;
        std::string sheet_key;
        std::string param;  // row chooser: the block letter
        int32_t value = 0;  // bit field: the value
        int first = 0, last = 0, kind_arg = 0, draw_style = 0;
        std::string text;  // position editor: the interface text
        uint32_t pattern = 0;
        std::vector<uint8_t> start_bytes;
        bool select_all = false;
        int length = 0;
        std::array<uint16_t, 16> user_glyphs{};
    };

    void OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                           const std::string& sheet_key) override;
    void OpenRowChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                        const std::string& sheet_key, const std::string& param) override;
    void OpenBitFieldEditor(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind,
                            int draw_style) override;
    void OpenPositionEditor(const cmcCellCapsule& capsule, const std::string& text, int kind) override;
    void OpenSegmentPatternEditor(const cmcCellCapsule& capsule, int kind, uint32_t pattern) override;
    void OpenSegmentTextEditor(const cmcCellCapsule& capsule, const std::vector<uint8_t>& start_bytes,
                               bool select_all, int length, const std::array<uint16_t, 16>& user_glyphs) override;
    bool IsShiftHeld() const override { return shift_held; }
    int CursorRowOf(const cmcCellCapsule&) const override { return cursor_row; }

    std::vector<Request> requests;
    bool shift_held = false;
    int cursor_row = -1;

private:
    Request& Add(Kind kind, const cmcCellCapsule& capsule);
};

// A host that counts and records each request and answers from its members.
class FakeCellHost : public CellHost {
public:
    void RestartWarningCountdown() override { ++countdown_restarts; }
    void RefreshModifiedState() override { ++modified_refreshes; }
    void ShowModelImageWindow(const cmcCellCapsule& capsule) override;
    std::optional<std::array<uint8_t, 16>> AskRdWrPassword(const std::array<uint8_t, 17>& current) override;
    CellTreeNode SelectedTreeNode() const override { return selected_node; }
    std::vector<CellTreeNode> TreeChildren(CellTreeNode node) const override;
    std::string TreeNodeText(CellTreeNode node) const override;
    int TreeNodeImageIndex(CellTreeNode node) const override;
    int TreeNodeOverlayIndex(CellTreeNode node) const override;
    bool TreeNodeExpanded(CellTreeNode node) const override;
    void SelectTreeNode(CellTreeNode node) override;
    void FocusCurrentGrid() override { ++grid_focus_requests; }
    datClipCh* DocumentClipboard() override { return clipboard; }
    const SegFontGeometry* SegmentFontGeometry() const override { return segment_geometry ? &*segment_geometry : nullptr; }
    QImage Picture(std::string_view name) const override;
    bool KeptSheetShown() const override { return kept_sheet_shown; }
    void ShowRepeaterSetWindow(const cmcCellCapsule& capsule, int list_kind) override;
    void SetRoamEdit(bool on) override { roam_edits.push_back(on); roam_edit_on = on; }
    bool RoamEditOn() const override { return roam_edit_on; }
    int SelectCellHelp(const cmcCellObj& cell) override;
    int SelectCellHelpAtRow(const cmcCellObj& cell, int cursor_row) override {
        help_rows.push_back(cursor_row);
        return SelectCellHelp(cell);
    }
    void ShowContextHelp(const std::string& help_file, int topic) override;
    void ShowHelpPagePopup(const std::string& help_file, const std::string& page) override {
        help_popups.push_back({help_file, -1, page});
    }

    // The command operations: each appends its name (and argument after a blank) to `commands`.
    void NewDocument() override { Log("NewDocument"); }
    void OpenDocumentDialog() override { Log("OpenDocumentDialog"); }
    void OpenDocument(const std::string& path) override { Log("OpenDocument", path); }
    bool IsUntitled() const override { return untitled; }
    std::string DocumentFileName() const override { return document_file_name; }
    void SaveDocument(const std::string& file_name) override { Log("SaveDocument", file_name); }
    void SaveDocumentAsDialog() override { Log("SaveDocumentAsDialog"); }
    std::string LastFolder() const override { return last_folder; }
    void ShowAutoSaveList() override { Log("ShowAutoSaveList"); }
    bool IsCurrentSheetPrintable() const override { return sheet_printable; }
    void PrintCurrentSheet() override { Log("PrintCurrentSheet"); }
    void PrintTreeSheets() override { Log("PrintTreeSheets"); }
    void ImportCustomDisplay() override { Log("ImportCustomDisplay"); }
    void ExportCustomDisplay() override { Log("ExportCustomDisplay"); }
    void ImportCallList() override { Log("ImportCallList"); }
    void ExportCallList() override { Log("ExportCallList"); }
    void MarkExitFromMenu() override { Log("MarkExitFromMenu"); }
    void CloseMainForm() override { Log("CloseMainForm"); }
    intptr_t MainMenuIdentity() const override { return main_menu; }
    int EditTopSubItemCount() const override { return edit_top_sub_items; }
    void CloseMainSheet() override { Log("CloseMainSheet"); }
    void ResetColWidths() override { Log("ResetColWidths"); }
    void RebuildTree() override { Log("RebuildTree"); }
    void ShowSheet(const std::string& sheet_ref) override { Log("ShowSheet", sheet_ref); }
    void MarkMemoRepost() override { Log("MarkMemoRepost"); }
    void RestorePendingPaneLayout() override { Log("RestorePendingPaneLayout"); }
    void ToggleToolBar() override { Log("ToggleToolBar"); }
    void ShowComPortDialog(int variant) override { Log("ShowComPortDialog", std::to_string(variant)); }
    void StartCloneRead() override { Log("StartCloneRead"); }
    void StartCloneWrite() override { Log("StartCloneWrite"); }
    void ReadCloneInfo() override { Log("ReadCloneInfo"); }
    void StartAdjustRead() override { Log("StartAdjustRead"); }
    void SendAdjustValues() override { Log("SendAdjustValues"); }
    void ChangeModel(int model, bool interactive) override {
        Log("ChangeModel", std::to_string(model) + (interactive ? " interactive" : ""));
    }
    void ShowModelOptions(int model_type) override { Log("ShowModelOptions", std::to_string(model_type)); }
    void ShowKeyLoadWindow(const cmcCellCapsule& capsule) override;
    void ShowLanguageDialog(const cmcCellCapsule& capsule) override;
    void ShowRingerWindow(const cmcCellCapsule& capsule, const std::string& name) override;
    void ShowHelpContents(const std::string& help_file) override { Log("ShowHelpContents", help_file); }
    CellAutoSaveList* AutoSaveList() override { return auto_save_list; }
    int SecurityEdit() const override { return security_edit; }
    // Records each call; the switch takes the value unless `refuse_security_edit` is set.
    void SetSecurityEdit(int on) override {
        security_edit_calls.push_back(on);
        if (!refuse_security_edit) security_edit = on;
    }
    bool MakerMode() const override { return maker_mode; }

    // The adjustment operations: each call is recorded in `adjust_calls`; while
    // `adjust_refused` is set the call is refused as the controller refuses it during a job
    // (counted in `refused_adjust_calls`, nothing done, 0 answered). A command without reply
    // stores its value through the byte; with reply it writes `adjust_reply` there when set.
    int RunAdjustCommand(int code, int value, uint8_t* byte, bool with_reply) override;
    int SendAdjustWordPair(int address, int value) override { return RecordAdjust("WordPair", address, value, false); }
    int SendAdjustWordByte(int address, int value) override { return RecordAdjust("WordByte", address, value, false); }
    int StartBpfSweep(int address) override { return RecordAdjust("BpfSweep", address, 0, false); }
    int StartLevelSearch(int list, int row) override { return RecordAdjust("LevelSearch", list, row, false); }
    int GetAdjustState() const override { return adjust_pending ? 1 : 0; }
    int IsCloneBusy() const override { return clone_busy ? 1 : 0; }

    // A node of the fake settings tree (node ids are 1-based positions in `tree`).
    struct TreeNode {
        CellTreeNode parent = 0;
        std::string text;
        int image_index = -1;
        int overlay_index = -1;
        bool expanded = false;
    };
    // Adds a node under `parent` (0: a root node); returns its id.
    CellTreeNode AddTreeNode(CellTreeNode parent, std::string text, int image_index = -1);

    int countdown_restarts = 0;
    int modified_refreshes = 0;
    int grid_focus_requests = 0;
    std::vector<int> model_image_windows;  // the capsule's cell id of each request (-1 without a cell)
    // The password dialog: each call records the buffer it was given and takes the next answer
    // (none: cancelled; with the script used up it answers none).
    std::vector<std::array<uint8_t, 17>> password_requests;
    std::deque<std::optional<std::array<uint8_t, 16>>> password_answers;
    std::vector<TreeNode> tree;
    CellTreeNode selected_node = 0;
    std::vector<CellTreeNode> selected_nodes;  // every SelectTreeNode call
    datClipCh* clipboard = nullptr;
    std::optional<SegFontGeometry> segment_geometry;
    std::map<std::string, QImage, std::less<>> pictures;
    // Help: the cell id of each SelectCellHelp call, the topic it answers, and each pop-up.
    std::vector<int> help_cells;
    // The cursor row of each SelectCellHelpAtRow call.
    std::vector<int> help_rows;
    int help_topic = 0;
    struct HelpPopup {
        std::string file;
        int topic = 0;
        std::string page;  // ShowHelpPagePopup (topic then -1)
    };
    std::vector<HelpPopup> help_popups;
    // The answer of KeptSheetShown.
    bool kept_sheet_shown = false;
    // Each ShowRepeaterSetWindow call: the capsule's cell id and the list kind.
    struct RepeaterWindowRequest {
        int cell_id = 0;
        int list_kind = 0;
    };
    std::vector<RepeaterWindowRequest> repeater_windows;
    // Each SetRoamEdit call, and the answer of RoamEditOn.
    std::vector<bool> roam_edits;
    bool roam_edit_on = false;

    // Every command operation in call order, e.g. "OpenDocument /a/b.kpd" (see above).
    std::vector<std::string> commands;
    // The answers of the command queries.
    bool untitled = true;
    std::string document_file_name;
    std::string last_folder;
    bool sheet_printable = false;
    intptr_t main_menu = 0;
    int edit_top_sub_items = -1;
    CellAutoSaveList* auto_save_list = nullptr;
    // The security-edit switch, each SetSecurityEdit call, and whether switching is refused.
    int security_edit = 0;
    std::vector<int> security_edit_calls;
    bool refuse_security_edit = false;
    // The answer of MakerMode.
    bool maker_mode = false;
    // Each adjustment call: "Command" (code, value, with_reply), "WordPair"/"WordByte"
    // (address, value), "BpfSweep" (address), "LevelSearch" (list, row).
    struct AdjustCall {
        std::string name;
        int a = 0;
        int b = 0;
        bool with_reply = false;
        bool operator==(const AdjustCall&) const = default;
    };
    std::vector<AdjustCall> adjust_calls;
    bool adjust_refused = false;
    int refused_adjust_calls = 0;
    std::optional<uint8_t> adjust_reply;
    // The answers of GetAdjustState and IsCloneBusy.
    bool adjust_pending = false;
    bool clone_busy = false;

private:
    int RecordAdjust(const char* name, int a, int b, bool with_reply) {
        if (adjust_refused) {
            ++refused_adjust_calls;
            return 0;
        }
        adjust_calls.push_back({name, a, b, with_reply});
        return 1;
    }
    void Log(std::string name, const std::string& argument = {}) {
        commands.push_back(argument.empty() ? std::move(name) : name + " " + argument);
    }
};

// A canvas that records what is drawn on it.
class RecordingCanvas : public CellCanvas {
public:
    enum class Op { FillPolygon, StretchDraw, Draw };
    struct Call {
        Op op = Op::FillPolygon;
        TColor brush = 0;  // the brush colour when it was called
        std::vector<CellPoint> points;
        WinRect rect;
        int x = 0, y = 0;
        QSize picture_size;
    };

    TColor FontColor() const override { return font_color; }
    void SetFontColor(TColor colour) override { font_color = colour; }
    TColor BrushColor() const override { return brush_color; }
    void SetBrushColor(TColor colour) override { brush_color = colour; }
    void FillPolygon(std::span<const CellPoint> points) override;
    void StretchDraw(const WinRect& rect, const QImage& picture) override;
    void Draw(int x, int y, const QImage& picture) override;

    TColor font_color = clWindowText;
    TColor brush_color = clWindow;
    std::vector<Call> calls;
};

// What one engine call answered and caused.
struct CellCall {
    int result = 0;
    std::string text;
    bool warning = false;
    bool error = false;
    int mark_pos = 0;
    TColor font_color = clWindowText;  // the canvas's font colour afterwards (drawn calls)
    int h_align = 0;                   // the cell's alignment afterwards
    int v_align = 0;
    std::vector<RecordingCanvas::Call> shapes;
    std::vector<int> hook_flags;  // each RefreshHook call
    int move_request = 0;
    int move_category = 0;
    int move_cell_id = 0;
    int move_index = 0;
    int next_key = 0;
    int key = 0;      // the capsule's Key afterwards
    int command = 0;  // the capsule's Command afterwards
    std::vector<RecordedEvent> events;
    std::vector<MessageBoxRequest> boxes;
    std::vector<FakeCellUiPort::Request> port_requests;
    int countdown_restarts = 0;
    int modified_refreshes = 0;
    int help_popups = 0;
    // The capsule after the call (for fields not copied above).
    std::shared_ptr<cmcCellCapsule> capsule;

    // The recorded events of one code.
    std::vector<RecordedEvent> EventsOf(int code) const;
};

class CellBench {
public:
    // `text_lines`: the lines of the bench's text table (key lines start with '#'); the shipped
    // table follows them (a test's key wins).
    explicit CellBench(std::vector<std::string> text_lines = {});
    ~CellBench();
    CellBench(const CellBench&) = delete;
    CellBench& operator=(const CellBench&) = delete;

    // Replaces the text table by one on these lines.
    void SetTexts(std::vector<std::string> text_lines);

    // Parses the first definition of `text` into a new cell kept by the bench.
    cmcCellObj& Parse(std::string_view text, cmcCellObj* parent = nullptr, CellLoopCounters* counters = nullptr);
    // A new cell of `cell_id` in the category named `category`, with its index.
    cmcCellObj& ParseCell(int cell_id, int index = 0, std::string_view category = "CT_Null");
    // A new option cell Flex0 for option value `index`.
    cmcCellObj& ParseOption(int index);
    // Parses every definition of a row ('|'-separated) into new cells kept by the bench.
    std::vector<cmcCellObj*> ParseRow(std::string_view text, cmcCellObj* parent = nullptr,
                                      CellLoopCounters* counters = nullptr);

    // A new capsule on the cell: with a grid, Owner and Grid are the bench's grid widget;
    // without, Owner is still the grid widget (a menu's or an evaluation's owner) and Grid is
    // null.
    std::unique_ptr<cmcCellCapsule> MakeCapsule(const cmcCellObj& cell, bool with_grid = true);

    // ---- Document builders ----

    // The model type (0 or 1) in the settings store and the document host together; the
    // model's initial image becomes the default image and the document.
    void SetModelType(int model_type);
    // The radio variant in the settings store and the document host together.
    void SetViewType(int view_type);
    // Inserts n channels at the end of the bank as the controller does for event 29, each
    // edited by `edit` (with its 0-based channel number) and stored. Answers the first one.
    int AddChannels(int bank, int n, const std::function<void(datCh&, int)>& edit = {});
    // Decodes record (kind, index) of the document, lets `edit` change it and stores it.
    void EditRecord(ChKind kind, int index, const std::function<void(datCh&)>& edit);
    // The record (kind, index) of the document as it stands.
    datCh Record(ChKind kind, int index);

    // ---- Event answers ----

    // The answer of an asked event (61..65, 73, 75, 89, 106); none: nobody answers.
    void SetAnswer(int code, intptr_t value, intptr_t value2 = 0);
    void ClearAnswer(int code);
    // The bank sheet of `bank` is open (event 61), or none.
    void OpenBankSheet(int bank) { SetAnswer(61, bank, 0); }
    // Delivers what was posted.
    void Tick() { events.Tick(); }

    // ---- Calls, built as each caller builds its capsule ----

    // Drawing a sheet cell: canvas and rectangle, no grid, notify 0.
    CellCall Draw(const cmcCellObj& cell);
    // A key, or typed text (mode 1 with Key 0), on the sheet's current cell: grid, notify 1.
    CellCall Key(const cmcCellObj& cell, int key);
    CellCall Typed(const cmcCellObj& cell, std::string text);
    // A chooser's pick: mode 2 with the picked cell as the answer capsule's cell.
    CellCall Pick(const cmcCellObj& cell, const cmcCellObj& picked);
    // A command of the pop-up menu on the grid's current cell (rows first..last selected when
    // they differ).
    CellCall RowCommand(const cmcCellObj& cell, int command, int first_row = 0, int last_row = 0);
    // A menu item's state refresh: no grid, notify 0, the answer capsule holding a copy of the
    // focused cell (none: no answer capsule).
    CellCall MenuRefresh(const cmcCellObj& item, const cmcCellObj* focused = nullptr);
    // An option row of a chooser drawn under the cell that opened it.
    CellCall OptionRow(const cmcCellObj& option, const cmcCellObj& opener);
    // Any capsule the test built itself.
    CellCall Run(cmcCellCapsule& capsule, int notify);

    // The active-cell handle of the bench's sheet (one for the bench's lifetime).
    cells::indActiveCell active;
    // The canvas handed to drawn calls; cleared before each.
    RecordingCanvas canvas;
    // The document's channel clipboard, behind the host.
    datClipCh clipboard;
    // Events 29..34, 51..54 and 60 are carried out on the document as the controller does.
    bool apply_list_events = true;

    FakeDocument document;
    std::unique_ptr<indEnviron> settings;  // the settings store, in place as Environ()
    RecordingEventHub events;
    ScriptedMessageBoxes message_boxes;
    FakeCellUiPort port;
    FakeCellHost host;
    std::unique_ptr<QWidget> grid;  // the stand-in grid of capsules made with a grid
    // The option cache, in place as TheFCache(). The row commands' host is the cells' own
    // (CellsRowCommandHost), as in the program.
    std::unique_ptr<cmcFCache> option_cache;
    // A new, empty option cache in place, as the program makes one on a language switch.
    void ResetOptionCache();
    cmcGTex& Texts() { return *texts_; }
    indViewState& View() { return settings->View; }

private:
    static void OnEvent(void* self, const cmcEvRec& event);
    void LoadInitialImage(int model_type);

    std::map<int, std::pair<intptr_t, intptr_t>> answers_;
    QTemporaryDir dir_;
    std::unique_ptr<cmcGLang> lang_;
    cmcGLang* previous_lang_ = nullptr;
    std::unique_ptr<cmcGTex> texts_;
    cmcGTex* previous_texts_ = nullptr;
    indEnviron* previous_environ_ = nullptr;
    CellUiPort* previous_port_ = nullptr;
    CellHost* previous_host_ = nullptr;
    cmcFCache* previous_cache_ = nullptr;
    RowCommandHost* previous_row_host_ = nullptr;
    std::deque<cmcCellObj> cells_;
};
