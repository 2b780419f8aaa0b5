#include "http_download.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/debug_trace.h"
#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/request_url.h"
#include "update/engine/base/task_record.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/download/body_transfer.h"
#include "update/engine/download/curl_request.h"
#include "update/engine/download/download_messages.h"
#include "update/engine/download/download_retries.h"
#include "update/engine/download/download_state.h"
#include "update/engine/download/download_target.h"
#include "update/engine/download/transfer_meter.h"
#include "update/engine/lists/install_path.h"

namespace update {
namespace {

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
        const std::string range =
            "Range: bytes=" + std::to_string(transfer.asked() ? transfer.asked()->start : 0) + "-";
        const std::string ifRange = "If-Range: " + state.validator;
        if (transfer.asked()) {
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
            state.target.keep(state.szurl, state.validator, state.fileLength);
        } else {
            state.target.discard();
        }
        return transfer.report(request);
    }
}

// Where a download lands: inside Update's directory under `localName`, else in a
// new temporary file (`unnamed`: one without a name). False after its message.
bool makeTarget(const char* localName, bool unnamed, std::optional<DownloadTarget>& target) {
    if (localName) {
        std::optional<std::string> inside = installPath(localName);
        if (!inside) {
            return false;
        }
        target.emplace(std::move(*inside));
        return true;
    }
    const TargetError made =
        unnamed ? DownloadTarget::newUnnamedFile(target) : DownloadTarget::newTemporaryFile(target);
    switch (made) {
    case TargetError::None:
        return true;
    case TargetError::TempDirectory:
        showError(messages::kTempPathFailed);
        return false;
    case TargetError::TempName:
        showError(messages::kTempNameFailed);
        return false;
    }
    return false;
}

int transfer(DownloadTarget& target, const std::string& szurl, sUpdateStruct& record,
             DownloadReporting reporting, const ExpectedBody& expected) {
    const bool traceSteps = reporting == DownloadReporting::None;
    DownloadState state{szurl, record, target, reporting, expected, {}, 0, {}};
    if (const std::optional<KeptPartRecord> kept = target.adoptKept(szurl)) {
        state.validator = kept->validator;
        state.fileLength = kept->fileLength;
    }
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

// Without a local name the body goes to a temporary file: one the caller reads
// back through `bytes` when it is given (a file without a name), else one whose
// path the caller gets.
int download(const std::string& szurl, const char* localName, std::string& localPath,
             sUpdateStruct* pupdateStruct, DownloadReporting reporting,
             const ExpectedBody& expected, std::string* bytes = nullptr) {
    platform::debugTrace(reporting == DownloadReporting::None
                             ? "qel: int InternetGetFileOnly(...)"
                             : "qel: int InternetGetFileShowOnList(...)");
    if (!pupdateStruct) {
        showError(messages::kNoTaskRecord);
        return -1;
    }
    std::optional<DownloadTarget> target;
    if (!makeTarget(localName, bytes != nullptr, target)) {
        return -1;
    }
    localPath = target->path();
    const int result = transfer(*target, szurl, *pupdateStruct, reporting, expected);
    if (bytes && result == 0 && !target->readBack(*bytes)) {
        bytes->clear();
    }
    return result;
}

} // namespace

int InternetGetFileShowOnList(const std::string& szurl, const char* localName,
                              std::string& localPath, sUpdateStruct* pupdateStruct) {
    return download(szurl, localName, localPath, pupdateStruct, DownloadReporting::Row, {});
}

int InternetGetFileOnly(const std::string& szurl, const char* localName, std::string& localPath,
                        sUpdateStruct* pupdateStruct) {
    return download(szurl, localName, localPath, pupdateStruct, DownloadReporting::None, {});
}

int downloadBytes(const std::string& szurl, sUpdateStruct* pupdateStruct, std::string& bytes) {
    std::string unnamed;
    return download(szurl, nullptr, unnamed, pupdateStruct, DownloadReporting::None, {}, &bytes);
}

int downloadListedFile(const std::string& szurl, const char* localName, std::string& localPath,
                       sUpdateStruct* pupdateStruct, DownloadReporting reporting,
                       const ExpectedBody& expected) {
    return download(szurl, localName, localPath, pupdateStruct, reporting, expected);
}

} // namespace update
