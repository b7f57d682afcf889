// MD5 message digest (RFC 1321). The clone files carry a digest of their data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t count[2];   // bits digested so far, low word first
    uint32_t state[4];   // A, B, C, D
    uint8_t buffer[64];  // input block being filled
    uint8_t digest[16];  // written by Md5Final
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* bytes, size_t n);
// Pads, appends the length and leaves the 16-byte digest in context->digest.
void Md5Final(Md5Context* context);
// The block transform: digests one 64-byte block into state.
void Md5Transform(uint32_t state[4], const uint8_t block[64]);

// The digest of n bytes in one call.
std::array<uint8_t, 16> Md5Of(const void* bytes, size_t n);
