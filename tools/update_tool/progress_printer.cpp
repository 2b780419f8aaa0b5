/*
 * Formats download progress lines and prints them from a thread of its own. start() records the
 * start time and launches run(), which prints the record's current values once per interval until
 * stop() sets the flag under the mutex and notifies it. stop() then joins the thread and prints a
 * summary from the elapsed time. The destructor calls stop(), so the thread never outlives the
 * printer.
 */
#include "progress_printer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <unistd.h>

#include "update/engine/base/task_record.h"
#include "update/engine/download/download_retries.h"

namespace update_tool {
namespace {

constexpr auto kLiveInterval = std::chrono::milliseconds(100);
constexpr auto kPlainInterval = std::chrono::seconds(1);
constexpr int kBarWidth = 30;

void writeToStderr(const std::string& text) {
    // The result is ignored, so a line that cannot be written is simply lost.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

// The bar (when barWidth > 0), then "PERCENT% of SIZE KB".
std::string progressHead(long sizeKb, float fraction, int barWidth) {
    std::string line;
    if (barWidth > 0) {
        // Both callers clamp fraction to 0..1, so filled stays within 0..barWidth; for example,
        // 0.5 with width 30 gives 15 '#' cells and 15 spaces.
        const int filled = static_cast<int>(fraction * static_cast<float>(barWidth));
        line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(barWidth - filled), ' ') + "] ";
    }
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%5.1f%% of %ld KB",
                  static_cast<double>(fraction) * 100.0, sizeKb);
    return line + numbers;
}

} // namespace

std::string progressLine(long sizeKb, float progress, double speedKbPerSecond, int barWidth,
                         RetryShown retry) {
    char speed[48];
    // A pending retry takes the place of the speed: retry 2 of 5 gives ", retry 2/5".
    if (retry.retry > 0) {
        std::snprintf(speed, sizeof speed, ", retry %d/%d", retry.retry, retry.retries);
    } else {
        std::snprintf(speed, sizeof speed, ", %.1f KB/s", speedKbPerSecond);
    }
    return progressHead(sizeKb, std::clamp(progress, 0.0f, 1.0f), barWidth) + speed;
}

std::string summaryLine(long sizeKb, float progress, double seconds, int barWidth) {
    const float fraction = std::clamp(progress, 0.0f, 1.0f);
    // The average counts only the part already downloaded: 1000 KB at 0.5 after 2 s gives 250.0
    // KB/s. Zero seconds gives 0 KB/s rather than a division by zero.
    const double doneKb = static_cast<double>(sizeKb) * static_cast<double>(fraction);
    char tail[80];
    std::snprintf(tail, sizeof tail, " in %.3f s, %.1f KB/s average", seconds,
                  seconds > 0 ? doneKb / seconds : 0.0);
    return progressHead(sizeKb, fraction, barWidth) + tail;
}

ProgressPrinter::ProgressPrinter(const update::sUpdateStruct& record, bool live)
    : m_record(record)
    , m_live(live) {}

ProgressPrinter::~ProgressPrinter() {
    stop();
}

void ProgressPrinter::start() {
    // While the thread runs, a second start() does nothing. m_started is written before the thread
    // exists, so the thread reads it without a lock.
    if (!m_thread.joinable()) {
        m_started = std::chrono::steady_clock::now();
        m_thread = std::thread([this] { run(); });
    }
}

void ProgressPrinter::stop() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_stopMutex);
        m_stopRequested = true;
    }
    m_stopped.notify_all();
    m_thread.join();
    // The summary is printed only after the join, so it is always the last line and cannot
    // interleave with a line from the thread.
    print(true);
}

void ProgressPrinter::run() {
    const std::chrono::milliseconds interval = m_live ? kLiveInterval : kPlainInterval;
    std::unique_lock lock(m_stopMutex);
    // The predicate ends the loop as soon as a stop is requested, even after a spurious wakeup;
    // each plain timeout prints one line.
    while (!m_stopped.wait_for(lock, interval, [this] { return m_stopRequested; })) {
        print(false);
    }
}

void ProgressPrinter::print(bool last) const {
    // A negative size read from the record is shown as 0 KB.
    const long sizeKb = std::max(m_record.sizeKb.load(), 0L);
    const int barWidth = m_live ? kBarWidth : 0;
    // The record's speed is that of the last short interval, which may have
    // carried no bytes at all: the last line tells the average instead.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_started;
    const std::string line =
        last ? summaryLine(sizeKb, m_record.fProgress.load(), elapsed.count(), barWidth)
             : progressLine(sizeKb, m_record.fProgress.load(), m_record.dSpeed.load(), barWidth,
                            {m_record.nRetry.load(), update::downloadRetryCount()});
    // On a terminal the line is redrawn in place ("\r", erase to its end).
    writeToStderr(m_live ? "\r\033[K" + line + (last ? "\n" : "") : line + "\n");
}

} // namespace update_tool
