#pragma once

// The one thread the players of a process may be called on: the one that made the
// first player. Players, their engine and their registry hold no locks, so two threads
// calling at once would corrupt them; a call from another thread is refused instead,
// with a trace line naming it.

#include "audio/trace/trace_log.h"

#include <thread>

namespace audio {

class OwnerThread {
public:
    // The constructing thread is the owner. trace must outlive this object.
    explicit OwnerThread(TraceLog& trace);

    // True on the owner thread. Elsewhere writes a trace line naming operation (for
    // instance "IAudioPlay::Play") and answers false: the caller must then do nothing.
    bool admits(const char* operation) const;

private:
    std::thread::id m_owner;
    TraceLog& m_trace;
};

} // namespace audio
