#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace crash_mail {

// What one step on a non-blocking connection achieved.
enum class IoStatus {
    Done,      // `count` bytes moved (the handshake: it is complete)
    WantRead,  // nothing moved; try again once the socket is readable
    WantWrite, // nothing moved; try again once the socket is writable
    Closed,    // the peer closed the connection
    Failed,    // the connection is broken; failureReason() says why
};

struct IoResult {
    IoStatus status = IoStatus::Failed;
    std::size_t count = 0;
};

// A TLS client session over a connected non-blocking socket that it does not own.
// The server's certificate chain is checked against the system's trusted
// certificates (OpenSSL's default paths, so SSL_CERT_FILE and SSL_CERT_DIR apply)
// and must name `host`, as a DNS name or, for an address, as an IP address.
class TlsSession {
public:
    // Nothing when OpenSSL cannot set up a session (out of memory, no usable host);
    // `error` then says why.
    static std::unique_ptr<TlsSession> create(int fd, const std::string& host, std::string& error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // One step of the handshake; repeat while it wants to read or write.
    IoResult handshake();
    IoResult read(char* buffer, std::size_t size);
    // May move fewer bytes than asked; after WantRead or WantWrite, repeat with the
    // same bytes.
    IoResult write(const char* buffer, std::size_t size);

    // Why the last step failed: the certificate check's verdict when the certificate
    // was refused, otherwise OpenSSL's error text.
    std::string failureReason() const { return m_failure; }

private:
    struct Handles;
    explicit TlsSession(std::unique_ptr<Handles> handles);
    IoResult outcome(int returned, std::size_t count);

    std::unique_ptr<Handles> m_handles;
    std::string m_failure;
};

} // namespace crash_mail
