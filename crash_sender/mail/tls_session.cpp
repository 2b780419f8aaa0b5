/*
 * Runs a TLS client session over a socket the caller supplies. create builds the OpenSSL context
 * and connection: it requires TLS 1.2 or later, verifies the peer against the default trust paths,
 * and binds the expected host. handshake, read and write each make one OpenSSL call with SIGPIPE
 * blocked and a cleared error queue. outcome maps the result of that call to an IoResult and
 * records the reason in m_failure when it is Failed. Handles owns both OpenSSL objects and frees
 * them when the session goes away, or when create returns early.
 */
#include "tls_session.h"

#include <csignal>
#include <ctime>

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>

namespace crash_mail {
namespace {

bool isIpAddress(const std::string& host) {
    // The buffer is big enough for either address family; its contents are thrown away, and only
    // whether the host parses matters.
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// OpenSSL writes to the socket without MSG_NOSIGNAL, so a server that has gone
// would raise SIGPIPE and end the whole process. The signal is blocked on this
// thread for the length of one OpenSSL call, and one it raised is taken before the
// old mask returns.
class SigpipeBlock {
public:
    SigpipeBlock() {
        ::sigemptyset(&m_pipe);
        ::sigaddset(&m_pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeBlock() {
        // SIGPIPE was already blocked before, so it stays blocked, and any pending one is left for
        // the code that blocked it.
        if (::sigismember(&m_previous, SIGPIPE) == 1) {
            return;
        }
        sigset_t pending;
        // A SIGPIPE raised during the call is consumed without waiting, so restoring the mask
        // cannot deliver it.
        if (::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1) {
            const timespec noWait{};
            ::sigtimedwait(&m_pipe, nullptr, &noWait);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
};

std::string openSslError() {
    // The earliest queued error is taken; an empty queue yields zero, so a generic text is
    // returned instead.
    const unsigned long code = ::ERR_get_error();
    if (code == 0) {
        return "TLS connection failed";
    }
    char text[256];
    ::ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

struct TlsSession::Handles {
    ~Handles() {
        if (ssl != nullptr) {
            ::SSL_free(ssl);
        }
        if (context != nullptr) {
            ::SSL_CTX_free(context);
        }
    }
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
};

TlsSession::TlsSession(std::unique_ptr<Handles> handles)
    : m_handles(std::move(handles)) {}

TlsSession::~TlsSession() = default;

std::unique_ptr<TlsSession> TlsSession::create(int fd, const std::string& host,
                                               std::string& error) {
    ::ERR_clear_error();
    auto handles = std::make_unique<Handles>();
    handles->context = ::SSL_CTX_new(::TLS_client_method());
    if (handles->context == nullptr ||
        ::SSL_CTX_set_min_proto_version(handles->context, TLS1_2_VERSION) != 1 ||
        ::SSL_CTX_set_default_verify_paths(handles->context) != 1) {
        // Returning drops the handles, which frees whatever was allocated so far.
        error = openSslError();
        return nullptr;
    }
    ::SSL_CTX_set_verify(handles->context, SSL_VERIFY_PEER, nullptr);
    ::SSL_CTX_set_mode(handles->context,
                       SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    handles->ssl = ::SSL_new(handles->context);
    if (handles->ssl == nullptr || ::SSL_set_fd(handles->ssl, fd) != 1) {
        error = openSslError();
        return nullptr;
    }
    // Server name indication carries names only, never addresses (RFC 6066 3).
    const bool named =
        isIpAddress(host)
            ? ::X509_VERIFY_PARAM_set1_ip_asc(::SSL_get0_param(handles->ssl), host.c_str()) == 1
            : ::SSL_set_tlsext_host_name(handles->ssl, host.c_str()) == 1 &&
                  ::SSL_set1_host(handles->ssl, host.c_str()) == 1;
    if (!named) {
        error = openSslError();
        return nullptr;
    }
    return std::unique_ptr<TlsSession>(new TlsSession(std::move(handles)));
}

IoResult TlsSession::outcome(int returned, std::size_t count) {
    // SSL_connect and the _ex calls return 1 on success, and count holds the bytes moved.
    if (returned > 0) {
        return {IoStatus::Done, count};
    }
    switch (::SSL_get_error(m_handles->ssl, returned)) {
    case SSL_ERROR_WANT_READ:
        return {IoStatus::WantRead, 0};
    case SSL_ERROR_WANT_WRITE:
        return {IoStatus::WantWrite, 0};
    case SSL_ERROR_ZERO_RETURN:
        return {IoStatus::Closed, 0};
    default:
        break;
    }
    // A failed certificate check is reported by its verdict, such as an IP address mismatch,
    // rather than by the generic handshake error.
    const long verdict = ::SSL_get_verify_result(m_handles->ssl);
    m_failure = verdict != X509_V_OK ? ::X509_verify_cert_error_string(verdict) : openSslError();
    ::ERR_clear_error();
    return {IoStatus::Failed, 0};
}

IoResult TlsSession::handshake() {
    const SigpipeBlock block;
    ::ERR_clear_error();
    // The handshake moves no payload, so the count is zero.
    return outcome(::SSL_connect(m_handles->ssl), 0);
}

IoResult TlsSession::read(char* buffer, std::size_t size) {
    const SigpipeBlock block;
    ::ERR_clear_error();
    std::size_t got = 0;
    const int returned = ::SSL_read_ex(m_handles->ssl, buffer, size, &got);
    return outcome(returned, got);
}

IoResult TlsSession::write(const char* buffer, std::size_t size) {
    const SigpipeBlock block;
    ::ERR_clear_error();
    std::size_t sent = 0;
    const int returned = ::SSL_write_ex(m_handles->ssl, buffer, size, &sent);
    return outcome(returned, sent);
}

} // namespace crash_mail
