// update-tool fetch run as a program: where the file lands, what it prints and
// its exit code, against a real server on loopback.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;
using update::download_testing::partFileOf;
using update::download_testing::pattern;
using update::test_servers::HttpTestServer;
using update::test_servers::ScratchDirectory;

using update_tool_test::runTool;
using update_tool_test::ToolProcess;

constexpr const char* kOldContent = "the file as it was before the fetch";

struct FetchCase {
    const char* name;
    std::string path; // on the server; empty: a port nobody listens on
    std::string file; // FILE argument; "$DIR" stands for the working folder
    bool oldFile;     // FILE holds kOldContent before the run
    int exitCode;
    std::string body;    // expected in FILE after a run that succeeds
    std::string printed; // expected on standard error
};

void PrintTo(const FetchCase& c, std::ostream* out) {
    *out << c.name;
}

class FetchCommandTest : public ::testing::TestWithParam<FetchCase> {};

// A run that fails leaves FILE as it was (or absent), with nothing beside it.
TEST_P(FetchCommandTest, DownloadsAndExitsWithTheResult) {
    const FetchCase& c = GetParam();
    ScratchDirectory folder;
    std::string error;
    const auto server = update::test_servers::startFaultServer(folder.path(), error);
    ASSERT_TRUE(server) << error;
    const std::string url =
        c.path.empty()
            ? "http://127.0.0.1:" + std::to_string(update::test_servers::unusedLoopbackPort()) +
                  "/x"
            : server->url(c.path);
    std::string file = c.file;
    if (file.starts_with("$DIR")) {
        file.replace(0, 4, folder.path().string());
    }
    const fs::path landed = fs::path(file).is_absolute() ? fs::path(file) : folder.path() / file;
    if (c.oldFile) {
        writeFile(landed, kOldContent);
    }

    const auto run = runTool(UPDATE_TOOL, {"fetch", "--retry-wait", "0", url, file}, folder.path());

    EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
    EXPECT_THAT(run.stderrText, ::testing::HasSubstr(c.printed));
    if (c.exitCode == 0) {
        EXPECT_EQ(readFile(landed), c.body);
    } else if (c.oldFile) {
        EXPECT_EQ(readFile(landed), kOldContent);
    } else {
        EXPECT_FALSE(fs::is_regular_file(landed));
    }
    if (fs::is_directory(landed.parent_path())) {
        EXPECT_EQ(partFileOf(landed.parent_path(), landed.filename()), fs::path());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FetchCommandTest,
    ::testing::Values(
        FetchCase{"RelativeFile", "/pattern/300000", "sub/out.bin", true, 0, pattern(300000),
                  "100.0% of 292 KB"},
        FetchCase{"AbsoluteFile", "/chunked/5000", "$DIR/deep/er/out.bin", false, 0, pattern(5000),
                  "saved "},
        // Regression: the error page became FILE and the run counted as a success.
        FetchCase{"ServerErrorStatus", "/status/404", "out.bin", true, 1, "",
                  ".\n错误信息:HTTP 404."},
        FetchCase{"Unreachable", "", "out.bin", true, 1, "", "[错误] InternetOpenUrl 错误.\n网址:"},
        FetchCase{"BrokenBody", "/drop/100000/500", "out.bin", true, 1, "",
                  "[错误] InternetReadFile 错误.\n 错误信息:"},
        FetchCase{"NotAFile", "/pattern/10", "$DIR/", false, 2, "", "does not name a file"}),
    [](const auto& test) { return std::string(test.param.name); });

// Regression: Ctrl-C ended the tool in the middle of writing FILE. Either
// signal now cancels the download: FILE stays as it was, nothing is left beside
// it, and the exit code says the fetch did not happen.
TEST(FetchCommand, InterruptOrTerminateCancelsAndKeepsTheOldFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ScratchDirectory folder;
        std::string error;
        const auto server = update::test_servers::startFaultServer(folder.path(), error);
        ASSERT_TRUE(server) << error;
        const fs::path file = folder.path() / "out.bin";
        writeFile(file, kOldContent);
        // 8 MB at 64 KB every 50 ms: far from done when the signal comes.
        ToolProcess tool(UPDATE_TOOL, {"fetch", server->url("/slow/8388608/65536/50"), file},
                         folder.path());
        ASSERT_TRUE(tool.started());
        std::error_code ignored;
        for (int i = 0; i < 500; ++i) {
            const fs::path part = partFileOf(folder.path(), "out.bin");
            if (!part.empty() && fs::file_size(part, ignored) > 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(partFileOf(folder.path(), "out.bin"), fs::path());
        const auto signalled = std::chrono::steady_clock::now();
        tool.signal(signal);
        const auto run = tool.wait(10);
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
        EXPECT_EQ(run.exitCode, 1) << run.stderrText;
        EXPECT_THAT(run.stderrText, ::testing::HasSubstr("update-tool fetch: cancelled"));
        EXPECT_EQ(readFile(file), kOldContent);
        EXPECT_EQ(partFileOf(folder.path(), "out.bin"), fs::path());
    }
}

// A download stops before it fills the disk: run in a mount namespace of its own
// on a 32 MB tmpfs (its reserve: 5 %), a 64 MB body is refused with the disk
// message, and the old file stays. The shell lists the folder and prints the
// file before the namespace, and with it the tmpfs, goes away.
TEST(FetchCommand, StopsBeforeTheDiskIsFull) {
    ScratchDirectory folder;
    const fs::path disk = folder.path() / "disk";
    fs::create_directories(disk);
    const auto probe = runTool(
        "/usr/bin/unshare",
        {"-m", "sh", "-c", "mount -t tmpfs -o size=1m tmpfs \"$0\"", disk.string()}, folder.path());
    if (probe.exitCode != 0) {
        GTEST_SKIP() << "no private mount namespace with a tmpfs here: " << probe.stderrText;
    }
    std::string error;
    const auto server = update::test_servers::startFaultServer(folder.path(), error);
    ASSERT_TRUE(server) << error;
    const std::string script = "mount -t tmpfs -o size=32m tmpfs \"$0\" || exit 99\n"
                               "printf '%s' \"$3\" > \"$0/f\"\n"
                               "\"$1\" fetch \"$2\" \"$0/f\"\n"
                               "code=$?\n"
                               "ls -A \"$0\"\n"
                               "cat \"$0/f\"\n"
                               "exit $code\n";
    const auto run = runTool("/usr/bin/unshare",
                             {"-m", "sh", "-c", script, disk.string(), UPDATE_TOOL,
                              server->url("/pattern/67108864"), kOldContent},
                             folder.path());
    EXPECT_EQ(run.exitCode, 1) << run.stderrText;
    EXPECT_THAT(run.stderrText, ::testing::HasSubstr("[错误] 磁盘剩余空间不足,已停止下载.\n文件:" +
                                                     (disk / "f").string() + "."));
    EXPECT_EQ(run.stdoutText, std::string("f\n") + kOldContent);
}

// The average speed a line ends with (", X KB/s average"); -1 when it has none.
double averageSpeedOf(const std::string& line) {
    const std::string tail = " KB/s average";
    const std::size_t end = line.rfind(tail);
    const std::size_t begin = line.rfind(", ", end);
    if (end == std::string::npos || end + tail.size() != line.size() ||
        begin == std::string::npos) {
        return -1;
    }
    return std::stod(line.substr(begin + 2, end - begin - 2));
}

// Regression: after a fast download the last progress line told the speed of the
// last short interval, often "0.0 KB/s". The last two lines (the progress
// summary, then where the file went) both tell the average, which is not 0.
TEST(FetchCommand, TheLastLinesTellTheAverageSpeed) {
    ScratchDirectory folder;
    std::string error;
    const auto server = update::test_servers::startFaultServer(folder.path(), error);
    ASSERT_TRUE(server) << error;
    const auto run =
        runTool(UPDATE_TOOL, {"fetch", server->url("/pattern/4000000"), "out.bin"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> lines;
    std::istringstream stream(run.stderrText);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 2u) << run.stderrText;
    const std::string& summary = lines[lines.size() - 2];
    const std::string& saved = lines.back();
    EXPECT_THAT(summary, ::testing::StartsWith("100.0% of 3906 KB in ")) << summary;
    EXPECT_GT(averageSpeedOf(summary), 0.0) << summary;
    EXPECT_THAT(saved, ::testing::StartsWith("saved ")) << saved;
    EXPECT_THAT(saved, ::testing::HasSubstr(": 4000000 bytes in ")) << saved;
    EXPECT_GT(averageSpeedOf(saved), 0.0) << saved;
}

TEST(FetchCommand, WrongArgumentCountIsAUsageError) {
    ScratchDirectory folder;
    const auto run = runTool(UPDATE_TOOL, {"fetch", "http://127.0.0.1:1/x"}, folder.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.stderrText,
                ::testing::HasSubstr("usage: update-tool fetch [OPTIONS] URL FILE"));
}

} // namespace
