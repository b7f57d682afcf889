/*
 * Builds, checks and takes apart the serial frames that clone a radio, and composes the text
 * script that sets the line speed beforehand. A frame is start bytes, two address bytes, a
 * command, a body and an end byte; swapping the addresses reverses the direction. Incoming bytes
 * go through FrameAssembler, whose result, with a single start byte and no end byte, is the layout
 * that the decoders and CheckEndFrame index. Data frame bodies are escaped and carry a checksum
 * taken before escaping.
 */
#include "image/cloneframe.h"

#include <cstdio>

#include "common/pq_constants.h"
#include "common/textutil.h"

namespace cloneframe {

namespace {

// "%04X" of a 16-bit value, without the locale.
std::string Hex4(uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(v));
    return text;
}

// The mask holds the text to two digits, so a count of 300 (0x12C) becomes "2C".
std::string Hex2(int v) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(v & 0xFF));
    return text;
}

// preamble adds start bytes in front of the frame's own two.
cmcBuff Request(uint8_t command, uint16_t first, uint16_t second, int preamble) {
    cmcBuff out;
    if (preamble > 0) out.AppendFill(kFrameStart, preamble);
    const std::string text = "FEFE EE EF " + Hex2(command) + " " + Hex4(first) + " " + Hex4(second) + " FD";
    out.AppendBuff(TextToBytes(text));
    return out;
}

// The checksum covers address, count and data before escaping. With width 2, address 0x0100 and
// the single data byte 04 the sum is 01 + 00 + 01 + 04 = 06, so FA follows the data, itself
// escaped. count travels as one byte and must not exceed 255; head has room for a width of at most
// 4.
void AppendDataFrame(cmcBuff& out, uint8_t a1, uint8_t a2, uint32_t address, int width, const uint8_t* data,
                     int count) {
    out.AppendByte(kFrameStart);
    out.AppendByte(kFrameStart);
    out.AppendByte(a1);
    out.AppendByte(a2);
    out.AppendByte(kCmdData);
    uint8_t head[5];
    int h = 0;
    // High byte first: width 2 sends 0x1234 as 12 34 and drops the bits above 16.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        head[h++] = static_cast<uint8_t>(address >> shift);
    head[h++] = static_cast<uint8_t>(count);
    uint8_t sum = 0;
    for (int i = 0; i < h; ++i) sum = static_cast<uint8_t>(sum + head[i]);
    for (int i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    AppendEscaped(out, head, h);
    AppendEscaped(out, data, count);
    AppendEscaped(out, static_cast<uint8_t>(-sum));
    out.AppendByte(kFrameEnd);
}

// Gives nullopt unless direction, command, escapes, length and checksum all fit. n does not count
// an end byte.
std::optional<DataFrame> DecodeBody(const uint8_t* frame, int n, uint8_t a1, uint8_t a2, int width) {
    if (frame == nullptr || n < 4 || frame[0] != kFrameStart || frame[1] != a1 || frame[2] != a2 ||
        frame[3] != kCmdData) {
        return std::nullopt;
    }
    auto body = Unescape(frame + 4, n - 4);
    if (!body) return std::nullopt;
    const int length = static_cast<int>(body->size());
    if (length < width + 2) return std::nullopt;
    const int count = (*body)[width];
    // After the address come the count byte, the data and the checksum: with width 4 and 32 data
    // bytes, 38 - 4 = 32 + 2.
    if (length - width != count + 2) return std::nullopt;
    // The body includes its own checksum byte, so an intact one adds up to 0 modulo 256.
    if (Checksum(body->data(), length) != 0) return std::nullopt;
    DataFrame out;
    for (int i = 0; i < width; ++i) out.address = out.address << 8 | (*body)[i];
    out.data.assign(body->begin() + width + 1, body->begin() + width + 1 + count);
    return out;
}

}  // namespace

bool NeedsEscape(uint8_t byte) {
    return byte >= 0xFA;
}

// The low nibble is enough because bytes from FA up share the high nibble F: FD goes out as the
// escape and 0D, and Unescape restores it with 0D | F0.
void AppendEscaped(cmcBuff& out, uint8_t byte) {
    if (NeedsEscape(byte)) {
        out.AppendByte(kEscape);
        out.AppendByte(byte & 0x0F);
    } else {
        out.AppendByte(byte);
    }
}

void AppendEscaped(cmcBuff& out, const uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i) AppendEscaped(out, bytes[i]);
}

std::optional<std::vector<uint8_t>> Unescape(const uint8_t* bytes, int n) {
    std::vector<uint8_t> out;
    out.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n; ++i) {
        if (bytes[i] == kEscape) {
            // An escape with nothing behind it means a cut body; nullopt keeps that apart from a
            // valid empty result.
            if (i + 1 >= n) return std::nullopt;
            out.push_back(static_cast<uint8_t>(bytes[++i] | 0xF0));
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

uint8_t Checksum(const uint8_t* bytes, int n) {
    uint8_t sum = 0;
    for (int i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(-sum);
}

bool IsBcdByte(uint8_t byte) {
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

cmcBuff TextToBytes(std::string_view text) {
    return HexTextToBuff(text);
}

cmcBuff ModelInfoRequest(uint16_t sub_code, int preamble) {
    return Request(kCmdModelInfoRequest, 0, sub_code, preamble);
}

cmcBuff ReadRequest(uint16_t model_code, uint16_t sub_code, int preamble) {
    return Request(kCmdReadRequest, model_code, sub_code, preamble);
}

cmcBuff WriteRequest(uint16_t model_code, uint16_t sub_code, int preamble) {
    return Request(kCmdWriteRequest, model_code, sub_code, preamble);
}

void AppendWriteDataFrame(cmcBuff& out, uint32_t address, const uint8_t* data, int count, int preamble) {
    if (preamble > 0) out.AppendFill(kFrameStart, preamble);
    AppendDataFrame(out, kToRadio1, kToRadio2, address, 4, data, count);
}

// The addresses are swapped against the write frame. wide must match the one given to
// DecodeDataFrame, since it fixes where the count byte is looked for.
void AppendReadDataFrame(cmcBuff& out, uint32_t address, bool wide, const uint8_t* data, int count) {
    AppendDataFrame(out, kToRadio2, kToRadio1, address, wide ? 4 : 2, data, count);
}

std::optional<DataFrame> DecodeDataFrame(const uint8_t* frame, int n, bool wide) {
    return DecodeBody(frame, n, kToRadio2, kToRadio1, wide ? 4 : 2);
}

std::optional<DataFrame> DecodeWriteDataFrame(const uint8_t* frame, int n) {
    return DecodeBody(frame, n, kToRadio1, kToRadio2, 4);
}

cmcBuff EndFrame(bool from_radio, bool with_count, int frame_count) {
    cmcBuff out;
    out.AppendByte(kFrameStart);
    out.AppendByte(kFrameStart);
    out.AppendByte(from_radio ? kToRadio2 : kToRadio1);
    out.AppendByte(from_radio ? kToRadio1 : kToRadio2);
    out.AppendByte(kCmdEnd);
    out.AppendBytes(kCloneEndFrameConstant.data(), static_cast<int>(kCloneEndFrameConstant.size()));
    if (with_count) {
        const std::string digits = Hex2(frame_count);
        out.AppendBytes(digits.data(), 2);
    }
    out.AppendByte(kFrameEnd);
    return out;
}

// Gives 0 for a match, 6 for a wrong length or constant and 7 when only the count digits differ.
// The body starts at offset 4 and is compared raw, as EndFrame adds it without escaping.
int CheckEndFrame(const uint8_t* frame, int n, bool with_count, int frame_count) {
    const int constant = static_cast<int>(kCloneEndFrameConstant.size());
    const int body = n - 4;
    if (frame == nullptr || n < 4 || body != constant + (with_count ? 2 : 0)) return 6;
    for (int i = 0; i < constant; ++i) {
        if (frame[4 + i] != kCloneEndFrameConstant[static_cast<size_t>(i)]) return 6;
    }
    if (with_count) {
        const std::string digits = Hex2(frame_count);
        if (frame[4 + constant] != static_cast<uint8_t>(digits[0]) ||
            frame[5 + constant] != static_cast<uint8_t>(digits[1])) {
            return 7;
        }
    }
    return 0;
}

std::string SpeedFrameText(uint16_t model_code, int speed_code, int fe_count) {
    std::string text;
    for (int i = 0; i < fe_count; ++i) text += "FE";
    const uint16_t digits = ByteToHexPair(static_cast<uint8_t>(speed_code));
    return text + " EE EF E8 " + Hex4(model_code) + " 0000 01 " + Hex2(digits >> 8) + Hex2(digits & 0xFF) +
           " FD";
}

// The password "12" gives length 02, checksum 9D (0x100 - 0x63) and then the characters 31 32.
std::string PasswordFrameText(uint16_t model_code, std::string_view password) {
    const auto* chars = reinterpret_cast<const uint8_t*>(password.data());
    const int n = static_cast<int>(password.size());
    std::string text =
        "FEFE EE EF E8 " + Hex4(model_code) + " 0000 99 " + Hex2(n) + " " + Hex2(Checksum(chars, n)) + " ";
    for (int i = 0; i < n; ++i) text += Hex2(chars[i]);
    return text + " FD";
}

std::string ModeFrameText(uint16_t model_code, bool write_mode) {
    return "FEFE EE EF E8 " + Hex4(model_code) + " 0000 55 30 " + (write_mode ? "31" : "30") + " FD";
}

// The script starts at 38400 with a change to 9600 and sends password and mode at 9600. It then
// sends the change to the final speed at both rates other than that speed, so a radio listening at
// either can read it. A null password leaves its frame out, and a speed_type other than 1 or 2
// ends at 9600.
SpeedScript BuildSpeedScript(int speed_type, uint16_t model_code, const std::string* password,
                             bool write_mode) {
    static constexpr const char* k9600 = "(9600,N,8,1)";
    static constexpr const char* k38400 = "(38400,N,8,1)";
    static constexpr const char* k115200 = "(115200,N,8,1)";
    std::string middle = k9600;
    if (password != nullptr) middle += PasswordFrameText(model_code, *password);
    middle += ModeFrameText(model_code, write_mode);
    const std::string to9600 = SpeedFrameText(model_code, kSpeedCode9600);
    SpeedScript out;
    out.script = k38400 + to9600 + middle;
    switch (speed_type) {
        case 1:
            out.script += k115200 + SpeedFrameText(model_code, kSpeedCode38400) + k9600 +
                          SpeedFrameText(model_code, kSpeedCode38400);
            out.port_settings = "38400,N,8,1";
            out.request_preamble = 12;
            break;
        case 2:
            out.script += k38400 + SpeedFrameText(model_code, kSpeedCode115200) + k9600 +
                          SpeedFrameText(model_code, kSpeedCode115200);
            out.port_settings = "115200,N,8,1";
            out.request_preamble = 12;
            break;
        default:
            out.script += k115200 + to9600 + k38400 + to9600;
            out.port_settings = "9600,N,8,1";
            out.request_preamble = 48;
            break;
    }
    return out;
}

void FrameAssembler::Reset() {
    open_ = false;
    frame_.clear();
}

FrameAssembler::Event FrameAssembler::Push(uint8_t byte) {
    // A start byte begins the frame anew, so a preamble of any length shrinks to one stored byte
    // and an unfinished frame is dropped. Escaped data holds no raw FE that could trigger this.
    if (byte == kFrameStart) {
        open_ = true;
        frame_.assign(1, byte);
        return kNone;
    }
    if (!open_) return kNone;
    // The end is tested before the limit, so a frame of exactly limit_ bytes still completes. Its
    // bytes stay in frame_ until the next start byte or Reset.
    if (byte == kFrameEnd) {
        open_ = false;
        return kFrame;
    }
    // Closing the frame here makes the rest of an oversized one pass unheeded until the next start
    // byte.
    if (static_cast<int>(frame_.size()) >= limit_) {
        open_ = false;
        frame_.clear();
        return kOverflow;
    }
    frame_.push_back(byte);
    return kNone;
}

}  // namespace cloneframe
