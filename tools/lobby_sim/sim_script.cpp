/*
 * Turns the command line into SimOptions: settings bound to CLI11 options, and steps rebuilt in
 * the order they were typed. CLI11 parses everything first. parseArguments then walks
 * app.parse_order(), takes each occurrence's value through a per-option index, and checks rules
 * CLI11 cannot see, such as the --task form and a --restart after garbage that is not whole
 * records. Any such breach becomes a Wrong outcome carrying the reason and the usage text.
 * parseTask is exposed on its own so tests can check the splitting.
 */
#include "sim_script.h"

#include <charconv>
#include <limits>
#include <map>

#include "update/engine/base/task_record.h"

namespace lobby_sim {
namespace {

// Accepts only when from_chars consumes the whole text and the value lies in [low, high]; empty
// text, a stray letter as in "x7", or an overflow like 2147483648 for int32 all return false and
// leave value untouched.
template <typename Number>
bool parseNumber(const std::string& text, Number low, Number high, Number& value) {
    Number parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// Upper bounds of --garbage (1 MiB) and --sleep (600000 ms, ten minutes).
constexpr long kMaxGarbage = 1L << 20;
constexpr long kMaxSleep = 600000;

} // namespace

bool parseTask(const std::string& text, SimTask& task, std::string& error) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    const std::size_t third = second == std::string::npos ? second : text.find(':', second + 1);
    if (third == std::string::npos) {
        error = "--task takes ROOM:NAME:VERSION:INDEX_URL, not '" + text + "'";
        return false;
    }
    // The room is everything before the first colon, so an empty room as in ":n:v:u" fails here.
    if (!parseNumber(text.substr(0, first), std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), task.room)) {
        error = "the room of --task is a 32-bit whole number, not '" + text.substr(0, first) + "'";
        return false;
    }
    // Empty name, version or URL are allowed: "-5:::" yields room -5 and three empty texts.
    task.name = text.substr(first + 1, second - first - 1);
    task.version = text.substr(second + 1, third - second - 1);
    task.indexUrl = text.substr(third + 1);
    return true;
}

namespace {

constexpr const char* kDescription =
    "A stand-in for the lobby client: listens on 127.0.0.1, waits for Update\n"
    "(update-tool serve) to connect, sends task records, and checks the report\n"
    "Update sends back for each task it accepted.";

constexpr const char* kStepsGroup = "Steps, carried out in the order given";

// Printed at the end of --help, where a test looks for its "Which reports are expected" heading.
constexpr const char* kFooter =
    R"(--split cuts each write 614 bytes before its end: a record in halves; with
--coalesce, one and a half records, then the last half. --no-nul fills each text
field with the text, then (in the URL, when it has no '?') a '?', then '_'.
--task is split at the first three colons, so the URL may hold colons. Texts are
sent in the legacy code page (GBK). The three reserved bytes carry a fixed
pattern. --restart closes the connection and stops listening, as a lobby client
that ends; 600 ms later it listens again and waits for Update to connect again.
--garbage: Update takes each whole 1228 bytes as a task record and they are
expected like tasks. Bytes after the last whole record leave the stream out of
step: --restart must come before the next --task.

Which reports are expected: every record sent, except one whose room is still
outstanding (sent and not yet reported) when it is sent: Update refuses it as a
duplicate and never reports it. Reports are read before each record is sent, so
the decision follows what Update has reported so far. (Update accepts a repeated
room early when the first task has unpacked an archive; do not repeat the room of
a task that unpacks.) Reports that Update sends while lobby-sim is restarting
are lost, so give Update a longer task to run through a restart.

Output, one line each on standard output; it writes no file:
  listening on 127.0.0.1:PORT | connected | connection closed by Update
  sent room=ROOM name=NAME [duplicate: no report expected]
  sent garbage bytes=N records=K
  report room=ROOM flag=B equal|different|unexpected name=NAME
      equal: the report is the sent record but for byte 0;
      unexpected: no record of that room is outstanding
  done reports=N | timed out: [steps unfinished;] missing rooms ROOM...
Names are shown in UTF-8 with control characters as '?'.

Exit status: 0 when every expected report came, each equal with flag 0, and
nothing unexpected came; 1 otherwise (also on time-out); 2 for bad arguments.
)";

// Adds a step: an option that may be given any number of times, one value each.
CLI::Option* addStep(CLI::App& app, const std::string& name, const std::string& valueName,
                     const std::string& help) {
    // Each occurrence takes exactly one value, and TakeAll keeps every occurrence's value, so
    // results() lists them in the order typed for that option alone.
    return app.add_option(name, help)
        ->type_name(valueName)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(kStepsGroup);
}

const char* const kOutOfStep = "--garbage that is not whole records must be followed by "
                               "--restart before ";

} // namespace

ParsedArguments parseArguments(std::span<char*> args) {
    ParsedArguments parsed;
    SimOptions& options = parsed.options;
    CLI::App app{"", "lobby-sim"};
    tool_cli::describe(app, kDescription, kFooter);
    // Bound as long and narrowed only after parsing, so addNumber's range checks apply before any
    // cast; port starts at 0 and is copied only when --port was given.
    long port = 0;
    long timeout = options.timeoutSeconds;
    long flag = options.flag;
    long seed = options.seed;
    tool_cli::addNumber(app, "--port", port, 1, 65535,
                        "listen on port N (default: UpdateSetPort of ./lumgame.lcf, else 6123)");
    tool_cli::addNumber(app, "--timeout", timeout, 1, 86400,
                        "give up after S seconds in all (default 60): exit 1")
        ->type_name("S");
    app.add_flag("--coalesce", options.coalesce,
                 "write the records two at a time, each pair in one write");
    app.add_flag("--split", options.split,
                 "write every write in two parts, 100 ms apart (see below)");
    app.add_flag("--no-nul", options.noNul,
                 "fill each text field to its last byte, without a NUL (see below)");
    tool_cli::addNumber(app, "--flag", flag, 0, 255, "byte 0 of every record (default 1)")
        ->type_name("B");
    tool_cli::addNumber(app, "--seed", seed, 0, std::numeric_limits<unsigned>::max(),
                        "seed of the --garbage bytes (default 1)");
    const CLI::Option* task =
        addStep(app, "--task", "ROOM:NAME:VERSION:INDEX_URL", "send a task record");
    const CLI::Option* waitReports =
        addStep(app, "--wait-reports", "N", "wait until N reports in all have arrived");
    const CLI::Option* sleep = addStep(app, "--sleep", "MS", "pause MS milliseconds");
    const CLI::Option* restart =
        app.add_flag("--restart")
            ->description("end the connection and the listener, listen again")
            ->group(kStepsGroup);
    const CLI::Option* garbage = addStep(app, "--garbage", "N", "send N pseudo-random bytes");

    parsed.commandLine = tool_cli::parse(app, args);
    if (parsed.commandLine.outcome != tool_cli::ParseOutcome::Proceed) {
        return parsed;
    }
    // Left empty otherwise, so main reads the port from the config file.
    if (app.count("--port") != 0) {
        options.port = static_cast<int>(port);
    }
    options.timeoutSeconds = static_cast<int>(timeout);
    options.flag = static_cast<std::uint8_t>(flag);
    options.seed = static_cast<unsigned>(seed);

    // CLI11 keeps each option's values apart; the steps keep the order in which
    // they were given.
    std::map<const CLI::Option*, std::size_t> taken;
    // Bytes after the last whole record of garbage put the stream out of step
    // until the connection is renewed.
    bool outOfStep = false;
    try {
        // parse_order lists an option once per occurrence, e.g. "--task A --sleep 5 --task B"
        // gives task, sleep, task, and taken[task] then picks results 0 and 1.
        for (const CLI::Option* option : app.parse_order()) {
            const std::string name = option->get_name();
            // Reads the option's next value as a whole number within the given bounds and advances
            // that option's index.
            const auto number = [&](long low, long high) {
                return tool_cli::wholeNumber(name, option->results()[taken[option]++], low, high);
            };
            if (option == task) {
                Step step;
                std::string error;
                // A malformed task is reported before the out-of-step rule is checked.
                if (!parseTask(option->results()[taken[option]++], step.task, error)) {
                    throw CLI::ValidationError(error);
                }
                if (outOfStep) {
                    throw CLI::ValidationError(std::string(kOutOfStep) + "the next --task");
                }
                options.steps.push_back(step);
            } else if (option == waitReports) {
                options.steps.push_back({StepKind::WaitReports, {}, number(1, 1000000)});
            } else if (option == sleep) {
                options.steps.push_back({StepKind::Sleep, {}, number(0, kMaxSleep)});
            } else if (option == restart) {
                outOfStep = false;
                options.steps.push_back({StepKind::Restart, {}, 0});
            } else if (option == garbage) {
                // Even whole-record garbage is refused after a partial one, since the leftover
                // bytes would shift it.
                if (outOfStep) {
                    throw CLI::ValidationError(std::string(kOutOfStep) + "more --garbage");
                }
                const long n = number(1, kMaxGarbage);
                // With 1228-byte records, 100 bytes leaves the stream out of step, while 2456 (two
                // whole records) does not.
                outOfStep = n % static_cast<long>(update::kWireRecordSize) != 0;
                options.steps.push_back({StepKind::Garbage, {}, n});
            }
        }
    } catch (const CLI::ValidationError& error) {
        // Replaces the Proceed outcome, so the caller prints the reason and the usage instead of
        // running.
        parsed.commandLine = {tool_cli::ParseOutcome::Wrong, error.what(), app.help()};
    }
    return parsed;
}

} // namespace lobby_sim
