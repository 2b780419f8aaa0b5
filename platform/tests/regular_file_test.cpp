/*
 * Tests openRegularFile, which opens a path only when it leads, through any links, to a regular
 * file. It reports Opened, Missing or NotRegular, together with the size, an error code and the
 * descriptor. Every case is timed, because a plain open on a FIFO with no writer never returns. A
 * second test checks that an opened file reads normally.
 */
#include "platform/regular_file.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::RegularFileStatus;

// Every kind of thing that can stand at a path a peer named, planted or not. None of
// them may block: a FIFO without a writer would hold a plain open for ever.
TEST(OpenRegularFile, OpensOnlyPlainFilesAndNeverWaits) {
    const platform::testing::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    platform::testing::writeFile(dir / "data", "12345");
    platform::testing::writeFile(dir / "empty", "");
    fs::create_directory(dir / "folder");
    // The FIFO has no writer, so a blocking open of it would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "data", dir / "link-to-data");
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    // A path below a regular file counts as Missing, not NotRegular. error is nonzero only for
    // Missing, and size is 0 for anything not opened.
    const struct {
        const char* label;
        std::string path;
        RegularFileStatus status;
        std::uint64_t size;
    } cases[] = {
        {"regular file", (dir / "data").string(), RegularFileStatus::Opened, 5},
        {"empty file", (dir / "empty").string(), RegularFileStatus::Opened, 0},
        {"link to a regular file", (dir / "link-to-data").string(), RegularFileStatus::Opened, 5},
        {"missing", (dir / "nothing").string(), RegularFileStatus::Missing, 0},
        {"below a missing folder", (dir / "no/data").string(), RegularFileStatus::Missing, 0},
        {"below a file", (dir / "data/x").string(), RegularFileStatus::Missing, 0},
        {"folder", (dir / "folder").string(), RegularFileStatus::NotRegular, 0},
        {"FIFO without a writer", (dir / "fifo").string(), RegularFileStatus::NotRegular, 0},
        {"link to a FIFO", (dir / "link-to-fifo").string(), RegularFileStatus::NotRegular, 0},
        {"endless device", "/dev/zero", RegularFileStatus::NotRegular, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = std::chrono::steady_clock::now();
        const platform::RegularFile file = platform::openRegularFile(c.path);
        // Two seconds is far beyond any normal open, so passing it means the call blocked.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(file.status, c.status);
        // The descriptor is open only for Opened; the other statuses leave nothing open.
        EXPECT_EQ(file.descriptor.isOpen(), c.status == RegularFileStatus::Opened);
        EXPECT_EQ(file.size, c.size);
        EXPECT_EQ(file.error != 0, c.status == RegularFileStatus::Missing);
    }
}

// Not blocking applies only to the open: once opened, "abc" reads back as exactly 3 bytes.
TEST(OpenRegularFile, ReadsBlockAsUsualOnceOpened) {
    const platform::testing::ScratchDirectory scratch;
    platform::testing::writeFile(scratch.path() / "data", "abc");
    const platform::RegularFile file =
        platform::openRegularFile((scratch.path() / "data").string());
    ASSERT_EQ(file.status, RegularFileStatus::Opened);
    char bytes[4] = {};
    EXPECT_EQ(::read(file.descriptor.get(), bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
}

} // namespace
