#include "http_download.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "curl_request.h"
#include "download_messages.h"
#include "download_retries.h"
#include "download_target.h"
#include "install_path.h"
#include "message_presenter.h"
#include "platform/debug_trace.h"
#include "process_state.h"
#include "request_url.h"
#include "response_headers.h"
#include "task_record.h"
#include "transfer_meter.h"
#include "update_messages.h"
#include "written_bytes_hasher.h"

namespace update {
namespace {

enum class Reporting { Row, None };

// The first status of the client and server error classes: such a response's
// body is an error page, not the file.
constexpr int kFirstErrorStatus = 400;
// The first status of the server error class: the server may answer the next
// request, so it is retried.
constexpr int kFirstServerErrorStatus = 500;
constexpr int kPartialContent = 206;
constexpr int kRangeNotSatisfiable = 416;

// curl's results for a transfer that broke off or timed out on the way, which a
// new request may complete. Refused connections and unknown names are not among
// them: the server is not there, and waiting a few seconds rarely changes that.
bool curableByRetry(CURLcode result) {
    switch (result) {
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

// What one download carries from one try to the next.
struct DownloadState {
    const std::string& szurl;
    sUpdateStruct& record;
    DownloadTarget& target;
    const Reporting reporting;
    const ExpectedBody& expected;
    // Identifies the version of the file whose bytes the target holds, when the
    // server can send the rest of it (Accept-Ranges and a validator); empty when
    // a new try must start over.
    std::string validator;
    // Hashes the target's bytes while they are written, when a digest is expected.
    std::optional<WrittenBytesHasher> hasher;

    bool stopRequested() const { return record.bCancel.load() || g_bStop.load(); }

    // Whether the next request asks for the bytes after those the target holds.
    bool resumes() const { return !validator.empty() && target.size() > 0; }

    // The target's bytes are not part of the file the server sends now.
    bool restartTarget() {
        validator.clear();
        if (hasher) {
            hasher->restart();
        }
        return target.restart();
    }
};

// How one try of a download ended.
enum class Attempt {
    Done,         // the file is in place
    Retryable,    // the network failed in a way a new request may cure
    Final,        // no retry helps: the failure's message is due
    RangeRefused, // the server sent another part than the one asked for
};

// One transfer of a response body into a download target, driven by curl's
// callbacks on the calling thread.
class BodyTransfer {
public:
    explicit BodyTransfer(DownloadState& state)
        : m_state(state)
        , m_record(state.record)
        , m_target(state.target) {}
    BodyTransfer(const BodyTransfer&) = delete;
    BodyTransfer& operator=(const BodyTransfer&) = delete;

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
    // that does not follow them.
    bool continuesTarget();
    bool writeBody(const char* data, std::size_t length);
    // The whole body is there: does it match what the update list describes?
    bool checkBody();
    void stopForSize(std::uint64_t actual);
    void traceStep(std::string_view step) const;

    DownloadState& m_state;
    sUpdateStruct& m_record;
    DownloadTarget& m_target;
    ResponseHeaders m_headers;
    bool m_begun = false;
    std::optional<TransferMeter> m_meter;
    Stop m_stop = Stop::None;
    CURLcode m_result = CURLE_OK;
    int m_errno = 0;           // of a failed open or write
    std::string m_actualValue; // of a body that is not the listed file
};

void BodyTransfer::traceStep(std::string_view step) const {
    if (m_state.reporting == Reporting::None) {
        platform::debugTrace("qel: int InternetGetFileOnly(...)---" + std::string(step));
    }
}

std::size_t BodyTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<BodyTransfer*>(self);
    const std::size_t length = size * count;
    if (!transfer.m_begun && transfer.m_headers.addLine(std::string_view(data, length)) &&
        !transfer.beginBody()) {
        return 0; // curl ends the transfer with CURLE_WRITE_ERROR
    }
    return length;
}

std::size_t BodyTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<BodyTransfer*>(self);
    const std::size_t length = size * count;
    return transfer.writeBody(data, length) ? length : 0;
}

void BodyTransfer::stopForSize(std::uint64_t actual) {
    m_stop = Stop::SizeMismatch;
    m_actualValue = std::to_string(actual);
}

bool BodyTransfer::continuesTarget() {
    if (m_target.size() == 0) {
        return true;
    }
    if (m_headers.status() == kPartialContent) {
        if (m_headers.rangeStart() == m_target.size()) {
            return true;
        }
        m_stop = Stop::RangeRefused;
        return false;
    }
    // A whole body: the file changed since (If-Range), or the server ignores ranges.
    if (!m_state.restartTarget()) {
        m_errno = errno;
        m_stop = Stop::WriteFailed;
        return false;
    }
    return true;
}

bool BodyTransfer::beginBody() {
    m_begun = true;
    traceStep("InternetOpenUrl(..)");
    if (m_headers.status() == kRangeNotSatisfiable && m_target.size() > 0) {
        m_stop = Stop::RangeRefused; // the file shrank since the bytes were kept
        return false;
    }
    if (m_headers.status() >= kFirstErrorStatus) {
        m_stop = Stop::HttpStatus;
        return false;
    }
    if (!continuesTarget()) {
        return false;
    }
    const std::uint64_t before = m_target.size();
    const std::int64_t announced = m_headers.contentLength();
    // The whole file's length, as far as the response tells it.
    const std::uint64_t total =
        m_headers.status() == kPartialContent && m_headers.rangeTotal() > 0
            ? m_headers.rangeTotal()
            : (announced > 0 ? before + static_cast<std::uint64_t>(announced) : 0);
    const std::optional<std::uint64_t> limit = m_target.sizeLimit();
    if (limit && announced > 0 && static_cast<std::uint64_t>(announced) > *limit) {
        m_stop = Stop::SizeLimit;
        return false;
    }
    const std::optional<std::uint64_t> expectedSize = m_state.expected.size;
    if (expectedSize && total > 0 && total != *expectedSize) {
        stopForSize(total);
        return false;
    }
    if (!m_target.open()) {
        m_errno = errno;
        m_stop = Stop::LocalFileFailed;
        return false;
    }
    traceStep("file.Open(..)");
    if (before == 0 && !m_target.temporary()) {
        m_state.validator = m_headers.acceptsByteRanges() ? m_headers.rangeValidator() : "";
    }
    if (m_state.expected.sha256 && !m_state.hasher) {
        m_state.hasher.emplace(m_target.fd());
        m_state.hasher->written(m_target.size()); // a kept file's bytes come first
    }
    if (m_state.reporting == Reporting::Row) {
        m_meter.emplace(m_record, static_cast<std::int64_t>(total), monotonicMilliseconds(),
                        static_cast<std::int64_t>(before));
        m_meter->reportSize();
        m_meter->reportProgress();
    }
    m_record.nRetry = 0; // bytes flow again: the row shows them
    if (g_bStop.load()) {
        m_stop = Stop::Cancelled;
        return false;
    }
    return true;
}

bool BodyTransfer::writeBody(const char* data, std::size_t length) {
    if (m_state.stopRequested()) {
        m_stop = Stop::Cancelled;
        return false;
    }
    if (!m_begun && !beginBody()) {
        return false;
    }
    const std::uint64_t after = m_target.size() + length;
    if (m_state.expected.size && after > *m_state.expected.size) {
        stopForSize(after);
        return false;
    }
    if (m_meter) {
        m_meter->addBytes(length, monotonicMilliseconds());
    }
    switch (m_target.write(data, length)) {
    case WriteResult::Written:
        break;
    case WriteResult::Failed:
        m_errno = errno;
        m_stop = Stop::WriteFailed;
        return false;
    case WriteResult::ReserveReached:
        m_stop = Stop::DiskReserve;
        return false;
    case WriteResult::SizeLimitReached:
        m_stop = Stop::SizeLimit;
        return false;
    }
    if (m_state.hasher) {
        m_state.hasher->written(m_target.size());
    }
    if (m_meter) {
        m_meter->reportProgress();
    }
    return true;
}

bool BodyTransfer::checkBody() {
    const ExpectedBody& expected = m_state.expected;
    if (expected.size && m_target.size() != *expected.size) {
        stopForSize(m_target.size());
        return false;
    }
    if (expected.sha256) {
        const std::optional<Sha256Digest> digest = m_state.hasher->finish(m_target.size());
        if (!digest) {
            m_errno = errno;
            m_stop = Stop::WriteFailed;
            return false;
        }
        if (*digest != *expected.sha256) {
            m_stop = Stop::DigestMismatch;
            m_actualValue = toHex(*digest);
            return false;
        }
    }
    return true;
}

bool BodyTransfer::networkFailure() const {
    if (m_stop == Stop::HttpStatus) {
        return m_headers.status() >= kFirstServerErrorStatus;
    }
    return m_stop == Stop::None && m_result != CURLE_OK && m_result != CURLE_ABORTED_BY_CALLBACK;
}

Attempt BodyTransfer::run(CurlRequest& request) {
    curl_easy_setopt(request.handle(), CURLOPT_HEADERFUNCTION, &BodyTransfer::onHeader);
    curl_easy_setopt(request.handle(), CURLOPT_HEADERDATA, this);
    curl_easy_setopt(request.handle(), CURLOPT_WRITEFUNCTION, &BodyTransfer::onBody);
    curl_easy_setopt(request.handle(), CURLOPT_WRITEDATA, this);
    m_result = request.perform([this] { return m_state.stopRequested(); });
    if (m_result == CURLE_OK && !m_begun) {
        beginBody(); // a failure sets m_stop, handled below
    }
    if (m_result == CURLE_OK && m_stop == Stop::None && checkBody()) {
        if (m_target.commit()) {
            if (m_meter) {
                m_meter->finish();
            }
            return Attempt::Done;
        }
        m_errno = errno;
        m_stop = Stop::WriteFailed;
    }
    if (m_stop == Stop::RangeRefused) {
        return Attempt::RangeRefused;
    }
    if (networkFailure() && (m_stop == Stop::HttpStatus || curableByRetry(m_result))) {
        return Attempt::Retryable;
    }
    return Attempt::Final;
}

int BodyTransfer::report(const CurlRequest& request) const {
    const std::string& szurl = m_state.szurl;
    switch (m_stop) {
    case Stop::None:
        if (m_result == CURLE_ABORTED_BY_CALLBACK) {
            break; // cancelled while the network was silent
        }
        if (!m_begun) {
            ReportOpenUrlError(m_result, szurl, request.errorText());
        } else {
            ReportReadFileError(m_result, request.errorText());
        }
        break;
    case Stop::Cancelled:
    case Stop::RangeRefused:
        break;
    case Stop::HttpStatus:
        reportHttpStatusError(szurl, m_headers.status());
        break;
    case Stop::LocalFileFailed:
        reportLocalFileError(m_target.path(), std::strerror(m_errno));
        break;
    case Stop::WriteFailed:
        reportWriteFileError(m_target.path(), std::strerror(m_errno));
        break;
    case Stop::DiskReserve:
        reportDiskReserveError(m_target.path());
        break;
    case Stop::SizeLimit:
        reportSizeLimitError(szurl, m_target.sizeLimit().value_or(0));
        break;
    case Stop::SizeMismatch:
        reportSizeMismatch(szurl, m_state.expected.size.value_or(0), m_actualValue);
        return kContentMismatch;
    case Stop::DigestMismatch:
        reportDigestMismatch(szurl, toHex(*m_state.expected.sha256), m_actualValue);
        return kContentMismatch;
    }
    return -1;
}

// Runs tries of the download until one ends it: the first, and up to
// downloadRetryCount() more after failures a retry may cure, each continuing the
// bytes of the ones before when the server allows it.
int transferWithRetries(DownloadState& state, bool traceSteps) {
    const int retries = downloadRetryCount();
    int retry = 0;
    for (;;) {
        BodyTransfer transfer(state);
        // A new agent name for every request: the milliseconds of a monotonic clock.
        CurlRequest request(state.szurl, state.record.urlBytes,
                            "Agent" + std::to_string(static_cast<long>(monotonicMilliseconds())));
        const std::string range = "Range: bytes=" + std::to_string(state.target.size()) + "-";
        const std::string ifRange = "If-Range: " + state.validator;
        if (state.resumes()) {
            request.setHeaders({"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache",
                                range.c_str(), ifRange.c_str()});
        } else {
            request.setHeaders({"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"});
        }
        if (request.status() != CURLE_OK) {
            state.record.nRetry = 0;
            showError(messages::fillMessage(messages::kInternetOpenFailed,
                                            {std::to_string(request.status())}));
            return -1;
        }
        if (traceSteps && retry == 0) {
            platform::debugTrace("qel: int InternetGetFileOnly(...)---InternetOpen(..)");
            platform::debugTrace("qel: szurl = " + state.szurl);
        }
        const Attempt attempt = transfer.run(request);
        if (attempt == Attempt::Done) {
            return 0;
        }
        if (attempt == Attempt::RangeRefused) {
            if (state.restartTarget()) {
                continue; // asks for the whole file now, which cannot be refused so
            }
            const int error = errno;
            state.record.nRetry = 0;
            state.hasher.reset(); // before its file goes
            state.target.discard();
            reportWriteFileError(state.target.path(), std::strerror(error));
            return -1;
        }
        if (attempt == Attempt::Retryable && retry < retries) {
            state.record.nRetry = ++retry;
            if (waitBeforeRetry(retry, [&state] { return state.stopRequested(); })) {
                continue;
            }
            state.record.nRetry = 0;
            state.hasher.reset(); // before its file goes
            state.target.discard();
            return -1; // cancelled while it waited
        }
        state.record.nRetry = 0;
        state.hasher.reset(); // before its file goes
        // Kept or removed before any message: the old file is back in sight while
        // the user reads it, and a cancelled download leaves nothing behind.
        if (transfer.networkFailure() && state.resumes()) {
            state.target.keep(state.szurl, state.validator);
        } else {
            state.target.discard();
        }
        return transfer.report(request);
    }
}

int download(const std::string& szurl, const char* localName, std::string& localPath,
             sUpdateStruct* pupdateStruct, Reporting reporting, const ExpectedBody& expected) {
    const bool traceSteps = reporting == Reporting::None;
    platform::debugTrace(traceSteps ? "qel: int InternetGetFileOnly(...)"
                                    : "qel: int InternetGetFileShowOnList(...)");
    if (!pupdateStruct) {
        showError(messages::kNoTaskRecord);
        return -1;
    }
    std::optional<DownloadTarget> target;
    if (localName) {
        std::optional<std::string> inside = installPath(localName);
        if (!inside) {
            return -1;
        }
        target.emplace(std::move(*inside));
    } else {
        switch (DownloadTarget::newTemporaryFile(target)) {
        case TargetError::None:
            break;
        case TargetError::TempDirectory:
            showError(messages::kTempPathFailed);
            return -1;
        case TargetError::TempName:
            showError(messages::kTempNameFailed);
            return -1;
        }
    }
    localPath = target->path();

    DownloadState state{szurl, *pupdateStruct, *target, reporting, expected, {}, {}};
    state.validator = target->adoptKept(szurl).value_or("");
    const bool proxied = proxyConfiguredFor(szurl);
    if (traceSteps) {
        platform::debugTrace("qel: int InternetGetFileOnly(...)---InternetGetConnectedState(..)");
        platform::debugTrace(proxied
                                 ? "qel: int InternetGetFileOnly(...)---INTERNET_CONNECTION_PROXY"
                                 : "qel: int InternetGetFileOnly(...)---!(dwFlags & "
                                   "INTERNET_CONNECTION_PROXY)");
    }
    return transferWithRetries(state, traceSteps);
}

} // namespace

int InternetGetFileShowOnList(const std::string& szurl, const char* localName,
                              std::string& localPath, sUpdateStruct* pupdateStruct) {
    return download(szurl, localName, localPath, pupdateStruct, Reporting::Row, {});
}

int InternetGetFileOnly(const std::string& szurl, const char* localName, std::string& localPath,
                        sUpdateStruct* pupdateStruct) {
    return download(szurl, localName, localPath, pupdateStruct, Reporting::None, {});
}

int downloadListedFile(const std::string& szurl, const char* localName, std::string& localPath,
                       sUpdateStruct* pupdateStruct, DownloadReporting reporting,
                       const ExpectedBody& expected) {
    return download(szurl, localName, localPath, pupdateStruct,
                    reporting == DownloadReporting::Row ? Reporting::Row : Reporting::None,
                    expected);
}

} // namespace update
