#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace update::testing {

// Ends the test program with a failure when its scope is not left within `limit`:
// a test of something that could block for ever (a FIFO planted where a file
// was expected, a peer that never answers) then fails in seconds instead of
// hanging until the test runner's own time-out, which a thread stuck in write()
// would not even notice.
class TimeBound {
public:
    TimeBound(std::chrono::seconds limit, std::string what)
        : m_thread([this, limit, what = std::move(what)] {
            std::unique_lock lock(m_mutex);
            if (!m_left.wait_for(lock, limit, [this] { return m_done; })) {
                std::fprintf(stderr, "%s: still blocked after %lld s\n", what.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }) {}

    ~TimeBound() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_left.notify_all();
        m_thread.join();
    }

    TimeBound(const TimeBound&) = delete;
    TimeBound& operator=(const TimeBound&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_left;
    bool m_done = false; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace update::testing
