/*
 * Runs one serial clone job at a time as a state machine that a task steps on a timer tick or,
 * when enabled, as soon as the port has input. A Start call fills the job and sets state 2; from
 * there the script runs (3), the port opens at the job's settings (4), and the job branches into
 * model info (5, 6), read (7, 8) or write (9 to 14). Sent bytes pass through SendRaw, which also
 * feeds the echo queue, and received bytes pass through receive_ into the frame reader. States 41
 * and 42 let the line drain and hand the result to the callback, after which state 0 means idle.
 * Everything shares state_, job_, the buffers and one timeout that restarts on progress.
 */
#include "image/cmcCloneDrv.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "common/cmcTask.h"
#include "image/document.h"

namespace {

constexpr int kScriptPauseMs = 300;
constexpr int kDrainPauseMs = 100;
constexpr int kMaxDrainBytes = 65535;
constexpr int kEchoPauseMs = 100;
constexpr int kReopenFirstWaitMs = 4000;
constexpr int kReopenRetryMs = 500;
constexpr int kReopenTries = 12;
constexpr int kCompactAbove = 4096;
// In state 11 this many echoed bytes may still be outstanding while further frames go out; every
// other state waits until the echo queue is empty.
constexpr int kEchoBacklogWhileWriting = 128;

// One flag for all driver objects. The first script reopen that fails uses it up and gets the
// retries; with the flag off, such a failure ends the job.
bool g_job_just_ended = false;

// A steady clock, so a change of the system time neither shortens nor stretches the waits.
int64_t RealNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The pairs up to the end pair, followed by one end pair.
CloneAddressRanges NormalisedRanges(const CloneAddressRanges* ranges) {
    CloneAddressRanges out;
    if (ranges != nullptr) {
        for (const AddressRange& pair : *ranges) {
            if (pair.IsEnd()) break;
            out.push_back(pair);
        }
    }
    out.push_back(AddressRange{1, 0});
    return out;
}

bool RangesInside(const CloneAddressRanges& ranges, int size) {
    for (const AddressRange& pair : ranges) {
        if (pair.IsEnd()) break;
        if (pair.first < 0 || pair.last >= size) return false;
    }
    return true;
}

// The ranges without the own-ID block 2048..2303.
CloneAddressRanges WithoutOwnIds(const CloneAddressRanges& ranges) {
    CloneAddressRanges out;
    for (const AddressRange& pair : ranges) {
        if (pair.IsEnd()) break;
        if (pair.last < cmcCloneDrv::kOwnIdFirst || pair.first > cmcCloneDrv::kOwnIdLast) {
            out.push_back(pair);
            continue;
        }
        if (pair.first < cmcCloneDrv::kOwnIdFirst) out.push_back({pair.first, cmcCloneDrv::kOwnIdFirst - 1});
        if (pair.last > cmcCloneDrv::kOwnIdLast) out.push_back({cmcCloneDrv::kOwnIdLast + 1, pair.last});
    }
    out.push_back(AddressRange{1, 0});
    return out;
}

// Bit 0 is the lowest address of each byte: address 19 sets bit 3 (0x08) of byte 2. The bitmap
// must already be long enough, as nothing is grown here.
void SetBit(cmcBuff& bitmap, int64_t address) {
    *bitmap.At(static_cast<int>(address / 8)) |= static_cast<uint8_t>(1u << (address % 8));
}

}  // namespace

// The first byte of the model info must be greater than the index of the size byte, as must the
// length of the span; otherwise the result is 0, which StartWrite treats as no usable size.
int WriteFrameSizeOf(std::span<const uint8_t> model_info) {
    constexpr size_t kIndex = cmcCloneDrv::kFrameSizeIndex;
    if (model_info.size() <= kIndex || model_info[0] <= kIndex) return 0;
    return model_info[kIndex];
}

// Builds a bitmap of the expected addresses, one bit per image byte, and compares it with the one
// StoreDataFrame filled. Overlapping pairs do no harm, since they set the same bits twice.
int CheckRangeCoverage(const dst_CDrv_Result* job, const CloneAddressRanges* ranges) {
    if (job == nullptr || ranges == nullptr) return kCloneDataMissing;
    const int size = job->Image.Size();
    // Rounded up, so an image of 100 bytes gets 13 bitmap bytes.
    const int bytes = (size + 7) / 8;
    cmcBuff expected;
    expected.AppendFill(0, bytes);
    bool unreachable = false;  // an expected address that no image can hold
    for (const AddressRange& pair : *ranges) {
        if (pair.IsEnd()) break;
        for (int64_t a = pair.first; a <= pair.last; ++a) {
            if (a < 0 || a >= size) {
                unreachable = true;
                continue;
            }
            SetBit(expected, a);
        }
    }
    const cmcBuff& received = job->Received;
    if (received.Length() > bytes) return kCloneBadAddress;
    bool missing = unreachable;
    for (int i = 0; i < bytes; ++i) {
        // The received bitmap reaches only as far as the highest stored address, so bytes behind
        // its end count as not received.
        const uint8_t got = i < received.Length() ? *received.At(i) : 0;
        const uint8_t want = *expected.At(i);
        // An address that nobody expected ends the check at once and so outranks missing data,
        // which is only noted until the loop is through.
        if (got & ~want) return kCloneBadAddress;
        if (want & ~got) missing = true;
    }
    return missing ? kCloneDataMissing : kCloneOk;
}

void cmcCloneDrv::SetJobJustEnded(bool on) {
    g_job_just_ended = on;
}
bool cmcCloneDrv::JobJustEnded() {
    return g_job_just_ended;
}

// The task calls OnTimer, but an interval of -1 keeps it quiet until StartJob sets the tick;
// OnTimer puts -1 back when the driver is idle.
cmcCloneDrv::cmcCloneDrv() : task_(new cmcTask) {
    task_->SetHandler([this](cmcTask*) { OnTimer(); });
    task_->SetInterval(-1);
    SetWakeOnInput(true);
}

void cmcCloneDrv::SetWakeOnInput(bool on) {
    wake_on_input_ = on;
    if (!on) {
        port_.SetOnReadable({});
        return;
    }
    // Through the task, so a run is never re-entered: bytes that arrive while the machine runs
    // a nested modal loop wait, like the ticks, for the loop to end.
    port_.SetOnReadable([this] {
        if (task_ != nullptr) task_->RunNow();
    });
}

// The task goes first and the pointer is cleared, so the readable handler, which tests it, has
// nothing left to run while the port closes.
cmcCloneDrv::~cmcCloneDrv() {
    cmcTask::Release(task_);
    task_ = nullptr;
    port_.Close();
}

void cmcCloneDrv::SetPort(int port, const std::string& settings) {
    port_number_ = port;
    port_settings_ = settings;
}

void cmcCloneDrv::SetModel(uint16_t model_code, uint16_t sub_code) {
    model_code_ = model_code;
    sub_code_ = sub_code;
}

// Zero and negative sizes are ignored. The value is read when a job is created, so a change during
// a job does not resize its image.
void cmcCloneDrv::SetImageSize(int n) {
    if (n > 0) image_size_ = n;
}

void cmcCloneDrv::SetAckInterval(int modulus, int remainder) {
    if (modulus > 0) ack_modulus_ = modulus;
    if (remainder > 0) ack_remainder_ = remainder;
}

void cmcCloneDrv::SetStepTimeout(int ms) {
    if (ms > 0) step_timeout_ms_ = ms;
}

void cmcCloneDrv::SetAckTimeout(int ms) {
    if (ms > 0) ack_timeout_ms_ = ms;
}

void cmcCloneDrv::SetPortControl(int mode) {
    port_.SetRtsControl(mode);
}

// The result starts as kClonePortFailed and is overwritten by whichever state settles the outcome.
void cmcCloneDrv::NewJob() {
    job_ = std::make_unique<dst_CDrv_Result>();
    job_->JobKind = job_kind_;
    job_->Result = kClonePortFailed;
    job_->ModelCode = model_code_;
    job_->SubCode = sub_code_;
    job_->Image.SetSize(image_size_);
}

// Refuses while a job is running, so buffers and callback are never replaced under it. script_ is
// left alone, which lets a script set beforehand run in state 3.
bool cmcCloneDrv::StartJob(int kind, DoneFn done, void* data) {
    if (state_ != 0) return false;
    done_ = done;
    done_data_ = data;
    byte_total_ = frame_count_ = data_count_ = 0;
    job_kind_ = kind;
    NewJob();
    receive_.Clear();
    frames_.Clear();
    echo_.Clear();
    reader_.Reset();
    ranges_.clear();
    has_ranges_ = false;
    cursor_ = 0;
    next_address_ = 0;
    first_data_frame_ = true;
    reopen_tries_left_ = 0;
    timeout_.Reset();
    state_ = 2;
    task_->SetInterval(kTickMs);
    return true;
}

bool cmcCloneDrv::StartModelInfo(DoneFn done, void* data) {
    return StartJob(kJobModelInfo, done, data);
}

// True means only that the job has started. A range error is also reported this way, through the
// state Fail returns, and not by the return value.
bool cmcCloneDrv::StartRead(const CloneAddressRanges* ranges, DoneFn done, void* data) {
    if (!StartJob(kJobRead, done, data)) return false;
    // Remembered apart from the list, because a null pointer and an empty list look the same once
    // normalised: without ranges the coverage check is skipped, while an empty list accepts no
    // data at all.
    has_ranges_ = ranges != nullptr;
    ranges_ = NormalisedRanges(ranges);
    // Expected addresses outside the image could never arrive: the job ends at once.
    if (!RangesInside(ranges_, image_size_)) state_ = Fail(kCloneBadAddress);
    return true;
}

// Copies the image into the job, so the frames are later cut from the job's own bytes. As with
// StartRead, a false return means only that another job is running.
bool cmcCloneDrv::StartWrite(const cmcEeprom& image, const CloneAddressRanges* ranges, DoneFn done,
                             void* data) {
    if (!StartJob(kJobWrite, done, data)) return false;
    // The smaller of the two sizes keeps the copy inside both images when they differ.
    job_->Image.WriteBlock(0, image.Bytes(), std::min(image.Size(), job_->Image.Size()));
    has_ranges_ = ranges != nullptr;
    ranges_ = NormalisedRanges(ranges);
    DocumentHost* const host = GetDocumentHost();
    write_frame_size_ = host != nullptr ? WriteFrameSizeOf(host->ModelInfo()) : 0;
    if (!RangesInside(ranges_, image_size_)) {
        state_ = Fail(kCloneBadAddress);
        return true;
    }
    // No usable frame size from the radio: nothing can be framed.
    if (write_frame_size_ == 0) {
        state_ = Fail(kCloneModelInfoRefused);
        return true;
    }
    // The radio keeps its own IDs unless they may be overwritten: those bytes are never sent.
    if (host == nullptr || !host->OwnIdOverwrite()) ranges_ = WithoutOwnIds(ranges_);
    cursor_ = 0;
    // Removing the own-ID block may leave no pair at all; the end pair then comes first and state
    // 11 goes on to the end frame without building data.
    next_address_ = ranges_[0].IsEnd() ? 0 : ranges_[0].first;
    return true;
}

// Blocks the caller, in slices of at most 5 ms, and checks the clock after each slice so that a
// late wake-up does not add up.
void cmcCloneDrv::Wait(int ms) {
    const int64_t end = RealNowMs() + ms;
    for (int64_t now = RealNowMs(); now < end; now = RealNowMs()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(end - now, 5)));
    }
}

// Reckons ten bits on the line per byte: 960 bytes at 9600 baud add 1.0 s. Nothing is added before
// a speed is known.
void cmcCloneDrv::CountWire(int n) {
    if (n > 0 && line_baud_ > 0) account_.wire_s += n * 10.0 / line_baud_;
}

// For deliberate waits: the time asked for, not the time measured, goes into the account.
void cmcCloneDrv::Pause(int ms) {
    Wait(ms);
    account_.pause_s += ms / 1000.0;
}

// The old connection is closed first even if the new open then fails, so after false the port is
// not open.
bool cmcCloneDrv::OpenPort(const std::string& settings) {
    port_.Close();
    if (!port_.Open(port_number_, settings.c_str())) return false;
    // The speed is the settings' first field.
    const int baud = std::atoi(settings.c_str());
    if (baud > 0) line_baud_ = baud;
    return true;
}

// Throws away what arrived around the opening of the port, so that it is not taken for an echo or
// a reply. The byte limit ends the loop on a line that never falls silent.
void cmcCloneDrv::DrainInput() {
    Pause(kDrainPauseMs);
    uint8_t byte;
    int dropped = 0;
    for (; dropped < kMaxDrainBytes && port_.Read(&byte, 1) == 1; ++dropped) {
    }
    CountWire(dropped);
}

// Decides whether the line returns what is sent. Four FE bytes back mean an echo and none means no
// echo; one to three lead to a second attempt, and if that is again partial the line counts as
// echoing.
void cmcCloneDrv::TestEcho() {
    echo_mode_ = false;
    static constexpr uint8_t kProbe[4] = {0xFE, 0xFE, 0xFE, 0xFE};
    for (int attempt = 0; attempt < 2; ++attempt) {
        Pause(kEchoPauseMs);
        uint8_t buffer[kReadBlock];
        const int64_t drop_start = RealNowMs();
        // Empties old input first, until a read finds nothing or the window is over, since an FE
        // left over from before would be counted as echo.
        for (const int64_t end = drop_start + kEchoPauseMs; RealNowMs() < end;) {
            const int n = port_.Read(buffer, sizeof buffer);
            if (n == 0) break;
            CountWire(n);
        }
        // Sent past SendRaw, whose other work is therefore repeated here: the probe must not enter
        // the echo queue, because its echo is consumed in this method.
        port_.Send(kProbe, sizeof kProbe);
        byte_total_ += static_cast<int>(sizeof kProbe);
        CountWire(static_cast<int>(sizeof kProbe));
        int back = 0;
        for (const int64_t end = RealNowMs() + kEchoPauseMs; back < 4 && RealNowMs() < end;) {
            const int n = port_.Read(buffer, sizeof buffer);
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            CountWire(n);
            back += static_cast<int>(std::count(buffer, buffer + n, 0xFE));
        }
        // Both windows are the test's own waits, as long as they lasted.
        account_.pause_s += static_cast<double>(RealNowMs() - drop_start) / 1000.0;
        if (back >= 4) {
            echo_mode_ = true;
            return;
        }
        if (back == 0) return;
        if (attempt == 1) echo_mode_ = true;
    }
}

void cmcCloneDrv::SendRaw(const uint8_t* bytes, int n) {
    if (bytes == nullptr || n <= 0) return;
    port_.Send(bytes, n);
    byte_total_ += n;
    CountWire(n);
    // The copy is what Step later compares, byte by byte, with the start of the input.
    if (echo_mode_) echo_.AppendBytes(bytes, n);
}

int cmcCloneDrv::ReadIntoReceive() {
    uint8_t buffer[kReadBlock];
    const int n = port_.Read(buffer, sizeof buffer);
    if (n > 0) {
        receive_.AppendBytes(buffer, n);
        byte_total_ += n;
        CountWire(n);
    }
    return n;
}

// Feeds all waiting input to the frame reader. If several frames complete in one call, the last
// one is returned, which suits states that expect a single reply.
bool cmcCloneDrv::ReadFrame(std::vector<uint8_t>& frame) {
    ReadIntoReceive();
    bool got = false;
    while (receive_.Length() > 0) {
        // Once any byte has come in, a later timeout or failed open is no longer reported as a
        // password failure.
        password_sent_ = false;
        switch (reader_.Push(static_cast<uint8_t>(receive_.TakeFirst()))) {
            case cloneframe::FrameAssembler::kFrame:
                frame = reader_.Frame();
                got = true;
                break;
            case cloneframe::FrameAssembler::kOverflow:
                // An overflow is passed on as a frame of one zero byte, which fails the length
                // checks of states 6 and 14, so they need no separate overflow case.
                frame.assign(1, 0);
                got = true;
                break;
            default:
                break;
        }
    }
    return got;
}

// Returns kCloneStored for a good data frame, after which the read goes on; any other value,
// kCloneOk for a good end frame included, ends it.
int cmcCloneDrv::CheckReadFrame(const std::vector<uint8_t>& frame) {
    const int n = static_cast<int>(frame.size());
    const int min = wide_address_ ? cloneframe::kMinReadFrameWide : cloneframe::kMinReadFrame;
    const int max = wide_address_ ? cloneframe::kMaxReadFrameWide : cloneframe::kMaxReadFrame;
    // The length is tested first, so the header bytes can be indexed without a further check.
    if (n < min || n > max || frame[0] != cloneframe::kFrameStart || frame[1] != cloneframe::kToRadio2 ||
        frame[2] != cloneframe::kToRadio1) {
        return kCloneBadFrame;
    }
    switch (frame[3]) {
        case cloneframe::kCmdData:
            return StoreDataFrame(frame);
        case cloneframe::kCmdEnd: {
            const int result =
                cloneframe::CheckEndFrame(frame.data(), n, end_frame_count_, frame_count_ & 0xFF);
            // Coverage is checked only after the end frame itself is right, and only when the
            // caller gave ranges.
            if (result != kCloneOk || !has_ranges_) return result;
            return CheckRangeCoverage(job_.get(), &ranges_);
        }
        default:
            return kCloneBadFrame;
    }
}

int cmcCloneDrv::StoreDataFrame(const std::vector<uint8_t>& frame) {
    const auto decoded =
        cloneframe::DecodeDataFrame(frame.data(), static_cast<int>(frame.size()), wide_address_);
    if (!decoded) return kCloneBadFrame;
    const int64_t address = decoded->address;
    const int64_t count = static_cast<int64_t>(decoded->data.size());
    // An empty frame is treated as one byte long here, so its address must lie inside the image
    // too. The sum is formed in 64 bits, where a large 4-byte address cannot wrap round to a small
    // one.
    if (address + std::max<int64_t>(count, 1) > job_->Image.Size()) return kCloneBadAddress;
    if (count > 0) {
        job_->Image.WriteBlock(address, decoded->data.data(), count);
        cmcBuff& bitmap = job_->Received;
        // The bitmap grows with the data: 32 bytes at address 64 need (96 + 7) / 8 = 12 bitmap
        // bytes.
        const int64_t bytes = (address + count + 7) / 8;
        if (bytes > bitmap.Length()) bitmap.AppendFill(0, static_cast<int>(bytes - bitmap.Length()));
        for (int64_t a = address; a < address + count; ++a) SetBit(bitmap, a);
        data_count_ += static_cast<int>(count);
    }
    return kCloneStored;
}

bool cmcCloneDrv::OpenForScript(const std::string& settings) {
    return OpenPort(settings);
}

// Makes up to 12 attempts, the first after 4000 ms and the others at least 500 ms apart, so the
// last comes no sooner than 9500 ms after the first failure. Returning 3 keeps the machine in the
// script state meanwhile.
int cmcCloneDrv::ReopenRetryStep() {
    if (reopen_tick_.Remaining() > 0) return 3;
    if (OpenForScript(reopen_settings_)) {
        reopen_tries_left_ = 0;
        DrainInput();
        return 3;
    }
    if (--reopen_tries_left_ > 0) {
        reopen_tick_.Start(kReopenRetryMs);
        account_.pause_s += kReopenRetryMs / 1000.0;
        return 3;
    }
    return FailScriptOpen();
}

// With a password sent and nothing received since, the failed open is put down to the password and
// not to the port.
int cmcCloneDrv::FailScriptOpen() {
    script_.clear();
    const int result = password_sent_ ? kClonePasswordFailed : kClonePortFailed;
    password_sent_ = false;
    return Fail(result);
}

// Takes one part off the front of script_ per call: settings in brackets reopen the port, and text
// up to the next bracket is sent as hexadecimal bytes. "(A)FEFE(B)" thus opens with A, sends two
// bytes, then opens with B.
int cmcCloneDrv::StepScript() {
    if (reopen_tries_left_ > 0) return ReopenRetryStep();
    // A frame still on the line when the port reopens would reach the radio at the new
    // settings, garbled: a reopen part, and the reopen at the job's speed (state 4), wait on
    // the timer until the line has sent everything.
    if (script_.empty()) return port_.HasSentEverything() ? 4 : 3;
    if (script_[0] == '(') {
        if (!port_.HasSentEverything()) return 3;
        const size_t close = script_.find(')');
        const std::string settings =
            script_.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        // Removed before the open is tried, so a retry takes its settings from reopen_settings_.
        // Without a closing bracket the whole rest counts as settings.
        script_.erase(0, close == std::string::npos ? std::string::npos : close + 1);
        Pause(kScriptPauseMs);
        if (OpenForScript(settings)) {
            DrainInput();
            return 3;
        }
        if (g_job_just_ended) {
            // The port may be coming back (a USB cable re-enumerating): retry on the timer.
            g_job_just_ended = false;
            reopen_settings_ = settings;
            reopen_tries_left_ = kReopenTries;
            reopen_tick_.Start(kReopenFirstWaitMs);
            account_.pause_s += kReopenFirstWaitMs / 1000.0;
            return 3;
        }
        return FailScriptOpen();
    }
    const size_t open = script_.find('(');
    const cmcBuff bytes = cloneframe::TextToBytes(std::string_view(script_).substr(0, open));
    // When no bracket follows, open is npos and both substr and erase take the rest of the script.
    script_.erase(0, open);
    SendRaw(bytes);
    return 3;
}

// Opens at the job's own settings and gives the first state of the job kind. The echo test comes
// after the drain and before any request, because SendRaw needs echo_mode_ settled.
int cmcCloneDrv::StepOpenPort() {
    if (!OpenPort(port_settings_)) return Fail(kClonePortFailed);
    DrainInput();
    if (echo_test_) TestEcho();
    switch (job_kind_) {
        case kJobModelInfo:
            return 5;
        case kJobRead:
            return 7;
        case kJobWrite:
            return 9;
        default:
            return FirstStateOf(job_kind_);
    }
}

// Builds and sends data frames, at most eight passes per call so that a long write does not hold
// up the caller. Returns 11 to carry on, 12 to wait for a go-ahead, or 13 when all frames have
// left the line.
int cmcCloneDrv::StepWriteFrames(bool& progress) {
    for (int pass = 0; pass < 8; ++pass) {
        const AddressRange pair = ranges_[cursor_];
        if (pair.IsEnd()) {
            if (frames_.Length() == 0 && port_.HasSentEverything()) return 13;
        } else if (pair.last < next_address_) {
            ++cursor_;
            if (!ranges_[cursor_].IsEnd()) next_address_ = ranges_[cursor_].first;
            // Nothing is built in this pass: the run goes on with the next pair at once.
            if (frames_.Length() == 0) {
                moved_on_ = true;
                break;
            }
        } else {
            const int size = write_frame_size_;
            // Frames end on multiples of the frame size or at the end of the pair: with size 32,
            // pair 40..100 gives 40..63, 64..95 and 96..100.
            const int64_t count =
                std::min<int64_t>(size - next_address_ % size, pair.last - next_address_ + 1);
            const int preamble = first_data_frame_ ? first_data_preamble_ : data_preamble_;
            first_data_frame_ = false;
            cloneframe::AppendWriteDataFrame(frames_, static_cast<uint32_t>(next_address_),
                                             job_->Image.Bytes() + next_address_, static_cast<int>(count),
                                             preamble);
            // The end frame carries this count, so it must go up exactly once for each frame
            // built.
            ++frame_count_;
            next_address_ += count;
            data_count_ += static_cast<int>(count);
            // An acknowledgement point: everything built goes out before the radio is waited for.
            if (next_address_ != pair.first && ack_modulus_ > 0 &&
                next_address_ % ack_modulus_ == ack_remainder_) {
                // With modulus 1024 and remainder 0, for example, the frame that brings
                // next_address_ to 1024 ends here. The backlog test below is bypassed, since the
                // radio cannot acknowledge frames that are still held back.
                SendRaw(frames_);
                frames_.Clear();
                progress = true;
                return 12;
            }
        }
        if (frames_.Length() == 0) break;
        // Frames are held back and joined while the port is busy: with 400 bytes pending an
        // 80-byte block waits (400 > 320), but once a second frame makes it 160 bytes it goes out
        // (400 <= 640).
        if (port_.PendingSendCount() > 4 * frames_.Length()) break;
        SendRaw(frames_);
        frames_.Clear();
        progress = true;
    }
    return 11;
}

// Called with the state just entered or still active, so each state gets its own allowance. State
// 3 uses the script time only while parts remain.
int cmcCloneDrv::TimeoutFor(int state) const {
    switch (state) {
        case 3:
            return script_.empty() ? step_timeout_ms_ : script_timeout_ms_;
        case 6:
            return model_info_timeout_ms_;
        case 10:
            return ack_timeout_ms_;
        case 14:
            return end_reply_timeout_ms_;
        default:
            return step_timeout_ms_;
    }
}

// One step: strip the echo, run the current state if no echo holds it up, then restart or evaluate
// the timeout. Handlers only choose next; state_ changes after the switch.
void cmcCloneDrv::Step() {
    bool progress = false;
    moved_on_ = false;
    hold_run_ = false;
    // Taken before the state reads the port: a reply that is waiting counts as progress below,
    // so it is never late only because the run came late.
    const bool expired = timeout_.Remaining() == 0;
    int next = state_;

    // Echo removal: the bytes sent come back first on an echoing line.
    bool echo_waits = false;
    if (echo_mode_ && state_ != 41 && echo_.Length() > 0) {
        ReadIntoReceive();
        while (receive_.Length() > 0 && echo_.Length() > 0) {
            // A byte that differs from what was sent means a disturbed line; Fail changes next, so
            // the state itself is skipped in this step.
            if (*receive_.Data() != *echo_.Data()) {
                next = Fail(kCloneEchoError);
                break;
            }
            receive_.TakeFirst();
            echo_.TakeFirst();
            progress = true;
        }
        if (echo_.Length() == 0) echo_.Clear();
        // The echo comes ahead of any reply, so a waiting state must not look at the input while
        // echo is due. Writing reads no reply and may run on with a small backlog.
        echo_waits = echo_.Length() > (state_ == 11 ? kEchoBacklogWhileWriting : 0);
    } else if (!echo_mode_) {
        echo_.Clear();
    }

    if (next == state_ && !echo_waits) {
        std::vector<uint8_t> frame;
        switch (state_) {
            case 2:
                next = 3;
                break;
            case 3: {
                const size_t before = script_.size();
                const bool retrying = reopen_tries_left_ > 0;
                next = StepScript();
                if (script_.size() != before || (retrying && reopen_tries_left_ == 0)) progress = true;
                // A part done: the next one follows in the same run, not a tick later (a reopen
                // part brings its own pause; a retry waits on the timer).
                if (next == 3 && script_.size() != before && reopen_tries_left_ == 0) moved_on_ = true;
                // The port reopens at the job's speed on a later run, not in the one that saw
                // the line free.
                if (next == 4) hold_run_ = true;
                break;
            }
            case 4:
                next = StepOpenPort();
                break;
            case 5:
                reader_.SetLimit(wide_address_ ? cloneframe::kReaderLimitWide : cloneframe::kReaderLimit);
                reader_.Reset();
                SendRaw(cloneframe::ModelInfoRequest(sub_code_, request_preamble_));
                next = 6;
                break;
            case 6:
                if (!ReadFrame(frame)) break;
                // Good or bad, a complete frame ends the job; only the result set below differs.
                next = 41;
                if (frame.size() < 8 || frame[0] != cloneframe::kFrameStart ||
                    frame[1] != cloneframe::kToRadio2 || frame[2] != cloneframe::kToRadio1 ||
                    frame[3] != cloneframe::kCmdModelInfoReply ||
                    !std::all_of(frame.begin() + 4, frame.begin() + 8, cloneframe::IsBcdByte)) {
                    job_->Result = kCloneBadFrame;
                    break;
                }
                // The digits stay in BCD form: bytes 12 34 give the code 0x1234, not the number
                // 1234.
                job_->ModelCode = static_cast<uint16_t>(frame[4] << 8 | frame[5]);
                job_->SubCode = static_cast<uint16_t>(frame[6] << 8 | frame[7]);
                job_->ModelInfo.AssignBytes(frame.data() + 8, static_cast<int>(frame.size()) - 8);
                job_->Result = kCloneOk;
                // A driver without a model code adopts the one from the reply and uses it for
                // later read and write requests.
                if (model_code_ == 0) model_code_ = job_->ModelCode;
                break;
            case 7:
                reader_.SetLimit(wide_address_ ? cloneframe::kMaxReadFrameWide : cloneframe::kMaxReadFrame);
                reader_.Reset();
                SendRaw(cloneframe::ReadRequest(model_code_, sub_code_, request_preamble_));
                frames_.Clear();
                next = 8;
                break;
            case 8:
                ReadIntoReceive();
                // Ends as soon as next changes, so nothing behind the end frame or a bad frame is
                // stored.
                while (next == 8 && receive_.Length() > 0) {
                    password_sent_ = false;
                    const auto event = reader_.Push(static_cast<uint8_t>(receive_.TakeFirst()));
                    if (event == cloneframe::FrameAssembler::kOverflow) {
                        next = Fail(kCloneBadFrame);
                    } else if (event == cloneframe::FrameAssembler::kFrame) {
                        const int result = CheckReadFrame(reader_.Frame());
                        if (result == kCloneStored) {
                            // Only stored data frames count; the end frame is compared with this
                            // number modulo 256, so 300 frames are checked as 44.
                            ++frame_count_;
                            progress = true;
                        } else {
                            next = Fail(result);
                        }
                    }
                }
                break;
            case 9:
                SendRaw(cloneframe::WriteRequest(model_code_, sub_code_, request_preamble_));
                frames_.Clear();
                next = write_ack_wait_ ? 10 : 11;
                break;
            case 10:
            case 12:
                ReadIntoReceive();
                // Looks for single bytes, not frames: FB resumes writing, FA fails the job and
                // anything else is dropped.
                while (next == state_ && receive_.Length() > 0) {
                    const int byte = receive_.TakeFirst();
                    if (byte == cloneframe::kGoAhead) {
                        password_sent_ = false;
                        next = 11;
                    } else if (byte == cloneframe::kRefused) {
                        password_sent_ = false;
                        next = Fail(kCloneBadFrame);
                    }
                }
                break;
            case 11:
                next = StepWriteFrames(progress);
                break;
            case 13:
                reader_.SetLimit(wide_address_ ? cloneframe::kReaderLimitWide : cloneframe::kReaderLimit);
                reader_.Reset();
                SendRaw(cloneframe::EndFrame(false, end_frame_count_, frame_count_ & 0xFF));
                next = 14;
                break;
            case 14: {
                if (!ReadFrame(frame)) break;
                // The frame reader starts a frame at its last FE and leaves out the FD, so the
                // acknowledgement is compared as exactly five bytes.
                static constexpr uint8_t kAck[] = {0xFE, 0xEF, 0xEE, cloneframe::kCmdWriteAck, 0x00};
                const bool ok = frame.size() == sizeof kAck && std::equal(frame.begin(), frame.end(), kAck);
                job_->Result = ok ? kCloneOk : kCloneBadEndReply;
                next = 41;
                break;
            }
            case 41:
                // Waits for the last bytes to leave, because FinishJob closes the port.
                if (port_.HasSentEverything()) next = 42;
                break;
            case 42:
                break;
            default:
                next = StepOther(state_, progress);
                break;
        }
    }

    if (next != state_) progress = true;
    state_ = next;
    if (state_ == 0 || state_ == 42) return;
    if (progress) {
        // Started for the state just entered, so the time used up in the previous state is not
        // carried over.
        timeout_.Start(static_cast<uint32_t>(TimeoutFor(state_)));
    } else if (expired && reopen_tries_left_ == 0) {
        if (state_ == 41) {
            // The job has its result already; a line that will not drain does not change it.
            state_ = 42;
        } else {
            int result = kCloneTimeout;
            // Echo still missing explains the silence better than a refused password, so it is
            // tested first.
            if (echo_mode_ && echo_.Length() > 0) {
                result = kCloneEchoError;
            } else if (password_sent_) {
                result = kClonePasswordFailed;
                password_sent_ = false;
            }
            state_ = Fail(result);
            timeout_.Start(static_cast<uint32_t>(step_timeout_ms_));
        }
    }
    if (receive_.Length() > kCompactAbove) receive_.Compact();
    if (echo_.Length() > kCompactAbove) echo_.Compact();
}

// Receives every state that Step does not handle. The 0 returned here makes OnTimer drop the job
// without calling the callback.
int cmcCloneDrv::StepOther(int, bool&) {
    return 0;
}

// Used for job kinds other than model info, read and write; they begin with the model info
// request.
int cmcCloneDrv::FirstStateOf(int) {
    return 5;
}

// The entry for both ticks and input. It repeats Step up to the limit while states move on,
// finishes the job at state 42, and switches the tick off when the driver is idle.
void cmcCloneDrv::OnTimer() {
    port_.ResumeReadableWatch();
    // A state that moved on runs its successor at once: a go-ahead that has just arrived
    // sends the next frame in the same run. A state that waits (for bytes, for the line to have
    // sent everything, or a pause) leaves the machine as it is until the next run.
    const int steps = wake_on_input_ ? kMaxStepsPerWake : 1;
    for (int i = 0; i < steps && state_ != 0; ++i) {
        const int before = state_;
        Step();
        // A write error replaces whatever result the job had, even while state 41 is draining, and
        // skips the rest of the wait.
        if (state_ != 0 && state_ != 42 && job_ != nullptr && port_.HasWriteError()) {
            job_->Result = kCloneWriteFailed;
            state_ = 42;
        }
        if (state_ == 42) {
            FinishJob();
            break;
        }
        if ((state_ == before && !moved_on_) || hold_run_) break;
    }
    // The state is read again after FinishJob: if the callback has started a new job it is 2, so
    // that job is not dropped and its tick stays on.
    if (state_ == 0 && job_ != nullptr) DropJob();
    if (state_ == 0 && task_ != nullptr) task_->SetInterval(-1);
}

// The job, callback and buffers are detached before the call, so that StartJob inside the callback
// finds an idle driver and its new data is not cleared afterwards.
void cmcCloneDrv::FinishJob() {
    port_.Close();
    state_ = 0;
    std::unique_ptr<dst_CDrv_Result> job = std::move(job_);
    const DoneFn done = done_;
    void* const data = done_data_;
    done_ = nullptr;
    done_data_ = nullptr;
    receive_.Clear();
    frames_.Clear();
    echo_.Clear();
    script_.clear();
    // The callback may start the next job at once.
    if (done != nullptr) done(data, job.get());
}

// Ends a job that reached state 0 without a result to deliver; unlike FinishJob, it leaves the
// callback uncalled.
void cmcCloneDrv::DropJob() {
    port_.Close();
    job_.reset();
    done_ = nullptr;
    done_data_ = nullptr;
    receive_.Clear();
    frames_.Clear();
    echo_.Clear();
    script_.clear();
}
