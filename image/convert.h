// Conversion of a whole memory image between the radio's form and the editor's form.
//
// Direction 0 (load) runs after an image arrives (clone read, clone file opened, image options
// applied): it unpacks the image, fills the editor-only tables, then normalises. Direction 1
// (save) runs on a copy of the document before it leaves (clone file saved, clone write): it
// normalises, folds the editor-only tables back into the radio's fields and packs the image.
// The normalisation between repairs values that only the maker's default image may define and
// recomputes summary fields from the records.
//
// A few rules write into the document instead of the converted image (the same image on every
// load). Direction 1 therefore changes the open document too: a modified-state snapshot of the
// document must be taken after it.
#pragma once

#include <cstdint>

#include "image/datCh.h"
#include "image/document.h"
#include "image/pack.h"

class cmcEeprom;

namespace convert {

// What the conversion needs of the main controller.
struct ConvertContext {
    // The unpacked default image of the model (document size): the source of maker-defined
    // values. Without one nothing is converted.
    const cmcEeprom* defaultImage = nullptr;
    // The document that the document rules write; null: the converted image itself.
    cmcEeprom* document = nullptr;
    // The alternative-model-code flags the conversion clears; null: none kept.
    AltModelState* altModel = nullptr;
    ModelOptionFlags options;
    uint32_t optionWord = 0;      // the current model option word
    uint8_t radioOptionByte = 0;  // option byte of the last model information
    uint32_t serial = 0;          // low 24 bits of the radio's serial number, 0 when none read
    int unitIdMax = 0;            // the number of the text "GI_AppUnitIdMax"
    ChKind channelKind = 1;       // record kind of the memory channels
    pack::PackContext pack;       // for unpacking and packing
};

// The context of the registered document host and the program's text table. Without a host the
// context has no default image.
ConvertContext HostConvertContext();
// The number of the text "GI_AppUnitIdMax" (line 0, decimal); 0 when absent or not a number.
int LookupUnitIdMax();

enum class ConvertResult {
    Done,
    // The call-list slot table is damaged (a slot of 500 or more, a slot used twice, or more
    // than 500 entries); nothing was changed, neither the image nor the document.
    Unusable,
    // Direction 1: the data did not fit the packed area (the image must not be used).
    Overflow,
};

// The whole conversion of the image in the given direction (0 load, 1 save). An image or
// default image that is not document-size, or another direction, counts as unusable and is
// left alone.
ConvertResult ConvertImage(cmcEeprom& image, int direction, const ConvertContext& context);

// ---- The single passes (named for tests; ConvertImage runs them in order) ----

// Whether the call list's entry count and slot table can be used: at most 500 entries, each
// naming a slot below 500, no slot twice.
bool CallListSlotsUsable(const cmcEeprom& image);
// Rebuilds the two call-list order tables (99260, 100260) and the counted entries of the first
// (71344). The slot table must be usable.
void RebuildCallListOrders(cmcEeprom& image, const cmcEeprom& defaultImage);

// Load passes.
void RepairMarkedTexts(cmcEeprom& image, const cmcEeprom& defaultImage);
void ChannelsToProfiles(cmcEeprom& image, const ConvertContext& context);
// The digital part of that pass for one channel in use (decoded at its index from `image`):
// the single-site trunking profile it names in a VEXA bank, else, when it uses digital
// signalling, its conventional profile; an entry not yet in use is put in use with the
// channel's call type and lists, and the list's count covers it.
void UseChannelDigitalProfile(cmcEeprom& image, const datCh& channel);
// Save passes.
void JoinBankFields(cmcEeprom& image);
void DropTrunkChannelsFromScans(cmcEeprom& image);
void ClearVexaChannelFrequencies(cmcEeprom& image);
void ProfilesToChannels(cmcEeprom& image, const ConvertContext& context);

}  // namespace convert
