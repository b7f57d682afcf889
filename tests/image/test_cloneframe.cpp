/*
 * Exercises the clone-frame byte functions directly, with no port or radio involved. Expected
 * bytes are written as hex text and turned into bytes by Hex, which goes through
 * cloneframe::TextToBytes, so nearly every expectation depends on that parser too. Builders are
 * compared by their whole output, including the preamble and the closing FD. Decoders take a frame
 * from a single FE up to but without the FD, so the tests cut the first and last byte off a built
 * frame before feeding it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/pq_constants.h"
#include "image/cloneframe.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const cmcBuff& buff) {
    // Length() counts bytes, so the pointer pair spans the buffer exactly; the copy gives gtest a
    // type it can compare and print.
    return Bytes(buff.Data(), buff.Data() + buff.Length());
}
// Spacing in the text carries no meaning: "FEFE EE" and "FE FE EE" give the same bytes. Script
// builders that return text are therefore compared through this as well.
Bytes Hex(const std::string& text) {
    return ToBytes(cloneframe::TextToBytes(text));
}

// A received frame from its FE up to (without) the FD, as the frame reader hands it over.
Bytes Received(const std::string& text) {
    return Hex(text);
}

TEST(CloneFrame, EscapingTable) {
    struct Case {
        Bytes plain;
        std::string escaped;
    };
    // Bytes from FA upwards are reserved on the line, so each goes out as FF followed by its low
    // four bits: FA becomes FF 0A and FF becomes FF 0F. F9 is the highest value sent as it is.
    const Case cases[] = {
        {{0x00, 0x7F, 0xF9}, "00 7F F9"},       {{0xFA}, "FF0A"},
        {{0xFB, 0xFC, 0xFD}, "FF0B FF0C FF0D"}, {{0xFE, 0xFF}, "FF0E FF0F"},
        {{0x01, 0xFF, 0x02}, "01 FF0F 02"},
    };
    for (const Case& c : cases) {
        cmcBuff out;
        cloneframe::AppendEscaped(out, c.plain.data(), static_cast<int>(c.plain.size()));
        EXPECT_EQ(ToBytes(out), Hex(c.escaped)) << c.escaped;
        const Bytes wire = Hex(c.escaped);
        const auto back = cloneframe::Unescape(wire.data(), static_cast<int>(wire.size()));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.plain);
    }
    const Bytes fd = {0xFF, 0x0D};
    EXPECT_EQ(*cloneframe::Unescape(fd.data(), 2), Bytes{0xFD});
    // An FF must have a byte behind it. With nothing to pair it with, Unescape gives no value
    // instead of a shortened result.
    const Bytes trailing = {0x01, 0xFF};
    EXPECT_FALSE(cloneframe::Unescape(trailing.data(), 2).has_value());
}

TEST(CloneFrame, ChecksumMakesTheSumZero) {
    // The sum is 04 + 02 + FA + 01 = 0x101, its low byte is 01, and the byte that brings this to
    // zero modulo 256 is FF. No bytes at all sum to zero, so a null pointer with length 0 gives
    // 00.
    const Bytes bytes = {0x00, 0x00, 0x04, 0x00, 0x02, 0xFA, 0x01};
    const uint8_t sum = cloneframe::Checksum(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(sum, 0xFF);
    EXPECT_EQ(cloneframe::Checksum(nullptr, 0), 0x00);
    const Bytes one = {0x01, 0x02};
    EXPECT_EQ(cloneframe::Checksum(one.data(), 2), 0xFD);
}

TEST(CloneFrame, WriteDataFrameBytes) {
    const Bytes data = {0xFA, 0x01};
    cmcBuff out;
    // The address goes out as four bytes, high byte first, followed by the count. The checksum is
    // taken over the unescaped bytes: 04 + 02 + FA + 01 = 0x101 gives FF, which is then escaped
    // itself to FF 0F. The count stays 02 although FA takes two bytes on the line.
    cloneframe::AppendWriteDataFrame(out, 0x400, data.data(), 2, 0);
    EXPECT_EQ(ToBytes(out), Hex("FEFE EE EF E4 00000400 02 FF0A 01 FF0F FD"));
    cmcBuff with_preamble;
    // The last argument adds FE bytes ahead of the two that every frame starts with, so 3 gives
    // five in a row.
    cloneframe::AppendWriteDataFrame(with_preamble, 0x01020304, data.data(), 1, 3);
    // 01+02+03+04+01+FA = 0x105: checksum FB, escaped.
    EXPECT_EQ(ToBytes(with_preamble), Hex("FEFEFE FEFE EE EF E4 01020304 01 FF0A FF0B FD"));
    // The simulator's side decodes it back.
    const Bytes frame(out.Data() + 1, out.Data() + out.Length() - 1);
    // The slice above leaves one FE at the front and no FD, the form the decoder expects.
    const auto decoded = cloneframe::DecodeWriteDataFrame(frame.data(), static_cast<int>(frame.size()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->address, 0x400u);
    EXPECT_EQ(decoded->data, data);
}

TEST(CloneFrame, ReadDataFrameDecoding) {
    struct Case {
        const char* frame;
        bool wide;
        bool ok;
        uint32_t address;
        Bytes data;
    };
    // 2-byte address 0x0010, count 2, data 11 22: sum 0x10+2+0x11+0x22 = 0x45, checksum 0xBB.
    const Case cases[] = {
        {"FE EF EE E4 0010 02 11 22 BB", false, true, 0x10, {0x11, 0x22}},
        {"FE EF EE E4 0010 02 11 22 BA", false, false, 0, {}},  // sum 1
        {"FE EF EE E4 0010 03 11 22 BA", false, false, 0, {}},  // count says 3, holds 2
        {"FE EF EE E4 00000010 02 11 22 BB", true, true, 0x10, {0x11, 0x22}},
        {"FE EF EE E4 0010 02 11 22 BB", true, false, 0, {}},     // too short for 4 bytes
        {"FE EF EE E4 0010 01 FF0D FF", false, false, 0, {}},     // trailing escape byte
        {"FE EF EE E4 0000 01 FF0A 05", false, true, 0, {0xFA}},  // 1 + FA + 05 = 0x100
        {"FE EE EF E4 0010 02 11 22 BB", false, false, 0, {}},    // the program's direction
        {"FE EF EE E5 0010 02 11 22 BB", false, false, 0, {}},    // not a data frame
    };
    for (const Case& c : cases) {
        const Bytes frame = Received(c.frame);
        // In the case with count 3 the checksum is right for the bytes given, 0x10 + 3 + 0x11 +
        // 0x22 = 0x46 and 0x100 - 0x46 = 0xBA, so only the count can cause the refusal. The
        // direction and command cases keep a correct checksum for the same reason.
        const auto decoded =
            cloneframe::DecodeDataFrame(frame.data(), static_cast<int>(frame.size()), c.wide);
        EXPECT_EQ(decoded.has_value(), c.ok) << c.frame;
        // Address and data are compared only when a frame was expected and decoded; the zeros in
        // the refused cases are placeholders.
        if (decoded && c.ok) {
            EXPECT_EQ(decoded->address, c.address) << c.frame;
            EXPECT_EQ(decoded->data, c.data) << c.frame;
        }
    }
}

TEST(CloneFrame, EndFrameCountAndConstant) {
    const cmcBuff sent = cloneframe::EndFrame(false, true, 10);
    Bytes expected = {0xFE, 0xFE, 0xEE, 0xEF, 0xE5};
    expected.insert(expected.end(), kCloneEndFrameConstant.begin(), kCloneEndFrameConstant.end());
    // The count is sent as two ASCII hex digits, so ten data frames give '0' and 'A'.
    expected.insert(expected.end(), {'0', 'A', 0xFD});
    EXPECT_EQ(ToBytes(sent), expected);

    // The radio's end frame after ten data frames, as the reader hands it over.
    const cmcBuff radio = cloneframe::EndFrame(true, true, 10);
    const Bytes frame(radio.Data() + 1, radio.Data() + radio.Length() - 1);
    const int n = static_cast<int>(frame.size());
    // The result is 0 for a match, 7 when only the count differs and 6 when the frame itself is
    // not the expected one.
    EXPECT_EQ(cloneframe::CheckEndFrame(frame.data(), n, true, 10), 0);
    EXPECT_EQ(cloneframe::CheckEndFrame(frame.data(), n, true, 11), 7);
    EXPECT_EQ(cloneframe::CheckEndFrame(frame.data(), n, true, 10 + 256), 0);  // counted mod 256
    EXPECT_EQ(cloneframe::CheckEndFrame(frame.data(), n, false, 10), 6);       // longer than expected
    Bytes other = frame;
    // The frame starts FE EF EE E5, so offset 6 is the third byte behind the command.
    other[6] ^= 1;
    EXPECT_EQ(cloneframe::CheckEndFrame(other.data(), n, true, 10), 6);
    const cmcBuff plain = cloneframe::EndFrame(true, false, 0);
    // When no count is expected the last argument has no effect, so 99 passes. When one is
    // expected its digits must be there, even for a count of 0.
    EXPECT_EQ(cloneframe::CheckEndFrame(plain.Data() + 1, plain.Length() - 2, false, 99), 0);
    EXPECT_EQ(cloneframe::CheckEndFrame(plain.Data() + 1, plain.Length() - 2, true, 0), 6);
}

TEST(CloneFrame, RequestAndScriptFrames) {
    // The model code fills four bytes here, while the read and write requests below carry the code
    // and a second number as two bytes each. The last argument is again the number of extra FE
    // bytes.
    EXPECT_EQ(ToBytes(cloneframe::ModelInfoRequest(0x0001, 2)), Hex("FEFE FEFE EE EF E0 0000 0001 FD"));
    EXPECT_EQ(ToBytes(cloneframe::ReadRequest(0x4003, 0, 0)), Hex("FEFE EE EF E2 4003 0000 FD"));
    EXPECT_EQ(ToBytes(cloneframe::WriteRequest(0x4003, 0x12, 1)), Hex("FE FEFE EE EF E3 4003 0012 FD"));

    // A speed frame has a run of 20 FE bytes in front, where the mode frames below have two. Its
    // code follows sub-command 01 as ASCII, 30 43 being "0C".
    Bytes speed(20, 0xFE);
    for (uint8_t b : Hex("EE EF E8 4003 0000 01 3043 FD")) speed.push_back(b);
    EXPECT_EQ(Hex(cloneframe::SpeedFrameText(0x4003, cloneframe::kSpeedCode115200)), speed);
    EXPECT_EQ(Hex(cloneframe::ModeFrameText(0x4003, false)), Hex("FEFE EE EF E8 4003 0000 55 3030 FD"));
    EXPECT_EQ(Hex(cloneframe::ModeFrameText(0x4003, true)), Hex("FEFE EE EF E8 4003 0000 55 3031 FD"));
}

TEST(CloneFrame, PasswordArgumentBytes) {
    struct Case {
        std::string password;
        // The order is length, checksum over the characters, then the characters. For "AB" that is
        // 02, then 0x100 - 0x83 = 7D, then 41 42. The "UVX" case fixes that the checksum goes out
        // unescaped, even as FD.
        std::string arguments;  // behind the sub-command 99
    };
    const Case cases[] = {
        {"AB", "02 7D 4142"},        // 0x41 + 0x42 = 0x83
        {"1234", "04 36 31323334"},  // 0xCA
        {"UVX", "03 FD 555658"},     // sum 0x103: the checksum is the frame end byte
        {"", "00 00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(cloneframe::PasswordFrameText(0x4003, c.password)),
                  Hex("FEFE EE EF E8 4003 0000 99 " + c.arguments + " FD"))
            << c.password;
    }
}

TEST(CloneFrame, SpeedScripts) {
    struct Case {
        int type;
        const char* settings;
        int preamble;
        std::vector<std::string> parts;  // line settings and speed codes, in order
    };
    // Code 07 selects 9600, 09 selects 38400 and 0C selects 115200. Each script first sends 07 at
    // 38400 and then talks at 9600. After that it sends the final code at both speeds other than
    // the final one, so type 1, ending at 38400, sends 09 at 115200 and at 9600.
    const Case cases[] = {
        {0, "9600,N,8,1", 48, {"38400", "07", "9600", "115200", "07", "38400", "07"}},
        {1, "38400,N,8,1", 12, {"38400", "07", "9600", "115200", "09", "9600", "09"}},
        {2, "115200,N,8,1", 12, {"38400", "07", "9600", "38400", "0C", "9600", "0C"}},
    };
    const std::string password = "AB";
    for (const Case& c : cases) {
        const auto script = cloneframe::BuildSpeedScript(c.type, 0x4003, &password, true);
        EXPECT_EQ(script.port_settings, c.settings);
        EXPECT_EQ(script.request_preamble, c.preamble);
        std::vector<std::string> parts;
        const std::string& s = script.script;
        for (size_t at = 0; at < s.size();) {
            if (s[at] == '(') {
                // Only the speed in front of the first comma is kept from a line setting.
                const size_t comma = s.find(',', at);
                parts.push_back(s.substr(at + 1, comma - at - 1));
                at = s.find(')', at) + 1;
                continue;
            }
            // Behind the last line setting find gives npos; substr then takes the rest and the
            // assignment of npos to at ends the loop.
            const size_t next = s.find('(', at);
            const Bytes frame = Hex(s.substr(at, next - at));
            // Speed frames carry their code in the two ASCII digits before the FD.
            for (size_t i = 0; i + 9 < frame.size(); ++i) {
                // From EE the sub-command is at offset 7, behind EF, E8 and four bytes of model
                // code and zeros. Password (99) and mode (55) frames fail this test and add
                // nothing to parts.
                if (frame[i] == 0xEE && frame[i + 1] == 0xEF && frame[i + 2] == 0xE8 &&
                    frame[i + 7] == 0x01) {
                    parts.push_back(
                        std::string{static_cast<char>(frame[i + 8]), static_cast<char>(frame[i + 9])});
                }
            }
            at = next;
        }
        EXPECT_EQ(parts, c.parts) << c.type;
        // The 9600-baud part carries the password frame and the write-mode frame.
        EXPECT_NE(
            s.find(cloneframe::PasswordFrameText(0x4003, password) + cloneframe::ModeFrameText(0x4003, true)),
            std::string::npos);
    }
    // A null password leaves the password frame out; false selects the read-mode frame.
    const auto plain = cloneframe::BuildSpeedScript(0, 0x4003, nullptr, false);
    EXPECT_EQ(plain.script.find(" 99 "), std::string::npos);
    EXPECT_NE(plain.script.find(cloneframe::ModeFrameText(0x4003, false)), std::string::npos);
}

TEST(CloneFrame, FrameReaderLimits) {
    cloneframe::FrameAssembler reader(cloneframe::kReaderLimit);
    using E = cloneframe::FrameAssembler;
    // Bytes outside a frame are dropped; FE restarts; FD completes.
    for (uint8_t b : Hex("11 22 FE EF FE EF EE E6")) EXPECT_EQ(reader.Push(b), E::kNone);
    EXPECT_EQ(reader.Push(0x00), E::kNone);
    EXPECT_EQ(reader.Push(0xFD), E::kFrame);
    // The second FE discards the EF collected before it, and the closing FD is not part of the
    // frame.
    EXPECT_EQ(reader.Frame(), Hex("FE EF EE E6 00"));
    EXPECT_EQ(reader.Push(0x33), E::kNone);  // after the frame: dropped
    EXPECT_FALSE(reader.IsOpen());

    // A frame of 600 bytes without FD is given up when it would pass 521 bytes.
    EXPECT_EQ(reader.Push(0xFE), E::kNone);
    int at = 1;
    E::Event event = E::kNone;
    // The bound of 600 only keeps the loop finite should the limit never trigger.
    while (event == E::kNone && at < 600) {
        event = reader.Push(0x11);
        ++at;
    }
    EXPECT_EQ(event, E::kOverflow);
    // at counts the FE too, so 521 bytes were held and the 522nd was refused.
    EXPECT_EQ(at, 522);
    EXPECT_EQ(reader.Push(0xFD), E::kNone);  // the rest is outside a frame

    // The longest legal data frame (522 bytes) passes the data-frame reader of a read.
    cloneframe::FrameAssembler data_reader(cloneframe::kMaxReadFrame);
    data_reader.Push(0xFE);
    for (int i = 1; i < cloneframe::kMaxReadFrame; ++i) ASSERT_EQ(data_reader.Push(0x11), E::kNone);
    EXPECT_EQ(data_reader.Push(0xFD), E::kFrame);
    EXPECT_EQ(static_cast<int>(data_reader.Frame().size()), cloneframe::kMaxReadFrame);
}

// Both halves of the byte must be 0 to 9; 0A fails in the low half and A0 in the high half.
TEST(CloneFrame, BcdBytes) {
    EXPECT_TRUE(cloneframe::IsBcdByte(0x40));
    EXPECT_TRUE(cloneframe::IsBcdByte(0x99));
    EXPECT_FALSE(cloneframe::IsBcdByte(0x0A));
    EXPECT_FALSE(cloneframe::IsBcdByte(0xA0));
}

}  // namespace
