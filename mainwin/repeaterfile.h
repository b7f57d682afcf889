// Repeater-list files: one bank's repeater list (LTR list kind 25 or VEXA list kind 30) in a
// clone file of its own model code, in a small layout of its own: an 8-byte header (entry
// offset, count, area bit, first and second home repeater, two marks) and 10-byte entries
// (receive and transmit frequency big-endian, then a flag byte and a bandwidth/phone byte).
// An older form (MapRev 3) with a 14-byte header and 20 entries is still read.
//
// These functions work on images only; the controller's commands add the dialogs, the file
// and the messages.
#pragma once

#include <cstdint>
#include <vector>

#include "image/datCh.h"

class cmcEeprom;

namespace rptfile {

inline constexpr int kModelCode = 10617;
inline constexpr int kHeaderSize = 8;
inline constexpr int kEntrySize = 10;
inline constexpr int kV3FirstEntry = 14;
inline constexpr int kV3Entries = 20;
inline constexpr int kV3LastAddress = 214;

// The bank values of a list kind's bank: area bit, first and second home repeater (1-based
// numbers within the bank's list, 0 none). Kinds other than 25 and 30 have none (all 0).
struct BankValues {
    int area = 0, h1 = 0, h2 = 0;
};
BankValues ReadBankValues(const cmcEeprom& image, int bank, ChKind kind);
void WriteBankValues(cmcEeprom& image, int bank, ChKind kind, const BankValues& values);

// The header and entries of a bank's list as the file holds them (8 + 10 N bytes). The
// record bytes come from `image`; the records are decoded from it for the flag bytes.
std::vector<uint8_t> BuildRepeaterFileData(cmcEeprom& image, int bank, ChKind kind);

// The RF power code of the file for a record's value, and back.
int RfPowerToCode(int value);
int RfPowerFromCode(int code);

// What a loaded file asks for, cut to the list's capacity.
struct FileList {
    int count = 0;  // N, at most the capacity
    BankValues bank;
    int mark3 = 0, mark4 = 0;  // the third and fourth marks' entry numbers (current form)
    int first_entry = 0;       // address of entry 0 in the loaded image
    bool older = false;        // the MapRev 3 form
};
FileList ReadFileList(const cmcEeprom& loaded, int map_rev, ChKind kind);

// Rebuilds bank `bank`'s list of `kind` in `document` from the loaded image, with `templ` the
// template of new records. Returns false (nothing changed) when the list would need more
// records than the bank's own and the pool's free ones. `old_count` and `new_count` get the
// list's entry counts before and after.
bool ApplyRepeaterFile(cmcEeprom& document, const cmcEeprom& templ, const cmcEeprom& loaded, int map_rev,
                       ChKind kind, int bank, int* old_count, int* new_count);

}  // namespace rptfile
