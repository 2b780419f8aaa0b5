// crash-mail: sends a crash report as the crash sender does, without its windows.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "command_line.h"
#include "crash_sender/mail/mail_job.h"
#include "crash_sender/report_cleanup.h"
#include "crash_sender/report_inputs.h"
#include "crash_sender/send_supervisor.h"
#include "platform/termination_signals.h"

namespace {

constexpr std::chrono::milliseconds kPollPeriod{50};
constexpr int kExitSent = 0;
constexpr int kExitFailed = 1;

constexpr const char* kDescription =
    "Mails the crash report file through an SMTP server as the crash reporter does,\n"
    "printing each status line on standard output.";

constexpr const char* kFooter =
    "The one argument holds seven fields separated by '#': sender, recipient, report\n"
    "file, delete flag, server (HOST or HOST:PORT), user name and password. Options\n"
    "may stand before or after it; '--' ends the options.\n"
    "STARTTLS is used when the server offers it, TLS from the start on port 465, and\n"
    "the server's certificate must pass the system's authorities (SSL_CERT_FILE).\n"
    "The login (AUTH PLAIN or LOGIN) goes only inside TLS: a server that offers no\n"
    "STARTTLS fails the send before it, unless --allow-plaintext-login is given.\n"
    "LumCrashSender takes LOBBY_CRASH_ALLOW_PLAINTEXT_LOGIN=1 in its environment for\n"
    "the same. A message larger than the server's announced SIZE is not sent.\n"
    "It writes no file. With a delete flag above 0 it deletes the report file, and\n"
    "then its folder when that is empty, after a successful send.\n"
    "Exit status: 0 sent, 1 not sent, 2 wrong command line. Ctrl-C cancels.\n";

// What the command line asks for.
struct Options {
    std::string description;
    long port = crash_mail::kSmtpPort;
    bool allowPlaintextLogin = false;
    std::string fields;
};

// Prints the lines posted since the last call. Returns the final marker when it was
// among them, StatusMarker::kNone otherwise.
crash_mail::StatusMarker printLines(crash_mail::SendStatus& status) {
    const auto update = status.TakeStatus();
    for (const auto& line : update.lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    const auto last =
        std::find_if(update.markers.begin(), update.markers.end(), crash_sender::isFinalMarker);
    return last == update.markers.end() ? crash_mail::StatusMarker::kNone : *last;
}

// Sends through the supervisor as the progress dialog does, showing the lines as
// they come until the final marker. True when the mail was sent.
bool sendAndShow(std::shared_ptr<const crash_mail::MailJob> job,
                 const std::shared_ptr<crash_mail::SendStatus>& status) {
    crash_sender::StartSendSupervisor(std::move(job), status);
    // The marker, not the result: the supervisor sets the result only after posting it.
    auto verdict = crash_mail::StatusMarker::kNone;
    while ((verdict = printLines(*status)) == crash_mail::StatusMarker::kNone) {
        std::this_thread::sleep_for(kPollPeriod);
    }
    return verdict == crash_mail::StatusMarker::kSuccess;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "crash-mail"};
    tool_cli::describe(app, kDescription, kFooter);
    Options options;
    app.add_option("--description", options.description,
                   "the mail's text (default: the report's file name)")
        ->type_name("TEXT");
    tool_cli::addNumber(app, "--port", options.port, 1, 65535,
                        "the port when the server field names none (default: 25)", "a TCP port");
    app.add_flag("--allow-plaintext-login", options.allowPlaintextLogin,
                 "send the login in clear where the server offers no TLS");
    app.add_option("FIELDS", options.fields, "'from#to#report#delete#server#user#password'")
        ->required();
    if (const int code = tool_cli::parseOrAnswer(app, argc, argv); code >= 0) {
        return code;
    }
    crash_sender::ReportInputs inputs;
    if (!crash_sender::acceptCommandLine(inputs, options.fields)) {
        return tool_cli::refuse(app, "the report needs " +
                                         std::to_string(crash_sender::kCommandFieldCount) +
                                         " non-empty fields separated by '#'");
    }
    auto job = std::make_shared<crash_mail::MailJob>(
        crash_sender::FillMailJob(inputs, options.description));
    job->port = static_cast<std::uint16_t>(options.port);
    job->allowPlaintextLogin = options.allowPlaintextLogin;

    const auto status = std::make_shared<crash_mail::SendStatus>();
    // Ctrl-C cancels as the progress dialog's cancel button does. The callbacks run
    // one after another on the signal thread, so the marker is posted once.
    const platform::TerminationSignals signals([status](int) {
        if (!status->cancelRequested()) {
            status->PostMarker(crash_mail::StatusMarker::kCancelled, 0, true);
            status->requestCancel();
        }
    });
    if (!sendAndShow(job, status)) {
        return kExitFailed;
    }
    crash_sender::DeleteAttachments(inputs, *job);
    return kExitSent;
}
