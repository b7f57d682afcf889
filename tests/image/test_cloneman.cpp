// The clone manager end to end against the simulated radio on a pseudo-terminal, headless:
// scripts at each line speed, the progress window, the hooks, the completion and the messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWindow>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>

#include "common/cmcEvMan.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "image/indCloneMan.h"
#include "platform/messagebox.h"
#include "platform/portresolver.h"
#include "tests/support/fakedocument.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"
#include "tests/support/shippedtexts.h"
#include "tests/support/testutil.h"

namespace {

// An arbitrary port number that SetUp maps to the pseudo-terminal.
constexpr int kPort = 12;
constexpr int kDocumentSize = 154380;
// The last address is inclusive, so a full transfer covers 65408 bytes, less than the document
// size above.
constexpr int kLast = 65407;

// Expected messages are put together from the same text table the manager uses, so a change in
// wording does not break these tests, while a wrong line number does.
std::string Head(int line) {
    return LookupText("GI_Mess_CloneErr_Head", line);
}
std::string Check(int line) {
    return LookupText("GI_Mess_CloneErr_Check", line);
}

// Installs a private environment, event hub, port mapping and host document, then builds a manager
// on top of them. A test starts a simulator, starts a job with Done as completion and pumps events
// through RunJob until the job has ended. Members are destroyed in reverse order, so those
// declared early, such as the directory and the terminal, outlast the manager and the simulator.
class CloneManTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir((dir.path().toStdString() + "/locks").c_str(), 0700);
        // Settings and locks live below the temporary directory, so a test neither reads nor
        // changes those of the user running it.
        const std::string base = dir.path().toStdString();
        env = std::make_unique<indEnviron>(
            kAppMutexName, kAppSettingsKey, kAppSettingsKey,
            indEnviron::Places{SettingsStore(base + "/user/settings.conf", true),
                               SettingsStore(base + "/machine/settings.conf", false), base + "/locks"});
        // The environment and the event hub are process-wide; the previous ones are kept so that
        // TearDown can put them back.
        previous_env = SetEnviron(env.get());
        env->ComPort = kPort;
        env->ComSpeedHigh = 0;
        // The driver resolves port 12 to the terminal's slave side and opens it like a real
        // device, with the simulator on the other side.
        SetPortOverrides({{kPort, pty.SlavePath()}});
        previous_hub = SetTheEvMan(&hub);
        // This is the form that must be disabled while a job runs and enabled again afterwards.
        host.windows.MainForm = &main_form;
        const std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        std::copy(info.begin(), info.end(), host.model_info.begin());
        host.own_id_overwrite = true;
        man = std::make_unique<indCloneMan>();
        man->SetModelCodes(0x4003, 0);
        man->SetImageSize(kDocumentSize);
        man->SetWideAddress(true);
        man->SetImageHook(&CloneManTest::ImageHook, this);
        man->SetModelInfoHook(&CloneManTest::ModelInfoHook, this);
        // The flag is static and would otherwise carry over from an earlier test.
        cmcCloneDrv::SetJobJustEnded(false);
        // The second range has its first address above its last and is therefore empty, which is
        // why a job's total is kLast + 1.
        ranges = {{0, kLast}, {1, 0}};
        line_clock.Attach(pty, false);
    }
    void TearDown() override {
        // The manager goes first, while the environment, hub and port mapping it works with are
        // still installed; then the simulator goes, before its terminal does.
        man.reset();
        sim.reset();
        SetPortOverrides({});
        SetTheEvMan(previous_hub);
        SetEnviron(previous_env);
    }

    // The simulator takes every speed frame whatever the line speed: it parses on its own
    // thread, which under load may run after the program has already reopened the port at the
    // next speed. The speed the job ends at is checked on the line itself (line_baud).
    RadioSim& StartSim(RadioSim::Options options = {}) {
        options.check_speed = false;
        // The assignment builds the new simulator before it destroys the old one. A test that
        // already has one must reset sim first, or two would share the terminal for a moment.
        sim = std::make_unique<RadioSim>(pty, std::move(options));
        return *sim;
    }
    // Copies the result and notes the state of the window, the form and the line at the moment of
    // completion, since a test sees them only after RunJob has returned.
    static void Done(void* data, dst_CDrv_Result* job) {
        auto* self = static_cast<CloneManTest*>(data);
        self->result = *job;
        self->progress_at_completion = self->man->ProgressWindow() != nullptr;
        self->main_enabled_at_completion = self->main_form.isEnabled();
        self->line_baud = self->pty.LineBaud();
    }
    // Counts its calls and lets a test replace a good result through image_hook_result; while that
    // is empty the result stays as the driver left it.
    static void ImageHook(void* data, dst_CDrv_Result* job) {
        auto* self = static_cast<CloneManTest*>(data);
        ++self->image_hook_calls;
        // As the main controller's hook: only a read without a result is judged.
        if (self->image_hook_result && job->Result == kCloneOk) job->Result = *self->image_hook_result;
    }
    static void ModelInfoHook(void* data, dst_CDrv_Result* job) {
        ++static_cast<CloneManTest*>(data)->model_info_hook_calls;
        (void)job;
    }
    // Pumps until the job has ended: with a test's manual `clock` moving on 20 ms a turn, or on
    // the fixture's clock, where the time our bytes still need on the line passes at once once
    // the radio has nothing on its way (the driver waits for it before it closes the port).
    bool RunJob(ManualClock* clock = nullptr) {
        // Gives false if the job has not ended within the limit of 60000 ms. No simulator counts
        // as a quiet one, for the test in which the port cannot open.
        return PumpEventsUntil(
            [&] {
                if (clock != nullptr) {
                    clock->Advance(20);
                } else if (sim == nullptr || sim->Quiet()) {
                    line_clock.PassLineTime(pty);
                }
                // Both are needed: the completion sets result from within the job, and a start
                // made before the manager is free again would be refused.
                return result.has_value() && !man->IsBusy();
            },
            60000);
    }
    // -1 means that no completion has run yet.
    int Code() const { return result ? result->Result : -1; }
    // Both addresses are inclusive, hence the + 1 at the end.
    std::vector<uint8_t> ReadImage(int first, int last) const {
        return std::vector<uint8_t>(result->Image.Bytes() + first, result->Image.Bytes() + last + 1);
    }

    // Real time at a quarter pace, so that a loaded machine does not fire time-outs.
    ScopedLineClock line_clock{4};
    QTemporaryDir dir;
    std::unique_ptr<indEnviron> env;
    indEnviron* previous_env = nullptr;
    ScopedShippedTexts texts;
    cmcEvMan hub;
    cmcEvMan* previous_hub = nullptr;
    ScriptedMessageBoxes boxes;
    QWidget main_form;
    PtyPeer pty;
    FakeDocument host;
    std::unique_ptr<RadioSim> sim;
    std::unique_ptr<indCloneMan> man;
    CloneAddressRanges ranges;
    // A test that runs several jobs resets this before each further start, so that Code() cannot
    // report the job before.
    std::optional<dst_CDrv_Result> result;
    std::optional<int> image_hook_result;
    int image_hook_calls = 0;
    int model_info_hook_calls = 0;
    // This flag and the next start at the values the tests reject, so a completion that never ran
    // cannot pass for a good one.
    bool progress_at_completion = true;
    bool main_enabled_at_completion = false;
    int line_baud = 0;
};

// The parameter is the value for ComSpeedHigh: 0, 1 and 2 lead to 9600, 38400 and 115200 baud.
class CloneManSpeed : public CloneManTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloneManSpeed, ReadGivesTheServedImage) {
    const int speed = GetParam();
    env->ComSpeedHigh = speed;
    StartSim().SetMemory(RadioSim::KnownMemory());
    // A start returns 1 when the job was accepted and 0 when it was refused.
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    EXPECT_EQ(man->JobKind(), indCloneMan::kKindRead);
    // The total counts bytes over both ranges: 65408 from the first and none from the empty
    // second.
    EXPECT_EQ(man->JobTotal(), kLast + 1);
    ASSERT_NE(man->ProgressWindow(), nullptr);
    EXPECT_TRUE(man->ProgressWindow()->isVisible());
    EXPECT_EQ(man->ProgressWindow()->windowTitle().toStdString(),
              LookupText("GI_Mess_CloneRW_Title_Message", 1));
    EXPECT_FALSE(main_form.isEnabled());
    // Any other start is refused while the job runs.
    EXPECT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 0);
    EXPECT_EQ(man->StartModelInfoRead(&CloneManTest::Done, this), 0);
    EXPECT_EQ(man->StartAdjustCommand(&CloneManTest::Done, this), 0);

    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(image_hook_calls, 1);
    EXPECT_EQ(ReadImage(0, kLast), sim->Memory());
    constexpr std::array<int, 3> kBauds = {9600, 38400, 115200};
    // The simulator's own idea of its speed and the setting seen on the terminal are checked
    // separately, since the simulator accepts speed frames at a wrong line speed.
    EXPECT_EQ(sim->RadioBaud(), kBauds[static_cast<size_t>(speed)]);
    EXPECT_EQ(line_baud, kBauds[static_cast<size_t>(speed)]);
    EXPECT_TRUE(boxes.Shown().empty());
    // The progress window is gone before the completion runs; the main form works again.
    EXPECT_FALSE(progress_at_completion);
    EXPECT_TRUE(main_enabled_at_completion);
    EXPECT_EQ(man->ProgressWindow(), nullptr);
    EXPECT_TRUE(cmcCloneDrv::JobJustEnded());
}

INSTANTIATE_TEST_SUITE_P(LineSpeeds, CloneManSpeed, ::testing::Values(0, 1, 2));

TEST_F(CloneManTest, WriteGivesTheRadioOurImage) {
    env->ComSpeedHigh = 2;
    // The memory starts as zeros, so bytes that were never written would show in the comparison.
    StartSim().SetMemory(std::vector<uint8_t>(kLast + 1, 0));
    cmcEeprom image;
    image.SetSize(kDocumentSize);
    // a * 7 alone repeats every 256 addresses; adding a >> 8 makes each block of 256 differ.
    // Address 0 holds 00 and address 256 holds 01, so data written to the wrong block is noticed.
    for (int a = 0; a <= kLast; ++a) image.SetByte(a, static_cast<uint8_t>(a * 7 + (a >> 8)));
    // Kept to show that a write leaves the caller's image unchanged.
    const cmcEeprom before = image;
    ASSERT_EQ(man->StartCloneWrite(image, &ranges, &CloneManTest::Done, this), 1);
    EXPECT_EQ(man->ProgressWindow()->windowTitle().toStdString(),
              LookupText("GI_Mess_CloneRW_Title_Message", 0));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    // The image hook belongs to reads only.
    EXPECT_EQ(image_hook_calls, 0);
    EXPECT_EQ(sim->Memory(), std::vector<uint8_t>(image.Bytes(), image.Bytes() + kLast + 1));
    EXPECT_TRUE(image.Equals(before));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CloneManTest, FailedReadShowsItsMessageAndLeavesTheImagesAlone) {
    RadioSim::Options options;
    options.fault = RadioSim::Fault::kSilence;
    StartSim(options);
    // A recognisable fill, so that even a partly stored image would differ from the copy taken
    // below.
    host.document.Fill(0x5A);
    const cmcEeprom before = host.document;
    host.adjust.Mode = 2;
    // The silent radio is only noticed through time-outs; with the manual clock RunJob moves 20 ms
    // a turn and the test need not wait for them.
    ScopedManualClock clock;
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    // Once the job has ended this is used as an address to compare with the box's owner, and is
    // not dereferenced, because the window is gone by then.
    QWidget* const progress = man->ProgressWindow();
    ASSERT_TRUE(RunJob(&*clock));
    EXPECT_EQ(Code(), kCloneTimeout);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const MessageBoxRequest& box = boxes.Shown()[0];
    EXPECT_EQ(box.text, indCloneMan::CloneErrorText(kCloneTimeout));
    EXPECT_EQ(box.caption, LookupText("GI_Sys_AppTitle"));
    EXPECT_EQ(box.flags, mb::kOk | mb::kIconError | mb::kTopmost);
    EXPECT_EQ(box.owner, progress);  // shown while the progress window still stands
    EXPECT_TRUE(host.document.Equals(before));
    // A failed job also puts the adjustment mode back from 2 to 0.
    EXPECT_EQ(host.adjust.Mode, 0);
    EXPECT_TRUE(main_form.isEnabled());
    EXPECT_EQ(man->ProgressWindow(), nullptr);

    // The no-message-once flag silences the next failure only.
    man->SetNoMessageOnce(true);
    result.reset();
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob(&*clock));
    EXPECT_EQ(Code(), kCloneTimeout);
    // Still the one box from the first failure; the third job brings the count to two, as the flag
    // is used up.
    EXPECT_EQ(boxes.Shown().size(), 1u);
    result.reset();
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob(&*clock));
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(CloneManTest, HooksDecideAndTheirAbsenceFails) {
    RadioSim::Options options;
    options.last_address = 1023;
    StartSim(options);
    // The range must fit the simulator's shortened memory; 1024 bytes keep these jobs short.
    ranges = {{0, 1023}, {1, 0}};
    // The image hook refuses the received image.
    image_hook_result = kCloneImageRefused;
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneImageRefused);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, indCloneMan::CloneErrorText(kCloneImageRefused));

    // Without an image hook a read ends with 8.
    man->SetImageHook(nullptr, nullptr);
    result.reset();
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneDataMissing);
    EXPECT_EQ(boxes.Shown().back().text, indCloneMan::CloneErrorText(kCloneDataMissing));

    // Model information: the hook sees it; without one the result is 11. No progress window.
    result.reset();
    ASSERT_EQ(man->StartModelInfoRead(&CloneManTest::Done, this), 1);
    EXPECT_EQ(man->ProgressWindow(), nullptr);
    // A job without a progress window disables the main form all the same.
    EXPECT_FALSE(main_form.isEnabled());
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(model_info_hook_calls, 1);
    EXPECT_TRUE(main_form.isEnabled());
    man->SetModelInfoHook(nullptr, nullptr);
    result.reset();
    ASSERT_EQ(man->StartModelInfoRead(&CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneModelInfoRefused);
    EXPECT_EQ(boxes.Shown().back().text, indCloneMan::CloneErrorText(kCloneModelInfoRefused));
}

TEST_F(CloneManTest, PortThatCannotOpenNamesTheDevice) {
    SetPortOverrides({{kPort, "/nonexistent/ttyUSB7"}});
    // The start is still accepted: a port that fails to open is reported through the completion,
    // like other failures. No simulator is needed.
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kClonePortFailed);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string& text = boxes.Shown()[0].text;
    EXPECT_NE(text.find("/nonexistent/ttyUSB7"), std::string::npos) << text;
    // The placeholder in the head must have been replaced by the device name.
    EXPECT_EQ(text.find("%s"), std::string::npos);
}

TEST_F(CloneManTest, MessageOfEachCode) {
    struct Case {
        int code;
        std::string text;
    };
    // The four check lines most messages share. A message is its head, an empty line and then its
    // check lines, each on a line of its own.
    const std::string c0123 = Check(0) + "\n" + Check(1) + "\n" + Check(2) + "\n" + Check(3);
    // Code 0 has no text and 16 has only a head. 18 keeps a line break at its end, and 40, which
    // has no head of its own, falls back to head 19.
    const Case cases[] = {
        {0, ""},
        {4, Head(4) + "\n\n" + c0123},
        {5, Head(5) + "\n\n" + c0123},
        {6, Head(6) + "\n\n" + c0123},
        {7, Head(7) + "\n\n" + c0123},
        {8, Head(8) + "\n\n" + c0123},
        {9, Head(9) + "\n\n" + c0123},
        {10, Head(10) + "\n\n" + Check(0) + "\n" + Check(2) + "\n" + Check(3)},
        {11, Head(11) + "\n\n" + c0123 + "\n" + Check(4) + "\n" + Check(5)},
        {12, Head(12) + "\n\n" + c0123 + "\n" + Check(4) + "\n" + Check(5)},
        {13, Head(13) + "\n\n" + Check(6) + "\n" + Check(7)},
        {14, Head(14) + "\n\n" + Check(0) + "\n" + Check(4) + "\n" + Check(5)},
        {15, Head(15) + "\n\n" + c0123},
        {16, Head(16)},
        {17, Head(17) + "\n\n" + c0123},
        {18, Head(18) + "\n\n" + Check(8) + "\n"},
        {40, Head(19) + "\n\n" + c0123},
    };
    for (const Case& c : cases) EXPECT_EQ(indCloneMan::CloneErrorText(c.code), c.text) << c.code;
    // Code 2: the head is filled with the port's device.
    EXPECT_EQ(indCloneMan::CloneErrorText(kClonePortFailed).substr(0, Head(2).find("%s")),
              Head(2).substr(0, Head(2).find("%s")));
    EXPECT_NE(indCloneMan::CloneErrorText(kClonePortFailed).find(pty.SlavePath()), std::string::npos);
}

TEST_F(CloneManTest, ProgressBlocks) {
    struct Case {
        int64_t count, total;
        int blocks;
    };
    // The count is scaled to 33 and cut off: 193 * 33 / 6400 is just below 1 and gives 0, 194 * 33
    // / 6400 is just above and gives 1, and half way gives 16. A total of 0 gives 0 instead of a
    // division by zero.
    for (const Case c : {Case{3200, 6400, 16}, Case{0, 6400, 0}, Case{6400, 6400, 33}, Case{100, 0, 0},
                         Case{193, 6400, 0}, Case{194, 6400, 1}, Case{65408, 65408, 33}}) {
        EXPECT_EQ(indCloneMan::ProgressBlocksOf(c.count, c.total), c.blocks) << c.count << "/" << c.total;
    }
}

TEST_F(CloneManTest, ProgressWindowPaintsTheBlocksAndCannotBeClosed) {
    RadioSim::Options options;
    // The test needs the transfer to last long enough to be caught half way.
    options.pace = true;
    options.last_address = 32767;
    env->ComSpeedHigh = 2;
    StartSim(options);
    ranges = {{0, 32767}, {1, 0}};
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    QWidget* const window = man->ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(288, 48));
    EXPECT_FALSE(window->close());  // refused while the job runs
    EXPECT_TRUE(window->isVisible());
    // Some time into the transfer, count the filled blocks of the paint box.
    ASSERT_TRUE(PumpEventsUntil([&] { return man->ProgressBlocks() >= 8 || result.has_value(); }, 30000));
    ASSERT_FALSE(result.has_value());
    // The block count and the picture are taken with no event handling in between, so no progress
    // can arrive and make them disagree.
    const int n = man->ProgressBlocks();
    const QImage picture = window->grab().toImage();
    const QColor filled = ToQColor(clHighlight, window->palette());
    int count = 0;
    for (int i = 0; i < indCloneMan::kProgressBlocks; ++i) {
        // Blocks start at x = 16 and stand 8 pixels apart, with the seventh offset being the gap.
        // For i = 2 the samples are at x = 35 inside and x = 39 in the gap, both at y = 16.
        const QColor inside = picture.pixelColor(16 + i * 8 + 3, 8 + 8);
        const QColor gap = picture.pixelColor(16 + i * 8 + 7, 8 + 8);
        EXPECT_NE(gap, filled) << i;
        if (inside == filled) ++count;
    }
    // At full progress the count reaches 33, but only 32 blocks are painted.
    EXPECT_EQ(count, std::min(n, 32));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
}

// Asks a window to close as a user can: the window system's close box, then Esc.
void TryToClose(QWidget* window) {
    // The native window exists only once the widget has been shown. A failed assertion here leaves
    // this function only, not the calling test.
    ASSERT_NE(window->windowHandle(), nullptr);
    window->windowHandle()->close();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so the caller can check the window directly afterwards.
    QApplication::sendEvent(window, &esc);
}

// The progress window stays while its job runs, whatever asks it to close: during the
// transfer, and while the failed job's message shows (the driver is idle by then, the job has
// not ended). The main form stays disabled until the job has ended.
TEST_F(CloneManTest, ProgressWindowStaysUntilItsJobHasEnded) {
    // Tries to close the progress window from inside the message box call, the one moment when the
    // job has failed but not yet ended. The outcome is kept in two flags because the window no
    // longer exists when the test gets control back.
    class ClosingBoxes : public ScriptedMessageBoxes {
    public:
        ClosingBoxes(indCloneMan& man, QWidget& main_form) : man_(man), main_form_(main_form) {}
        int Show(const MessageBoxRequest& request) override {
            QWidget* const window = man_.ProgressWindow();
            if (window != nullptr) {
                TryToClose(window);
                stayed = window->isVisible() && man_.ProgressWindow() == window;
                main_disabled = !main_form_.isEnabled();
            }
            return ScriptedMessageBoxes::Show(request);
        }
        // Both stay false if no message is shown or no window stands, so the test then fails.
        bool stayed = false;
        bool main_disabled = false;

    private:
        indCloneMan& man_;
        QWidget& main_form_;
    };

    // During the transfer.
    RadioSim::Options options;
    options.pace = true;
    options.last_address = 16383;
    env->ComSpeedHigh = 2;
    StartSim(options);
    ranges = {{0, 16383}, {1, 0}};
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    QWidget* const window = man->ProgressWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return man->ProgressBlocks() >= 4 || result.has_value(); }, 30000));
    ASSERT_FALSE(result.has_value());
    TryToClose(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(man->ProgressWindow(), window);
    EXPECT_FALSE(main_form.isEnabled());
    ASSERT_TRUE(RunJob());
    // The refused close requests must not have cancelled the transfer either.
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(man->ProgressWindow(), nullptr);
    EXPECT_TRUE(main_form.isEnabled());

    // While the message of a failed read shows.
    sim.reset();
    RadioSim::Options silent;
    silent.fault = RadioSim::Fault::kSilence;
    StartSim(silent);
    // Takes over the message boxes from the fixture's own object while it lives, so the failure
    // has to be looked up in closing and not in boxes.
    ClosingBoxes closing(*man, main_form);
    result.reset();
    ScopedManualClock clock;
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob(&*clock));
    EXPECT_EQ(Code(), kCloneTimeout);
    ASSERT_EQ(closing.Shown().size(), 1u);
    EXPECT_TRUE(closing.stayed);
    EXPECT_TRUE(closing.main_disabled);
    EXPECT_EQ(man->ProgressWindow(), nullptr);
    EXPECT_TRUE(main_form.isEnabled());
}

TEST_F(CloneManTest, AdjustmentScriptsAreBuiltPerDriverSpeedAndPort) {
    RadioSim::Options options;
    options.last_address = 255;
    StartSim(options);
    host.adjust.ModelVariant = 1;
    // Runs one adjustment command to its end and checks that it is pending from SetAdjustParams
    // until the job is over.
    auto command = [&](int value) {
        man->SetAdjustParams(65, value, nullptr);
        EXPECT_TRUE(man->IsAdjustPending());
        result.reset();
        EXPECT_EQ(man->StartAdjustCommand(&CloneManTest::Done, this), 1);
        EXPECT_FALSE(main_form.isEnabled());
        EXPECT_TRUE(RunJob());
        EXPECT_EQ(Code(), kCloneOk);
        EXPECT_FALSE(man->IsAdjustPending());
        EXPECT_TRUE(main_form.isEnabled());
        // The simulator parses on its own thread and may record the command after the job has
        // ended. Each call uses a new value, so the entry of an earlier command cannot satisfy the
        // wait.
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return sim->AdjustCommands().size() >= 1 && sim->AdjustCommands().back().second == value; },
            2000));
    };
    // Counts the log lines that begin with "speed "; rfind with position 0 can match only at the
    // start.
    auto speeds = [&] {
        int n = 0;
        for (const std::string& line : sim->Log()) n += line.rfind("speed ", 0) == 0;
        return n;
    };
    command(1);
    EXPECT_EQ(sim->RadioBaud(), 38400);
    EXPECT_EQ(line_baud, 38400);
    EXPECT_EQ(speeds(), 1);
    command(2);  // the radio stays at the adjustment speed: no script
    EXPECT_EQ(speeds(), 1);

    // A clone job in between: the next adjustment job sends its script again.
    ranges = {{0, 255}, {1, 0}};
    result.reset();
    ASSERT_EQ(man->StartCloneRead(&ranges, &CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    // ComSpeedHigh is 0 here, so the read leaves the radio at 9600, away from the adjustment
    // speed.
    EXPECT_EQ(sim->RadioBaud(), 9600);
    command(3);
    EXPECT_EQ(sim->RadioBaud(), 38400);

    // Variant 8 runs its commands at 9600 baud.
    host.adjust.ModelVariant = 8;
    command(4);
    EXPECT_EQ(sim->RadioBaud(), 9600);
    EXPECT_EQ(line_baud, 9600);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CloneManTest, AdjustmentTableSweepAndBisectionThroughTheManager) {
    StartSim();
    host.adjust.Address = 667;
    const uint8_t value = 0x42;
    // The row points at value, so value has to outlive the job; the entry with kAdjustTableEnd
    // closes the table.
    const AdjustCommandRec table[] = {{68, &value, nullptr}, {kAdjustTableEnd, nullptr, nullptr}};
    ASSERT_TRUE(man->SetAdjustCommandTable(table));
    ASSERT_EQ(man->StartAdjustTableWrite(&CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(result->JobKind, kJobAdjustTable);

    // Changes the host's adjustment data before the sweep, which like the bisection takes its
    // settings from there and not from arguments.
    host.adjust.AllBands = true;
    result.reset();
    ASSERT_EQ(man->StartBpfSweep(&CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    EXPECT_EQ(sim->RadioBaud(), 9600);

    host.adjust.Target = 100;
    host.adjust.Tolerance = 3;
    result.reset();
    ASSERT_EQ(man->StartLevelBisection(&CloneManTest::Done, this), 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Code(), kCloneOk);
    // With target 100 and tolerance 3 a level from 97 to 103 counts as found.
    EXPECT_LE(std::abs(host.adjust.Found - 100), 3);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
