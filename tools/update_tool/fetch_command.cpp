// update-tool fetch URL FILE: one download as a task's entry would make it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "command_line.h"
#include "commands.h"
#include "platform/termination_signals.h"
#include "progress_printer.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/download/download_retries.h"
#include "update/engine/download/download_target.h"
#include "update/engine/download/http_download.h"
#include "update/engine/lists/expected_body.h"

namespace update_tool {

namespace {

// Filled by the options registered in addFetch while the command line is parsed, then read by
// runFetch.
struct FetchArguments {
    std::string url;
    std::string file;
    // Left false, runFetch discards any bytes a failed fetch kept before downloading.
    bool resume = false;
    // A non-empty value must parse as a SHA-256 in hex, or runFetch refuses the command line.
    std::string sha256; // empty: any body
    // Must be 0 or more; 0 makes every retry immediate.
    double retryWaitSeconds = 1.0;
};

// The waits before the retries: the engine's 1, 4 and 16 s scaled so that the
// first is `seconds`.
update::DownloadRetryDelays retryDelays(double seconds) {
    // Starts from the engine's default delays, so only their scale changes, never their number or
    // ratios.
    update::DownloadRetryDelays delays;
    // For --retry-wait 0.5 the first default of 1 s gives a scale of 0.5, so the waits become 500,
    // 2000 and 8000 ms.
    const double scale = seconds / std::chrono::duration<double>(delays.before.front()).count();
    for (std::chrono::milliseconds& delay : delays.before) {
        // The cast truncates to whole milliseconds: with a scale of 0.0004 the waits come out as
        // 0, 1 and 6 ms.
        delay = std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
            static_cast<double>(delay.count()) * scale));
    }
    return delays;
}

// All checks that refuse the command line run before any side effect, so a refusal neither creates
// folders nor drops kept bytes.
int runFetch(const CLI::App& command, const FetchArguments& arguments) {
    namespace fs = std::filesystem;
    // FILE's folder plays Update's directory, its name the entry's local name.
    const fs::path file = fs::absolute(arguments.file).lexically_normal();
    if (!file.has_filename()) {
        return tool_cli::refuse(command, "'" + arguments.file + "' does not name a file");
    }
    update::ExpectedBody expected;
    if (!arguments.sha256.empty()) {
        expected.sha256 = update::sha256FromHex(arguments.sha256);
        if (!expected.sha256) {
            // An empty optional from sha256FromHex means the text did not parse.
            return tool_cli::refuse(command, "--sha256 takes 64 lower-case hex digits");
        }
    }
    if (arguments.retryWaitSeconds < 0) {
        return tool_cli::refuse(command, "--retry-wait takes a number of seconds, 0 or more");
    }
    // This setting is process-wide and takes effect for the downloadListedFile call below.
    update::setDownloadRetryDelays(retryDelays(arguments.retryWaitSeconds));
    // Update's directory always exists; FILE's folder may not yet.
    std::error_code error;
    // The error_code overload does not throw; an existing folder is left as it is.
    fs::create_directories(file.parent_path(), error);
    // The entry's local name, FILE's file name, is resolved in this folder.
    update::setAppPath(file.parent_path());
    if (!arguments.resume) {
        // Drops the .NAME.part-kept bytes of an earlier failed fetch so that the download starts
        // from zero.
        update::DownloadTarget::discardKept(file.string());
    }

    update::sUpdateStruct record;
    record.nListIndex = 0;
    // Ctrl-C and SIGTERM cancel the download as a task's cancel does, so that no
    // partial file is left where FILE belongs. Taken before the printer's thread
    // (and curl's) exist.
    const platform::TerminationSignals signals([&record](int) { record.bCancel = true; });
    // The second argument says whether standard error is a terminal.
    ProgressPrinter printer(record, ::isatty(STDERR_FILENO) == 1);
    printer.start();
    std::string localPath;
    const auto started = std::chrono::steady_clock::now();
    const int result =
        update::downloadListedFile(arguments.url, file.filename().c_str(), localPath, &record,
                                   update::DownloadReporting::Row, expected);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    // Stopped before the summary or cancel line is written, so the printer's output does not
    // interleave with it.
    printer.stop();
    // Any non-zero result exits 1; the "cancelled" line appears only when a signal set bCancel.
    if (result != 0) {
        if (record.bCancel) {
            std::fputs("update-tool fetch: cancelled\n", stderr);
        }
        return 1;
    }
    // If the size cannot be read, the summary reports 0 bytes and 0 KB/s instead of failing.
    const std::uintmax_t bytes = fs::file_size(localPath, error);
    const double seconds = elapsed.count();
    // Example: 2097152 bytes in 4 s print as 512.0 KB/s average.
    std::fprintf(stderr, "saved %s: %ju bytes in %.3f s, %.1f KB/s average\n", localPath.c_str(),
                 error ? std::uintmax_t{0} : bytes, seconds,
                 seconds > 0 && !error ? static_cast<double>(bytes) / 1024.0 / seconds : 0.0);
    return 0;
}

} // namespace

CommandWork addFetch(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("fetch", "download one file with progress");
    command->footer("Downloads into a hidden .NAME.part-XXXXXX beside FILE, renamed to FILE when\n"
                    "complete; a failed or cancelled (Ctrl-C) download leaves FILE as it was.\n"
                    "A dropped connection, a time-out or a 5xx answer is retried 3 times (after\n"
                    "about 1, 4 and 16 s), each try continuing where the last stopped when the\n"
                    "server allows ranges. Bytes of a download that failed so stay beside FILE\n"
                    "(.NAME.part-kept) for --resume; without it they are dropped.\n"
                    "Progress on standard error; the last line tells the size, the time and\n"
                    "the average speed. Exit status: 0 saved, 1 failed, 2 wrong command line.\n");
    // Shared by the option bindings and the returned work, so the values parsed later are still
    // alive when the work runs after addFetch has returned.
    auto arguments = std::make_shared<FetchArguments>();
    command->add_option("URL", arguments->url, "the file's address (http, https)")->required();
    command->add_option("FILE", arguments->file, "where it goes; its folder is made if missing")
        ->required();
    command->add_flag("--resume", arguments->resume,
                      "continue the bytes a failed fetch of URL into FILE kept");
    command->add_option("--sha256", arguments->sha256,
                        "the body's SHA-256 (64 lower-case hex digits); another body fails "
                        "and leaves FILE as it was");
    // The parser accepts negative numbers; runFetch refuses them.
    command->add_option("--retry-wait", arguments->retryWaitSeconds,
                        "seconds before the first retry (later ones wait 4 and 16 times as "
                        "long); default 1");
    // `command` belongs to `tool`; runFetch needs it so that a refusal can show this subcommand's
    // usage.
    return [command, arguments] { return runFetch(*command, *arguments); };
}

} // namespace update_tool
