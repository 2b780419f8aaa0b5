/*
 * Keeps the process-wide retry delays under a mutex and waits out one of them before a retry.
 * Callers get a copy, so a new setting affects only later reads.
 */
#include "download_retries.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <thread>

namespace update {
namespace {

constexpr double kJitter = 0.25;
constexpr auto kStopPoll = std::chrono::milliseconds(100);

std::mutex g_delaysMutex;
DownloadRetryDelays g_delays;

std::chrono::milliseconds withJitter(std::chrono::milliseconds delay) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_real_distribution<double> factor(1.0 - kJitter, 1.0 + kJitter);
    // For example, a 4000 ms delay becomes 3000 to 5000 ms, truncated to whole milliseconds.
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        static_cast<double>(delay.count()) * factor(random)));
}

} // namespace

DownloadRetryDelays downloadRetryDelays() {
    std::lock_guard lock(g_delaysMutex);
    return g_delays;
}

void setDownloadRetryDelays(const DownloadRetryDelays& delays) {
    std::lock_guard lock(g_delaysMutex);
    g_delays = delays;
}

int downloadRetryCount() {
    return static_cast<int>(downloadRetryDelays().before.size());
}

bool waitBeforeRetry(int retry, const std::function<bool()>& stopRequested) {
    const std::vector<std::chrono::milliseconds> delays = downloadRetryDelays().before;
    // Retry 1 takes delay 0; a retry outside 1..count waits 0 ms, since retry 0 wraps past the
    // size.
    const auto index = static_cast<std::size_t>(retry - 1);
    const auto until =
        std::chrono::steady_clock::now() +
        withJitter(index < delays.size() ? delays[index] : std::chrono::milliseconds(0));
    // Stop is asked before the deadline, so a stop already requested returns false even when the
    // delay is zero.
    while (!stopRequested()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            return true;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(until - now, kStopPoll));
    }
    return false;
}

} // namespace update
