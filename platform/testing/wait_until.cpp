/*
 * A condition is polled every 5 ms against a steady-clock deadline.
 */
#include "platform/testing/wait_until.h"

#include <thread>

namespace platform::testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kPoll{5};
    const auto deadline = Clock::now() + limit;
    // The condition is asked before the deadline, so one that already holds returns true even with
    // a zero limit.
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

} // namespace platform::testing
