#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "update/engine/download/curl_request.h"
#include "update/engine/download/download_state.h"
#include "update/engine/download/range_request.h"
#include "update/engine/download/response_headers.h"
#include "update/engine/download/transfer_meter.h"

namespace update {

// How one try of a download ended.
enum class Attempt {
    Done,         // the file is in place
    Retryable,    // the network failed in a way a new request may cure
    Final,        // no retry helps: the failure's message is due
    RangeRefused, // the answer is not the part asked for, or not of the same file:
                  // the held bytes are dropped and the whole file is asked for
};

// One try of a download: the transfer of one response body into the download's
// target, driven by curl's callbacks on the calling thread. An answer to a
// resumed request is appended only when it is exactly the part asked for (see
// replyFit) and repeats the held bytes it was asked to repeat (kRepeatedBytes).
class BodyTransfer {
public:
    explicit BodyTransfer(DownloadState& state);
    BodyTransfer(const BodyTransfer&) = delete;
    BodyTransfer& operator=(const BodyTransfer&) = delete;

    // The part this try asks for; nullopt: the whole file.
    const std::optional<AskedRange>& asked() const { return m_asked; }

    // Fetches the body of `request`; on success the file is in place.
    Attempt run(CurlRequest& request);

    // The failure was one of the network's or the server's (not the local side's,
    // not a cancellation): bytes kept from it are still good for a later try.
    bool networkFailure() const;

    // Shows the message of the failure that ended the download; returns the
    // download's result.
    int report(const CurlRequest& request) const;

private:
    enum class Stop {
        None,
        Cancelled,
        HttpStatus,
        LocalFileFailed,
        WriteFailed,
        DiskReserve,
        SizeLimit,
        RangeRefused,
        UnaskedPart,
        SizeMismatch,
        DigestMismatch
    };

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);

    // The final response has begun: checks its status and length, opens the
    // local file and starts the meter. False when the transfer must end (m_stop
    // tells why).
    bool beginBody();
    // Whether the response continues the bytes the target holds; otherwise they
    // are dropped, or the transfer ends when the response is a part of the file
    // other than the one asked for.
    bool continuesTarget();
    // Compares the start of a resumed answer with the held bytes it repeats;
    // moves `data` past those it took. False when they differ.
    bool takeRepeatedBytes(const char*& data, std::size_t& length);
    bool writeBody(const char* data, std::size_t length);
    // The whole body is there: is it the whole file, and does it match what
    // the update list describes?
    bool checkBody();
    void stopForSize(std::uint64_t actual);
    void traceStep(std::string_view step) const;

    DownloadState& m_state;
    sUpdateStruct& m_record;
    DownloadTarget& m_target;
    const std::optional<AskedRange> m_asked;
    ResponseHeaders m_headers;
    bool m_begun = false;
    bool m_appends = false; // the answer is the part asked for, after the held bytes
    std::string m_repeated; // the held bytes the answer starts with
    std::size_t m_repeatedSeen = 0;
    std::optional<TransferMeter> m_meter;
    Stop m_stop = Stop::None;
    CURLcode m_result = CURLE_OK;
    int m_errno = 0;           // of a failed open or write
    std::string m_actualValue; // of a body that is not the listed file
};

} // namespace update
