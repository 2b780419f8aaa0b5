// The bytes a failed download keeps beside its destination, and how the next
// download of the same URL takes them over.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "update/engine/download/download_target.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;
using update::DownloadTarget;
using update::WriteResult;

constexpr const char* kUrl = "http://127.0.0.1/game.bin";
constexpr const char* kEtag = "\"v1\"";
constexpr std::uint64_t kFileLength = 5000;
const std::string kBody = "hello, these bytes came from the server";

class KeptPartTest : public ::testing::Test {
protected:
    std::string destination() const { return (m_folder.path() / "game.bin").string(); }
    fs::path kept() const { return m_folder.path() / ".game.bin.part-kept"; }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_folder.path())) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }

    // A download of kUrl that stopped after `bytes`.
    void keepBytes(const std::string& bytes) {
        DownloadTarget target(destination());
        ASSERT_TRUE(target.open());
        ASSERT_EQ(target.write(bytes.data(), bytes.size()), WriteResult::Written);
        target.keep(kUrl, kEtag, kFileLength);
    }

    ScratchDirectory m_folder;
};

TEST_F(KeptPartTest, NextDownloadOfTheUrlContinuesTheKeptBytes) {
    writeFile(destination(), "old");
    keepBytes("hello");
    EXPECT_EQ(names().size(), 2u);
    DownloadTarget target(destination());
    const std::optional<update::KeptPartRecord> adopted = target.adoptKept(kUrl);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->validator, kEtag);
    EXPECT_EQ(adopted->fileLength, kFileLength);
    EXPECT_EQ(target.size(), 5u);
    EXPECT_FALSE(fs::exists(kept()));
    ASSERT_EQ(target.write(" world", 6), WriteResult::Written);
    ASSERT_TRUE(target.commit());
    EXPECT_EQ(readFile(destination()), "hello world");
    EXPECT_EQ(names(), std::vector<std::string>{"game.bin"});
}

// The claim is one rename: a second download finds nothing to continue.
TEST_F(KeptPartTest, OnlyOneDownloadTakesTheKeptBytes) {
    keepBytes("hello");
    DownloadTarget first(destination());
    DownloadTarget second(destination());
    EXPECT_TRUE(first.adoptKept(kUrl));
    EXPECT_FALSE(second.adoptKept(kUrl));
    EXPECT_EQ(second.size(), 0u);
    EXPECT_EQ(first.size(), 5u);
}

// What the kept file holds when the next download looks at it.
struct DroppedCase {
    const char* name;
    const char* url; // the next download's
    // Makes the kept file from the bytes and trailer a download of kUrl left.
    std::string (*kept)(const std::string& genuine);
};

void PrintTo(const DroppedCase& c, std::ostream* out) {
    *out << c.name;
}

class DroppedKeptPartTest : public KeptPartTest,
                            public ::testing::WithParamInterface<DroppedCase> {};

// A kept file that is not exactly what this download kept for this URL is no
// start: the next download begins with an empty file and the kept one is gone.
TEST_P(DroppedKeptPartTest, NextDownloadStartsOver) {
    keepBytes(kBody);
    const std::string genuine = readFile(kept());
    writeFile(kept(), GetParam().kept(genuine));
    {
        DownloadTarget target(destination());
        EXPECT_FALSE(target.adoptKept(GetParam().url));
        EXPECT_EQ(target.size(), 0u);
        ASSERT_EQ(target.write("new", 3), WriteResult::Written);
        ASSERT_TRUE(target.commit());
    }
    EXPECT_EQ(readFile(destination()), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"game.bin"});
}

// The trailer a download of kUrl with kEtag wrote before kept files recorded
// their size and digest: "URL\nVALIDATOR\n", its length in 8 little-endian
// bytes, "UPDKEPT1".
std::string previousVersionTrailer() {
    const std::string lines = std::string(kUrl) + "\n" + kEtag + "\n";
    std::string length(8, '\0');
    length[0] = static_cast<char>(lines.size());
    return lines + length + "UPDKEPT1";
}

INSTANTIATE_TEST_SUITE_P(
    Kept, DroppedKeptPartTest,
    ::testing::Values(
        DroppedCase{"AnotherUrl", "http://127.0.0.1/other.bin",
                    [](const std::string& genuine) { return genuine; }},
        DroppedCase{"NoTrailer", kUrl, [](const std::string&) { return kBody; }},
        DroppedCase{
            "DamagedMark", kUrl,
            [](const std::string& genuine) { return genuine.substr(0, genuine.size() - 1) + "?"; }},
        // Kept by the previous version of Update, whose trailer vouched for
        // nothing: no harm in fetching the file whole once more.
        DroppedCase{"PreviousVersionTrailer", kUrl,
                    [](const std::string&) { return kBody + previousVersionTrailer(); }},
        // Regression: any bytes before a valid trailer were continued.
        DroppedCase{"BytesChanged", kUrl,
                    [](const std::string& genuine) { return "H" + genuine.substr(1); }},
        DroppedCase{"BytesAdded", kUrl, [](const std::string& genuine) { return "!" + genuine; }},
        DroppedCase{"BytesCut", kUrl,
                    [](const std::string& genuine) { return genuine.substr(1); }}),
    [](const auto& test) { return std::string(test.param.name); });

// A download whose destination is named like a kept file (an update list can
// name any file) would hand the next download bytes and a trailer of the
// server's choosing.
TEST_F(KeptPartTest, ADownloadCannotWriteTheKeptFileItself) {
    for (const char* name : {".game.bin.part-kept", ".game.bin.part-AB12cd"}) {
        SCOPED_TRACE(name);
        DownloadTarget target((m_folder.path() / name).string());
        EXPECT_FALSE(target.open());
        EXPECT_TRUE(names().empty());
    }
}

TEST_F(KeptPartTest, DiscardKeptRemovesThem) {
    keepBytes("hello");
    DownloadTarget::discardKept(destination());
    EXPECT_TRUE(names().empty());
}

} // namespace
