// Port chores that both flash-write sequences share: releasing the line, draining input,
// the echo probe, the check of echoed bytes and the count of blocks to write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/cmcBuff.h"
#include "common/cmcTick.h"
#include "flashloader/clsMotS.h"
#include "flashloader/clsPacket.h"
#include "flashloader/clsPort.h"

namespace seqport {

// What both sequences do when their embedded blocks cannot be placed or lie where they must
// not: text "Inside RomImage Error", caption "RomCheck", and why. The default shows the
// loader's error box and ends the program through its exit sequence (QuitLoader); tests
// install one that throws. Returns the previous handler; an empty one restores the default.
using ImageFaultHandler =
    std::function<void(const std::string& text, const std::string& caption, const std::string& why)>;
ImageFaultHandler SetImageFaultHandler(ImageFaultHandler handler);
void ReportImageFault(const std::string& why);

// If the port is open: DTR and RTS held off, then closed.
void Release(clsPort& port);
// A short busy wait of `ms` on the clock seam, pausing the port in between.
void BusyWait(clsPort& port, uint32_t ms);
// If the port is open: waits 100 ms, then reads single bytes until none waits (at most 65,535).
void DrainInput(clsPort& port);
// If the port is open: sends FE FE FE FE and listens for 100 ms. Returns the echo mode: 1 when
// exactly the four 0xFE came back, else 0; `current` when the port is closed.
int ProbeEcho(clsPort& port, int current);

enum class EchoCheck { Done, Wait, Mismatch };
// Takes the echoes of the bytes in `queue` once all of them have arrived: Wait while fewer are
// readable, Mismatch at the first byte that differs, else Done with the queue empty.
EchoCheck TakeEchoes(clsPort& port, cmcBuff& queue);

// The non-blank 128-byte blocks from the image's lowest address (rounded down to 128) up to
// its highest: the blocks that the writing sends.
int CountDataBlocks(const clsMotS& image);

// The block writing of both sequences: every non-blank 128-byte block of the image in address
// order as a data frame, each sent only after the one before was acknowledged with 0xFB.
class BlockWriter {
public:
    enum class Result { Busy, Done, Refused };

    // From the image's lowest address rounded down to 128; nothing acknowledged yet.
    void Setup(const clsMotS& image);
    // One step: takes an acknowledgement (restarting `step_timeout` at 5,000 ms and updating
    // `progress`, at most 255), then frames the next non-blank block into `packet` and hands it
    // to `send_frame`. Refused when a byte other than 0xFB came; Done when every block is
    // acknowledged; else Busy (the caller checks its time-out).
    Result Step(clsPort& port, const clsMotS& image, clsPacket& packet,
                const std::function<void()>& send_frame, int& progress, cmcTick& step_timeout);

    int Total() const { return total_; }
    int Acknowledged() const { return acknowledged_; }

private:
    int64_t next_ = 0;
    bool awaiting_ = false;
    int total_ = 0;
    int acknowledged_ = 0;
};

// The flash check of both sequences: the queries 0x44, 0x43, 0x42, 0x41, each sent after the
// answer to the one before; the answers' values are not examined.
class FlashCheck {
public:
    void Setup() {
        index_ = 3;
        awaiting_ = false;
    }
    // One step: takes an answer (restarting `step_timeout` at 5,000 ms), then sends the next
    // query through `send`. True once the last query is answered.
    bool Step(clsPort& port, const std::function<void(uint8_t query)>& send, cmcTick& step_timeout);

private:
    int index_ = 3;
    bool awaiting_ = false;
};

}  // namespace seqport
