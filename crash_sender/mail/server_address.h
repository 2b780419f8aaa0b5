#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crash_mail {

// Where the mail goes: the host to look up and the TCP port.
struct ServerAddress {
    std::string host; // host name, dotted IPv4 address or IPv6 address (no brackets)
    std::uint16_t port = 0;

    bool operator==(const ServerAddress&) const = default;
};

// Reads the server field of a crash report: "host", "host:PORT", "[v6-address]" or
// "[v6-address]:PORT". Without a port, `defaultPort` applies. PORT is 1 to 65535 in
// decimal digits only. Nothing when the host is empty, the port is not such a number,
// or the brackets of an IPv6 address are unbalanced; a bare IPv6 address (more than
// one colon, no brackets) is taken whole as the host.
std::optional<ServerAddress> parseServerAddress(std::string_view text, std::uint16_t defaultPort);

} // namespace crash_mail
