// One memory image of the radio's 24-bit address space: the bytes from a lowest to a highest
// address, held in one contiguous window that slides when the image grows past either end.
// Every address outside the image reads as the fill byte (0xFF). Addresses are 64-bit so
// that no sum of an address and a count can overflow.
#pragma once

#include <cstdint>
#include <vector>

class clsMotS {
public:
    // The current loader's window is 2 MiB, the older loader's 256 KiB.
    static constexpr int64_t kWindow2M = 2 * 1024 * 1024;
    static constexpr int64_t kWindow256K = 256 * 1024;

    explicit clsMotS(int64_t window_size = kWindow2M);

    // Fill byte := byte, every window byte := byte, image empty; the base stays.
    void Fill(uint8_t byte);

    int64_t Low() const { return low_; }
    int64_t High() const { return high_; }
    // high - low + 1, 0 when empty.
    int64_t Span() const { return low_ < 0 ? 0 : high_ - low_ + 1; }
    int64_t WindowSize() const { return static_cast<int64_t>(window_.size()); }
    int64_t Base() const { return base_; }
    uint8_t FillByte() const { return fill_; }

    // Widens the image to cover address .. address + count - 1 and returns where those bytes
    // go in the window; the caller writes count bytes there. nullptr (nothing changed) for a
    // negative address, a count of 0 or less, or an image that would outgrow the window.
    uint8_t* Reserve(int64_t address, int64_t count);

    // The byte at the address; the fill byte outside the image.
    uint8_t GetByte(int64_t address) const;
    // Whether the count bytes from the address all read as the fill byte.
    bool IsBlank(int64_t address, int64_t count) const;
    // Copies count bytes read as GetByte does; returns count (0 for a count below 1).
    int64_t CopyOut(int64_t address, int64_t count, uint8_t* destination) const;
    // Sum of GetByte over first .. last, modulo 65536; 0 when last is below first. Computed
    // from the image bytes plus the fill byte for every other address of the range.
    uint16_t Sum16(int64_t first, int64_t last) const;

private:
    bool Holds(int64_t address) const;

    std::vector<uint8_t> window_;
    int64_t base_ = 0;
    uint8_t fill_ = 0xFF;
    int64_t low_ = -1;
    int64_t high_ = -1;
    // No window byte has been handed out for writing since the last fill: a fill with the
    // same byte has nothing to do (the windows are megabytes, filled at every placement).
    bool untouched_ = true;
};
