// One image of the radio's memory: a sized byte array with checked single-byte access and
// silent block copies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

class cmcEeprom {
public:
    cmcEeprom() = default;
    cmcEeprom(const cmcEeprom& other) { Assign(other); }
    cmcEeprom& operator=(const cmcEeprom& other) {
        Assign(other);
        return *this;
    }

    // Resizes to n bytes (n <= 0: empty) and clears every byte to 0, also when the size
    // does not change.
    void SetSize(int n);
    int Size() const { return size_; }
    uint8_t* Bytes() { return bytes_.get(); }
    const uint8_t* Bytes() const { return bytes_.get(); }

    // Copies other's size and bytes; assigning an image to itself changes nothing.
    void Assign(const cmcEeprom& other);
    bool Equals(const cmcEeprom& other) const;
    bool Differs(const cmcEeprom& other) const { return !Equals(other); }
    bool IsValidAddress(int64_t address) const { return address >= 0 && address < size_; }
    void Fill(uint8_t value);

    // An address outside the image is a program defect: message and end. Addresses that
    // come from files or radios go through TryGetByte or a range check first.
    void SetByte(int address, uint8_t value);
    uint8_t GetByte(int address) const;
    std::optional<uint8_t> TryGetByte(int64_t address) const;

    // Copy n bytes in or out; nothing happens unless the whole range lies in the image.
    // Return whether they copied.
    bool WriteBlock(int64_t address, const void* bytes, int64_t n);
    bool ReadBlock(int64_t address, void* destination, int64_t n) const;
    bool IsValidRange(int64_t address, int64_t n) const {
        return IsValidAddress(address) && n > 0 && address + n <= size_;
    }

private:
    int size_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;
};
