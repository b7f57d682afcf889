/*
 * Holds the bytes as a window of length_ bytes that begins at start_ inside one heap block. Growth
 * goes through GrowTo, which may replace the block, so pointers from Data or At do not outlive a
 * call that lengthens the buffer.
 */
#include "common/cmcBuff.h"

#include <algorithm>
#include <cstring>

#include "common/fatal.h"

cmcBuff::cmcBuff(const cmcBuff& other) {
    // Gives the new object its block first; assigning an empty buffer would not allocate one.
    Clear();
    Assign(other);
}

cmcBuff& cmcBuff::operator=(const cmcBuff& other) {
    Assign(other);
    return *this;
}

void cmcBuff::Clear() {
    block_ = std::make_unique<uint8_t[]>(1);
    start_ = 0;
    length_ = 0;
    capacity_ = 1;
    fill_ = 0;
}

void cmcBuff::GrowTo(int n) {
    if (n < 0) n = 0;
    if (n > capacity_) {
        // The reserve is a quarter of the old length: growing from 100 to 101 bytes allocates 126,
        // so repeated appends seldom copy.
        const int size = std::max(1, n + length_ / 4);
        auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
        if (length_ > 0) std::memcpy(block.get(), Data(), static_cast<size_t>(length_));
        std::memset(block.get() + length_, fill_, static_cast<size_t>(size - length_));
        block_ = std::move(block);
        start_ = 0;
        capacity_ = size;
    }
    length_ = n;
}

int cmcBuff::SetLength(int n) {
    GrowTo(n);
    return length_;
}

uint8_t* cmcBuff::At(int n) {
    if (n < 0 || n >= length_) FatalDefect("Out of cmcBuff element !");
    return Data() + n;
}

const uint8_t* cmcBuff::At(int n) const { return const_cast<cmcBuff*>(this)->At(n); }

std::optional<uint8_t> cmcBuff::TryGetByte(int n) const {
    if (n < 0 || n >= length_) return std::nullopt;
    return Data()[n];
}

void cmcBuff::Assign(const cmcBuff& other) {
    if (&other == this) return;
    AssignBytes(other.Data(), other.Length());
}

void cmcBuff::AssignBytes(const void* bytes, int n) {
    SetLength(n);
    if (n > 0) std::memmove(Data(), bytes, static_cast<size_t>(n));
}

void cmcBuff::AppendBuff(const cmcBuff& other) {
    if (&other == this) {
        // Growing can free the block that the source pointer refers to, so a buffer appended to
        // itself is read from a copy.
        const cmcBuff copy(other);
        AppendBytes(copy.Data(), copy.Length());
        return;
    }
    AppendBytes(other.Data(), other.Length());
}

void cmcBuff::AppendBytes(const void* bytes, int n) {
    if (n <= 0) return;
    const int old = length_;
    SetLength(old + n);
    std::memmove(Data() + old, bytes, static_cast<size_t>(n));
}

void cmcBuff::AppendByte(uint8_t byte) { AppendBytes(&byte, 1); }

void cmcBuff::AppendFill(uint8_t byte, int n) {
    if (n <= 0) return;
    const int old = length_;
    SetLength(old + n);
    std::memset(Data() + old, byte, static_cast<size_t>(n));
}

int cmcBuff::TakeFirst() {
    if (length_ <= 0) return -1;
    const int value = Data()[0];
    ++start_;
    // Capacity counts from start_ to the end of the block and must shrink with each taken byte, or
    // GrowTo would allow writes past the end.
    --capacity_;
    --length_;
    if (start_ > 4096) Compact();
    return value;
}

void cmcBuff::Compact() {
    // An empty buffer keeps one byte, as after Clear. No reserve remains, so the next append to a
    // non-empty buffer allocates again.
    const int size = std::max(length_, 1);
    auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (length_ > 0) std::memcpy(block.get(), Data(), static_cast<size_t>(length_));
    block_ = std::move(block);
    start_ = 0;
    capacity_ = size;
}
