/*
 * Holds a memory image as one zero-initialised heap block whose length is size_, and every access
 * is checked against that length. Single-byte calls end the program on a bad address, while
 * TryGetByte and the block copies report it to the caller.
 */
#include "common/cmcEeprom.h"

#include <cstring>

#include "common/fatal.h"

void cmcEeprom::SetSize(int n) {
    if (n != size_) {
        bytes_.reset();
        size_ = 0;
        // The size is already 0 here, so an allocation that throws leaves a consistent empty
        // image.
        if (n > 0) {
            bytes_ = std::make_unique<uint8_t[]>(static_cast<size_t>(n));
            size_ = n;
        }
    }
    if (size_ > 0) std::memset(bytes_.get(), 0, static_cast<size_t>(size_));
}

void cmcEeprom::Assign(const cmcEeprom& other) {
    // SetSize clears the bytes even at an equal size, so self-assignment would wipe the image.
    if (&other == this) return;
    SetSize(other.size_);
    if (size_ > 0) std::memcpy(bytes_.get(), other.bytes_.get(), static_cast<size_t>(size_));
}

bool cmcEeprom::Equals(const cmcEeprom& other) const {
    if (size_ != other.size_) return false;
    return size_ == 0 || std::memcmp(bytes_.get(), other.bytes_.get(), static_cast<size_t>(size_)) == 0;
}

void cmcEeprom::Fill(uint8_t value) {
    if (size_ > 0) std::memset(bytes_.get(), value, static_cast<size_t>(size_));
}

void cmcEeprom::SetByte(int address, uint8_t value) {
    if (!IsValidAddress(address)) FatalDefect("Out of EEPROM image address (SetByte).");
    bytes_[static_cast<size_t>(address)] = value;
}

uint8_t cmcEeprom::GetByte(int address) const {
    if (!IsValidAddress(address)) FatalDefect("Out of EEPROM image address (GetByte).");
    return bytes_[static_cast<size_t>(address)];
}

std::optional<uint8_t> cmcEeprom::TryGetByte(int64_t address) const {
    if (!IsValidAddress(address)) return std::nullopt;
    return bytes_[static_cast<size_t>(address)];
}

// With 16 bytes, address 12 takes n = 4 but refuses 5, and n = 0 returns false. The source may
// overlap the image itself, which memmove allows.
bool cmcEeprom::WriteBlock(int64_t address, const void* bytes, int64_t n) {
    if (!IsValidRange(address, n)) return false;
    std::memmove(bytes_.get() + address, bytes, static_cast<size_t>(n));
    return true;
}

bool cmcEeprom::ReadBlock(int64_t address, void* destination, int64_t n) const {
    if (!IsValidRange(address, n)) return false;
    std::memmove(destination, bytes_.get() + address, static_cast<size_t>(n));
    return true;
}
