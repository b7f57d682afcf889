// Frames of the radio's boot protocol. A frame starts FE FE and ends FD; inside the escaped
// fields a byte from 0xFA to 0xFF goes as 0xFF followed by its low nibble, so the preamble,
// the end mark and the acknowledgement 0xFB never occur inside a field.
#pragma once

#include <cstdint>
#include <vector>

class clsPacket {
public:
    static constexpr uint8_t kPreamble = 0xFE;
    static constexpr uint8_t kEnd = 0xFD;
    static constexpr uint8_t kAck = 0xFB;
    static constexpr uint8_t kCmdData = 0x00;
    static constexpr uint8_t kCmdSum = 0x01;
    static constexpr uint8_t kCmdEnd = 0x0F;
    // The largest payload of one relay frame (older variant).
    static constexpr int kRelayPayloadMax = 220;

    // Writes the escaped form of count input bytes to output (room for 2 x count bytes);
    // returns the number of bytes written.
    static int Escape(uint8_t* output, const uint8_t* input, int count);

    // Data frame: FE FE 00, esc(address bits 23..0, high byte first), esc(data), FD. Keeps a
    // copy of the data and the address; returns the escaped data length.
    int BuildDataFrame(const uint8_t* data, int64_t address, int count);
    // Sum frame: FE FE 01, esc(sum high, sum low), FD.
    void BuildSumFrame(uint16_t sum);
    // Relay frame: FE FE EE EF E8 28 87 00 00, relay mode byte, payload, FD. The payload is
    // already escaped and at most kRelayPayloadMax bytes; a longer one is cut there.
    void BuildRelayFrame(const uint8_t* payload, int count);

    int FrameLength() const { return static_cast<int>(frame_.size()); }
    // Copies the frame last built (FrameLength bytes).
    void CopyFrame(uint8_t* destination) const;
    const std::vector<uint8_t>& Frame() const { return frame_; }

    uint8_t RelayModeByte() const { return relay_mode_; }
    void SetRelayModeByte(uint8_t mode) { relay_mode_ = mode; }
    int64_t Address() const { return address_; }
    const std::vector<uint8_t>& Payload() const { return payload_; }

    // The fixed frames, sent as they stand.
    static const std::vector<uint8_t>& SpeedChangeFrame();
    static std::vector<uint8_t> FirmUpFrame(uint16_t identifier, uint8_t tag);
    static const std::vector<uint8_t>& EchoProbe();

private:
    std::vector<uint8_t> payload_;
    int64_t address_ = 0;
    std::vector<uint8_t> frame_;
    uint8_t relay_mode_ = 0xFF;
};
