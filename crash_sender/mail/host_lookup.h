#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <sys/socket.h>

namespace crash_mail {

class SendStatus;

// One address to connect to, IPv4 or IPv6, with its port.
struct ServerEndpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Turns a host name or address into its first address with `port`, or nothing when
// it does not resolve. May block for as long as the name servers take. Called on a
// thread of its own, which may outlive the send: it must own everything it uses.
using HostLookup =
    std::function<std::optional<ServerEndpoint>(const std::string& host, std::uint16_t port)>;

// The system's resolver (getaddrinfo): the first IPv4 address, or the first IPv6
// address when the host has no IPv4 one.
std::optional<ServerEndpoint> systemHostLookup(const std::string& host, std::uint16_t port);

enum class LookupOutcome { Found, NotFound, Cancelled };

struct LookupResult {
    LookupOutcome outcome = LookupOutcome::NotFound;
    ServerEndpoint endpoint; // Found only
};

// Runs `lookup` (systemHostLookup when empty) on a detached thread and waits for it
// in slices of 100 ms that look at the cancellation request of `status`. A lookup
// that is still running when cancellation is requested or `timeout` passes is
// abandoned: its thread finishes on its own and its result is dropped. NotFound also
// when no thread can be started.
LookupResult lookUpCancellable(const std::string& host, std::uint16_t port,
                               const SendStatus& status, std::chrono::milliseconds timeout,
                               const HostLookup& lookup = {});

} // namespace crash_mail
