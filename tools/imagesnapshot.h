// A copy of some areas and single bits of the document, taken when a list window opens, so
// that Cancel can put them back.
#pragma once

#include <cstdint>
#include <vector>

class cmcEeprom;

class ImageSnapshot {
public:
    void AddBytes(int address, int count);
    // Bit `bit` (0..7) of the byte at `address`.
    void AddBit(int address, int bit);
    // Copies the areas from the image.
    void Take(const cmcEeprom& image);
    // Whether the image differs from the copy in any byte or bit (in the order they were added).
    bool Differs(const cmcEeprom& image) const;
    // Writes the copy back; a bit is written alone, the rest of its byte kept.
    void Restore(cmcEeprom& image) const;
    bool Empty() const { return items_.empty(); }

private:
    struct Item {
        int address = 0;
        int bit = -1;  // -1: the whole byte
        uint8_t value = 0;
    };
    std::vector<Item> items_;
};
