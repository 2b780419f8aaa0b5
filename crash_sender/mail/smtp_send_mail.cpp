#include "smtp_send_mail.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "attachment_reader.h"
#include "base64.h"
#include "mail_message.h"
#include "message_size.h"
#include "server_address.h"
#include "smtp_command.h"
#include "smtp_extensions.h"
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
    SendResult run(const MailJob& job, const std::string& text, bool implicitTls) {
        if (implicitTls && !secure()) {
            return SendResult::kFailed;
        }
        if (!greeted() || !introduce()) {
            return SendResult::kFailed;
        }
        // Made before the login, so that a message over the server's limit costs
        // neither the login nor the upload.
        const std::string boundary = mimeBoundary(text);
        const std::string header = headerUnit(job, boundary);
        const std::string textPart = textPartUnit(text, boundary);
        std::string sizeParameter;
        if (m_offered.size) {
            const std::uint64_t size = messageSize(header, textPart, job.attachments, boundary);
            if (m_offered.sizeLimit != 0 && size > m_offered.sizeLimit) {
                post(messageTooLargeLine(size, m_offered.sizeLimit), 0);
                return SendResult::kFailed;
            }
            sizeParameter = " SIZE=" + std::to_string(size);
        }
        if (!job.user.empty() && !logIn(job)) {
            return SendResult::kFailed;
        }
        post(kSendingEnvelope, 1);
        if (!command("MAIL FROM:" + envelopeAddress(job.from) + sizeParameter + "\r\n", kOk) ||
            !command("RCPT TO:" + envelopeAddress(job.to) + "\r\n", kOk)) {
            return SendResult::kFailed;
        }
        post(kSendingHeader, 1);
        if (!command("DATA\r\n", kStartMailInput) || !unit(header)) {
            return SendResult::kFailed;
        }
        post(kSendingText, 15);
        if (!unit(textPart)) {
            return SendResult::kFailed;
        }
        post(kSendingAttachments, 15);
        m_status.PostMarker(StatusMarker::kSendingAttachments, 16, true);
        for (const auto& path : job.attachments) {
            if (!attachment(path, boundary)) {
                return SendResult::kFailed;
            }
        }
        if (!unit(closingUnit(boundary)) || !command("\r\n.\r\n", kOk)) {
            return SendResult::kFailed;
        }
        post(kDataAccepted, 30);
        if (!command("QUIT \r\n", kClosing)) {
            return SendResult::kFailed;
        }
        post(kMailComplete, 50);
        return SendResult::kSent;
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

    // RFC 4954 allows AUTH only after EHLO; a server that refuses EHLO gets HELO and
    // is taken to offer nothing. A server that offers STARTTLS gets nothing more in
    // plain text: if TLS cannot be started, the send fails.
    bool introduce() {
        post(kGreeting, 1);
        const int code = SmtpCommand(m_connection, "EHLO CrashSender\r\n", &m_reply);
        if (code == kOk) {
            m_offered = parseEhloReply(m_reply);
            if (m_connection.tlsActive() || !m_offered.startTls) {
                return true;
            }
            // RFC 3207 4.2: what the server said before TLS is forgotten.
            m_offered = {};
            if (!command("STARTTLS\r\n", kServiceReady) || !secure() ||
                !command("EHLO CrashSender\r\n", kOk)) {
                return false;
            }
            m_offered = parseEhloReply(m_reply);
            return true;
        }
        if (isRefusal(code)) {
            return command("HELO CrashSender\r\n", kOk);
        }
        replyFailed();
        return false;
    }

    // Only inside TLS, unless the job allows the login in clear: without TLS nothing
    // shows that the server's reply was not changed on its way, STARTTLS taken out.
    // LOGIN first, as servers have always been asked; PLAIN where LOGIN is not
    // offered.
    bool logIn(const MailJob& job) {
        if (!m_connection.tlsActive() && !job.allowPlaintextLogin) {
            post(kPlaintextLoginRefused, 0);
            return false;
        }
        post(kAuthenticating, 1);
        if (m_offered.authPlain && !m_offered.authLogin) {
            // RFC 4616: no authorisation identity, the user name, the password.
            const std::string credentials = '\0' + job.user + '\0' + job.password;
            return command("AUTH PLAIN " + base64Line(credentials), kAuthSucceeded);
        }
        return command("AUTH LOGIN\r\n", kAuthChallenge) &&
               command(base64Line(job.user), kAuthChallenge) &&
               command(base64Line(job.password), kAuthSucceeded);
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
    std::string m_reply;      // the reply of the latest command, shown when a step fails
    SmtpExtensions m_offered; // what the latest accepted EHLO reply offered
};

} // namespace

SendResult SmtpSendMail(const MailJob& job, SendStatus& status) {
    const std::string text = prepareBody(job.body);
    for (const auto& path : job.attachments) {
        struct stat entry {};
        if (::stat(path.c_str(), &entry) != 0) {
            status.PostStatus(attachmentMissingLine(path), 1, true);
            return SendResult::kFailed;
        }
        // A FIFO would block the read in the middle of DATA, for ever; a folder or
        // a file without permission would fail there. Both are known now.
        if (!S_ISREG(entry.st_mode) || ::access(path.c_str(), R_OK) != 0) {
            status.PostStatus(attachmentNotAFileLine(path), 1, true);
            return SendResult::kFailed;
        }
    }
    const auto server = parseServerAddress(job.server, job.port);
    if (!server) {
        status.PostStatus(badServerLine(job.server), 1, true);
        return SendResult::kFailed;
    }
    status.PostStatus(lookingUpLine(server->host, server->port), 1, true);
    const LookupResult found =
        lookUpCancellable(server->host, server->port, status, job.connectTimeout, job.lookup);
    if (found.outcome == LookupOutcome::Cancelled) {
        return SendResult::kFailed;
    }
    if (found.outcome == LookupOutcome::NotFound) {
        status.PostStatus(kLookupFailed, 1, true);
        return SendResult::kFailed;
    }
    SmtpConnection connection(status, job.replyTimeout);
    SendResult result = SendResult::kFailed;
    if (connection.connect(found.endpoint, job.connectTimeout)) {
        status.PostStatus(kConnected, 5, true);
        result = Dialogue(connection, status, server->host)
                     .run(job, text, server->port == job.implicitTlsPort);
    }
    if (status.cancelRequested()) {
        result = SendResult::kFailed;
    }
    status.PostStatus(endLine(result), 100, false);
    return result;
}

} // namespace crash_mail
