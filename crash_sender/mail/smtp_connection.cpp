/*
 * Drives one non-blocking TCP socket through connect, an optional TLS upgrade, whole sends and
 * whole replies. readSome and writeSome hide whether bytes pass through TlsSession or the raw
 * socket, and report WantRead or WantWrite instead of blocking. waitAfter turns those into a
 * sliced poll in waitFor, which ends on readiness, the deadline, a poll error or the cancellation
 * request of the shared SendStatus. m_received carries bytes between receiveReply calls, so a
 * reply split over segments, or two replies in one segment, come out one at a time.
 */
#include "smtp_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/leading_integer.h"

namespace crash_mail {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the cancellation request.
constexpr std::chrono::milliseconds kWaitSlice{100};
// Far more than any real reply (EHLO lists a few hundred bytes); a server that
// sends more is not talking SMTP.
constexpr std::size_t kMaxReplyBytes = 64 * 1024;
constexpr std::size_t kReceiveChunk = 4096;

// "250-SIZE 1000" continues the reply; "250 OK", or a line shorter than four bytes, ends it.
bool isContinuationLine(std::string_view line) {
    return line.size() >= 4 &&
           std::all_of(line.begin(), line.begin() + 3,
                       [](char c) { return c >= '0' && c <= '9'; }) &&
           line[3] == '-';
}

// Strips every trailing CR and LF, so "250 OK\r\n" becomes "250 OK".
std::string withoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

SmtpConnection::SmtpConnection(const SendStatus& status, std::chrono::milliseconds replyTimeout)
    : m_status(status)
    , m_replyTimeout(replyTimeout) {}

SmtpConnection::~SmtpConnection() {
    m_tls.reset(); // it refers to the socket
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

SmtpConnection::WaitResult SmtpConnection::waitFor(short events, Clock::time_point deadline) const {
    for (;;) {
        // The time left is taken afresh on each pass and each poll waits at most one slice: with
        // 250 ms left the polls last 100, 100 and 50 ms, and under a millisecond left truncates to
        // 0 and counts as timed out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return WaitResult::TimedOut;
        }
        pollfd entry{m_fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
        if (ready > 0) {
            // Errors and hang-ups are left to the following call, which reports them.
            return WaitResult::Ready;
        }
        // An interrupted poll is not a failure; it falls through to the cancellation test and
        // polls again.
        if (ready < 0 && errno != EINTR) {
            return WaitResult::Failed;
        }
        // Looked at only after a slice passed in vain, so that a connection or a reply
        // that is already there is never thrown away.
        if (m_status.cancelRequested()) {
            return WaitResult::Cancelled;
        }
    }
}

SmtpConnection::WaitResult SmtpConnection::waitAfter(IoStatus io,
                                                     Clock::time_point deadline) const {
    switch (io) {
    case IoStatus::WantRead:
        return waitFor(POLLIN, deadline);
    case IoStatus::WantWrite:
        return waitFor(POLLOUT, deadline);
    default:
        return WaitResult::Failed;
    }
}

IoResult SmtpConnection::readSome(char* buffer, std::size_t size) {
    if (m_tls) {
        return m_tls->read(buffer, size);
    }
    const ssize_t got = ::recv(m_fd, buffer, size, 0);
    if (got > 0) {
        return {IoStatus::Done, static_cast<std::size_t>(got)};
    }
    if (got == 0) {
        return {IoStatus::Closed, 0};
    }
    // No data yet on the non-blocking socket becomes WantRead, so the caller polls and repeats the
    // read.
    return {errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? IoStatus::WantRead
                                                                      : IoStatus::Failed,
            0};
}

IoResult SmtpConnection::writeSome(std::string_view bytes) {
    if (m_tls) {
        return m_tls->write(bytes.data(), bytes.size());
    }
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE; a
    // send of 0 bytes counts as Failed.
    const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
        return {IoStatus::Done, static_cast<std::size_t>(sent)};
    }
    return {sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                ? IoStatus::WantWrite
                : IoStatus::Failed,
            0};
}

bool SmtpConnection::connect(const ServerEndpoint& endpoint, std::chrono::milliseconds timeout) {
    // The socket is non-blocking from the start, so connect usually returns EINPROGRESS and the
    // sliced wait below bounds it by `timeout`; on failure m_fd stays open until the destructor
    // closes it.
    m_fd = ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return false;
    }
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) ==
        0) {
        return true;
    }
    if (errno != EINPROGRESS || waitFor(POLLOUT, Clock::now() + timeout) != WaitResult::Ready) {
        return false;
    }
    // Writability only says the attempt finished; SO_ERROR tells whether it succeeded or, for
    // example, was refused.
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SmtpConnection::startTls(const std::string& host, std::string& error) {
    if (!m_received.empty()) {
        error = "the server sent data before the TLS handshake";
        return false;
    }
    m_tls = TlsSession::create(m_fd, host, error);
    if (!m_tls) {
        return false;
    }
    // One deadline covers the whole handshake, however many round trips it takes.
    const auto deadline = Clock::now() + m_replyTimeout;
    for (;;) {
        const IoResult step = m_tls->handshake();
        if (step.status == IoStatus::Done) {
            return true;
        }
        if (step.status == IoStatus::WantRead || step.status == IoStatus::WantWrite) {
            const WaitResult wait = waitAfter(step.status, deadline);
            if (wait == WaitResult::Ready) {
                continue;
            }
            error = wait == WaitResult::TimedOut    ? "the TLS handshake timed out"
                    : wait == WaitResult::Cancelled ? "cancelled"
                                                    : "the TLS handshake failed";
        } else {
            error = step.status == IoStatus::Closed ? "the server closed the connection"
                                                    : m_tls->failureReason();
        }
        return false;
    }
}

bool SmtpConnection::sendAll(std::string_view bytes) {
    // The deadline is renewed after every write that makes progress, so the reply time-out bounds
    // a stall, not the whole send of a large message.
    auto deadline = Clock::now() + m_replyTimeout;
    while (!bytes.empty()) {
        const IoResult sent = writeSome(bytes);
        if (sent.status == IoStatus::Done) {
            bytes.remove_prefix(sent.count);
            deadline = Clock::now() + m_replyTimeout;
        } else if (waitAfter(sent.status, deadline) != WaitResult::Ready) {
            return false;
        }
    }
    return true;
}

SmtpReply SmtpConnection::receiveReply() {
    // Unlike sendAll, this deadline is fixed: the whole reply must arrive within one reply
    // time-out.
    const auto deadline = Clock::now() + m_replyTimeout;
    SmtpReply reply;
    std::size_t scanned = 0; // m_received up to here holds whole continuation lines
    for (;;) {
        for (auto end = m_received.find('\n', scanned); end != std::string::npos;
             end = m_received.find('\n', scanned)) {
            // For "250-A\r\n250 B\r\n" the first line continues and scanned becomes 7; the second
            // ends the reply with code 250 and text "250-A\r\n250 B", and 15 bytes are erased.
            const std::string_view line(m_received.data() + scanned, end - scanned);
            scanned = end + 1;
            if (!isContinuationLine(line)) {
                reply.outcome = ReplyOutcome::Complete;
                reply.code = platform::leadingInteger(line);
                reply.text = withoutLineEnd(std::string_view(m_received).substr(0, scanned));
                m_received.erase(0, scanned);
                return reply;
            }
        }
        // Reached only when no final line was found, so a complete reply is handed out however
        // large the buffer.
        if (m_received.size() > kMaxReplyBytes) {
            reply.outcome = ReplyOutcome::Failed;
            break;
        }
        // Read before waiting: TLS may hold decrypted bytes that poll cannot see.
        char chunk[kReceiveChunk];
        const IoResult got = readSome(chunk, sizeof chunk);
        if (got.status == IoStatus::Done) {
            m_received.append(chunk, got.count);
            continue;
        }
        if (got.status == IoStatus::Closed || got.status == IoStatus::Failed) {
            reply.outcome =
                got.status == IoStatus::Closed ? ReplyOutcome::Closed : ReplyOutcome::Failed;
            break;
        }
        // A TLS read may report WantWrite; waitAfter polls for whichever the status asks.
        const WaitResult wait = waitAfter(got.status, deadline);
        if (wait != WaitResult::Ready) {
            reply.outcome = wait == WaitResult::TimedOut    ? ReplyOutcome::TimedOut
                            : wait == WaitResult::Cancelled ? ReplyOutcome::Cancelled
                                                            : ReplyOutcome::Failed;
            break;
        }
    }
    // On any failure the partial bytes become the reply's text and the buffer is emptied, so
    // nothing half-read reaches a later reply.
    reply.text = withoutLineEnd(m_received);
    m_received.clear();
    return reply;
}

} // namespace crash_mail
