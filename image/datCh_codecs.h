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

extern const datChCodec kChannelCodec;   // kinds 1 and 2 (datCh_channel.cpp)
extern const datChCodec kCallListCodec;  // kind 3 (datCh_calllist.cpp)
// Analog signalling tables (datCh_signalling.cpp).
extern const datChCodec kDtmfCodec;          // kind 6
extern const datChCodec kScanCodec;          // kind 7
extern const datChCodec kCToneCodec;         // kind 8
extern const datChCodec kRxCodeCodec;        // kind 9
extern const datChCodec kTxCodeCodec;        // kind 10
extern const datChCodec kUserToneCodec;      // kind 11
extern const datChCodec kTwoToneCodeCodec;   // kind 12
extern const datChCodec kMskIdGroupCodec;    // kind 17
extern const datChCodec kMskStatusCodec;     // kind 18
extern const datChCodec kMskShortTextCodec;  // kind 19
extern const datChCodec kDtmfRxCodec;        // kind 26
// Banks, repeater lists and zone talk groups (datCh_bank.cpp).
extern const datChCodec kBankCodec;      // kind 14
extern const datChCodec kRptCodec;       // kind 25
extern const datChCodec kVexaRptCodec;   // kind 30
extern const datChCodec kZoneRxTgCodec;  // kind 51
// Custom-edit words, digital lists and channel groups (datCh_digital.cpp).
extern const datChCodec kCEditCodec;         // kind 4
extern const datChCodec kNacChCodec;         // kind 21
extern const datChCodec kDigStatusCodec;     // kind 23
extern const datChCodec kRotaryStatusCodec;  // kind 24
extern const datChCodec kEncryptionCodec;    // kind 28
extern const datChCodec kSdmCodec;           // kind 29
extern const datChCodec kChGrpCodec;         // kind 36
// Digital and analog profiles (datCh_profile.cpp).
extern const datChCodec kDigiProfConvCodec;  // kind 53
extern const datChCodec kDigiProfSstCodec;   // kind 54
extern const datChCodec kDigiProfMstCodec;   // kind 55
extern const datChCodec kAnaSignalingCodec;  // kind 59
extern const datChCodec kAnaCommonCodec;     // kind 60
extern const datChCodec kAna2ToneCodec;      // kind 61
extern const datChCodec kAna5ToneCodec;      // kind 62
extern const datChCodec kAnaMskCodec;        // kind 63
