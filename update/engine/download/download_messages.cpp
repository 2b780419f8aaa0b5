/*
 * Turns download failures into user messages: each function fills one template of update::messages
 * and hands the text to showError. The open and read reports use curl's own description of a
 * failure and fall back to the numeric code when that text is empty. The other reports each use a
 * single template. Numbers are turned into decimal strings first, because fillMessage fills blanks
 * only with text.
 */
#include "download_messages.h"

#include "update/engine/base/message_presenter.h"
#include "update/engine/base/update_messages.h"

namespace update {

// BodyTransfer calls this when the transfer ended before any response began. The code appears in
// the message only when curl left no text.
void ReportOpenUrlError(int errorCode, const std::string& szurl, const std::string& errorText) {
    if (!errorText.empty()) {
        showError(messages::fillMessage(messages::kOpenUrlFailed, {szurl, errorText}));
    } else {
        showError(messages::fillMessage(messages::kOpenUrlFailedNumber,
                                        {szurl, std::to_string(errorCode)}));
    }
}

void reportHttpStatusError(const std::string& szurl, int status) {
    showError(messages::fillMessage(messages::kHttpStatus, {szurl, std::to_string(status)}));
}

// This makes the same choice as ReportOpenUrlError, for a failure after the body began. The URL is
// not part of this message.
void ReportReadFileError(int errorCode, const std::string& errorText) {
    if (!errorText.empty()) {
        showError(messages::fillMessage(messages::kReadFailed, {errorText}));
    } else {
        showError(messages::fillMessage(messages::kReadFailedNumber, {std::to_string(errorCode)}));
    }
}

void reportLocalFileError(const std::string& path, const std::string& reason) {
    showError(messages::fillMessage(messages::kLocalOpenFailed, {path, reason}));
}

void reportWriteFileError(const std::string& path, const std::string& reason) {
    showError(messages::fillMessage(messages::kLocalWriteFailed, {path, reason}));
}

void reportUnaskedPart(const std::string& szurl) {
    showError(messages::fillMessage(messages::kDownloadUnaskedPart, {szurl}));
}

void reportDiskReserveError(const std::string& path) {
    showError(messages::fillMessage(messages::kDownloadNoSpace, {path}));
}

void reportSizeLimitError(const std::string& szurl, std::uint64_t limitBytes) {
    showError(
        messages::fillMessage(messages::kDownloadTooLarge, {szurl, std::to_string(limitBytes)}));
}

// actualBytes is already text, so it is shown as given.
void reportSizeMismatch(const std::string& szurl, std::uint64_t expectedBytes,
                        const std::string& actualBytes) {
    showError(messages::fillMessage(messages::kDownloadSizeMismatch,
                                    {szurl, std::to_string(expectedBytes), actualBytes}));
}

void reportDigestMismatch(const std::string& szurl, const std::string& expectedHex,
                          const std::string& actualHex) {
    showError(
        messages::fillMessage(messages::kDownloadDigestMismatch, {szurl, expectedHex, actualHex}));
}

} // namespace update
