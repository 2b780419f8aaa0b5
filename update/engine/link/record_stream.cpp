/*
 * Cuts a byte stream into fixed-size records while keeping at most one partial record between
 * calls. append first tops up that partial record, then passes whole records straight from the
 * input, then stores any tail.
 */
#include "record_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace update {

void RecordStream::append(const char* data, std::size_t length, const RecordSink& onRecord) {
    if (!data || length == 0) {
        return;
    }
    if (m_filled > 0) {
        // If the held record is 3 bytes short and 10 bytes arrive, 3 complete it and the remaining
        // 7 go on.
        const std::size_t taken = std::min(length, kWireRecordSize - m_filled);
        std::memcpy(m_partial.data() + m_filled, data, taken);
        m_filled += taken;
        data += taken;
        length -= taken;
        if (m_filled < kWireRecordSize) {
            return;
        }
        m_filled = 0;
        onRecord(m_partial.data());
    }
    // Whole records are handed on where they lie; only a tail is copied.
    for (; length >= kWireRecordSize; data += kWireRecordSize, length -= kWireRecordSize) {
        onRecord(data);
    }
    if (length > 0) {
        std::memcpy(m_partial.data(), data, length);
        // The tail is always shorter than a record, because the loop above consumed every whole
        // one.
        m_filled = length;
    }
}

std::size_t RecordStream::reset() {
    return std::exchange(m_filled, 0);
}

} // namespace update
