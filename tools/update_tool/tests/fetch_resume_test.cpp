// update-tool fetch --resume, --sha256 and --retry-wait, run as a program
// against the fault-injection server on loopback.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"
#include "update/engine/download/range_request.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;
using ::testing::HasSubstr;
using update::download_testing::namesIn;
using update::download_testing::pattern;
using update::test_servers::ScratchDirectory;
using update_tool_test::runTool;

constexpr const char* kOldContent = "the file as it was before the fetch";
// Four drops: a fetch uses up its retries on them and keeps 320000 bytes.
constexpr const char* kFourDrops = "/resumable/400000/80000/160000/240000/320000";

std::string hexOf(const std::string& bytes) {
    update::Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return update::toHex(hasher.finish());
}

class FetchResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_server = update::test_servers::startFaultServer(m_served.path(), error);
        ASSERT_TRUE(m_server) << error;
    }

    update_tool_test::ToolRun fetch(std::vector<std::string> options, const std::string& path) {
        std::vector<std::string> args{"fetch"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(m_server->url(path));
        args.push_back(file().string());
        return runTool(UPDATE_TOOL, args, m_folder.path());
    }

    fs::path file() const { return m_folder.path() / "out" / "game.bin"; }
    fs::path kept() const { return m_folder.path() / "out" / ".game.bin.part-kept"; }
    std::vector<std::string> requests() const { return m_server->requests(); }

    ScratchDirectory m_served;
    ScratchDirectory m_folder;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
};

// --resume continues the bytes a failed fetch kept; without it they are dropped
// and the fetch starts over.
TEST_F(FetchResumeTest, ResumeContinuesTheKeptBytesAndOnlyThen) {
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume);
        const std::string path = std::string(kFourDrops) + (resume ? "?etag=a" : "?etag=b");
        const auto failed = fetch({"--retry-wait", "0"}, path);
        EXPECT_EQ(failed.exitCode, 1) << failed.stderrText;
        EXPECT_THAT(failed.stderrText, HasSubstr("InternetReadFile 错误."));
        ASSERT_TRUE(fs::exists(kept()));

        std::vector<std::string> options{"--retry-wait", "0"};
        if (resume) {
            options.push_back("--resume");
        }
        const auto finished = fetch(options, path);
        EXPECT_EQ(finished.exitCode, 0) << finished.stderrText;
        EXPECT_EQ(readFile(file()), pattern(400000));
        EXPECT_FALSE(fs::exists(kept()));
        const std::string tag = resume ? "\"a\"" : "";
        // A resumed request asks again for the last kept bytes, which the answer repeats.
        const std::string range =
            resume ? "bytes=" + std::to_string(320000 - update::kRepeatedBytes) + "-" : "";
        EXPECT_EQ(requests().back(), "GET " + path + " range=" + range + " if-range=" + tag);
        fs::remove(file());
    }
}

// --sha256 holds the body to a digest: another one fails with our message and
// leaves FILE as it was, with nothing beside it.
TEST_F(FetchResumeTest, Sha256HoldsTheBodyToItsDigest) {
    writeFile(file(), kOldContent);
    const auto wrong = fetch({"--sha256", hexOf("other")}, "/pattern/300000");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_THAT(wrong.stderrText, HasSubstr("文件校验失败,与更新列表不符."));
    EXPECT_THAT(wrong.stderrText, HasSubstr("实际SHA-256:" + hexOf(pattern(300000))));
    EXPECT_EQ(readFile(file()), kOldContent);
    EXPECT_EQ(namesIn(file().parent_path()), std::vector<std::string>{"game.bin"});

    const auto right = fetch({"--sha256", hexOf(pattern(300000))}, "/pattern/300000");
    EXPECT_EQ(right.exitCode, 0) << right.stderrText;
    EXPECT_EQ(readFile(file()), pattern(300000));

    const auto malformed = fetch({"--sha256", "ABC"}, "/pattern/300000");
    EXPECT_EQ(malformed.exitCode, 2);
    EXPECT_THAT(malformed.stderrText, HasSubstr("--sha256 takes 64 lower-case hex digits"));
}

// While the fetch waits to retry, its progress line says so.
TEST_F(FetchResumeTest, ProgressLineShowsTheRetry) {
    const auto run = fetch({"--retry-wait", "1.5"}, "/unavailable/1/5000");
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_THAT(run.stderrText, HasSubstr(", retry 1/3"));
    EXPECT_EQ(readFile(file()), pattern(5000));
}

} // namespace
