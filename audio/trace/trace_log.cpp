/*
 * One mutex covers the check, the write and the increment, so concurrent lines never slip past the
 * limit.
 */
#include "audio/trace/trace_log.h"

#include <string>
#include <utility>

namespace audio {

TraceLog::TraceLog(Writer write, std::size_t lineLimit)
    : m_write(std::move(write))
    , m_lineLimit(lineLimit) {}

void TraceLog::line(std::string_view text) {
    std::lock_guard lock(m_mutex);
    // With limit 3, the fourth call writes the notice, m_written becomes 4, and later calls return
    // here.
    if (m_written > m_lineLimit) {
        return;
    }
    if (m_written == m_lineLimit) {
        m_write("audio: trace limit reached, later lines are dropped");
    } else {
        m_write("audio: " + std::string(text));
    }
    ++m_written;
}

} // namespace audio
