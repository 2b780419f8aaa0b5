/*
 * Connects to the lobby client over loopback and runs a receive thread that cuts the stream into
 * records for the sink. When the connection ends, the thread reconnects after a pause. SendReport
 * writes reports on the same socket from the UI thread. m_mutex guards the socket number and the
 * stopped flag. stop() shuts the socket down to wake the thread, joins the thread, and only then
 * closes the socket.
 */
#include "socket32.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/debug_trace.h"
#include "update/engine/link/simple_socket.h"

namespace update {
namespace {

constexpr std::size_t kReceiveBufferSize = 10240;

constexpr const char* kThreadFailedTrace = "qel: update.exe  线程失败.";
constexpr const char* kReceiveFailedTrace = "qel: SimpleSocket->Receive(..) 错误，可能断线.";

} // namespace

// If the library does not start, m_configured stays false and Start refuses; the port is read only
// after success.
CSocket32::CSocket32(SocketLibrary& library, const std::string& configFile) {
    if (!library.start()) {
        return;
    }
    m_configured = true;
    m_nPort = readLobbyPort(configFile);
}

CSocket32::~CSocket32() {
    stop();
}

// A failed socket() installs -1, so the next recv fails and the loop retries after its pause.
void CSocket32::SetClientSimpleSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    platform::debugTrace("dorp123: update SetClientSimpleSocket port no  " +
                         std::to_string(m_nPort));
    if (fd >= 0) {
        // Bounds the connect as well as every send.
        const timeval timeout{static_cast<time_t>(kSendTimeout.count()), 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    }
    {
        std::lock_guard lock(m_mutex);
        // Once stopped, no new socket is installed, since stop() has already closed the last one.
        if (m_stopped) {
            if (fd >= 0) {
                ::close(fd);
            }
            return;
        }
        // On a reconnect the caller is the receive thread itself, so the old number is no longer
        // in use.
        if (m_socket >= 0) {
            ::close(m_socket);
        }
        // Installed before connecting, so that stop() can end a connect that hangs.
        m_socket = fd;
    }
    if (fd >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_nPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // A connection that timed out may still be made later; without the
            // shutdown the receive loop would wait for it instead of retrying.
            ::shutdown(fd, SHUT_RDWR);
        }
    }
}

bool CSocket32::Start(ISimpleSocket* sink) {
    // A second Start while the thread runs is refused; m_stopped is never reset, so a stopped link
    // cannot restart either.
    if (!m_configured || m_receiver.joinable()) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            return false;
        }
    }
    // Set before the thread exists, so the thread sees the receiver from its first record.
    m_pSink = sink;
    SetClientSimpleSocket();
    m_bRunning = true;
    try {
        m_receiver = std::thread(&CSocket32::ReceiveThread, this);
    } catch (const std::system_error&) {
        platform::debugTrace(kThreadFailedTrace);
    }
    return true;
}

int CSocket32::ReceiveThread(CSocket32* link) {
    if (!link) {
        return 0;
    }
    std::vector<char> buffer(kReceiveBufferSize);
    while (link->m_bRunning) {
        // The number is fetched under the lock on each pass, picking up the socket a reconnect
        // installed.
        const ssize_t received = ::recv(link->currentSocket(), buffer.data(), buffer.size(), 0);
        if (received > 0) {
            link->deliver(buffer.data(), static_cast<std::size_t>(received));
            continue;
        }
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // Both an orderly close (0) and any error other than EINTR end this connection.
        platform::debugTrace(kReceiveFailedTrace);
        // A new connection starts on a record boundary, so leftover bytes from this one must not
        // join its first record.
        link->dropPartialRecord();
        link->pauseBeforeRetry();
        // Checked again because stop() may have run during the pause.
        if (link->m_bRunning) {
            link->SetClientSimpleSocket();
        }
    }
    return 0;
}

int CSocket32::currentSocket() {
    std::lock_guard lock(m_mutex);
    return m_socket;
}

void CSocket32::deliver(const char* data, std::size_t length) {
    m_stream.append(data, length, [this](const char* record) {
        if (m_pSink) {
            m_pSink->OnSocketReceive(record, static_cast<int>(kWireRecordSize));
        }
    });
}

void CSocket32::dropPartialRecord() {
    if (const std::size_t dropped = m_stream.reset()) {
        platform::debugTrace("qel: lobby link closed in the middle of a task record; " +
                             std::to_string(dropped) + " bytes dropped");
    }
}

void CSocket32::pauseBeforeRetry() {
    std::unique_lock lock(m_mutex);
    // Returns early when stop() sets m_stopped and notifies.
    m_wake.wait_for(lock, kRetryPause, [this] { return m_stopped; });
}

void CSocket32::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_bRunning = false;
        // Wakes a receive in progress; the socket itself is closed only once the
        // loop can no longer be using its number.
        if (m_socket >= 0) {
            ::shutdown(m_socket, SHUT_RDWR);
        }
    }
    m_wake.notify_all();
    // Joining before closing keeps the loop from calling recv on a closed number that could
    // already be reused.
    if (m_receiver.joinable()) {
        m_receiver.join();
    }
    // On a second stop(), such as from the destructor, m_socket is already -1 and nothing is
    // closed.
    std::lock_guard lock(m_mutex);
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void CSocket32::SendReport(const char* bytes, int length) {
    if (!bytes || length <= 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(length);
    std::size_t sent = 0;
    int error = ENOTCONN;
    // The lock is held for the whole report, so a reconnect cannot swap the socket mid-report; a
    // stalled peer can hold it up to the send timeout.
    std::lock_guard lock(m_mutex);
    while (m_socket >= 0 && sent < size) {
        const ssize_t written = ::send(m_socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            // A send that returns 0 is reported as EPIPE.
            error = written < 0 ? errno : EPIPE;
            break;
        }
    }
    if (sent == size) {
        return;
    }
    platform::debugTrace("qel: CSocket32::SendReport: " + std::to_string(sent) + " of " +
                         std::to_string(size) + " bytes sent (" +
                         std::error_code(error, std::generic_category()).message() +
                         "), report lost");
    // A partly sent report leaves the stream off a record boundary, so the connection is ended;
    // the receive loop then sees the close and reconnects.
    if (sent > 0) {
        ::shutdown(m_socket, SHUT_RDWR);
    }
}

} // namespace update
