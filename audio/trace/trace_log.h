#pragma once

// The library's trace: one line on standard error for something a host should know
// about but cannot be told through a result (a call refused, a silent output). A host
// that misbehaves in a loop would otherwise flood its own log, so a trace writes at
// most a fixed number of lines in its life, then one line saying the rest are dropped.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>

namespace audio {

class TraceLog {
public:
    // Takes one line without its line end; called with the trace's lock held, so one
    // line at a time.
    using Writer = std::function<void(std::string_view line)>;

    static constexpr std::size_t kLineLimit = 50;

    // Lines go to write (platform::debugTraceToStderr in the library); at most
    // lineLimit of them, then the notice that the rest are dropped.
    explicit TraceLog(Writer write, std::size_t lineLimit = kLineLimit);
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Writes "audio: " and text, if the limit has not been reached. Any thread.
    void line(std::string_view text);

private:
    std::mutex m_mutex;
    Writer m_write;
    std::size_t m_lineLimit;
    std::size_t m_written = 0; // guarded by m_mutex; past the limit once the notice is out
};

} // namespace audio
