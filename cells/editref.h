// Editors of IDs and of references to call-list entries.
//
// An ID is seven decimal digits packed into four bytes (high nibble first, the eighth nibble
// 0); the nibble 10 is a wildcard digit, typed as '*'. A call-list reference is a number that
// names an entry of the call list: zero-based references hold the entry's index and
// CallListRefOff for none; one-based references hold the entry's number and 0 for none. Both
// editors follow the common editor rules of cells/editsupport.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cmcCellCapsule;
class cmcEeprom;

// The zero-based reference to no entry; shown blank.
inline constexpr int32_t CallListRefOff = 32767;

// Commits a typed ID (mode 1 only; any other mode answers 0 and changes nothing). '*' stands
// for any digit; a digit after a '*' counts as '*' too. The text is filled with leading zeros
// to nine places, of which the last seven are stored. An ID without wildcards is brought into
// [low, high] (five packed bytes each, compared as unsigned byte strings over the nine places
// and a tenth nibble 0). An ID that breaks the wildcard rules, or that holds a '*' when
// `no_wildcards` is set, is not stored. Answers 1 when the four bytes of `id` were written.
int EditIdString(cmcCellCapsule& capsule, uint8_t* id, const uint8_t* low, const uint8_t* high, bool no_wildcards);

// The editor of one reference to an entry of the call list of `image`. `kind` is the list
// kind text, which also names the chooser sheet ("GI_Sheet_Sel_CallList_" + kind):
//   - "NXDNConv", "NXDNSingle", "NXDNMulti": the word off cannot be typed;
//   - "dPMR", "dPMR_Ind", "dPMR_Tg": neither; a pick is the n-th entry usable for dPMR (of any
//     type, individual, talk group), and the entry's name is shown;
//   - "All": the entry's name is shown;
//   - "2T_OFF", "5T", "MSK": Space and Backspace pass through "no entry" between the ends.
// Typed numbers are entry numbers, cut to the list; a typed 0 or off (where allowed) means no
// entry. Enter opens the chooser; a digit (or 'o' where off can be typed) begins editing.
// Answers 1 when the value changed.
int EditCallListRef(cmcCellCapsule& capsule, cmcEeprom& image, std::string_view kind, int32_t* value,
                    bool zero_based, int* out);

// A one-based reference shown as its number, or as the language's OFF word for 0. A digit or
// 'o' begins editing with that character.
int EditCallListRefOrOff(cmcCellCapsule& capsule, cmcEeprom& image, std::string_view kind, int32_t* value,
                         int* out);
// A zero-based reference (EditCallListRef).
int EditCallListRefAlt(cmcCellCapsule& capsule, cmcEeprom& image, std::string_view kind, int32_t* value,
                       int* out);

// The display of an entry's name for the reference cells: the name bytes up to the first NUL,
// dotted bytes decoded and characters the radio cannot show masked; "" for an index outside
// the list.
std::string CallListEntryName(cmcEeprom& image, int index);
