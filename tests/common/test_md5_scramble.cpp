/*
 * Checks the MD5 code and the byte scrambling code. MD5 results are compared with known digests
 * and with Qt's own hash, first in one call and then through the init, update and final sequence
 * on one context. The scrambling tests start from the single-byte step, then cover the 3-byte and
 * 18-byte key forms built from such products. Zero-filled input is used to expose the bare key
 * stream, since XOR with zero leaves it as it is.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cstring>
#include <string>
#include <vector>

#include "common/md5.h"
#include "common/pq_constants.h"
#include "common/scramble.h"

namespace {

// Writes the high half of each byte first and in lower case, because the expected digests are
// compared as plain strings.
std::string Hex(const uint8_t* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 0xF];
    }
    return s;
}

std::string Md5Hex(const std::string& text) {
    auto d = Md5Of(text.data(), text.size());
    return Hex(d.data(), d.size());
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, PiecewiseUpdatesMatchOneCallAcrossBlockBoundaries) {
    std::vector<uint8_t> data(300);
    // 31 is odd, so 256 successive values are all different and two neighbouring 64-byte blocks
    // never hold the same data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    // The lengths sit around MD5's padding limits: 55 bytes plus one marker byte and an 8-byte
    // length fill one 64-byte block, while 56 need a second. 119 and 120 do the same for two
    // blocks.
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        auto whole = Md5Of(data.data(), n);
        QByteArray expected = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(n)),
            QCryptographicHash::Md5);
        // An assertion, because the split runs below use this digest as their reference.
        ASSERT_EQ(std::memcmp(whole.data(), expected.constData(), 16), 0) << n;
        for (size_t split : {size_t{0}, size_t{1}, n / 2, n - 1, n}) {
            Md5Context ctx;
            Md5Init(&ctx);
            Md5Update(&ctx, data.data(), split);
            // An empty update with a null pointer must leave the context as it was, even with a
            // partly filled block.
            Md5Update(&ctx, nullptr, 0);
            Md5Update(&ctx, data.data() + split, n - split);
            Md5Final(&ctx);
            EXPECT_EQ(std::memcmp(ctx.digest, whole.data(), 16), 0) << n << " split " << split;
        }
    }
}

TEST(Scramble, KeyByteMasksAndMultiplies) {
    // The result is the low byte of the product of the second and third arguments, XORed with the
    // fourth.
    EXPECT_EQ(ScrambleKeyByte(0, 3, 5, 0x00), 15);
    EXPECT_EQ(ScrambleKeyByte(0, 0x10, 0x10, 0xAB), 0xAB);  // 0x100 has no low byte
    EXPECT_EQ(ScrambleKeyByte(0, 0xFF, 0xFF, 0x00), 0x01);  // 0xFE01
    EXPECT_EQ(ScrambleKeyByte(1, 0xFF, 0xFF, 0x00), 0x01);
    for (int b = 0; b < 256; ++b)
        for (int m : {0x81, 0xFF, 0x37})
            EXPECT_EQ(ScrambleKeyByte(7, m, 0xC3, b) & 0x80, b & 0x80);  // 7-bit mask keeps the top bit
    // With 0 as first argument the product may reach the top bit; a 7-bit mask would turn this
    // 0x80 into 0.
    EXPECT_EQ(ScrambleKeyByte(0, 0x80, 1, 0x00), 0x80);
}

TEST(Scramble, ThreeByteKeyCounterWrapsAtEightBitsAndRestartsEachCall) {
    // The second byte is the multiplier and the third the counter's start: 3 * 0xFE = 0x2FA gives
    // 0xFA, and 3 * 0xFF = 0x2FD gives 0xFD.
    const uint8_t key[3] = {0, 3, 0xFE};
    uint8_t zeros[4] = {};
    uint8_t out[4];
    ScrambleBytes(out, zeros, 4, key);
    EXPECT_EQ(out[0], static_cast<uint8_t>(3 * 0xFE));
    EXPECT_EQ(out[1], static_cast<uint8_t>(3 * 0xFF));
    EXPECT_EQ(out[2], 0);  // counter wrapped to 0
    EXPECT_EQ(out[3], 3);

    uint8_t a = 0x55, b = 0x55;
    // Two calls of one byte give the same result only if each starts again at 0xFE: 0x55 ^ 0xFA =
    // 0xAF.
    ScrambleBuffer(&a, &a, 1, key);
    ScrambleBuffer(&b, &b, 1, key);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, out[0] ^ 0x55);

    uint8_t untouched = 0x99;
    ScrambleBytes(&untouched, zeros, 0, key);
    EXPECT_EQ(untouched, 0x99);
}

TEST(Scramble, NullKeysMeanTheDefaultKeys) {
    std::vector<uint8_t> in(40), a(40), b(40);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i);
    ScrambleBytes(a.data(), in.data(), in.size(), nullptr);
    ScrambleBytes(b.data(), in.data(), in.size(), kDefaultScrambleKey3.data());
    EXPECT_EQ(a, b);
    // Without this, two calls that both merely copied the input would pass.
    EXPECT_NE(a, in);
    ScrambleWithKey18(a.data(), in.data(), in.size(), nullptr);
    ScrambleWithKey18(b.data(), in.data(), in.size(), kDefaultScrambleKey18.data());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, in);
}

TEST(Scramble, EighteenByteKeyRepeatsEvery16BytesAndRestoresInPlace) {
    uint8_t key[18] = {0};
    // The 16 values are all different, so the stream cannot have a period shorter than 16.
    for (int i = 1; i <= 16; ++i) key[i] = static_cast<uint8_t>(i * 17 + 1);
    key[17] = 0x35;
    // 70000 bytes carry the repetition check past index 65535.
    std::vector<uint8_t> zeros(70000, 0), x(70000);
    ScrambleWithKey18(x.data(), zeros.data(), x.size(), key);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(x[i], static_cast<uint8_t>(key[1 + i] * 0x35));
    for (size_t i = 16; i < x.size(); ++i) ASSERT_EQ(x[i], x[i - 16]) << i;

    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> copy = data;
    // Source and destination are the same buffer, so each byte must be read before it is
    // overwritten.
    ScrambleWithKey18(copy.data(), copy.data(), copy.size(), key);
    EXPECT_NE(copy, data);
    UnscrambleWithKey18(copy.data(), copy.data(), copy.size(), key);
    EXPECT_EQ(copy, data);

    key[0] = 1;  // 7-bit form
    ScrambleWithKey18(copy.data(), data.data(), data.size(), key);
    for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(copy[i] & 0x80, data[i] & 0x80);
}
