// References to call-list entries (kind 3) from the rest of the image: the remap that moves them
// when entries are deleted, moved or sorted, the tests that tell which sheets use an entry (and
// the warning built from them before a deletion), the two sorts of the call list with its links
// and first-letter index, and the ID filters of the pick lists.
//
// Every operation takes the image it works on; counts are read from that image and cut to the
// list's capacity, so a damaged count never walks past a table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/datCh.h"

class cmcEeprom;

inline constexpr int kCallListEntries = 500;  // capacity of the call list
inline constexpr int kCallListDropped = 501;  // map value: no old entry stands here
inline constexpr int kProfileNoRef = 0x7FFF;  // "none" of a profile's call-list reference

// New-to-old map of a change of the call list: map[k] is the old index of the entry that now
// stands at k, or kCallListDropped.
using CallListMap = std::array<int, kCallListEntries>;

// k -> k for every k except map[n] = dropped, so that only references to entry n lose their
// target. An n outside the list leaves the identity.
void MakeCallListDropMap(CallListMap& map, int n);
// k -> k below s, k -> k + 1 from s on, the last place dropped: the map of deleting entry s.
void MakeCallListDeleteMap(CallListMap& map, int s);

// The call-list count word of the image, cut to 0..500.
int ImageCallListCount(const cmcEeprom& image);

// Remaps every reference with the rule: a 0-based reference v becomes the lowest k below the
// call-list count with map[k] = v, a 1-based one k + 1; unmatched references take their
// default. Runs the six groups below in this order.
void RemapAllCallListRefs(cmcEeprom& image, const CallListMap& map);
// The same with the number of entries the list holds after the change (the entries at and
// above it are not valid targets nor defaults).
void RemapAllCallListRefs(cmcEeprom& image, const CallListMap& map, int count);
void RemapCallListRefsConv(cmcEeprom& image, const CallListMap& map);
void RemapCallListRefsSst(cmcEeprom& image, const CallListMap& map);
void RemapCallListRefsMst(cmcEeprom& image, const CallListMap& map);
void RemapCallListRefsAnalog(cmcEeprom& image, const CallListMap& map);
void RemapCallListRefsFiveTone(cmcEeprom& image, const CallListMap& map);
void RemapCallListRefsKeys(cmcEeprom& image, const CallListMap& map);

// Reference tests: whether entry v is named by the place.
bool IsCallListUsedByConvZone(const cmcEeprom& image, int v);
bool IsCallListUsedByConvProf(const cmcEeprom& image, int v);
bool IsCallListUsedByConvStat(const cmcEeprom& image, int v);
bool IsCallListUsedByConvGps(const cmcEeprom& image, int v);
bool IsCallListUsedBySstZone(const cmcEeprom& image, int v);
bool IsCallListUsedBySstProf(const cmcEeprom& image, int v);
bool IsCallListUsedBySstStat(const cmcEeprom& image, int v);
bool IsCallListUsedBySstGps(const cmcEeprom& image, int v);
bool IsCallListUsedByMstZone(const cmcEeprom& image, int v);
bool IsCallListUsedByMstProf(const cmcEeprom& image, int v);
bool IsCallListUsedByMstStat(const cmcEeprom& image, int v);
bool IsCallListUsedByMstGps(const cmcEeprom& image, int v);
bool IsCallListUsedBy2TCode(const cmcEeprom& image, int v);
bool IsCallListUsedBy2TProf(const cmcEeprom& image, int v);
bool IsCallListUsedByAnaProf2T(const cmcEeprom& image, int v);
bool IsCallListUsedByAnaProf5T(const cmcEeprom& image, int v);
bool IsCallListUsedBy5TABC(const cmcEeprom& image, int v);
bool IsCallListUsedBy5TReset1(const cmcEeprom& image, int v);
bool IsCallListUsedBy5TReset2(const cmcEeprom& image, int v);
bool IsCallListUsedBy5TProf(const cmcEeprom& image, int v);
bool IsCallListUsedByEmer(const cmcEeprom& image, int v);
bool IsCallListUsedByTolqProf(const cmcEeprom& image, int v);
bool IsCallListUsedByKeyAssign(const cmcEeprom& image, int v);

// The warning shown before deleting entries first..last: the top text, one line for each
// place that uses one of them (in place order, each once), the info text and the delete
// question. Empty when no place uses them.
std::string BuildCallListDeleteWarning(const cmcEeprom& image, int first, int last);
// The text-table keys of the places that use one of the entries, in place order.
std::vector<std::string> CallListWarningPlaces(const cmcEeprom& image, int first, int last);

// Sorts: the slot words of the entries are exchanged (the records stay in their slots) and
// every reference follows its entry.
void SortCallListByNumber(cmcEeprom& image);
void SortCallListByName(cmcEeprom& image);
// Whether name j is placed before name i by the name sort.
bool CallListNamePrecedes(const RecordText& j, const RecordText& i);
void RelinkCallList(cmcEeprom& image);
void RebuildCallListAlphaIndex(cmcEeprom& image);

// ID filters of the pick lists: whether the entry is left out of a list of IDs within
// low..high (4 packed-decimal bytes each; null when not given). The IDs are not stored in this
// model and read as zero.
bool IsCallListId1Filtered(int entry, datCh& record, const uint8_t* low, const uint8_t* high, int type);
bool IsCallListId2Filtered(int entry, datCh& record, const uint8_t* low, const uint8_t* high,
                           const uint8_t* extra, int type);
