// Lists of image address ranges: which areas a clone read expects, a clone write sends and a
// clone file holds.
#pragma once

#include <vector>

struct AddressRange {
    int first = 0;
    int last = -1;
    // A pair whose last address is below its first ends a list.
    bool IsEnd() const { return last < first; }
};

// (first, last) pairs, ended by an end pair (or by the end of the vector).
using CloneAddressRanges = std::vector<AddressRange>;
