/*
 * Turns the command line of the simulated boot loader into an Options value, or into nothing if an
 * argument cannot be used. One table maps fault names to Fault values and serves both the parser
 * and the usage text, so a name added there is accepted and listed at once. Arguments are taken
 * from left to right over default options, so a repeated switch overrides its earlier value.
 */
#include "tests/support/bootsim_args.h"

#include <charconv>
#include <map>

namespace bootsim {

namespace {

// Built on the first call. The map sorts by name, so the usage text lists the faults
// alphabetically, not in the order written here.
const std::map<std::string, Fault>& FaultNames() {
    static const std::map<std::string, Fault> names = {
        {"none", Fault::None},
        {"no-wake-answer", Fault::NoWakeAnswer},
        {"no-zero-answer", Fault::NoZeroAnswer},
        {"double-zero-answer", Fault::DoubleZeroAnswer},
        {"no-aa-answer", Fault::NoAAAnswer},
        {"wrong-aa-answer", Fault::WrongAAAnswer},
        {"no-check-answer", Fault::NoCheckAnswer},
        {"no-length-echo", Fault::NoLengthEcho},
        {"wrong-length-echo", Fault::WrongLengthEcho},
        {"no-writer-aa", Fault::NoWriterAA},
        {"wrong-writer-aa", Fault::WrongWriterAA},
        {"no-data-ack", Fault::NoDataAck},
        {"wrong-data-ack", Fault::WrongDataAck},
        {"no-sum-ack", Fault::NoSumAck},
        {"wrong-sum-ack", Fault::WrongSumAck},
        {"no-loop-zero-answer", Fault::NoLoopZeroAnswer},
        {"no-firm-addr-answer", Fault::NoFirmAddrAnswer},
        {"wrong-firm-addr", Fault::WrongFirmAddr},
    };
    return names;
}

// A whole decimal number within lo..hi.
bool ParseNumber(const std::string& text, long long lo, long long hi, long long* value) {
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 with ptr at
    // the x and fails the test against end. Leading blanks and a plus sign are refused too.
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty() && *value >= lo && *value <= hi;
}

}  // namespace

std::optional<Options> ParseArgs(const std::vector<std::string>& args) {
    constexpr long long kAny = 1LL << 62;
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only a look ahead: null at the last argument. The branches that use the value step i
        // past it themselves.
        const std::string* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
        long long n = 0;
        if (arg == "--echo") {
            options.echo_cable = true;
        } else if (arg == "--first-run-only") {
            options.fault_first_run_only = true;
        } else if (arg == "--older") {
            options.older = true;
        } else if (arg == "--alter-echo" && value && ParseNumber(*value, 0, kAny, &n)) {
            // An altered echo needs an echoing cable, so this switch turns the echo on as well.
            options.echo_cable = true;
            options.alter_echo_at = n;
            ++i;
        } else if (arg == "--drop-after" && value && ParseNumber(*value, 0, kAny, &n)) {
            options.drop_after_bytes = n;
            ++i;
        } else if (arg == "--reply-delay" && value && ParseNumber(*value, 0, 59999, &n)) {
            options.reply_delay_ms = static_cast<int>(n);
            ++i;
        } else if (arg == "--fault-index" && value && ParseNumber(*value, 0, 999999, &n)) {
            options.fault_index = static_cast<int>(n);
            ++i;
        } else if (arg == "--fault" && value && FaultNames().count(*value) != 0) {
            options.fault = FaultNames().at(*value);
            ++i;
        } else {
            // Known switches also end here when their value is missing or out of range, such as
            // "--reply-delay 60000" with its limit of 59999.
            return std::nullopt;
        }
    }
    return options;
}

std::string UsageText() {
    std::string text =
        "usage: bootsim [--older] [--echo] [--alter-echo N] [--drop-after N] [--reply-delay MS]\n"
        "               [--fault NAME [--fault-index N] [--first-run-only]]\n"
        "--older plays the older variant's boot loader (for flash), else the current one (for PQ7720L)\n"
        "--first-run-only plays the fault in the first run only\n"
        "faults:";
    for (const auto& entry : FaultNames()) text += " " + entry.first;
    return text + "\n";
}

}  // namespace bootsim
