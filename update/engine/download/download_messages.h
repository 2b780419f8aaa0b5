#pragma once

#include <cstdint>
#include <string>

namespace update {

// The error messages of the downloads, all shown with the caption "错误" and the
// error icon through the engine's message presenter; each returns when the user
// has closed its box.

// A URL could not be opened (no answer of the server was received). Shows curl's
// description of the failure, or, when curl gave none, its error code.
void ReportOpenUrlError(int errorCode, const std::string& szurl, const std::string& errorText);

// The server answered with an error status (400 or more), so its body is not the
// file: "InternetOpenUrl 错误.\n网址:%s.\n错误信息:HTTP %d.".
void reportHttpStatusError(const std::string& szurl, int status);

// Reading a body failed in the middle. Shows curl's description of the failure,
// or, when curl gave none, its error code.
void ReportReadFileError(int errorCode, const std::string& errorText);

// The local file could not be opened or written; `reason` is the system's text.
void reportLocalFileError(const std::string& path, const std::string& reason);
void reportWriteFileError(const std::string& path, const std::string& reason);

// The server answered a request for the whole file with a part of it (206), so
// its body is not the file: "服务器发送了未请求的文件片段,已停止下载.\n网址:%s.".
void reportUnaskedPart(const std::string& szurl);

// The body would have left less than the reserve free on the disk that holds
// `path`, the local path: "磁盘剩余空间不足,已停止下载.\n文件:%s.".
void reportDiskReserveError(const std::string& path);

// A body, announced or counted, is larger than `limitBytes`, the most a file of
// its kind may hold: "文件超过大小上限,已停止下载.\n网址:%s.\n上限:%llu字节.".
void reportSizeLimitError(const std::string& szurl, std::uint64_t limitBytes);

// The body is not the file the update list describes: its size (announced, or
// counted when it stopped or ended) is not `expectedBytes`, or its SHA-256 (hex)
// is not `expectedHex`.
void reportSizeMismatch(const std::string& szurl, std::uint64_t expectedBytes,
                        const std::string& actualBytes);
void reportDigestMismatch(const std::string& szurl, const std::string& expectedHex,
                          const std::string& actualHex);

} // namespace update
