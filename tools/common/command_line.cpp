/*
 * Parses the tools' CLI11 command lines and refuses wrong ones in one shared form. parse turns
 * arguments into a ParsedCommandLine and catches CLI11's help request and parse errors instead of
 * letting them escape. answer prints that result and picks the exit code, and parseOrAnswer joins
 * the two for main(). refuse gives the same answer for problems found after a successful parse,
 * and wholeNumber and addNumber refuse numeric options through CLI::ValidationError, which parse
 * catches as a ParseError.
 */
#include "command_line.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace tool_cli {

void describe(CLI::App& app, const std::string& description, const std::string& footer) {
    app.description(description);
    app.footer(footer);
    app.get_formatter()->label("Usage", "usage");
    app.get_formatter()->column_width(24);
}

ParsedCommandLine parse(CLI::App& app, std::span<char* const> args) {
    ParsedCommandLine parsed;
    // With no arguments at all the outcome is Wrong with an empty problem, so answer prints the
    // usage alone.
    if (args.empty()) {
        parsed.outcome = ParseOutcome::Wrong;
        parsed.usage = app.help();
        return parsed;
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        parsed.outcome = ParseOutcome::Help;
    } catch (const CLI::ParseError& error) {
        parsed.outcome = ParseOutcome::Wrong;
        parsed.problem = error.what();
        // CLI11 says only that a subcommand is required when the word in its
        // place is none of them.
        const auto left = app.remaining();
        // This applies only to an app that needs a subcommand and got none: the first word CLI11
        // left unmatched is taken as the mistyped subcommand name.
        if (app.get_require_subcommand_min() > 0 && app.get_subcommands().empty() &&
            !left.empty()) {
            parsed.problem = "unknown subcommand '" + left.front() + "'";
        }
    }
    if (parsed.outcome != ParseOutcome::Proceed) {
        // Delegates to the subcommand that was named, if any.
        parsed.usage = app.help();
    }
    return parsed;
}

int answer(std::string_view program, const ParsedCommandLine& parsed) {
    if (parsed.outcome == ParseOutcome::Help) {
        std::fputs(parsed.usage.c_str(), stdout);
        return 0;
    }
    if (!parsed.problem.empty()) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                     parsed.problem.c_str());
    }
    std::fputs(parsed.usage.c_str(), stderr);
    return kExitUsage;
}

int parseOrAnswer(CLI::App& app, int argc, char** argv) {
    const auto parsed =
        parse(app, std::span<char* const>(argv + 1, argc > 0 ? std::size_t(argc - 1) : 0));
    return parsed.outcome == ParseOutcome::Proceed ? -1 : answer(app.get_name(), parsed);
}

int refuse(const CLI::App& app, std::string_view problem) {
    // A subcommand's usage names the program and the subcommands above it.
    std::string above;
    const CLI::App* root = &app;
    // Walks up to the top app while building the chain of names above app. For subcommand b of a
    // under program p, above becomes "p a" and root ends at p.
    for (; root->get_parent() != nullptr; root = root->get_parent()) {
        above = root->get_parent()->get_name() + (above.empty() ? "" : " " + above);
    }
    return answer(root->get_name(), {ParseOutcome::Wrong, std::string(problem), app.help(above)});
}

long wholeNumber(const std::string& name, const std::string& text, long low, long high,
                 const std::string& what) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text that is not a number, or that has anything after the digits, gets the whole-number
    // message: "12x" and "+5" both fail here.
    if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
        throw CLI::ValidationError(name + " takes a whole number, not '" + text + "'");
    }
    // result_out_of_range from from_chars also lands here, so a digit string too long for a long
    // is refused as out of range rather than as not a number.
    if (error != std::errc() || value < low || value > high) {
        throw CLI::ValidationError(name + " takes " + what + " from " + std::to_string(low) +
                                   " to " + std::to_string(high) + ", not '" + text + "'");
    }
    return value;
}

CLI::Option* addNumber(CLI::App& app, const std::string& name, long& value, long low, long high,
                       const std::string& help, const std::string& what) {
    return app
        .add_option_function<std::string>(
            name,
            [&value, name, low, high, what](const std::string& text) {
                // Runs while CLI11 parses, so a bad value throws into parse and comes back as its
                // Wrong outcome. value must outlive the parse, since the lambda holds it by
                // reference.
                value = wholeNumber(name, text, low, high, what);
            },
            help)
        ->type_name("N");
}

} // namespace tool_cli
