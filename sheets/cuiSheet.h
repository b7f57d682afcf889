// The sheet engine: the base class of every sheet (settings pages, list sheets, the pick lists
// of the pop-up choosers, the grids of the pop-up editors and tool windows). A sheet reads its
// description from the text table (style line, basic cell, cell lines), builds a grid whose
// every position holds a cell definition, remembers column widths per width group, keeps the
// cursor on selectable cells and keeps the marks of a multi-row selection. Every cell is
// handed to a cell handler for its text, state and edits.
//
// The eighteen overridable operations are virtuals; none is called from the constructor.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cellcapsule.h"
#include "cells/cellhost.h"
#include "cells/cellobj.h"
#include "cells/cellsupport.h"
#include "platform/panel.h"
#include "sheets/cuiGrid.h"
#include "sheets/sheetcanvas.h"
#include "sheets/sheetdesc.h"
#include "sheets/treeicons.h"

class cmcGTex;
class cmcEvMan;
struct cmcEvRec;
class QPaintDevice;
class QImage;
class QMenu;
class QLabel;
class QAction;
class QPlainTextEdit;
class SheetCanvas;
class QtSheetCanvas;
class SheetCellEditor;
class cuiMenu;

// The cell procedure of a sheet: called with the call context of one cell and the notify code.
using SheetCellHandler = std::function<int(cmcCellCapsule& capsule, int notify)>;

// The handler a sheet uses when none is set before Show: the cell engine on the sheet's
// active-cell record.
SheetCellHandler DefaultSheetCellHandler(cells::indActiveCell& active);

class cuiSheet {
public:
    // Sheet flag bits.
    enum : uint8_t { kChooser = 1, kNoPrint = 2, kColSizing = 4, kColorSelectLine = 8 };
    // Selection state bits.
    enum : uint8_t { kSelfMove = 1, kRowSelection = 2, kMouseHeld = 4 };

    cuiSheet(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index, cmcGTex& texts,
             std::string_view key, TCustomImageList* images);
    cuiSheet(const cuiSheet&) = delete;
    cuiSheet& operator=(const cuiSheet&) = delete;

    // ---- The overridable operations, in their table order ----
    virtual ~cuiSheet();
    virtual std::string SetParam(std::string_view text);
    virtual void Show();
    virtual void ApplyStyleItem(std::string_view item);
    virtual void ApplyCellsDirective(std::string_view directive);
    // The page tree of a top page: the branch under the settings tree's selected node, over
    // the whole owner; choosing a node opens its sheet.
    virtual void BuildPageTree();
    virtual void BuildCells();
    virtual void LoadBasicCell();
    virtual void MeasureCells(const std::string& name);
    virtual void AssignCells(const std::string& name);
    virtual void OnAssignRow(int row);
    virtual void OnAssignCell(int col, int row);
    virtual std::string GetTitle();
    virtual bool IsPrintable();
    virtual bool CanPrint();
    virtual void OnSelectCell(cuiGrid& grid, int col, int row, bool& allowed);
    virtual void LoadColWidths();
    virtual void SaveColWidths();

    // ---- Setters before Show ----
    const std::string& GetSpec() const { return sheet_ref_; }
    std::string SetSpec(std::string_view sheet_ref);
    std::string GetParam() const { return param_ ? *param_ : std::string(); }
    void SetCellHandler(SheetCellHandler handler) { handler_ = std::move(handler); }
    void SetChooserMode(bool on);
    void SetStartCell(int col, int row, int left_col, int top_row);
    // Printing: the sheet measures for `printer`; PrintScale := its vertical resolution over
    // the screen's, an integer quotient.
    void SetPrinter(QPaintDevice* printer);
    void SetPreviewTarget(QPaintDevice* printer, QImage* bitmap);
    void SetDrawOnBitmap(bool on) { draw_on_bitmap_ = on; }
    void SetPrintFontHeight(int height) { print_font_height_ = height; }
    void SetResetColWidths(bool on) { reset_col_widths_ = on; }

    // ---- Access ----
    const std::string& Key() const { return key_; }
    // The sheet's own copy of the call context it was made with (the cell that opened a pick
    // list); null when it was made without one.
    cmcCellCapsule* OriginCapsule() const { return origin_capsule_.get(); }
    // Runs the sheet's cell handler (the default one when none is set yet) on the capsule.
    int RunCellHandler(cmcCellCapsule& capsule, int notify);
    cuiGrid* Grid() const { return grid_; }
    // The grid's cursor and first visible cell, kept with a window's placement (all 0 without
    // a grid).
    struct GridPlace {
        int col = 0, row = 0, left_col = 0, top_row = 0;
    };
    GridPlace CurrentGridPlace() const;
    TPanel* GridPanel() const { return grid_panel_; }
    TPanel* TitlePanel() const { return title_panel_; }
    QLabel* TitleLabel() const { return title_label_; }
    QWidget* Owner() const { return owner_; }
    const cmcCellObj* BasicCell() const { return basic_cell_.get(); }
    // The grid position (col, row); a position outside the grid is a defect.
    clsSheetCellId& GetCellId(int col, int row);
    cmcCellObj& GetCellAt(int col, int row) { return GetCellId(col, row).Cell(); }
    // The cell's font, or the basic cell's when the cell has none.
    TFont GetCellFont(const cmcCellObj& cell) const;
    int GetFitWidth() const;
    int GetFitHeight() const;
    const clsSheeRowAtr& RowAttrs() const { return row_attrs_; }
    int RowsBuilt() const { return rows_built_; }
    int ColsBuilt() const { return cols_built_; }
    int FixedColsStyle() const { return fixed_cols_; }
    int FixedRowsStyle() const { return fixed_rows_; }
    int MultiSelectMode() const { return multi_select_; }
    int PrintFontRatio() const { return print_font_ratio_; }
    double PrintScale() const { return print_scale_; }
    uint8_t Flags() const { return flags_; }
    uint8_t SelState() const { return sel_state_; }
    TColor TitleColor() const { return title_color_; }
    const TFont* TitleFont() const { return title_font_.get(); }
    int FirstSelCol() const { return first_sel_col_; }
    int FirstSelRow() const { return first_sel_row_; }
    int AnchorCol() const { return anchor_col_; }
    int AnchorRow() const { return anchor_row_; }
    bool IsBuilding() const { return building_ != 0; }
    const CellLoopCounters& LoopCounters() const { return *loop_counters_; }

    // ---- Remembered column widths ----
    // The width group of a sheet key in "GI_CellWidthRegList"; "" when not listed.
    static std::string GetColWidthGroup(std::string_view sheet_key);
    // Drops the remembered widths of every group.
    static void ResetColWidthKeys();
    // 1 when the model variant hides the cell's column.
    static bool IsColumnHiddenForModel(const cmcCellObj& cell, int view_type);

    // ---- Cursor and selection ----
    void MoveBy(int dx, int dy);
    void SelectCell(int col, int row);
    void PlaceCursor(int col, int row);
    void SelectCellByRef(int category, int cell_id, int index);
    bool SelectCellAt(int x, int y, bool no_move);
    bool FindOwnerCell(int& col, int row);
    void ExtendSelection(int col, int row);
    void ClearRowSelection();
    void MarkCell(int col, int row, bool on);
    void MarkLine(int col, int row, bool on);
    void RefreshLineMarks();
    void RepaintMarkedCells();
    bool IsCellMarked(int col, int row);
    void ScrollHome();
    void OnGridTimedScroll(unsigned directions);
    // The mouse-button-held bit of the selection state (the sheet's mouse handling sets it).
    void SetMouseHeld(bool held);
    // The Shift state of the input event being handled (set by the sheet's input handling).
    void SetShiftHeld(bool held) { shift_held_ = held; }

    // ---- Painting (sheets/sheetpaint.cpp) ----
    // Paints one cell; `rect` is the cell's rectangle on the canvas. The grid calls it for
    // every cell it repaints; the page printer calls it with the rectangle on the page.
    void DrawCell(cuiGrid& sender, int col, int row, const WinRect& rect, unsigned state);
    // The canvas DrawCell paints on instead of the grid's (the printer's or the preview
    // image's canvas while printing, or a recording canvas); null: the grid's. Not owned.
    void SetPaintCanvas(SheetCanvas* canvas) { paint_canvas_ = canvas; }
    // The two tints of the selection, mixed from the palette's window and text colours.
    void UpdateSelectionColors();
    void CheckSystemColors();
    TColor LightTintColor() const { return light_tint_; }
    TColor TintColor() const { return tint_; }
    // The column-width guard and the scroll hook.
    void OnGridColWidthsChanged(cuiGrid& sender);
    void OnGridTopLeftChanged(cuiGrid& sender);

    // ---- Interaction (sheets/sheetinput.cpp) ----
    // Resets the capsule and fills it for the cell at (col, row).
    void FillCapsule(int col, int row, cmcCellCapsule& capsule);
    // Runs the cell handler for one cell with a key, a command or a typed text (null: none).
    // Returns at once when the handler destroyed the sheet.
    void SendKey(int col, int row, int key, int command, const std::string* text);
    // The capsule hooks: repaint the cells related by CellRefreshFlags; open the editor.
    void InvalidateMatchingCells(const cmcCellCapsule& capsule, int flags);
    // Whether `cell` is related to `ref` by any of the CellRefreshFlags.
    static bool MatchesRefresh(const cmcCellObj& ref, const cmcCellObj& cell, int flags);
    void OnEditRequest(const cmcCellCapsule& capsule, int flag);
    void BeginInPlaceEdit(int col, int row);
    void EndInPlaceEdit();
    void OnEditorKeyDown(int& key, ShiftState shift);
    void OnGridKeyDown(int& key, ShiftState shift);
    void OnGridKeyPress(int8_t& key);
    void OnGridKeyUp(int& key, ShiftState shift);
    void OnGridMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void OnGridMouseUp(MouseButton button, ShiftState shift, int x, int y);
    void OnGridMouseMove(ShiftState shift, int x, int y);
    void OnGridMouseWheel(ShiftState shift, int delta, int x, int y, bool& handled);
    void OnGridDblClick();
    void OnGridEnter();
    void OnGridExit();
    void AutoFitColumn(int col);
    void OnMenuItemClick(QAction* item);
    virtual void UpdatePopupMenu(int col, int row, bool forced);
    virtual void HideEditor(bool focus_back);
    virtual void PostCellHelp(int col, int row);
    virtual void PostCellMemo(int col, int row);
    // The in-place editor (null before the first edit) and the cell it edits.
    QPlainTextEdit* Editor() const;
    int EditCol() const { return edit_col_; }
    int EditRow() const { return edit_row_; }
    // The rectangle of the cell FillCapsule prepared last, in the grid's coordinates.
    const WinRect& LastCellRect() const { return cell_rect_; }
    QMenu* PopupMenu() const { return popup_menu_; }
    cuiMenu* CellMenu() const { return cell_menu_; }
    const std::string& MenuName() const { return menu_name_; }
    // The pause between follow-up keys of SendKey (milliseconds); tests put a recorder in.
    using Sleeper = std::function<void(int ms)>;
    static Sleeper SetSleeper(Sleeper sleeper);
    // ---- Page tree of the top pages ----
    TPanel* PagePanel() const { return page_panel_; }
    QTreeWidget* PageTree() const { return page_tree_; }
    // The settings-tree node of the page-tree node last selected; 0 none.
    CellTreeNode PageNode() const { return page_node_; }
    // The overlay a settings-tree node shows on the page tree: its own when collapsed; when
    // expanded, -1 without children, else what its children show, stopping at an error.
    static int GetPageOverlay(CellTreeNode node);
    // A click on the page tree, or a key on it (Enter or Right; other keys answer false and pass
    // on): selects the chosen node in the settings tree after this call returns. The selection
    // replaces and frees this sheet, so nothing of the sheet is used after it.
    void OnPageClick();
    bool OnPageKeyDown(int key);


protected:
    void CreateControls();
    // Reading state of the description (directives of derived sheets use them).
    int32_t skip_lines_ = 0, line_no_ = 0, rows_built_ = 0, cols_built_ = 0;
    int32_t loop_start_ = -1, loop_end_ = -1, loop_count_ = -1;
    int16_t select_on_ = 1;
    int body_rows_ = 0;
    // Starts a loop at the current line with `count` copies (clamped to 1.. `capacity`).
    void StartLoop(int64_t count, int capacity);
    void EndLoop() { loop_end_ = line_no_; }
    // The loop counters the cell lines read (derived sheets set where a loop starts counting).
    CellLoopCounters& MutableLoopCounters() { return *loop_counters_; }
    QPaintDevice* Printer() const { return printer_; }
    cmcGTex& Texts() const { return *texts_; }
    // Clears the row's bit that lets it join a multi-row selection.
    void ClearRowSelectFlag(int row);
    // List sheets: measuring keeps the row flags a new row starts with (only rows cleared by
    // ClearRowSelectFlag stay out of multi-row selections), keeps the select state across
    // measurements and drops no row for a model flag.
    bool list_rows_ = false;
    // Grid positions allocated for at least this many rows (rows below the built ones are
    // prepared for growing without a rebuild).
    int prepared_rows_ = 0;
    // A position up to the prepared rows, also below the grid's rows.
    clsSheetCellId& PreparedCellId(int col, int row);
    // After the cells are assigned: every position of the rows below the grid's rows, up to
    // the prepared rows, copies the one above it (flag bits 0 to 2, cell index + 1), so a row
    // added later finds its cells ready.
    void PrepareRowsBelow();
    // Adds up to n rows from the prepared ones: the former last row may join a multi-row
    // selection, the new last row may not; a new row takes the height of the row above.
    // Growth stops at the prepared rows. Returns the rows added.
    int GrowPreparedRows(int n);
    // List sheets: a cell that fits its row's height to its text adds the printer scale's
    // margin only (as the top page does), not the base sheets' two pixels more.
    bool tight_row_fit_ = false;
    // List sheets' title line: the label (when the sheet has one) shows the text in yellow.
    void WriteTitleLabel(const std::string& text);
    // False once the sheet is destroyed: a caller that runs the cell handler checks it after.
    std::shared_ptr<bool> AliveFlag() const { return alive_; }
    // Whether a mouse-wheel turn that lands on a cell that may not be selected steps on past it.
    bool wheel_steps_on_ = true;
    // Sheets of the tool windows: text is measured on the grid (the printer while printing,
    // never the preview bitmap); a fitted width adds the margin without rounding and every
    // fitted row the two pixels more; no column widths are loaded or saved and no column is
    // hidden for the model (zero-width columns still lose their selectable cells).
    bool plain_layout_ = false;
    // Whether the cell's column is hidden for the model variant; sheets with their own rule
    // override it.
    virtual bool HidesColumnOf(const cmcCellObj& cell, int view_type) { return IsColumnHiddenForModel(cell, view_type); }

private:
    void ConnectGridEvents();
    void DropCellMenu();
    // A new cell menu of that name on the pop-up menu, built; freed by FreeCellMenu.
    cuiMenu* MakeCellMenu(const std::string& name);
    void FreeCellMenu();
    // Before the controls go: the editor's hooks are detached and the cell menu freed.
    void ReleaseInteraction();
    void PaintMark(SheetCanvas& canvas, const WinRect& r, bool printing);
    // The warning or error sign's size in a cell rectangle (the picture's width on screen).
    int MarkSize(const WinRect& r, bool printing) const;
    bool AskHelpOrMemo() const;
    // After a mouse release or a menu click: the help and memo of the current cell, unless
    // the click guard is set (it is cleared instead).
    void PostHelpAndMemoUnlessMenuClick();
    void DrawRadioPictureMark(int col, int row);
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    bool IsSelectable(int col, int row);
    void AppendRow(int line, int select);
    void ApplyHiddenColumns();
    int ColWidthReferenceRow(int fixed_rows) const;
    QPaintDevice* MeasuringDevice() const;
    int ScreenDpiY() const;

    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::string key_;
    std::unique_ptr<cmcCellCapsule> origin_capsule_;
    TCustomImageList* images_ = nullptr;
    SheetCellHandler handler_;
    int32_t start_cell_id_ = 0, start_index_ = 0;
    std::optional<std::string> param_;
    int32_t building_ = 0;
    QPaintDevice* printer_ = nullptr;
    QImage* preview_bitmap_ = nullptr;
    double print_scale_ = 1.0;
    int32_t print_font_height_ = 0;
    int32_t start_col_ = -1, start_row_ = -1, start_left_col_ = -1, start_top_row_ = -1;
    std::string sheet_ref_;
    std::optional<std::string> title_;
    std::unique_ptr<TFont> title_font_;
    TColor title_color_ = clGrayText;
    int32_t fixed_cols_ = 0, fixed_rows_ = 0;
    int32_t print_font_ratio_ = 100;
    int32_t multi_select_ = 0;
    bool draw_on_bitmap_ = false;
    uint8_t flags_ = 0;
    int32_t first_sel_col_ = 0, first_sel_row_ = 0;
    QPointer<TPanel> title_panel_;
    QPointer<QLabel> title_label_;
    QPointer<TPanel> grid_panel_;
    QPointer<cuiGrid> grid_;
    QPointer<QMenu> popup_menu_;
    clsSheeRowAtr row_attrs_;
    bool reset_col_widths_ = false;
    bool loading_col_widths_ = false;
    // The "FontSize Percentage" the sheet measured its columns at.
    int32_t measured_font_size_ = 0;
    std::unique_ptr<CellLoopCounters> loop_counters_ = std::make_unique<CellLoopCounters>();
    std::unique_ptr<cmcCellObj> basic_cell_;
    std::vector<clsSheetCellId> cells_;
    int cells_cols_ = 0, cells_rows_ = 0;
    std::unique_ptr<cmcCellCapsule> work_capsule_ = std::make_unique<cmcCellCapsule>();
    std::unique_ptr<cells::indActiveCell> active_cell_ = std::make_unique<cells::indActiveCell>();
    int32_t last_move_col_ = 0, last_move_row_ = 0;
    int32_t anchor_col_ = -1, anchor_row_ = -1;
    uint8_t sel_state_ = 0;
    bool shift_held_ = false;
    cmcEvMan* hub_ = nullptr;

    void OnPageChange(QTreeWidgetItem* node);
    QPointer<TPanel> page_panel_;
    QPointer<QTreeWidget> page_tree_;
    CellTreeNode page_node_ = 0;
    TreeIconCache page_icons_;

    // Painting and interaction.
    SheetCanvas* paint_canvas_ = nullptr;
    // The canvas of the grid paint under way (its painter and the grid's paint number).
    struct GridPaintCanvas {
        std::shared_ptr<QtSheetCanvas> canvas;
        const QPainter* painter = nullptr;
        unsigned serial = 0;
    };
    GridPaintCanvas grid_paint_canvas_;
    TColor light_tint_ = clWindow, tint_ = clWindow;
    TColor sys_window_ = 0, sys_text_ = 0;
    bool tints_made_ = false;
    WinRect cell_rect_;
    SheetCellEditor* editor_ = nullptr;  // owned by the grid
    int32_t edit_col_ = 0, edit_row_ = 0;
    cuiMenu* cell_menu_ = nullptr;  // owned
    const cmcCellObj* menu_cell_ = nullptr;
    std::string menu_name_;
    int32_t hover_x_ = -1, hover_y_ = -1;
    // Cleared by the destructor: SendKey sees a sheet freed under its own handler.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
