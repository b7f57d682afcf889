/*
 * Turns each window command into a heap-allocated tool window titled with the application's
 * caption text. No pointer is kept here: whether the adjustment window is open is read from the
 * settings store, which also receives the grid cursor before the model-image window is built.
 */
#include "tools/toolwindows.h"

#include "cells/cellcapsule.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/customgrid.h"
#include "tools/iuiKeyLoadWin.h"
#include "tools/iuiMdlImgWin.h"
#include "tools/iuiRptSetWin.h"
#include "tools/iuiWinAd.h"

namespace {

std::string Caption() { return LookupText(TheGTex(), "GI_Sys_AppTitle", 0); }

}  // namespace

void OpenAdjustWindow(QWidget* main_form, TCustomImageList* tree_images) {
    indEnviron* env = Environ();
    const stFormPosition* record = env ? env->FindFormPosition(iuiWinAd::kSheetKey) : nullptr;
    // The stored flag alone decides: while it reads 1, this call only sends the event and builds
    // no window.
    if (record && record->Open == 1) {
        TheEvMan().SendText(ev::CloseAdjustWindow, iuiWinAd::kSheetKey);
        return;
    }
    new iuiWinAd(main_form, Caption(), TheGTex(), iuiWinAd::kSheetKey, tree_images);
}

void OpenRepeaterSetWindow(QWidget* main_form, TCustomImageList* tree_images, const cmcCellCapsule& capsule,
                           int list_kind) {
    const std::string key = iuiRptSetWin::SheetKeyOf(list_kind);
    // The key doubles as the check of the list kind, made before anything is allocated.
    if (key.empty()) return;
    new iuiRptSetWin(main_form, Caption(), TheGTex(), key, tree_images, &capsule, list_kind);
}

void OpenModelImageWindow(QWidget* main_form, TCustomImageList* tree_images, const cmcCellCapsule& capsule) {
    if (indEnviron* env = Environ()) {
        // The cast gives null for a missing grid or one of another class; the cursor fields then
        // keep their earlier values and the window still opens.
        if (const auto* grid = qobject_cast<const TCustomGrid*>(capsule.Grid.data())) {
            env->View.ModelImageCursorRow = grid->Row();
            env->View.ModelImageCursorCol = grid->Col();
            env->View.ModelImageGridRow = grid->Row();
        }
    }
    new iuiMdlImgWin(main_form, Caption(), TheGTex(), iuiMdlImgWin::kSheetKey, tree_images, &capsule);
}

void OpenKeyLoadWindow(QWidget* main_form, TCustomImageList* tree_images, const cmcCellCapsule& capsule) {
    new iuiKeyLoadWin(main_form, Caption(), TheGTex(), tree_images, &capsule);
}
