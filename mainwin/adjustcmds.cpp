// The adjustment commands of the main controller: single commands, value writes as command
// tables, all held values at once, the band-pass sweep, the level search, and the entry into
// adjustment mode after an adjust read with the channel number sent once it is entered. Each
// start hands one small job to the clone manager's adjustment driver; each completion stores
// what came back and asks the windows to redraw.
#include <QWidget>
#include <cstdlib>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/cmcCloneDrv.h"
#include "image/datCh.h"
#include "image/indCloneMan.h"
#include "mainwin/indMain.h"
#include "mainwin/jobcall.h"

namespace {

// Operation bytes of the tables.
constexpr uint8_t kOpAddressHigh = 0x44;
// The high and low halves of an address travel as separate rows, each with its own operation byte;
// the value is split in the same way.
constexpr uint8_t kOpAddressLow = 0x40;
constexpr uint8_t kOpValueHigh = 0x43;
constexpr uint8_t kOpValueLow = 0x41;
constexpr uint8_t kOpChannel = 0x00;
constexpr uint8_t kOpItemValue = 0x03;

constexpr int kModeCommand = 2;
constexpr int kModeCommandValue = 1;
// Repeats after the first read, so entry into adjustment mode makes at most five reads.
constexpr int kEntryRetries = 4;
constexpr int kStatusDone = 8;
// Channels 1 to 40 are searched for one that is in use.
constexpr int kAdjustChannels = 40;
constexpr ChKind kMemoryChannelKind = 1;
// The level search's limit pairs and values.
constexpr int kLevelPairs = 692;
// Four single bytes, 688 to 691, directly before the limit pairs, which fill 692 to 699.
constexpr int kLevelValues = 688;

// Either sign is enough, the flag or the form pointer. Without an environment the window counts as
// closed.
bool AdjustWindowOpen() {
    const indEnviron* env = Environ();
    return env != nullptr && (env->View.AdjustWindowOpen != 0 || env->View.AdjustWindowForm != nullptr);
}

}  // namespace

// The start methods return this value unchanged when it is not 0, so a caller gets 1 when a
// running job turned its request away.
int indMain::IsCloneBusy() const { return clone_man_->IsBusy() ? 1 : 0; }

int indMain::GetAdjustState() const { return clone_man_->IsAdjustPending() ? 1 : 0; }

// Sends one code and value. The busy test comes before anything is changed, because the parameters
// are set on the clone manager that the running job also uses. A disabled main form gives 0 and
// nothing is sent.
int indMain::RunAdjustCommand(int code, int value, uint8_t* reply, bool with_reply) {
    if (const int busy = IsCloneBusy()) return busy;
    if (MainForm && !MainForm->isEnabled()) return 0;
    AdjustReply = 0;
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    if (with_reply) {
        // The driver gets the reply pointer itself, so the buffer has to live until the job is
        // done.
        clone_man_->SetAdjustParams(code, value, reply);
        return clone_man_->StartAdjustCommand(&JobCall<indMain, &indMain::OnAdjustCommandDone>, this);
    }
    clone_man_->SetAdjustParams(code, value, nullptr);
    const int started = clone_man_->StartAdjustCommand(&JobCall<indMain, &indMain::OnAdjustCommandDone>, this);
    // The displayed value follows the sent one at once.
    if (reply != nullptr) reply[0] = static_cast<uint8_t>(value);
    return started;
}

void indMain::OnAdjustCommandDone(dst_CDrv_Result*) { TheEvMan().Send(ev::RepaintAll); }

// Writes a 16-bit value to a 16-bit address as four rows, high byte first: address 0x1234 and
// value 0x0156 become 0x12, 0x34, 0x01 and 0x56 in AdjustCommand[2] to [5].
int indMain::SendAdjustWordPair(int address, int value) {
    AdjustCommand[2] = static_cast<uint8_t>(address >> 8);
    AdjustCommand[3] = static_cast<uint8_t>(address);
    AdjustCommand[4] = static_cast<uint8_t>(value >> 8);
    AdjustCommand[5] = static_cast<uint8_t>(value);
    // The rows point at the bytes rather than holding them, so the bytes sit in AdjustCommand,
    // which outlives this call; locals would leave the rows dangling. The end row closes the
    // table.
    AdjustTable = {{kOpAddressHigh, &AdjustCommand[2], nullptr},
                   {kOpAddressLow, &AdjustCommand[3], nullptr},
                   {kOpValueHigh, &AdjustCommand[4], nullptr},
                   {kOpValueLow, &AdjustCommand[5], nullptr},
                   {kAdjustTableEnd, nullptr, nullptr}};
    clone_man_->SetAdjustCommandTable(AdjustTable);
    return clone_man_->StartAdjustTableWrite(&JobCall<indMain, &indMain::OnAdjustTableDone>, this);
}

// As SendAdjustWordPair, but with one value row: just the low byte of value is sent. It does not
// test for a running job itself; TakeAdjustedValue does so before calling it.
int indMain::SendAdjustWordByte(int address, int value) {
    AdjustCommand[2] = static_cast<uint8_t>(address >> 8);
    AdjustCommand[3] = static_cast<uint8_t>(address);
    AdjustCommand[4] = static_cast<uint8_t>(value);
    AdjustTable = {{kOpAddressHigh, &AdjustCommand[2], nullptr},
                   {kOpAddressLow, &AdjustCommand[3], nullptr},
                   {kOpValueLow, &AdjustCommand[4], nullptr},
                   {kAdjustTableEnd, nullptr, nullptr}};
    clone_man_->SetAdjustCommandTable(AdjustTable);
    return clone_man_->StartAdjustTableWrite(&JobCall<indMain, &indMain::OnAdjustTableDone>, this);
}

// The job's result is not looked at, so the windows are redrawn after a failed write as well.
void indMain::OnAdjustTableDone(dst_CDrv_Result*) {
    if (AdjustWindowOpen()) TheEvMan().Send(ev::RepaintAdjustSheet);
    TheEvMan().Send(ev::RepaintAll);
}

void indMain::SendAdjustValues() { SendAdjustValueTable(); }

int indMain::SendAdjustValueTable() {
    // Builds one row per item, pairing item i with the held value at kAdjustValuePlaces[i], since
    // the held values are not indexed by item number. The rows point into AdjustItems and the
    // sheet itself.
    AdjustTable.clear();
    for (int i = 0; i < kAdjustItemCount; ++i)
        AdjustTable.push_back({kOpItemValue, &AdjustItems[static_cast<size_t>(i)],
                               &AdjustSheet().AdjustHeldValues[kAdjustValuePlaces[static_cast<size_t>(i)]]});
    AdjustTable.push_back({kAdjustTableEnd, nullptr, nullptr});
    if (const int busy = IsCloneBusy()) return busy;
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->SetAdjustCommandTable(AdjustTable);
    clone_man_->ForgetAdjustScript();
    return clone_man_->StartAdjustTableWrite(&JobCall<indMain, &indMain::OnAdjustTableDone>, this);
}

// ---- Band-pass sweep and level search ----

int indMain::StartBpfSweep(int address) {
    // Nothing of the last sweep is cleared until the busy and main form tests have passed, so a
    // refused start leaves its results in place.
    if (const int busy = IsCloneBusy()) return busy;
    if (MainForm && !MainForm->isEnabled()) return 0;
    SweepStatus = 0;
    SweepResult = {0, 0, 0};
    adjust_.Address = address;
    adjust_.AllBands = false;
    const int variant = adjust_.ModelVariant;
    // The record of this variant is emptied so that OnBpfSweepDone cannot pick up values of an
    // earlier sweep. A variant outside the table touches no record.
    if (variant >= 0 && variant < static_cast<int>(adjust_.Sweep.size()))
        adjust_.Sweep[static_cast<size_t>(variant)] = {};
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    return clone_man_->StartBpfSweep(&JobCall<indMain, &indMain::OnBpfSweepDone>, this);
}

namespace {

// The value found by a sweep or a level search is sent, kept in both images and shown.
void TakeAdjustedValue(indMain& main, indCloneMan& man, int address, int value, bool job_ok) {
    // A value is taken over only after a job that succeeded and with the driver free; otherwise
    // neither the radio nor the images change.
    if (man.IsBusy() || !job_ok) return;
    main.SendAdjustWordByte(address, value);
    man.StartAdjustCommand(&JobCall<indMain, &indMain::OnAdjustCommandDone>, &main);
    const uint8_t byte = static_cast<uint8_t>(value);
    // Each image is tested on its own, so an address that one of them lacks is still stored in the
    // other.
    if (main.Document.IsValidAddress(address)) main.Document.SetByte(address, byte);
    if (main.Second.IsValidAddress(address)) main.Second.SetByte(address, byte);
}

}  // namespace

// Copies the sweep's record to SweepResult before the job's result is tested. After a failure the
// figures found so far can therefore be read, while SweepStatus stays 0 and nothing is sent.
void indMain::OnBpfSweepDone(dst_CDrv_Result* job) {
    const int variant = adjust_.ModelVariant;
    if (variant >= 0 && variant < static_cast<int>(adjust_.Sweep.size())) {
        const AdjustSweepRecord& record = adjust_.Sweep[static_cast<size_t>(variant)];
        SweepResult = {record.BestValue, record.LastBestValue, record.BestLevel};
    }
    // The value used lies halfway between the first and the last best one, rounded down: 100 and
    // 107 give 103.
    const int v = (SweepResult[0] + SweepResult[1]) / 2;
    if (clone_man_->IsBusy() || job->Result != kCloneOk) return;
    TakeAdjustedValue(*this, *clone_man_, adjust_.Address, v, true);
    SweepStatus = kStatusDone;
    if (AdjustWindowOpen()) TheEvMan().Send(ev::RepaintAdjustSheet);
    TheEvMan().Send(ev::RepaintAll);
}

// Prepares a search for the value whose level falls between two limits stored in Document. For a =
// 1 and b = 0 the limits are at 696 and 697 and the value at 690.
int indMain::StartLevelSearch(int a, int b) {
    if (const int busy = IsCloneBusy()) return busy;
    if (MainForm && !MainForm->isEnabled()) return 0;
    // Two searches (a) of two values (b) each; anything else names no pair.
    if (a < 0 || a > 1 || b < 0 || b > 1) return 0;
    LevelStatus = 0;
    const int lo = Document.GetByte(kLevelPairs + 4 * a + 2 * b);
    const int hi = Document.GetByte(kLevelPairs + 1 + 4 * a + 2 * b);
    // Limits of 100 and 109 give a target of 104 and a tolerance of 5, so 99 to 109 is accepted.
    // The absolute value keeps the tolerance from going negative when the pair is stored in
    // reverse order.
    adjust_.Target = (lo + hi) / 2;
    adjust_.Tolerance = std::abs((hi - lo + 1) / 2);
    LevelStep = 0;
    adjust_.Address = kLevelValues + 2 * a + b;
    // Starts from the value now in the image; OnLevelSearchDone reads the result back from the
    // same field.
    adjust_.Found = Document.GetByte(adjust_.Address);
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    return clone_man_->StartLevelBisection(&JobCall<indMain, &indMain::OnLevelSearchDone>, this);
}

// Works like OnBpfSweepDone, except that the found value is used as it is, without averaging.
// LevelStatus stays 0 when the job failed.
void indMain::OnLevelSearchDone(dst_CDrv_Result* job) {
    const int v = adjust_.Found;
    if (clone_man_->IsBusy() || job->Result != kCloneOk) return;
    TakeAdjustedValue(*this, *clone_man_, adjust_.Address, v, true);
    LevelStatus = kStatusDone;
    if (AdjustWindowOpen()) TheEvMan().Send(ev::RepaintAdjustSheet);
    TheEvMan().Send(ev::RepaintAll);
}

// ---- Entry into adjustment mode ----

void indMain::StartAdjustment() { StartAdjustModeEntry(); }

// Goes from mode 2 to mode 3 and does nothing in any other mode. Unlike StartAdjustModeEntry it
// sends the mode command without a model info read before it.
void indMain::EnterFactoryAdjustMode() {
    if (adjust_.Mode != 2) return;
    adjust_.Mode = 3;
    RunAdjustCommand(kModeCommand, kModeCommandValue, nullptr, false);
    // Set before RebuildTree, as OnAdjustModeEntered does too; the tree event goes out once the
    // tree is rebuilt.
    AdjustDataShown = 1;
    RebuildTree();
    TheEvMan().Send(ev::UpdateTree);
}

// First step of a chain of jobs: the model info read ends in OnAdjustModelInfo, which sends the
// mode command or reads again, and the mode command ends in OnAdjustModeEntered.
void indMain::StartAdjustModeEntry() {
    AdjustRetries = kEntryRetries;
    clone_man_->SetPasswordGiven(true);
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->StartModelInfoRead(&JobCall<indMain, &indMain::OnAdjustModelInfo>, this);
}

void indMain::OnAdjustModelInfo(dst_CDrv_Result* job) {
    if (clone_man_->IsBusy()) return;
    if (job->Result == kCloneOk) {
        // SendAdjustChannel acts in mode 3 and in no other, so this is what lets the channel
        // number be sent later.
        adjust_.Mode = 3;
        clone_man_->ForgetAdjustScript();
        clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
        clone_man_->SetAdjustParams(kModeCommand, kModeCommandValue, nullptr);
        clone_man_->StartAdjustCommand(&JobCall<indMain, &indMain::OnAdjustModeEntered>, this);
        return;
    }
    // Failed reads take the counter from 4 through 3, 2 and 1 to 0; the fifth failure finds 0 and
    // ends the attempts without a message.
    if (AdjustRetries == 0) return;
    --AdjustRetries;
    // The first four reads carry the password frame, the fifth does not.
    if (AdjustRetries > 0) clone_man_->SetPasswordGiven(true);
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->StartModelInfoRead(&JobCall<indMain, &indMain::OnAdjustModelInfo>, this);
}

// The adjustment data is shown only when the mode command succeeded; after a failure the tree and
// the open sheet stay as they are.
void indMain::OnAdjustModeEntered(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk) return;
    AdjustShown[0] = 0;
    AdjustShown[1] = 0;
    AdjustDataShown = 1;
    RebuildTree();
    CloseSheet();
    TheEvMan().Send(ev::UpdateTree);
}

// Channel numbers start at 1 and records at 0, so channel 3 is record 2. A receive frequency of 0
// marks an unused record, and with all 40 unused the answer is 1.
int indMain::FirstUsedAdjustChannel() {
    datCh record(&Document);
    for (int channel = 1; channel <= kAdjustChannels; ++channel) {
        record.Decode(kMemoryChannelKind, channel - 1);
        if (record.RxFreq != 0) return channel;
    }
    return 1;
}

void indMain::SendAdjustChannel() {
    if (adjust_.Mode != 3) return;
    // Kept in the sheet and not in a local, because the table row below points at this byte.
    AdjustSheet().AdjustChannel = static_cast<uint8_t>(FirstUsedAdjustChannel());
    if (!clone_man_->IsBusy()) {
        AdjustTable = {{kOpChannel, &AdjustSheet().AdjustChannel, nullptr}, {kAdjustTableEnd, nullptr, nullptr}};
        clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
        clone_man_->SetAdjustCommandTable(AdjustTable);
        clone_man_->StartAdjustTableWrite(&JobCall<indMain, &indMain::OnAdjustTableDone>, this);
    }
    // Makes the sending a single step per entry: a further call returns at the mode test until
    // adjustment mode is entered again.
    adjust_.Mode = 0;
}
