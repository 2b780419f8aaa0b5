#pragma once

#include <string>

#include "update/engine/lists/expected_body.h"

namespace update {

struct sUpdateStruct;

// Downloads `szurl` into Update's directory under `localName` (a path relative to
// it, as an update list writes it; a leading '\' or '/' is dropped, missing
// folders are created, a name that leads out of the directory is refused, see
// installPath), or into a new temporary file "kiv…" when `localName` is null.
// `localPath` receives the full local path.
//
// A named file is replaced only by a complete body: the bytes go to a hidden
// file beside it (".NAME.part-XXXXXX", see DownloadTarget) that is renamed over
// it at the end. A file that was there before stays exactly as it was on every
// failure and on cancellation; so does a temporary file's content vanish with
// it (it stays only after a success).
//
// A try that the network or the server breaks off (see download_retries.h) is
// retried after a wait, during which the record's nRetry names the retry; only
// the last failure shows its message. When the server answered with
// "Accept-Ranges: bytes", a Content-Length and a strong ETag or Last-Modified, a
// retry asks for the rest of the file ("Range: bytes=N-" with "If-Range", so
// that a changed file comes whole), and a download that still fails so keeps
// the bytes beside the destination (".NAME.part-kept", DownloadTarget::keep) for
// the next download of the same URL into it. A part is appended only when it is
// exactly the one asked for, of a file of the first answer's length, and
// repeats the last held bytes (see range_request.h); any other part drops the
// held bytes and the whole file is asked for. A 206 to a request for the whole
// file ends the download ("服务器发送了未请求的文件片段,已停止下载.\n网址:%s.").
// Every other failure, and a cancel, removes what was written. Index and list
// files (no local name) are retried from their first byte.
//
// Reports the size to the task's row, and speed (KB/s) and progress (0..1) into
// the record, while it runs; a continued download counts the bytes it had as
// received. Time-outs and the slowest accepted transfer: downloadTimeouts().
// Returns 0 when the whole body was received and written; -1 on every failure,
// after its message (caption "错误"):
// - a status of 400 or more: "InternetOpenUrl 错误.\n网址:%s.\n错误信息:HTTP %d.";
// - a temporary file's body over DownloadTarget::kTemporaryFileLimit bytes,
//   announced or counted: reportSizeLimitError;
// - less than the reserve left free on the disk (platform::FreeSpaceGuard):
//   "磁盘剩余空间不足,已停止下载.\n文件:%s.";
// - the network, the local file, a missing record: the messages of
//   download_messages.h and of the download's own steps;
// and -1 without a message on cancellation (`bCancel` of the record or the stop of every task,
// noticed within about 0.1 s even while the server sends nothing).
int InternetGetFileShowOnList(const std::string& szurl, const char* localName,
                              std::string& localPath, sUpdateStruct* pupdateStruct);

// The same without reporting size, speed or progress.
int InternetGetFileOnly(const std::string& szurl, const char* localName, std::string& localPath,
                        sUpdateStruct* pupdateStruct);

// As InternetGetFileOnly without a local name, taking the body as `bytes` (set
// only on 0; empty when the file cannot be read back) instead of a temporary
// file's path: the file has no name while it is written, so nothing is left in
// the temporary directory even when the process is killed.
int downloadBytes(const std::string& szurl, sUpdateStruct* pupdateStruct, std::string& bytes);

enum class DownloadReporting {
    Row,  // as InternetGetFileShowOnList
    None, // as InternetGetFileOnly
};

// A download of a file an update list describes: as the functions above, and
// with a non-empty `expected` (a named file only) the body must have that size
// and digest before it is renamed into place. A body announced or counted past
// the size is stopped there; the digest is taken while the bytes arrive (kept
// bytes first). One that does not match is removed, nothing of it is kept, the
// old file stays, and the result is kContentMismatch after its message
// (reportSizeMismatch, reportDigestMismatch).
int downloadListedFile(const std::string& szurl, const char* localName, std::string& localPath,
                       sUpdateStruct* pupdateStruct, DownloadReporting reporting,
                       const ExpectedBody& expected);

// The result of a download whose bytes arrived but are not the file the update
// list describes: someone on the path, or a server that publishes a list out of
// step with its files. Unlike other failures it stops the task.
constexpr int kContentMismatch = -2;

enum class UrlExistence {
    Exists,  // the server answered with any status but 404
    Missing, // it answered 404, or the URL could not be opened at all
    Stopped, // `bCancel` of the task or the stop of every task was set while the check ran
};

// Asks the server for `url` without fetching its body. Polls the task's stop
// condition (its bCancel and the stop of every task) at least every 0.1 s, also while the server
// is silent, and shows no message.
UrlExistence UrlExists(const std::string& url, const sUpdateStruct& task);

} // namespace update
