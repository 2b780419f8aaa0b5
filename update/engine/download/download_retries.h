#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace update {

// A download that failed for a reason a retry can cure (the connection dropped or
// timed out, an empty reply, a 5xx status) is tried again, once after each of
// these waits: 3 retries after 1, 4 and 16 s. Failures no retry cures (a 4xx
// status, a refused connection, a name that does not resolve, the local disk, a
// cancel, a body that is not the listed file) end it at once.
//
// Each wait is stretched or shortened at random by up to a quarter, so that the
// clients a failing server dropped together do not come back together. With the
// time-outs of downloadTimeouts() this bounds a download's time beyond moving its
// bytes: 4 tries that each wait at most connect + lowSpeedWindow (30 s + 60 s)
// for the network, and at most 1.25 x 21 s between them, about 6.5 minutes.
struct DownloadRetryDelays {
    std::vector<std::chrono::milliseconds> before{std::chrono::seconds(1), std::chrono::seconds(4),
                                                  std::chrono::seconds(16)};
};

// The delays retries started from now on use. Process-wide; tests shorten them.
DownloadRetryDelays downloadRetryDelays();
void setDownloadRetryDelays(const DownloadRetryDelays& delays);

// How many retries a download makes: one per delay.
int downloadRetryCount();

// Waits the delay before retry `retry` (1..downloadRetryCount()), with its jitter,
// asking `stopRequested` at least every 100 ms. False when it was stopped.
bool waitBeforeRetry(int retry, const std::function<bool()>& stopRequested);

} // namespace update
