/*
 * Drives the radio through adjust jobs in small steps: single commands, command tables, a sweep
 * that looks for the highest level and a bisection that looks for a target level. Each step
 * returns the number of the state to run next. The steps that build frames hand over to the shared
 * send state, and whether a reply pointer is set decides if a reply is awaited or a wait follows.
 * From there the job kind leads back to its own next step, and 41 ends the job. The sweep and the
 * bisection alternate between setting a value and reading the level it gives, and keep their
 * findings in the document host's AdjustState.
 */
#include "image/imcCloneDrv.h"

#include <algorithm>
#include <cstdlib>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/cmcTask.h"
#include "common/eventcodes.h"
#include "common/textutil.h"
#include "image/document.h"

namespace {

// Waits between the frames of a sweep are text-table values; a wait beyond this is a typo.
constexpr int kMaxSweepWaitMs = 60000;
// Sweep records are kept for the model variants 0..6; any other variant uses record 1.
constexpr int kSweepRecords = 7;

// Null without a document host, so each caller needs its own fallback. The steps ask for it anew
// each time instead of keeping the pointer between ticks.
AdjustState* AdjustOfHost() {
    DocumentHost* const host = GetDocumentHost();
    return host != nullptr ? &host->Adjust() : nullptr;
}

// The number in line n of a text-table key; 0 when the key has no such line.
int TextNumber(const char* key, int n) {
    // A negative line number can come from GetAdjustBand, when the address lies below the band
    // base or there is no host.
    if (n < 0) return 0;
    const std::optional<std::string> line = TheGTex().TryLookup(key, n);
    // A line that starts with # counts as missing, and so gives 0.
    if (!line || (!line->empty() && (*line)[0] == '#')) return 0;
    return ParseRoundedNumber(*line);
}

int SweepText(const char* all_key, const char* band_key) {
    const AdjustState* const adjust = AdjustOfHost();
    if (adjust != nullptr && adjust->AllBands) return std::clamp(TextNumber(all_key, 0), 0, 255);
    return std::clamp(TextNumber(band_key, GetAdjustBand()), 0, 255);
}

// Accepts upper-case digits only; -1 makes StepReply reject the frame.
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The band is the distance of the adjust address from the band base. Without a host the address
// counts as 0.
int GetAdjustBand() {
    const AdjustState* const adjust = AdjustOfHost();
    return adjust != nullptr ? adjust->Address - imcCloneDrv::kAdjustBandBase : -imcCloneDrv::kAdjustBandBase;
}

int GetBpfSweepMin() {
    return SweepText("GI_Sys_Adjust_BPF_All_Min", "GI_Sys_Adjust_BPF_Ind_Min");
}

int GetBpfSweepMax() {
    return SweepText("GI_Sys_Adjust_BPF_All_Max", "GI_Sys_Adjust_BPF_Ind_Max");
}

int GetBpfSweepStep() {
    // At least 1: a missing text line reads as 0, and with a step of 0 the sweep would never pass
    // its maximum.
    return std::max(1, SweepText("GI_Sys_Adjust_BPF_All_Step", "GI_Sys_Adjust_BPF_Ind_Step"));
}

// Prepares one frame for StartCommand or StartCommandRepeat. The reply pointer is kept and written
// when the answer arrives, so its target must live until the job has ended; with null the job ends
// right after sending.
void imcCloneDrv::SetCommand(int command, int value, uint8_t* reply) {
    SetFrames({{command, value}});
    reply_ = reply;
    pending_ = true;
}

// Copies the records up to and including the end record. Without an end record among the first
// kMaxTableRecords, or with an empty table, it returns false and keeps the former table. The Value
// and Reply pointers inside the records are copied as pointers, so what they point to must outlive
// the job.
bool imcCloneDrv::SetCommandTable(std::span<const AdjustCommandRec> table) {
    const size_t limit = std::min<size_t>(table.size(), kMaxTableRecords);
    const auto end = std::find_if(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(limit),
                                  [](const AdjustCommandRec& r) { return r.Command == kAdjustTableEnd; });
    if (end == table.begin() + static_cast<std::ptrdiff_t>(limit)) return false;
    table_.assign(table.begin(), end + 1);
    table_cursor_ = 0;
    pending_ = true;
    return true;
}

// Replaces the frames to be sent; frames beyond the size of commands_ are dropped. Masking to one
// byte lets callers pass an address whole: 300 gives 1 as address >> 8 and 44 as the low part.
void imcCloneDrv::SetFrames(std::initializer_list<std::array<int, 2>> frames) {
    frame_count_ = 0;
    for (const auto& [command, value] : frames) {
        if (frame_count_ == static_cast<int>(commands_.size())) break;
        commands_[static_cast<size_t>(frame_count_)] = command & 0xFF;
        values_[static_cast<size_t>(frame_count_)] = value & 0xFF;
        ++frame_count_;
    }
}

// The frame must have been set with SetCommand before. The tick is chosen from RunMode once, at
// the start.
bool imcCloneDrv::StartCommand(DoneFn done, void* data) {
    if (!StartJob(kJobAdjustCommand, done, data)) return false;
    const AdjustState* const adjust = AdjustOfHost();
    task_->SetInterval(adjust != nullptr && adjust->RunMode == kSlowRunMode ? kSlowCommandTickMs
                                                                            : kCommandTickMs);
    return true;
}

bool imcCloneDrv::StartCommandRepeat(DoneFn done, void* data) {
    if (!StartJob(kJobRepeatedAdjust, done, data)) return false;
    const AdjustState* const adjust = AdjustOfHost();
    task_->SetInterval(adjust != nullptr && adjust->RunMode == kSlowRunMode ? kSlowCommandTickMs
                                                                            : kCommandTickMs);
    return true;
}

bool imcCloneDrv::StartTableWrite(DoneFn done, void* data) {
    if (!StartJob(kJobAdjustTable, done, data)) return false;
    // Starting at the first record again lets the same table be written more than once.
    table_cursor_ = 0;
    return true;
}

// The search state is reset only after StartJob has accepted the job, so a refused start leaves it
// as it was. The first trial value is 0, and EvaluateBisection relies on that when it stores the
// first level as LevelAt0.
bool imcCloneDrv::StartBisection(DoneFn done, void* data) {
    if (!StartJob(kJobLevelBisection, done, data)) return false;
    trial_ = 0;
    level_ = 0;
    set_phase_ = true;
    evaluations_ = 0;
    closest_value_ = 0;
    closest_distance_ = 0;
    final_set_ = false;
    return true;
}

bool imcCloneDrv::StartBpfSweep(DoneFn done, void* data) {
    if (!StartJob(kJobBpfSweep, done, data)) return false;
    // The limits are read once, so the whole sweep runs with the same ones. The first value is
    // measured before the maximum is checked: with 0, 255 and a step of 10 the sweep tests 0 to
    // 250 and ends when 260 passes 255.
    sweep_min_ = GetBpfSweepMin();
    sweep_max_ = GetBpfSweepMax();
    sweep_step_ = GetBpfSweepStep();
    sweep_value_ = sweep_min_;
    set_phase_ = true;
    first_wait_ = true;
    return true;
}

// Maps the job kind to the state that StepOther runs first: plain commands already have their
// frames and go straight to sending, while the others build theirs first.
int imcCloneDrv::FirstStateOf(int job_kind) {
    switch (job_kind) {
        case kJobAdjustCommand:
        case kJobRepeatedAdjust:
            return 18;
        case kJobAdjustTable:
            return 16;
        case kJobBpfSweep:
            return 15;
        case kJobLevelBisection:
            return 22;
        default:
            return 5;
    }
}

int imcCloneDrv::StepOther(int state, bool& progress) {
    switch (state) {
        case 15:
            return StepSweep();
        case 16:
            return StepTable();
        case 18:
            return StepSend();
        case 19:
            return StepReply();
        case 20:
            return StepWait(progress);
        case 21:
            return EvaluateSweep();
        case 22:
            return StepBisection();
        case 23:
            return EvaluateBisection();
        default:
            return 0;
    }
}

// Runs twice for each sweep value: first it sends the value in the form the model variant takes,
// then, after the wait, it asks for the level. The second pass sets reply_, which leads through
// StepReply to EvaluateSweep.
int imcCloneDrv::StepSweep() {
    const AdjustState* const adjust = AdjustOfHost();
    const int variant = adjust != nullptr ? adjust->ModelVariant : 1;
    const int address = adjust != nullptr ? adjust->Address : 0;
    if (set_phase_) {
        switch (variant) {
            case 0:
                SetFrames(
                    {{kCmdAddressHigh, address >> 8}, {kCmdAddressLow, address}, {kCmdValue, sweep_value_}});
                break;
            case 2:
                SetFrames({{kCmdSetVariant2, sweep_value_}});
                break;
            case 3:
            case 4:
            case 5:
            case 6: {
                static constexpr int kVariantValue[] = {8, 10, 9, 11};
                // Only the two filled frames go out: a third would repeat a stale command.
                SetFrames({{kCmdAddressLow, kVariantValue[variant - 3]}, {kCmdValue, sweep_value_}});
                break;
            }
            default:
                SetFrames({{kCmdSetVariant, sweep_value_}});
                break;
        }
        reply_ = nullptr;
    } else {
        SetFrames({{kCmdReadLevel, 2}});
        reply_ = &level_;
    }
    // Flipped before sending, so the next entry does the other half; after a read it is true
    // again, ready for the next value.
    set_phase_ = !set_phase_;
    return 18;
}

int imcCloneDrv::StepTable() {
    if (table_cursor_ >= table_.size() || table_[table_cursor_].Command == kAdjustTableEnd) {
        job_->Result = kCloneOk;
        return 41;
    }
    // The cursor moves on before the record is sent, so coming back to state 16 takes the next
    // one. Value is read only now, so a record can send what an earlier record's reply stored.
    const AdjustCommandRec& record = table_[table_cursor_++];
    SetFrames({{record.Command, record.Value != nullptr ? *record.Value : 0}});
    reply_ = record.Reply;
    return 18;
}

// Puts all prepared frames into one buffer, behind the preamble, and sends them at once. A
// repeated adjust holds the whole sequence kRepeatFrames times. The value travels as two hex
// digits, one byte each.
int imcCloneDrv::StepSend() {
    cmcBuff out;
    out.AppendFill(cloneframe::kFrameStart, request_preamble_);
    const int repeats = job_kind_ == kJobRepeatedAdjust ? kRepeatFrames : 1;
    for (int r = 0; r < repeats; ++r) {
        for (int i = 0; i < frame_count_; ++i) {
            const uint16_t digits = ByteToHexPair(static_cast<uint8_t>(values_[static_cast<size_t>(i)]));
            const uint8_t frame[] = {cloneframe::kFrameStart,
                                     cloneframe::kFrameStart,
                                     cloneframe::kToRadio1,
                                     cloneframe::kToRadio2,
                                     cloneframe::kCmdScript,
                                     static_cast<uint8_t>(model_code_ >> 8),
                                     static_cast<uint8_t>(model_code_),
                                     static_cast<uint8_t>(sub_code_ >> 8),
                                     static_cast<uint8_t>(sub_code_),
                                     static_cast<uint8_t>(commands_[static_cast<size_t>(i)]),
                                     static_cast<uint8_t>(digits >> 8),
                                     static_cast<uint8_t>(digits),
                                     cloneframe::kFrameEnd};
            out.AppendBytes(frame, sizeof frame);
        }
    }
    SendRaw(out);
    // Input collected so far is dropped, so that an older frame is not taken for the answer to
    // this request.
    frames_.Clear();
    reader_.SetLimit(cloneframe::kReaderLimit);
    reader_.Reset();
    pending_ = false;
    if (reply_ != nullptr) return 19;
    switch (job_kind_) {
        case kJobBpfSweep: {
            // The wait after the first value of a sweep has its own text key; first_wait_ is used
            // up here.
            const char* key = first_wait_ ? "GI_Sys_Adjust_BPF_Set_First_Wait" : "GI_Sys_Adjust_BPF_Set_Wait";
            first_wait_ = false;
            own_tick_.Start(static_cast<uint32_t>(std::clamp(TextNumber(key, 0), 0, kMaxSweepWaitMs)));
            return 20;
        }
        case kJobLevelBisection:
            own_tick_.Start(kBisectionWaitMs);
            return 20;
        case kJobAdjustTable:
            own_tick_.Start(kTableWaitMs);
            return 20;
        default:
            job_->Result = kCloneOk;
            return 41;
    }
}

int imcCloneDrv::StepReply() {
    std::vector<uint8_t> frame;
    if (!ReadFrame(frame)) return 19;
    // The size test covers the highest index read, 10. The reply is read with one start byte and
    // the two address bytes in the opposite order to the request, which puts the model code at 4
    // and 5 and the hex digits at 9 and 10.
    const bool framed = frame.size() > 10 && frame[0] == cloneframe::kFrameStart &&
                        frame[1] == cloneframe::kToRadio2 && frame[2] == cloneframe::kToRadio1 &&
                        frame[3] == cloneframe::kCmdScript && (frame[4] << 8 | frame[5]) == model_code_;
    const int high = framed ? HexValue(frame[9]) : -1;
    const int low = framed ? HexValue(frame[10]) : -1;
    if (high < 0 || low < 0) {
        // A bad reply: the job waits on for a good one until its time-out.
        job_->Result = kCloneBadFrame;
        return 19;
    }
    if (reply_ != nullptr) *reply_ = static_cast<uint8_t>(high << 4 | low);
    switch (job_kind_) {
        case kJobBpfSweep:
            return 21;
        case kJobLevelBisection:
            return 23;
        case kJobAdjustTable:
            return 16;
        default:
            job_->Result = kCloneOk;
            return 41;
    }
}

// Picks the step after a wait: the next half of a sweep or bisection, the next table record, or
// the end once the final bisection value has been set.
int imcCloneDrv::StepWait(bool& progress) {
    if (own_tick_.Remaining() > 0) {
        // The wait is bounded by its own tick: it is no silence of the radio.
        progress = true;
        return 20;
    }
    switch (job_kind_) {
        case kJobBpfSweep:
            return 15;
        case kJobLevelBisection:
            if (final_set_) {
                job_->Result = kCloneOk;
                return 41;
            }
            return 22;
        default:
            return 16;
    }
}

// Stores the value in both images, each checked for the address by itself, so an address valid in
// one image only is still written there.
void imcCloneDrv::WriteAdjustValue(int value) {
    DocumentHost* const host = GetDocumentHost();
    if (host == nullptr) return;
    const int address = host->Adjust().Address;
    const uint8_t byte = static_cast<uint8_t>(value);
    if (host->DocumentImage().IsValidAddress(address)) host->DocumentImage().SetByte(address, byte);
    if (host->SecondImage().IsValidAddress(address)) host->SecondImage().SetByte(address, byte);
}

int imcCloneDrv::EvaluateSweep() {
    AdjustState* const adjust = AdjustOfHost();
    if (adjust != nullptr) {
        const int variant = adjust->ModelVariant;
        AdjustSweepRecord& record =
            adjust->Sweep[static_cast<size_t>(variant >= 0 && variant < kSweepRecords ? variant : 1)];
        // BestValue keeps the first setting that reached the highest level and LastBestValue the
        // last one, which gives both ends of a flat top. If settings 0, 5, 10 and 15 read 10, 50,
        // 50 and 30 against a stored BestLevel of 0, BestValue becomes 5 and LastBestValue 10.
        if (level_ >= record.BestLevel) {
            if (level_ > record.BestLevel) {
                record.BestValue = sweep_value_;
                record.BestLevel = level_;
            }
            record.LastBestValue = sweep_value_;
        }
        if (variant == 0) WriteAdjustValue(sweep_value_);
    }
    TheEvMan().Post(ev::RepaintAll);
    sweep_value_ += sweep_step_;
    if (sweep_value_ > sweep_max_) {
        job_->Result = kCloneOk;
        return 41;
    }
    return 15;
}

// Like StepSweep, sets the trial value on one pass and reads its level on the next. The read
// request names the address and the trial value again.
int imcCloneDrv::StepBisection() {
    const AdjustState* const adjust = AdjustOfHost();
    const int address = adjust != nullptr ? adjust->Address : 0;
    if (set_phase_) {
        SetFrames({{kCmdAddressHigh, address >> 8}, {kCmdAddressLow, address}, {kCmdValue, trial_}});
        reply_ = nullptr;
    } else {
        SetFrames({{kCmdReadLevel, 3}, {kCmdAddressLow, address}, {kCmdValue, trial_}});
        reply_ = &level_;
    }
    set_phase_ = !set_phase_;
    return 18;
}

// Takes the level read for trial_ and picks the next trial. The first two evaluations measure the
// ends, 0 and 255, to learn which way the level moves; later ones halve the range between Low and
// High.
int imcCloneDrv::EvaluateBisection() {
    AdjustState* const adjust = AdjustOfHost();
    if (adjust == nullptr) {
        job_->Result = kCloneOk;
        return 41;
    }
    AdjustState& s = *adjust;
    const int level = level_;
    const int current = trial_;
    ++evaluations_;
    const int distance = std::abs(s.Target - level);
    // The strict comparison keeps the earlier setting when two are equally close.
    if (evaluations_ == 1 || distance < closest_distance_) {
        closest_distance_ = distance;
        closest_value_ = current;
    }
    bool ended = false;
    int next = current;
    if (evaluations_ == 1) {
        s.LevelAt0 = level;
        next = 255;
        s.Low = 0;
        s.High = 255;
    } else if (evaluations_ == 2) {
        s.LevelAt255 = level;
        // Low is the setting with the lower level, not the smaller number. When the level falls as
        // the setting rises, Low is 255 and High is 0, and the halving below works unchanged.
        if (s.LevelAt255 < s.LevelAt0) {
            s.Low = 255;
            s.High = 0;
        } else {
            s.Low = 0;
            s.High = 255;
        }
        const int lower = std::min(s.LevelAt0, s.LevelAt255);
        const int higher = std::max(s.LevelAt0, s.LevelAt255);
        if (s.Target < lower || s.Target > higher) {
            // The target lies outside what the setting can reach.
            s.ResultWord = s.Found;
            s.Low = s.High = 0;
            ended = true;
        } else {
            next = 127;
        }
    } else {
        // With a rising level, Low 0 and High 255, a level too high at 127 moves High to 127 and
        // gives 63 next; one too low moves Low to 127 and gives 191. A level within the tolerance
        // leaves next equal to current, which ends the search.
        if (level > s.Target + s.Tolerance) {
            s.High = current;
            next = (s.Low + current) / 2;
        } else if (level < s.Target - s.Tolerance) {
            s.Low = current;
            next = (current + s.High + 1) / 2;
        } else {
            s.Tolerance = distance;
            s.Found = current;
        }
        // The search ends at a tolerance of 0, when its bounds meet or are adjacent, when it
        // would test the same value again, or after a bounded number of evaluations.
        ended = s.Tolerance == 0 || std::abs(s.Low - s.High) <= 1 || next == current ||
                evaluations_ >= kMaxBisectionEvaluations;
    }
    if (!ended) {
        trial_ = std::clamp(next, 0, 255);
        // Each trial is stored in the images before it is sent, so the repaint can show the value
        // under test.
        WriteAdjustValue(trial_);
        TheEvMan().Post(ev::RepaintAll);
        return 22;
    }
    if (evaluations_ > 2) {
        // The closest level seen is the result; the radio is left set to that value.
        s.Found = closest_value_;
        WriteAdjustValue(closest_value_);
        TheEvMan().Post(ev::RepaintAll);
        // The last value tested need not be the closest. Then one more set pass is sent, and
        // final_set_ makes StepWait end the job instead of reading again; otherwise the radio
        // already holds the result.
        if (closest_value_ != current) {
            trial_ = closest_value_;
            set_phase_ = true;
            final_set_ = true;
            return 22;
        }
    } else {
        WriteAdjustValue(trial_);
        TheEvMan().Post(ev::RepaintAll);
    }
    job_->Result = kCloneOk;
    return 41;
}
