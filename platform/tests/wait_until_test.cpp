/*
 * Checks waitUntil three ways: a condition already true is asked once and accepted, one set by
 * another thread is seen, and one never true gives false only after the limit.
 */
#include "platform/testing/wait_until.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::testing::waitUntil;
using Clock = std::chrono::steady_clock;

TEST(WaitUntil, ReturnsAtOnceWhenTheConditionAlreadyHolds) {
    int asked = 0;
    EXPECT_TRUE(waitUntil([&] { return ++asked > 0; }, 10s));
    EXPECT_EQ(asked, 1);
}

TEST(WaitUntil, SeesAConditionThatComesTrueOnAnotherThread) {
    std::atomic<bool> done{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(50ms);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 10s));
    setter.join();
}

TEST(WaitUntil, GivesUpOnceTheLimitHasPassed) {
    const auto before = Clock::now();
    EXPECT_FALSE(waitUntil([] { return false; }, 100ms));
    const auto waited = Clock::now() - before;
    EXPECT_GE(waited, 100ms);
    // The upper bound is loose so that a loaded machine passes; it only rules out a wait without
    // end.
    EXPECT_LT(waited, 5s);
}

} // namespace
