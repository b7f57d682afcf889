/*
 * Collects bytes written at various addresses into one fixed-size window and answers reads and
 * sums over address ranges. Reserve widens the bounds and hands out a pointer that the caller must
 * write through before the next Reserve, which may shift the window's contents. Reads subtract
 * base_ and give fill_ outside the bounds; Fill empties the image.
 */
#include "flashloader/clsMotS.h"

#include <algorithm>
#include <cstring>

// A size below 1 becomes 1. The 0xFF matches fill_'s initial value, which untouched_ starting as
// true relies on.
clsMotS::clsMotS(int64_t window_size)
    : window_(static_cast<size_t>(std::max<int64_t>(1, window_size)), uint8_t{0xFF}) {}

void clsMotS::Fill(uint8_t byte) {
    if (!untouched_ || byte != fill_) std::fill(window_.begin(), window_.end(), byte);
    fill_ = byte;
    untouched_ = true;
    low_ = -1;
    high_ = -1;
}

uint8_t* clsMotS::Reserve(int64_t address, int64_t count) {
    const int64_t size = WindowSize();
    if (address < 0 || count <= 0 || count > size) return nullptr;
    // The caller writes through the returned pointer unseen, so the next Fill must not skip its
    // work.
    untouched_ = false;
    const int64_t end = address + count - 1;
    if (low_ < 0) {
        low_ = address;
        high_ = end;
        base_ = address;
        return window_.data();
    }
    const int64_t low = std::min(low_, address);
    const int64_t high = std::max(high_, end);
    // A failed widening leaves the image as it was, so the bounds never cover bytes that the
    // window cannot hold.
    if (high - low + 1 > size) return nullptr;
    low_ = low;
    high_ = high;
    uint8_t* w = window_.data();
    if (low_ < base_) {
        // With base_ 0x100 and a request at 0xFC, d is 4: the old bytes move up 4 places,
        // overlapping, hence memmove. The front still holds stale copies, so it is refilled in
        // case the new range leaves a gap.
        const int64_t d = std::min(base_ - low_, size);
        std::memmove(w + d, w, static_cast<size_t>(size - d));
        std::memset(w, fill_, static_cast<size_t>(d));
        base_ = low_;
    } else if (high_ > base_ + size - 1) {
        const int64_t d = std::min(high_ - (base_ + size - 1), size);
        std::memmove(w, w + d, static_cast<size_t>(size - d));
        std::memset(w + (size - d), fill_, static_cast<size_t>(d));
        base_ += d;
    }
    return w + (address - base_);
}

bool clsMotS::Holds(int64_t address) const {
    return low_ >= 0 && address >= low_ && address <= high_ && address >= base_ &&
           address - base_ < WindowSize();
}

uint8_t clsMotS::GetByte(int64_t address) const {
    return Holds(address) ? window_[static_cast<size_t>(address - base_)] : fill_;
}

bool clsMotS::IsBlank(int64_t address, int64_t count) const {
    for (int64_t i = 0; i < count; ++i)
        if (GetByte(address + i) != fill_) return false;
    return true;
}

int64_t clsMotS::CopyOut(int64_t address, int64_t count, uint8_t* destination) const {
    if (count < 1) return 0;
    for (int64_t i = 0; i < count; ++i) destination[i] = GetByte(address + i);
    return count;
}

uint16_t clsMotS::Sum16(int64_t first, int64_t last) const {
    if (last < first) return 0;
    // The held bytes of the range, summed directly; every other address adds the fill byte.
    uint64_t sum = 0;
    int64_t held = 0;
    if (low_ >= 0) {
        // For 10 addresses of which 4 are held, the loop adds 4 bytes and the other 6 add 6 x
        // fill_. An empty overlap leaves held at 0.
        const int64_t from = std::max({first, low_, base_});
        const int64_t to = std::min({last, high_, base_ + WindowSize() - 1});
        for (int64_t a = from; a <= to; ++a) sum += window_[static_cast<size_t>(a - base_)];
        if (to >= from) held = to - from + 1;
    }
    const uint64_t others = static_cast<uint64_t>(last - first + 1 - held);
    sum += others * fill_;
    return static_cast<uint16_t>(sum & 0xFFFF);
}
