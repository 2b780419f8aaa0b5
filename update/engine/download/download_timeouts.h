#pragma once

#include <chrono>

namespace update {

// The slowest transfer a request may keep up for a whole lowSpeedWindow: 1 KB/s.
// A server that trickles bytes would otherwise hold its task, and every task
// queued behind it, for ever; one that sends nothing is the slowest of all.
constexpr long kLowSpeedLimitBytesPerSecond = 1024;

// Limits of every HTTP request of the engine (downloads and UrlExists). A request
// that exceeds one ends as a failure of the step it was in: opening the URL or
// reading its body (curl's "Operation too slow" or "Connection timed out").
struct DownloadTimeouts {
    // To set up the connection (name lookup, TCP, TLS).
    std::chrono::milliseconds connect{30000};
    // A request fails when it receives less than kLowSpeedLimitBytesPerSecond,
    // as curl averages the speed, for this long without a break; waiting for an
    // answer that does not come counts as receiving nothing. curl counts in whole
    // seconds.
    std::chrono::seconds lowSpeedWindow{60};
};

// The limits requests started from now on use. Process-wide; tests shorten them.
DownloadTimeouts downloadTimeouts();
void setDownloadTimeouts(const DownloadTimeouts& timeouts);

} // namespace update
