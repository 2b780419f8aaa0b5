#include "config_store/save_lock.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace config_store {
namespace {

using namespace std::chrono_literals;
using platform::testing::ScratchDirectory;

// True once `flag` is set, waiting at most ten seconds.
bool becomesTrue(const std::atomic<bool>& flag) {
    for (int i = 0; i < 1000 && !flag; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return flag;
}

// The holder removes the lock file as it lets go. A save that opened that file and
// waited must not count the lock it then gets on the removed file, or a third save
// that creates the lock file anew would run at the same time.
TEST(SaveLockTest, LocksStayExclusiveAcrossTheRemovalOfTheLockFile) {
    ScratchDirectory folder;
    const std::filesystem::path target = folder.path() / "shared.lcf";
    auto first = std::make_unique<SaveLock>(target);
    ASSERT_TRUE(first->held()) << first->failure();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "shared.lcf.lock"));

    std::atomic<bool> secondHeld{false};
    std::atomic<bool> releaseSecond{false};
    std::thread second([&] {
        const SaveLock lock(target);
        secondHeld = lock.held();
        while (!releaseSecond) {
            std::this_thread::sleep_for(1ms);
        }
    });
    std::this_thread::sleep_for(100ms); // the second has opened the lock file and waits
    EXPECT_FALSE(secondHeld);
    first.reset();
    ASSERT_TRUE(becomesTrue(secondHeld));

    std::atomic<bool> thirdHeld{false};
    std::thread third([&] { thirdHeld = SaveLock(target).held(); });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(thirdHeld); // still waiting for the second
    releaseSecond = true;
    second.join();
    third.join();
    EXPECT_TRUE(thirdHeld);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "shared.lcf.lock"));
}

// A process killed while holding the lock leaves its lock file behind, unlocked.
TEST(SaveLockTest, LeftoverLockFileIsTakenAndRemoved) {
    ScratchDirectory folder;
    const std::filesystem::path target = folder.path() / "shared.lcf";
    platform::testing::writeFile(folder.path() / "shared.lcf.lock", "");
    {
        const SaveLock lock(target);
        EXPECT_TRUE(lock.held()) << lock.failure();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "shared.lcf.lock"));
}

TEST(SaveLockTest, MissingFolderFailsWithTheReason) {
    ScratchDirectory folder;
    const SaveLock lock(folder.path() / "missing" / "shared.lcf");
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.failure().find("cannot create lock file"), std::string::npos);
    EXPECT_NE(lock.failure().find("No such file"), std::string::npos) << lock.failure();
}

} // namespace
} // namespace config_store
