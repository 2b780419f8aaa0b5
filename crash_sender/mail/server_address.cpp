/*
 * Splits a server field into host and port, handling bracketed IPv6 first, then bare IPv6, then a
 * host with an optional ":PORT"; parsePort and withPort do the checks both the bracketed and plain
 * forms share.
 */
#include "server_address.h"

#include <algorithm>

namespace crash_mail {
namespace {

std::optional<std::uint16_t> parsePort(std::string_view text) {
    // Five digits at most, so the value cannot overflow before it is compared.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // At most five digits, so the value is at most 99999 and cannot overflow; "0" and "65536" are
    // rejected below.
    unsigned value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// `rest` is what follows the host: empty, or ":PORT".
std::optional<ServerAddress> withPort(std::string_view host, std::string_view rest,
                                      std::uint16_t defaultPort) {
    if (host.empty()) {
        return std::nullopt;
    }
    if (rest.empty()) {
        return ServerAddress{std::string(host), defaultPort};
    }
    if (rest.front() != ':') {
        return std::nullopt;
    }
    const auto port = parsePort(rest.substr(1));
    if (!port) {
        return std::nullopt;
    }
    return ServerAddress{std::string(host), *port};
}

} // namespace

std::optional<ServerAddress> parseServerAddress(std::string_view text, std::uint16_t defaultPort) {
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        // For "[::1]:587" close is 4, so the host is "::1" and the rest ":587"; "[]" gives an
        // empty host and nothing.
        return withPort(text.substr(1, close - 1), text.substr(close + 1), defaultPort);
    }
    if (text.find(']') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto colon = text.find(':');
    // Two colons or more, as in "fe80::1", are taken whole as a bare IPv6 address with the default
    // port.
    if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
        return ServerAddress{std::string(text), defaultPort};
    }
    // Without a colon, min turns npos into the length, so the whole text is the host and the rest
    // is empty; "host:" leaves an empty port and fails.
    return withPort(text.substr(0, std::min(colon, text.size())),
                    colon == std::string_view::npos ? std::string_view{} : text.substr(colon),
                    defaultPort);
}

} // namespace crash_mail
