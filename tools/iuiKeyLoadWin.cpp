/*
 * Opens the encryption-key sheet in the common list window and borrows the main window's bottom
 * panes for as long as it is open. The constructor works in a fixed order: buttons, sheet,
 * placement, panes, and Listen() at the end. While the window is open, OnEvent() answers whether
 * the cursor is on the encryption-option row; GiveBackPanes() later returns the panes in the
 * layout the main window wants.
 */
#include "tools/iuiKeyLoadWin.h"

#include <QPushButton>

#include "cells/cellcapsule.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "sheets/cuiSheet.h"

iuiKeyLoadWin::iuiKeyLoadWin(QWidget* owner, const std::string& caption, cmcGTex& texts, TCustomImageList* images,
                             const cmcCellCapsule* capsule)
    : ListWindow(owner, caption, texts, kSheetKey, images, &indViewState::KeyLoadWindowForm) {
    // Close has to be added first: CloseButton() and KeyLoadButton() find their buttons by index,
    // 0 and 1.
    QPushButton* close = AddRightButton(LookupText(texts, "GI_AppInd_KeyLoader_Button_Close", 0), true);
    QPushButton* key_load = AddRightButton(LookupText(texts, "GI_AppInd_KeyLoader_Button_KeyLoad", 0));
    // The file buttons take the sizes of the Load and Save buttons of the other list windows.
    QPushButton* open_key = AddLeftButton(LookupText(texts, "GI_AppInd_KeyLoader_Button_OpenKey", 0),
                                          LookupText(texts, "GI_AppInd_Button_LoadSave", 0));
    QPushButton* save_key = AddLeftButton(LookupText(texts, "GI_AppInd_KeyLoader_Button_SaveKey", 0),
                                          LookupText(texts, "GI_AppInd_Button_LoadSave", 1));
    QWidget::setTabOrder(key_load, close);
    QWidget::setTabOrder(close, open_key);
    QWidget::setTabOrder(open_key, save_key);
    // The form is the context object of the connections, so Qt drops them together with it and the
    // captured pointer is not used after that.
    QObject::connect(close, &QPushButton::clicked, form_, [this] { CloseWindow(); });
    QObject::connect(open_key, &QPushButton::clicked, form_, [this] {
        if (ToolHost* host = GetToolHost()) host->OpenKeyFile();
        RepaintAllCells();
    });
    QObject::connect(save_key, &QPushButton::clicked, form_, [] {
        if (ToolHost* host = GetToolHost()) host->SaveKeyFile();
    });

    sheet_ = std::make_unique<cuiSheet>(sheet_panel_.data(), capsule, 1, 0, texts, sheet_key_, images_);
    sheet_->SetSpec(sheet_key_);
    sheet_->SetParam("R 9");

    const bool first = RestorePlacement() != 0;
    sheet_->Show();
    SavePlacement(1);
    if (first) FirstOpeningSize();
    BorrowPanes(true);
    FinishOpening(first);
    Listen();
}

// Teardown() is called here because virtual calls no longer reach this class's GiveBackPanes()
// once this body has ended.
iuiKeyLoadWin::~iuiKeyLoadWin() { Teardown(); }

void iuiKeyLoadWin::GiveBackPanes() {
    ToolHost* host = GetToolHost();
    if (host) host->ClearKeyLoadRequest();
    // This is a copy: clearing the memo width changes the layout handed on, not the loan's own
    // record.
    BottomPaneLayout layout = loan_->Remembered();
    indEnviron* env = Environ();
    if (!env || env->MemoPaneOn != 1) layout.memo_width = 0;
    if (!host || host->HelpPaneWanted()) {
        loan_->GiveBack(layout);
        return;
    }
    // The main window's sheet shows no help pane: the pane goes back out of sight, and the
    // next sheet that shows the panes takes the remembered layout.
    loan_->GiveBack(BottomPaneLayout{TAlign::None, 0, 0, 0});
    host->HandOverPaneLayout(layout);
}

int iuiKeyLoadWin::EncryptionOptionRow() const {
    const cuiGrid* grid = sheet_ ? sheet_->Grid() : nullptr;
    if (!grid) return -1;
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (sheet_->GetCellAt(c, r).CellId == cells::CL_ScramEnc_Encryption_Option_Visible) return r;
    return -1;
}

void iuiKeyLoadWin::OnEvent(const cmcEvRec& event) {
    // Unlike the other list windows it stays open on event 21.
    if (CloseOnEvent(event, false) || event.code != ev::AskKeyLoadRow) return;
    if (event.mode == cmcEvRec::Asked && sheet_ && sheet_->Grid()) {
        // The test for -1 keeps a sheet without the option cell from matching a grid whose current
        // row is -1.
        const int row = EncryptionOptionRow();
        TheEvMan().AnswerValue(row >= 0 && sheet_->Grid()->Row() == row ? 1 : 0);
    }
}
