// Downloads held to the size and SHA-256 an update list gives: only a body that
// matches both replaces the file.
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/download/http_download.h"
#include "update/engine/download/range_request.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/testing/download_fixture.h"

namespace update::download_testing {
namespace {

using Clock = std::chrono::steady_clock;
using ::testing::HasSubstr;

constexpr std::string_view kOldContent = "the file as it was before the download";

Sha256Digest digestOf(const std::string& bytes) {
    Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return hasher.finish();
}

struct IntegrityCase {
    const char* name;
    std::string path; // on the fault server
    ExpectedBody expected;
    std::string installed; // the body that becomes the file; empty: the old file stays
    std::string message;   // the message of a mismatch, after "网址:URL.\n"
};

constexpr const char* kSizeHead = "文件大小与更新列表不符,已停止下载.\n网址:";
constexpr const char* kDigestHead = "文件校验失败,与更新列表不符.\n网址:";

void PrintTo(const IntegrityCase& c, std::ostream* out) {
    *out << c.name;
}

class IntegrityTest : public DownloadTest, public ::testing::WithParamInterface<IntegrityCase> {};

TEST_P(IntegrityTest, OnlyTheListedBodyReplacesTheFile) {
    const IntegrityCase& c = GetParam();
    writeFile(appFolder() / "a.bin", kOldContent);
    const std::string url = faultUrl(c.path);
    const int result = downloadListedFile(url, "a.bin", m_localPath, &m_record,
                                          DownloadReporting::Row, c.expected);
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    if (!c.installed.empty()) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readFile(appFolder() / "a.bin"), c.installed);
        EXPECT_TRUE(shown().empty());
        return;
    }
    EXPECT_EQ(result, kContentMismatch);
    EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent);
    const char* head = c.message.starts_with("应为SHA-256") ? kDigestHead : kSizeHead;
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].caption, "错误");
    EXPECT_THAT(shown()[0].text, ::testing::StartsWith(head + url + ".\n" + c.message));
    // Nothing worth retrying: one request.
    EXPECT_EQ(faultRequests().size(), 1u);
}

const std::string kBody = pattern(300000);
const std::string kRightHex = toHex(digestOf(kBody));
const std::string kWrongHex = toHex(digestOf("something else"));

INSTANTIATE_TEST_SUITE_P(
    Bodies, IntegrityTest,
    ::testing::Values(
        IntegrityCase{"SizeAndHashMatch", "/pattern/300000", ExpectedBody{300000, digestOf(kBody)},
                      kBody, ""},
        IntegrityCase{"HashMatchesWithoutALength", "/chunked/300000",
                      ExpectedBody{std::nullopt, digestOf(kBody)}, kBody, ""},
        IntegrityCase{"NothingExpected", "/pattern/300000", ExpectedBody{}, kBody, ""},
        // Regression: a list's digest was not looked at, so a file swapped on
        // the way (or on the server) was installed.
        IntegrityCase{"WrongHash", "/pattern/300000", ExpectedBody{300000, digestOf("x")}, "",
                      "应为SHA-256:" + toHex(digestOf("x")) + ".\n实际SHA-256:" + kRightHex + "."},
        IntegrityCase{"ShorterBody", "/chunked/300000", ExpectedBody{300001, std::nullopt}, "",
                      "应为:300001字节.\n实际:300000字节."},
        // Stopped at the first piece that goes past the listed size.
        IntegrityCase{"LongerUnannouncedBody", "/nolength/300000", ExpectedBody{1000, std::nullopt},
                      "", "应为:1000字节.\n实际:"},
        IntegrityCase{"AnnouncedLengthDiffers", "/pattern/300000",
                      ExpectedBody{299999, digestOf(kBody)}, "",
                      "应为:299999字节.\n实际:300000字节."}),
    [](const auto& test) { return std::string(test.param.name); });

// A body announced longer than the listed size is refused on its headers: the
// server here would send one piece and then nothing until the time-out.
TEST_F(DownloadTest, AnnouncedSizeBeyondTheListedOneStopsBeforeTheBody) {
    writeFile(appFolder() / "a.bin", kOldContent);
    const std::string url = faultUrl("/stall/100000000/1000");
    const auto started = Clock::now();
    EXPECT_EQ(downloadListedFile(url, "a.bin", m_localPath, &m_record, DownloadReporting::None,
                                 ExpectedBody{1000, std::nullopt}),
              kContentMismatch);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_THAT(shown()[0].text, HasSubstr("应为:1000字节.\n实际:100000000字节."));
    EXPECT_EQ(readFile(appFolder() / "a.bin"), kOldContent);
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
}

// The digest of a resumed download covers the bytes kept from before: a right
// one installs the file, a wrong one removes the kept bytes with the rest.
TEST_F(DownloadTest, DigestOfAResumedDownloadCoversTheKeptBytes) {
    const std::string body = pattern(400000);
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        const std::string path = std::string("/resumable/400000/80000/160000/240000/320000") +
                                 (right ? "?etag=right" : "?etag=wrong");
        const ExpectedBody expected{400000, right ? digestOf(body) : digestOf("x")};
        EXPECT_EQ(downloadListedFile(faultUrl(path), "a.bin", m_localPath, &m_record,
                                     DownloadReporting::Row, expected),
                  -1);
        ASSERT_EQ(namesIn(appFolder()), std::vector<std::string>{".a.bin.part-kept"});
        EXPECT_EQ(downloadListedFile(faultUrl(path), "a.bin", m_localPath, &m_record,
                                     DownloadReporting::Row, expected),
                  right ? 0 : kContentMismatch);
        const std::uint64_t resumedFrom = 320000 - kRepeatedBytes;
        EXPECT_EQ(faultRequests().back(), "GET " + path +
                                              " range=bytes=" + std::to_string(resumedFrom) +
                                              "- if-range=\"" + (right ? "right" : "wrong") + "\"");
        if (right) {
            EXPECT_EQ(readFile(appFolder() / "a.bin"), body);
            EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
            fs::remove(appFolder() / "a.bin");
        } else {
            EXPECT_TRUE(namesIn(appFolder()).empty());
        }
    }
}

// A file that changed between two tries is hashed from its new first byte on:
// the bytes of the old one are forgotten with the file they were in.
TEST_F(DownloadTest, DigestOfAFileThatChangedBetweenTriesCoversOnlyTheNewOne) {
    const std::string changed = pattern(400001).substr(1); // the route's second version
    const std::string path = "/resumable/400000/120000?changed=1";
    EXPECT_EQ(downloadListedFile(faultUrl(path), "a.bin", m_localPath, &m_record,
                                 DownloadReporting::None, ExpectedBody{400000, digestOf(changed)}),
              0);
    EXPECT_EQ(readFile(appFolder() / "a.bin"), changed);
    EXPECT_EQ(faultRequests().size(), 2u);
    EXPECT_TRUE(shown().empty());
}

} // namespace
} // namespace update::download_testing
