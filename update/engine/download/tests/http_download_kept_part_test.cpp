// Files planted where a failed download keeps its bytes (".NAME.part-kept"): a
// shared or group-writable games folder lets anyone put a link, a FIFO or bytes
// of their own there. The next download of the URL must end with the exact file
// and write nothing through what was planted.
#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "update/engine/download/http_download.h"
#include "update/engine/download/range_request.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/time_bound.h"

namespace update::download_testing {
namespace {

using ::testing::HasSubstr;

// Four drops use up the retries of the first download: 320,000 bytes are kept.
constexpr std::string_view kPath = "/resumable/400000/80000/160000/240000/320000";
constexpr std::size_t kTotal = 400000;
constexpr std::size_t kKeptBytes = 320000;

struct Planting {
    fs::path kept; // the kept part the first download left, with its trailer
    fs::path app;
    fs::path outside;
};

struct PlantedCase {
    const char* name;
    // Turns the genuine kept part into what an attacker leaves there; false when
    // this machine cannot make it.
    bool (*plant)(const Planting&);
    bool continued; // the next download asks only for the rest
    std::vector<std::string> leftInApp;
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.name;
}

bool genuine(const Planting&) {
    return true;
}

bool linkLeadingOut(const Planting& p) {
    fs::rename(p.kept, p.outside / "kept-bytes");
    fs::create_symlink(p.outside / "kept-bytes", p.kept);
    return true;
}

bool linkLeadingIn(const Planting& p) {
    fs::rename(p.kept, p.app / "b.bin");
    fs::create_symlink("b.bin", p.kept);
    return true;
}

bool fifo(const Planting& p) {
    fs::remove(p.kept);
    return ::mkfifo(p.kept.c_str(), 0600) == 0;
}

bool folder(const Planting& p) {
    fs::remove(p.kept);
    writeFile(p.kept / "someone's.txt", "not Update's");
    return true;
}

bool hardLink(const Planting& p) {
    fs::create_hard_link(p.kept, p.outside / "kept-bytes");
    return true;
}

bool ownedBySomeoneElse(const Planting& p) {
    // Only root can give a file away; "nobody" owns it then.
    return ::geteuid() == 0 && ::chown(p.kept.c_str(), 65534, 65534) == 0;
}

// The trailer still describes the bytes the server sent; the bytes are others.
bool plantedPrefix(const Planting& p) {
    std::fstream file(p.kept, std::ios::in | std::ios::out | std::ios::binary);
    file.write("planted bytes!!!", 16);
    return file.good();
}

bool badTrailer(const Planting& p) {
    const std::string bytes = readFile(p.kept);
    writeFile(p.kept, bytes.substr(0, bytes.size() - 1) + "?");
    return true;
}

class PlantedKeptPartTest : public DownloadTest,
                            public ::testing::WithParamInterface<PlantedCase> {};

// Ends with the exact file and nothing in Update's directory but what the row
// names; every file outside it, and every file inside it but the download's
// own, is byte for byte as before.
TEST_P(PlantedKeptPartTest, EndsWithTheExactFileAndWritesNothingElse) {
    const PlantedCase& c = GetParam();
    const std::string url = faultUrl(kPath);
    const Planting planting{appFolder() / ".a.bin.part-kept", appFolder(), outsideFolder()};
    ASSERT_EQ(InternetGetFileShowOnList(url, "a.bin", m_localPath, &m_record), -1);
    ASSERT_GT(fs::file_size(planting.kept), kKeptBytes);
    writeFile(appFolder() / "a.bin", "the file as it was before");
    if (!c.plant(planting)) {
        GTEST_SKIP() << "cannot plant this here";
    }
    const auto others = [this] {
        std::map<std::string, std::string> files = filesUnder(appFolder());
        files.erase("a.bin");
        files.erase(".a.bin.part-kept");
        return files;
    };
    const auto appBefore = others();
    const auto outsideBefore = filesUnder(outsideFolder());
    const std::size_t requestsBefore = faultRequests().size();
    const std::size_t shownBefore = shown().size(); // the first download's failure

    int result = 0;
    {
        const testing::TimeBound bound(std::chrono::seconds(10), c.name);
        result = InternetGetFileShowOnList(url, "a.bin", m_localPath, &m_record);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(appFolder() / "a.bin")));
    EXPECT_EQ(describeBytes(readFile(appFolder() / "a.bin")), describeBytes(pattern(kTotal)));
    EXPECT_EQ(namesIn(appFolder()), c.leftInApp);
    EXPECT_EQ(others(), appBefore);
    EXPECT_EQ(filesUnder(outsideFolder()), outsideBefore);
    EXPECT_EQ(shown().size(), shownBefore);
    const std::vector<std::string> requests = faultRequests();
    ASSERT_EQ(requests.size(), requestsBefore + 1);
    const std::string asked =
        c.continued
            ? "range=bytes=" + std::to_string(kKeptBytes - kRepeatedBytes) + "- if-range=\"v1\""
            : "range= if-range=";
    EXPECT_THAT(requests.back(), HasSubstr(asked));
}

INSTANTIATE_TEST_SUITE_P(
    Plantings, PlantedKeptPartTest,
    ::testing::Values(PlantedCase{"GenuineKeptPart", genuine, true, {"a.bin"}},
                      // Regression: the link was followed, its target outside was cut and
                      // written, and the installed file became the link.
                      PlantedCase{"LinkLeadingOut", linkLeadingOut, false, {"a.bin"}},
                      PlantedCase{"LinkLeadingIn", linkLeadingIn, false, {"a.bin", "b.bin"}},
                      // Regression: the download blocked in write() for ever.
                      PlantedCase{"Fifo", fifo, false, {"a.bin"}},
                      // Not Update's to remove: it stays, and is not written into.
                      PlantedCase{"Folder", folder, false, {".a.bin.part-kept", "a.bin"}},
                      // Regression: the other name of the file, outside, was cut and written.
                      PlantedCase{"HardLink", hardLink, false, {"a.bin"}},
                      PlantedCase{"OwnedBySomeoneElse", ownedBySomeoneElse, false, {"a.bin"}},
                      // Regression: the planted bytes became the start of the installed file.
                      PlantedCase{"BytesThatDoNotMatchTheTrailer", plantedPrefix, false, {"a.bin"}},
                      PlantedCase{"BadTrailer", badTrailer, false, {"a.bin"}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace update::download_testing
