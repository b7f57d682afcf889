// The working table of the TOLQ data-signalling addresses: the number of address entries the
// radio holds (a word in the image) and the address-range rows derived from it, by which the
// cell engine checks and steps the TOLQ address cells.
#pragma once

#include <array>
#include <cstdint>

class cmcEeprom;

struct TolqAddrRange {
    int32_t low = 0;
    int32_t high = 0;
    int32_t extra = 0;  // kept for callers; the table never sets it
};

class datTolqAdr {
public:
    static constexpr int kFixedRows = 14;
    static constexpr int kEntryRows = 500;
    static constexpr int kUnsetAddress = 4095;

    // Keeps the image (not owned) and loads the count.
    explicit datTolqAdr(cmcEeprom* image);
    virtual ~datTolqAdr() = default;

    // The image's count word (0 without a document-size image).
    static int32_t ReadCount(const cmcEeprom* image);
    // EntryCount := ReadCount(image), then the rows.
    void LoadCount();
    // Writes EntryCount into the image's count word, then resets the rows.
    void StoreCount();
    // Sets the low and high values of every row from EntryCount; the extra values stay.
    virtual void ResetRanges();

    int32_t EntryCount = 0;
    std::array<TolqAddrRange, kFixedRows> Fixed{};
    std::array<TolqAddrRange, kEntryRows> Entries{};

private:
    cmcEeprom* image_;
};
