// The texts of the download error messages.
#include "update/engine/download/download_messages.h"

#include <vector>

#include <gtest/gtest.h>

#include "update/engine/testing/recording_presenter.h"

namespace {

using update::testing::error;
using update::testing::RecordingPresenter;
using update::testing::ShownMessage;

TEST(DownloadMessages, OpenUrlShowsTheTextOrElseTheCode) {
    // Messages shown while the presenter exists are recorded in the order shown and compared
    // below.
    RecordingPresenter presenter;
    // With a non-empty text the message carries it; with an empty one it falls back to the numeric
    // code, as the second expectation checks.
    update::ReportOpenUrlError(7, "http://h/a.zip", "Failed to connect");
    update::ReportOpenUrlError(7, "http://h/a.zip", "");
    EXPECT_EQ(presenter.shown(),
              (std::vector<ShownMessage>{
                  error("InternetOpenUrl 错误.\n网址:http://h/a.zip.\n错误信息:Failed to connect."),
                  error("InternetOpenUrl 错误.\n网址:http://h/a.zip.\n错误号:7.")}));
}

TEST(DownloadMessages, ReadFileShowsTheTextOrElseTheCode) {
    RecordingPresenter presenter;
    // Same fallback for read errors; the space before the detail label is part of the expected
    // text.
    update::ReportReadFileError(18, "transfer closed");
    update::ReportReadFileError(18, "");
    EXPECT_EQ(presenter.shown(), (std::vector<ShownMessage>{
                                     error("InternetReadFile 错误.\n 错误信息:transfer closed."),
                                     error("InternetReadFile 错误.\n 错误号:18.")}));
}

TEST(DownloadMessages, StatusDiskAndSizeMessagesNameWhatFailed) {
    RecordingPresenter presenter;
    // Each reporter shows exactly one error, in call order; the size limit appears as the byte
    // count passed in, 16777216.
    update::reportHttpStatusError("http://h/a.zip", 404);
    update::reportDiskReserveError("/games/a.zip");
    update::reportSizeLimitError("http://h/index.ini", 16777216);
    update::reportUnaskedPart("http://h/a.zip");
    EXPECT_EQ(
        presenter.shown(),
        (std::vector<ShownMessage>{
            error("InternetOpenUrl 错误.\n网址:http://h/a.zip.\n错误信息:HTTP 404."),
            error("磁盘剩余空间不足,已停止下载.\n文件:/games/a.zip."),
            error("文件超过大小上限,已停止下载.\n网址:http://h/index.ini.\n上限:16777216字节."),
            error("服务器发送了未请求的文件片段,已停止下载.\n网址:http://h/a.zip.")}));
}

} // namespace
