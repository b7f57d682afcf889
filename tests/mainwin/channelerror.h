// A document in error where the tree shows it: the first bank's one channel receives outside
// every band, so the bank's page and its tree node carry an error mark.
#pragma once

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/mainwin/mainrig.h"

// Gives the first bank that channel and has the tree make the bank's node (event 27 sent).
inline void PutAChannelOutsideTheBands(MainRig& rig) {
    SetBankChannelCount(0, 1);
    datCh channel(&rig.Main().Document);
    channel.Decode(GetChannelKind(), 0);
    channel.RxFreq = 1'000'000;
    channel.TxFreq = 1'000'000;
    channel.Encode(GetChannelKind(), 0);
    TheEvMan().Send(ev::UpdateTree);
}
