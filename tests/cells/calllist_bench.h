// Call lists on the cell bench: entries in slots 0..n-1, talk groups with every ID on unless
// changed, and the bench's text table with the call-list messages (short lines that show which
// condition failed).
#pragma once

#include <string>
#include <vector>

#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/support/cellbench.h"

inline std::vector<std::string> CallListTexts() {
    return {"#GI_Sys_AppTitle",
            "Title",
            "#GI_AppMess_CallListErr_Delete",
            "Cannot delete.",
            "Header line 2",
            "#GI_AppMess_CallListErr_TypeChange",
            "Cannot change.",
            "#GI_AppMess_CallListErr_SignalName",
            "L0",
            "L1",
            "L2",
            "L3",
            "L4",
            "L5",
            "L6",
            "#GI_AppMess_ListErr_NoList",
            "No list.",
            "#GI_AppMess_ChErr_Overflow",
            "Full.",
            "#GI_AppInd_Text_OnOff",
            "ON",
            "OFF",
            "#GI_Mess_CallListSheet_Name",
            "Call List"};
}

// Talk group (false) or individual (true); the four off flags.
struct EntryShape {
    bool individual = false;
    bool conv_off = false;
    bool single_off = false;
    bool multi_off = false;
    bool two_tone_off = false;
};

inline void EditEntry(cmcEeprom& image, int i, const EntryShape& e) {
    datCh r(&image);
    r.Decode(kKindCallList, i);
    r.NxdnIdType = e.individual ? 1 : 0;
    r.NxdnConvOff = e.conv_off;
    r.NxdnSingleOff = e.single_off;
    r.NxdnMultiOff = e.multi_off;
    r.TwoToneOff = e.two_tone_off;
    r.StoreAndReload();
}

inline void MakeCallList(cmcEeprom& image, const std::vector<EntryShape>& entries) {
    const int n = static_cast<int>(entries.size());
    for (int i = 0; i < kCallListEntries; ++i)
        imgbits::SetBE16(image, places::kCallListSlots + 2 * i, i < n ? i : kCallListEntries);
    imgbits::SetBE16(image, places::kCallListCount, n);
    for (int i = 0; i < n; ++i) EditEntry(image, i, entries[i]);
}
