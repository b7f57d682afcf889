/*
 * Runs one clone or adjustment job at a time from start to completion. A start method refuses
 * while either driver is busy; otherwise it stores the caller's completion, loads port, script and
 * echo settings into the driver concerned and starts it with a static callback. That callback
 * lands in FinishJob, which lets a hook change the result, shows the error text, unlocks the
 * windows and then calls the stored completion. During a read or write a repeating task repaints
 * the progress blocks from the clone driver's byte count. Model codes, hooks, password flag and
 * adjustment command have to be set before the start they are meant for.
 */
#include "image/indCloneMan.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/cmcTask.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "common/textutil.h"
#include "image/cloneframe.h"
#include "image/document.h"
#include "platform/messagebox.h"
#include "platform/portresolver.h"
#include "platform/workarea.h"

namespace {

constexpr int kMarginSide = 16;
constexpr int kMarginTop = 8;
constexpr int kMarginBottom = 24;
constexpr int kAckInterval = 128;
constexpr int kStepTimeoutMs = 1000;
constexpr int kWriteAckTimeoutMs = 5000;
constexpr int kWriteStepTimeoutMs = 2000;
constexpr int kRtsControlEnable = 1;
// The adjustment commands of model variant 8 run at 9600 baud.
constexpr int kSlowCommandVariant = 8;
// Lines of the message head key: one per result code, and one for a code outside them.
constexpr int kLastHeadCode = 18;
constexpr int kUnknownHeadLine = 19;

enum SpeedType { kSpeed9600 = 0, kSpeed38400 = 1, kSpeed115200 = 2 };

// Asked afresh at each use, so a window registered or removed during a job is noticed. Without a
// host the set is value-initialised, and the null tests of the callers turn their work into
// nothing.
MainWindowRefs Windows() {
    const DocumentHost* const host = GetDocumentHost();
    return host != nullptr ? host->RegisteredWindows() : MainWindowRefs{};
}

void EnableWindow(QWidget* window, bool on) {
    if (window != nullptr) window->setEnabled(on);
}

// The paint box of the progress window: 32 blocks, the first n filled.
class ProgressPaintBox : public QWidget {
public:
    ProgressPaintBox(QWidget* parent, const indCloneMan& man) : QWidget(parent), man_(man) {}

protected:
    // At the usual 256 pixels a block is 8 wide, 7 of them filled. The count can reach 33, one
    // more than there are blocks, so the loop bound caps it. Below 64 pixels a block would have no
    // width left beside its gap, and nothing is filled.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor filled = ToQColor(clHighlight, palette());
        const QColor empty = ToQColor(clWindow, palette());
        const int n = man_.ProgressBlocks();
        const int block = width() / indCloneMan::kProgressBlocks;
        painter.fillRect(rect(), empty);
        for (int i = 0; i < indCloneMan::kProgressBlocks && block > 1; ++i) {
            // The block's last pixel column stays in the window colour as a gap.
            if (i < n) painter.fillRect(i * block, 0, block - 1, height(), filled);
        }
    }

private:
    // Has to stay valid as long as the box can paint: CloseProgress and the manager's destructor
    // both hide the form before they let it go.
    const indCloneMan& man_;
};

// The progress window: a tool window above the main form, without system menu or buttons. It
// belongs to its job: only the manager takes it away (CloseProgress), once the job has ended
// and its message has been seen, so the close box does nothing, as Esc does. (Asking whether a
// driver is busy is not enough: the job's end, its message box included, runs with the driver
// idle.)
class ProgressForm : public QWidget {
public:
    explicit ProgressForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The line break goes in front of each line but the first, so {0, 2, 3} gives three lines with two
// breaks and none at the end; callers add their own.
std::string CheckLines(std::initializer_list<int> lines) {
    std::string out;
    for (int line : lines) {
        if (!out.empty()) out += "\n";
        out += LookupText("GI_Mess_CloneErr_Check", line);
    }
    return out;
}

// Falls back to the bare number when the port has no device path, so the message still tells which
// port was tried.
std::string PortText(int port) {
    const std::string path = PortDevicePath(port);
    return path.empty() ? std::to_string(port) : path;
}

}  // namespace

// The repaint task is created idle (interval -1). Reads and writes switch it on, and OnTimer
// switches it off once the clone driver is idle.
indCloneMan::indCloneMan()
    : clone_drv_(std::make_unique<cmcCloneDrv>()),
      adjust_drv_(std::make_unique<imcCloneDrv>()),
      repaint_(new cmcTask) {
    repaint_->SetHandler([this](cmcTask*) { OnTimer(); });
    repaint_->SetInterval(-1);
}

// The task goes first, because its handler calls into the clone driver. The form is deleted at
// once instead of through deleteLater, since its paint box refers to this object; the QPointer is
// already null if the main form took the window with it.
indCloneMan::~indCloneMan() {
    cmcTask::Release(repaint_);
    repaint_ = nullptr;
    adjust_drv_.reset();
    clone_drv_.reset();
    if (progress_ != nullptr) {
        progress_->hide();
        delete progress_.data();
    }
}

// Both drivers get the codes, and the manager keeps the model code because the speed frames of
// both script builders are made from it.
void indCloneMan::SetModelCodes(uint16_t model_code, uint16_t sub_code) {
    model_code_ = model_code;
    sub_code_ = sub_code;
    clone_drv_->SetModel(model_code, sub_code);
    adjust_drv_->SetModel(model_code, sub_code);
}

void indCloneMan::SetImageSize(int n) {
    clone_drv_->SetImageSize(n);
}

void indCloneMan::SetWideAddress(bool on) {
    clone_drv_->SetWideAddress(on);
}

// Without this hook FinishJob turns a finished model-info job into kCloneModelInfoRefused, even
// one that the driver ended well.
void indCloneMan::SetModelInfoHook(HookFn fn, void* data) {
    model_info_hook_ = fn;
    model_info_data_ = data;
}

// Called for reads, not for writes. A read that ends without this hook is reported as
// kCloneDataMissing.
void indCloneMan::SetImageHook(HookFn fn, void* data) {
    image_hook_ = fn;
    image_data_ = data;
}

// Only stores the command in the driver; StartAdjustCommand sends it. A reply target has to stay
// valid until that job has ended.
void indCloneMan::SetAdjustParams(int command, int value, uint8_t* reply) {
    adjust_drv_->SetCommand(command, value, reply);
}

bool indCloneMan::SetAdjustCommandTable(std::span<const AdjustCommandRec> table) {
    return adjust_drv_->SetCommandTable(table);
}

// Both drivers count, because the jobs share one completion, one job kind and the same configured
// port.
bool indCloneMan::IsBusy() const {
    return clone_drv_->IsBusy() || adjust_drv_->IsBusy();
}

bool indCloneMan::IsAdjustPending() const {
    return adjust_drv_->IsPending();
}

int indCloneMan::PortNumber() {
    const indEnviron* const env = Environ();
    return env != nullptr ? std::clamp(env->ComPort, kFirstPortNumber, kLastPortNumber) : kFirstPortNumber;
}

// A stored value outside 0..2 is clamped, so 5 becomes 2 (115200 baud); without settings the
// slowest speed is taken.
int indCloneMan::SpeedType() {
    const indEnviron* const env = Environ();
    return env != nullptr ? std::clamp(env->ComSpeedHigh, 0, 2) : kSpeed9600;
}

void indCloneMan::BuildSpeedScript(int speed_type, bool with_password, bool write_mode) {
    const indEnviron* const env = Environ();
    const std::string password = env != nullptr ? env->View.ClonePasswordText : std::string();
    const cloneframe::SpeedScript script = cloneframe::BuildSpeedScript(
        speed_type, model_code_, with_password ? &password : nullptr, write_mode);
    clone_drv_->SetPort(PortNumber(), script.port_settings);
    clone_drv_->SetPreamble(script.request_preamble);
    clone_drv_->SetDataPreambles(0, 0);
    clone_drv_->SetScript(script.script);
    clone_drv_->SetEchoMode(false);
    clone_drv_->SetEndFrameCount(true);
    clone_drv_->SetWriteAckWait(true);
    clone_drv_->SetAckInterval(kAckInterval, 0);
    // Sets the time back after a write, which uses a longer one. StartCloneWrite therefore has to
    // put its own value in after this method has run.
    clone_drv_->SetStepTimeout(kStepTimeoutMs);
    // A clone job leaves the radio at another speed and mode: the next adjustment job starts
    // with its own script again.
    ForgetAdjustScript();
}

// The script opens with the port settings of another speed, because the radio has to be told of
// the change before the port follows. For type 1 the frame for 38400 goes out at 9600, then the
// port runs at "38400,N,8,1". The key -1 left by ForgetAdjustScript matches no speed type, so it
// forces a rebuild; an unknown type is treated as 9600.
void indCloneMan::BuildAdjustSpeedScript(int speed_type) {
    const int port = PortNumber();
    if (speed_type == adjust_script_type_ && port == adjust_script_port_) return;
    adjust_script_type_ = speed_type;
    adjust_script_port_ = port;
    std::string script;
    std::string settings;
    switch (speed_type) {
        case kSpeed115200:
            script = "(9600,N,8,1)" + cloneframe::SpeedFrameText(model_code_, cloneframe::kSpeedCode115200);
            settings = "115200,N,8,1";
            break;
        case kSpeed38400:
            script = "(9600,N,8,1)" + cloneframe::SpeedFrameText(model_code_, cloneframe::kSpeedCode38400);
            settings = "38400,N,8,1";
            break;
        default:
            script = "(38400,N,8,1)" + cloneframe::SpeedFrameText(model_code_, cloneframe::kSpeedCode9600);
            settings = "9600,N,8,1";
            break;
    }
    adjust_drv_->SetScript(script);
    adjust_drv_->SetPort(port, settings);
    adjust_drv_->SetPreamble(0);
    adjust_drv_->SetDataPreambles(0, 0);
    adjust_drv_->SetEndFrameCount(true);
}

void indCloneMan::PrepareCloneJob(const CloneAddressRanges* ranges, int kind, DoneFn done, void* data) {
    job_total_ = 0;
    if (ranges != nullptr) {
        for (const AddressRange& pair : *ranges) {
            if (pair.IsEnd()) break;
            // Both ends of a range count: 0..127 and 256..511 add up to 128 + 256 = 384 bytes.
            // Widening before the subtraction keeps large ranges from overflowing. With null
            // ranges the total stays 0 and the progress window shows no blocks.
            job_total_ += int64_t{pair.last} - pair.first + 1;
        }
    }
    kind_ = kind;
    done_ = done;
    done_data_ = data;
    if (password_given_) clone_drv_->SetPasswordSent(true);
    BuildSpeedScript(SpeedType(), password_given_, kind == kKindWrite);
    clone_drv_->SetPortControl(kRtsControlEnable);
    // The password holds for one job. It is cleared after the script has been built from it, and a
    // start refused as busy never gets here, so the flag then survives for the next attempt.
    password_given_ = false;
    clone_drv_->SetEchoTest(true);
}

int indCloneMan::StartCloneRead(const CloneAddressRanges* ranges, DoneFn done, void* data) {
    if (IsBusy()) return 0;
    PrepareCloneJob(ranges, kKindRead, done, data);
    clone_drv_->StartRead(ranges, &indCloneMan::OnJobDone, this);
    ShowProgress(0);
    repaint_->SetInterval(kRepaintMs);
    return 1;
}

int indCloneMan::StartCloneWrite(const cmcEeprom& image, const CloneAddressRanges* ranges, DoneFn done,
                                 void* data) {
    if (IsBusy()) return 0;
    PrepareCloneJob(ranges, kKindWrite, done, data);
    // These two follow PrepareCloneJob because its script builder has just set the step time-out
    // to 1000 ms.
    clone_drv_->SetAckTimeout(kWriteAckTimeoutMs);
    clone_drv_->SetStepTimeout(kWriteStepTimeoutMs);
    clone_drv_->StartWrite(image, ranges, &indCloneMan::OnJobDone, this);
    ShowProgress(1);
    repaint_->SetInterval(kRepaintMs);
    return 1;
}

// Runs at 9600 baud whatever the settings say. It opens no progress window, so it locks the main
// form itself and starts no repainting.
int indCloneMan::StartModelInfoRead(DoneFn done, void* data) {
    if (IsBusy()) return 0;
    clone_drv_->SetPortControl(kRtsControlEnable);
    kind_ = kKindModelInfo;
    done_ = done;
    done_data_ = data;
    BuildPlainSpeedScript(kSpeed9600);
    EnableWindow(Windows().MainForm, false);
    clone_drv_->SetEchoTest(true);
    clone_drv_->StartModelInfo(&indCloneMan::OnJobDone, this);
    return 1;
}

// Configures the adjustment driver and locks the main form but does not start the job; the caller
// does that next, having checked IsBusy and stored the completion beforehand.
int indCloneMan::StartAdjustJob(int speed_type, bool echo_mode, bool echo_test) {
    kind_ = kKindAdjust;
    BuildAdjustSpeedScript(speed_type);
    adjust_drv_->SetEchoMode(echo_mode);
    EnableWindow(Windows().MainForm, false);
    adjust_drv_->SetEchoTest(echo_test);
    return 1;
}

int indCloneMan::StartAdjustCommand(DoneFn done, void* data) {
    if (IsBusy()) return 0;
    DocumentHost* const host = GetDocumentHost();
    const AdjustState adjust = host != nullptr ? host->Adjust() : AdjustState{};
    done_ = done;
    done_data_ = data;
    StartAdjustJob(adjust.ModelVariant == kSlowCommandVariant ? kSpeed9600 : kSpeed38400, adjust_echo_mode_,
                   false);
    // Both branches end in OnAdjustJobDone, so a failed command leaves the adjustment mode as it
    // is. The other jobs end in OnJobDone, where a failure sets the mode to 0.
    if (adjust.Repeat) {
        adjust_drv_->StartCommandRepeat(&indCloneMan::OnAdjustJobDone, this);
    } else {
        adjust_drv_->StartCommand(&indCloneMan::OnAdjustJobDone, this);
    }
    return 1;
}

int indCloneMan::StartBpfSweep(DoneFn done, void* data) {
    if (IsBusy()) return 0;
    done_ = done;
    done_data_ = data;
    StartAdjustJob(kSpeed9600, adjust_echo_mode_, false);
    adjust_drv_->StartBpfSweep(&indCloneMan::OnJobDone, this);
    return 1;
}

int indCloneMan::StartLevelBisection(DoneFn done, void* data) {
    if (IsBusy()) return 0;
    done_ = done;
    done_data_ = data;
    StartAdjustJob(kSpeed9600, adjust_echo_mode_, false);
    adjust_drv_->StartBisection(&indCloneMan::OnJobDone, this);
    return 1;
}

// Differs from the other adjustment jobs: the echo mode is off whatever SetAdjustEchoMode set, and
// the echo test is on.
int indCloneMan::StartAdjustTableWrite(DoneFn done, void* data) {
    if (IsBusy()) return 0;
    done_ = done;
    done_data_ = data;
    StartAdjustJob(kSpeed38400, false, true);
    adjust_drv_->StartTableWrite(&indCloneMan::OnJobDone, this);
    return 1;
}

QWidget* indCloneMan::ProgressWindow() const {
    return progress_.data();
}

// Multiplying by 33 fills the last block shortly before the end: 500 of 1000 bytes give 16, 970
// give 32, and 1000 give 33. An empty job or no progress gives 0, which also keeps the division
// from a zero total.
int indCloneMan::ProgressBlocksOf(int64_t count, int64_t total) {
    if (total <= 0 || count <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(count * (kProgressBlocks + 1) / total, kProgressBlocks + 1));
}

int indCloneMan::ProgressBlocks() const {
    return ProgressBlocksOf(clone_drv_->DataCount(), job_total_);
}

// Locks three windows that CloseProgress unlocks again, so each call needs that counterpart. If a
// progress window is already open, nothing changes, its title included.
void indCloneMan::ShowProgress(int mode) {
    if (progress_ != nullptr) return;
    const MainWindowRefs windows = Windows();
    auto* window = new ProgressForm(windows.MainForm);
    window->setWindowTitle(
        QString::fromStdString(LookupText("GI_Mess_CloneRW_Title_Message", mode == 1 ? 0 : 1)));
    auto* panel = new QFrame(window);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* box = new ProgressPaintBox(panel, *this);
    box->setGeometry(kMarginSide, kMarginTop, kPaintWidth, kPaintHeight);
    // The margins bring the fixed window to 16 + 256 + 16 = 288 by 8 + 16 + 24 = 48 pixels.
    const int width = kMarginSide + kPaintWidth + kMarginSide;
    const int height = kMarginTop + kPaintHeight + kMarginBottom;
    panel->setGeometry(0, 0, width, height);
    window->setFixedSize(width, height);
    progress_ = window;
    paint_box_ = box;
    if (windows.MainForm != nullptr) {
        CenterControlOver(window, windows.MainForm);
    } else {
        const WinRect work = DesktopWorkArea();
        MoveWindowTo(window, work.left + (work.Width() - width) / 2, work.top + (work.Height() - height) / 2);
    }
    window->show();
    window->raise();
    EnableWindow(windows.MainForm, false);
    EnableWindow(windows.PaneHost, false);
    EnableWindow(windows.ToolForm, false);
}

void indCloneMan::PaintProgress() {
    // The box is a plain pointer to a child of the form. Testing the QPointer as well covers a
    // form that was destroyed together with the main form.
    if (paint_box_ != nullptr && progress_ != nullptr) paint_box_->update();
}

void indCloneMan::OnTimer() {
    // Painting comes before the busy test, so the final byte count is drawn once more before the
    // task stops.
    PaintProgress();
    if (!clone_drv_->IsBusy()) repaint_->SetInterval(-1);
}

// Also called after jobs that opened no progress window; then it only restores the windows.
void indCloneMan::CloseProgress() {
    const MainWindowRefs windows = Windows();
    EnableWindow(windows.MainForm, true);
    EnableWindow(windows.PaneHost, true);
    EnableWindow(windows.ToolForm, true);
    // Qt gives no focus to a disabled widget, so this has to stand between the enabling above and
    // the renewed lock for an open modal tool below.
    if (windows.MainForm != nullptr) windows.MainForm->setFocus();
    if (windows.ModalTool != nullptr) {
        windows.ModalTool->setEnabled(true);
        windows.ModalTool->update();
        EnableWindow(windows.MainForm, false);
    }
    if (progress_ != nullptr) {
        progress_->hide();
        cmcCloneDrv::SetJobJustEnded(true);
        // Deletion waits for the event loop, so events of the form still being handled can finish.
        // The pointers are cleared at once, which lets ShowProgress open a new window before the
        // old one is gone.
        progress_->deleteLater();
        progress_ = nullptr;
        paint_box_ = nullptr;
    }
}

std::string indCloneMan::CloneErrorText(int code) {
    if (code == kCloneOk) return {};
    const int line = code >= 0 && code <= kLastHeadCode ? code : kUnknownHeadLine;
    const std::string head = LookupText("GI_Mess_CloneErr_Head", line);
    switch (code) {
        case kClonePortFailed:
            // The port's text names the device; the table text is never a printf format.
            return FormatTextArgs(head, {PortText(PortNumber())}) + "\n\n" + CheckLines({0, 1, 2, 3});
        case kCloneBadEndReply:
            return head + "\n\n" + CheckLines({0, 2, 3});
        case kCloneModelInfoRefused:
        case 12:
            return head + "\n\n" + CheckLines({0, 1, 2, 3, 4, 5});
        case 13:
            return head + "\n\n" + CheckLines({6, 7});
        case kCloneRadioStateRefused:
            return head + "\n\n" + CheckLines({0, 4, 5});
        case kCloneNewerDataRefused:
            return head;
        case kClonePasswordFailed:
            return head + "\n\n" + CheckLines({8}) + "\n";
        default:
            return head + "\n\n" + CheckLines({0, 1, 2, 3});
    }
}

void indCloneMan::ShowCloneError(int code) {
    const std::string text = CloneErrorText(code);
    if (text.empty()) return;
    const MainWindowRefs windows = Windows();
    // The progress window is preferred as owner, so FinishJob has to show the message before
    // CloseProgress removes it.
    QWidget* owner = progress_.data();
    if (owner == nullptr) owner = windows.ModalTool;
    if (owner == nullptr) owner = windows.ControllerWindow;
    ShowOwnedMessage(owner, text, LookupText("GI_Sys_AppTitle"), mb::kOk | mb::kIconError | mb::kTopmost);
    if (windows.MainForm != nullptr) windows.MainForm->activateWindow();
}

void indCloneMan::OnJobDone(void* self, dst_CDrv_Result* job) {
    static_cast<indCloneMan*>(self)->FinishJob(job, false);
}

void indCloneMan::OnAdjustJobDone(void* self, dst_CDrv_Result* job) {
    static_cast<indCloneMan*>(self)->FinishJob(job, true);
}

// The hooks run first because they may change the record's result; everything after them works
// with the result read once they are done.
void indCloneMan::FinishJob(dst_CDrv_Result* job, bool adjust_command) {
    if (job->JobKind == kJobModelInfo) {
        if (model_info_hook_ != nullptr) {
            model_info_hook_(model_info_data_, job);
        } else {
            job->Result = kCloneModelInfoRefused;
        }
    } else if (job->JobKind == kJobRead) {
        if (image_hook_ != nullptr) {
            image_hook_(image_data_, job);
        } else {
            job->Result = kCloneDataMissing;
        }
    }
    const int result = job->Result;
    // A failed job may have left the radio at another speed, and a port that failed may be
    // another one next time: the next adjustment job builds its script again.
    const bool forget = result != kCloneOk && result != kCloneBadEndReply &&
                        result != kCloneModelInfoRefused && result != 12 && result != 13 &&
                        result != kCloneRadioStateRefused && result != kCloneNewerDataRefused &&
                        result != kClonePasswordFailed;
    if (!no_message_once_) ShowCloneError(result);
    // Matters for adjustment jobs: a clone job has already dropped the script when it built its
    // own. Codes outside the list above, such as kClonePortFailed, make the next adjustment job
    // send its speed frame again.
    if (forget) ForgetAdjustScript();
    no_message_once_ = false;

    const MainWindowRefs windows = Windows();
    EnableWindow(windows.MainForm, true);
    // After a good model-info read under a modal tool the main form stays locked. A table job gets
    // just the main form back, and the remaining cases go through CloseProgress.
    if (!adjust_command && windows.ModalTool != nullptr && job->JobKind == kJobModelInfo &&
        result == kCloneOk) {
        EnableWindow(windows.MainForm, false);
    } else if (job->JobKind != kJobAdjustTable) {
        CloseProgress();
    }
    if (done_ != nullptr) {
        // Copied and cleared before the call, because the completion may start the next job, which
        // stores its own completion here; clearing afterwards would wipe that one out.
        const DoneFn done = done_;
        void* const data = done_data_;
        done_ = nullptr;
        done_data_ = nullptr;
        done(data, job);
    }
    if (!adjust_command && result != kCloneOk) {
        if (DocumentHost* host = GetDocumentHost()) host->Adjust().Mode = 0;
    }
}
