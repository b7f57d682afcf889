/*
 * XORs data with bytes derived from a key; both buffer functions go through ScrambleKeyByte, one
 * varying the counter, the other the multiplier.
 */
#include "common/scramble.h"

#include "common/pq_constants.h"

uint8_t ScrambleKeyByte(uint8_t flag, uint8_t multiplier, uint8_t counter, uint8_t byte) {
    const uint8_t mask = flag != 0 ? 0x7F : 0xFF;
    // With flag 0, 0x6B * 0x2D = 0x12CF, so the byte is XORed with 0xCF.
    return byte ^ (mask & static_cast<uint8_t>(multiplier * counter));
}

void ScrambleBytes(uint8_t* out, const uint8_t* in, size_t n, const uint8_t* key3) {
    if (key3 == nullptr) key3 = kDefaultScrambleKey3.data();
    uint8_t counter = key3[2];
    for (size_t i = 0; i < n; ++i) {
        out[i] = ScrambleKeyByte(key3[0], key3[1], counter, in[i]);
        counter = static_cast<uint8_t>(counter + 1);
    }
}

void ScrambleWithKey18(uint8_t* out, const uint8_t* in, size_t n, const uint8_t* key18) {
    if (key18 == nullptr) key18 = kDefaultScrambleKey18.data();
    for (size_t i = 0; i < n; ++i) out[i] = ScrambleKeyByte(key18[0], key18[1 + i % 16], key18[17], in[i]);
}
