// The clone driver's jobs answered from a fuzz input, on a manual clock. Shared by the fuzz
// target and by the seed maker, which builds the answers of a good radio.
//
// Input: byte 0 holds options (bits 0..1 the job: model information, read, write, read of two
// ranges; bit 2 4-byte addresses; bit 3 the end frame carries the frame count; bit 4 an
// echoing cable; bit 5 a write waits for go-ahead; bit 6 a write waits for an
// acknowledgement every 256 bytes), byte 1 the write frame size (0: 16). Then come chunks, a
// header byte h and h & 0x7F bytes from the radio, each arriving before one tick; h & 0x80
// lets a second pass after that tick. The job starts where the port has just opened.
#pragma once

#include <cstdint>
#include <vector>

#include "common/clock.h"
#include "image/cmcCloneDrv.h"

namespace clonefuzz {

enum Option : uint8_t {
    kJobMask = 3,
    kJobInfo = 0,
    kJobRead = 1,
    kJobWrite = 2,
    kJobReadTwo = 3,
    kWide = 4,
    kEndCount = 8,
    kEchoCable = 16,
    kAckWait = 32,
    kAckInterval = 64,
};

inline constexpr int kImageSize = 2048;
inline constexpr int kTickMs = cmcCloneDrv::kTickMs;
// Once the input has run out only time-outs are left: ticks then stand for more time.
inline constexpr int kIdleTickMs = 100;
// Ticks after the input ran out within which every job must have ended.
inline constexpr int kTicksAfterInput = 1000;

inline const CloneAddressRanges& RangesOf(uint8_t options) {
    static const CloneAddressRanges whole = {{0, kImageSize - 1}, {1, 0}};
    static const CloneAddressRanges two = {{0, 511}, {1024, kImageSize - 1}, {1, 0}};
    return (options & kJobMask) == kJobReadTwo ? two : whole;
}

struct Chunk {
    std::vector<uint8_t> bytes;
    bool pause = false;
};

struct Input {
    uint8_t options = 0;
    int frame_size = 16;
    std::vector<Chunk> chunks;
};

inline Input ParseInput(const uint8_t* data, size_t size) {
    Input input;
    if (size > 0) input.options = data[0];
    if (size > 1 && data[1] != 0) input.frame_size = data[1];
    for (size_t i = 2; i < size;) {
        const uint8_t head = data[i++];
        const size_t n = std::min<size_t>(head & 0x7F, size - i);
        input.chunks.push_back({std::vector<uint8_t>(data + i, data + i + n), (head & 0x80) != 0});
        i += n;
    }
    return input;
}

// An input from options and the radio's bytes, cut into chunks of at most 127 bytes.
inline std::vector<uint8_t> MakeInput(uint8_t options, int frame_size, const std::vector<uint8_t>& radio) {
    std::vector<uint8_t> out{options, static_cast<uint8_t>(frame_size)};
    for (size_t i = 0; i < radio.size(); i += 127) {
        const size_t n = std::min<size_t>(127, radio.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), radio.begin() + static_cast<std::ptrdiff_t>(i),
                   radio.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    return out;
}

// The driver with its port left closed: what the radio sends goes straight into its receive
// buffer, and an echoing cable returns what the driver sent.
class Driver : public cmcCloneDrv {
public:
    void Begin(const Input& input, DoneFn done, void* data) {
        SetImageSize(kImageSize);
        SetModel(0x4003, 0);
        SetWideAddress((input.options & kWide) != 0);
        SetEndFrameCount((input.options & kEndCount) != 0);
        SetEchoMode((input.options & kEchoCable) != 0);
        SetWriteAckWait((input.options & kAckWait) != 0);
        if (input.options & kAckInterval) SetAckInterval(256, 0);
        switch (input.options & kJobMask) {
            case kJobInfo:
                StartModelInfo(done, data);
                state_ = 5;
                break;
            case kJobWrite: {
                cmcEeprom image;
                image.SetSize(kImageSize);
                for (int a = 0; a < kImageSize; ++a) image.Bytes()[a] = static_cast<uint8_t>(a * 5 + 0xF8);
                StartWrite(image, &RangesOf(input.options), done, data);
                // Without a document host the write has no frame size: the input gives it.
                job_->Result = kClonePortFailed;
                write_frame_size_ = input.frame_size;
                cursor_ = 0;
                next_address_ = ranges_[0].first;
                state_ = 9;
                break;
            }
            default:
                StartRead(&RangesOf(input.options), done, data);
                state_ = 7;
                break;
        }
    }
    void Arrive(const std::vector<uint8_t>& bytes) {
        if (echo_mode_ && echo_.Length() > 0) {
            const cmcBuff echoed(echo_);
            receive_.AppendBuff(echoed);
        }
        if (!bytes.empty()) receive_.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
};

struct Outcome {
    int calls = 0;
    int result = -1;
    bool consistent = true;  // what a good result promises holds
};

struct Done {
    Outcome* outcome;
    const CloneAddressRanges* ranges;
    int job;
};

inline void OnDone(void* data, dst_CDrv_Result* job) {
    Done* done = static_cast<Done*>(data);
    Outcome& out = *done->outcome;
    ++out.calls;
    out.result = job->Result;
    if (job->Result != kCloneOk) return;
    switch (done->job) {
        case kJobInfo:
            out.consistent = cloneframe::IsBcdByte(static_cast<uint8_t>(job->ModelCode >> 8)) &&
                             cloneframe::IsBcdByte(static_cast<uint8_t>(job->ModelCode)) &&
                             cloneframe::IsBcdByte(static_cast<uint8_t>(job->SubCode >> 8)) &&
                             cloneframe::IsBcdByte(static_cast<uint8_t>(job->SubCode));
            break;
        case kJobRead:
        case kJobReadTwo:
            out.consistent = CheckRangeCoverage(job, done->ranges) == kCloneOk;
            break;
        default:
            break;
    }
}

inline Outcome Run(const Input& input, ManualClock& clock) {
    Outcome outcome;
    Done done{&outcome, &RangesOf(input.options), input.options & kJobMask};
    Driver driver;
    driver.Begin(input, &OnDone, &done);
    size_t next = 0;
    for (int idle = 0; outcome.calls == 0 && idle < kTicksAfterInput;) {
        const Chunk* chunk = next < input.chunks.size() ? &input.chunks[next++] : nullptr;
        driver.Arrive(chunk ? chunk->bytes : std::vector<uint8_t>{});
        driver.OnTimer();
        clock.Advance(chunk ? kTickMs + (chunk->pause ? 1000 : 0) : kIdleTickMs);
        if (!chunk) ++idle;
    }
    return outcome;
}

}  // namespace clonefuzz
