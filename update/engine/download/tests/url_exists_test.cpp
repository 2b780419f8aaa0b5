// UrlExists against real servers on loopback: only a 404 or no answer at all
// counts as missing, and a stop ends the check at once.
#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "update/engine/download/http_download.h"
#include "update/engine/testing/download_fixture.h"

namespace update::download_testing {
namespace {

struct ExistsCase {
    const char* name;
    bool nginx;
    std::string path; // on the server; empty: a port nobody listens on
    bool exists;
};

void PrintTo(const ExistsCase& c, std::ostream* out) {
    *out << c.name;
}

class UrlExistsTest : public DownloadTest, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(UrlExistsTest, AnswersByStatus) {
    const ExistsCase& c = GetParam();
    writeFile(servedFolder() / "there.bin", pattern(5000000));
    std::string url;
    if (c.path.empty()) {
        url = "http://127.0.0.1:" + std::to_string(test_servers::unusedLoopbackPort()) + "/x";
    } else {
        url = c.nginx ? nginxUrl(c.path) : faultUrl(c.path);
    }
    EXPECT_EQ(UrlExists(url, m_record), c.exists ? UrlExistence::Exists : UrlExistence::Missing)
        << url;
    EXPECT_TRUE(shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UrlExistsTest,
    ::testing::Values(ExistsCase{"NginxFile", true, "/there.bin", true},
                      ExistsCase{"NginxMissingFile", true, "/missing.bin", false},
                      ExistsCase{"Status200", false, "/status/200", true},
                      ExistsCase{"Status404", false, "/status/404", false},
                      ExistsCase{"Status500", false, "/status/500", true},
                      ExistsCase{"Status403", false, "/status/403", true},
                      ExistsCase{"RedirectToFile", false, "/redirect/302?to=/there.bin", true},
                      ExistsCase{"RedirectToMissing", false, "/redirect/301?to=/status/404", false},
                      ExistsCase{"Unreachable", false, "", false}),
    [](const auto& test) { return std::string(test.param.name); });

enum class Flag { TaskCancel, GlobalStop };

class UrlExistsStopTest : public DownloadTest, public ::testing::WithParamInterface<Flag> {};

// Regression: the check could not be stopped, so Ctrl-C waited for a silent
// server until the time-out and then reported the URL as missing.
TEST_P(UrlExistsStopTest, EndsSoonAfterAStopWhileTheServerIsSilent) {
    using Clock = std::chrono::steady_clock;
    setDownloadTimeouts({std::chrono::milliseconds(5000), std::chrono::seconds(60)});
    const std::string url = faultUrl("/silent");
    std::atomic<Clock::rep> stoppedAt{0};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stoppedAt = Clock::now().time_since_epoch().count();
        (GetParam() == Flag::TaskCancel ? m_record.bCancel : m_stopAll) = true;
    });
    const UrlExistence existence = UrlExists(url, m_record);
    const auto endedAt = Clock::now();
    stopper.join();
    EXPECT_EQ(existence, UrlExistence::Stopped);
    // About 0.1 s; the margin is for a busy machine.
    EXPECT_LT(endedAt - Clock::time_point(Clock::duration(stoppedAt.load())),
              std::chrono::seconds(3));
    EXPECT_TRUE(shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Flags, UrlExistsStopTest,
                         ::testing::Values(Flag::TaskCancel, Flag::GlobalStop),
                         [](const auto& test) {
                             return std::string(test.param == Flag::TaskCancel ? "ByTask"
                                                                               : "ByStop");
                         });

TEST_F(DownloadTest, UrlExistsAsksNothingOnceStopped) {
    m_record.bCancel = true;
    EXPECT_EQ(UrlExists(faultUrl("/status/200"), m_record), UrlExistence::Stopped);
}

} // namespace
} // namespace update::download_testing
