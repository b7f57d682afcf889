/*
 * Shows the auto-save list in a modal window: a sheet with a heading row and one row per entry
 * above a row of buttons that open, delete, copy, import or change the folder. The shared list
 * object holds the entries; the sheet takes its row count from it, so the list is loaded before
 * the cells are built or rebuilt. A deletion reaches the sheet as an event, while import and
 * folder change rebuild it directly. Closing stores the window's place and grid position, which
 * the next opening restores.
 */
#include "tools/iuiAutoSaveList.h"

#include <cerrno>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "platform/filedialog.h"
#include "platform/panel.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"
#include "tools/autosavelist.h"
#include "tools/eventhook.h"
#include "tools/filecopy.h"
#include "tools/toolhost.h"

namespace {

// The hourglass while an operation runs.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so nested instances work as long as each one restores
    // its own.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The values index buttons_, and the first five are also the line numbers of their captions in the
// button text key, so the order here must match that key.
enum Buttons { kOpen, kDelete, kCopyAll, kImport, kClose, kChangeFolder };

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file-name part of `path` with its extension (the last dot of the name, none when the
// name has none) replaced by ".kpx".
std::string KpxName(const std::string& path) {
    std::string name = BaseName(path);
    const size_t dot = name.rfind('.');
    // A dot in first place starts the name rather than an extension: "site.old.dat" becomes
    // "site.old.kpx", but ".cfg" becomes ".cfg.kpx".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + ".kpx";
}

std::optional<std::string> AskFolder(QWidget* owner) {
    FileDialogRequest request;
    request.kind = FileDialogKind::kFolder;
    request.owner = owner;
    if (indEnviron* env = Environ()) request.folder = env->AutoSaveFolder;
    return AskFilePath(request);
}

}  // namespace

// ---- The sheet ----

iuiSh_AutoSaveList::iuiSh_AutoSaveList(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id,
                                       int start_index, cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : cuiSheet(owner, capsule, start_cell_id, start_index, texts, key, images) {
    // The event manager is given this object's address, so the destructor has to take it out again
    // with the same pair of function and pointer.
    TheEvMan().AddListener(&iuiSh_AutoSaveList::OnEventThunk, this);
}

iuiSh_AutoSaveList::~iuiSh_AutoSaveList() { TheEvMan().RemoveListener(&iuiSh_AutoSaveList::OnEventThunk, this); }

void iuiSh_AutoSaveList::ApplyCellsDirective(std::string_view directive) {
    // Takes over directives that start with "LoopFrom" and contain no space; the base class
    // handles the others.
    if (!directive.starts_with("LoopFrom") || directive.find(' ') != std::string_view::npos) {
        cuiSheet::ApplyCellsDirective(directive);
        return;
    }
    const datAutoSaveList* list = TheAutoSaveList();
    // Without a list the count is 0 and the heading row alone is built.
    const int count = list ? list->GetCount() : 0;
    // The heading row and one row per entry: cell indexes 0 .. count.
    StartLoop(int64_t(count) + 1, datAutoSaveList::kMaxEntries + 1);
    // A layout for the printer leaves the selection state as it is.
    if (Printer() == nullptr) {
        select_on_ = 0;
        ClearRowSelectFlag(count + FixedRowsStyle());
    }
}

void iuiSh_AutoSaveList::RebuildCells() {
    BuildCells();
    if (cuiGrid* grid = Grid()) {
        // At least one row must stay outside the fixed ones: with a single row and a style of 1
        // the result is 0. The outer max covers a grid without rows, where RowCount() - 1 is -1.
        grid->SetFixedRows(std::max(0, std::min(FixedRowsStyle(), grid->RowCount() - 1)));
        grid->viewport()->update();
    }
}

void iuiSh_AutoSaveList::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<iuiSh_AutoSaveList*>(self)->OnEvent(event);
}

void iuiSh_AutoSaveList::OnEvent(const cmcEvRec& event) {
    // Events still in the Asked mode are ignored, as the rows have not gone yet. A count of 1 or
    // less removes one row, and larger counts are capped at the list's maximum before the cast to
    // int.
    if (event.code == ev::RowsDeleted && event.mode != cmcEvRec::Asked)
        RemoveRows(event.a <= 1 ? 1 : static_cast<int>(std::min<intptr_t>(event.a, datAutoSaveList::kMaxEntries)));
}

// Shrinks the grid after entries have left the list. Rows are taken from the bottom whichever
// entry was deleted, since a row stands for a position in the list and the repaint shows the
// entries that moved up.
void iuiSh_AutoSaveList::RemoveRows(int n) {
    cuiGrid* grid = Grid();
    if (!grid || grid->RowCount() < 2) return;
    const int col = std::clamp(grid->Col(), 0, grid->ColCount() - 1);
    const int row = std::clamp(grid->Row(), 0, grid->RowCount() - 1);
    const cmcCellObj& cursor_cell = GetCellAt(col, row);
    // Copied now because cursor_cell is a reference into cells that the loop below may remove.
    const int category = cursor_cell.Category, cell_id = cursor_cell.CellId, index = cursor_cell.Index;
    // The heading row stays.
    n = std::min(n, grid->RowCount() - 1);
    for (int i = 0; i < n; ++i) {
        const int last = grid->RowCount() - 1;
        for (int k = 0; k < grid->ColCount(); ++k) GetCellId(k, last).SetFlag(clsSheetCellId::kMayJoin, false);
        // The fixed rows are lowered before the row count, so they stay below it at every step:
        // going from 2 rows to 1, last is 1 and the fixed rows become 0.
        rows_built_ = last;
        grid->SetFixedRows(std::max(0, std::min(FixedRowsStyle(), last - 1)));
        grid->SetRowCount(last);
    }
    // The cursor goes to the entry before the deleted one; after the first entry it stays on
    // the first entry row, and on the heading row once the list is empty.
    const int entries = grid->RowCount() - 1;
    // With 10 entries, the cursor on 5 and one deleted, the target is 4. With three deleted from
    // the same place it is 2, within the 7 that remain. A cursor on the heading or the first entry
    // gives 1.
    const int target = entries == 0 ? 0 : std::clamp(index > 1 ? index - n : 1, 1, entries);
    SelectCellByRef(category, cell_id, target);
    grid->viewport()->update();
}

// ---- The window ----

AutoSaveListForm::AutoSaveListForm()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

// Accepting, rejecting and closing a visible dialog all end here, so the hook runs for each of
// them, and before QDialog hides the window.
void AutoSaveListForm::done(int result) {
    if (OnClose) OnClose();
    QDialog::done(result);
}

iuiAutoSaveList::iuiAutoSaveList(QWidget* owner, const std::string& caption, cmcGTex& texts,
                                 const std::string& sheet_key, TCustomImageList* images)
    : owner_(owner), name_(sheet_key) {
    BusyCursor busy;
    // Loaded ahead of the sheet, whose number of rows comes from the list.
    if (datAutoSaveList* list = TheAutoSaveList()) list->Load();
    indEnviron* env = Environ();

    auto* form = new AutoSaveListForm;
    form_ = form;
    form_->setWindowTitle(Q(caption));
    form_->setSizeGripEnabled(true);
    KeepChildrenAligned(form_);
    WatchNormalFramePlace(form_);
    bottom_panel_ = new TPanel(form_);
    bottom_panel_->SetBevel(TBevel::Raised, 1);
    SetControlAlign(bottom_panel_, TAlign::Bottom);
    client_panel_ = new TPanel(form_);
    client_panel_->SetBevel(TBevel::None, 0);
    SetControlAlign(client_panel_, TAlign::Client);

    // The buttons: widths from their sample texts, twice the text height high.
    const QFontMetrics metrics = form_->fontMetrics();
    const int width = metrics.horizontalAdvance(Q(LookupText(texts, "GI_AppInd_AutoSaveList_SizeOfButtons", 0)));
    const int folder_width =
        metrics.horizontalAdvance(Q(LookupText(texts, "GI_AppInd_AutoSaveList_DirSel_SizeOfButton", 0)));
    const int height = 2 * metrics.height();
    for (int i = 0; i < 6; ++i) {
        const std::string text = i == kChangeFolder ? LookupText(texts, "GI_AppInd_AutoSaveList_DirSel_Button", 0)
                                                    : LookupText(texts, "GI_AppInd_AutoSaveList_Buttons", i);
        buttons_[i] = new QPushButton(Q(text), bottom_panel_);
        buttons_[i]->setAutoDefault(false);
        buttons_[i]->resize(i == kChangeFolder ? folder_width : width, height);
    }
    for (int i = 0; i + 1 < 6; ++i) QWidget::setTabOrder(buttons_[i], buttons_[i + 1]);
    // The height leaves 5 pixels above and below the buttons inside the frame, matching the margin
    // used in PlaceButtons.
    ResizeControl(bottom_panel_, bottom_panel_->width(), height + 10 + 2 * bottom_panel_->FrameExtent());
    // The buttons hang from the panel's right edge, so they are placed again whenever its size
    // changes.
    new WidgetEventHook(bottom_panel_, QEvent::Resize, [this] { PlaceButtons(); });
    PlaceButtons();
    QObject::connect(buttons_[kOpen], &QPushButton::clicked, [this] { OnOpen(); });
    QObject::connect(buttons_[kDelete], &QPushButton::clicked, [this] { OnDelete(); });
    QObject::connect(buttons_[kCopyAll], &QPushButton::clicked, [this] { OnCopyAll(); });
    QObject::connect(buttons_[kImport], &QPushButton::clicked, [this] { OnImport(); });
    QObject::connect(buttons_[kClose], &QPushButton::clicked, [this] { OnCloseButton(); });
    QObject::connect(buttons_[kChangeFolder], &QPushButton::clicked, [this] { OnChangeFolder(); });
    // The record is stored as the window closes, while the window system still shows it where
    // it was left: once it is hidden, only the window system's reports tell where that was.
    form->OnClose = [this] { OnFormClose(); };

    // While the help pane is in use its page is remembered here, and the destructor puts it back.
    if (env && env->View.HelpPane) {
        saved_help_page_ = env->View.HelpPageName;
        help_page_saved_ = true;
    }

    sheet_ = std::make_unique<iuiSh_AutoSaveList>(client_panel_, nullptr, 1, 0, texts, sheet_key, images);
    // Has to come after the sheet exists and before it shows, because a found record also sets the
    // sheet's starting cell. No record means first use, and the size and place are then worked out
    // below.
    first_use_ = !RestoreFormPosition();
    sheet_->Show();
    // Stores the record at once with the open mark 1; OnFormClose stores it again with 0.
    StoreFormPosition(1);

    cuiGrid* grid = sheet_->Grid();
    // Without a stored size the window is fitted to the sheet, with one text height to spare each
    // way and the button panel added below.
    if (first_use_ && grid) {
        grid->SetScrollBars(GridScrollBars::Both);
        const int text_height = QFontMetrics(grid->font()).boundingRect(QStringLiteral("W")).height();
        const int client_w = sheet_->GetFitWidth() + text_height;
        const int client_h = sheet_->GetFitHeight() + text_height + bottom_panel_->height();
        // Never larger than the work area of the main form's monitor: a long list scrolls
        // inside it and the buttons stay on the screen (the minimum below still wins).
        const WinRect work = WorkAreaOfForm(owner_ ? owner_->window() : nullptr);
        ResizeControl(form_, std::min(client_w, work.Width()), std::min(client_h, work.Height()));
    }
    const int close_width = buttons_[kClose]->width();
    // Adds up the six buttons, the Close width a second time and 95 pixels. With the folder button
    // 120 wide and the others 80 this is 695, while PlaceButtons needs 520 for the buttons, 100
    // for gaps and 5 for the right margin, 625 in all besides the frame.
    min_width_ = 2 * close_width + buttons_[kImport]->width() + buttons_[kCopyAll]->width() +
                 buttons_[kDelete]->width() + buttons_[kOpen]->width() + buttons_[kChangeFolder]->width() + 95;
    min_height_ = 8 * bottom_panel_->height();
    form_->setMinimumSize(min_width_, min_height_);
    if (form_->width() < min_width_ || form_->height() < min_height_)
        ResizeControl(form_, std::max(form_->width(), min_width_), std::max(form_->height(), min_height_));
    // Centred with its final size (the minimum may have widened it).
    if (first_use_ && owner_) CenterControlOver(form_, owner_);
    KeepControlOnMonitor(form_);

    // First use: above the main window when there is room for the whole window there.
    if (first_use_ && owner_) {
        const WinRect form = WindowRect(form_);
        const WinRect main = WindowRect(owner_->window());
        const WinRect work = WorkAreaOfForm(owner_->window());
        // Moves the window only if it would cover part of the main window and its full height fits
        // above. With the work area starting at 0, the main window at 600 and a form 400 high, the
        // form's top goes to 200 and its lower edge meets the main window.
        if (main.bottom > form.top && main.top - work.top >= form.Height()) {
            MoveWindowTo(form_, form.left, main.top - form.Height());
            KeepControlOnMonitor(form_);
        }
    }
    // The window manager's frame adds to the size once the form shows: fitted again then, as
    // a restored placement is.
    if (first_use_) FitFormToMonitors(form_);
}

// The place is stored first, while the form and the sheet still exist to be asked for it. The
// sheet then goes before the form, because it was built on a panel of that form.
iuiAutoSaveList::~iuiAutoSaveList() {
    OnFormClose();
    indEnviron* env = Environ();
    if (env && help_page_saved_ && env->View.HelpPane) {
        env->View.HelpPageFound = 1;
        env->View.HelpPageName = saved_help_page_;
    }
    TheEvMan().Send(ev::RepaintAll);
    if (ToolHost* host = GetToolHost()) host->ScheduleWarningCheck();
    sheet_.reset();
    delete form_.data();
}

// Shows the window and returns when it has closed; the cursor starts on the heading, so no entry
// is selected at first.
void iuiAutoSaveList::Exec() {
    if (owner_) owner_->setEnabled(true);
    CursorToHeading();
    if (indEnviron* env = Environ()) env->View.AutoSaveListForm = form_;
    if (owner_) {
        (void)form_->winId();
        (void)owner_->window()->winId();
        // The form was created without a parent, so its link to the owner's window is set by hand.
        // Asking for both winId values first makes Qt create the native windows, without which
        // windowHandle would be null.
        if (form_->windowHandle() && owner_->window()->windowHandle())
            form_->windowHandle()->setTransientParent(owner_->window()->windowHandle());
    }
    form_->setWindowModality(Qt::ApplicationModal);
    // Applied just before showing, and added to the state so that other flags stay.
    if (opens_maximised_) form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
    form_->exec();
}

// Lays the buttons out from the right edge. In a panel 700 wide with a frame of 1, right starts at
// 694; a Close button 80 wide goes to 614, and after the gap of 30 an Import button of the same
// width goes to 504.
void iuiAutoSaveList::PlaceButtons() {
    if (!bottom_panel_) return;
    const int frame = bottom_panel_->FrameExtent();
    int right = bottom_panel_->width() - frame - 5;
    const int bottom = bottom_panel_->height() - frame - 5;
    // Right to left, with the gap before each.
    static constexpr int kOrder[6] = {kClose, kImport, kCopyAll, kDelete, kOpen, kChangeFolder};
    static constexpr int kGap[6] = {0, 30, 5, 30, 5, 30};
    for (int i = 0; i < 6; ++i) {
        QPushButton* b = buttons_[kOrder[i]];
        right -= kGap[i];
        b->move(right - b->width(), bottom - b->height());
        right -= b->width();
    }
}

bool iuiAutoSaveList::RestoreFormPosition() {
    indEnviron* env = Environ();
    const stFormPosition* record = env ? env->FindFormPosition(name_) : nullptr;
    if (!record) return false;
    RestoreFramePlacement(form_, WinRect::FromSize(record->Left, record->Top, record->Width, record->Height));
    // A minimised window opens normal; a maximised one is maximised as it shows.
    opens_maximised_ = record->WindowState == 2;
    sheet_->SetStartCell(record->CurCol, record->CurRow, record->LeftCol, record->TopRow);
    return true;
}

void iuiAutoSaveList::StoreFormPosition(int open) {
    indEnviron* env = Environ();
    if (!env || !form_) return;
    const WinRect r = NormalFramePlacement(form_);
    const cuiSheet::GridPlace g = sheet_ ? sheet_->CurrentGridPlace() : cuiSheet::GridPlace{};
    // Minimised is tested first, so a window that carries both flags is stored as 1 and opens
    // normal next time.
    const int state = (form_->windowState() & Qt::WindowMinimized)   ? 1
                      : (form_->windowState() & Qt::WindowMaximized) ? 2
                                                                      : 0;
    env->StoreFormPosition(name_, r.left, r.top, r.Width(), r.Height(), g.col, g.row, g.left_col, g.top_row,
                           state, open);
}

// A missing environment or main form counts as enabled. The button handlers test this first and do
// nothing while the main form is disabled.
bool iuiAutoSaveList::MainFormEnabled() const {
    const indEnviron* env = Environ();
    return !env || !env->View.MainForm || env->View.MainForm->isEnabled();
}

void iuiAutoSaveList::CursorToHeading() {
    cuiGrid* grid = sheet_ ? sheet_->Grid() : nullptr;
    if (!grid || grid->RowCount() == 0 || grid->ColCount() == 0) return;
    // The cursor is clamped into the grid before its cell is read. Category and cell id are kept
    // and the index set to 0, so the cursor moves up to the heading of the same column.
    const cmcCellObj& cell = sheet_->GetCellAt(std::clamp(grid->Col(), 0, grid->ColCount() - 1),
                                               std::clamp(grid->Row(), 0, grid->RowCount() - 1));
    sheet_->SelectCellByRef(cell.Category, cell.CellId, 0);
}

// Turns the grid cursor into a position in the list. Index 0 is the heading, so cell index 3 means
// entry 2; the heading, an index past the list or a missing grid gives -1.
int iuiAutoSaveList::SelectedEntry() const {
    const cuiGrid* grid = sheet_ ? sheet_->Grid() : nullptr;
    const datAutoSaveList* list = TheAutoSaveList();
    if (!grid || !list) return -1;
    const int col = grid->Col(), row = grid->Row();
    if (col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return -1;
    const int index = sheet_->GetCellAt(col, row).Index;
    if (index < 1 || index > list->GetCount()) return -1;
    return index - 1;
}

// Called when the dialog ends and again from the destructor; closed_ makes the second call do
// nothing, so the record stored first is kept.
void iuiAutoSaveList::OnFormClose() {
    if (closed_) return;
    closed_ = true;
    StoreFormPosition(0);
    if (owner_ && MainFormEnabled()) owner_->setEnabled(true);
    if (indEnviron* env = Environ()) env->View.AutoSaveListForm = nullptr;
}

void iuiAutoSaveList::OnCloseButton() {
    if (MainFormEnabled() && form_) form_->reject();
}

void iuiAutoSaveList::OnOpen() {
    if (!MainFormEnabled()) return;
    const int entry = SelectedEntry();
    if (entry < 0) return;
    const std::string path = TheAutoSaveList()->GetEntryPath(entry);
    // Disabled while the document opens, so that no second click starts another action in this
    // window.
    form_->setEnabled(false);
    if (ToolHost* host = GetToolHost()) host->OpenDocument(path, true);
    // Tested again because the form may have been destroyed during OpenDocument.
    if (form_) {
        form_->setEnabled(true);
        form_->reject();
    }
}

void iuiAutoSaveList::OnDelete() {
    if (!MainFormEnabled()) return;
    const int entry = SelectedEntry();
    if (entry < 0) return;
    const std::string caption = LookupText("GI_Sys_AppTitle", 0);
    if (ShowOwnedMessage(form_, LookupTextBlock("GI_Mess_AutoSaveList_Delete_Confirm"), caption,
                         mb::kOkCancel | mb::kIconWarning | mb::kTopmost) != kIdOk)
        return;
    datAutoSaveList* list = TheAutoSaveList();
    const std::string path = list->GetEntryPath(entry);
    bool deleted = false;
    {
        // The block ends before the failure message, so the hourglass is gone when the box
        // appears.
        BusyCursor busy;
        // A file that is already gone counts as deleted, so its entry can still be taken off the
        // list.
        deleted = ::unlink(path.c_str()) == 0 || errno == ENOENT;
        if (deleted) {
            const int before = list->GetCount();
            list->DropDeletedEntry(entry);
            // Sent only when the list really became shorter. The sheet listens for this event and
            // removes its row, so an unchanged count must not trigger it.
            if (list->GetCount() < before) TheEvMan().Send(ev::RowsDeleted, 0);
            TheEvMan().Send(ev::RepaintAll);
        }
    }
    if (!deleted)
        ShowOwnedMessage(form_, FormatTextArgs(LookupTextBlock("GI_Mess_AutoSaveList_Delete_Failed"), {BaseName(path)}),
                         caption, mb::kOk | mb::kIconError | mb::kTopmost);
}

void iuiAutoSaveList::OnCopyAll() {
    if (!MainFormEnabled()) return;
    const datAutoSaveList* list = TheAutoSaveList();
    if (!list || list->GetCount() < 1) return;
    const std::optional<std::string> chosen = AskFolder(form_);
    if (!chosen) return;
    const std::string target = WithSlash(*chosen);
    const std::string source = WithSlash(Environ() ? Environ()->AutoSaveFolder : std::string());
    std::vector<FileCopyJob> jobs;
    // The jobs come from the names found in the folder, not from the list's entries. If the chosen
    // folder is the auto-save folder itself, CopyFilesAsking skips every job as a copy onto
    // itself.
    for (const std::string& name : ListKpxNames(source)) jobs.push_back({source + name, target + name});
    CopyFilesAsking(form_, jobs);
}

void iuiAutoSaveList::OnImport() {
    if (!MainFormEnabled()) return;
    FileDialogRequest request;
    request.kind = FileDialogKind::kOpenMany;
    request.owner = form_;
    request.default_suffix = LookupText("GI_Sys_Dialog_FOpenAutoSave", 0);
    request.filter = LookupText("GI_Sys_Dialog_FOpenAutoSave", 1);
    if (ToolHost* host = GetToolHost()) request.folder = host->LastFolder();
    const std::vector<std::string> files = ShowFileDialog(request);
    const std::string caption = LookupText("GI_Sys_AppTitle", 0);
    const std::string folder = WithSlash(Environ() ? Environ()->AutoSaveFolder : std::string());
    std::vector<FileCopyJob> jobs;
    for (const std::string& file : files) {
        stAutoSaveList_Data header;
        // A file whose header does not read is reported on its own and left out, while the
        // remaining files go on.
        if (ReadAutoSaveHeader(file, header) != 1) {
            ShowOwnedMessage(form_, LookupText("GI_Mess_FileErr_Headline", 0), caption,
                             mb::kOk | mb::kIconError | mb::kTopmost);
            continue;
        }
        // Choosing both "a.kpx" and "a.dat" gives two jobs with the target "a.kpx"; once the first
        // is copied, the second meets the overwrite question unless Yes to all was given.
        jobs.push_back({file, folder + KpxName(file)});
    }
    if (jobs.empty()) return;
    FileCopyResult result;
    {
        BusyCursor busy;
        result = CopyFilesAsking(form_, jobs);
    }
    // Nothing new in the folder means nothing to reload. A run cancelled after some copies still
    // goes on, since those files are there.
    if (result.copied == 0) return;
    datAutoSaveList* list = TheAutoSaveList();
    if (!list) return;
    // The reload is requested before Load, and the sheet is rebuilt last because it takes its row
    // count from the list.
    list->ReloadRequested = 1;
    list->Load();
    sheet_->RebuildCells();
}

void iuiAutoSaveList::OnChangeFolder() {
    if (!MainFormEnabled()) return;
    BusyCursor busy;
    const std::optional<std::string> chosen = AskFolder(form_);
    datAutoSaveList* list = TheAutoSaveList();
    if (!chosen || !list) return;
    list->SetFolder(WithSlash(*chosen));
    list->Load();
    // Moves to the heading before the rebuild, since the old cursor row may not exist in the new
    // folder's list.
    CursorToHeading();
    sheet_->RebuildCells();
}

void RunAutoSaveList(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                     TCustomImageList* images) {
    // The window object lives for this call: Exec returns once the dialog has ended, and the
    // destructor then restores the help page and frees the form.
    iuiAutoSaveList window(owner, caption, texts, sheet_key, images);
    window.Exec();
}
