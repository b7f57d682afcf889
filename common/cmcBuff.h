// A growable byte buffer that also serves as a queue: bytes taken from the front only
// advance a start mark, and the block is compacted after more than 4096 taken bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

class cmcBuff {
public:
    cmcBuff() { Clear(); }
    cmcBuff(const cmcBuff& other);
    cmcBuff& operator=(const cmcBuff& other);
    ~cmcBuff() = default;

    // Frees the bytes and starts again with an empty 1-byte block.
    void Clear();
    // Sets the length to n (growing the block by a quarter more when it must); returns n.
    // Bytes re-exposed by growing within the capacity keep what the block held.
    int SetLength(int n);
    int Length() const { return length_; }
    uint8_t* Data() { return block_.get() + start_; }
    const uint8_t* Data() const { return block_.get() + start_; }
    int Capacity() const { return capacity_; }

    // Pointer to byte n; an index outside 0..length-1 is a program defect and ends the
    // program with "Out of cmcBuff element !".
    uint8_t* At(int n);
    const uint8_t* At(int n) const;
    // The same test for the flash loaders' build (its box is owned by the loader's window).
    uint8_t* CheckedAt(int n) { return At(n); }
    // For indices that come from outside (frames, files): no byte when out of range.
    std::optional<uint8_t> TryGetByte(int n) const;

    void Assign(const cmcBuff& other);
    void AssignBytes(const void* bytes, int n);
    void AppendBuff(const cmcBuff& other);
    void AppendBytes(const void* bytes, int n);
    void AppendByte(uint8_t byte);
    void AppendFill(uint8_t byte, int n);

    // Removes and returns the first byte (0..255); -1 when empty.
    int TakeFirst();
    // Moves the bytes held into a block of their own size.
    void Compact();

    // Offset of the data start inside the block (for tests of the compaction).
    int StartOffset() const { return static_cast<int>(start_); }

private:
    void GrowTo(int n);

    std::unique_ptr<uint8_t[]> block_;
    size_t start_ = 0;
    int length_ = 0;
    int capacity_ = 0;
    uint8_t fill_ = 0;
};
