/*
 * Reads header lines one at a time into a ResponseHeaders. Each status line resets all state, so
 * only the last response's headers remain, and a blank line decides whether that response is the
 * final one. readContentRange keeps a Content-Range only when its numbers are consistent.
 */
#include "response_headers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace update {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool containsIgnoringCase(std::string_view text, std::string_view word) {
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (equalsIgnoringCase(text.substr(at, word.size()), word)) {
            return true;
        }
    }
    return false;
}

template <typename Number>
Number parsedOr(std::string_view text, Number fallback) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and the value non-negative, so "12a", "" or "-5" give the
    // fallback.
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value
                                                                                  : fallback;
}

} // namespace

bool ResponseHeaders::addLine(std::string_view line) {
    // Once final, every call returns false, so true is returned for one line at most.
    if (m_final) {
        return false;
    }
    line = trimmed(line);
    if (line.empty()) {
        const int kind = m_status / 100;
        // A status of 0 (no status line seen) counts as final, as does a 3xx without Location; 1xx
        // and a 3xx with Location wait for the next response.
        m_final = kind != 1 && !(kind == 3 && m_location);
        return m_final;
    }
    if (line.starts_with("HTTP/")) {
        *this = ResponseHeaders();
        const std::size_t blank = line.find(' ');
        // The three characters after the first space: "HTTP/1.1 206 Partial Content" and "HTTP/2
        // 206" both give "206"; no space gives 0.
        const std::string_view code =
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1, 3);
        m_status = parsedOr(code, 0);
        return false;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view name = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (equalsIgnoringCase(name, "Content-Length")) {
        // Parsed as signed so invalid or negative text becomes -1 and clears the length; a later
        // Content-Length line replaces an earlier one.
        const auto length = parsedOr<std::int64_t>(value, -1);
        m_announcedLength =
            length < 0 ? std::nullopt : std::optional(static_cast<std::uint64_t>(length));
    } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
        m_chunked = containsIgnoringCase(value, "chunked");
    } else if (equalsIgnoringCase(name, "Location")) {
        m_location = !value.empty();
    } else if (equalsIgnoringCase(name, "Accept-Ranges")) {
        m_acceptsByteRanges = containsIgnoringCase(value, "bytes");
    } else if (equalsIgnoringCase(name, "ETag")) {
        // A weak ETag clears the stored one, so rangeValidator falls back to Last-Modified.
        m_strongEtag = value.starts_with("W/") ? std::string() : std::string(value);
    } else if (equalsIgnoringCase(name, "Last-Modified")) {
        m_lastModified = value;
    } else if (equalsIgnoringCase(name, "Content-Range")) {
        readContentRange(value);
    }
    return false;
}

void ResponseHeaders::readContentRange(std::string_view value) {
    constexpr std::string_view kUnit = "bytes ";
    // Cleared first, so an invalid later Content-Range leaves none rather than an older valid one.
    m_contentRange.reset();
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (!value.starts_with(kUnit) || dash == std::string_view::npos ||
        slash == std::string_view::npos || slash < dash) {
        return;
    }
    // Only FIRST is trimmed; a space before LAST or after the dash makes LAST unparsable and the
    // range invalid.
    const auto first =
        parsedOr<std::int64_t>(trimmed(value.substr(kUnit.size(), dash - kUnit.size())), -1);
    const auto last = parsedOr<std::int64_t>(value.substr(dash + 1, slash - dash - 1), -1);
    const std::string_view totalText = value.substr(slash + 1);
    const auto total = parsedOr<std::int64_t>(totalText, -1);
    // "*" parses to the -1 fallback, hence its exemption; "bytes 0-99/100" is kept, "bytes
    // 0-99/99" and "bytes 5-4/10" are not.
    if (first < 0 || last < first || (totalText != "*" && total <= last)) {
        return;
    }
    m_contentRange = ContentRange{
        static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last),
        totalText == "*" ? std::nullopt : std::optional(static_cast<std::uint64_t>(total))};
}

} // namespace update
