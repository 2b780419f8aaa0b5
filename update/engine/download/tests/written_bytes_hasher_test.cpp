// The digest thread of a download, which reads back what was just written:
// bodies written in pieces of any size (as curl hands them over, and larger
// than its read-back pieces), a kept part already in the file, restarts and a
// file that cannot be read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/testing/test_files.h"
#include "platform/testing/test_seed.h"
#include "update/engine/download/written_bytes_hasher.h"

namespace {

using update::WrittenBytesHasher;

std::string hexDigestOf(const std::string& bytes) {
    update::Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return update::toHex(hasher.finish());
}

std::string randomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random()); });
    return bytes;
}

// The file a download writes, open for reading and appending while it lives.
class BodyFile {
public:
    BodyFile(const std::filesystem::path& path, const std::string& kept) {
        platform::testing::writeFile(path, kept);
        m_fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        m_size = kept.size();
    }
    ~BodyFile() { ::close(m_fd); }
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    int fd() const { return m_fd; }
    std::uint64_t size() const { return m_size; }

    // Appends `bytes` in pieces of random sizes up to `largest`, telling the
    // hasher after each, as the download does.
    void writeInPieces(WrittenBytesHasher& hasher, const std::string& bytes, std::size_t largest,
                       std::mt19937& random) {
        std::uniform_int_distribution<std::size_t> pieceSize(1, largest);
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t size = std::min(pieceSize(random), bytes.size() - at);
            ASSERT_EQ(::write(m_fd, bytes.data() + at, size), static_cast<ssize_t>(size));
            at += size;
            m_size += size;
            hasher.written(m_size);
        }
    }

    void empty() {
        ASSERT_EQ(::ftruncate(m_fd, 0), 0);
        m_size = 0;
    }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

struct HashCase {
    const char* name;
    std::size_t kept;    // bytes the file holds before the download goes on
    std::size_t written; // bytes written after
    std::size_t largestPiece;
};

// 16 KiB pieces are curl's; the thread reads back 1 MiB at a time.
const HashCase kHashCases[] = {
    {"nothing", 0, 0, 1},
    {"one_byte", 0, 1, 1},
    {"curl_sized_pieces", 0, 5'000'000, 16 * 1024},
    {"pieces_larger_than_a_read_back", 0, 5'000'000, 3 * 1024 * 1024},
    {"kept_part_then_more", 2'500'000, 4'000'000, 16 * 1024},
    {"kept_part_only", 1'500'000, 0, 1},
};

class WrittenBytesHasherTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(WrittenBytesHasherTest, DigestIsThatOfTheKeptBytesThenTheWrittenOnes) {
    const HashCase& c = GetParam();
    const platform::testing::TestSeed seed;
    std::mt19937 random(seed.value());
    const std::string kept = randomBytes(random, c.kept);
    const std::string written = randomBytes(random, c.written);
    const platform::testing::ScratchDirectory scratch;
    BodyFile file(scratch.path() / "body", kept);

    WrittenBytesHasher hasher(file.fd());
    hasher.written(file.size());
    file.writeInPieces(hasher, written, c.largestPiece, random);
    const auto digest = hasher.finish(file.size());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(update::toHex(*digest), hexDigestOf(kept + written));
}

INSTANTIATE_TEST_SUITE_P(Bodies, WrittenBytesHasherTest, ::testing::ValuesIn(kHashCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(WrittenBytesHasher, RestartForgetsWhatTheFileHeld) {
    const platform::testing::TestSeed seed;
    std::mt19937 random(seed.value());
    const std::string fresh = randomBytes(random, 2'000'000);
    const platform::testing::ScratchDirectory scratch;
    BodyFile file(scratch.path() / "body", randomBytes(random, 3'000'000));

    WrittenBytesHasher hasher(file.fd());
    hasher.written(file.size());
    file.writeInPieces(hasher, randomBytes(random, 6'000'000), 64 * 1024, random);
    hasher.restart();
    file.empty();
    file.writeInPieces(hasher, fresh, 16 * 1024, random);
    const auto digest = hasher.finish(file.size());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(update::toHex(*digest), hexDigestOf(fresh));
}

TEST(WrittenBytesHasher, UnreadableFileGivesNoDigest) {
    const platform::testing::ScratchDirectory scratch;
    platform::testing::writeFile(scratch.path() / "body", std::string(100'000, 'k'));
    // Open for writing only: reading back fails.
    const int fd = ::open((scratch.path() / "body").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        WrittenBytesHasher hasher(fd);
        hasher.written(100'000);
        EXPECT_FALSE(hasher.finish(100'000).has_value());
    }
    ::close(fd);
}

} // namespace
