#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace update {
struct sUpdateStruct;
}

namespace update_tool {

// A download that waits for or sets up retry `retry` (> 0) of `retries`.
struct RetryShown {
    int retry = 0;
    int retries = 0;
};

// One line about a task's download: its size (KB), progress and speed (KB/s),
// or the retry it waits for instead of the speed. With a bar of `barWidth` cells
// when barWidth > 0.
std::string progressLine(long sizeKb, float progress, double speedKbPerSecond, int barWidth,
                         RetryShown retry = {});

// The last line about a task's download: its size (KB), progress, the time it
// took (seconds) and the average speed over that time (KB/s).
std::string summaryLine(long sizeKb, float progress, double seconds, int barWidth);

// Shows the download of one task on standard error while it runs, the way the
// window's download list shows its row: it reads size, speed (or the retry it
// waits for) and progress from the task record on a timer of its own. On a terminal a bar is
// redrawn in place ten times a second; otherwise a plain line is printed once per second. stop()
// prints the last line, with the time since start() and the average speed.
class ProgressPrinter {
public:
    ProgressPrinter(const update::sUpdateStruct& record, bool live);
    ~ProgressPrinter();
    ProgressPrinter(const ProgressPrinter&) = delete;
    ProgressPrinter& operator=(const ProgressPrinter&) = delete;

    void start();
    void stop();

private:
    void run();
    void print(bool last) const;

    const update::sUpdateStruct& m_record;
    const bool m_live;
    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    bool m_stopRequested = false;                    // guarded by m_stopMutex
    std::chrono::steady_clock::time_point m_started; // set by start(), before the thread
    std::thread m_thread;
};

} // namespace update_tool
