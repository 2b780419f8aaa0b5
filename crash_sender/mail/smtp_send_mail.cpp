#include "smtp_send_mail.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "attachment_reader.h"
#include "base64.h"
#include "mail_message.h"
#include "server_address.h"
#include "smtp_command.h"
#include "status_text.h"

namespace crash_mail {
namespace {

// SMTP reply codes the dialogue waits for.
constexpr int kServiceReady = 220;
constexpr int kOk = 250;
constexpr int kClosing = 221;
constexpr int kAuthSucceeded = 235;
constexpr int kAuthChallenge = 334;
constexpr int kStartMailInput = 354;

bool isRefusal(int code) {
    return code >= 500 && code <= 599;
}

// Whether an EHLO reply lists the STARTTLS extension (RFC 3207) on one of its lines.
bool offersStartTls(std::string_view reply) {
    constexpr std::string_view kKeyword = "STARTTLS";
    while (!reply.empty()) {
        const auto end = std::min(reply.find('\n'), reply.size());
        std::string_view line = reply.substr(0, end);
        reply.remove_prefix(std::min(end + 1, reply.size()));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.size() == 4 + kKeyword.size() &&
            std::equal(kKeyword.begin(), kKeyword.end(), line.begin() + 4, [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            })) {
            return true;
        }
    }
    return false;
}

// One SMTP dialogue after the connection is made. A step that fails posts the
// server's reply (the "reply failure" of the status lines) and ends the dialogue.
class Dialogue {
public:
    // `host` is the name the server's certificate must carry.
    Dialogue(SmtpConnection& connection, SendStatus& status, std::string host)
        : m_connection(connection)
        , m_status(status)
        , m_host(std::move(host)) {}

    // With `implicitTls` the connection speaks TLS from its first byte.
    int run(const MailJob& job, const std::string& text, bool implicitTls) {
        if (implicitTls && !secure()) {
            return kMailFailed;
        }
        if (!greeted() || !introduce()) {
            return kMailFailed;
        }
        if (!job.user.empty()) {
            post(kAuthenticating, 1);
            if (!command("AUTH LOGIN\r\n", kAuthChallenge) ||
                !command(base64Line(job.user), kAuthChallenge) ||
                !command(base64Line(job.password), kAuthSucceeded)) {
                return kMailFailed;
            }
        }
        post(kSendingEnvelope, 1);
        if (!command("MAIL FROM:" + envelopeAddress(job.from) + "\r\n", kOk) ||
            !command("RCPT TO:" + envelopeAddress(job.to) + "\r\n", kOk)) {
            return kMailFailed;
        }
        post(kSendingHeader, 1);
        const std::string boundary = mimeBoundary(text);
        if (!command("DATA\r\n", kStartMailInput) || !unit(headerUnit(job, boundary))) {
            return kMailFailed;
        }
        post(kSendingText, 15);
        if (!unit(textPartUnit(text, boundary))) {
            return kMailFailed;
        }
        post(kSendingAttachments, 15);
        m_status.PostMarker(StatusMarker::kSendingAttachments, 16, true);
        for (const auto& path : job.attachments) {
            if (!attachment(path, boundary)) {
                return kMailFailed;
            }
        }
        if (!unit(closingUnit(boundary)) || !command("\r\n.\r\n", kOk)) {
            return kMailFailed;
        }
        post(kDataAccepted, 30);
        if (!command("QUIT \r\n", kClosing)) {
            return kMailFailed;
        }
        post(kMailComplete, 50);
        return kMailSent;
    }

private:
    void post(std::string_view line, int amount) { m_status.PostStatus(line, amount, true); }

    bool greeted() {
        if (m_connection.cancelRequested()) {
            return false;
        }
        const SmtpReply greeting = m_connection.receiveReply();
        if (greeting.outcome == ReplyOutcome::Failed ||
            greeting.outcome == ReplyOutcome::TimedOut) {
            post(greetingFailedLine(-1), 1);
            return false;
        }
        return greeting.outcome == ReplyOutcome::Complete && greeting.code == kServiceReady;
    }

    // RFC 4954 allows AUTH only after EHLO; a server that refuses EHLO gets HELO.
    // A server that offers STARTTLS gets nothing more in plain text: if TLS cannot be
    // started, the send fails.
    bool introduce() {
        post(kGreeting, 1);
        const int code = SmtpCommand(m_connection, "EHLO CrashSender\r\n", &m_reply);
        if (code == kOk) {
            if (m_connection.tlsActive() || !offersStartTls(m_reply)) {
                return true;
            }
            // RFC 3207 4.2: what the server said before TLS is forgotten.
            return command("STARTTLS\r\n", kServiceReady) && secure() &&
                   command("EHLO CrashSender\r\n", kOk);
        }
        if (isRefusal(code)) {
            return command("HELO CrashSender\r\n", kOk);
        }
        replyFailed();
        return false;
    }

    bool command(std::string_view text, int expected) {
        if (SmtpCommand(m_connection, text, &m_reply) == expected) {
            return true;
        }
        replyFailed();
        return false;
    }

    void replyFailed() { post(serverReplyLine(m_reply), 0); }

    bool secure() {
        post(kStartingTls, 0);
        std::string error;
        if (m_connection.startTls(m_host, error)) {
            return true;
        }
        if (!m_connection.cancelRequested()) {
            post(tlsFailedLine(error), 0);
        }
        return false;
    }

    bool unit(std::string_view text) {
        return SmtpCommand(m_connection, text, nullptr) == static_cast<int>(text.size());
    }

    bool attachment(const std::string& path, std::string_view boundary) {
        if (!unit(attachmentHeaderUnit(path, boundary))) {
            return false;
        }
        const FileReadResult read =
            ReadFileBase64(path, [this](std::string_view piece) { return unit(piece); });
        if (read == FileReadResult::Encoded) {
            return true;
        }
        if (read != FileReadResult::Refused) {
            post(attachmentUnreadableLine(path), 1);
        }
        return false;
    }

    static std::string base64Line(std::string_view text) {
        return Base64Encode(text.data(), text.size()) + "\r\n";
    }

    SmtpConnection& m_connection;
    SendStatus& m_status;
    const std::string m_host;
    std::string m_reply; // the reply of the latest command, shown when a step fails
};

} // namespace

int SmtpSendMail(const MailJob& job, SendStatus& status) {
    const std::string text = prepareBody(job.body);
    for (const auto& path : job.attachments) {
        struct stat entry {};
        if (::stat(path.c_str(), &entry) != 0) {
            status.PostStatus(attachmentMissingLine(path), 1, true);
            return kMailFailed;
        }
        // A FIFO would block the read in the middle of DATA, for ever; a folder or
        // a file without permission would fail there. Both are known now.
        if (!S_ISREG(entry.st_mode) || ::access(path.c_str(), R_OK) != 0) {
            status.PostStatus(attachmentNotAFileLine(path), 1, true);
            return kMailFailed;
        }
    }
    const auto server = parseServerAddress(job.server, job.port);
    if (!server) {
        status.PostStatus(badServerLine(job.server), 1, true);
        return kMailFailed;
    }
    status.PostStatus(lookingUpLine(server->host, server->port), 1, true);
    const LookupResult found =
        lookUpCancellable(server->host, server->port, status, job.connectTimeout, job.lookup);
    if (found.outcome == LookupOutcome::Cancelled) {
        return kMailFailed;
    }
    if (found.outcome == LookupOutcome::NotFound) {
        status.PostStatus(kLookupFailed, 1, true);
        return kMailFailed;
    }
    SmtpConnection connection(status, job.replyTimeout);
    int result = kMailFailed;
    if (connection.connect(found.endpoint, job.connectTimeout)) {
        status.PostStatus(kConnected, 5, true);
        result = Dialogue(connection, status, server->host)
                     .run(job, text, server->port == job.implicitTlsPort);
    }
    if (status.cancelRequested()) {
        result = kMailFailed;
    }
    status.PostStatus(endLine(result), 100, false);
    return result;
}

} // namespace crash_mail
