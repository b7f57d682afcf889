// The adjustment driver end to end against the simulated radio on a pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/cmcTask.h"
#include "image/imcCloneDrv.h"
#include "platform/portresolver.h"
#include "tests/support/fakedocument.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"
#include "tests/support/testutil.h"

namespace {

constexpr int kPort = 11;
constexpr int kBand = 1;
constexpr int kAddress = imcCloneDrv::kAdjustBandBase + kBand;

using Frames = std::vector<std::pair<int, int>>;

// A text table with the sweep texts: band 1 sweeps 10..20 in steps of 5, band 2 has a step of
// 0 and a maximum of 300, band 3 a negative minimum.
std::vector<std::string> SweepTexts() {
    return {"#GI_Sys_Adjust_BPF_All_Min",
            "7",
            "#GI_Sys_Adjust_BPF_All_Max",
            "9",
            "#GI_Sys_Adjust_BPF_All_Step",
            "1",
            "#GI_Sys_Adjust_BPF_Ind_Min",
            "0",
            "10",
            "0",
            "-4",
            "#GI_Sys_Adjust_BPF_Ind_Max",
            "0",
            "20",
            "300",
            "9",
            "#GI_Sys_Adjust_BPF_Ind_Step",
            "1",
            "5",
            "0",
            "2",
            "#GI_Sys_Adjust_BPF_Set_First_Wait",
            "40",
            "#GI_Sys_Adjust_BPF_Set_Wait",
            "10",
            "#End_Of_Ovl"};
}

class AdjDrvTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts.UseLines(SweepTexts());
        previous_texts = SetTheGTex(&texts);
        previous_hub = SetTheEvMan(&hub);
        SetPortOverrides({{kPort, pty.SlavePath()}});
        drv.SetPort(kPort, "9600,N,8,1");
        drv.SetModel(0x4003, 0);
        drv.SetEchoTest(false);
        host.adjust.Address = kAddress;
        line_clock.Attach(pty, false);
    }
    void TearDown() override {
        sim.reset();
        SetPortOverrides({});
        SetTheEvMan(previous_hub);
        SetTheGTex(previous_texts);
    }

    RadioSim& StartSim(RadioSim::Options options = {}) {
        sim = std::make_unique<RadioSim>(pty, std::move(options));
        return *sim;
    }
    static void Done(void* data, dst_CDrv_Result* job) {
        auto* self = static_cast<AdjDrvTest*>(data);
        self->result = job->Result;
        self->kind = job->JobKind;
    }
    // Pumps until `done` holds. Once the radio has nothing on its way, the time our bytes still
    // need on the line passes at once (the driver waits for it before it closes the port). A
    // test's own manual `clock` also moves on by `step_ms` a turn.
    bool RunUntil(const std::function<bool()>& done, ScopedLineClock* clock = nullptr, int step_ms = 0) {
        ScopedLineClock& in_force = clock != nullptr ? *clock : line_clock;
        return PumpEventsUntil(
            [&] {
                if (clock != nullptr) clock->Advance(step_ms);
                if (sim == nullptr || sim->Quiet()) in_force.PassLineTime(pty);
                return done();
            },
            30000);
    }
    bool RunJob(ScopedLineClock* clock = nullptr, int step_ms = 20) {
        return RunUntil([&] { return result.has_value() && !drv.IsBusy(); }, clock, step_ms);
    }

    // Real time at a quarter pace, so that a loaded machine does not fire time-outs.
    ScopedLineClock line_clock{4};
    cmcGTex texts;
    cmcGTex* previous_texts = nullptr;
    cmcEvMan hub;
    cmcEvMan* previous_hub = nullptr;
    PtyPeer pty;
    FakeDocument host;
    imcCloneDrv drv;
    std::unique_ptr<RadioSim> sim;
    std::optional<int> result;
    int kind = 0;
};

TEST_F(AdjDrvTest, SingleAndRepeatedCommands) {
    StartSim();
    drv.SetCommand(65, 0x7F, nullptr);
    EXPECT_TRUE(drv.IsPending());
    ASSERT_TRUE(drv.StartCommand(&AdjDrvTest::Done, this));
    EXPECT_FALSE(drv.StartCommand(&AdjDrvTest::Done, this));  // one job at a time
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    EXPECT_EQ(kind, kJobAdjustCommand);
    EXPECT_FALSE(drv.IsPending());
    ASSERT_TRUE(PumpEventsUntil([&] { return !sim->AdjustCommands().empty(); }, 2000)) << [&] {
        std::string t;
        for (auto& l : sim->Log()) t += l + "; ";
        return t;
    }() << pty.TotalReceived();
    EXPECT_EQ(sim->AdjustCommands(), (Frames{{65, 0x7F}}));

    // With a reply: the radio's value (here the last value of command 65) comes back.
    uint8_t reply = 0;
    drv.SetCommand(3, 2, &reply);
    result.reset();
    ASSERT_TRUE(drv.StartCommand(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    EXPECT_EQ(reply, 0x7F);

    // The repeated command: the frame 20 times in one send.
    drv.SetCommand(20, 0xA5, nullptr);
    result.reset();
    ASSERT_TRUE(drv.StartCommandRepeat(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    EXPECT_EQ(kind, kJobRepeatedAdjust);
    sim->Flush();
    ASSERT_TRUE(PumpEventsUntil([&] { return sim->AdjustCommands().size() == 22; }, 2000));
    const Frames commands = sim->AdjustCommands();
    EXPECT_EQ(Frames(commands.begin() + 2, commands.end()), Frames(20, {20, 0xA5}));
}

TEST_F(AdjDrvTest, CommandTable) {
    StartSim();
    const uint8_t high = 0x12, low = 0x34;
    uint8_t reply = 0;
    const AdjustCommandRec table[] = {{68, &high, nullptr},
                                      {64, &low, nullptr},
                                      {3, nullptr, &reply},
                                      {kAdjustTableEnd, nullptr, nullptr},
                                      {99, nullptr, nullptr}};
    ASSERT_TRUE(drv.SetCommandTable(table));
    ASSERT_TRUE(drv.StartTableWrite(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    EXPECT_EQ(kind, kJobAdjustTable);
    // Three frames, each after the pause or reply of the one before; nothing after the end.
    EXPECT_EQ(sim->AdjustCommands(), (Frames{{68, 0x12}, {64, 0x34}, {3, 0}}));
}

TEST_F(AdjDrvTest, ATableOfRepliesRunsOnTheRepliesAlone) {
    // Every record waits for a reply: once the port is open, each reply that arrives sends the
    // next record at once, with the ticks a minute apart.
    class SlowTickAdj : public imcCloneDrv {
    public:
        void SetTick(int ms) { task_->SetInterval(ms); }
    };
    RadioSim::Options options;
    options.adjust_reply_commands = {3, 64, 68};
    options.adjust_reply = [](int command, int value, const std::map<int, int>&) { return command + value; };
    StartSim(options);
    // The radio hears each command once its time on the line has passed, so its last reply
    // comes when the line is free and the driver may close the port.
    ScopedLineClock clock;
    clock.Attach(pty);
    SlowTickAdj slow;
    slow.SetPort(kPort, "9600,N,8,1");
    slow.SetModel(0x4003, 0);
    slow.SetEchoTest(false);
    const uint8_t high = 0x12, low = 0x34;
    uint8_t replies[3] = {};
    const AdjustCommandRec table[] = {{68, &high, &replies[0]},
                                      {64, &low, &replies[1]},
                                      {3, nullptr, &replies[2]},
                                      {kAdjustTableEnd, nullptr, nullptr}};
    ASSERT_TRUE(slow.SetCommandTable(table));
    ASSERT_TRUE(slow.StartTableWrite(&AdjDrvTest::Done, this));
    slow.SetTick(0);
    ASSERT_TRUE(RunUntil([&] { return slow.State() > 4; }, &clock));
    slow.SetTick(60000);
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, &clock)) << "state " << slow.State();
    EXPECT_EQ(result, kCloneOk);
    EXPECT_EQ(sim->AdjustCommands(), (Frames{{68, 0x12}, {64, 0x34}, {3, 0}}));
    EXPECT_EQ(replies[0], 68 + 0x12);
    EXPECT_EQ(replies[1], 64 + 0x34);
    EXPECT_EQ(replies[2], 3);
}

TEST_F(AdjDrvTest, TableWithoutEndWithin49RecordsIsRefused) {
    std::vector<AdjustCommandRec> table(49, AdjustCommandRec{64, nullptr, nullptr});
    EXPECT_FALSE(drv.SetCommandTable(table));
    EXPECT_FALSE(drv.IsPending());
    table.push_back({kAdjustTableEnd, nullptr, nullptr});  // the 50th: too late
    EXPECT_FALSE(drv.SetCommandTable(table));
    table[48].Command = kAdjustTableEnd;  // the 49th, the end record included
    EXPECT_TRUE(drv.SetCommandTable(table));
    EXPECT_TRUE(drv.IsPending());
}

TEST_F(AdjDrvTest, SweepRangeFromTheTexts) {
    struct Case {
        bool all_bands;
        int band;
        int min, max, step;
    };
    for (const Case c : {Case{false, 1, 10, 20, 5}, Case{false, 2, 0, 255, 1}, Case{false, 3, 0, 9, 2},
                         Case{true, 1, 7, 9, 1}, Case{false, -5, 0, 0, 1}}) {
        host.adjust.AllBands = c.all_bands;
        host.adjust.Address = imcCloneDrv::kAdjustBandBase + c.band;
        EXPECT_EQ(GetAdjustBand(), c.band);
        EXPECT_EQ(GetBpfSweepMin(), c.min) << c.band;
        EXPECT_EQ(GetBpfSweepMax(), c.max) << c.band;
        EXPECT_EQ(GetBpfSweepStep(), c.step) << c.band;
    }
}

TEST_F(AdjDrvTest, SweepSetsEachValueAndKeepsTheBest) {
    RadioSim::Options options;
    // The level peaks at 15.
    options.adjust_reply = [](int, int, const std::map<int, int>& last) {
        const int v = last.count(65) ? last.at(65) : last.at(19);
        return 100 - 2 * std::abs(v - 15);
    };
    StartSim(options);
    host.document.Fill(0);
    ASSERT_TRUE(drv.StartBpfSweep(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    const Frames set = {{68, kAddress >> 8}, {64, kAddress & 0xFF}};
    Frames expected;
    for (int v : {10, 15, 20}) {
        expected.insert(expected.end(), set.begin(), set.end());
        expected.push_back({65, v});
        expected.push_back({3, 2});
    }
    EXPECT_EQ(sim->AdjustCommands(), expected);
    EXPECT_EQ(host.adjust.Sweep[0].BestValue, 15);
    EXPECT_EQ(host.adjust.Sweep[0].BestLevel, 100);
    EXPECT_EQ(host.adjust.Sweep[0].LastBestValue, 15);
    // Variant 0 writes each value into the document and the second image.
    EXPECT_EQ(host.document.GetByte(kAddress), 20);
    EXPECT_EQ(host.second.GetByte(kAddress), 20);
}

TEST_F(AdjDrvTest, SweepFramesOfTheOtherVariants) {
    struct Case {
        int variant;
        Frames set;  // the set phase of value 10
        int record;
    };
    const Case cases[] = {
        {2, {{20, 10}}, 2},
        {4, {{64, 10}, {65, 10}}, 4},  // only the two filled frames, no stale third one
        {1, {{19, 10}}, 1},
        {8, {{19, 10}}, 1},  // variants past 6 keep their records in record 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        RadioSim::Options options;
        options.adjust_reply = [](int, int, const std::map<int, int>&) { return 50; };
        StartSim(options);
        host.adjust = AdjustState{};
        host.adjust.Address = kAddress;
        host.adjust.ModelVariant = c.variant;
        host.document.Fill(0);
        result.reset();
        ASSERT_TRUE(drv.StartBpfSweep(&AdjDrvTest::Done, this));
        ASSERT_TRUE(RunJob());
        EXPECT_EQ(result, kCloneOk);
        const Frames got = sim->AdjustCommands();
        ASSERT_GE(got.size(), c.set.size() + 1);
        EXPECT_EQ(Frames(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(c.set.size())), c.set);
        EXPECT_EQ(got[c.set.size()], (std::pair<int, int>{3, 2}));
        EXPECT_EQ(host.adjust.Sweep[static_cast<size_t>(c.record)].BestLevel, 50);
        EXPECT_EQ(host.adjust.Sweep[static_cast<size_t>(c.record)].BestValue, 10);
        EXPECT_EQ(host.adjust.Sweep[static_cast<size_t>(c.record)].LastBestValue, 20);
        EXPECT_EQ(host.document.GetByte(kAddress), 0);  // only variant 0 writes the document
        sim.reset();
    }
}

// The bisection with the radio's level as a function of the value set with command 65.
struct BisectionCase {
    const char* name;
    std::function<int(int)> level;
    int target, tolerance;
    int max_evaluations;
};

class AdjDrvBisection : public AdjDrvTest, public ::testing::WithParamInterface<BisectionCase> {};

TEST_P(AdjDrvBisection, EndsWithTheClosestLevel) {
    const BisectionCase& c = GetParam();
    RadioSim::Options options;
    options.adjust_reply = [&](int, int, const std::map<int, int>& last) { return c.level(last.at(65)); };
    StartSim(options);
    host.adjust.Target = c.target;
    host.adjust.Tolerance = c.tolerance;
    ASSERT_TRUE(drv.StartBisection(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    EXPECT_LE(drv.Evaluations(), c.max_evaluations);
    // Every value the radio was set to and its level; the found value is the closest.
    const Frames got = sim->AdjustCommands();
    int best = -1;
    int best_distance = 1 << 20;
    std::vector<int> tested;
    for (size_t i = 0; i + 2 < got.size(); ++i) {
        if (got[i].first == 3) tested.push_back(got[i + 2].second);
    }
    for (int v : tested) {
        const int d = std::abs(c.level(v) - c.target);
        if (d < best_distance) best_distance = d, best = v;
    }
    EXPECT_EQ(host.adjust.Found, best);
    EXPECT_EQ(host.document.GetByte(kAddress), best);
    // The radio is left set to the found value (the last set phase may still be on its way).
    auto last_set = [&] {
        int value = -1;
        for (const auto& [command, v] : sim->AdjustCommands()) {
            if (command == 65) value = v;
        }
        return value;
    };
    PumpEventsUntil([&] { return last_set() == best; }, 2000);
    EXPECT_EQ(last_set(), best);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, AdjDrvBisection,
    ::testing::Values(BisectionCase{"Rising", [](int v) { return v; }, 100, 2, 12},
                      BisectionCase{"Falling", [](int v) { return 255 - v; }, 60, 1, 12},
                      // Within the tolerance but not exact: a search that waits for an exact
                      // match would test the same value for ever.
                      BisectionCase{"Plateau", [](int v) { return v / 16 * 16; }, 70, 8, 12},
                      BisectionCase{"Zigzag", [](int v) { return (v * 37) % 251; }, 128, 0, 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjDrvTest, BisectionTargetOutOfReach) {
    RadioSim::Options options;
    options.adjust_reply = [](int, int, const std::map<int, int>& last) { return 20 + last.at(65) / 4; };
    StartSim(options);
    host.adjust.Target = 200;
    host.adjust.Tolerance = 2;
    host.adjust.Found = 77;
    ASSERT_TRUE(drv.StartBisection(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(result, kCloneOk);
    EXPECT_EQ(drv.Evaluations(), 2);
    EXPECT_EQ(host.adjust.LevelAt0, 20);
    EXPECT_EQ(host.adjust.LevelAt255, 83);
    EXPECT_EQ(host.adjust.ResultWord, 77);
    EXPECT_EQ(host.adjust.Low, 0);
    EXPECT_EQ(host.adjust.High, 0);
}

TEST_F(AdjDrvTest, ReplyOfAnotherModelIsABadFrameThenTheJobTimesOut) {
    RadioSim::Options options;
    options.fault = RadioSim::Fault::kWrongModelReply;
    StartSim(options);
    ScopedLineClock clock;
    clock.Attach(pty, false);
    uint8_t reply = 0x55;
    drv.SetCommand(3, 2, &reply);
    ASSERT_TRUE(drv.StartCommand(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob(&clock));
    EXPECT_EQ(result, kCloneTimeout);
    EXPECT_EQ(reply, 0x55);

    // The next reply is good (the manual clock moves only by the line's time: no time-out on a
    // loaded machine).
    result.reset();
    ASSERT_TRUE(drv.StartCommand(&AdjDrvTest::Done, this));
    ASSERT_TRUE(RunJob(&clock, 0));
    EXPECT_EQ(result, kCloneOk);
}

}  // namespace
