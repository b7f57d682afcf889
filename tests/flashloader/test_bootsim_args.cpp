// The command line of the simulated boot loader started by hand: each switch reaches its
// option, --older selects the older variant's boot loader, and anything else is refused.
#include <gtest/gtest.h>

#include "tests/support/bootsim_args.h"

namespace {

using Args = std::vector<std::string>;

// Each row gives the switches and then the full set of expected options, so a switch that also
// changes an option it should not touch fails the test. For alter_echo_at and drop_after, -1 is
// the value expected when the switch is absent.
TEST(BootSimArgs, SwitchesSetTheirOptions) {
    struct Case {
        Args args;
        bool older;
        bool echo;
        int64_t alter_echo_at, drop_after;
        int reply_delay;
        bootsim::Fault fault;
        int fault_index;
        bool first_run_only = false;
    };
    // "--alter-echo" alone also expects the echo cable to be on. The last field has a default, so
    // only the row with "--first-run-only" states it.
    const Case cases[] = {
        {{}, false, false, -1, -1, 0, bootsim::Fault::None, 0},
        {{"--older"}, true, false, -1, -1, 0, bootsim::Fault::None, 0},
        {{"--echo", "--older"}, true, true, -1, -1, 0, bootsim::Fault::None, 0},
        {{"--alter-echo", "12"}, false, true, 12, -1, 0, bootsim::Fault::None, 0},
        {{"--drop-after", "300", "--reply-delay", "20"}, false, false, -1, 300, 20, bootsim::Fault::None, 0},
        {{"--older", "--fault", "wrong-firm-addr"}, true, false, -1, -1, 0, bootsim::Fault::WrongFirmAddr, 0},
        {{"--fault", "no-data-ack", "--fault-index", "3"}, false, false, -1, -1, 0, bootsim::Fault::NoDataAck, 3},
        {{"--fault", "wrong-aa-answer", "--first-run-only"}, false, false, -1, -1, 0, bootsim::Fault::WrongAAAnswer, 0,
         true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const std::optional<bootsim::Options> o = bootsim::ParseArgs(c.args);
        // Must stop the test here, because reading through an empty optional below is undefined.
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->older, c.older);
        EXPECT_EQ(o->echo_cable, c.echo);
        EXPECT_EQ(o->alter_echo_at, c.alter_echo_at);
        EXPECT_EQ(o->drop_after_bytes, c.drop_after);
        EXPECT_EQ(o->reply_delay_ms, c.reply_delay);
        EXPECT_EQ(o->fault, c.fault);
        EXPECT_EQ(o->fault_index, c.fault_index);
        EXPECT_EQ(o->fault_first_run_only, c.first_run_only);
    }
}

TEST(BootSimArgs, AnythingElseIsRefused) {
    // The rows cover an unknown switch, an unknown fault name, a missing value, a delay that is
    // too large, a negative count, a number with a letter after it and a word without dashes.
    for (const Args& args : {Args{"--old"}, Args{"--fault", "no-such-fault"}, Args{"--fault"},
                             Args{"--reply-delay", "60000"}, Args{"--drop-after", "-1"},
                             Args{"--alter-echo", "7x"}, Args{"older"}})
        EXPECT_FALSE(bootsim::ParseArgs(args).has_value()) << args[0];
    // The usage text must name the variant switch, a fault and the first-run switch, so that a
    // user can find them without the source.
    const std::string usage = bootsim::UsageText();
    EXPECT_NE(usage.find("--older"), std::string::npos);
    EXPECT_NE(usage.find("wrong-firm-addr"), std::string::npos);
    EXPECT_NE(usage.find("--first-run-only"), std::string::npos);
}

}  // namespace
