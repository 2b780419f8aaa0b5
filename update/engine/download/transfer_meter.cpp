/*
 * Tracks one download's received bytes and writes size, speed and progress into the shared task
 * record with relaxed atomic stores, so other threads see each value but no order between them.
 * addBytes updates the count and the speed sample; reportSize and reportProgress write only while
 * the task has a row; finish zeroes the speed.
 */
#include "transfer_meter.h"

#include <chrono>

#include "update/engine/base/task_record.h"

namespace update {

std::int64_t monotonicMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TransferMeter::TransferMeter(sUpdateStruct& record, std::int64_t contentLength,
                             std::int64_t startTick, std::int64_t alreadyThere)
    : m_record(record)
    , m_contentLength(contentLength)
    , m_received(alreadyThere)
    , m_sampleTick(startTick)
    , m_sampleReceived(alreadyThere) {}

bool TransferMeter::rowShown() const {
    // A negative list index means the task has no row to show.
    return m_record.nListIndex.load(std::memory_order_relaxed) >= 0;
}

void TransferMeter::reportSize() const {
    if (rowShown()) {
        m_record.sizeKb.store(static_cast<long>(m_contentLength / 1024), std::memory_order_relaxed);
    }
}

void TransferMeter::addBytes(std::size_t count, std::int64_t tick) {
    m_received += static_cast<std::int64_t>(count);
    // Same tick as the last sample: these bytes wait for the next sample, which also keeps the
    // divisor from being zero.
    if (tick == m_sampleTick) {
        return;
    }
    const double kilobytes = static_cast<double>(m_received - m_sampleReceived) / 1024.0;
    // E.g. 51200 bytes over 500 ms give 50 KB / 0.5 s = 100 KB/s.
    const double seconds = static_cast<double>(tick - m_sampleTick) / 1000.0;
    m_record.dSpeed.store(kilobytes / seconds, std::memory_order_relaxed);
    m_sampleTick = tick;
    m_sampleReceived = m_received;
}

void TransferMeter::reportProgress() const {
    if (m_contentLength != 0 && rowShown()) {
        m_record.fProgress.store(static_cast<float>(m_received) /
                                     static_cast<float>(m_contentLength),
                                 std::memory_order_relaxed);
    }
}

void TransferMeter::finish() const {
    m_record.dSpeed.store(0.0, std::memory_order_relaxed);
}

} // namespace update
