// The real loader window, offscreen, with its 1 ms step timer, driving each variant's write
// sequence through the common serial port against the simulated boot loader on a
// pseudo-terminal: a full run, a port that cannot be opened, and Cancel.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>

#include "flashloader/loadervariants.h"
#include "platform/messagebox.h"
#include "platform/portresolver.h"
#include "tests/flashloader/loaderwindowrig.h"
#include "tests/support/bootsim_pty.h"
#include "tests/support/testutil.h"

namespace {

constexpr int kPort = 11;
constexpr int kRunTimeoutMs = 120000;

struct Variant {
    LoaderVariant variant;
    const char* title;
    const char* banner;
    int ready;
    bootsim::Options options;
};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.title;
}

bootsim::Options OlderOptions() {
    bootsim::Options options;
    options.older = true;
    return options;
}

Variant Current() {
    return {LoaderVariant::Current, "PQ-7720L", "PQ-7720L Rev.1.7", 6, {}};
}

Variant Older() {
    return {LoaderVariant::Older, "PQ-7720M", "PQ-7720M Rev.1.2", 7, OlderOptions()};
}

std::string Banner(const Variant& v) {
    return std::string(v.banner) +
           "\r\nFlash Loader for RT-Q5520H/Q6520H Series Only.\r\n"
           "Keep the transceiver powered and connected until the writing has completed.\r\n";
}

std::string SumLine(TForm1& form) {
    char line[16];
    std::snprintf(line, sizeof line, "Sum=$%04X", static_cast<unsigned>(form.Sequence().RomSum()));
    return line;
}

// The window of a variant on the simulated boot loader behind port kPort.
class WindowRun {
public:
    explicit WindowRun(const Variant& v, bootsim::Options options, const std::string& device = {})
        : variant(v), globals(v.variant), sim(options) {
        SetPortOverrides({{kPort, device.empty() ? sim.SlavePath() : device}});
        globals.Environ().SetComPort(kPort);
        window.reset(static_cast<TForm1*>(MakeLoaderWindow(v.variant).release()));
        window->show();
    }
    ~WindowRun() {
        window.reset();
        SetPortOverrides({});
    }

    bool AtReadyWithPrompt(int number) {
        return form().Sequence().GetState() == variant.ready && form().StartButton()->isEnabled() &&
               form().Memo().Text().size() >= ReadyPrompt(number).size() &&
               form().Memo().Text().ends_with(ReadyPrompt(number));
    }
    bool WaitReady(int number, int timeout_ms = kRunTimeoutMs) {
        return PumpEventsUntil([&] { return AtReadyWithPrompt(number); }, timeout_ms);
    }
    std::string StartUpMemo() {
        std::string memo = Banner(variant);
        if (form().Sequence().IsPlaceholderFirmware())
            memo += "Placeholder firmware: written only to a simulated radio (a pseudo-terminal).\r\n";
        return memo + "\r\n" + SumLine(form()) + "\r\n" + ReadyPrompt(1);
    }
    TForm1& form() { return *window; }

    Variant variant;
    LoaderGlobals globals;
    ScriptedMessageBoxes boxes;
    bootsim::BootSimPty sim;
    std::unique_ptr<TForm1> window;
};

class LoaderWindowEndToEnd : public ::testing::TestWithParam<Variant> {};

TEST_P(LoaderWindowEndToEnd, FullRun) {
    WindowRun run(GetParam(), GetParam().options);
    TForm1& form = run.form();
    ASSERT_TRUE(run.WaitReady(1, 10000)) << form.Memo().Text();
    EXPECT_EQ(form.Memo().Text(), run.StartUpMemo());
    EXPECT_EQ(form.windowTitle().toStdString(), GetParam().title);
    EXPECT_FALSE(form.CancelButton()->isEnabled());

    form.StartButton()->click();
    int highest = 0;
    bool saw_caption = false;
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            highest = std::max(highest, form.ProgressBar()->value());
            if (form.ProgressBar()->value() > 0)
                saw_caption = saw_caption || form.windowTitle().endsWith(QString("% - ") + GetParam().title);
            return form.Sequence().GetRunCount() == 1 && run.AtReadyWithPrompt(2);
        },
        kRunTimeoutMs))
        << form.Memo().Text();
    EXPECT_TRUE(saw_caption);
    EXPECT_GT(highest, 0);
    EXPECT_EQ(form.Memo().Text(),
              run.StartUpMemo() +
                  "COM Open.....[OK]\r\nConnecting.....[OK]\r\nPre Processing.....[OK]\r\n"
                  "Writing ROM Data.....[OK]\r\nDisconnecting.....[OK]\r\n\r\n"
                  "Completed (No.1).\r\n\r\n" +
                  ReadyPrompt(2));
    // Ready's own step takes the bar back to 0, and with it the caption.
    EXPECT_TRUE(PumpEventsUntil([&] { return form.windowTitle().toStdString() == GetParam().title; }, 1000));
    EXPECT_EQ(form.ProgressBar()->value(), 0);
    EXPECT_TRUE(run.boxes.Shown().empty());
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            int runs = 0;
            run.sim.WithModel([&](bootsim::BootSim& sim) { runs = sim.RunsCompleted(); });
            return runs == 1;
        },
        5000));
    run.sim.WithModel([&](bootsim::BootSim& sim) { EXPECT_EQ(sim.Problems(), std::vector<std::string>{}); });
}

TEST_P(LoaderWindowEndToEnd, PortThatCannotBeOpened) {
    WindowRun run(GetParam(), GetParam().options, "/nonexistent/loader-test-tty");
    TForm1& form = run.form();
    ASSERT_TRUE(run.WaitReady(1, 10000));
    const std::string ready = form.Memo().Text();
    form.StartButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return !run.boxes.Shown().empty(); }, 10000));
    ASSERT_TRUE(run.WaitReady(1, 10000));
    const std::string error =
        "Error \r\nCannot open COM port.\r\n\r\nCheck the following:\r\n\r\n- The COM port settings.";
    ASSERT_EQ(run.boxes.Shown().size(), 1u);
    const std::string shown = run.boxes.Shown()[0].text;
    EXPECT_EQ(shown.substr(0, error.size()), error);
    EXPECT_GT(shown.size(), error.size());  // the system's reason follows
    EXPECT_EQ(run.boxes.Shown()[0].caption, GetParam().title);
    EXPECT_EQ(form.Memo().Text(), ready + "COM Open.....\r\n\r\n***********************\r\n" + shown +
                                      "\r\n***********************\r\n\r\n" + ReadyPrompt(1));
}

TEST_P(LoaderWindowEndToEnd, CancelThenRunAgain) {
    bootsim::Options options = GetParam().options;
    options.fault = bootsim::Fault::NoWakeAnswer;
    WindowRun run(GetParam(), options);
    TForm1& form = run.form();
    ASSERT_TRUE(run.WaitReady(1, 10000));
    const std::string ready = form.Memo().Text();
    form.StartButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return form.Memo().Text().ends_with("Connecting.....\r\n"); }, 10000))
        << form.Memo().Text();
    ASSERT_TRUE(form.CancelButton()->isEnabled());
    form.CancelButton()->click();
    ASSERT_TRUE(run.WaitReady(1, 10000));
    EXPECT_EQ(form.Memo().Text(),
              ready + "COM Open.....[OK]\r\nConnecting.....\r\n\r\n\r\n* Cancel *\r\n\r\n" + ReadyPrompt(1));
    EXPECT_TRUE(run.boxes.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, LoaderWindowEndToEnd, ::testing::Values(Current(), Older()),
                         [](const auto& info) { return std::string(info.param.title).substr(3); });

}  // namespace
