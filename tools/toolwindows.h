// Opening the tool windows: what the main controller's Show…Window operations run. Each window
// frees itself when its form is destroyed; nothing is returned to keep.
#pragma once

class QWidget;
class TCustomImageList;
class cmcCellCapsule;

// The adjustment command: opens the adjustment window, or, when it is open, closes it (event 94
// with its sheet key) and opens nothing.
void OpenAdjustWindow(QWidget* main_form, TCustomImageList* tree_images);
// The repeater-settings window for list kind 25, 30 or 51 (another kind opens nothing).
void OpenRepeaterSetWindow(QWidget* main_form, TCustomImageList* tree_images, const cmcCellCapsule& capsule,
                           int list_kind);
// The model-image window; the calling grid's cursor (the capsule's grid) is kept for the
// window and the help lookup first.
void OpenModelImageWindow(QWidget* main_form, TCustomImageList* tree_images, const cmcCellCapsule& capsule);
// The key-load window.
void OpenKeyLoadWindow(QWidget* main_form, TCustomImageList* tree_images, const cmcCellCapsule& capsule);
