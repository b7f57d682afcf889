// The list windows (repeater settings, model image, key load): tool windows that disable the
// main window while they are open and take its bottom pane (help pane and memo pane) under
// their sheet, so that help and memo follow the cursor in the list window's sheet. When the
// form is destroyed the panes go back where they were and the main window's help page and
// memo cell come back.
#pragma once

#include <QFont>
#include <QPointer>
#include <memory>

#include "common/indEnviron.h"
#include "tools/toolhost.h"
#include "tools/toolwindow.h"

class TSplitter;

// The loan of the main window's bottom pane. Made when a list window opens (it remembers the
// bottom pane's alignment, top and height and the memo pane's width) and held for the window's
// lifetime: whatever destroys the window, the panes go back into the main window before the
// form's children die. While held, View.BottomPaneBorrowed and View.MemoLockCell are set (the
// main window's focused cell stays the memo cell to come back to).
class PaneLoan {
public:
    PaneLoan();
    ~PaneLoan();
    PaneLoan(const PaneLoan&) = delete;
    PaneLoan& operator=(const PaneLoan&) = delete;

    // Moves the bottom pane into `client` with `align` (and `height` when not negative); the help
    // pane into the bottom pane, client-aligned; the memo pane (font size 12, width 0) and the
    // help-memo splitter right-aligned into the bottom pane, or into `client` beside the bottom
    // pane when `memo_beside`.
    void Move(QWidget* client, TAlign align, int height, bool memo_beside);
    // Puts the panes back with `layout` (bottom pane's alignment, top, height; memo width);
    // the flags are cleared. Runs once; later calls do nothing.
    void GiveBack(const BottomPaneLayout& layout);

    BottomPaneLayout& Remembered() { return remembered_; }
    bool Moved() const { return moved_; }
    bool GivenBack() const { return given_back_; }

private:
    struct PaneState {
        QPointer<QWidget> widget;
        QPointer<QWidget> parent;
        TAlign align = TAlign::None;
        QRect geometry;
        bool hidden = false;
    };
    static PaneState Take(QWidget* w);

    BottomPaneLayout remembered_;
    PaneState bottom_, help_, splitter_, memo_;
    QFont memo_font_;
    bool moved_ = false;
    bool given_back_ = false;
};

class ListWindow : public ToolWindow {
public:
    void CloseWindow() override;
    // The form's resize handler: the bottom pane keeps 90 pixels, the sheet panel stays above
    // the buttons.
    void KeepPaneSizes();

    TPanel* ClientPanel() const { return client_panel_; }
    PaneLoan* Loan() const { return loan_.get(); }
    int PanesShown() const { return panes_shown_; }
    QWidget* PaneHost() const { return aux_form_; }

    static constexpr int kLeastBottomPane = 90;

protected:
    // Steps before the window's own ones: form (sizeable, owned by the application), client
    // panel, button panel, the remembered pane layout, the sheet panel, the hidden form that
    // hosts a floating help pane. `entry` is the window's slot in the view state.
    ListWindow(QWidget* owner, const std::string& caption, cmcGTex& texts, std::string sheet_key,
               TCustomImageList* images, QPointer<QWidget> indViewState::*entry);
    ~ListWindow() override;

    // First opening: both scroll bars, at least 400 wide, the sheet panel half the screen high.
    void FirstOpeningSize();
    // When either pane is wanted: sheet panel top-aligned with half the client height, a
    // splitter under it and the bottom pane client-aligned below; else the sheet panel fills.
    void BorrowPanes(bool memo_beside);
    // Centring (first opening), minimum size, placement rule, main window disabled, form events,
    // shown with the panes, the open marks, the grid focused.
    void FinishOpening(bool first);
    // The destruction sequence; each window's destructor runs it first.
    void Teardown();

    // Events 1 naming the owner and, when `on_commit`, 21 (cell editors commit and close) close
    // the window; true when the event was one of them.
    bool CloseOnEvent(const cmcEvRec& event, bool on_commit);

    // Destruction hooks.
    virtual void RestoreHelpPage();
    virtual void GiveBackPanes();
    virtual void FreeLayoutPanel();
    // Close: what a window stores before its form is released.
    virtual void BeforeRelease() {}
    // What KeepPaneSizes keeps above the bottom pane.
    virtual QWidget* UpperPart() const { return sheet_panel_; }
    // The close query (true: may close).
    virtual bool ConfirmClose() { return true; }

    TPanel* client_panel_ = nullptr;
    std::unique_ptr<PaneLoan> loan_;
    QPointer<QWidget> aux_form_;
    QPointer<TPanel> aux_panel_;
    QPointer<TSplitter> pane_splitter_;
    int panes_shown_ = 0;
    bool entry_set_ = false;
    bool torn_down_ = false;
    QPointer<QWidget> indViewState::*entry_;
};
