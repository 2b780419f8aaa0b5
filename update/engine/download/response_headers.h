#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// A 206 response's "Content-Range: bytes FIRST-LAST/TOTAL": its bytes FIRST to
// LAST (both included) of a file of TOTAL bytes; nullopt TOTAL for "*".
struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::optional<std::uint64_t> total;

    bool operator==(const ContentRange&) const = default;
};

// Follows the header lines of the responses of one request, as curl hands them to
// its header callback, to find the final response: the first one that is neither
// interim (1xx) nor a redirect that curl follows (3xx with a Location).
class ResponseHeaders {
public:
    // Takes one line with its line end. Returns true when the line ends the header
    // block of the final response; lines after that are ignored.
    bool addLine(std::string_view line);

    bool isFinal() const { return m_final; }

    // The status code of the response being read, 0 before its status line.
    int status() const { return m_status; }

    // The length the response announced; nullopt when it announced none,
    // announced an invalid one or is sent in chunks (its Content-Length does not
    // count then).
    std::optional<std::uint64_t> announcedLength() const {
        return m_chunked ? std::nullopt : m_announcedLength;
    }

    // "Accept-Ranges: bytes": the server answers a Range request with the part asked for.
    bool acceptsByteRanges() const { return m_acceptsByteRanges; }

    // What identifies this version of the file for an If-Range request: a strong
    // ETag (a weak one, "W/...", may not be used there), else Last-Modified;
    // empty when the response has neither.
    std::string rangeValidator() const {
        return m_strongEtag.empty() ? m_lastModified : m_strongEtag;
    }

    // The part a 206 response names; nullopt without a valid one (another unit,
    // LAST before FIRST, a TOTAL not past LAST, anything but digits).
    std::optional<ContentRange> contentRange() const { return m_contentRange; }

private:
    void readContentRange(std::string_view value);

    bool m_final = false;
    int m_status = 0;
    std::optional<std::uint64_t> m_announcedLength;
    bool m_chunked = false;
    bool m_location = false;
    bool m_acceptsByteRanges = false;
    std::string m_strongEtag;
    std::string m_lastModified;
    std::optional<ContentRange> m_contentRange;
};

} // namespace update
