// Small operations of the cell engine about banks, the memory-channel window and the
// model-image window.
#pragma once

#include <cstdint>

class cmcCellCapsule;
class cmcEeprom;

// True for the banks 0..7.
bool IsBankIndex(int bank);
// True when bank 1 of the image holds channels (BankChannelCountOf).
bool HasBank1Channels(const cmcEeprom& image);
// Does nothing and answers true; the engine calls it (with bank 1) just before it sends the
// tree-rebuild event.
bool ImageHookStub(int bank, bool on);
// Only while the memory-channel window is open: a cell of the memory-channel window's category
// has the window repaint the cells of its index (event 16), any other cell the whole sheet
// (event 99). Both are sent at once.
void NotifyMemoryChannelWindow(const cmcCellCapsule& capsule);
// When `cell_id` is one of the 32 key-assignment cells of the key-display sheet that the model
// image shows, the model-image cell of the same key becomes the one to focus
// (ModelImageKeyToFocus); any other id leaves it as it is.
void SetModelImageKey(int cell_id);
// The model-image cell of a key-assignment cell; -1 for a cell outside the table.
int ModelImageKeyOf(int cell_id);
