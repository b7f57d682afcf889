// Small helpers on the radio's fixed-width texts and the order tables that the image conversion
// builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// True when each of the first n bytes is a blank or NUL.
bool IsBlankText(const uint8_t* text, int n);
// Replaces in place every byte the radio cannot show (outside 32..126) by a blank; no
// terminator is written.
void BlankInvalidChars(uint8_t* text, int n);
// The display form of n name bytes: a byte with bit 7 set is the character in its low 7 bits
// followed by a dot on the radio, so it gives that character and '.'; a flagged 0 or blank
// gives a blank and '.', or '.' alone as the first byte. Up to 2n bytes.
std::string DecodeDottedText(const uint8_t* bytes, int n);
// Each of the first n bytes of the text that the radio cannot show (outside 32..126) becomes
// '*', and the text ends after them.
void MaskInvalidChars(std::string& text, size_t n);

// One record of an order table. The `slot` fields of all records together hold a permutation
// of the record numbers: slot k (the `slot` of record k) names the record at place k of the
// order. The records themselves never move.
struct OrderEntry {
    uint16_t slot = 0;
    uint16_t flag = 0;      // records whose flag differs from the sort's value are not counted
    uint32_t key = 0;       // first key, unsigned
    uint8_t secondKey = 0;  // second key, unsigned
    uint8_t group = 0;      // 1 sends the record behind the others of its kind
};

// Sorts the slots of the records so that the records they name ascend by key, then by second
// key; equal records keep their order (a bubble sort that stops after a pass without an
// exchange). Before sorting, a record whose flag differs from `value` is taken off `count` and
// gets key + 0x10000000, or key 0xFFFFFFFF and second key 255 when its group byte is 1; a
// counted record whose group byte is 1 gets key 0x0FFFFFFF and second key 255. So the counted
// records come first, ordered by key, those with group 1 at their end.
// Every slot must name a record of the table (a program defect otherwise).
void SortOrderTable(std::span<OrderEntry> records, int& count, uint16_t value);
