// Byte formats of the serial clone protocol between the program and the radio: frames
// FE FE <address pair> <command> <body> FD, the escaping of data bytes FA..FF, the data-frame
// checksum, the end frame, the script frames (line speed, clone password, clone mode) and the
// byte-level frame reader.
//
// Frames the program sends are written as hexadecimal text ("FEFE EE EF E2 4003 0000 FD")
// and turned into bytes by HexTextToBuff, which reads digit pairs and skips everything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmcBuff.h"

namespace cloneframe {

inline constexpr uint8_t kFrameStart = 0xFE;
inline constexpr uint8_t kFrameEnd = 0xFD;
inline constexpr uint8_t kEscape = 0xFF;
inline constexpr uint8_t kGoAhead = 0xFB;
inline constexpr uint8_t kRefused = 0xFA;

// Address bytes behind the FE pair: EE EF towards the radio, EF EE from it.
inline constexpr uint8_t kToRadio1 = 0xEE;
inline constexpr uint8_t kToRadio2 = 0xEF;

enum Command : uint8_t {
    kCmdModelInfoRequest = 0xE0,
    kCmdModelInfoReply = 0xE1,
    kCmdReadRequest = 0xE2,
    kCmdWriteRequest = 0xE3,
    kCmdData = 0xE4,
    kCmdEnd = 0xE5,
    kCmdWriteAck = 0xE6,
    kCmdScript = 0xE8,
};

// Sub-commands of the E8 script frames and the line-speed codes of sub-command 01.
inline constexpr uint8_t kScriptSpeed = 0x01;
inline constexpr uint8_t kScriptPassword = 0x99;
inline constexpr uint8_t kScriptMode = 0x55;
inline constexpr int kSpeedCode9600 = 0x07;
inline constexpr int kSpeedCode38400 = 0x09;
inline constexpr int kSpeedCode115200 = 0x0C;

// Received data and end frames, counted from the last FE up to but not including the FD,
// before unescaping: 12..522 bytes, 14..526 with 4-byte addresses. The frame reader gives up
// on a frame at 521 (525) bytes.
inline constexpr int kMinReadFrame = 12;
inline constexpr int kMaxReadFrame = 522;
inline constexpr int kMinReadFrameWide = 14;
inline constexpr int kMaxReadFrameWide = 526;
inline constexpr int kReaderLimit = 521;
inline constexpr int kReaderLimitWide = 525;

// Escaping: a byte FA..FF travels as FF, value & 0x0F.
bool NeedsEscape(uint8_t byte);
void AppendEscaped(cmcBuff& out, uint8_t byte);
void AppendEscaped(cmcBuff& out, const uint8_t* bytes, int n);
// FF x becomes x | 0xF0. None when the bytes end with a lone FF.
std::optional<std::vector<uint8_t>> Unescape(const uint8_t* bytes, int n);

// Two's complement of the 8-bit sum, so that the bytes and the checksum sum to 0.
uint8_t Checksum(const uint8_t* bytes, int n);
// True when both nibbles of the byte are decimal digits.
bool IsBcdByte(uint8_t byte);

// The bytes of a frame text (hexadecimal digit pairs, other characters skipped).
cmcBuff TextToBytes(std::string_view text);

// Requests to the radio, behind `preamble` extra FE bytes: E0 (00 00, sub code), E2 and E3
// (model code, sub code).
cmcBuff ModelInfoRequest(uint16_t sub_code, int preamble);
cmcBuff ReadRequest(uint16_t model_code, uint16_t sub_code, int preamble);
cmcBuff WriteRequest(uint16_t model_code, uint16_t sub_code, int preamble);

// One data frame of a clone write: FE FE EE EF E4, the 4-byte address, count, data,
// checksum (all escaped), FD. `count` is 1..255.
void AppendWriteDataFrame(cmcBuff& out, uint32_t address, const uint8_t* data, int count, int preamble);
// A data frame as the radio sends it (FE FE EF EE E4, 2 or 4 address bytes).
void AppendReadDataFrame(cmcBuff& out, uint32_t address, bool wide, const uint8_t* data, int count);

// A received data frame, decoded. `frame` runs from its last FE up to the FD (excluded).
struct DataFrame {
    uint32_t address = 0;
    std::vector<uint8_t> data;
};
// None when the frame is not an E4 frame from the radio, holds a trailing escape byte, its
// body length is not address + count + 2 or its checksum is wrong.
std::optional<DataFrame> DecodeDataFrame(const uint8_t* frame, int n, bool wide);
// The same for a frame the program sent (EE EF, always 4 address bytes): the simulator's side.
std::optional<DataFrame> DecodeWriteDataFrame(const uint8_t* frame, int n);

// End frame E5: the end-frame constant and, when `with_count`, the frame count mod 256 as two
// upper-case hexadecimal digits. The program's is FE FE EE EF E5 ... FD; the radio's FE FE EF EE.
cmcBuff EndFrame(bool from_radio, bool with_count, int frame_count);
// Check of a received end frame (from its last FE, without FD, from the radio): 0 when it is
// right, 6 when its length or constant is wrong, 7 when the count differs.
int CheckEndFrame(const uint8_t* frame, int n, bool with_count, int frame_count);

// Script frames (E8, model code and sub code 0000) as frame text. The speed frame starts with
// `fe_count` FE bytes in all; the others with the plain FE FE.
std::string SpeedFrameText(uint16_t model_code, int speed_code, int fe_count = 20);
// Arguments: length n, the two's complement of the n characters' sum, the characters.
std::string PasswordFrameText(uint16_t model_code, std::string_view password);
std::string ModeFrameText(uint16_t model_code, bool write_mode);

// The speed script of a clone job for the target line speed (0 = 9600, 1 = 38400,
// 2 = 115200), with the password frame when one is given, in read or write mode; with the port
// settings and request preamble that go with it.
struct SpeedScript {
    std::string script;
    std::string port_settings;
    int request_preamble = 0;
};
SpeedScript BuildSpeedScript(int speed_type, uint16_t model_code, const std::string* password,
                             bool write_mode);

// Byte-level frame reader: FE opens a frame (the FE is its first byte), bytes outside a frame
// are dropped, FD completes it, and a frame that would grow past `limit` bytes is given up.
class FrameAssembler {
public:
    enum Event { kNone, kFrame, kOverflow };
    explicit FrameAssembler(int limit) : limit_(limit) {}
    void SetLimit(int limit) { limit_ = limit; }
    void Reset();
    Event Push(uint8_t byte);
    // The completed frame (valid after kFrame until the next Push).
    const std::vector<uint8_t>& Frame() const { return frame_; }
    bool IsOpen() const { return open_; }

private:
    int limit_;
    bool open_ = false;
    std::vector<uint8_t> frame_;
};

}  // namespace cloneframe
