// Servers whose 206 answers lie about the part they send: a body shorter or
// longer than its Content-Range, a part from elsewhere or of another file, a
// part nobody asked for, an ETag kept while the file changed. A download ends
// with the exact file or fails leaving the old one; it never installs a mix.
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
#include "update/engine/testing/time_bound.h"

namespace update::download_testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr std::size_t kTotal = 100000;
constexpr std::size_t kDroppedAt = 60000; // where the first answer breaks off
constexpr std::string_view kOldContent = "the file as it was before the download";

Sha256Digest digestOf(const std::string& bytes) {
    Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return hasher.finish();
}

// The route's file after it changed: the bytes (i + 1) % 251.
const std::string kChanged = pattern(kTotal + 1).substr(1);

std::string whole(const std::string& path) {
    return "GET " + path + " range= if-range=";
}

// The request that continues the first answer's bytes.
std::string resumed(const std::string& path) {
    return "GET " + path + " range=bytes=" + std::to_string(kDroppedAt - kRepeatedBytes) +
           "- if-range=\"v1\"";
}

struct LyingPartCase {
    const char* name;
    std::string path; // on the fault server
    ExpectedBody expected;
    std::string installed; // the file in the end; empty: the old file stays
    std::string message;   // a piece of the one message of a failure
    std::vector<std::string> requests;
};

void PrintTo(const LyingPartCase& c, std::ostream* out) {
    *out << c.name;
}

class LyingPartTest : public DownloadTest, public ::testing::WithParamInterface<LyingPartCase> {};

TEST_P(LyingPartTest, EndsWithTheExactFileOrTheOldOne) {
    const LyingPartCase& c = GetParam();
    writeFile(appFolder() / "a.bin", kOldContent);
    const auto outsideBefore = filesUnder(outsideFolder());
    int result = 0;
    {
        const testing::TimeBound bound(std::chrono::seconds(20), c.name);
        result = downloadListedFile(faultUrl(c.path), "a.bin", m_localPath, &m_record,
                                    DownloadReporting::Row, c.expected);
    }
    EXPECT_EQ(namesIn(appFolder()), std::vector<std::string>{"a.bin"});
    EXPECT_EQ(filesUnder(outsideFolder()), outsideBefore);
    EXPECT_THAT(faultRequests(), ElementsAreArray(c.requests));
    if (!c.installed.empty()) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(describeBytes(readFile(appFolder() / "a.bin")), describeBytes(c.installed));
        EXPECT_TRUE(shown().empty());
        return;
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(describeBytes(readFile(appFolder() / "a.bin")),
              describeBytes(std::string(kOldContent)));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_THAT(shown()[0].text, HasSubstr(c.message));
}

// The lying answers come once: the whole file asked for afterwards is true.
LyingPartCase refusedThenWhole(const char* name, const std::string& path,
                               const std::string& installed = pattern(kTotal),
                               const ExpectedBody& expected = {}) {
    return {name, path, expected, installed, "", {whole(path), resumed(path), whole(path)}};
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LyingPartTest,
    ::testing::Values(
        // Regressions: the 206 was appended because its start was right, and a
        // 99,500- or 100,500-byte file was installed for a 100,000-byte one.
        refusedThenWhole("ShortBody", "/resumable/100000/60000?lie=short"),
        refusedThenWhole("LongBody", "/resumable/100000/60000?lie=long"),
        refusedThenWhole("WrongStart", "/resumable/100000/60000?skew=7"),
        // Regression: a part of a 100,500-byte file completed the 100,000-byte one.
        refusedThenWhole("WrongTotal", "/resumable/100000/60000?lie=total"),
        // Regression: the file changed under the same ETag, and its tail was
        // installed after the old file's first bytes.
        refusedThenWhole("EtagKeptWhileTheBodyChanged",
                         "/resumable/100000/60000?changed=1&keepetag=1", kChanged),
        refusedThenWhole("EtagKeptWhileTheBodyChangedWithDigest",
                         "/resumable/100000/60000?changed=1&keepetag=1", kChanged,
                         ExpectedBody{kTotal, digestOf(kChanged)}),
        // Regression: a part from byte 500 was installed as the whole file. No
        // new request can cure a server that answers so.
        LyingPartCase{"PartNobodyAskedFor",
                      "/resumable/100000?lie=unasked",
                      {},
                      "",
                      "服务器发送了未请求的文件片段",
                      {whole("/resumable/100000?lie=unasked")}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace update::download_testing
