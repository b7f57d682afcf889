/*
 * Builds the byte frames for the radio. Each Build method replaces frame_, which CopyFrame then
 * copies out, so a frame must be taken before the next is built. Address, data and sum fields pass
 * through Escape, while the relay payload goes in unchanged.
 */
#include "flashloader/clsPacket.h"

#include <algorithm>
#include <cstring>

// 0xFB becomes FF 0B and 0xFF becomes FF 0F, so the output can be twice the input's length.
int clsPacket::Escape(uint8_t* output, const uint8_t* input, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = input[i];
        if (b >= 0xFA) {
            output[n++] = 0xFF;
            output[n++] = static_cast<uint8_t>(b & 0x0F);
        } else {
            output[n++] = b;
        }
    }
    return n;
}

int clsPacket::BuildDataFrame(const uint8_t* data, int64_t address, int count) {
    if (count < 0) count = 0;
    payload_.assign(data, data + count);
    address_ = address;
    const uint8_t addr[3] = {static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address)};
    // Room for the worst case, with framing, address and data all doubled; the resize below trims
    // it to the n bytes written. Address 0xFFC000 goes out as FF 0F C0 00.
    frame_.assign(static_cast<size_t>(2 * (4 + 3 + count)), 0);
    int n = 0;
    frame_[n++] = kPreamble;
    frame_[n++] = kPreamble;
    frame_[n++] = kCmdData;
    n += Escape(frame_.data() + n, addr, 3);
    const int data_length = Escape(frame_.data() + n, data, count);
    n += data_length;
    frame_[n++] = kEnd;
    frame_.resize(static_cast<size_t>(n));
    return data_length;
}

void clsPacket::BuildSumFrame(uint16_t sum) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
    // The exact worst case: 4 framing bytes plus 2 sum bytes that both escape, as 0xFAFB does to
    // FF 0A FF 0B.
    frame_.assign(8, 0);
    int n = 0;
    frame_[n++] = kPreamble;
    frame_[n++] = kPreamble;
    frame_[n++] = kCmdSum;
    n += Escape(frame_.data() + n, bytes, 2);
    frame_[n++] = kEnd;
    frame_.resize(static_cast<size_t>(n));
}

void clsPacket::BuildRelayFrame(const uint8_t* payload, int count) {
    // A negative count becomes 0, and the longest frame is 9 + 1 + 220 + 1 = 231 bytes.
    count = std::clamp(count, 0, kRelayPayloadMax);
    payload_.assign(payload, payload + count);
    static const uint8_t kHeader[] = {0xFE, 0xFE, 0xEE, 0xEF, 0xE8, 0x28, 0x87, 0x00, 0x00};
    frame_.assign(std::begin(kHeader), std::end(kHeader));
    frame_.push_back(relay_mode_);
    frame_.insert(frame_.end(), payload_.begin(), payload_.end());
    frame_.push_back(kEnd);
}

void clsPacket::CopyFrame(uint8_t* destination) const {
    // data() of an empty vector may be null, which memcpy must not be given even for 0 bytes.
    if (!frame_.empty()) std::memcpy(destination, frame_.data(), frame_.size());
}

const std::vector<uint8_t>& clsPacket::SpeedChangeFrame() {
    static const std::vector<uint8_t> frame = {0xFE, 0xFE, 0xEE, 0xEF, 0xE8, 0x00, 0x00,
                                               0x00, 0x00, 0x01, 0x30, 0x39, 0xFD};
    return frame;
}

std::vector<uint8_t> clsPacket::FirmUpFrame(uint16_t identifier, uint8_t tag) {
    return {0xFE,
            0xFE,
            0xEE,
            0xEF,
            0xE8,
            static_cast<uint8_t>(identifier >> 8),
            static_cast<uint8_t>(identifier),
            0x00,
            0x00,
            0xF0,
            0x30,
            tag,
            0xFD};
}

const std::vector<uint8_t>& clsPacket::EchoProbe() {
    static const std::vector<uint8_t> probe = {0xFE, 0xFE, 0xFE, 0xFE};
    return probe;
}
