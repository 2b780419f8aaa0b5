#include "platform/termination_signals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(TerminationSignals, InterruptAndTerminateReachTheHandlerInsteadOfEndingTheProcess) {
    std::atomic<int> last{0};
    std::atomic<int> count{0};
    {
        platform::TerminationSignals signals([&](int signal) {
            last = signal;
            ++count;
        });
        for (const int signal : {SIGINT, SIGTERM}) {
            const int before = count;
            ::kill(::getpid(), signal);
            for (int i = 0; i < 300 && count == before; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(last, signal);
        }
    }
    EXPECT_EQ(count, 2);
}

// A program that ends must not wait for a signal that never comes: the waiter
// once slept in slices of 100 ms, which every short run of a tool paid.
TEST(TerminationSignals, EndingReturnsAtOnce) {
    const auto begun = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        platform::TerminationSignals signals([](int) {});
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
}

} // namespace
