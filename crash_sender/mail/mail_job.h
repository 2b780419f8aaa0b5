#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "host_lookup.h"

namespace crash_mail {

// The port used when the server field names none; tests pass their own.
constexpr std::uint16_t kSmtpPort = 25;
// The port on which SMTP is spoken inside TLS from the first byte (RFC 8314).
constexpr std::uint16_t kImplicitTlsPort = 465;

// Long enough for a slow server on a poor line, short enough that a dead one does
// not keep the crash sender open for ever.
constexpr std::chrono::milliseconds kDefaultConnectTimeout{60'000};
constexpr std::chrono::milliseconds kDefaultReplyTimeout{60'000};

// What one crash mail sends. Written completely before the send starts and only
// read by it afterwards, so it needs no lock. All texts are UTF-8, except that text
// a caller built for the legacy platform handed over may still be in its code page
// (see AnsiToUtf8).
struct MailJob {
    std::string subject;
    std::string from; // MAIL FROM and the From header
    std::string to;   // RCPT TO and the To header; one address
    std::string body; // the text part
    // Host name, IPv4 address or bracketed IPv6 address, optionally followed by
    // ":PORT" (see parseServerAddress).
    std::string server;
    std::string user; // AUTH user name; empty: no authentication
    std::string password;
    // Whether the login may be sent over a connection without TLS. Off, a server that
    // does not offer STARTTLS fails the send before AUTH: someone on the path can
    // delete the offer from the server's reply and read the password. Only the user
    // turns it on, explicitly (crash-mail's option, LumCrashSender's environment).
    bool allowPlaintextLogin = false;
    // Full paths of the files to attach, in plain byte order, without duplicates.
    std::set<std::string> attachments;

    // The port when `server` names none.
    std::uint16_t port = kSmtpPort;
    // The port on which TLS starts before the greeting; on every other port TLS
    // starts only through STARTTLS, when the server offers it.
    std::uint16_t implicitTlsPort = kImplicitTlsPort;
    // How the server's name is resolved; empty: the system's resolver. Tests put a
    // resolver here that never answers.
    HostLookup lookup;
    // How long looking up the server's name may take, and then how long connecting may.
    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
    // How long one whole reply may take to arrive, and how long a send may make no
    // progress because the server reads nothing.
    std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout;
};

} // namespace crash_mail
