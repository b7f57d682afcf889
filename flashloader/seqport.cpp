/*
 * Gives the write sequences their serial-line work in pieces that a step-by-step caller can
 * repeat. BlockWriter and FlashCheck remember between calls whether an answer is still due: a step
 * first looks for that answer, then sends at most one more frame or query, so no step loops until
 * the radio replies. Their Setup must run before the first Step of each run. BusyWait, DrainInput
 * and ProbeEcho, by contrast, hold the caller for their waiting time.
 */
#include "flashloader/seqport.h"

#include <algorithm>

#include "flashloader/loaderstartup.h"

namespace seqport {

namespace {

// The loader's error box, then the program ends through its exit sequence (the settings are
// still written); the sequence meanwhile refuses every run.
void DefaultImageFault(const std::string& text, const std::string& caption, const std::string& why) {
    (void)why;
    ShowLoaderErrorBox(nullptr, caption, text);
    QuitLoader(1);
}

// The static is built on first use, so a handler can be installed even while other files' statics
// are still being built.
ImageFaultHandler& InstalledImageFault() {
    static ImageFaultHandler handler = DefaultImageFault;
    return handler;
}

}  // namespace

ImageFaultHandler SetImageFaultHandler(ImageFaultHandler handler) {
    ImageFaultHandler old = InstalledImageFault();
    InstalledImageFault() = handler ? std::move(handler) : DefaultImageFault;
    return old;
}

void ReportImageFault(const std::string& why) {
    InstalledImageFault()("Inside RomImage Error", "RomCheck", why);
}

void Release(clsPort& port) {
    if (!port.IsOpen()) return;
    port.SetDtrControl(0);
    port.SetRtsControl(0);
    port.Close();
}

void BusyWait(clsPort& port, uint32_t ms) {
    cmcTick wait;
    wait.Start(ms);
    while (wait.Remaining() > 0) port.Pause();
}

void DrainInput(clsPort& port) {
    if (!port.IsOpen()) return;
    BusyWait(port, 100);
    uint8_t byte = 0;
    // The cap ends the loop even when the other side never stops sending.
    for (int i = 0; i < 65535; ++i)
        if (port.ReadableCount() <= 0 || port.Read(&byte, 1) != 1) break;
}

int ProbeEcho(clsPort& port, int current) {
    if (!port.IsOpen()) return current;
    cmcTick wait;
    wait.Start(100);
    uint8_t byte = 0;
    while (port.ReadableCount() > 0 && wait.Remaining() > 0) port.Read(&byte, 1);
    const auto& probe = clsPacket::EchoProbe();
    port.Send(probe.data(), static_cast<int>(probe.size()));
    int left = static_cast<int>(probe.size());
    bool spoiled = false;
    wait.Start(100);
    // Everything that comes back within the 100 ms counts: exactly the four 0xFE is an echo.
    while (wait.Remaining() > 0) {
        if (port.Read(&byte, 1) == 1) {
            // A fifth 0xFE finds left at 0 and spoils the probe just as a different byte does.
            if (byte == 0xFE && left > 0)
                --left;
            else
                spoiled = true;
        } else {
            port.Pause();
        }
    }
    return (!spoiled && left == 0) ? 1 : 0;
}

EchoCheck TakeEchoes(clsPort& port, cmcBuff& queue) {
    const int queued = queue.Length();
    if (queued == 0) return EchoCheck::Done;
    if (port.ReadableCount() < queued) return EchoCheck::Wait;
    for (int i = 0; i < queued; ++i) {
        uint8_t byte = 0;
        // Read is tested first, so a failed read leaves the queue's byte in place. After a
        // mismatch the later bytes stay in both the port and the queue.
        if (port.Read(&byte, 1) != 1 || byte != queue.TakeFirst()) return EchoCheck::Mismatch;
    }
    return EchoCheck::Done;
}

int CountDataBlocks(const clsMotS& image) {
    if (image.Low() < 0) return 0;
    int count = 0;
    // A lowest address of 0x12B4 starts the walk at 0x1280. BlockWriter takes the same steps from
    // the same start, so its acknowledged count ends at this total.
    for (int64_t a = image.Low() & ~int64_t{127}; a <= image.High(); a += 128)
        if (!image.IsBlank(a, 128)) ++count;
    return count;
}

void BlockWriter::Setup(const clsMotS& image) {
    total_ = CountDataBlocks(image);
    acknowledged_ = 0;
    next_ = image.Low() < 0 ? 0 : (image.Low() & ~int64_t{127});
    awaiting_ = false;
}

BlockWriter::Result BlockWriter::Step(clsPort& port, const clsMotS& image, clsPacket& packet,
                                      const std::function<void()>& send_frame, int& progress,
                                      cmcTick& step_timeout) {
    uint8_t byte = 0;
    if (awaiting_ && port.Read(&byte, 1) == 1) {
        if (byte != clsPacket::kAck) return Result::Refused;
        awaiting_ = false;
        ++acknowledged_;
        // With 3 of 8 blocks acknowledged this gives 3 * 255 / 8 = 95.
        progress = total_ > 0 ? std::min(255, acknowledged_ * 255 / total_) : 255;
        step_timeout.Start(5000);
    }
    // Blank blocks are passed over within one step; a sent frame sets awaiting_ and so ends the
    // loop. After a write error no further block is framed, and the result stays Busy while blocks
    // remain.
    while (!awaiting_ && next_ <= image.High() && !port.HasWriteError()) {
        if (!image.IsBlank(next_, 128)) {
            uint8_t block[128];
            image.CopyOut(next_, 128, block);
            packet.BuildDataFrame(block, next_, 128);
            send_frame();
            awaiting_ = true;
        }
        next_ += 128;
    }
    return (!awaiting_ && next_ > image.High()) ? Result::Done : Result::Busy;
}

bool FlashCheck::Step(clsPort& port, const std::function<void(uint8_t query)>& send, cmcTick& step_timeout) {
    uint8_t byte = 0;
    if (awaiting_ && port.Read(&byte, 1) == 1) {
        awaiting_ = false;
        // Index 0 belongs to 0x41, the last query. Any other answer lowers the index, and the next
        // query goes out in this same step: after 0x44 (index 3) comes 0x43.
        if (index_ == 0) return true;
        --index_;
        step_timeout.Start(5000);
    }
    if (!awaiting_) {
        send(static_cast<uint8_t>(0x41 + index_));
        awaiting_ = true;
    }
    return false;
}

}  // namespace seqport
