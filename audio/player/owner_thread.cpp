/*
 * Compares the caller's thread id with the one captured at construction; on a mismatch it writes
 * one trace line naming the operation and both threads and answers false.
 */
#include "audio/player/owner_thread.h"

#include <sstream>

namespace audio {

OwnerThread::OwnerThread(TraceLog& trace)
    : m_owner(std::this_thread::get_id())
    , m_trace(trace) {}

bool OwnerThread::admits(const char* operation) const {
    const std::thread::id caller = std::this_thread::get_id();
    if (caller == m_owner) {
        return true;
    }
    std::ostringstream text;
    text << operation << " refused: called on thread " << caller << ", but players are "
         << "called only on thread " << m_owner << ", which made the first of them";
    m_trace.line(text.str());
    return false;
}

} // namespace audio
