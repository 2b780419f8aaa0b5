// crash-mail: sends a crash report as the crash sender does, without its windows.
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crash_sender/mail/mail_worker.h"
#include "crash_sender/mail/smtp_send_mail.h"
#include "crash_sender/mail/status_text.h"
#include "crash_sender/report_cleanup.h"
#include "crash_sender/report_inputs.h"
#include "platform/termination_signals.h"

namespace {

constexpr std::chrono::milliseconds kPollPeriod{50};
constexpr int kExitSent = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitHelp = 0;

constexpr std::string_view kUsage =
    "usage: crash-mail [--description TEXT] [--port N] [--] "
    "'from#to#report#delete#server#user#password'\n"
    "\n"
    "Mails the crash report file through an SMTP server as the crash reporter does,\n"
    "printing each status line. The one argument holds seven fields separated by '#':\n"
    "sender, recipient, report file, delete flag (a number above 0 deletes the report\n"
    "and its folder after a successful send), server (HOST or HOST:PORT), user name\n"
    "and password. Options may stand before or after it; '--' ends the options.\n"
    "STARTTLS is used when the server offers it, TLS from the start on port 465, and\n"
    "the server's certificate must pass the system's authorities (SSL_CERT_FILE).\n"
    "\n"
    "  --description TEXT  the mail's text (default: the report's file name)\n"
    "  --port N            the port when the server field names none (default: 25)\n"
    "  --help              show this text\n"
    "\n"
    "Exit status: 0 sent, 1 not sent, 2 wrong command line. Ctrl-C cancels.\n";

// What the command line asks for.
struct Options {
    std::string description;
    std::uint16_t port = crash_mail::kSmtpPort;
    std::string fields;
    bool help = false;
};

// Says what was wrong with the command line, then the usage, on standard error.
int refuse(const std::string& problem) {
    std::fprintf(stderr, "crash-mail: %s\n\n", problem.c_str());
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kExitUsage;
}

// A port from 1 to 65535 written in decimal digits only, or 0.
std::uint16_t parsePort(std::string_view text) {
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 65535) {
            return 0;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

void printLines(crash_mail::SendStatus& status) {
    for (const auto& line : status.TakeStatus().lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

// Plays the supervisor's part: starts the worker, shows its lines as they come and
// turns the result into the final marker.
bool sendAndShow(std::shared_ptr<const crash_mail::MailJob> job,
                 const std::shared_ptr<crash_mail::SendStatus>& status) {
    bool sent = false;
    if (crash_mail::StartMailWorker(std::move(job), status) == crash_mail::kWorkerStarted) {
        for (bool finished = false; !finished;) {
            finished = status->waitWorkerFinishedFor(kPollPeriod);
            printLines(*status);
        }
        sent = status->result() == crash_mail::kMailSent;
    }
    status->PostStatus(sent ? crash_mail::kSuccessMarker : crash_mail::kFailureMarker, 0, true);
    status->setResult(sent ? 0 : 1);
    printLines(*status);
    return sent;
}

// Reads `arguments` (without the program's name) into `options`; the problem
// when they are wrong.
std::optional<std::string> parseCommandLine(std::span<char* const> arguments, Options& options) {
    bool fieldsSeen = false;
    bool optionsEnded = false;
    for (std::size_t next = 0; next < arguments.size(); ++next) {
        const std::string_view word = arguments[next];
        const bool isOption = !optionsEnded && word.size() > 1 && word.starts_with('-');
        if (!isOption) {
            if (fieldsSeen) {
                return "unexpected second argument '" + std::string(word) +
                       "'; the seven fields are one argument (quote it)";
            }
            options.fields = word;
            fieldsSeen = true;
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--description" || word == "--port") {
            if (next + 1 == arguments.size()) {
                return std::string(word) + " needs a value";
            }
            const std::string_view value = arguments[++next];
            if (word == "--description") {
                options.description = value;
            } else if ((options.port = parsePort(value)) == 0) {
                return "--port needs a number from 1 to 65535, not '" + std::string(value) + "'";
            }
        } else {
            return "unknown option '" + std::string(word) + "'";
        }
    }
    if (!fieldsSeen && !options.help) {
        return std::string("the seven fields are missing");
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const std::span<char* const> arguments(argv + 1, argc > 0 ? std::size_t(argc - 1) : 0);
    if (const auto problem = parseCommandLine(arguments, options)) {
        return refuse(*problem);
    }
    if (options.help) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return kExitHelp;
    }
    crash_sender::ReportInputs inputs;
    if (!crash_sender::acceptCommandLine(inputs, options.fields)) {
        return refuse("the report needs " + std::to_string(crash_sender::kCommandFieldCount) +
                      " non-empty fields separated by '#'");
    }
    auto job = std::make_shared<crash_mail::MailJob>(
        crash_sender::FillMailJob(inputs, options.description));
    job->port = options.port;

    const auto status = std::make_shared<crash_mail::SendStatus>();
    // Ctrl-C cancels as the progress dialog's cancel button does. The callbacks run
    // one after another on the signal thread, so the marker is posted once.
    const platform::TerminationSignals signals([status](int) {
        if (!status->cancelRequested()) {
            status->PostStatus(crash_mail::kCancelMarker, 0, true);
            status->requestCancel();
        }
    });
    if (!sendAndShow(job, status)) {
        return kExitFailed;
    }
    crash_sender::DeleteAttachments(inputs, *job);
    return kExitSent;
}
