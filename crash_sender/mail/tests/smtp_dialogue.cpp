/*
 * Builds scripts for a scripted SMTP server out of per-stage exchanges and runs SendReportMail
 * against that server, collecting what the send posts. conformingExchange gives the server's part
 * for each Stage. scriptEndingAt and conformingScript join these parts with "\n" in Stage order,
 * either cutting the dialogue short at a stage or replacing chosen stages. sendThroughScript
 * writes the script and an empty transcript, starts the server, points the job at its port and
 * hands off to collect. collect runs the send on its own thread, polls the posted status and may
 * request cancellation at a CancelPoint.
 */
#include "smtp_dialogue.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "crash_sender/mail/send_report_mail.h"
#include "crash_sender/mail/send_status.h"

namespace crash_mail::testing {
namespace {

// The bound on a whole send: past it collect requests cancellation and leaves the result empty.
constexpr std::chrono::seconds kRunLimit{30};
constexpr std::chrono::milliseconds kPollPeriod{10};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines accumulate in posting order across calls, while only the latest progress is kept.
void take(SendStatus& status, SendRun& run) {
    auto update = status.TakeStatus();
    run.lines.insert(run.lines.end(), update.lines.begin(), update.lines.end());
    run.progress = update.progress;
}

SendRun collect(const MailJob& job, const std::filesystem::path* transcript,
                const CancelPoint* cancel) {
    SendRun run;
    SendStatus status;
    std::optional<SendResult> result;
    std::atomic<bool> finished{false};
    // The lambda captures by reference, which holds because the thread is joined before collect
    // returns; result is read only after that join.
    std::thread send([&] {
        result = SendReportMail(job, status);
        finished.store(true);
    });
    const auto limit = std::chrono::steady_clock::now() + kRunLimit;
    std::chrono::steady_clock::time_point cancelledAt;
    bool cancelled = false;
    while (!finished.load() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(kPollPeriod);
        take(status, run);
        // Fires at most once, on the first poll where both conditions hold; an empty line or
        // received counts as met. With received "DATA\r\n" and an empty line, it fires on the
        // first poll after the transcript holds DATA.
        if (cancel != nullptr && !cancelled && !finished.load() &&
            (cancel->line.empty() || contains(run.lines, cancel->line)) &&
            (cancel->received.empty() ||
             readFile(*transcript).find(cancel->received) != std::string::npos)) {
            // The delay lets the send settle into its wait, and the take after it records the
            // progress that phase had reached before the request.
            std::this_thread::sleep_for(cancel->delay);
            take(status, run);
            run.progressAtCancel = run.progress;
            cancelledAt = std::chrono::steady_clock::now();
            status.requestCancel();
            cancelled = true;
        }
    }
    // Read before the request below, so that a send ended by that request does not count as
    // finished in time.
    const bool inTime = finished.load();
    // A send past the limit is stopped, so that the thread can be joined.
    status.requestCancel();
    send.join();
    take(status, run);
    if (inTime) {
        run.result = result;
    }
    if (cancelled) {
        // Measured after the join and the last take, so it spans from the request to the end of
        // the send thread.
        run.cancelToEnd = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - cancelledAt);
    }
    return run;
}

} // namespace

// Line ends are written as the two-character escapes rather than raw bytes. The greeting needs no
// read because the server speaks first, and EndOfData uses data where the other stages use read.
std::string conformingExchange(Stage stage) {
    switch (stage) {
    case Stage::Greeting:
        return "send 220 test.example ESMTP ready\\r\\n";
    case Stage::Ehlo:
        return "read\nsend 250-test.example greets CrashSender\\r\\n250 AUTH LOGIN\\r\\n";
    case Stage::Auth:
        return "read\nsend 334 VXNlcm5hbWU6\\r\\n";
    case Stage::User:
        return "read\nsend 334 UGFzc3dvcmQ6\\r\\n";
    case Stage::Password:
        return "read\nsend 235 2.7.0 Authentication successful\\r\\n";
    case Stage::MailFrom:
        return "read\nsend 250 2.1.0 Sender OK\\r\\n";
    case Stage::RcptTo:
        return "read\nsend 250 2.1.5 Recipient OK\\r\\n";
    case Stage::Data:
        return "read\nsend 354 End data with <CR><LF>.<CR><LF>\\r\\n";
    case Stage::EndOfData:
        return "data\nsend 250 2.0.0 Queued\\r\\n";
    case Stage::Quit:
        return "read\nsend 221 2.0.0 Bye\\r\\n";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Relies on the enumerators being consecutive from zero. For example, scriptEndingAt(Stage::Auth,
// "read\nhang") gives the Greeting and Ehlo exchanges, each followed by "\n", and then
// "read\nhang\n".
std::string scriptEndingAt(Stage stage, const std::string& ending) {
    std::string script;
    for (int s = 0; s < static_cast<int>(stage); ++s) {
        script += conformingExchange(static_cast<Stage>(s)) + "\n";
    }
    return script + ending + "\n";
}

// An empty replacement drops its stage: mapping Auth, User and Password to "" gives a dialogue
// without authentication.
std::string conformingScript(const std::map<Stage, std::string>& replaced) {
    std::string script;
    for (int s = 0; s <= static_cast<int>(Stage::Quit); ++s) {
        const auto stage = static_cast<Stage>(s);
        const auto found = replaced.find(stage);
        const std::string exchange =
            found == replaced.end() ? conformingExchange(stage) : found->second;
        if (!exchange.empty()) {
            script += exchange + "\n";
        }
    }
    return script;
}

SendRun sendThroughScript(const std::filesystem::path& folder, const std::string& script,
                          MailJob job, const CancelPoint* cancel) {
    const auto scriptPath = folder / "script.txt";
    const auto transcriptPath = folder / "transcript.bin";
    writeFile(scriptPath, script);
    // Emptied so that the received check in collect sees only this run's bytes.
    writeFile(transcriptPath, "");
    PythonServer server("scripted_smtp_server.py", {scriptPath.string(), transcriptPath.string()});
    // A port of 0 means no server to talk to; the default SendRun has no result and a progress of
    // -1.
    if (server.port() == 0) {
        return {};
    }
    job.port = server.port();
    SendRun run = collect(job, &transcriptPath, cancel);
    // The server ends once the client has closed and it has written all it read;
    // a hanging one is stopped when `server` goes.
    if (script.find("hang") == std::string::npos) {
        server.waitExit(std::chrono::seconds(3));
    }
    run.transcript = readFile(transcriptPath);
    return run;
}

// Passes no transcript and no cancel point, so the transcript stays empty; it suits sends that end
// before any dialogue.
SendRun sendJob(const MailJob& job) {
    return collect(job, nullptr, nullptr);
}

} // namespace crash_mail::testing
