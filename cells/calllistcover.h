// Call-list coverage: every NXDN system that the model options enable needs at least one talk
// group and one individual entry whose ID for that system is on, and with 2-tone signalling at
// least one entry whose 2-tone code is on. Deleting rows or changing an entry's call type is
// refused (with a message) when it would break that; the ID editors ask whether another entry
// keeps an ID on before they offer OFF.
#pragma once

#include <string>

#include "cells/cellhost.h"

class cmcEeprom;
class RowCommandHost;

// 1 allowed, 0 refused (after the error box). deleting: rows first..last are about to be
// deleted; otherwise entry first is about to change its call type.
int CheckCallListCoverage(cmcEeprom& image, int first, int last, int deleting);
// The message CheckCallListCoverage shows, or "" when the change is allowed (no box).
std::string CallListCoverageMessage(cmcEeprom& image, int first, int last, int deleting);

// True when another entry than `index`, of the same call type, has that ID on. The 2-tone test
// counts entries of either type.
bool HasOtherConvIdOn(cmcEeprom& image, int index);
bool HasOtherSingleIdOn(cmcEeprom& image, int index);
bool HasOtherMultiIdOn(cmcEeprom& image, int index);
bool HasOtherTwoToneOn(cmcEeprom& image, int index);

// true: a call-list message is about to be shown. false: the call-list sheet is brought
// forward (its node in the settings tree selected, the grid focused) and the flag cleared.
void SetCallListMessageState(bool shown);
bool IsCallListMessageShown();

// Depth first over the node's children (of the host's tree): the first child whose picture
// index and text match is selected. True when one was found.
bool SelectTreeNodeByText(CellTreeNode* node, int picture, const std::string& text);

// The row commands' host of the cells: the question box and the coverage rule from here, the
// clipboard from the cell host. The program and the cell bench register it.
RowCommandHost& CellsRowCommandHost();
