// crash-mail: sends a crash report as the crash sender does, without its windows.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "command_line.h"
#include "crash_sender/mail/mail_job.h"
#include "crash_sender/report_inputs.h"
#include "crash_sender/session/send_session.h"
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

// Prints the lines posted since the last call. Returns the result once the end
// was among them.
std::optional<crash_mail::SendResult> printLines(crash_sender::SendSession& session) {
    const auto update = session.takeStatus();
    for (const auto& line : update.lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return update.result;
}

// Shows the session's lines as they come until its end. True when the mail was sent.
bool showUntilEnd(crash_sender::SendSession& session) {
    std::optional<crash_mail::SendResult> result;
    while (!(result = printLines(session))) {
        std::this_thread::sleep_for(kPollPeriod);
    }
    return *result == crash_mail::SendResult::kSent;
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
    auto job = crash_sender::FillMailJob(inputs, options.description);
    job.port = static_cast<std::uint16_t>(options.port);
    job.allowPlaintextLogin = options.allowPlaintextLogin;

    // The session deletes the report after a successful send, with the delete flag.
    crash_sender::SendSession session(std::move(inputs), std::move(job));
    // Ctrl-C cancels as the progress dialog's cancel button does, from the signal
    // thread. Made after the session, so that it goes first.
    const platform::TerminationSignals signals([&session](int) { session.cancel(); });
    session.start();
    return showUntilEnd(session) ? kExitSent : kExitFailed;
}
