// Downloads that fail on the network, on the local disk or by the server's
// answer, or are cancelled, against real servers on loopback. Each must leave the
// file it was to replace byte for byte as it was, and nothing beside it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/download/download_target.h"
#include "update/engine/download/http_download.h"
#include "update/engine/testing/download_fixture.h"

namespace update::download_testing {
namespace {

using Clock = std::chrono::steady_clock;
using testing::error;
using testing::ShownMessage;

constexpr std::string_view kOldContent = "the file as it was before the download";

// A download into "a.bin" of Update's directory that does not succeed.
class FailedDownloadTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        writeFile(appFolder() / "a.bin", kOldContent);
    }

    // Regression: downloads wrote into the file itself, so a dropped connection,
    // a cancel or an error page destroyed the file that was there.
    void expectOldFileKept() const {
        EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent);
        EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    }
};

// A failure on the network: where it happens (a URL; a path on the fault server
// when it starts with '/'; a port nobody listens on when empty) and a piece of
// curl's description of it.
struct NetworkFailureCase {
    const char* name;
    const char* where;
    const char* curlText;
};

void PrintTo(const NetworkFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class NetworkFailureTest : public FailedDownloadTest,
                           public ::testing::WithParamInterface<NetworkFailureCase> {
protected:
    void SetUp() override {
        FailedDownloadTest::SetUp();
        setDownloadTimeouts({std::chrono::milliseconds(5000), std::chrono::seconds(1)});
        // One retry: each time-out here costs a second.
        setDownloadRetryDelays({{std::chrono::milliseconds(20)}});
    }
    std::string url() {
        const std::string where = GetParam().where;
        if (where.empty()) {
            return "http://127.0.0.1:" + std::to_string(test_servers::unusedLoopbackPort()) +
                   "/a.bin";
        }
        return where.starts_with("/") ? faultUrl(where) : where;
    }
};

using OpenFailureTest = NetworkFailureTest;

// A URL that cannot be opened shows curl's description of the failure and leaves
// the local file alone.
TEST_P(OpenFailureTest, ShowsCurlsTextAndKeepsTheOldFile) {
    const std::string target = url();
    EXPECT_EQ(InternetGetFileShowOnList(target, "a.bin", m_localPath, &m_record), -1);
    ASSERT_EQ(shown().size(), 1u);
    const testing::ShownMessage message = shown()[0];
    EXPECT_EQ(message.caption, "错误");
    EXPECT_EQ(message.icon, MessageIcon::Error);
    EXPECT_THAT(message.text,
                ::testing::StartsWith("InternetOpenUrl 错误.\n网址:" + target + ".\n错误信息:"));
    EXPECT_THAT(message.text, ::testing::HasSubstr(GetParam().curlText));
    EXPECT_THAT(message.text, ::testing::EndsWith("."));
    expectOldFileKept();
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OpenFailureTest,
    ::testing::Values(NetworkFailureCase{"Refused", "", "Failed to connect to 127.0.0.1"},
                      NetworkFailureCase{"SilentServer", "/silent", "Operation too slow"},
                      NetworkFailureCase{"OtherProtocol", "ftp://127.0.0.1/a.bin",
                                         "Protocol \"ftp\" not supported"}),
    [](const auto& test) { return std::string(test.param.name); });

using ReadFailureTest = NetworkFailureTest;

// A body that breaks off, stalls or only trickles in removes what was received,
// keeps the old file and shows curl's description.
TEST_P(ReadFailureTest, KeepsTheOldFileAndShowsCurlsText) {
    const auto started = Clock::now();
    EXPECT_EQ(InternetGetFileShowOnList(url(), "a.bin", m_localPath, &m_record), -1);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(6));
    expectOldFileKept();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].caption, "错误");
    EXPECT_THAT(shown()[0].text, ::testing::StartsWith("InternetReadFile 错误.\n 错误信息:"));
    EXPECT_THAT(shown()[0].text, ::testing::HasSubstr(GetParam().curlText));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ReadFailureTest,
    ::testing::Values(NetworkFailureCase{"Dropped", "/drop/100000/50000",
                                         "with 50000 bytes remaining"},
                      NetworkFailureCase{"Stalled", "/stall/100000/1", "Operation too slow"},
                      // Regression: 20 bytes a second kept a task
                      // alive; it takes 20 s to send all.
                      NetworkFailureCase{"Trickling", "/slow/400/2/100", "Operation too slow"}),
    [](const auto& test) { return std::string(test.param.name); });

// Certificates are checked: a server that no authority vouches for is not talked
// to, and does not exist for UrlExists.
TEST_F(FailedDownloadTest, UntrustedCertificateIsRefused) {
    std::string reason;
    const auto server = test_servers::startTlsFaultServer(servedFolder(), reason);
    ASSERT_TRUE(server) << reason;
    const std::string url = server->url("/pattern/10");
    EXPECT_EQ(InternetGetFileOnly(url, "a.bin", m_localPath, &m_record), -1);
    EXPECT_EQ(UrlExists(url, m_record), UrlExistence::Missing);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_THAT(shown()[0].text, ::testing::HasSubstr("SSL certificate problem"));
    expectOldFileKept();
}

struct StatusCase {
    const char* name;
    std::string path;
    int status; // of the final response
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusTest : public FailedDownloadTest, public ::testing::WithParamInterface<StatusCase> {};

// Regression: an error page became the game's file and the download counted as
// done. A status of 400 or more now fails both operations with the status named.
TEST_P(StatusTest, OnlyASuccessReplacesTheFile) {
    const StatusCase& c = GetParam();
    const std::string url = faultUrl(c.path);
    for (const auto run : {InternetGetFileShowOnList, InternetGetFileOnly}) {
        const int result = run(url, "a.bin", m_localPath, &m_record);
        if (c.status < 400) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(readFile(appFolder() / "a.bin"), "status 200 body");
            EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
        } else {
            EXPECT_EQ(result, -1);
            expectOldFileKept();
        }
    }
    const std::string text =
        "InternetOpenUrl 错误.\n网址:" + url + ".\n错误信息:HTTP " + std::to_string(c.status) + ".";
    EXPECT_EQ(shown(), std::vector<ShownMessage>(c.status < 400 ? 0 : 2, error(text)));
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusTest,
                         ::testing::Values(StatusCase{"Ok", "/status/200", 200},
                                           StatusCase{"Forbidden", "/status/403", 403},
                                           StatusCase{"NotFound", "/status/404", 404},
                                           StatusCase{"ServerError", "/status/500", 500},
                                           StatusCase{"RedirectedToNotFound",
                                                      "/redirect/302?to=/status/404", 404}),
                         [](const auto& test) { return std::string(test.param.name); });

// Sets a soft limit on the size of the files this process writes, and ignores
// the signal that would otherwise end the process when a write crosses it, so
// that the write fails with EFBIG instead; puts both back.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limited{bytes, m_old.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
    void (*m_oldHandler)(int) = SIG_DFL;
};

// A local file that cannot take the body removes what was written and tells
// the user; the download is not reported as done and the old file stays.
TEST_F(FailedDownloadTest, WriteFailureKeepsTheOldFileAndTellsTheUser) {
    const std::string url = faultUrl("/pattern/1000000"); // the server starts without the limit
    int result = 0;
    {
        const ScopedFileSizeLimit limit(65536);
        ASSERT_TRUE(limit.set());
        result = InternetGetFileShowOnList(url, "a.bin", m_localPath, &m_record);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(shown(), std::vector<ShownMessage>{
                           error("写入本地文件错误.\n文件:" + (appFolder() / "a.bin").string() +
                                 ".\n错误信息:File too large.")});
    expectOldFileKept();
}

enum class Flag { TaskCancel, GlobalStop };

// Runs a download on a thread of its own, as a task's worker does, and cancels
// it once `partialBytes` have been written.
struct CancelCase {
    const char* name;
    std::string path;
    std::size_t partialBytes;
    Flag flag;
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

class CancelTest : public FailedDownloadTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancelling ends the download within a second, also while the server sends
// nothing; it shows nothing, removes what was received and keeps the old file.
TEST_P(CancelTest, EndsSoonSilentlyAndKeepsTheOldFile) {
    const CancelCase& c = GetParam();
    const std::string url = faultUrl(c.path);
    std::atomic<int> result{1};
    std::atomic<Clock::rep> endedAt{0};
    std::thread worker([&] {
        std::string localPath;
        result = InternetGetFileShowOnList(url, "a.bin", localPath, &m_record);
        endedAt = Clock::now().time_since_epoch().count();
    });
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::uintmax_t partial = 0;
    while (partial < c.partialBytes && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::error_code ignored;
        const fs::path part = partFileOf(appFolder(), "a.bin");
        partial = part.empty() ? 0 : fs::file_size(part, ignored);
    }
    EXPECT_GE(partial, c.partialBytes);
    EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent); // untouched while it runs
    const auto cancelledAt = Clock::now();
    (c.flag == Flag::TaskCancel ? m_record.bCancel : m_stopAll) = true;
    worker.join();

    EXPECT_EQ(result.load(), -1);
    EXPECT_LT(Clock::time_point(Clock::duration(endedAt.load())) - cancelledAt,
              std::chrono::seconds(1));
    EXPECT_TRUE(shown().empty());
    expectOldFileKept();
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, CancelTest,
    ::testing::Values(
        CancelCase{"SilentServerByTask", "/stall/2000000/3000", 3000, Flag::TaskCancel},
        CancelCase{"SilentServerByStop", "/stall/2000000/3000", 3000, Flag::GlobalStop},
        CancelCase{"FlowingByTask", "/slow/2000000/4000/20", 8000, Flag::TaskCancel},
        CancelCase{"FlowingByStop", "/slow/2000000/4000/20", 8000, Flag::GlobalStop}),
    [](const auto& test) { return std::string(test.param.name); });

// The stop of every task, set before a download starts, ends it before anything
// is requested, without a message.
TEST_F(FailedDownloadTest, StopBeforeTheStartFetchesNothing) {
    m_stopAll = true;
    EXPECT_EQ(InternetGetFileShowOnList(faultUrl("/pattern/5000"), "a.bin", m_localPath, &m_record),
              -1);
    EXPECT_TRUE(shown().empty());
    expectOldFileKept();
}

// A download without a local name that fails takes its new temporary file with
// it: only a complete index or list stays behind.
TEST_F(DownloadTest, FailedDownloadRemovesItsTemporaryFile) {
    const fs::path tmp = appFolder() / "tmp";
    fs::create_directories(tmp);
    const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
    for (const char* path : {"/drop/100000/500", "/status/404"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(InternetGetFileOnly(faultUrl(path), nullptr, m_localPath, &m_record), -1);
        EXPECT_TRUE(fs::is_empty(tmp));
    }
    m_record.bCancel = true;
    EXPECT_EQ(InternetGetFileOnly(faultUrl("/pattern/10"), nullptr, m_localPath, &m_record), -1);
    EXPECT_TRUE(fs::is_empty(tmp));
}

struct LimitCase {
    const char* name;
    std::string path;
    bool refused;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class TemporaryFileLimitTest : public DownloadTest,
                               public ::testing::WithParamInterface<LimitCase> {};

// Regression: an index URL whose body never ended filled the temporary folder.
// A download without a local name (an index or list file) is refused beyond the
// limit, whether the server announces the length or not, and leaves no file.
TEST_P(TemporaryFileLimitTest, RefusesBodiesBeyondTheLimit) {
    const LimitCase& c = GetParam();
    const fs::path tmp = appFolder() / "tmp";
    fs::create_directories(tmp);
    const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
    const std::string url = faultUrl(c.path);
    const int result = InternetGetFileOnly(url, nullptr, m_localPath, &m_record);
    if (!c.refused) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fs::file_size(m_localPath), DownloadTarget::kTemporaryFileLimit);
        EXPECT_TRUE(shown().empty());
        return;
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(shown(), std::vector<ShownMessage>{error("文件超过大小上限,已停止下载.\n网址:" + url +
                                                       ".\n上限:16777216字节.")});
    EXPECT_TRUE(fs::is_empty(tmp));
}

INSTANTIATE_TEST_SUITE_P(Bodies, TemporaryFileLimitTest,
                         ::testing::Values(LimitCase{"AtTheLimit", "/pattern/16777216", false},
                                           LimitCase{"AnnouncedLength", "/pattern/17825792", true},
                                           LimitCase{"CountedChunks", "/chunked/17825792", true},
                                           LimitCase{"CountedWithoutLength", "/nolength/17825792",
                                                     true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace update::download_testing
