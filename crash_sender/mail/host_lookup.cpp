#include "host_lookup.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>

#include "send_status.h"

namespace crash_mail {
namespace {

// How often a waiting lookup looks at the cancellation request.
constexpr std::chrono::milliseconds kWaitSlice{100};

// Shared by the waiting send and the lookup thread; whichever ends last frees it.
struct PendingLookup {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::optional<ServerEndpoint> endpoint;
};

} // namespace

std::optional<ServerEndpoint> systemHostLookup(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 ||
        found == nullptr) {
        return std::nullopt;
    }
    // IPv4 first: names that resolved before IPv6 was supported keep their address,
    // and a host without an IPv6 route is not tried there.
    const addrinfo* chosen = nullptr;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            chosen = entry;
            break;
        }
        if (entry->ai_family == AF_INET6 && chosen == nullptr) {
            chosen = entry;
        }
    }
    std::optional<ServerEndpoint> endpoint;
    if (chosen != nullptr && chosen->ai_addrlen <= sizeof(sockaddr_storage)) {
        endpoint.emplace();
        std::memcpy(&endpoint->address, chosen->ai_addr, chosen->ai_addrlen);
        endpoint->length = chosen->ai_addrlen;
        if (chosen->ai_family == AF_INET) {
            reinterpret_cast<sockaddr_in*>(&endpoint->address)->sin_port = htons(port);
        } else {
            reinterpret_cast<sockaddr_in6*>(&endpoint->address)->sin6_port = htons(port);
        }
    }
    ::freeaddrinfo(found);
    return endpoint;
}

LookupResult lookUpCancellable(const std::string& host, std::uint16_t port,
                               const SendStatus& status, std::chrono::milliseconds timeout,
                               const HostLookup& lookup) {
    auto pending = std::make_shared<PendingLookup>();
    try {
        std::thread([pending, host, port, lookup = lookup ? lookup : HostLookup(systemHostLookup)] {
            auto endpoint = lookup(host, port);
            const std::lock_guard guard(pending->lock);
            pending->endpoint = std::move(endpoint);
            pending->done = true;
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock guard(pending->lock);
    // Cancellation is looked at only after a slice passed in vain, so that an answer
    // that comes at once (an address, a cached name) is never thrown away.
    while (!pending->finished.wait_for(guard, kWaitSlice, [&] { return pending->done; })) {
        if (status.cancelRequested()) {
            return {LookupOutcome::Cancelled, {}};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
    }
    if (!pending->endpoint) {
        return {};
    }
    return {LookupOutcome::Found, *pending->endpoint};
}

} // namespace crash_mail
