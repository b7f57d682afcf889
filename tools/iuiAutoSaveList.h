// The auto-save list window: the catalogue of auto-saved clone files (datAutoSaveList) as a
// sheet, with Open (as an untitled document), Delete, Copy all, Import and Change folder. It
// runs modally (RunAutoSaveList); timers and the event hub go on meanwhile. Its placement is
// kept in the settings under the sheet key.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sheets/cuiSheet.h"

class TPanel;
class TCustomImageList;
class cmcGTex;
struct cmcEvRec;

// The sheet of the window: the list loop repeats its row once for the heading and once for
// each entry; deleted rows (event 78) shrink the grid.
class iuiSh_AutoSaveList : public cuiSheet {
public:
    iuiSh_AutoSaveList(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index,
                       cmcGTex& texts, std::string_view key, TCustomImageList* images);
    ~iuiSh_AutoSaveList() override;

    // "LoopFrom" alone is the list loop; every other directive is the base's.
    void ApplyCellsDirective(std::string_view directive) override;
    // The cells built again for the list as it is now (after an import or a folder change).
    void RebuildCells();

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    void RemoveRows(int n);
};

// The window's form: a dialog that runs a handler in done(), before its window goes: the close
// button, Esc, the title bar's close box and an open end there. A hide() or a
// QCoreApplication::exit() ends the dialog's exec() without done(); the list's destructor then
// runs the same close handling (it runs once) before it deletes the form, after a hide() with
// the window no longer shown.
class AutoSaveListForm : public QDialog {
public:
    AutoSaveListForm();
    std::function<void()> OnClose;

protected:
    void done(int result) override;
};

class iuiAutoSaveList {
public:
    // Builds the window over `owner` (not yet run).
    iuiAutoSaveList(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                    TCustomImageList* images);
    // The window's end: the help page shown before it, a repaint of every cell and the warning
    // check's countdown; then the sheet and the form go.
    ~iuiAutoSaveList();
    iuiAutoSaveList(const iuiAutoSaveList&) = delete;
    iuiAutoSaveList& operator=(const iuiAutoSaveList&) = delete;

    // Enables the owner, puts the cursor on the heading cell of its column and runs the form
    // modally until it closes.
    void Exec();

    // The buttons (each does nothing while the main form is disabled).
    void OnOpen();
    void OnDelete();
    void OnCopyAll();
    void OnImport();
    void OnChangeFolder();
    void OnCloseButton();

    // The entry (from 0) of the row of the focused cell; -1 on the heading row or without one.
    int SelectedEntry() const;

    QDialog* Form() const { return form_; }
    iuiSh_AutoSaveList* Sheet() const { return sheet_.get(); }
    // Open, Delete, Copy all, Import, Close, Change folder.
    QPushButton* Button(int i) const { return buttons_[i]; }
    int MinWidth() const { return min_width_; }
    int MinHeight() const { return min_height_; }
    bool FirstUse() const { return first_use_; }

private:
    void PlaceButtons();
    void StoreFormPosition(int open);
    bool RestoreFormPosition();
    bool MainFormEnabled() const;
    void CursorToHeading();
    void OnFormClose();

    QPointer<QWidget> owner_;
    std::string name_;
    QPointer<QDialog> form_;
    QPointer<TPanel> bottom_panel_, client_panel_;
    QPointer<QPushButton> buttons_[6];
    std::unique_ptr<iuiSh_AutoSaveList> sheet_;
    std::string saved_help_page_;
    bool help_page_saved_ = false;
    bool first_use_ = false;
    bool opens_maximised_ = false;  // the record applied was stored maximised
    bool closed_ = false;
    int min_width_ = 0, min_height_ = 0;
};

// Builds, runs and tears down the auto-save list window.
void RunAutoSaveList(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                     TCustomImageList* images);
