// The ROM image store, the frame bytes and escaping, the scrambler and the block containers.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "flashloader/clsFirmware.h"
#include "flashloader/clsMotS.h"
#include "flashloader/clsPacket.h"
#include "flashloader/loaderconst.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fresh store has no extent, marked by -1 at both ends, yet a read at any address, even a
// negative one, answers with the fill byte 0xFF.
TEST(clsMotS, NewStoreIsEmptyAndReadsFill) {
    clsMotS s;
    EXPECT_EQ(s.Low(), -1);
    EXPECT_EQ(s.High(), -1);
    EXPECT_EQ(s.Span(), 0);
    for (int64_t a : {int64_t{0}, int64_t{0x123456}, int64_t{0xFFFFFF}, int64_t{-5}})
        EXPECT_EQ(s.GetByte(a), 0xFF);
    EXPECT_EQ(s.Sum16(0, 0xFFFFFF), 0);  // 0xFF x 2^24 is 0 modulo 65536
    // 256 x 0xFF is 65280, which still fits in 16 bits, so this sum shows the fill without any
    // wrap.
    EXPECT_EQ(s.Sum16(0, 255), 0xFF00);
    // A last address below the first is an empty range and sums to 0.
    EXPECT_EQ(s.Sum16(10, 9), 0);
}

// One call to Reserve on a fresh store. low and high are both inclusive; an empty store is
// expected as -1, -1 with base 0.
struct ReserveCase {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> before;  // reserves that succeed first
    int64_t address, count;
    bool ok;
    int64_t low, high, base;  // after the call
};

// Reserve accepts a range when the whole extent, old and new together, still fits in the window W.
// With 0x10000..0x1000F held, a reserve ending at 0x10000 + W - 1 spans exactly W and passes,
// while one starting at 0x10000 + W does not. The base follows the lowest reserved address, so
// growing down also lowers the highest address that can still be reached.
TEST(clsMotS, ReserveRules) {
    const int64_t W = clsMotS::kWindow2M;
    const ReserveCase cases[] = {
        {"empty, exactly the window", {}, 0x100, W, true, 0x100, 0x100 + W - 1, 0x100},
        {"empty, one byte more", {}, 0x100, W + 1, false, -1, -1, 0},
        {"negative address", {}, -1, 4, false, -1, -1, 0},
        {"count 0", {}, 0x10, 0, false, -1, -1, 0},
        {"negative count", {}, 0x10, -3, false, -1, -1, 0},
        {"grow down slides the base", {{0x10000, 16}}, 0x8000, 16, true, 0x8000, 0x1000F, 0x8000},
        {"grow up inside the window", {{0x10000, 16}}, 0x20000, 16, true, 0x10000, 0x2000F, 0x10000},
        {"grow up past the window fails, nothing changes",
         {{0x10000, 16}},
         0x10000 + W,
         16,
         false,
         0x10000,
         0x1000F,
         0x10000},
        {"grow up to exactly the window",
         {{0x10000, 16}},
         0x10000 + W - 16,
         16,
         true,
         0x10000,
         0x10000 + W - 1,
         0x10000},
        {"after sliding down, grow up to the window edge",
         {{0x10000, 16}, {0x8000, 16}},
         0x8000 + W - 16,
         16,
         true,
         0x8000,
         0x8000 + W - 1,
         0x8000},
        {"overlap inside", {{0x100, 64}}, 0x110, 8, true, 0x100, 0x13F, 0x100},
        {"64-bit sums do not wrap",
         {{0x7FFFFFF0, 8}},
         0x7FFFFFF8,
         8,
         true,
         0x7FFFFFF0,
         0x7FFFFFFF,
         0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsMotS s;
        // The earlier reserves must succeed, or the expected state below would mean nothing;
        // ASSERT leaves the test at once if one fails.
        for (auto [a, n] : c.before) ASSERT_NE(s.Reserve(a, n), nullptr);
        // The extent and base are compared after refusals too: a failed call must leave them as
        // they were.
        EXPECT_EQ(s.Reserve(c.address, c.count) != nullptr, c.ok);
        EXPECT_EQ(s.Low(), c.low);
        EXPECT_EQ(s.High(), c.high);
        EXPECT_EQ(s.Base(), c.base);
    }
}

// The second reserve lies below the first, so the base moves from 0x10000 to 0x8000 and the bytes
// already written must keep their addresses. They are read back through GetByte, not through p,
// which was obtained before the base moved.
TEST(clsMotS, SlidingDownKeepsBytesAndFillsTheGap) {
    clsMotS s;
    uint8_t* p = s.Reserve(0x10000, 16);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) p[i] = static_cast<uint8_t>(i);
    uint8_t* q = s.Reserve(0x8000, 16);
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 16; ++i) q[i] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_EQ(s.Base(), 0x8000);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.GetByte(0x10000 + i), i);
        EXPECT_EQ(s.GetByte(0x8000 + i), 0xA0 + i);
    }
    // The gap between the two ranges is 0x8010..0xFFFF. The loop samples it through GetByte, and
    // IsBlank then covers it whole.
    for (int64_t a = 0x8010; a < 0x10000; a += 0x7F) EXPECT_EQ(s.GetByte(a), 0xFF);
    EXPECT_TRUE(s.IsBlank(0x8010, 0x10000 - 0x8010));
}

TEST(clsMotS, GrowingToTheWindowEdgeKeepsBytes) {
    const int64_t W = clsMotS::kWindow256K;
    clsMotS s(W);
    uint8_t* p = s.Reserve(0x1000, 4);
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[3] = 4;
    // The last byte reserved is 0x1000 + W - 1, so the extent is exactly W and the base has no
    // reason to move.
    uint8_t* q = s.Reserve(0x1000 + W - 2, 2);
    ASSERT_NE(q, nullptr);
    q[1] = 9;
    EXPECT_EQ(s.Base(), 0x1000);
    EXPECT_EQ(s.GetByte(0x1000), 1);
    EXPECT_EQ(s.GetByte(0x1003), 4);
    EXPECT_EQ(s.GetByte(0x1000 + W - 1), 9);
    // One address past the window is outside the image: it reads as fill and does not fail.
    EXPECT_EQ(s.GetByte(0x1000 + W), 0xFF);
}

TEST(clsMotS, ReadsOutsideTheImageAreFillAndSumIsFast) {
    clsMotS s;
    // The image covers 0x200..0x281 and holds the values 0 to 129, so none of its bytes equals the
    // fill.
    uint8_t* p = s.Reserve(0x200, 130);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 130; ++i) p[i] = static_cast<uint8_t>(i);
    // A block partly outside the image: its outside bytes count as 0xFF.
    EXPECT_FALSE(s.IsBlank(0x180, 128 + 1));
    // 128 bytes from 0x180 end at 0x1FF, just below the image. The 129th is 0x200, which holds
    // 0x00, and that one byte makes the longer block count as not blank.
    EXPECT_TRUE(s.IsBlank(0x180, 128));
    uint8_t out[4];
    // The copy starts two bytes below the image, so two fill bytes come before the stored 0x00 and
    // 0x01.
    EXPECT_EQ(s.CopyOut(0x1FE, 4, out), 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xFF, 0xFF, 0x00, 0x01}));
    EXPECT_EQ(s.CopyOut(0, 0, out), 0);
    // Sum16 equals the plain walk over GetByte.
    for (auto [first, last] :
         {std::pair<int64_t, int64_t>{0x100, 0x300}, {0x250, 0x260}, {0, 0xFFFFFF}, {0x281, 0x281}}) {
        // Walking all 2^24 addresses would be slow, so the long range is computed instead: 130
        // image bytes adding up to 129 x 130 / 2 = 8385, and 0xFF for every other address. Both
        // ways are cut to 16 bits before the comparison.
        uint64_t walk = 0;
        if (last - first < 0x10000)
            for (int64_t a = first; a <= last; ++a) walk += s.GetByte(a);
        else
            walk = (last - first + 1 - 130) * 0xFFull + (129 * 130 / 2);
        EXPECT_EQ(s.Sum16(first, last), static_cast<uint16_t>(walk)) << first << ".." << last;
    }
    // Fill drops the image as well as setting the fill value, so address 0x200 is now outside it
    // and reads the new fill, 0x00.
    s.Fill(0x00);
    EXPECT_EQ(s.Span(), 0);
    EXPECT_EQ(s.GetByte(0x200), 0x00);
}

// The bytes 0xFA to 0xFF are sent as 0xFF followed by their low four bits, so 0xFD becomes 0xFF
// 0x0D. 0xF9 is the highest value that passes unchanged.
TEST(clsPacket, EscapeTable) {
    const std::pair<Bytes, Bytes> cases[] = {
        {{}, {}},
        {{0x00, 0x7F, 0xF9}, {0x00, 0x7F, 0xF9}},
        {{0xFA}, {0xFF, 0x0A}},
        {{0xFB}, {0xFF, 0x0B}},
        {{0xFC}, {0xFF, 0x0C}},
        {{0xFD}, {0xFF, 0x0D}},
        {{0xFE}, {0xFF, 0x0E}},
        {{0xFF}, {0xFF, 0x0F}},
        {{0x12, 0xFE, 0x34}, {0x12, 0xFF, 0x0E, 0x34}},
    };
    for (const auto& [in, want] : cases) {
        // In the worst case every byte doubles. The extra byte gives the empty input a real buffer
        // too, and the 0xEE filler would show up if the returned length were too long.
        Bytes out(2 * in.size() + 1, 0xEE);
        const int n = clsPacket::Escape(out.data(), in.data(), static_cast<int>(in.size()));
        out.resize(static_cast<size_t>(n));
        EXPECT_EQ(out, want);
    }
}

TEST(clsPacket, FrameBytes) {
    clsPacket p;
    // The sum goes high byte first, and both of its bytes need escaping here, which gives 8 bytes
    // where 0x1234 gives 6. The 0xFE 0xFE lead and the closing 0xFD are framing and stay
    // unescaped.
    p.BuildSumFrame(0xFBFE);
    EXPECT_EQ(p.Frame(), (Bytes{0xFE, 0xFE, 0x01, 0xFF, 0x0B, 0xFF, 0x0E, 0xFD}));
    p.BuildSumFrame(0x1234);
    EXPECT_EQ(p.Frame(), (Bytes{0xFE, 0xFE, 0x01, 0x12, 0x34, 0xFD}));
    EXPECT_EQ(p.FrameLength(), 6);

    Bytes data(128);
    std::iota(data.begin(), data.end(), 0);
    // The return value is the payload length after escaping. The data runs from 0 to 127 and no
    // address byte reaches 0xFA, so nothing grows: 2 lead bytes, 1 type byte, 3 address bytes, 128
    // data bytes and 1 end byte make 135.
    EXPECT_EQ(p.BuildDataFrame(data.data(), 0xF40080, 128), 128);
    Bytes want = {0xFE, 0xFE, 0x00, 0xF4, 0x00, 0x80};
    want.insert(want.end(), data.begin(), data.end());
    want.push_back(0xFD);
    EXPECT_EQ(p.Frame(), want);
    EXPECT_EQ(p.FrameLength(), 135);
    Bytes copy(static_cast<size_t>(p.FrameLength()));
    p.CopyFrame(copy.data());
    EXPECT_EQ(copy, want);
    EXPECT_EQ(p.Address(), 0xF40080);
    EXPECT_EQ(p.Payload(), data);

    // Every address and data byte from 0xFA up grows the frame by one.
    Bytes high(128);
    for (int i = 0; i < 128; ++i) high[static_cast<size_t>(i)] = static_cast<uint8_t>(0xFA + i % 5);
    EXPECT_EQ(p.BuildDataFrame(high.data(), 0xFAFBFC, 128), 256);
    // The 4 are the two lead bytes, the type byte and the end byte; the three address bytes double
    // to 6 and the 128 data bytes to 256.
    EXPECT_EQ(p.FrameLength(), 4 + 6 + 256);
    EXPECT_EQ(Bytes(p.Frame().begin(), p.Frame().begin() + 9),
              (Bytes{0xFE, 0xFE, 0x00, 0xFF, 0x0A, 0xFF, 0x0B, 0xFF, 0x0C}));

    EXPECT_EQ(clsPacket::SpeedChangeFrame(),
              (Bytes{0xFE, 0xFE, 0xEE, 0xEF, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x01, 0x30, 0x39, 0xFD}));
    // The first argument is placed high byte first after 0xE8, and the second is the last byte
    // before the end mark.
    EXPECT_EQ(clsPacket::FirmUpFrame(0x4003, 0x32),
              (Bytes{0xFE, 0xFE, 0xEE, 0xEF, 0xE8, 0x40, 0x03, 0x00, 0x00, 0xF0, 0x30, 0x32, 0xFD}));
    EXPECT_EQ(clsPacket::EchoProbe(), (Bytes{0xFE, 0xFE, 0xFE, 0xFE}));
}

TEST(clsPacket, RelayFrame) {
    clsPacket p;
    EXPECT_EQ(p.RelayModeByte(), 0xFF);
    p.SetRelayModeByte(2);
    const Bytes payload = {0x01, 0xFF, 0x0B};
    // The payload goes in as it stands: its 0xFF 0x0B is not escaped a second time. The mode byte
    // set above sits directly before it.
    p.BuildRelayFrame(payload.data(), 3);
    EXPECT_EQ(p.Frame(),
              (Bytes{0xFE, 0xFE, 0xEE, 0xEF, 0xE8, 0x28, 0x87, 0x00, 0x00, 0x02, 0x01, 0xFF, 0x0B, 0xFD}));
    Bytes big(300, 0x11);
    p.BuildRelayFrame(big.data(), 300);
    // A payload of 300 bytes is capped at kRelayPayloadMax; 10 bytes before it and the end mark
    // make up the 11.
    EXPECT_EQ(p.FrameLength(), 11 + clsPacket::kRelayPayloadMax);
}

TEST(Scramble, KnownBytesAndRoundTrip) {
    // The running sum of the key XORed in: byte k gets key[0] + ... + key[k mod 27 ...].
    loader::ScrambleKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i + 1);
    // XOR with zero leaves the key stream itself in the buffer, so each byte can be compared with
    // the sum directly.
    Bytes bytes(30, 0x00);
    loader::Scramble(bytes.data(), 30, key);
    // Sums: 1, 3, 6, 10, ... ; after 27 bytes the key index wraps, the sum runs on.
    uint8_t sum = 0;
    for (size_t k = 0; k < 30; ++k) {
        sum = static_cast<uint8_t>(sum + key[k % 27]);
        EXPECT_EQ(bytes[k], sum) << k;
    }
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[3], 0x0A);
    // The whole key adds up to 378 and the wrapped index adds key[0] = 1 again: 379 modulo 256 is
    // 0x7B.
    EXPECT_EQ(bytes[27], static_cast<uint8_t>(27 * 28 / 2 + 1));

    for (const auto* k : {&loader::kKeyCurrent, &loader::kKeyOlder}) {
        Bytes plain(1000);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 37 + 5);
        Bytes round = plain;
        // The XORed stream depends on key and position but not on the data, so a second pass with
        // the same key restores the bytes.
        loader::Scramble(round.data(), static_cast<int64_t>(round.size()), *k);
        EXPECT_NE(round, plain);
        loader::Scramble(round.data(), static_cast<int64_t>(round.size()), *k);
        EXPECT_EQ(round, plain);
    }
}

TEST(FirmwareBlock, EmbeddedBlocksHaveTheFixedRangesAndPlace) {
    const clsFirmwareSet current = EmbeddedFirmwareCurrent();
    clsMotS writer, rom;
    // PlaceFirmwareBlock reports success as an empty string and an error as text.
    EXPECT_EQ(PlaceFirmwareBlock(current.writer, loader::kWriterRange, loader::kKeyCurrent, writer), "");
    EXPECT_EQ(PlaceFirmwareBlock(current.rom, loader::kRomRange, loader::kKeyCurrent, rom), "");
    EXPECT_EQ(writer.Low(), 0xFFC000);
    EXPECT_EQ(writer.Span(), 2430);
    EXPECT_EQ(rom.Low(), 0xF40000);
    EXPECT_EQ(rom.High(), 0xFF9FFF);
    EXPECT_EQ(rom.Span(), 761856);

    const clsFirmwareSet older = EmbeddedFirmwareOlder();
    // The older set carries no writer, and its ROM block fits a store with the smaller window.
    EXPECT_TRUE(older.writer.empty());
    clsMotS old(clsMotS::kWindow256K);
    EXPECT_EQ(PlaceFirmwareBlock(older.rom, loader::kOlderRomRange, loader::kKeyOlder, old), "");
    EXPECT_EQ(old.Span(), 156720);
#ifndef PQ_REAL_FIRMWARE
    EXPECT_TRUE(current.IsPlaceholder());
    EXPECT_TRUE(older.IsPlaceholder());
    // The placeholder content is the generator's, unscrambled.
    const Bytes plain = MakePlaceholderContent(loader::kRomRange);
    // Sampling every 997th byte keeps this to 765 reads; ASSERT stops at the first mismatch.
    for (int64_t i = 0; i < 761856; i += 997)
        ASSERT_EQ(rom.GetByte(0xF40000 + i), plain[static_cast<size_t>(i)]);
#endif
}

TEST(FirmwareBlock, DamagedOrWronglyKeyedBlocksAreRefused) {
    // Both ends are inclusive, so the range holds 256 bytes, and plain byte i belongs at 0x1000 +
    // i.
    const loader::BlockRange range{0x1000, 0x10FF};
    Bytes plain(256);
    std::iota(plain.begin(), plain.end(), 0);
    const Bytes good = MakeFirmwareContainer(range, plain, loader::kKeyCurrent, false);
    {
        // The undamaged container must place first, or the refusals below could have another
        // cause.
        clsMotS s;
        EXPECT_EQ(PlaceFirmwareBlock(good, range, loader::kKeyCurrent, s), "");
        EXPECT_EQ(s.GetByte(0x1042), 0x42);
    }
    struct Case {
        const char* what;
        Bytes container;
        loader::BlockRange expected;
        const loader::ScrambleKey* key;
    };
    Bytes damaged = good;
    // One flipped bit behind the header is enough to have the block refused.
    damaged[kFirmwareHeaderSize + 100] ^= 0x01;
    Bytes shortened(good.begin(), good.end() - 1);
    Bytes bad_magic = good;
    bad_magic[0] = 'X';
    const Case cases[] = {
        {"damaged byte", damaged, range, &loader::kKeyCurrent},
        {"wrong key", good, range, &loader::kKeyOlder},
        {"range differs from the table", good, {0x1000, 0x11FF}, &loader::kKeyCurrent},
        {"length short of the range", shortened, range, &loader::kKeyCurrent},
        {"not a container", bad_magic, range, &loader::kKeyCurrent},
        {"header only", Bytes(good.begin(), good.begin() + 10), range, &loader::kKeyCurrent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsMotS s;
        EXPECT_NE(PlaceFirmwareBlock(c.container, c.expected, *c.key, s), "");
        // A refused block must leave the store empty: 0x1042 reads as fill, not as the 0x42 of the
        // good container.
        EXPECT_EQ(s.Span(), 0);
        EXPECT_EQ(s.GetByte(0x1042), 0xFF);
    }
}

}  // namespace
