// Packing and unpacking of the memory image: the radio keeps its variable-length data as
// consecutive blocks in the packed area, found through the pointer table (PTBL); the
// editor keeps the same data at fixed places (the static layout, image/layout.h).
//
// Every address, size and count read from an image's table is outside input: a source
// block or element that does not lie inside the packed area counts as absent, so nothing
// reads outside the image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image/layout.h"

class cmcEeprom;

namespace pack {

// What packing and unpacking need from the main controller.
struct PackContext {
    // The unpacked default image of the model: the profile lists are reset from its first
    // channel. Null means the image being unpacked is itself the default image.
    const cmcEeprom* defaultImage = nullptr;
    // The 2-tone option: selects which of the two call-list tone side tables is in use.
    bool twoToneOption = false;
};

// The context of the registered document host: its default image and its 2-tone option.
// Without a host: no default image and the option off.
PackContext HostPackContext();

struct PtblEntry {
    int address = 0;  // as stored: add 2304 and subtract the base for the image offset
    int count = 0;
    int size = 0;
    int id = 0;
};

// The word at 1044..1045 when it and both end words are non-zero, else 0.
int GetPackedBase(const cmcEeprom& image);
// Copies the image's own table into the working copy; false when the table is not valid.
bool CopyPtblToStatic(cmcEeprom& image);
// The first working-copy entry with that id; nothing when the table is invalid or has none.
std::optional<PtblEntry> FindPtblEntry(const cmcEeprom& image, int id);
// Writes entry number n (n = the count word) of the working copy and increments the count.
void AppendPtblEntry(cmcEeprom& image, int address, int count, int size, int id);

// Packing: lays the static blocks out in the packed area and writes the table, the maker
// marker and the header words. Returns 0 when everything fitted, 1 on overflow (the table
// header then stays invalid and the end word 0: the image must not be used).
int PackImage(cmcEeprom& image, const PackContext& context);
bool Static2Dynamic(cmcEeprom& image, const PackContext& context);  // true on overflow
// Packing with the element count of each block (in packing order) given by the caller, at most
// the static count: the initial images pack one template element of most lists.
bool PackWithCounts(cmcEeprom& image, const std::array<int, layout::kBlockCount>& counts,
                    const PackContext& context);

// Unpacking of a received or loaded image in place. Also sets the image's call-list count
// from its slot table.
void Dynamic2Static(cmcEeprom& image, const PackContext& context);
// Unpacking of the model's default image, whose lists mostly hold one template element.
void UnpackDefaultImage(cmcEeprom& image, const PackContext& context);

// Puts each bank record's zone fields into the VEXA or the non-VEXA bank copy.
void SplitBankFields(cmcEeprom& image);
// Resets the digital and analog profile lists from the default image's first channel.
void ResetProfileLists(cmcEeprom& image, const cmcEeprom& defaultImage);

// The call list's 12-byte tone fields: from the side table chosen by the 2-tone option into
// the 500 records (before packing), and back (after unpacking).
void LoadCallListToneFields(cmcEeprom& image, bool twoToneOption);
void StoreCallListToneFields(cmcEeprom& image, bool twoToneOption);

// Element count that packing gives a block of this image.
int PackedCount(const cmcEeprom& image, int blockIndex);

}  // namespace pack
