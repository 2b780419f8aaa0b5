#pragma once

#include <span>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

// What the command-line tools share about their command lines: one way to parse,
// one way to answer --help and one way to refuse a wrong command line.
namespace tool_cli {

constexpr int kExitUsage = 2;

enum class ParseOutcome {
    Proceed, // the arguments are sound: the program does its work
    Help,    // --help or -h was given
    Wrong,   // the arguments are wrong (or there are none)
};

struct ParsedCommandLine {
    ParseOutcome outcome = ParseOutcome::Proceed;
    std::string problem; // one line for Wrong; empty when no arguments were given
    std::string usage;   // the usage of the (sub)command in play, for Help and Wrong
};

// Gives `app` what every tool's usage has: `description` above the usage line,
// "usage:" as that line's label, and `footer` below the option list (where the
// tool says what it writes and its exit codes). Subcommands added later take
// the same layout.
void describe(CLI::App& app, const std::string& description, const std::string& footer);

// Parses `args` (without the program's name) into `app`. Prints nothing.
ParsedCommandLine parse(CLI::App& app, std::span<char* const> args);

// Prints what `parsed` calls for and returns the exit code: the usage on standard
// output and 0 for Help; "PROGRAM: problem" and the usage on standard error and
// kExitUsage for Wrong. `parsed.outcome` must not be Proceed.
int answer(std::string_view program, const ParsedCommandLine& parsed);

// Parses main()'s arguments into `app` and answers --help and wrong command
// lines. Returns -1 when the program should go on, else the exit code.
int parseOrAnswer(CLI::App& app, int argc, char** argv);

// For a wrong command line found after parsing (a field too long, a value out
// of place): "PROGRAM: problem" and `app`'s usage on standard error. Returns
// kExitUsage.
int refuse(const CLI::App& app, std::string_view problem);

// Adds the option `name` VALUE, a whole decimal number from `low` to `high`,
// stored into `value`. `what` names the range in the refusal ("a TCP port");
// other text than a whole number is refused as "NAME takes a whole number".
CLI::Option* addNumber(CLI::App& app, const std::string& name, long& value, long low, long high,
                       const std::string& help, const std::string& what = "a whole number");

// Reads `text` as a whole decimal number from `low` to `high`; throws
// CLI::ValidationError naming `name` and `what` otherwise.
long wholeNumber(const std::string& name, const std::string& text, long low, long high,
                 const std::string& what = "a whole number");

} // namespace tool_cli
