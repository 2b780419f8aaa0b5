#include "body_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/debug_trace.h"
#include "update/engine/download/download_messages.h"

namespace update {
namespace {

// The first status of the client and server error classes: such a response's
// body is an error page, not the file.
constexpr int kFirstErrorStatus = 400;
// The first status of the server error class: the server may answer the next
// request, so it is retried.
constexpr int kFirstServerErrorStatus = 500;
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

} // namespace

BodyTransfer::BodyTransfer(DownloadState& state)
    : m_state(state)
    , m_record(state.record)
    , m_target(state.target)
    , m_asked(state.nextRange()) {}

void BodyTransfer::traceStep(std::string_view step) const {
    if (m_state.reporting == DownloadReporting::None) {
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
    switch (replyFit(m_headers, m_asked)) {
    case ReplyFit::AskedPart: {
        std::optional<std::string> repeated = heldBytes(m_target.fd(), *m_asked, m_target.size());
        if (!repeated) {
            m_errno = errno;
            m_stop = Stop::WriteFailed;
            return false;
        }
        m_repeated = std::move(*repeated);
        m_appends = true;
        return true;
    }
    case ReplyFit::OtherPart:
        m_stop = Stop::RangeRefused;
        return false;
    case ReplyFit::UnaskedPart:
        m_stop = Stop::UnaskedPart;
        return false;
    case ReplyFit::Whole:
        break;
    }
    // A whole body: the file changed since (If-Range), or the server ignores ranges.
    if (m_target.size() > 0 && !m_state.restartTarget()) {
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
    const std::optional<std::uint64_t> announced = m_headers.announcedLength();
    // The whole file's length, as far as the response tells it.
    const std::uint64_t total = m_appends ? m_asked->fileLength : announced.value_or(0);
    const std::optional<std::uint64_t> limit = m_target.sizeLimit();
    if (limit && announced && *announced > *limit) {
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
        // Without the file's length a later part could not be checked against it.
        const bool resumable = m_headers.acceptsByteRanges() && total > 0;
        m_state.validator = resumable ? m_headers.rangeValidator() : "";
        m_state.fileLength = total;
    }
    if (m_state.expected.sha256 && !m_state.hasher) {
        m_state.hasher.emplace(m_target.fd());
        m_state.hasher->written(m_target.size()); // a kept file's bytes come first
    }
    if (m_state.reporting == DownloadReporting::Row) {
        m_meter.emplace(m_record, static_cast<std::int64_t>(total), monotonicMilliseconds(),
                        static_cast<std::int64_t>(before));
        m_meter->reportSize();
        m_meter->reportProgress();
    }
    m_record.nRetry = 0; // bytes flow again: the row shows them
    if (m_record.allStopping()) {
        m_stop = Stop::Cancelled;
        return false;
    }
    return true;
}

bool BodyTransfer::takeRepeatedBytes(const char*& data, std::size_t& length) {
    const std::size_t count = std::min(length, m_repeated.size() - m_repeatedSeen);
    if (std::memcmp(data, m_repeated.data() + m_repeatedSeen, count) != 0) {
        return false;
    }
    m_repeatedSeen += count;
    data += count;
    length -= count;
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
    if (!takeRepeatedBytes(data, length)) {
        m_stop = Stop::RangeRefused; // the file changed under the same validator
        return false;
    }
    if (length == 0) {
        return true; // repeated bytes only, so far
    }
    const std::uint64_t after = m_target.size() + length;
    if (m_appends && after > m_asked->fileLength) {
        m_stop = Stop::RangeRefused; // more than its range, sent without a length
        return false;
    }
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
    // A part sent without a length that ended before its range did.
    if (m_appends && m_target.size() != m_asked->fileLength) {
        m_stop = Stop::RangeRefused;
        return false;
    }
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
    case Stop::UnaskedPart:
        reportUnaskedPart(szurl);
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

} // namespace update
