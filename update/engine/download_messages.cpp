/*
 * Builds each download failure's text from the failing step, the URL or local path, and curl's or
 * the system's description, then hands it to showError. The open and read reports fall back to the
 * numeric error code when the description is empty.
 */
#include "download_messages.h"

#include "message_presenter.h"

namespace update {

void ReportOpenUrlError(int errorCode, const std::string& szurl, const std::string& errorText) {
    if (!errorText.empty()) {
        showError("InternetOpenUrl 错误.\n网址:" + szurl + ".\n错误信息:" + errorText + ".");
    } else {
        showError("InternetOpenUrl 错误.\n网址:" + szurl +
                  ".\n错误号:" + std::to_string(errorCode) + ".");
    }
}

// For a response that arrived with an error status: the status number stands in for curl's text.
void reportHttpStatusError(const std::string& szurl, int status) {
    showError("InternetOpenUrl 错误.\n网址:" + szurl + ".\n错误信息:HTTP " +
              std::to_string(status) + ".");
}

void ReportReadFileError(int errorCode, const std::string& errorText) {
    if (!errorText.empty()) {
        showError("InternetReadFile 错误.\n 错误信息:" + errorText + ".");
    } else {
        showError("InternetReadFile 错误.\n 错误号:" + std::to_string(errorCode) + ".");
    }
}

void reportLocalFileError(const std::string& path, const std::string& reason) {
    showError("无法打开本地文件.\n文件:" + path + ".\n错误信息:" + reason + ".");
}

void reportWriteFileError(const std::string& path, const std::string& reason) {
    showError("写入本地文件错误.\n文件:" + path + ".\n错误信息:" + reason + ".");
}

void reportDiskReserveError(const std::string& path) {
    showError("磁盘剩余空间不足,已停止下载.\n文件:" + path + ".");
}

// The limit is printed in bytes, exactly as passed.
void reportSizeLimitError(const std::string& szurl, std::uint64_t limitBytes) {
    showError("文件超过大小上限,已停止下载.\n网址:" + szurl +
              ".\n上限:" + std::to_string(limitBytes) + "字节.");
}

} // namespace update
