// The auto-save list as the auto-save list cells see it: forwards to the global list
// (TheAutoSaveList); without one every text is missing and nothing changes.
#pragma once

#include "cells/cellautosave.h"

// The one adapter; the main controller hands it out through CellHost::AutoSaveList.
CellAutoSaveList& AutoSaveListForCells();
