#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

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

    // The length the response announced; 0 when it announced none, announced an
    // invalid one or is sent in chunks (its Content-Length does not count then).
    std::int64_t contentLength() const { return m_chunked ? 0 : m_contentLength; }

    // "Accept-Ranges: bytes": the server answers a Range request with the part asked for.
    bool acceptsByteRanges() const { return m_acceptsByteRanges; }

    // What identifies this version of the file for an If-Range request: a strong
    // ETag (a weak one, "W/...", may not be used there), else Last-Modified;
    // empty when the response has neither.
    std::string rangeValidator() const {
        return m_strongEtag.empty() ? m_lastModified : m_strongEtag;
    }

    // The first byte and the whole length a 206 response's "Content-Range: bytes
    // FIRST-LAST/TOTAL" names; nullopt without a valid one (TOTAL "*" gives 0).
    std::optional<std::uint64_t> rangeStart() const { return m_rangeStart; }
    std::uint64_t rangeTotal() const { return m_rangeTotal; }

private:
    void readContentRange(std::string_view value);

    bool m_final = false;
    int m_status = 0;
    std::int64_t m_contentLength = 0;
    bool m_chunked = false;
    bool m_location = false;
    bool m_acceptsByteRanges = false;
    std::string m_strongEtag;
    std::string m_lastModified;
    std::optional<std::uint64_t> m_rangeStart;
    std::uint64_t m_rangeTotal = 0;
};

} // namespace update
