// Downloads that the network interrupts: retried after failures a retry can
// cure, continued with Range requests where the server allows it, started over
// where it does not, and kept part-way for a later download to finish.
#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/download/download_retries.h"
#include "update/engine/download/download_target.h"
#include "update/engine/download/http_download.h"
#include "update/engine/download/range_request.h"
#include "update/engine/testing/download_fixture.h"

namespace update::download_testing {
namespace {

using Clock = std::chrono::steady_clock;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr std::size_t kTotal = 400000;
constexpr std::string_view kOldContent = "the file as it was before the download";
// What the fault server's resumable route answers to If-Range with a date.
constexpr std::string_view kLastModified = "Sun, 09 Sep 2001 02:03:20 GMT";

// The bytes (i + shift) % 251: the resumable route's file after it changed.
std::string shiftedPattern(std::size_t count, std::size_t shift) {
    return pattern(count + shift).substr(shift);
}

std::string get(const std::string& path, const std::string& range = "",
                const std::string& ifRange = "") {
    return "GET " + path + " range=" + range + " if-range=" + ifRange;
}

// The Range of the request that continues `held` bytes: it asks again for the
// last of them, which the answer must repeat.
std::string resumedAt(std::size_t held) {
    return "bytes=" + std::to_string(rangeToAsk(held, kTotal).start) + "-";
}

fs::path keptFileOf(const fs::path& folder, const std::string& name) {
    return folder / ("." + name + ".part-kept");
}

// A connection that breaks off (or stalls) part-way through a body.
struct InterruptionCase {
    const char* name;
    std::string path;                  // on the fault server
    std::vector<std::string> requests; // as its log shows them
    std::string body;                  // what the file holds in the end
    long lowSpeedSeconds = 3;
};

void PrintTo(const InterruptionCase& c, std::ostream* out) {
    *out << c.name;
}

class InterruptionTest : public DownloadTest,
                         public ::testing::WithParamInterface<InterruptionCase> {};

// The download ends with the whole file in place, nothing beside it and no
// message; the server's log shows what each try asked for.
TEST_P(InterruptionTest, FinishesWithTheWholeFile) {
    const InterruptionCase& c = GetParam();
    setDownloadTimeouts({std::chrono::milliseconds(5000), std::chrono::seconds(c.lowSpeedSeconds)});
    writeFile(appFolder() / "a.bin", kOldContent);
    m_record.nListIndex = 0;
    ASSERT_EQ(InternetGetFileShowOnList(faultUrl(c.path), "a.bin", m_localPath, &m_record), 0);
    EXPECT_EQ(readFile(appFolder() / "a.bin"), c.body);
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    EXPECT_THAT(faultRequests(), ElementsAreArray(c.requests));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(m_record.sizeKb.load(), static_cast<long>(c.body.size() / 1024));
    EXPECT_EQ(m_record.fProgress.load(), 1.0f);
    EXPECT_EQ(m_record.nRetry.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, InterruptionTest,
    ::testing::Values(
        // Regression: a dropped connection threw away what had arrived, and the
        // next try fetched the whole file again.
        InterruptionCase{"DroppedAt30Percent",
                         "/resumable/400000/120000",
                         {get("/resumable/400000/120000"),
                          get("/resumable/400000/120000", resumedAt(120000), "\"v1\"")},
                         pattern(kTotal)},
        InterruptionCase{"DroppedAt70Percent",
                         "/resumable/400000/280000",
                         {get("/resumable/400000/280000"),
                          get("/resumable/400000/280000", resumedAt(280000), "\"v1\"")},
                         pattern(kTotal)},
        InterruptionCase{"DroppedTwice",
                         "/resumable/400000/120000/280000",
                         {get("/resumable/400000/120000/280000"),
                          get("/resumable/400000/120000/280000", resumedAt(120000), "\"v1\""),
                          get("/resumable/400000/120000/280000", resumedAt(280000), "\"v1\"")},
                         pattern(kTotal)},
        InterruptionCase{"LastModifiedOnly",
                         "/resumable/400000/120000?lastmod=1",
                         {get("/resumable/400000/120000?lastmod=1"),
                          get("/resumable/400000/120000?lastmod=1", resumedAt(120000),
                              std::string(kLastModified))},
                         pattern(kTotal)},
        // A server that stops sending is left after the low-speed window (curl
        // averages over a few seconds: few bytes come first, so that it is one).
        InterruptionCase{"StalledOnce",
                         "/resumable/400000/1000?stall=1",
                         {get("/resumable/400000/1000?stall=1"),
                          get("/resumable/400000/1000?stall=1", resumedAt(1000), "\"v1\"")},
                         pattern(kTotal),
                         1},
        // The file changed between the tries: the If-Range makes the server
        // send the new one whole.
        InterruptionCase{"ChangedBetweenTries",
                         "/resumable/400000/120000?changed=1",
                         {get("/resumable/400000/120000?changed=1"),
                          get("/resumable/400000/120000?changed=1", resumedAt(120000), "\"v1\"")},
                         shiftedPattern(kTotal, 1)},
        // A part other than the one asked for is not appended: the next request
        // asks for the whole file.
        InterruptionCase{"PartFromAnotherOffset",
                         "/resumable/400000/120000?skew=7",
                         {get("/resumable/400000/120000?skew=7"),
                          get("/resumable/400000/120000?skew=7", resumedAt(120000), "\"v1\""),
                          get("/resumable/400000/120000?skew=7")},
                         pattern(kTotal)},
        // Without a way to resume, every try asks for the whole file.
        InterruptionCase{
            "ServerWithoutRanges",
            "/resumable/400000/120000?ranges=0",
            {get("/resumable/400000/120000?ranges=0"), get("/resumable/400000/120000?ranges=0")},
            pattern(kTotal)},
        InterruptionCase{
            "WeakEtagOnly",
            "/resumable/400000/120000?weak=1",
            {get("/resumable/400000/120000?weak=1"), get("/resumable/400000/120000?weak=1")},
            pattern(kTotal)},
        InterruptionCase{
            "ServerErrorsThenTheFile",
            "/unavailable/2/5000",
            {get("/unavailable/2/5000"), get("/unavailable/2/5000"), get("/unavailable/2/5000")},
            pattern(5000)}),
    [](const auto& test) { return std::string(test.param.name); });

// Index and update lists land in temporary files: retried too, from the start.
TEST_F(DownloadTest, TemporaryFileIsRetriedWhole) {
    const std::string path = "/resumable/5000/2000";
    ASSERT_EQ(InternetGetFileOnly(faultUrl(path), nullptr, m_localPath, &m_record), 0);
    EXPECT_EQ(readFile(m_localPath), pattern(5000));
    fs::remove(m_localPath);
    EXPECT_THAT(faultRequests(), ElementsAreArray({get(path), get(path)}));
}

// A failure that fails on the way: whether it is retried and what stays.
struct GiveUpCase {
    const char* name;
    std::string path;
    std::size_t requests;
    std::string message; // a piece of the one message shown
};

void PrintTo(const GiveUpCase& c, std::ostream* out) {
    *out << c.name;
}

class GiveUpTest : public DownloadTest, public ::testing::WithParamInterface<GiveUpCase> {};

// A download that cannot succeed shows one message at the end, leaves the old
// file and nothing beside it.
TEST_P(GiveUpTest, ShowsOneMessageAndKeepsNothing) {
    const GiveUpCase& c = GetParam();
    writeFile(appFolder() / "a.bin", kOldContent);
    EXPECT_EQ(InternetGetFileShowOnList(faultUrl(c.path), "a.bin", m_localPath, &m_record), -1);
    EXPECT_EQ(faultRequests().size(), c.requests);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_THAT(shown()[0].text, HasSubstr(c.message));
    EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent);
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    EXPECT_EQ(m_record.nRetry.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GiveUpTest,
    ::testing::Values(GiveUpCase{"NotFoundIsNotRetried", "/status/404", 1, "HTTP 404."},
                      GiveUpCase{"ForbiddenIsNotRetried", "/status/403", 1, "HTTP 403."},
                      GiveUpCase{"ServerErrorThreeRetries", "/status/503", 4, "HTTP 503."},
                      // Nothing to resume from: the part file goes.
                      GiveUpCase{"DroppedWithoutRanges", "/drop/100000/500", 4,
                                 "InternetReadFile 错误."}),
    [](const auto& test) { return std::string(test.param.name); });

// A cancel while the download waits to retry ends it within the poll interval,
// silently, and the row showed the retry while it waited.
TEST_F(DownloadTest, CancelDuringTheWaitBeforeARetryEndsSoon) {
    setDownloadRetryDelays({{std::chrono::seconds(30)}});
    writeFile(appFolder() / "a.bin", kOldContent);
    std::atomic<Clock::time_point> cancelled{Clock::time_point::max()};
    std::thread canceller([this, &cancelled] {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (m_record.nRetry.load() != 1 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        cancelled = Clock::now();
        m_record.bCancel = true;
    });
    const int result =
        InternetGetFileShowOnList(faultUrl("/status/503"), "a.bin", m_localPath, &m_record);
    const auto returned = Clock::now();
    canceller.join();
    EXPECT_EQ(result, -1);
    EXPECT_LT(returned - cancelled.load(), std::chrono::seconds(1));
    EXPECT_EQ(faultRequests().size(), 1u);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent);
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    EXPECT_EQ(m_record.nRetry.load(), 0);
}

// Four drops use up the retries: the received bytes stay beside the file, and
// the next download of the same URL asks only for the rest.
TEST_F(DownloadTest, KeptBytesAreResumedByTheNextDownload) {
    const std::string path = "/resumable/400000/80000/160000/240000/320000";
    writeFile(appFolder() / "a.bin", kOldContent);
    EXPECT_EQ(InternetGetFileShowOnList(faultUrl(path), "a.bin", m_localPath, &m_record), -1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_THAT(shown()[0].text, HasSubstr("InternetReadFile 错误."));
    EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent);
    const fs::path kept = keptFileOf(appFolder(), "a.bin");
    EXPECT_EQ(namesIn(appFolder()), (std::vector<std::string>{kept.filename().string(), "a.bin"}));

    m_record.nListIndex = 0;
    ASSERT_EQ(InternetGetFileShowOnList(faultUrl(path), "a.bin", m_localPath, &m_record), 0);
    EXPECT_EQ(readFile(appFolder() / "a.bin"), pattern(kTotal));
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    EXPECT_THAT(faultRequests(), ElementsAreArray({get(path), get(path, resumedAt(80000), "\"v1\""),
                                                   get(path, resumedAt(160000), "\"v1\""),
                                                   get(path, resumedAt(240000), "\"v1\""),
                                                   get(path, resumedAt(320000), "\"v1\"")}));
    // The row shows the whole file's size, not the rest's.
    EXPECT_EQ(m_record.sizeKb.load(), static_cast<long>(kTotal / 1024));
}

// Kept bytes of another URL are not taken for this one's, and a download told
// not to resume drops them.
TEST_F(DownloadTest, KeptBytesOfAnotherUrlAreNotUsed) {
    const std::string first = "/resumable/400000/80000/160000/240000/320000?etag=one";
    EXPECT_EQ(InternetGetFileShowOnList(faultUrl(first), "a.bin", m_localPath, &m_record), -1);
    ASSERT_TRUE(fs::exists(keptFileOf(appFolder(), "a.bin")));
    const std::string second = "/resumable/5000?etag=two";
    ASSERT_EQ(InternetGetFileShowOnList(faultUrl(second), "a.bin", m_localPath, &m_record), 0);
    EXPECT_EQ(readFile(appFolder() / "a.bin"), pattern(5000));
    EXPECT_EQ(faultRequests().back(), get(second));
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});

    const std::string third = "/resumable/400000/80000/160000/240000/320000?etag=three";
    EXPECT_EQ(InternetGetFileShowOnList(faultUrl(third), "b.bin", m_localPath, &m_record), -1);
    ASSERT_TRUE(fs::exists(keptFileOf(appFolder(), "b.bin")));
    DownloadTarget::discardKept((appFolder() / "b.bin").string());
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
}

} // namespace
} // namespace update::download_testing
