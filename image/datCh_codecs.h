// The codec of a coded record kind: fills a record from the image and writes it back. The
// record model calls them only with a document-size image and an index inside the kind's
// range; the record has been cleared and its Kind and Index set before decode is called.
#pragma once

#include "common/cmcEeprom.h"
#include "image/datCh.h"

struct datChCodec {
    void (*decode)(datCh& record, const cmcEeprom& image, int index);
    void (*encode)(datCh& record, cmcEeprom& image, int index);
};

extern const datChCodec kChannelCodec;  // kinds 1 and 2 (datCh_channel.cpp)
