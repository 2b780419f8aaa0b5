// The bytes a failed download keeps beside its destination, and how the next
// download of the same URL takes them over.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "update/engine/download_target.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;
using update::DownloadTarget;
using update::WriteResult;

constexpr const char* kUrl = "http://127.0.0.1/game.bin";
constexpr const char* kEtag = "\"v1\"";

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
        target.keep(kUrl, kEtag);
    }

    ScratchDirectory m_folder;
};

TEST_F(KeptPartTest, NextDownloadOfTheUrlContinuesTheKeptBytes) {
    writeFile(destination(), "old");
    keepBytes("hello");
    EXPECT_EQ(names().size(), 2u);
    DownloadTarget target(destination());
    EXPECT_EQ(target.adoptKept(kUrl), std::optional<std::string>(kEtag));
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

// Bytes of another URL, or a file that does not end in a record, are no start.
TEST_F(KeptPartTest, ForeignOrDamagedKeptBytesAreDropped) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        if (damaged) {
            writeFile(kept(), "no record at its end");
        } else {
            keepBytes("hello");
        }
        {
            DownloadTarget target(destination());
            EXPECT_FALSE(target.adoptKept(damaged ? kUrl : "http://127.0.0.1/other.bin"));
            EXPECT_EQ(target.size(), 0u);
        }
        EXPECT_TRUE(names().empty());
    }
}

TEST_F(KeptPartTest, DiscardKeptRemovesThem) {
    keepBytes("hello");
    DownloadTarget::discardKept(destination());
    EXPECT_TRUE(names().empty());
}

} // namespace
