#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Fuzz targets whose inputs each build large buffers (memory images of 154,380 bytes, image
// windows of 256 KiB and 2 MiB): fresh memory for them costs page faults that would take most
// of an input's time, so freed blocks of 128 KiB and more are kept for the next input. Those
// blocks lie outside the sanitizer's bookkeeping, which they do not need: their owners check
// every index themselves. Include this in the one source file of a fuzz target: it replaces
// the global allocation functions.
namespace {

constexpr size_t kKeptSize = size_t{128} << 10;
struct KeptBlock {
    void* block = nullptr;
    size_t size = 0;
    bool used = false;
};
KeptBlock g_kept[16];

void* KeptNew(size_t size) noexcept {
    if (size >= kKeptSize) {
        for (KeptBlock& k : g_kept) {
            if (k.block != nullptr && !k.used && k.size == size) {
                k.used = true;
                return k.block;
            }
        }
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr && size >= kKeptSize) {
        for (KeptBlock& k : g_kept) {
            if (k.block == nullptr) {
                k = {block, size, true};
                break;
            }
        }
    }
    return block;
}

void KeptDelete(void* block) noexcept {
    if (block == nullptr) return;
    for (KeptBlock& k : g_kept) {
        if (k.block == block) {
            k.used = false;
            return;
        }
    }
    std::free(block);
}

}  // namespace

// Every plain form goes through the two above (malloc and free underneath), so allocation and
// release always pair up.
void* operator new(size_t size) {
    if (void* block = KeptNew(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* block = KeptNew(size)) return block;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return KeptNew(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return KeptNew(size);
}
void operator delete(void* block) noexcept {
    KeptDelete(block);
}
void operator delete[](void* block) noexcept {
    KeptDelete(block);
}
void operator delete(void* block, size_t) noexcept {
    KeptDelete(block);
}
void operator delete[](void* block, size_t) noexcept {
    KeptDelete(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    KeptDelete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    KeptDelete(block);
}
