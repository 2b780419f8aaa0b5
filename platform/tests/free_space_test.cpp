/*
 * Tests the free-space policy. freeSpaceReserve gives the space kept free on a file system of a
 * given size. FreeSpaceGuard, built on an open descriptor, refuses a write that would eat into
 * that reserve. The guard test measures the real scratch file system with fstatvfs and skips when
 * it is too full to tell anything.
 */
#include "platform/free_space.h"

#include <cstdint>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// The reserve is 5 percent capped at 1 GiB: 20 MiB keeps 1 MiB, 10 GiB keeps 512 MiB, 20 GiB
// reaches exactly 1 GiB, and 4000 GiB stays at 1 GiB.
TEST(FreeSpaceReserve, IsOneGibibyteOrFivePercentWhicheverIsSmaller) {
    const struct {
        std::uint64_t size;
        std::uint64_t reserve;
    } cases[] = {
        {0, 0},
        {20u << 20, 1u << 20},
        {10 * kGiB, kGiB / 2},
        {20 * kGiB, kGiB},
        {4000 * kGiB, kGiB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::freeSpaceReserve(c.size), c.reserve) << c.size;
    }
}

TEST(FreeSpaceGuard, RefusesWhatWouldEatIntoTheReserve) {
    const platform::testing::ScratchDirectory scratch;
    const auto path = scratch.path() / "file";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    struct statvfs status {};
    ASSERT_EQ(::fstatvfs(fd, &status), 0);
    // statvfs counts in fragments of f_frsize bytes; f_bavail is what an unprivileged process may
    // still use.
    const std::uint64_t size = std::uint64_t{status.f_blocks} * status.f_frsize;
    const std::uint64_t available = std::uint64_t{status.f_bavail} * status.f_frsize;
    const std::uint64_t reserve = platform::freeSpaceReserve(size);
    // The two 1 MiB requests need room above the reserve, so the test skips unless at least 64 MiB
    // lies beyond it.
    if (available < reserve + (64u << 20)) {
        ::close(fd);
        GTEST_SKIP() << "the scratch file system is nearly full already";
    }
    platform::FreeSpaceGuard guard(fd);
    EXPECT_TRUE(guard.allows(1u << 20));
    // What is counted accumulates between two looks at the file system.
    EXPECT_TRUE(guard.allows(1u << 20));
    // The 2 MiB already counted plus available minus reserve goes past the reserve, so this
    // request must be refused.
    EXPECT_FALSE(guard.allows(available - reserve));
    ::close(fd);
}

} // namespace
