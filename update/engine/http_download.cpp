#include "http_download.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "curl_request.h"
#include "download_messages.h"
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

namespace update {
namespace {

enum class Reporting { Row, None };

// The first status of the client and server error classes: such a response's
// body is an error page, not the file.
constexpr int kFirstErrorStatus = 400;

// One transfer of a response body into a download target, driven by curl's
// callbacks on the calling thread.
class BodyTransfer {
public:
    BodyTransfer(sUpdateStruct& record, DownloadTarget& target, Reporting reporting)
        : m_record(record)
        , m_target(target)
        , m_reporting(reporting) {}
    BodyTransfer(const BodyTransfer&) = delete;
    BodyTransfer& operator=(const BodyTransfer&) = delete;

    // Fetches the body of `request`; returns the result of the download operation.
    int run(CurlRequest& request, const std::string& szurl);

private:
    enum class Stop {
        None,
        Cancelled,
        HttpStatus,
        LocalFileFailed,
        WriteFailed,
        DiskReserve,
        SizeLimit
    };

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);

    // The final response has begun: checks its status and length, opens the
    // local file and starts the meter. False when the transfer must end (m_stop
    // tells why).
    bool beginBody();
    bool writeBody(const char* data, std::size_t length);
    bool stopRequested() const { return m_record.bCancel.load() || g_bStop.load(); }
    void traceStep(std::string_view step) const;
    // Shows the message of a transfer that m_stop ended; -1.
    int reportStop(const std::string& szurl) const;

    sUpdateStruct& m_record;
    DownloadTarget& m_target;
    const Reporting m_reporting; // InternetGetFileOnly (None) traces its steps instead
    ResponseHeaders m_headers;
    bool m_begun = false;
    std::optional<TransferMeter> m_meter;
    Stop m_stop = Stop::None;
    int m_errno = 0; // of a failed open or write
};

void BodyTransfer::traceStep(std::string_view step) const {
    if (m_reporting == Reporting::None) {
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

bool BodyTransfer::beginBody() {
    m_begun = true;
    traceStep("InternetOpenUrl(..)");
    if (m_headers.status() >= kFirstErrorStatus) {
        m_stop = Stop::HttpStatus;
        return false;
    }
    const std::optional<std::uint64_t> limit = m_target.sizeLimit();
    const std::int64_t announced = m_headers.contentLength();
    if (limit && announced > 0 && static_cast<std::uint64_t>(announced) > *limit) {
        m_stop = Stop::SizeLimit;
        return false;
    }
    if (!m_target.open()) {
        m_errno = errno;
        m_stop = Stop::LocalFileFailed;
        return false;
    }
    traceStep("file.Open(..)");
    if (m_reporting == Reporting::Row) {
        m_meter.emplace(m_record, announced, monotonicMilliseconds());
        m_meter->reportSize();
    }
    if (g_bStop.load()) {
        m_stop = Stop::Cancelled;
        return false;
    }
    return true;
}

bool BodyTransfer::writeBody(const char* data, std::size_t length) {
    if (stopRequested()) {
        m_stop = Stop::Cancelled;
        return false;
    }
    if (!m_begun && !beginBody()) {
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
    if (m_meter) {
        m_meter->reportProgress();
    }
    return true;
}

int BodyTransfer::reportStop(const std::string& szurl) const {
    switch (m_stop) {
    case Stop::None:
    case Stop::Cancelled:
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
    }
    return -1;
}

int BodyTransfer::run(CurlRequest& request, const std::string& szurl) {
    curl_easy_setopt(request.handle(), CURLOPT_HEADERFUNCTION, &BodyTransfer::onHeader);
    curl_easy_setopt(request.handle(), CURLOPT_HEADERDATA, this);
    curl_easy_setopt(request.handle(), CURLOPT_WRITEFUNCTION, &BodyTransfer::onBody);
    curl_easy_setopt(request.handle(), CURLOPT_WRITEDATA, this);
    const CURLcode result = request.perform([this] { return stopRequested(); });
    if (result == CURLE_OK && !m_begun) {
        beginBody(); // a failure sets m_stop, handled below
    }
    if (result == CURLE_OK && m_stop == Stop::None) {
        if (m_target.commit()) {
            if (m_meter) {
                m_meter->finish();
            }
            return 0;
        }
        m_errno = errno;
        m_stop = Stop::WriteFailed;
    }
    // Removed before any message: the old file is back in sight while the user
    // reads it, and a cancelled download leaves nothing behind.
    m_target.discard();
    if (m_stop != Stop::None || result == CURLE_ABORTED_BY_CALLBACK) {
        return reportStop(szurl);
    }
    if (!m_begun) {
        ReportOpenUrlError(result, szurl, request.errorText());
    } else {
        ReportReadFileError(result, request.errorText());
    }
    return -1;
}

int download(const std::string& szurl, const char* localName, std::string& localPath,
             sUpdateStruct* pupdateStruct, Reporting reporting,
             [[maybe_unused]] const ExpectedBody& expected) {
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

    BodyTransfer transfer(*pupdateStruct, *target, reporting);
    const bool proxied = proxyConfiguredFor(szurl);
    if (traceSteps) {
        platform::debugTrace("qel: int InternetGetFileOnly(...)---InternetGetConnectedState(..)");
        platform::debugTrace(proxied
                                 ? "qel: int InternetGetFileOnly(...)---INTERNET_CONNECTION_PROXY"
                                 : "qel: int InternetGetFileOnly(...)---!(dwFlags & "
                                   "INTERNET_CONNECTION_PROXY)");
    }
    // A new agent name for every download: the milliseconds of a monotonic clock.
    CurlRequest request(szurl, pupdateStruct->urlBytes,
                        "Agent" + std::to_string(static_cast<long>(monotonicMilliseconds())));
    request.setHeaders({"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"});
    if (request.status() != CURLE_OK) {
        showError(messages::fillMessage(messages::kInternetOpenFailed,
                                        {std::to_string(request.status())}));
        return -1;
    }
    if (traceSteps) {
        platform::debugTrace("qel: int InternetGetFileOnly(...)---InternetOpen(..)");
        platform::debugTrace("qel: szurl = " + szurl);
    }
    return transfer.run(request, szurl);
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
