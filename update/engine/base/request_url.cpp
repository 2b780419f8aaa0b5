/*
 * Builds the URL string handed to curl and predicts whether curl would use a proxy for it. Both
 * start from splitUrl, which finds the scheme, the host and where the path begins. requestUrl
 * copies everything before that point and percent-encodes the rest character by character.
 * proxyConfiguredFor reads the proxy variables in curl's order and checks the host against
 * no_proxy.
 */
#include "request_url.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/text_codec.h"

namespace update {
namespace {

struct UrlParts {
    std::string scheme; // lower case; "http" when the URL names none
    std::string_view host;
    std::size_t pathStart = 0; // index of the first byte after the host part
};

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

UrlParts splitUrl(std::string_view url) {
    // Without "://" the scheme stays "http" and the authority starts at byte 0.
    UrlParts parts{"http", {}, 0};
    std::size_t authorityStart = 0;
    if (const std::size_t separator = url.find("://"); separator != std::string_view::npos) {
        parts.scheme = lowered(url.substr(0, separator));
        authorityStart = separator + 3;
    }
    parts.pathStart = std::min(url.find_first_of("/?#", authorityStart), url.size());
    std::string_view authority = url.substr(authorityStart, parts.pathStart - authorityStart);
    // rfind drops user information up to the last '@'.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // For a bracketed IPv6 literal the host is what lies between '[' and ']', so its colons are
    // not taken for a port.
    if (!authority.empty() && authority.front() == '[') {
        parts.host = authority.substr(1, authority.find(']') - 1);
    } else {
        parts.host = authority.substr(0, authority.find(':'));
    }
    return parts;
}

void appendPercentEncoded(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        // Each byte becomes three characters with upper-case hex digits, e.g. 0xE7 gives "%E7".
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
}

// One character's bytes in the legacy code page; its UTF-8 bytes when the code
// page cannot hold it (or it is no well-formed UTF-8), rather than a '?' that
// would change what the URL means.
std::string legacyOrUtf8(std::string_view character) {
    const std::string legacy = platform::legacyFromUtf8(character);
    // A result of exactly "?" is read as the code page's replacement. A real '?' never reaches
    // this point, because requestUrl copies printable ASCII unchanged.
    return legacy == "?" ? std::string(character) : legacy;
}

std::string environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable reads as empty, the same as one set to "".
    return value ? value : "";
}

// A no_proxy list: "*" or comma-separated host names, each also matching its
// subdomains; a leading '.' is ignored.
bool hostExcluded(std::string_view host, std::string_view noProxy) {
    const std::string lowerHost = lowered(host);
    while (!noProxy.empty()) {
        // Each entry runs to the next comma or to the end of the list; the remove_prefix is capped
        // so that the last entry empties the list.
        const std::size_t comma = std::min(noProxy.find(','), noProxy.size());
        std::string_view entry = noProxy.substr(0, comma);
        noProxy.remove_prefix(std::min(comma + 1, noProxy.size()));
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '.')) {
            entry.remove_prefix(1);
        }
        while (!entry.empty() && entry.back() == ' ') {
            entry.remove_suffix(1);
        }
        const std::string name = lowered(entry);
        if (name == "*" || lowerHost == name ||
            (lowerHost.size() > name.size() && !name.empty() && lowerHost.ends_with("." + name))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string requestUrl(std::string_view url, UrlBytes bytes) {
    // Only the split point is used: scheme, user info and host are copied byte for byte.
    const std::size_t pathStart = splitUrl(url).pathStart;
    std::string result(url.substr(0, pathStart));
    const std::string_view path = url.substr(pathStart);
    for (std::size_t at = 0; at < path.size();) {
        // A length of 0 is raised to 1, so the loop always advances and such a byte is handled
        // alone.
        const std::size_t length =
            std::max<std::size_t>(platform::utf8SequenceLengthAt(path, at), 1);
        const std::string_view character = path.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(character.front());
        // Printable ASCII is kept, '%' included. Space, control bytes and DEL are encoded, e.g. "a
        // b" becomes "a%20b", and so is every non-ASCII character when the bytes are to be UTF-8.
        if (first > 0x20 && first < 0x7F) {
            result += character;
        } else if (first < 0x80 || bytes == UrlBytes::Utf8) {
            appendPercentEncoded(result, character);
        } else {
            // In legacy mode a non-ASCII character is encoded as its code page bytes.
            appendPercentEncoded(result, legacyOrUtf8(character));
        }
    }
    return result;
}

bool proxyConfiguredFor(std::string_view url) {
    const UrlParts parts = splitUrl(url);
    // curl ignores HTTP_PROXY in upper case: a CGI program gets it from a request
    // header.
    std::string proxy = environment(parts.scheme + "_proxy");
    // For http only the lower-case name is tried; other schemes fall back to the upper-case name,
    // e.g. HTTPS_PROXY.
    if (proxy.empty() && parts.scheme != "http") {
        std::string upper = parts.scheme + "_PROXY";
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        proxy = environment(upper);
    }
    // all_proxy is tried before ALL_PROXY, and both only when no scheme-specific proxy was found.
    if (proxy.empty()) {
        proxy = environment("all_proxy");
    }
    if (proxy.empty()) {
        proxy = environment("ALL_PROXY");
    }
    if (proxy.empty()) {
        return false;
    }
    std::string noProxy = environment("no_proxy");
    if (noProxy.empty()) {
        noProxy = environment("NO_PROXY");
    }
    // An empty no_proxy excludes nothing, so any proxy that was found applies.
    return !hostExcluded(parts.host, noProxy);
}

} // namespace update
